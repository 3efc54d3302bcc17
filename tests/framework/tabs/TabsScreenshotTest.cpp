/*
 * Builds a full-size dialog like a trading main window: a tab strip over the first page, which a
 * vertical splitter divides into three panes, all drawn from small PNG images that WriteLookImages
 * generates. With the mouse resting on the third item, the test paints the dialog to a canvas,
 * checks two pixels (the selected item's underline and the bar between the first two panes), then
 * saves the canvas as a screenshot. The test has no fixture, so it starts and stops the framework
 * itself.
 */
#include "PanelTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/controls/CDuiTabCtrl.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// The main window's market look: a tab strip over a page split into three panes.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"760\" height=\"460\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<img pos=\"0,0,-0,36\" image=\"dlgtest_pkg\\shot_strip.png\" mode=\"extrude\"/>"
    L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"36\" item-width=\"104\" tab-left-pading=\"8\""
    L" img-hover=\"dlgtest_pkg\\shot_hover.png\" img-tabbtn=\"dlgtest_pkg\\shot_close.png\" tabbtnpos=\"84,9\""
    L" fontname=\"微軟正黑體\" fontwidth=\"14\" crtext=\"A3AEB2\" crhover=\"D8DEE4\" crpush=\"FFFFFF\" align=\"left\">"
    L" <tab name=\"watch\" title=\"　自選股\" pos=\"0,36,-0,-0\">"
    L"  <layout name=\"split\" pos=\"8,8,-8,-8\" layout-type=\"vertical\" split-width=\"8\""
    L"   img-split=\"dlgtest_pkg\\shot_bar.png\" img-thumb=\"dlgtest_pkg\\shot_thumb.png\">"
    L"   <layout-div div-pos=\"%28\" min-pos=\"120\">"
    L"    <img pos=\"0,0,-0,-0\" image=\"dlgtest_pkg\\shot_panel.png\" mode=\"extrude\"/>"
    L"    <textbtn pos=\"12,8,-12,32\" title=\"自選股清單\" fontname=\"微軟正黑體\" fontwidth=\"14\" crtext=\"D8DEE4\"/>"
    L"   </layout-div>"
    L"   <layout-div div-pos=\"%44\" min-pos=\"160\">"
    L"    <img pos=\"0,0,-0,-0\" image=\"dlgtest_pkg\\shot_panel.png\" mode=\"extrude\"/>"
    L"    <textbtn pos=\"12,8,-12,32\" title=\"走勢圖　2330 台積電\" fontname=\"微軟正黑體\" fontwidth=\"14\" crtext=\"D8DEE4\"/>"
    L"    <img pos=\"12,40,-12,-12\" image=\"dlgtest_pkg\\shot_chart.png\" mode=\"extrude\"/>"
    L"   </layout-div>"
    L"   <layout-div div-pos=\"0\">"
    L"    <img pos=\"0,0,-0,-0\" image=\"dlgtest_pkg\\shot_panel.png\" mode=\"extrude\"/>"
    L"    <textbtn pos=\"12,8,-12,32\" title=\"五檔報價\" fontname=\"微軟正黑體\" fontwidth=\"14\" crtext=\"D8DEE4\"/>"
    L"   </layout-div>"
    L"  </layout>"
    L" </tab>"
    L" <tab name=\"chart\" title=\"　技術分析\" pos=\"0,36,-0,-0\"/>"
    L" <tab name=\"order\" title=\"　委託下單\" pos=\"0,36,-0,-0\"/>"
    L" <tab name=\"account\" title=\"　帳務查詢\" pos=\"0,36,-0,-0\"/>"
    L" <tab name=\"help\" title=\"　說明\" outlink=\"1\" pos=\"0,36,-0,-0\"/>"
    L"</tabctrl></body></dlg>";

void WriteLookImages()
{
    using DialogTestKit::WritePng;
    WritePng(L"shot_strip.png", 4, 36, [](int, int y) -> Gdiplus::ARGB { return y == 35 ? 0xFF2C343Du : 0xFF1E242Bu; });
    // Hover frame, then selected frame: the page colour with the accent underline.
    WritePng(L"shot_hover.png", 208, 36, [](int x, int y) -> Gdiplus::ARGB {
        // The image holds two 104-wide frames: hover on the left, and on the right the selected
        // look, whose bottom three rows (33..35) are the accent colour.
        if (x < 104)
            return y == 35 ? 0xFF2C343Du : 0xFF262D35u;
        return y >= 33 ? 0xFF0C8BCFu : 0xFF15191Eu;
    });
    // Close button frames (normal, hover, pressed, disabled): a 1-pixel cross.
    WritePng(L"shot_close.png", 48, 12, [](int x, int y) -> Gdiplus::ARGB {
        // f picks one of the four 12-pixel frames and cx is the column within it; the cross is the
        // two diagonals of the 2..9 square.
        const int f = x / 12, cx = x % 12;
        const bool bCross = cx >= 2 && cx <= 9 && y >= 2 && y <= 9 && (cx == y || cx == 11 - y);
        // Frames 0 and 3 have a transparent background, so only the cross shows; frames 1 and 2
        // fill the button with red.
        const Gdiplus::ARGB back[] = { 0x00000000u, 0xFFC62828u, 0xFF8E1C1Cu, 0x00000000u };
        if (bCross)
            return f == 0 ? 0xFF616E7Cu : 0xFFFFFFFFu;
        return back[f];
    });
    // Only columns 3 and 4 of the 8-wide bar are lighter, which is the line the bar check below
    // looks for.
    WritePng(L"shot_bar.png", 8, 1, [](int x, int) -> Gdiplus::ARGB { return (x == 3 || x == 4) ? 0xFF2C343Du : 0xFF15191Eu; });
    WritePng(L"shot_thumb.png", 8, 28, [](int x, int y) -> Gdiplus::ARGB {
        // Columns 3 and 4 are lit on rows 2 and 3 of every 6-row cycle, which gives a column of
        // short grip marks.
        return ((x == 3 || x == 4) && y % 6 >= 2 && y % 6 <= 3) ? 0xFF5B6164u : 0xFF15191Eu;
    });
    WritePng(L"shot_panel.png", 4, 4, [](int, int) -> Gdiplus::ARGB { return 0xFF1E242Bu; });
    // A day's price line: red above the reference price, green below.
    WritePng(L"shot_chart.png", 300, 200, [](int x, int y) -> Gdiplus::ARGB {
        const int nRef = 100;
        // Two sine waves of different periods make the price wander around row 100; smaller y is
        // higher, so the line is red wherever it sits above the reference row.
        const int nLine = nRef - static_cast<int>(40.0 * std::sin(x / 35.0) + 12.0 * std::sin(x / 9.0));
        // Every third run of three pixels on the reference row is drawn, giving a dashed line.
        if (y == nRef && x % 6 < 3)
            return 0xFFF2C94Cu;
        if (y == nLine || y == nLine + 1)
            return nLine < nRef ? 0xFFE53935u : 0xFF2E9E4Fu;
        if (x % 50 == 0 || y % 40 == 0)
            return 0xFF2C343Du;
        return 0xFF1E242Bu;
    });
}

TEST(TabsScreenshot, StripOverAThreePaneSplitterLooksFinished)
{
    StartFramework();
    WriteLookImages();
    CDlgBase* pDialog = CreateDialogFromXml(kDialogXml);
    ASSERT_NE(pDialog, nullptr);
    CDuiTabCtrl* pTabs = dynamic_cast<CDuiTabCtrl*>(pDialog->GetControl(CString(L"tabs")));
    CDuiLayout* pSplit = dynamic_cast<CDuiLayout*>(pDialog->GetControl(CString(L"split")));
    ASSERT_NE(pTabs, nullptr);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_EQ(pSplit->GetDivCount(), 3);
    // The mouse over the third item shows its hover look and its close button lit.
    DialogTestKit::MoveTo(pDialog->GetSafeHwnd(), CPoint(8 + 2 * 104 + 40, 18));
    // Pumping messages lets the dialog handle the mouse move before the hover item is read.
    Pump(100);
    EXPECT_EQ(pTabs->GetHoverItem(), 2);

    const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::PaintDialog(pDialog, RGB(255, 0, 255));
    const DialogTestKit::Canvas& canvas = *pCanvas;
    // The selected tab's accent underline, and a bar between the first two panes.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(8 + 50, 34), RGB(0x0C, 0x8B, 0xCF), 8))
        << DialogTestKit::Describe(canvas.Pixel(8 + 50, 34));
    const CRect rcBar = pSplit->GetDiv(0)->rcSplit;
    // Column 3 of the bar falls on the lighter line of shot_bar.png; row 5 is simply a point
    // inside the bar.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(rcBar.left + 3, rcBar.top + 5), RGB(0x2C, 0x34, 0x3D), 8))
        << DialogTestKit::Describe(canvas.Pixel(rcBar.left + 3, rcBar.top + 5));

    canvas.SaveScreenshot(L"tabs.png");
    DestroyDialog(pDialog);
    StopFramework();
}

} // namespace
