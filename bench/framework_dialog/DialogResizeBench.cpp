// Resizing a dialog of 1,000 and of 10,000 controls: every control places itself anew from
// its position string and the control under the mouse is looked for again. The time of one
// resize divided by the number of controls must stay flat from the small dialog to the large
// one (linear), as the layout bench shows for placement alone.
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const int kRounds = 40;

// Areas of pictures, each placed against the right and bottom edges, so that every resize
// moves all of them.
CString DialogXml(int nControls)
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"800\" height=\"600\" resize=\"1\""
                          L" crbk=\"303840\" wnd-drag=\"0\"><body>";
    for (int i = 0; i < nControls; ++i) {
        const int x = 10 + (i % 100) * 7, y = 10 + (i / 100) % 80 * 7;
        strXml += L"<img name=\"c" + std::to_wstring(i) + L"\" pos=\"-" + std::to_wstring(x + 6) + L",-"
            + std::to_wstring(y + 6) + L",-" + std::to_wstring(x) + L",-" + std::to_wstring(y) + L"\"/>";
    }
    strXml += L"</body></dlg>";
    return CString(strXml.c_str());
}

// The fastest resize of the dialog, alternating between two sizes; the pointer rests over
// the dialog, so that the hover is looked for as when a user drags the frame.
double FastestResize(int nControls)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(DialogXml(nControls), nullptr, L"resize", FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return -1;
    HWND hWnd = pDialog->GetSafeHwnd();
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetCursorPos(400, 300);
    ::UpdateWindow(hWnd);
    BenchPump();
    double dBest = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const int nGrow = (i % 2) ? 0 : 60;
        const double dStart = BenchSeconds();
        ::SetWindowPos(hWnd, nullptr, 0, 0, 800 + nGrow, 600 + nGrow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        dBest = std::min(dBest, BenchSeconds() - dStart);
        ::ValidateRect(hWnd, nullptr);   // the paint is not what is measured here
    }
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    return dBest;
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_resize_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n</root>\n"))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_resize_pkg\\xml\\resource.xml", 1, 102, CString());

    // The window's own part of a resize (frame, region, layered attributes) does not grow
    // with the controls: an empty dialog's resize is taken off before dividing.
    const double dEmpty = FastestResize(0);
    const double dSmall = FastestResize(1000);
    const double dLarge = FastestResize(10000);
    if (dEmpty <= 0 || dSmall <= 0 || dLarge <= 0)
        return 1;
    const double dPerSmall = (dSmall - dEmpty) / 1000, dPerLarge = (dLarge - dEmpty) / 10000;
    std::printf("one resize, fastest of %d rounds\n", kRounds);
    std::printf("      no controls: %8.3f ms\n", dEmpty * 1000);
    std::printf("  1,000 controls: %8.3f ms, %6.3f us per control\n", dSmall * 1000, dPerSmall * 1e6);
    std::printf(" 10,000 controls: %8.3f ms, %6.3f us per control\n", dLarge * 1000, dPerLarge * 1e6);
    std::printf("per-control time, 10,000 against 1,000: ratio %.2f (flat: about 1)\n", dPerLarge / dPerSmall);

    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
