/*
 * Tests the update path: UpdateNote's values kept in USER\UPDATE\UpdateNote.ini, the file-list
 * request and its parsing into QRN::g_patchFileList, and CUpdateHttp::Write2FILE, which downloads
 * a file and puts it in place. Each test starts with cleared process-wide QRN blocks, a fixed app
 * version and hardware id, and a fresh TempProgramFolder, so the note file is absent at first.
 * Requests go to the loopback service under a UniqueTag prefix, so StandIn::Records returns only
 * that test's requests. The last test runs the update dialog's order end to end: service
 * information, file list, then each listed file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "service/CTextCodec.h"
#include "service/CUpdateHttp.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNFileList.h"
#include "service/QRNInfo.h"
#include "service/UpdateNote.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

class UpdateTest : public ::testing::Test
{
protected:
    // g_qrnInfo and g_patchFileList are process-wide, so they are reset here and in TearDown to
    // keep one test's answers out of the next.
    void SetUp() override
    {
        QRN::g_qrnInfo = QRN::_QRN();
        QRN::g_patchFileList = QRN::PatchFileList();
        // These two values reappear in the file-list request body, as "app_ver":"19" and "hid".
        g_strAppVersion = L"19";
        g_strHardwareId = L"0A1B2C3D4E5F";
    }
    void TearDown() override
    {
        QRN::g_qrnInfo = QRN::_QRN();
        QRN::g_patchFileList = QRN::PatchFileList();
    }
    // Puts one address in tf and selects index 0, so requests go to "<base>/<prefix>/...".
    void UseBase(const std::string& prefix)
    {
        QRN::g_qrnInfo.tf.RemoveAll();
        QRN::g_qrnInfo.tf.Add(StandIn::Base(prefix));
        QRN::g_qrnInfo.currentBase = 0;
    }

    TempProgramFolder folder { L"update" };
};

// The exact bytes of the notes file the service serves under /files/, compared byte for byte with
// what was downloaded.
const std::string kNotes = "\xe7\x89\x88\xe6\x9c\xac\xe8\xaa\xaa\xe6\x98\x8e\r\n20261212093000: "
                           "\xe4\xbf\xae\xe6\xad\xa3\xe5\xa0\xb1\xe5\x83\xb9\xe8\xa6\x96\xe7\xaa\x97\xe9\xa1\xaf\xe7\xa4\xba"
                           "\xe5\x95\x8f\xe9\xa1\x8c\xe3\x80\x82\r\n";

} // namespace

TEST_F(UpdateTest, FreshInstallationReadsDefaults)
{
    EXPECT_FALSE(UpdateNote::IsLicenseChecked());
    // value starts non-empty, so the empty result below proves GetVerTimestamp overwrote it.
    CStringW value = L"x";
    UpdateNote::GetTreeTimestamp(value);
    EXPECT_STREQ(L"00000000000000", value.GetString());
    UpdateNote::GetVerTimestamp(value);
    EXPECT_TRUE(value.IsEmpty());
    UpdateNote::SetEvidence();
    EXPECT_TRUE(UpdateNote::IsLicenseChecked());
    // Find returning 0 means Evidence begins with that fixed text, followed by whatever
    // SetEvidence appends.
    EXPECT_EQ(0, folder.ReadIni(L"USER\\UPDATE\\UpdateNote.ini", L"VerInfo", L"Evidence").Find(L"同意風險預告書的時間 "));
}

TEST_F(UpdateTest, KeysPersistAndEmptyValueKeepsTheKey)
{
    QRN::g_qrnInfo.appVer = L"19";
    UpdateNote::SaveVersion();
    UpdateNote::SetVerTimestamp(L"20261212093000");
    UpdateNote::SetFileListInfo(L"SYS\\SET\\sample.ini", L"20261201120000");
    UpdateNote::SetTreeTimestamp(L"20261210170000");
    UpdateNote::SetTreeVerInfo(L"stock_tree.json", L"v2");
    UpdateNote::SetUseTimeValue(L"LoginTime", L"2026-12-12 09:00:00");
    UpdateNote::SetUseTimeValue(L"PostJson", L"{\"a\":1}");
    // Setting PostJson to empty must keep the key with an empty value. ReadIni's "<missing>"
    // default would show a deleted key.
    UpdateNote::SetUseTimeValue(L"PostJson", L"");

    const wchar_t* ini = L"USER\\UPDATE\\UpdateNote.ini";
    EXPECT_STREQ(L"19", folder.ReadIni(ini, L"VerInfo", L"ver").GetString());
    CStringW value;
    UpdateNote::GetVerTimestamp(value);
    EXPECT_STREQ(L"20261212093000", value.GetString());
    UpdateNote::GetFileListInfo(L"SYS\\SET\\sample.ini", value);
    EXPECT_STREQ(L"20261201120000", value.GetString());
    UpdateNote::GetTreeTimestamp(value);
    EXPECT_STREQ(L"20261210170000", value.GetString());
    UpdateNote::GetTreeVerInfo(L"stock_tree.json", value);
    EXPECT_STREQ(L"v2", value.GetString());
    EXPECT_STREQ(L"2026-12-12 09:00:00", UpdateNote::GetUseTimeValue(L"LoginTime").GetString());
    EXPECT_STREQ(L"", folder.ReadIni(ini, L"UseTime", L"PostJson").GetString()) << "the key must stay, empty";
    EXPECT_TRUE(UpdateNote::GetUseTimeValue(L"PostJson").IsEmpty());

}

// A stored value comes back whole, whatever its length, in a file of either encoding.
TEST_F(UpdateTest, StoredValuesAreReadWholeWhateverTheirLength)
{
    const CStringW path = folder.File(L"USER\\UPDATE\\UpdateNote.ini");
    // The UTF-16 case starts with no file, so UpdateNote creates it. The ANSI case starts from a
    // hand-written narrow-byte file that UpdateNote must extend.
    for (const bool bAnsiFile : { false, true }) {
        SCOPED_TRACE(bAnsiFile ? "ANSI file" : "UTF-16 file");
        ::DeleteFileW(path);
        if (bAnsiFile)
            WriteWholeFile(path, "[VerInfo]\r\nver=18\r\n");
        // The lengths sit around 2048 and 4096 with one far above them, to catch a read that cuts
        // values at a fixed buffer size. The cycling letters make any cut or shift visible in the
        // comparison.
        for (const int nLength : { 0, 1, 2046, 2047, 2048, 3000, 4095, 4096, 70000 }) {
            SCOPED_TRACE(nLength);
            CStringW value;
            for (int i = 0; i < nLength; ++i)
                value += static_cast<wchar_t>(L'a' + i % 26);
            UpdateNote::SetUseTimeValue(L"PostJson", value);
            EXPECT_EQ(nLength, UpdateNote::GetUseTimeValue(L"PostJson").GetLength());
            EXPECT_TRUE(UpdateNote::GetUseTimeValue(L"PostJson") == value);
        }
    }
}

// The waiting usage records keep their order and their refusals; a file of an earlier build
// (one record in "PostJson", no refusals) reads as that record, and a refusal count whose
// record another build has replaced counts for nothing.
TEST_F(UpdateTest, WaitingUseTimeRecordsKeepTheirOrderAndRefusals)
{
    const wchar_t* ini = L"USER\\UPDATE\\UpdateNote.ini";
    // A lone PostJson, as an earlier build wrote it, reads as one record with 0 refusals.
    folder.WriteIni(ini, L"UseTime", L"PostJson", L"{\"old\":1}");
    auto records = UpdateNote::GetWaitingUseTimeRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ(L"{\"old\":1}", records[0].body.GetString());
    EXPECT_EQ(0, records[0].nRefusals);

    // Three records with refusal counts 3, 0 and 7 are stored. The oldest body must also sit in
    // PostJson, where an earlier build looks.
    UpdateNote::SetWaitingUseTimeRecords({ { L"{\"a\":1}", 3 }, { L"{\"b\":1}", 0 }, { L"{\"c\":1}", 7 } });
    records = UpdateNote::GetWaitingUseTimeRecords();
    ASSERT_EQ(3u, records.size());
    EXPECT_STREQ(L"{\"a\":1}", records[0].body.GetString());
    EXPECT_EQ(3, records[0].nRefusals);
    EXPECT_EQ(0, records[1].nRefusals);
    EXPECT_EQ(7, records[2].nRefusals);
    EXPECT_STREQ(L"{\"a\":1}", folder.ReadIni(ini, L"UseTime", L"PostJson").GetString()) << "the oldest stays where earlier builds look";

    // An earlier build sent the oldest and kept another record in its place.
    folder.WriteIni(ini, L"UseTime", L"PostJson", L"{\"other\":1}");
    // PostJson now holds a different body from the one the count 3 was recorded for. So the first
    // record reads with 0 refusals, while the list still has three entries.
    records = UpdateNote::GetWaitingUseTimeRecords();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(0, records[0].nRefusals) << "the refusals of the record that was replaced";

    // An empty list leaves PostJson and PostJsonRefused as empty values, not removed keys.
    UpdateNote::SetWaitingUseTimeRecords({});
    EXPECT_TRUE(UpdateNote::GetWaitingUseTimeRecords().empty());
    EXPECT_STREQ(L"", folder.ReadIni(ini, L"UseTime", L"PostJson").GetString());
    EXPECT_STREQ(L"", folder.ReadIni(ini, L"UseTime", L"PostJsonRefused").GetString());
}

namespace {

// Bodies are {"r":n}, with n % 3 refusals so neighbours differ. For example, (1, 3) gives refusals
// 1, 2 and 0.
std::vector<UpdateNote::WaitingUseTimeRecord> NumberedRecords(int nFirst, int nLast)
{
    std::vector<UpdateNote::WaitingUseTimeRecord> records;
    for (int n = nFirst; n <= nLast; ++n) {
        CStringW body;
        body.Format(L"{\"r\":%d}", n);
        records.push_back({ body, n % 3 });
    }
    return records;
}

std::vector<std::wstring> BodiesOf(const std::vector<UpdateNote::WaitingUseTimeRecord>& records)
{
    std::vector<std::wstring> bodies;
    for (const auto& record : records)
        bodies.push_back(record.body.GetString());
    return bodies;
}

} // namespace

// The program may end between any two writes of the waiting list. Whatever it leaves reads
// as a list in which no record is there twice, every record that both the old and the new
// list hold is there, and the order is kept.
TEST_F(UpdateTest, WaitingListStoppedBetweenAnyTwoWritesHoldsNoRecordTwice)
{
    const auto records = NumberedRecords(1, 16);
    // Returns a copy with one more refusal at nIndex, for the case where only a count changes.
    const auto withRefusal = [](std::vector<UpdateNote::WaitingUseTimeRecord> list, size_t nIndex) {
        ++list[nIndex].nRefusals;
        return list;
    };
    const struct
    {
        const char* what;
        std::vector<UpdateNote::WaitingUseTimeRecord> before, after;
    } cases[] = {
        { "the oldest taken", NumberedRecords(1, 3), NumberedRecords(2, 3) },
        { "one in the middle taken", NumberedRecords(1, 3), { records[0], records[2] } },
        { "one added", NumberedRecords(1, 2), NumberedRecords(1, 3) },
        { "a full list takes one more", NumberedRecords(1, 16), NumberedRecords(2, 17) },
        { "a refusal counted", NumberedRecords(1, 3), withRefusal(NumberedRecords(1, 3), 1) },
        { "all taken", NumberedRecords(1, 3), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> before = BodiesOf(c.before), after = BodiesOf(c.after);
        // nStop is how many writes are let through, starting at none, and grows until a run
        // finishes all its writes.
        for (int nStop = 0;; ++nStop) {
            SCOPED_TRACE(nStop);
            // Clearing first and then writing c.before gives every nStop the same starting file.
            UpdateNote::SetWaitingUseTimeRecords({});
            UpdateNote::SetWaitingUseTimeRecords(c.before);
            int nWrites = 0;
            // This callback replaces the real writer. The first nStop key/value writes reach the
            // file and later ones are dropped, which models the program ending there. nWrites
            // counts every attempt.
            UpdateNote::SetWaitingUseTimeRecords(c.after, [&nWrites, nStop](const CStringW& key, const CStringW& value) {
                if (nWrites++ < nStop)
                    UpdateNote::SetUseTimeValue(key, value);
            });
            const auto leftRecords = UpdateNote::GetWaitingUseTimeRecords();
            const std::vector<std::wstring> left = BodiesOf(leftRecords);
            // A record both lists hold keeps its refusals, counted or not yet.
            for (const auto& record : leftRecords) {
                const auto refusalsIn = [&record](const std::vector<UpdateNote::WaitingUseTimeRecord>& list) {
                    for (const auto& other : list)
                        if (other.body == record.body)
                            return other.nRefusals;
                    return -1;
                };
                const int nBefore = refusalsIn(c.before), nAfter = refusalsIn(c.after);
                // Only records in both lists are checked: their count must equal the old or the
                // new value.
                if (nBefore >= 0 && nAfter >= 0) {
                    EXPECT_TRUE(record.nRefusals == nBefore || record.nRefusals == nAfter) << record.nRefusals;
                }
            }
            // After sorting, equal bodies sit next to each other, so adjacent_find finds any body
            // present twice.
            std::vector<std::wstring> sorted = left;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a record is there twice";
            size_t nAt = 0;
            // Walks the after list's records that the before list also held. Each must be in left
            // at a position no earlier than the previous one. Records in only one list may be
            // there or not.
            for (const std::wstring& body : after) {
                if (std::find(before.begin(), before.end(), body) == before.end())
                    continue;
                const auto found = std::find(left.begin(), left.end(), body);
                EXPECT_NE(left.end(), found) << "a record both lists hold is lost";
                if (found != left.end()) {
                    EXPECT_LE(nAt, static_cast<size_t>(found - left.begin())) << "the order changed";
                    nAt = found - left.begin();
                }
            }
            // If no more writes were attempted than allowed, the new list was written whole and
            // must read back exactly. For example, a change made in 3 writes is cut at 0, 1 and 2
            // writes, then ends the loop at nStop 3.
            if (nWrites <= nStop) {
                EXPECT_EQ(after, left) << "all written";
                break;
            }
        }
    }
}

TEST_F(UpdateTest, ExistingAnsiFileStillReadsAndNewFileKeepsChineseNames)
{
    const CStringW path = folder.File(L"USER\\UPDATE\\UpdateNote.ini");
    // A narrow-byte file written by hand must still be read. The empty AATreetimestamp reads as
    // the fourteen-zero default, like an absent one.
    WriteWholeFile(path, "[VerInfo]\r\nvertimestamp=20250101000000\r\n[AATreeVerInfo]\r\nAATreetimestamp=\r\n");
    CStringW value;
    UpdateNote::GetVerTimestamp(value);
    EXPECT_STREQ(L"20250101000000", value.GetString());
    UpdateNote::GetTreeTimestamp(value);
    EXPECT_STREQ(L"00000000000000", value.GetString());
    UpdateNote::SetVerTimestamp(L"20261212093000");
    UpdateNote::GetVerTimestamp(value);
    EXPECT_STREQ(L"20261212093000", value.GetString());

    ::DeleteFileW(path);
    // With the file deleted, a key and a value in Chinese characters must round-trip through the
    // file UpdateNote creates.
    UpdateNote::SetFileListInfo(L"SYS\\DLL\\\u5831\u50f9.dll", L"v\u7248");
    UpdateNote::GetFileListInfo(L"SYS\\DLL\\\u5831\u50f9.dll", value);
    EXPECT_STREQ(L"v\u7248", value.GetString());
}

TEST_F(UpdateTest, FileListRequestCarriesVersionAndParsesTheList)
{
    const std::string tag = StandIn::UniqueTag("list");
    UseBase(tag);
    CStringW code;
    ASSERT_TRUE(QRNGetFileList(code));
    EXPECT_STREQ(L"00000", code.GetString());
    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + tag + "/v1/getFileList", records[0].path);
    // The body is compared byte for byte, spacing included. "file_ver" is "0" while no ver
    // timestamp is saved.
    EXPECT_EQ(R"({"pid":"JXQ","app_key":"com.ostrel.zelo","app_ver":"19","file_ver":"0","platform" :"WINDOWS",)"
              R"("device":"PC","hid":"0A1B2C3D4E5F","uid":")" + CTextCodec::ToUtf8(GetFileListClientUid()) + "\"}",
              records[0].body);
    EXPECT_EQ(15, GetFileListClientUid().GetLength());
    // The answer lists two files, and the second is sample.ini under SYS\SET.
    ASSERT_EQ(2, QRN::g_patchFileList.list.GetSize());
    EXPECT_STREQ(L"SYS\\SET\\sample.ini", QRN::g_patchFileList.list[1].name.GetString());
    EXPECT_STREQ(L"20261212093000", QRN::g_patchFileList.ver.GetString());
    EXPECT_STREQ(L"/files/", QRN::g_patchFileList.path.GetString());

    // Once a ver timestamp is saved, the next request sends it as file_ver. The second answer's
    // entries are added to the two already held, giving 4.
    UpdateNote::SetVerTimestamp(L"20261212093000");
    ASSERT_TRUE(QRNGetFileList(code));
    EXPECT_NE(std::string::npos, StandIn::Records(tag).back().body.find("\"file_ver\":\"20261212093000\""));
    EXPECT_EQ(4, QRN::g_patchFileList.list.GetSize()) << "the list is appended to";
}

TEST_F(UpdateTest, FileListAnswersThatCarryNoListOrAreBad)
{
    // code starts as "stale" in every case, so each case shows whether the parse overwrote it. A
    // non-00000 code or no code: 80009 and a missing code return TRUE, 40001 returns FALSE. 00000
    // without path or ver, or with a list that is not an array, and cut-off JSON all return FALSE.
    // No case fills the global list or path.
    const struct { const char* answer; BOOL result; const wchar_t* code; } cases[] = {
        { R"({"code":"80009","message":"no update"})", TRUE, L"80009" },
        { R"({"message":"no code"})", TRUE, L"" },
        { R"({"code":"00000","ver":"1","list":[{"name":"a","ver":"1"}]})", FALSE, L"00000" },
        { R"({"code":"00000","path":"p","list":[]})", FALSE, L"00000" },
        { R"({"code":"00000","ver":"1","path":"p","list":{"name":"a"}})", FALSE, L"00000" },
        { R"({"code":"40001","message":"refused"})", FALSE, L"40001" },
        { R"({"code":"00000","ver":"1","path":)", FALSE, L"" },
    };
    for (const auto& c : cases)
    {
        CStringW code = L"stale";
        EXPECT_EQ(c.result, ParseFileList(c.answer, code)) << c.answer;
        EXPECT_STREQ(c.code, code.GetString()) << c.answer;
        EXPECT_EQ(0, QRN::g_patchFileList.list.GetSize()) << c.answer;
        EXPECT_TRUE(QRN::g_patchFileList.path.IsEmpty()) << c.answer;
    }
}

TEST_F(UpdateTest, NoRequestWithoutBase)
{
    CStringW code;
    // SetUp left tf empty, so there is no base and the call fails.
    EXPECT_FALSE(QRNGetFileList(code));
}

TEST_F(UpdateTest, WriterReplacesFileDropsStaleBackupAndCreatesMissingFolders)
{
    const CStringW target = folder.File(L"zelo-notes.txt");
    WriteWholeFile(target, "old content");
    WriteWholeFile(target + L".old", "stale backup");
    // The unique tag keeps this test's requests apart. The service serves its files under
    // "/files/".
    const CStringW files = StandIn::Base(StandIn::UniqueTag("write")) + L"/files/";
    ASSERT_TRUE(CUpdateHttp::Write2FILE(files + L"zelo-notes.txt", folder.Path(), L"zelo-notes.txt"));
    EXPECT_EQ(kNotes, ReadWholeFile(target));
    EXPECT_FALSE(FileExists(target + L".old"));
    EXPECT_FALSE(FileExists(target + L".download"));

    const CStringW deep = folder.File(L"DAT\\TREE\\A\\B");
    // The target folder DAT\TREE\A\B does not exist yet, so Write2FILE must create every missing
    // level.
    ASSERT_TRUE(CUpdateHttp::Write2FILE(files + L"zelo-notes.txt", deep, L"zelo-notes.txt"));
    EXPECT_EQ(kNotes, ReadWholeFile(deep + L"\\zelo-notes.txt"));

    // A name with backslashes serves as both the URL tail and the relative path, so the file lands
    // under SYS\SET.
    ASSERT_TRUE(CUpdateHttp::Write2FILE(files + L"SYS\\SET\\sample.ini", folder.Path(), L"SYS\\SET\\sample.ini"));
    EXPECT_EQ("[SAMPLE]\r\nkey=value\r\n", ReadWholeFile(folder.File(L"SYS\\SET\\sample.ini")));
}

TEST_F(UpdateTest, FailedDownloadLeavesTheInstalledFileAlone)
{
    const CStringW target = folder.File(L"zelo-notes.txt");
    // Each mode is a prefix segment that makes the service misbehave. The empty mode asks for a
    // file that does not exist.
    const struct { const char* name; std::string mode; } cases[] = {
        { "cut mid-download", "cut" }, { "error status", "status404" }, { "server error", "status500" },
        { "connection dropped", "fail" }, { "missing file", "" } };
    for (const auto& c : cases)
    {
        WriteWholeFile(target, "installed");
        const std::string prefix = StandIn::UniqueTag("bad") + (c.mode.empty() ? "" : "/" + c.mode);
        const CStringW name = c.mode.empty() ? L"no-such-file.txt" : L"zelo-notes.txt";
        const CStringW url = StandIn::Base(prefix) + L"/files/" + name;
        EXPECT_FALSE(CUpdateHttp::Write2FILE(url, folder.Path(), L"zelo-notes.txt")) << c.name;
        // Whatever the failure, the installed content stays and no ".old" or ".download" file is
        // left behind.
        EXPECT_EQ("installed", ReadWholeFile(target)) << c.name;
        EXPECT_FALSE(FileExists(target + L".old")) << c.name;
        EXPECT_FALSE(FileExists(target + L".download")) << c.name;
    }
}

TEST_F(UpdateTest, OnlyHttpsAddressesAreDownloaded)
{
    const CStringW target = folder.File(L"zelo-notes.txt");
    const std::string tag = StandIn::UniqueTag("scheme");
    CStringW http;
    http.Format(L"http://127.0.0.1:%d/%S/files/zelo-notes.txt", StandIn::HttpPort(), tag.c_str());
    CStringW upper = StandIn::Base(tag) + L"/files/zelo-notes.txt";
    upper.Replace(L"https://", L"HTTPS://");
    const struct { const wchar_t* url; bool accepted; } cases[] = {
        // The plain-HTTP port serves the same file: only the scheme may stop it.
        { http.GetString(), false },
        { L"ftp://127.0.0.1/files/zelo-notes.txt", false },
        { L"file:///C:/windows/win.ini", false },
        { L"//127.0.0.1/files/zelo-notes.txt", false },
        { L"https://", false },
        { L"", false },
        { upper.GetString(), true },
    };
    for (const auto& c : cases)
    {
        WriteWholeFile(target, "installed");
        EXPECT_EQ(c.accepted, CUpdateHttp::Write2FILE(c.url, folder.Path(), L"zelo-notes.txt") != FALSE)
            << CTextCodec::ToUtf8(c.url);
        EXPECT_EQ(c.accepted, ReadWholeFile(target) != "installed") << CTextCodec::ToUtf8(c.url);
        EXPECT_FALSE(FileExists(target + L".download")) << CTextCodec::ToUtf8(c.url);
    }
    // Counts the recorded "/files/" requests under the tag. Only the upper-case HTTPS download
    // should have reached the service.
    size_t nPlain = 0;
    for (const StandInRecord& record : StandIn::Records(tag))
        nPlain += record.path.find("/files/") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, nPlain) << "only the https download may reach the service";
}

TEST_F(UpdateTest, UnsafeNamesAreRefusedBeforeAnyRequest)
{
    const std::string tag = StandIn::UniqueTag("names");
    const CStringW url = StandIn::Base(tag) + L"/files/zelo-notes.txt";
    // The refused names are: parent references, drive paths (absolute or drive-relative), rooted
    // paths, UNC paths, a name with a colon, a doubled separator, a component of only dots, an
    // empty name, and a trailing separator.
    const wchar_t* refused[] = { L"..\\evil.dll", L"SYS\\..\\..\\evil.dll", L"../evil.dll", L"C:\\Windows\\evil.dll",
                                 L"C:evil.dll", L"\\evil.dll", L"/evil.dll", L"\\\\server\\share\\evil.dll",
                                 L"a.txt:stream", L"SYS\\\\x.dll", L"...\\x.dll", L"", L"SYS\\SET\\" };
    for (const wchar_t* name : refused)
        EXPECT_FALSE(CUpdateHttp::Write2FILE(url, folder.Path(), name)) << CTextCodec::ToUtf8(name);
    // Refusal must come before any request, so nothing is recorded under the tag.
    EXPECT_TRUE(StandIn::Records(tag).empty()) << "an unsafe name must not be downloaded at all";
    EXPECT_TRUE(CUpdateHttp::IsSafeRelativeName(L"SYS\\DLL\\zeloquote.dll"));
    // Dots inside a component are allowed; "a..b.txt" passes while "..." as a whole component is
    // refused.
    EXPECT_TRUE(CUpdateHttp::IsSafeRelativeName(L"a..b.txt"));
}

TEST_F(UpdateTest, FileThatCannotBeReplacedStaysAsItWas)
{
    const CStringW url = StandIn::Base(StandIn::UniqueTag("busy")) + L"/files/zelo-notes.txt";
    // A folder in the way is never moved aside.
    const CStringW folderTarget = folder.File(L"busy");
    ::CreateDirectoryW(folderTarget, nullptr);
    WriteWholeFile(folderTarget + L"\\inside.txt", "keep");
    // A folder at the target name makes the download fail, and the folder keeps its content and
    // its name.
    EXPECT_FALSE(CUpdateHttp::Write2FILE(url, folder.Path(), L"busy"));
    EXPECT_EQ("keep", ReadWholeFile(folderTarget + L"\\inside.txt"));
    EXPECT_FALSE(FileExists(folderTarget + L".old"));

    // A file held open without sharing cannot step aside: it keeps its content.
    const CStringW locked = folder.File(L"locked.dll");
    WriteWholeFile(locked, "installed");
    // Share mode 0 stops anyone else from opening the file while hLock is held, so Write2FILE must
    // fail and leave no leftovers. The handle is closed before the content is read back.
    const HANDLE hLock = ::CreateFileW(locked, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_FALSE(CUpdateHttp::Write2FILE(url, folder.Path(), L"locked.dll"));
    ::CloseHandle(hLock);
    EXPECT_EQ("installed", ReadWholeFile(locked));
    EXPECT_FALSE(FileExists(locked + L".download"));
    EXPECT_FALSE(FileExists(locked + L".old"));
}

TEST_F(UpdateTest, WholeUpdateRoadAgainstTheStandIn)
{
    // The order of the update dialog: service information, file list, each listed file.
    const std::string tag = StandIn::UniqueTag("road");
    // QRN.ini under SYS\SET names the base that QRNGetInfo uses. Its answer supplies the cdn and
    // tf that the following steps use.
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"QRN", StandIn::Base(tag));
    CStringW code;
    ASSERT_TRUE(QRNGetInfo(code));
    ASSERT_TRUE(QRNGetFileList(code));
    ASSERT_EQ(2, QRN::g_patchFileList.list.GetSize());
    for (INT_PTR i = 0; i < QRN::g_patchFileList.list.GetSize(); ++i)
    {
        const QRN::PatchFileList::FileInfo& file = QRN::g_patchFileList.list[i];
        // Each file's URL is the first cdn entry, then the list's path, then the file name, which
        // is also the relative name in the folder.
        EXPECT_TRUE(CUpdateHttp::Write2FILE(QRN::g_qrnInfo.cdn[0] + QRN::g_patchFileList.path + file.name, folder.Path(), file.name))
            << CTextCodec::ToUtf8(file.name);
        UpdateNote::SetFileListInfo(file.name, file.ver);
    }
    EXPECT_EQ(kNotes, ReadWholeFile(folder.File(L"zelo-notes.txt")));
    EXPECT_EQ("[SAMPLE]\r\nkey=value\r\n", ReadWholeFile(folder.File(L"SYS\\SET\\sample.ini")));
    const auto records = StandIn::Records(tag);
    // Four requests: service information, file list and the two files. The fourth shows the
    // backslashes in the name sent as %5C.
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ("/" + tag + "/files/SYS%5CSET%5Csample.ini", records[3].path);
}
