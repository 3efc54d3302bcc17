// Creating a dialog from a skin package at the bounds of what it may decode (the largest
// picture on many controls and on many buttons, animations of the most frames on large
// controls, a one-pixel tile over a full-screen dialog) against the same dialog with one
// small picture, in turns in one run; then what the package's ledger holds (decodes, frames,
// faces and bands, kept members) against its bound, and what the dialog adds to the process.
// The animations stand still: what is measured is the dialog's making, not its ticks.
// Last, a package of 500 members of 4 MB, each named by a one-pixel picture, against the same
// dialog over 500 members of a one-pixel GIF: past its inflate work, the package refuses
// members by their declared sizes, and opens within 5 s.
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CImageBounds.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include "BenchSkinDialog.h"
#include <zlib.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kRounds = 3;
const int kWidth = 1920;
const int kHeight = 1080;
// The largest still picture: half the package, the rest for the animations and the tile.
const int kLargestSide = 2896;
const int kAnimations = CSkinImageBudget::kMaxPackageFrames / CImageBounds::kMaxImageFrames;

const char kResourceXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n";

void Put16(std::string& out, int n)
{
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
}

// A GIF89a of the screen size, a two-colour table, nFrames one-pixel frames of 20 ms each.
std::string Gif(int nWidth, int nHeight, int nFrames)
{
    std::string out = "GIF89a";
    Put16(out, nWidth);
    Put16(out, nHeight);
    out += std::string("\x80\x00\x00", 3);
    out += std::string("\x20\x60\xA0\xFF\xFF\xFF", 6);
    for (int i = 0; i < nFrames; ++i) {
        if (nFrames > 1)
            out += std::string("\x21\xF9\x04\x00\x02\x00\x00\x00", 8);
        out += ',';
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, 1);
        out += '\0';
        // LZW minimum code size 2: clear, index 0, end.
        out += std::string("\x02\x02\x44\x01\x00", 5);
    }
    out += ';';
    return out;
}

std::wstring Repeat(int nCount, const std::wstring& strBefore, const std::wstring& strAfter)
{
    std::wstring strBody;
    for (int i = 0; i < nCount; ++i)
        strBody += strBefore + std::to_wstring(i) + strAfter;
    return strBody;
}

CString DialogXml(const std::wstring& strBody)
{
    return CString((L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"" + std::to_wstring(kWidth)
        + L"\" height=\"" + std::to_wstring(kHeight) + L"\" crbk=\"303840\" wnd-drag=\"0\"><body>" + strBody
        + L"</body></dlg>").c_str());
}

CString BoundsDialog()
{
    std::wstring strBody = L"<img name=\"tile\" pos=\"0,0,-0,-0\" mode=\"tile\" image=\"bench_skinimg_pkg\\dot.gif\"/>";
    strBody += Repeat(12, L"<img name=\"big", L"\" pos=\"0,0,200,200\" image=\"bench_skinimg_pkg\\largest.gif\"/>");
    strBody += Repeat(400, L"<button name=\"btn", L"\" pos=\"0,0,40,30\" img-btn=\"bench_skinimg_pkg\\largest.gif\"/>");
    for (int i = 0; i < kAnimations; ++i)
        strBody += L"<animateimg name=\"anim" + std::to_wstring(i) + L"\" pos=\"0,0,800,600\" img-gif=\"bench_skinimg_pkg\\anim"
            + std::to_wstring(i) + L".gif\"/>";
    return DialogXml(strBody);
}

CString SmallDialog()
{
    return DialogXml(L"<img name=\"small\" pos=\"0,0,40,40\" image=\"bench_skinimg_pkg\\small.gif\"/>");
}

const int kMembers = 500;
const uLong kMemberBytes = 4 * 1024 * 1024;
const double kMembersTargetSeconds = 5.0;

void Put32(std::string& out, uint32_t n)
{
    Put16(out, static_cast<int>(n & 0xFFFF));
    Put16(out, static_cast<int>(n >> 16));
}

struct ZipMember
{
    std::string strName;
    std::shared_ptr<const std::string> pData;   // as stored: deflated when bDeflated
    bool bDeflated;
    uint32_t nCrc;
    uint32_t nSize;
};

ZipMember StoredMember(const std::string& strName, const std::string& strData)
{
    return ZipMember { strName, std::make_shared<const std::string>(strData), false,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(strData.data()), static_cast<uInt>(strData.size()))),
        static_cast<uint32_t>(strData.size()) };
}

// A single-disk zip archive of the members.
std::string ZipOf(const std::vector<ZipMember>& members)
{
    std::string strArchive, strCentral;
    for (const ZipMember& m : members) {
        const uint32_t nOffset = static_cast<uint32_t>(strArchive.size());
        const int nMethod = m.bDeflated ? 8 : 0;
        Put32(strArchive, 0x04034B50); Put16(strArchive, 20); Put16(strArchive, 0); Put16(strArchive, nMethod);
        Put32(strArchive, 0); Put32(strArchive, m.nCrc); Put32(strArchive, static_cast<uint32_t>(m.pData->size()));
        Put32(strArchive, m.nSize); Put16(strArchive, static_cast<int>(m.strName.size())); Put16(strArchive, 0);
        strArchive += m.strName;
        strArchive += *m.pData;
        Put32(strCentral, 0x02014B50); Put16(strCentral, 20); Put16(strCentral, 20); Put16(strCentral, 0);
        Put16(strCentral, nMethod); Put32(strCentral, 0); Put32(strCentral, m.nCrc);
        Put32(strCentral, static_cast<uint32_t>(m.pData->size())); Put32(strCentral, m.nSize);
        Put16(strCentral, static_cast<int>(m.strName.size())); Put16(strCentral, 0); Put16(strCentral, 0);
        Put16(strCentral, 0); Put16(strCentral, 0); Put32(strCentral, 0); Put32(strCentral, nOffset);
        strCentral += m.strName;
    }
    const uint32_t nCentralOffset = static_cast<uint32_t>(strArchive.size());
    strArchive += strCentral;
    Put32(strArchive, 0x06054B50); Put16(strArchive, 0); Put16(strArchive, 0);
    Put16(strArchive, static_cast<int>(members.size())); Put16(strArchive, static_cast<int>(members.size()));
    Put32(strArchive, static_cast<uint32_t>(strCentral.size())); Put32(strArchive, nCentralOffset); Put16(strArchive, 0);
    return strArchive;
}

// The package of the index and kMembers members pics/mN.bin: 4 MB of zeros each (packed once,
// as any number of distinct members would be read), or a one-pixel GIF each.
std::string MembersPackage(bool bLarge)
{
    std::vector<ZipMember> members { StoredMember("xml/resource.xml", kResourceXml) };
    ZipMember one = StoredMember("", Gif(1, 1, 1));
    if (bLarge) {
        const std::vector<Bytef> zeros(kMemberBytes, 0);
        uLongf nPacked = compressBound(kMemberBytes);
        std::vector<Bytef> packed(nPacked);
        z_stream stream {};
        deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = kMemberBytes;
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(nPacked);
        deflate(&stream, Z_FINISH);
        nPacked = stream.total_out;
        deflateEnd(&stream);
        one = ZipMember { "", std::make_shared<const std::string>(reinterpret_cast<const char*>(packed.data()), nPacked),
            true, static_cast<uint32_t>(crc32(0, zeros.data(), kMemberBytes)), static_cast<uint32_t>(kMemberBytes) };
    }
    for (int i = 0; i < kMembers; ++i) {
        one.strName = "pics/m" + std::to_string(i) + ".bin";
        members.push_back(one);
    }
    return ZipOf(members);
}

// The framework on the package, the dialog of a one-pixel picture for each member made,
// painted and taken down; false when it could not be made.
bool OpenMembersDialog(const wchar_t* pszPackage, const CString& strXml, unsigned long long* pInflated = nullptr)
{
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, pszPackage, 1, 102, CString());
    const bool bMade = BenchOpenSkinDialog(strXml);
    if (pInflated)
        *pInflated = DuiSystem::Instance()->GetSkinPackage().GetImageBudget().GetInflatedBytes();
    return bMade;
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring strFolder = BenchScratchFolder(L"bench_skinimg_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    bool bWritten = BenchWriteText(strFolder + L"dot.gif", Gif(1, 1, 1)) && BenchWriteText(strFolder + L"small.gif", Gif(40, 40, 1))
        && BenchWriteText(strFolder + L"largest.gif", Gif(kLargestSide, kLargestSide, 1));
    for (int i = 0; i < kAnimations; ++i)
        bWritten = bWritten && BenchWriteText(strFolder + L"anim" + std::to_wstring(i) + L".gif",
            Gif(1, 1, CImageBounds::kMaxImageFrames));
    if (!bWritten)
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_skinimg_pkg\\xml\\resource.xml", 1, 102, CString());

    const CString strBounds = BoundsDialog(), strSmall = SmallDialog();
    bool bMade = true;
    const BenchPair best = BenchFastestAlternating(kRounds,
        [&] { bMade = BenchOpenSkinDialog(strSmall) && bMade; },
        [&] { bMade = BenchOpenSkinDialog(strBounds) && bMade; });
    long long nGrowth = 0;
    unsigned long long nCharged = 0;
    bMade = BenchOpenSkinDialog(strBounds, &nGrowth, &nCharged) && bMade;

    bMade = BenchWriteText(strFolder + L"large.ui", MembersPackage(true))
        && BenchWriteText(strFolder + L"small.ui", MembersPackage(false)) && bMade;
    std::wstring strPictures;
    for (int i = 0; i < kMembers; ++i)
        strPictures += L"<img name=\"m" + std::to_wstring(i) + L"\" pos=\"0,0,1,1\" image=\"pics\\m" + std::to_wstring(i)
            + L".bin\"/>";
    const CString strMembers = DialogXml(strPictures);
    const BenchPair members = BenchFastestAlternating(kRounds,
        [&] { bMade = OpenMembersDialog(L"bench_skinimg_pkg\\small.ui", strMembers) && bMade; },
        [&] { bMade = OpenMembersDialog(L"bench_skinimg_pkg\\large.ui", strMembers) && bMade; });
    unsigned long long nInflated = 0;
    bMade = OpenMembersDialog(L"bench_skinimg_pkg\\large.ui", strMembers, &nInflated) && bMade;
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));

    std::printf("dialog %dx%d: a %dx%d picture on 12 pictures and 400 buttons, %d animations of %d frames on "
                "800x600, a 1x1 tile over it all\n", kWidth, kHeight, kLargestSide, kLargestSide, kAnimations,
        CImageBounds::kMaxImageFrames);
    std::printf("create and paint, one small picture:  %9.2f ms\n", best.dBase * 1000);
    std::printf("create and paint, at the bounds:      %9.2f ms\n", best.dSubject * 1000);
    std::printf("ratio at the bounds / one small picture: %.2f\n", best.dSubject / best.dBase);
    std::printf("the package's ledger (decoded and kept): %.1f MB of the bound's %.1f MB (%.0f%%)\n",
        nCharged * 4.0 / (1024 * 1024), CSkinImageBudget::kMaxPackagePixels * 4.0 / (1024 * 1024),
        100.0 * static_cast<double>(nCharged) / static_cast<double>(CSkinImageBudget::kMaxPackagePixels));
    std::printf("working set the dialog added: %.1f MB\n", nGrowth / (1024.0 * 1024.0));
    std::printf("dialog of %d one-pixel pictures, each naming its own archive member:\n", kMembers);
    std::printf("framework and dialog, members of a one-pixel GIF: %9.2f ms\n", members.dBase * 1000);
    std::printf("framework and dialog, members of 4 MB:            %9.2f ms (target <= %.0f s: %s)\n",
        members.dSubject * 1000, kMembersTargetSeconds, BenchVerdict(members.dSubject <= kMembersTargetSeconds));
    std::printf("ratio members of 4 MB / members of a one-pixel GIF: %.2f\n", members.dSubject / members.dBase);
    std::printf("inflated for the members of 4 MB: %.1f MB of the package's bound of %.1f MB\n",
        nInflated / (1024.0 * 1024.0), CSkinImageBudget::kMaxPackageInflateBytes / (1024.0 * 1024.0));
    return bMade ? 0 : 1;
}
