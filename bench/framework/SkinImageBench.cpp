// Creating a dialog from a skin package at the bounds of what it may decode (the largest
// picture on many controls and on many buttons, animations of the most frames on large
// controls, a one-pixel tile over a full-screen dialog) against the same dialog with one
// small picture, in turns in one run; then what the package's ledger holds (decodes, frames,
// faces and bands, kept members) against its bound, and what the dialog adds to the process.
// The animations stand still: what is measured is the dialog's making, not its ticks.
#define PSAPI_VERSION 2
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CImageBounds.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <psapi.h>
#include <cstdio>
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

long long MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

// Creates the dialog on a package read afresh, paints it and takes it down; false when the
// dialog could not be made.
bool CreatePaintRemove(const CString& strXml, long long* pGrowth = nullptr, unsigned long long* pCharged = nullptr)
{
    DuiSystem::Instance()->LoadResource();
    const long long nBefore = MemoryInUse();
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml, nullptr, L"bench", FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return false;
    ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    BenchPump();
    if (pGrowth)
        *pGrowth = MemoryInUse() - nBefore;
    if (pCharged)
        *pCharged = DuiSystem::Instance()->GetSkinPackage().GetImageBudget().GetChargedPixels();
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    return true;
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
        [&] { bMade = CreatePaintRemove(strSmall) && bMade; },
        [&] { bMade = CreatePaintRemove(strBounds) && bMade; });
    long long nGrowth = 0;
    unsigned long long nCharged = 0;
    bMade = CreatePaintRemove(strBounds, &nGrowth, &nCharged) && bMade;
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
    return bMade ? 0 : 1;
}
