// A 400 x 300 panel holding 10,000 pictures (10 columns of 1,000 rows of 30 pixels) in a
// virtual area 100 times its height. The repaint after scrolling it by one line (the bar
// moves one row, the window's WM_PAINT composes the panel) is timed against the same
// repaint of a panel that holds only the pictures its view shows (target: at most 1.5x: the
// cost follows what is visible, not what the panel holds). Both sides go through the same
// dialog paint road; a plain window's paint of one panel-size blit shows Wine's share.
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kPanelWidth = 400;
const int kPanelHeight = 300;
const int kColumns = 10;
const int kRowHeight = 30;
const int kRounds = 300;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"IDB_CELL\" file=\"bench_panel_pkg\\cell.png\"/>\n"
    "</root>\n";

// A dialog whose panel "list" holds nRows rows of pictures in a virtual area nVirtual high.
CString DialogXml(int nRows, int nVirtual)
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"420\" height=\"320\""
                          L" crbk=\"303840\" wnd-drag=\"0\"><body><div name=\"list\" pos=\"10,10,410,310\" scroll=\"1\""
                          L" virtual-height=\""
        + std::to_wstring(nVirtual) + L"\">";
    const int nCellWidth = kPanelWidth / kColumns;
    for (int i = 0; i < nRows * kColumns; ++i) {
        const int x = (i % kColumns) * nCellWidth, y = (i / kColumns) * kRowHeight;
        strXml += L"<img pos=\"" + std::to_wstring(x) + L"," + std::to_wstring(y) + L"\" width=\""
            + std::to_wstring(nCellWidth - 2) + L"\" height=\"" + std::to_wstring(kRowHeight - 2)
            + L"\" image=\"skin:IDB_CELL\"/>";
    }
    strXml += L"</div></body></dlg>";
    return CString(strXml.c_str());
}

struct Scrolled {
    CDlgBase* pDialog = nullptr;
    CDuiPanel* pPanel = nullptr;
    int nDirection = 1;

    bool Open(int nRows, int nVirtual, int x)
    {
        pDialog = DuiSystem::CreateDuiDialog(DialogXml(nRows, nVirtual), nullptr, CString(), FALSE, 102, TRUE);
        if (!pDialog || !pDialog->GetSafeHwnd())
            return false;
        ::SetWindowPos(pDialog->GetSafeHwnd(), nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pPanel = dynamic_cast<CDuiPanel*>(pDialog->GetControl(CString(L"list")));
        ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        BenchPump();
        return pPanel != nullptr;
    }

    // One line down, then one line back up: the view always moves.
    void ScrollOneLineAndRepaint()
    {
        pPanel->GetScrollVertical()->ScrollRow(nDirection);
        nDirection = -nDirection;
        pPanel->UpdateControl(TRUE);
        ::UpdateWindow(pDialog->GetSafeHwnd());
        ::GdiFlush();
    }
};

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_panel_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_panel_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!BenchWriteCellPng(strFolder + L"cell.png", 40, 30))
        return 1;

    const double dLoadStart = BenchSeconds();
    Scrolled full;
    if (!full.Open(1000, kPanelHeight * 100, 0))
        return 1;
    const double dLoad = BenchSeconds() - dLoadStart;
    // The large panel scrolls around its middle; the small one holds the rows of one view
    // and the line below it.
    full.pPanel->GetScrollVertical()->SetScrollCurrentPos(kPanelHeight * 50);
    Scrolled visible;
    const int nVisibleRows = kPanelHeight / kRowHeight + 2;
    if (!visible.Open(nVisibleRows, kPanelHeight + 40, 600))
        return 1;

    const BenchPair pair = BenchFastestAlternating(kRounds, [&] { visible.ScrollOneLineAndRepaint(); },
        [&] { full.ScrollOneLineAndRepaint(); });

    // A plain window of the panel's size whose paint is one blit: Wine's own cost of a paint.
    const double dPlain = BenchPlainBlitPaint(CRect(0, 400, kPanelWidth, 400 + kPanelHeight), kRounds);

    std::printf("panel %dx%d, fastest of %d rounds; loading 10,000 pictures (each reads its image): %.0f ms\n",
        kPanelWidth, kPanelHeight,
        kRounds, dLoad * 1000);
    std::printf("repaint after one line, panel of the visible %d pictures: %7.3f ms\n", nVisibleRows * kColumns,
        pair.dBase * 1000);
    std::printf("repaint after one line, panel of 10,000 pictures:      %7.3f ms  ratio %.2f (target <= 1.5)\n",
        pair.dSubject * 1000, pair.dSubject / pair.dBase);
    std::printf("a plain window's paint of one panel-size blit:         %7.3f ms (Wine's share of either side)\n",
        dPlain * 1000);

    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
