/*
 * Tests the skin archive reader through the SkinZip* calls, against archives TestZipWriter builds
 * in memory: finding members by name, extracting stored and deflated members whole or in chunks,
 * the result codes for damaged members and archives, entry times and attributes, handle checks,
 * and extraction to files. OpenArchive keeps the archive bytes alive next to the handle that reads
 * them, and its Extract finds a member by name and then extracts it into memory, as the skin
 * loader does. A result of SKINZIP_MORE counts as success where the buffer is exactly the member's
 * size.
 */
#include "framework/skin/SkinZip.h"
#include "framework/skin/CSkinZipReader.h"
#include "TestFiles.h"
#include "TestZipWriter.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>

namespace {

std::string Pattern(size_t nSize, uint32_t nSeed)
{
    // Half predictable text, half noise: deflate has work to do but does not collapse it.
    std::mt19937 rng(nSeed);
    std::string strData(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        strData[i] = (i % 7 < 4) ? static_cast<char>('a' + (i / 7) % 26) : static_cast<char>(rng() & 0xFF);
    return strData;
}

// An open archive over a buffer the fixture keeps alive.
class OpenArchive
{
public:
    // m_data is declared before m_hZip, so the bytes exist before SkinZipOpen reads them and stay
    // for the handle's whole life.
    explicit OpenArchive(const TestZipWriter& writer) : m_data(writer.Build())
    {
        m_hZip = SkinZipOpen(m_data.data(), static_cast<DWORD>(m_data.size()), SKINZIP_KIND_MEMORY);
    }
    ~OpenArchive()
    {
        if (m_hZip)
            SkinZipClose(m_hZip);
    }
    HSKINZIP Get() const { return m_hZip; }

    // Finds and extracts one member the way DuiSystem does; the result code comes back.
    DWORD Extract(const wchar_t* pszName, std::string& strOut)
    {
        int nIndex = -1;
        SkinZipEntry entry;
        // The true argument makes the lookup ignore case; a failing lookup's code is returned as
        // is.
        const DWORD nFind = SkinZipFindEntry(m_hZip, pszName, true, &nIndex, &entry);
        if (nFind != SKINZIP_OK)
            return nFind;
        const DWORD nSize = static_cast<DWORD>(entry.unc_size);
        // The member is extracted into exactly nSize bytes, and strOut takes nSize bytes whatever
        // the result, so a failed extraction still gives a string of that length.
        std::vector<char> buffer(nSize + 1, '\0');
        const DWORD nResult = SkinZipExtractEntry(m_hZip, nIndex, buffer.data(), nSize, SKINZIP_KIND_MEMORY);
        strOut.assign(buffer.data(), nSize);
        return nResult;
    }

private:
    std::vector<uint8_t> m_data;
    HSKINZIP m_hZip { nullptr };
};

// A buffer exactly the member's size is reported as SKINZIP_MORE, so both codes mean the data
// arrived.
bool ExtractSucceeded(DWORD nResult)
{
    return nResult == SKINZIP_OK || nResult == SKINZIP_MORE;
}

} // namespace

TEST(ZipReader, FindsMembersWithoutRegardToCaseOrSlashes)
{
    TestZipWriter writer;
    writer.Add("xml\\resource.xml", "<root/>");
    writer.Add("image/Logo.png", "png");
    OpenArchive zip(writer);
    ASSERT_NE(zip.Get(), nullptr);

    int nIndex = -1;
    SkinZipEntry entry;
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), L"XML\\RESOURCE.XML", true, &nIndex, &entry), SKINZIP_OK);
    // Indexes follow the order members were added.
    EXPECT_EQ(nIndex, 0);
    EXPECT_STREQ(entry.name, L"xml\\resource.xml");
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), L"xml/resource.xml", true, &nIndex, &entry), SKINZIP_OK);
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), L"IMAGE\\logo.PNG", true, &nIndex, &entry), SKINZIP_OK);
    EXPECT_EQ(nIndex, 1);

    // With case matching on, the upper-case name is not found and the index is set back to -1.
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), L"XML\\RESOURCE.XML", false, &nIndex, &entry), SKINZIP_NOTFOUND);
    EXPECT_EQ(nIndex, -1);
    // A name that is a prefix of a member's is not a match, and neither is a 300-character name.
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), L"xml\\resource.xm", true, &nIndex, &entry), SKINZIP_NOTFOUND);
    EXPECT_EQ(SkinZipFindEntry(zip.Get(), std::wstring(300, L'a').c_str(), true, &nIndex, &entry), SKINZIP_NOTFOUND);
}

TEST(ZipReader, InflatesStoredAndDeflatedMembers)
{
    // Small and large sizes, stored and deflated, so both extraction paths are checked on one
    // archive.
    const struct { size_t nSize; bool bDeflate; } cases[] = {
        { 1, false }, { 1, true }, { 100, false }, { 100, true },
        { 16384, true }, { 16385, false }, { 200000, true }, { 70000, false },
    };
    TestZipWriter writer;
    std::vector<std::string> expected;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        expected.push_back(Pattern(cases[i].nSize, static_cast<uint32_t>(i)));
        writer.Add("m" + std::to_string(i), expected.back(), cases[i].bDeflate);
    }
    OpenArchive zip(writer);
    ASSERT_NE(zip.Get(), nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
        std::string strOut;
        const std::wstring strName = L"m" + std::to_wstring(i);
        EXPECT_TRUE(ExtractSucceeded(zip.Extract(strName.c_str(), strOut))) << "member " << i;
        EXPECT_EQ(strOut, expected[i]) << "member " << i << " size " << cases[i].nSize;
    }
}

TEST(ZipReader, FullBufferReportsMoreThenNothingLeft)
{
    TestZipWriter writer;
    writer.Add("a.txt", Pattern(100, 1));
    OpenArchive zip(writer);
    char buffer[100];
    // The first call fills the 100-byte buffer and reports MORE; the second adds nothing and
    // reports OK, and the buffer still holds the data.
    EXPECT_EQ(SkinZipExtractEntry(zip.Get(), 0, buffer, sizeof(buffer), SKINZIP_KIND_MEMORY), SKINZIP_MORE);
    EXPECT_EQ(SkinZipExtractEntry(zip.Get(), 0, buffer, sizeof(buffer), SKINZIP_KIND_MEMORY), SKINZIP_OK);
    EXPECT_EQ(std::string(buffer, 100), Pattern(100, 1));
}

TEST(ZipReader, ContinuesAPartialReadWhereItStopped)
{
    const std::string strData = Pattern(50000, 4);
    TestZipWriter writer;
    writer.Add("big", strData);
    OpenArchive zip(writer);
    std::string strOut;
    char chunk[7000];
    DWORD nResult = SKINZIP_MORE;
    // Data arrives only with MORE and the final OK adds nothing: for 50000 bytes, seven calls give
    // 7000 each, the eighth gives 1000 (nWanted = min(7000, 50000 - 49000)), and the ninth returns
    // OK.
    for (int i = 0; i < 20 && nResult == SKINZIP_MORE; ++i) {
        std::memset(chunk, 0, sizeof(chunk));
        nResult = SkinZipExtractEntry(zip.Get(), 0, chunk, sizeof(chunk), SKINZIP_KIND_MEMORY);
        const size_t nWanted = std::min(sizeof(chunk), strData.size() - strOut.size());
        if (nResult == SKINZIP_MORE)
            strOut.append(chunk, nWanted);
    }
    EXPECT_EQ(nResult, SKINZIP_OK);
    EXPECT_EQ(strOut, strData);
}

TEST(ZipReader, DamagedMembersFailInsteadOfPassingForGood)
{
    struct Case
    {
        const char* pszWhat;
        void (*damage)(TestZipWriter::Member&);
        DWORD nExpected;
    };
    // Checksum and size mismatches in a deflated member, and a stored member's bad checksum, give
    // SKINZIP_FLATE; a stored member with sizes that disagree, an unknown method or a local header
    // at odds with the directory give SKINZIP_CORRUPT.
    const Case cases[] = {
        { "checksum mismatch, deflated", [](TestZipWriter::Member& m) { m.bBadCrc = true; }, SKINZIP_FLATE },
        { "checksum mismatch, stored", [](TestZipWriter::Member& m) { m.bBadCrc = true; m.bDeflate = false; }, SKINZIP_FLATE },
        { "directory promises more than the stream holds",
          [](TestZipWriter::Member& m) { m.nCentralUncompressedOverride = 6000; }, SKINZIP_FLATE },
        { "directory promises less than the stream holds",
          [](TestZipWriter::Member& m) { m.nCentralUncompressedOverride = 1000; }, SKINZIP_FLATE },
        { "stored member whose sizes disagree",
          [](TestZipWriter::Member& m) { m.bDeflate = false; m.nCentralUncompressedOverride = 1000; }, SKINZIP_CORRUPT },
        { "unsupported method", [](TestZipWriter::Member& m) { m.nMethodOverride = 12; }, SKINZIP_CORRUPT },
        { "local header disagrees with the directory",
          [](TestZipWriter::Member& m) { m.nLocalUncompressedOverride = 7; }, SKINZIP_CORRUPT },
    };
    const std::string strData = Pattern(5000, 9);
    for (const Case& c : cases) {
        TestZipWriter writer;
        // Add returns the member just added, so the damage is applied before OpenArchive builds
        // the bytes.
        c.damage(writer.Add("m.bin", strData));
        OpenArchive zip(writer);
        ASSERT_NE(zip.Get(), nullptr) << c.pszWhat;
        std::string strOut;
        EXPECT_EQ(zip.Extract(L"m.bin", strOut), c.nExpected) << c.pszWhat;
    }
}

TEST(ZipReader, DataDescriptorMemberAcceptsOtherLocalSizes)
{
    TestZipWriter writer;
    TestZipWriter::Member& member = writer.Add("m.bin", Pattern(3000, 2));
    // With the data descriptor flag set, the local header's size of 0 is accepted and the
    // directory's sizes are used.
    member.bDataDescriptor = true;
    member.nLocalUncompressedOverride = 0;
    OpenArchive zip(writer);
    std::string strOut;
    EXPECT_TRUE(ExtractSucceeded(zip.Extract(L"m.bin", strOut)));
    EXPECT_EQ(strOut, Pattern(3000, 2));
}

TEST(ZipReader, CorruptDeflateStreamFails)
{
    TestZipWriter writer;
    writer.Add("m.bin", Pattern(20000, 3));
    std::vector<uint8_t> data = writer.Build();
    // Overwrite the start of the member's compressed data (local header 30 + name 5).
    for (size_t i = 35; i < 60; ++i)
        data[i] = 0xFF;
    HSKINZIP hZip = SkinZipOpen(data.data(), static_cast<DWORD>(data.size()), SKINZIP_KIND_MEMORY);
    ASSERT_NE(hZip, nullptr);
    std::vector<char> buffer(20001);
    // Bytes replaced at the start of the compressed data must make inflation fail, not return
    // wrong data as success.
    EXPECT_EQ(SkinZipExtractEntry(hZip, 0, buffer.data(), 20000, SKINZIP_KIND_MEMORY), SKINZIP_FLATE);
    SkinZipClose(hZip);
}

TEST(ZipReader, TruncatedOrScrambledArchivesNeverCrash)
{
    TestZipWriter writer;
    writer.Add("xml/resource.xml", Pattern(3000, 5));
    writer.Add("a.png", Pattern(500, 6), false);
    const std::vector<uint8_t> good = writer.Build();

    // Only that nothing crashes is checked; the results of each call are ignored.
    auto exercise = [](std::vector<uint8_t> data) {
        HSKINZIP hZip = SkinZipOpen(data.data(), static_cast<DWORD>(data.size()), SKINZIP_KIND_MEMORY);
        if (!hZip)
            return;
        SkinZipEntry entry;
        // Index -1 asks for the entry count, which comes back in entry.index.
        SkinZipGetEntry(hZip, -1, &entry);
        const int nCount = entry.index;
        for (int i = 0; i < nCount; ++i) {
            if (SkinZipGetEntry(hZip, i, &entry) != SKINZIP_OK)
                continue;
            const DWORD nSize = static_cast<DWORD>(entry.unc_size);
            if (nSize > (1u << 20))
                continue;   // DuiSystem refuses such claims before allocating
            std::vector<char> buffer(nSize + 1);
            SkinZipExtractEntry(hZip, i, buffer.data(), nSize, SKINZIP_KIND_MEMORY);
        }
        SkinZipClose(hZip);
    };
    // Every prefix of the good archive is tried, from zero bytes up to one short of whole.
    for (size_t nLength = 0; nLength < good.size(); ++nLength)
        exercise(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(nLength)));
    // A fixed seed keeps the scrambled archives the same on each run; rounds change 1 to 4 bytes
    // in turn.
    std::mt19937 rng(42);
    for (int nRound = 0; nRound < 3000; ++nRound) {
        std::vector<uint8_t> data = good;
        for (int nFlip = 0; nFlip < 1 + nRound % 4; ++nFlip)
            data[rng() % data.size()] = static_cast<uint8_t>(rng());
        exercise(data);
    }

    // A null buffer, a 4-byte stub and an archive missing its last 10 bytes are all refused, and
    // the last result records a failure.
    EXPECT_EQ(SkinZipOpen(nullptr, 0, SKINZIP_KIND_MEMORY), nullptr);
    uint8_t tiny[4] = { 'P', 'K', 5, 6 };
    EXPECT_EQ(SkinZipOpen(tiny, sizeof(tiny), SKINZIP_KIND_MEMORY), nullptr);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    EXPECT_EQ(SkinZipOpen(truncated.data(), static_cast<DWORD>(truncated.size()), SKINZIP_KIND_MEMORY), nullptr);
    EXPECT_NE(SkinZipLastResult(), SKINZIP_OK);
}

TEST(ZipReader, FindsEndRecordBehindLongComment)
{
    TestZipWriter writer;
    writer.Add("a.txt", "alpha");
    // The end record must be found even when it sits 60000 bytes before the end of the archive.
    writer.SetComment(std::string(60000, 'c'));
    OpenArchive zip(writer);
    ASSERT_NE(zip.Get(), nullptr);
    std::string strOut;
    EXPECT_TRUE(ExtractSucceeded(zip.Extract(L"a.txt", strOut)));
    EXPECT_EQ(strOut, "alpha");
}

TEST(ZipReader, ReportsEntryCountTimesAndAttributes)
{
    TestZipWriter writer;
    writer.Add("a.txt", "alpha").nExternalAttributes = 0x00800020;   // owner may write; archive bit
    TestZipWriter::Member& timed = writer.Add("b.txt", "beta");
    // "UT" block: flags 1 (modification time only), 2001-09-09 01:46:40 UTC.
    timed.localExtra = { 0x55, 0x54, 5, 0, 1, 0x00, 0xCA, 0x9A, 0x3B };
    OpenArchive zip(writer);
    SkinZipEntry entry;
    ASSERT_EQ(SkinZipGetEntry(zip.Get(), -1, &entry), SKINZIP_OK);
    // The count is 2, so index 2 is past the end and gives SKINZIP_ARGS.
    EXPECT_EQ(entry.index, 2);
    EXPECT_EQ(SkinZipGetEntry(zip.Get(), 2, &entry), SKINZIP_ARGS);

    ASSERT_EQ(SkinZipGetEntry(zip.Get(), 0, &entry), SKINZIP_OK);
    // The external attribute bits of a.txt must read back as a normal file with the archive bit.
    EXPECT_EQ(entry.attr, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE));
    SYSTEMTIME st;
    ASSERT_TRUE(::FileTimeToSystemTime(&entry.mtime, &st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 7);
    EXPECT_EQ(st.wSecond, 2);

    ASSERT_EQ(SkinZipGetEntry(zip.Get(), 1, &entry), SKINZIP_OK);
    // b.txt, with its extra block, is expected to read back as read-only.
    EXPECT_TRUE(entry.attr & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(::FileTimeToSystemTime(&entry.mtime, &st));
    EXPECT_EQ(st.wYear, 2001);
    EXPECT_EQ(st.wMonth, 9);
    EXPECT_EQ(st.wDay, 9);
    EXPECT_EQ(st.wHour, 1);
    ASSERT_TRUE(::FileTimeToSystemTime(&entry.atime, &st));
    // The block held only a modification time, so the access time stays in 2024, as a.txt's times
    // do.
    EXPECT_EQ(st.wYear, 2024);   // only the modification time was in the block
}

TEST(ZipReader, RefusesHandlesOfTheWrongKind)
{
    // A null handle is a bad argument; a handle of an unknown kind is SKINZIP_HANDLE, which
    // SkinZipLastResult then reports; an unknown kind in SkinZipOpen gives null and SKINZIP_ARGS.
    EXPECT_EQ(SkinZipClose(nullptr), SKINZIP_ARGS);
    SkinZipHandle forged;
    forged.kind = 2;
    EXPECT_EQ(SkinZipClose(&forged), SKINZIP_HANDLE);
    EXPECT_EQ(SkinZipLastResult(), SKINZIP_HANDLE);
    EXPECT_EQ(SkinZipOpen(&forged, 0, 7), nullptr);
    EXPECT_EQ(SkinZipLastResult(), SKINZIP_ARGS);
}

TEST(ZipReader, OpensFilesByNameAndByHandle)
{
    const std::wstring strFolder = TestFiles::MakeScratchFolder(L"fwtest_zipfile");
    TestZipWriter writer;
    writer.Add("x.txt", "from a file");
    TestFiles::WriteFile(strFolder + L"pack.ui", writer.Build());

    HSKINZIP hByName = SkinZipOpen(const_cast<wchar_t*>((strFolder + L"pack.ui").c_str()), 0, SKINZIP_KIND_FILENAME);
    ASSERT_NE(hByName, nullptr);
    char buffer[12] = {};
    // "from a file" is 11 characters, exactly the buffer passed, hence MORE; buffer[11] stays zero
    // so the text compares as a string.
    EXPECT_EQ(SkinZipExtractEntry(hByName, 0, buffer, 11, SKINZIP_KIND_MEMORY), SKINZIP_MORE);
    EXPECT_STREQ(buffer, "from a file");
    SkinZipClose(hByName);

    HANDLE hFile = ::CreateFileW((strFolder + L"pack.ui").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HSKINZIP hByHandle = SkinZipOpen(hFile, 0, SKINZIP_KIND_HANDLE);
    ASSERT_NE(hByHandle, nullptr);
    SkinZipClose(hByHandle);
    // The caller's own handle stays usable: the archive worked on a duplicate.
    EXPECT_NE(::GetFileSize(hFile, nullptr), INVALID_FILE_SIZE);
    ::CloseHandle(hFile);

    // A file that does not exist gives null and SKINZIP_NOFILE.
    EXPECT_EQ(SkinZipOpen(const_cast<wchar_t*>(L"no\\such.ui"), 0, SKINZIP_KIND_FILENAME), nullptr);
    EXPECT_EQ(SkinZipLastResult(), SKINZIP_NOFILE);
    TestFiles::RemoveTree(strFolder.substr(0, strFolder.size() - 1));
}

TEST(ZipReader, RefusesMemberOutsideTarget)
{
    const std::wstring strFolder = TestFiles::MakeScratchFolder(L"fwtest_extract");
    // The extraction root is a subfolder, so a member written one level up would land in
    // strFolder, where the test looks for it.
    const std::wstring strRoot = strFolder + L"root";
    ::CreateDirectoryW(strRoot.c_str(), nullptr);
    wchar_t szOld[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, szOld);
    ::SetCurrentDirectoryW(strRoot.c_str());   // the reader extracts under the folder current at opening

    TestZipWriter writer;
    writer.Add("f.txt", "payload");
    const std::vector<uint8_t> data = writer.Build();
    // The current folder is restored right after opening; extraction paths keep resolving against
    // root.
    HSKINZIP hZip = SkinZipOpen(const_cast<uint8_t*>(data.data()), static_cast<DWORD>(data.size()), SKINZIP_KIND_MEMORY);
    ::SetCurrentDirectoryW(szOld);
    ASSERT_NE(hZip, nullptr);

    // Parent steps with either slash, a rooted path and a drive-relative path must all be refused
    // with SKINZIP_NOFILE and write nothing outside root.
    for (const wchar_t* pszEvil : { L"../evil.txt", L"..\\evil.txt", L"sub\\..\\..\\evil.txt", L"\\evil.txt", L"C:evil.txt" })
        EXPECT_EQ(SkinZipExtractEntry(hZip, 0, const_cast<wchar_t*>(pszEvil), 0, SKINZIP_KIND_FILENAME), SKINZIP_NOFILE) << pszEvil;
    EXPECT_FALSE(TestFiles::Exists(strFolder + L"evil.txt"));

    // A nested target with mixed slashes succeeds and makes the folders deep and er under root.
    EXPECT_EQ(SkinZipExtractEntry(hZip, 0, const_cast<wchar_t*>(L"deep/er\\f.txt"), 0, SKINZIP_KIND_FILENAME), SKINZIP_OK);
    EXPECT_EQ(TestFiles::ReadFile(strRoot + L"\\deep\\er\\f.txt"), "payload");
    // A 300-character target name is refused with SKINZIP_NOFILE.
    EXPECT_EQ(SkinZipExtractEntry(hZip, 0, const_cast<wchar_t*>(std::wstring(300, L'x').c_str()), 0, SKINZIP_KIND_FILENAME),
        SKINZIP_NOFILE);
    SkinZipClose(hZip);
    TestFiles::RemoveTree(strFolder.substr(0, strFolder.size() - 1));
}
