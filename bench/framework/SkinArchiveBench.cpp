// Loading every member of a 20 MB skin archive through DuiSystem against raw zlib
// inflate of the same members in the same run; then a second look-up of every member,
// which must come from the member cache.
#include "framework/runtime/DuiSystem.h"
#include "BenchClock.h"
#include <zlib.h>
#include <algorithm>
#include <memory>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Every member is 100000 to 159999 bytes, so 300 of them come to roughly 39 MB unpacked, about 20
// MB once deflated.
const int kMembers = 300;
const int kRounds = 5;

// A member as the archive records it: its raw-deflate bytes plus the unpacked size and CRC-32 that
// the headers repeat and that the loader's result is checked against.
struct PackedMember
{
    std::string strName;
    std::string strPacked;
    uint32_t nSize;
    uint32_t nCrc;
};

// Writes the low 16 bits little-endian, the byte order of every zip header field: Put16(out, 20)
// appends 0x14 then 0x00.
void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, so Put32(out, 0x04034B50) appends 50 4B 03 04.
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The content depends only on nIndex and the generator's state, so the fixed seed in main gives
// the same archive every run.
std::string MemberContent(int nIndex, std::mt19937& rng)
{
    // Skin-like content: markup-like text mixed with image-like noise, ~2:1 compressible.
    const size_t nSize = 100000 + (rng() % 60000);
    std::string strData(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        strData[i] = (i % 16 < 8) ? static_cast<char>("<res type=\"img\"/>"[(i + nIndex) % 17]) : static_cast<char>(rng());
    return strData;
}

std::string Deflate(const std::string& strData)
{
    z_stream stream {};
    // Negative window bits give raw deflate with no zlib header or trailer, the form zip stores
    // under method 8.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for the whole input, so the single Z_FINISH call below
    // completes in one pass; total_out then trims the buffer to what was written.
    std::string strOut(deflateBound(&stream, static_cast<uLong>(strData.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strData.data()));
    stream.avail_in = static_cast<uInt>(strData.size());
    stream.next_out = reinterpret_cast<Bytef*>(&strOut[0]);
    stream.avail_out = static_cast<uInt>(strOut.size());
    deflate(&stream, Z_FINISH);
    strOut.resize(stream.total_out);
    deflateEnd(&stream);
    return strOut;
}

// Lays out the zip format in order: a local header and the data for each member, then the central
// directory, then the end record, which points back at that directory.
std::string BuildArchive(std::vector<PackedMember>& members)
{
    std::string strArchive, strCentral;
    for (const PackedMember& m : members) {
        // Taken before the local header is written, because the central entry must hold the offset
        // where this member's header starts.
        const uint32_t nOffset = static_cast<uint32_t>(strArchive.size());
        Put32(strArchive, 0x04034B50); Put16(strArchive, 20); Put16(strArchive, 0); Put16(strArchive, 8);
        Put32(strArchive, 0); Put32(strArchive, m.nCrc); Put32(strArchive, static_cast<uint32_t>(m.strPacked.size()));
        Put32(strArchive, m.nSize); Put16(strArchive, static_cast<uint32_t>(m.strName.size())); Put16(strArchive, 0);
        strArchive += m.strName;
        strArchive += m.strPacked;
        // The central entry repeats the method, CRC and both sizes and adds nOffset; a reader that
        // indexes through the directory depends on these matching the local header.
        Put32(strCentral, 0x02014B50); Put16(strCentral, 20); Put16(strCentral, 20); Put16(strCentral, 0);
        Put16(strCentral, 8); Put32(strCentral, 0); Put32(strCentral, m.nCrc);
        Put32(strCentral, static_cast<uint32_t>(m.strPacked.size())); Put32(strCentral, m.nSize);
        Put16(strCentral, static_cast<uint32_t>(m.strName.size())); Put16(strCentral, 0); Put16(strCentral, 0);
        Put16(strCentral, 0); Put16(strCentral, 0); Put32(strCentral, 0); Put32(strCentral, nOffset);
        strCentral += m.strName;
    }
    const uint32_t nCentralOffset = static_cast<uint32_t>(strArchive.size());
    strArchive += strCentral;
    // Entry counts for this disk and in total, then the directory's size and where it starts; the
    // 16-bit counts hold the 301 entries.
    Put32(strArchive, 0x06054B50); Put16(strArchive, 0); Put16(strArchive, 0);
    Put16(strArchive, static_cast<uint32_t>(members.size())); Put16(strArchive, static_cast<uint32_t>(members.size()));
    Put32(strArchive, static_cast<uint32_t>(strCentral.size())); Put32(strArchive, nCentralOffset); Put16(strArchive, 0);
    return strArchive;
}

// Inflates every member into a buffer of its own, kept for the round the way the member
// cache keeps its buffers: the same work LoadZipFile must do, without the reader around it.
double RawInflateAll(const std::vector<PackedMember>& members, std::vector<std::unique_ptr<Bytef[]>>& outputs)
{
    const double dStart = BenchSeconds();
    for (size_t i = 0; i < members.size(); ++i) {
        // Allocation sits inside the timed span, as it does for a loader that hands out a new
        // buffer per member.
        outputs[i].reset(new Bytef[members[i].nSize + 1]);
        z_stream stream {};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(members[i].strPacked.data()));
        stream.avail_in = static_cast<uInt>(members[i].strPacked.size());
        stream.next_out = outputs[i].get();
        stream.avail_out = members[i].nSize;
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
    }
    const double dElapsed = BenchSeconds() - dStart;
    // The buffers are freed after the clock stops, so their release is not counted, and the next
    // round allocates afresh.
    for (auto& output : outputs)
        output.reset();
    return dElapsed;
}

// The same inflate into buffers that are reused and already touched: the floor, without
// the cost of fresh memory that any loader pays.
double RawInflateWarm(const std::vector<PackedMember>& members, std::vector<std::vector<Bytef>>& warm)
{
    // warm must already hold one buffer of at least nSize per member; main value-initialises them,
    // so their pages are touched before the first timed round.
    const double dStart = BenchSeconds();
    for (size_t i = 0; i < members.size(); ++i) {
        z_stream stream {};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(members[i].strPacked.data()));
        stream.avail_in = static_cast<uInt>(members[i].strPacked.size());
        stream.next_out = warm[i].data();
        stream.avail_out = members[i].nSize;
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
    }
    return BenchSeconds() - dStart;
}

} // namespace

int main()
{
    std::mt19937 rng(2024);
    std::vector<PackedMember> members;
    size_t nUnpacked = 0;
    for (int i = 0; i < kMembers; ++i) {
        PackedMember m;
        m.strName = (i % 3 == 0 ? "image/" : "xml/") + std::string("member_") + std::to_string(i) + (i % 3 == 0 ? ".png" : ".xml");
        const std::string strData = MemberContent(i, rng);
        m.nSize = static_cast<uint32_t>(strData.size());
        m.nCrc = crc32(0, reinterpret_cast<const Bytef*>(strData.data()), static_cast<uInt>(strData.size()));
        m.strPacked = Deflate(strData);
        nUnpacked += strData.size();
        members.push_back(m);
    }
    // The index is packed into the archive but left out of members, so no timed loop loads it.
    PackedMember index;
    index.strName = "xml/resource.xml";
    const std::string strIndex = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root></root>";
    index.nSize = static_cast<uint32_t>(strIndex.size());
    index.nCrc = crc32(0, reinterpret_cast<const Bytef*>(strIndex.data()), static_cast<uInt>(strIndex.size()));
    index.strPacked = Deflate(strIndex);
    std::vector<PackedMember> all = members;
    all.push_back(index);
    const std::string strArchive = BuildArchive(all);

    const std::wstring strFolder = BenchScratchFolder(L"bench_skin_archive");
    HANDLE hFile = ::CreateFileW((strFolder + L"skin.ui").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, strArchive.data(), static_cast<DWORD>(strArchive.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);

    // Sized once to the member count, because RawInflateAll writes outputs[i] by index.
    std::vector<std::unique_ptr<Bytef[]>> outputs(members.size());
    std::vector<std::vector<Bytef>> warm;
    for (const PackedMember& m : members)
        warm.emplace_back(m.nSize);
    // Starts far above any real time, so the first round's value always replaces it under
    // std::min.
    double dWarm = 1e9;

    double dRaw = 1e9, dSystem = 1e9, dCached = 1e9;
    bool bAllLoaded = true, bCacheHit = true;
    // Each figure is the fastest of kRounds, and every round runs the raw and framework sides one
    // after another, so a noisy stretch weighs on both.
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        dRaw = std::min(dRaw, RawInflateAll(members, outputs));
        dWarm = std::min(dWarm, RawInflateWarm(members, warm));

        // A fresh framework each round, ended by Release at the round's end, so the first loop
        // starts with nothing loaded.
        DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"bench_skin_archive\\skin.ui", 1, 102, CString());
        std::vector<BYTE*> first(members.size());
        double dStart = BenchSeconds();
        for (size_t i = 0; i < members.size(); ++i) {
            DWORD dwSize = 0;
            first[i] = pSystem->LoadZipFile(CString(members[i].strName.c_str()), dwSize);
            // A member counts as loaded only when a buffer comes back and its size equals the
            // unpacked size recorded at packing.
            bAllLoaded = bAllLoaded && first[i] && dwSize == members[i].nSize;
        }
        dSystem = std::min(dSystem, BenchSeconds() - dStart);

        dStart = BenchSeconds();
        for (size_t i = 0; i < members.size(); ++i) {
            DWORD dwSize = 0;
            // The second look-up uses upper case and backslashes, so a hit also shows that names
            // match regardless of case and separator.
            CString strUpper(members[i].strName.c_str());
            strUpper.MakeUpper();
            strUpper.Replace(L'/', L'\\');
            // A hit means the very pointer from the first look-up comes back, not an equal copy
            // inflated again.
            bCacheHit = bCacheHit && pSystem->LoadZipFile(strUpper, dwSize) == first[i];
        }
        dCached = std::min(dCached, BenchSeconds() - dStart);
        DuiSystem::Release();
    }
    // Drops the folder's last character, the separator that the joins above rely on.
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));

    std::printf("skin archive: %u bytes, %d members, %u bytes inflated\n",
        static_cast<unsigned>(strArchive.size()), kMembers, static_cast<unsigned>(nUnpacked));
    std::printf("raw zlib inflate of every member:   %8.2f ms (into fresh buffers, as the loader must)\n", dRaw * 1000);
    std::printf("raw zlib inflate, reused buffers:   %8.2f ms\n", dWarm * 1000);
    std::printf("DuiSystem::LoadZipFile every member: %8.2f ms (all loaded: %s)\n", dSystem * 1000, bAllLoaded ? "yes" : "NO");
    std::printf("second look-up of every member:      %8.3f ms (served from the cache: %s)\n", dCached * 1000,
        bCacheHit ? "yes" : "NO");
    // The target is set against the fresh-buffer figure, since the loader also pays for new
    // memory; the reused-buffer ratio below is shown only for reference.
    std::printf("ratio LoadZipFile / raw inflate: %.3f (target <= 1.3)\n", dSystem / dRaw);
    std::printf("ratio LoadZipFile / raw inflate into reused buffers: %.3f\n", dSystem / dWarm);
    std::printf("ratio second look-up / raw inflate: %.4f\n", dCached / dRaw);
    // Any failed load or missed hit in any round makes the exit code 1.
    return (bAllLoaded && bCacheHit) ? 0 : 1;
}
