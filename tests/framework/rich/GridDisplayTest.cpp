// The grid under the display: real mouse and keys on a shown dialog, the codes the grid
// reports with their row and cell, check boxes, link actions, column resizing, sorting by
// a header click, the wheel, the scroll bar's thumb, the keys, paging, and a picture of a
// full grid saved for a person to look at.
#include "GridTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/CPopupPageNum.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

using namespace GridTestKit;
using DialogTestKit::Click;
using DialogTestKit::ClickAt;
using DialogTestKit::MoveTo;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;
// Grid notifications compare as {code, row, column}: for example {2, 20, 1} is code 2 for row 20,
// column 1.
typedef NotifyRecorder::Notification Code;

namespace {

// These match the XML: the grid is placed at 10,10 in the dialog, with header-height 28 and the
// default row-height.
const int kLeft = 10;
const int kTop = 10;
const int kHeader = 28;
const int kRowHeight = 24;     // all but the picture, whose two-line cells want more
// Used only by the picture test, whose rows hold two lines.
const int kTallRowHeight = 34;

// The columns: 代號 80, 名稱 120, 成交 100, 漲跌 100, 量 100.
std::wstring GridXml(const std::wstring& strAttributes, int nRows, int nRowHeight)
{
    // Both lists are cycled with r % 10, so rows past ten repeat a code, while the row index
    // appended to each name keeps every name unique.
    static const wchar_t* const names[] = { L"台積電", L"鴻海", L"聯發科", L"中華電", L"富邦金", L"國泰金",
        L"台達電", L"中鋼", L"統一", L"大立光" };
    static const wchar_t* const codes[] = { L"2330", L"2317", L"2454", L"2412", L"2881", L"2882", L"2308", L"2002",
        L"1216", L"3008" };
    std::wstring xml =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"600\" height=\"340\" crbk=\"15191E\" wnd-drag=\"0\">"
        L" <body>"
        L"  <gridctrl name=\"grid\" pos=\"10,10,590,330\" row-height=\"" + std::to_wstring(nRowHeight) + L"\" header-height=\"28\" scroll-width=\"8\""
        L"            font=\"\" fontwidth=\"12\" crtext=\"D8DEE4\" crheader=\"A3AEB2\" crhover=\"F2C94C\" crpush=\"FFFFFF\""
        L"            crtitle=\"D8DEE4\" crsep=\"2C343D\" crrowhover=\"40,12,139,207\" crrowcurrent=\"90,12,139,207\""
        L"            valign=\"middle\" img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\" img-check=\"skin:IDB_CHECK\""
        L"            img-header-sort=\"dlgtest_pkg\\sort8.png\" img-colsep=\"dlgtest_pkg\\colsep.png\" "
        + strAttributes + L">"
        L"   <column title=\"代號\" width=\"80\"/>"
        L"   <column title=\"名稱\" width=\"120\" align=\"left\"/>"
        L"   <column title=\"成交\" width=\"100\" align=\"right\"/>"
        L"   <column title=\"漲跌\" width=\"100\" align=\"right\"/>"
        L"   <column title=\"量\" width=\"100\" align=\"right\"/>";
    for (int r = 0; r < nRows; ++r) {
        const std::wstring strIndex = std::to_wstring(r);
        // Row 1 gets check -1, which the check tests expect to stay -1 when other boxes change.
        xml += L"<row id=\"r" + strIndex + L"\" check=\"" + (r == 1 ? L"-1" : L"0") + L"\">";
        xml += L"<item title=\"" + std::wstring(codes[r % 10]) + L"\"/>";
        xml += L"<item title=\"" + std::wstring(names[r % 10]) + strIndex + L"\"/>";
        // For the first eight rows this gives 100, 137, ..., 359. Every value has three digits, so
        // text order matches number order.
        xml += L"<item title=\"" + std::to_wstring(100 + (r * 37) % 900) + L"\"/>";
        xml += L"<item link=\"走勢\" linkaction=\"link:https://www.kestrava.com.tw/chart/" + strIndex + L"\"/>";
        // Row r's volume is 1000 + r. The sort test uses this to find record r0 by its "1000".
        xml += L"<item title=\"" + std::to_wstring(1000 + r) + L"\"/>";
        xml += L"</row>";
    }
    xml += L"  </gridctrl> </body></dlg>";
    return xml;
}

class GridDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    // The row height is kept so CellPoint matches the XML. The recorder is registered before the
    // wait, so notifications sent from then on are caught.
    void Open(const std::wstring& strAttributes, int nRows, int nRowHeight = kRowHeight)
    {
        m_nRowHeight = nRowHeight;
        m_pDialog = OpenDialog(GridXml(strAttributes, nRows, nRowHeight).c_str());
        ASSERT_NE(m_pDialog, nullptr);
        m_pGrid = FindGrid(m_pDialog, L"grid");
        ASSERT_NE(m_pGrid, nullptr);
        m_pGrid->RegisterHandler(&m_recorder);
        WaitPainted();
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    void WaitPainted()
    {
        HWND hWnd = Dialog();
        // Waits until the dialog has no update region left, for up to 2 seconds.
        PumpUntil([hWnd] { return !::GetUpdateRect(hWnd, nullptr, FALSE); }, 2000);
    }

    // The middle of a cell of a row in view (rows of the current page, unscrolled).
    CPoint CellPoint(int nRowInView, int nColumn) const
    {
        // For example, row 2, column 1 (header 80 to 200) unscrolled gives x = 10 + 140 = 150 and
        // y = 10 + 28 + 48 + 12 = 98. Scroll offsets are subtracted so the point lands where the
        // cell is drawn.
        const GridColumnInfo* pColumn = m_pGrid->GetColumnInfo(nColumn);
        return CPoint(kLeft + (pColumn->rcHeader.left + pColumn->rcHeader.right) / 2 - m_pGrid->GetVirtualLeftOffset(),
            kTop + kHeader + nRowInView * m_nRowHeight + m_nRowHeight / 2 - m_pGrid->GetVirtualTopOffset());
    }

    CPoint CheckPoint(int nRowInView) const
    {
        // 8 pixels into the grid and 13 into the row, with rows of kRowHeight.
        return CPoint(kLeft + 8, kTop + kHeader + nRowInView * kRowHeight + 13);
    }

    CPoint HeaderPoint(int nColumn) const
    {
        const GridColumnInfo* pColumn = m_pGrid->GetColumnInfo(nColumn);
        // The header row is drawn without any vertical offset, and no horizontal offset is applied
        // here.
        return CPoint(kLeft + (pColumn->rcHeader.left + pColumn->rcHeader.right) / 2, kTop + kHeader / 2);
    }

    void RightClick(CPoint pt)
    {
        // Each half of the right click is pumped for 60 ms so the grid handles it before the next.
        MoveTo(Dialog(), pt);
        TestInput::Button(MOUSEEVENTF_RIGHTDOWN);
        Pump(60);
        TestInput::Button(MOUSEEVENTF_RIGHTUP);
        Pump(60);
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiGridCtrl* m_pGrid { nullptr };
    NotifyRecorder m_recorder;
    int m_nRowHeight { kRowHeight };
};

} // namespace

TEST_F(GridDisplay, ClicksDoubleClicksAndRightClicksReportTheirRowAndCell)
{
    Open(L"", 6);
    MoveTo(Dialog(), CellPoint(2, 1));
    EXPECT_EQ(m_pGrid->GetHoverRow(), 2);
    EXPECT_EQ(m_pGrid->GetRowInfo(2)->nHoverItem, 1);

    ClickAt(Dialog(), CellPoint(2, 1));
    // A press gives code 1 and a release code 2, both for the cell under the mouse.
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 2, 1 }, { 2, 2, 1 } }));
    EXPECT_EQ(m_pGrid->GetCurrentRow(), -1) << "without down-row a press selects nothing";

    m_recorder.Clear();
    ClickAt(Dialog(), CellPoint(3, 2));
    // A second quick press within the double-click time must give code 3 for the same cell.
    Click(Dialog(), CellPoint(3, 2));
    const std::vector<Code> codes = m_recorder.GridCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), Code { 3, 3, 2 }), codes.end()) << "a double click is code 3";

    m_recorder.Clear();
    // Waiting past the double-click time keeps the right click from pairing with the earlier
    // clicks. Its press and release give codes 11 and 12.
    Pump(::GetDoubleClickTime() + 50);
    RightClick(CellPoint(4, 4));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 11, 4, 4 }, { 12, 4, 4 } }));
}

TEST_F(GridDisplay, DownRowSelectsOnPressAndTheKeysMoveTheSelection)
{
    Open(L"down-row=\"1\"", 30);
    ClickAt(Dialog(), CellPoint(3, 1));
    EXPECT_EQ(m_pGrid->GetCurrentRow(), 3);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 3, 1 }, { 2, 3, 1 } }))
        << "the release reaches the current row";

    DialogTestKit::PressKeys({ VK_DOWN });
    DialogTestKit::PressKeys({ VK_DOWN });
    EXPECT_EQ(m_pGrid->GetCurrentRow(), 5);
    DialogTestKit::PressKeys({ VK_UP });
    EXPECT_EQ(m_pGrid->GetCurrentRow(), 4);
    // Down past the rows in view scrolls the selection into view.
    for (int i = 0; i < 12; ++i)
        TestInput::PressKey(VK_DOWN);
    // Twelve presses from row 4 reach row 16, below the rows shown unscrolled. The keys are queued
    // without pumping, so this waits for the grid to catch up.
    PumpUntil([this] { return m_pGrid->GetCurrentRow() == 16 && m_pGrid->GetLastViewRow() >= 16; }, 2000);
    EXPECT_EQ(m_pGrid->GetCurrentRow(), 16);
    EXPECT_GE(m_pGrid->GetLastViewRow(), 16);
    EXPECT_GT(m_pGrid->GetScrollVertical()->GetScrollCurrentPos(), 0);
}

TEST_F(GridDisplay, CheckBoxesToggleAndSingleCheckKeepsOne)
{
    Open(L"header-check=\"0\"", 5);
    ClickAt(Dialog(), CheckPoint(2));
    // A click on a check box gives only code 4, for the row and column 1.
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 4, 2, 1 } })) << "no press code on a check box";
    EXPECT_EQ(m_pGrid->GetRowInfo(2)->nCheck, 1);

    // The header's box sets every box there is and leaves the row without one alone.
    m_recorder.Clear();
    // The header's box lies in the header row at the same x as the row boxes. Its code 4 reports
    // row -1.
    ClickAt(Dialog(), CPoint(kLeft + 8, kTop + 15));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 4, static_cast<WPARAM>(-1), 1 } }));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(m_pGrid->GetRowInfo(r)->nCheck, r == 1 ? -1 : 1) << "row " << r;

    // Single check: checking row 3 unchecks the others; a second click keeps it checked.
    m_pGrid->SetAttribute(L"single-check", L"1", FALSE);
    ClickAt(Dialog(), CheckPoint(3));
    // The second click on an already checked row leaves it checked under single-check.
    ClickAt(Dialog(), CheckPoint(3));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(m_pGrid->GetRowInfo(r)->nCheck, r == 1 ? -1 : (r == 3 ? 1 : 0)) << "row " << r;
}

TEST_F(GridDisplay, ALinkCellRunsItsActionWhenPressed)
{
    Open(L"", 4);
    const int nBefore = ShellCalls();
    ClickAt(Dialog(), CellPoint(2, 3));
    // The link action runs as a queued task. The counter changes only after the tasks are drained.
    ASSERT_TRUE(DrainActionTasks());
    EXPECT_EQ(ShellCalls(), nBefore + 1);
    // The expected file is the row 2 link action without its "link:" prefix.
    EXPECT_EQ(LastShellFile(), CString(L"https://www.kestrava.com.tw/chart/2"));
}

TEST_F(GridDisplay, DraggingAColumnEdgeResizesItWithoutSorting)
{
    Open(L"modify-column-width=\"1\" sort-click=\"1\"", 4);
    // x = kLeft + 80 is the right edge of column 0, which is 80 wide. y lies inside the 28-pixel
    // header.
    const CPoint ptEdge(kLeft + 80, kTop + 12);
    MoveTo(Dialog(), ptEdge);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE)) << "the edge shows the sizing cursor";
    DialogTestKit::Drag(Dialog(), ptEdge, CPoint(ptEdge.x + 40, ptEdge.y));
    // The 40-pixel drag gives column 0 a width of 80 + 40 = 120, and column 1 now starts where
    // column 0 ends.
    EXPECT_EQ(m_pGrid->GetColumnInfo(0)->nWidth, 120);
    EXPECT_EQ(m_pGrid->GetColumnInfo(1)->rcHeader.left, 120);
    EXPECT_EQ(m_pGrid->GetSortColumn(), -1) << "the release that ends a drag is no header click";
}

TEST_F(GridDisplay, AHeaderClickSortsUpThenDownAndTheSelectionStaysOnItsRecord)
{
    Open(L"sort-click=\"1\" down-row=\"1\"", 8);
    ClickAt(Dialog(), CellPoint(0, 1));
    ASSERT_EQ(m_pGrid->GetCurrentRow(), 0);
    ASSERT_EQ(m_pGrid->GetRowInfo(0)->strId, CString(L"r0"));

    // The prices are already in ascending order, so record r0 (100) stays first. After the second
    // click r0 is last, at row 7, and the current row follows it.
    ClickAt(Dialog(), HeaderPoint(2));
    EXPECT_EQ(m_pGrid->GetSortColumn(), 2);
    EXPECT_TRUE(m_pGrid->IsSortAscending());
    for (int r = 1; r < 8; ++r)
        EXPECT_LE(m_pGrid->GetSubItemText(r - 1, 2).Compare(m_pGrid->GetSubItemText(r, 2)), 0) << "ascending at " << r;
    EXPECT_EQ(m_pGrid->GetRowInfo(m_pGrid->GetCurrentRow())->strId, CString(L"r0"));

    ClickAt(Dialog(), HeaderPoint(2));
    EXPECT_FALSE(m_pGrid->IsSortAscending());
    for (int r = 1; r < 8; ++r)
        EXPECT_GE(m_pGrid->GetSubItemText(r - 1, 2).Compare(m_pGrid->GetSubItemText(r, 2)), 0) << "descending at " << r;
    EXPECT_EQ(m_pGrid->GetRowInfo(m_pGrid->GetCurrentRow())->strId, CString(L"r0"));

    // The selected record's cell still answers the mouse where it is drawn now.
    m_recorder.Clear();
    // The click must land where the reordered rows are now drawn, so the repaint is awaited first.
    WaitPainted();
    const int nNow = m_pGrid->GetCurrentRow();
    ClickAt(Dialog(), CellPoint(nNow, 4));
    const WPARAM wNow = static_cast<WPARAM>(nNow);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, wNow, 4 }, { 2, wNow, 4 } }));
    // Row r0's volume, which proves the click reached the selected record's cell.
    EXPECT_EQ(m_pGrid->GetSubItemText(nNow, 4), CString(L"1000"));
}

TEST_F(GridDisplay, TheWheelAndTheThumbScrollTheRows)
{
    Open(L"", 60);
    EXPECT_TRUE(m_pGrid->GetScrollVertical()->GetVisible());
    MoveTo(Dialog(), CellPoint(2, 1));
    DialogTestKit::Wheel(-WHEEL_DELTA * 3);
    WaitPainted();
    // Three notches down at one row per notch give 3 * 24 = 72 pixels.
    EXPECT_EQ(m_pGrid->GetScrollVertical()->GetScrollCurrentPos(), 3 * kRowHeight);
    EXPECT_EQ(m_pGrid->GetScrollVertical()->GetScrollRowRange(), kRowHeight) << "a row a notch";
    EXPECT_GE(m_pGrid->GetFirstViewRow(), 2);

    const CRect rcThumb = m_pGrid->GetScrollVertical()->GetThumbRect();
    // A 120-pixel drag of the thumb moves the view much farther than 120 pixels of rows, since the
    // thumb's track stands for all 60 rows.
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), rcThumb.CenterPoint() + CPoint(0, 120));
    WaitPainted();
    EXPECT_GT(m_pGrid->GetFirstViewRow(), 10) << "the thumb dragged down shows later rows";

    // A grid whose rows all fit leaves the wheel alone.
    DestroyDialog(m_pDialog);
    m_pDialog = nullptr;
    Open(L"", 3);
    MoveTo(Dialog(), CellPoint(1, 1));
    // With all three rows in view the grid declines the scroll and the position stays at 0.
    EXPECT_FALSE(m_pGrid->OnControlScroll(TRUE, 1, CellPoint(1, 1), 1));
    EXPECT_EQ(m_pGrid->GetScrollVertical()->GetScrollCurrentPos(), 0);
}

TEST_F(GridDisplay, PageArrowsAndThePopupChooseThePage)
{
    Open(L"page-row-size=\"10\"", 25);
    ASSERT_TRUE(m_pGrid->IsPaging());
    // 25 rows at 10 a page make 3 pages, the last holding rows 20 to 24.
    EXPECT_EQ(m_pGrid->GetPageCount(), 3);
    const CRect rcDown = m_pGrid->GetPageDownRect();
    // The arrow sits in the grid's bottom-right corner: 590 - 8 (the scroll width) = 582, and it
    // spans 15 pixels above the bottom at 330.
    EXPECT_EQ(rcDown, CRect(582, 315, 590, 330));
    ClickAt(Dialog(), rcDown.CenterPoint());
    ClickAt(Dialog(), rcDown.CenterPoint());
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 3);
    ClickAt(Dialog(), rcDown.CenterPoint());
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 3) << "no page after the last";
    WaitPainted();
    EXPECT_EQ(m_pGrid->GetFirstViewRow(), 20);
    EXPECT_EQ(m_pGrid->GetLastViewRow(), 24) << "the last page holds five rows";

    // A click on the last page's first row reports that row.
    ClickAt(Dialog(), CellPoint(0, 1));
    EXPECT_EQ(m_recorder.GridCodes().back(), (Code { 2, 20, 1 }));

    ClickAt(Dialog(), m_pGrid->GetPageUpRect().CenterPoint());
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 2);

    // A code 28 that no popup of this grid sent is ignored.
    m_pGrid->OnControlMessage(0, CDuiGridCtrl::kNotifyPageNumber, 1, 0);
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 2);

    ClickAt(Dialog(), m_pGrid->GetPageNumberRect().CenterPoint());
    PumpUntil([this] { return m_pGrid->GetPagePopup() && m_pGrid->GetPagePopup()->IsWindowVisible(); }, 2000);
    CPopupPageNum* pPopup = m_pGrid->GetPagePopup();
    ASSERT_NE(pPopup, nullptr) << "the page number opens the popup";
    EXPECT_EQ(pPopup->GetPageCount(), 3);
    EXPECT_EQ(pPopup->GetCurrentPage(), 2);
    HWND hPopup = pPopup->GetSafeHwnd();
    DialogTestKit::PumpUntilPictureSettled(hPopup);
    CRect rcPopup;
    ::GetWindowRect(hPopup, &rcPopup);
    // 400 by 70 is the popup's window size. The press at y = 35 below is its vertical middle.
    EXPECT_EQ(rcPopup.Width(), 400);
    EXPECT_EQ(rcPopup.Height(), 70);

    // A press left of the track goes to page 1 at once.
    Click(hPopup, CPoint(10, 35));
    PumpUntil([this] { return m_pGrid->GetCurrentPage() == 1; }, 2000);
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 1);

    // The popup's report is clamped to the pages that exist.
    m_pGrid->OnControlMessage(pPopup->GetID(), CDuiGridCtrl::kNotifyPageNumber, 99, 0);
    // 99 is clamped to the last page, 3.
    EXPECT_EQ(m_pGrid->GetCurrentPage(), 3);
}

// The tip of a cut cell covers the cell where it is hit: on a later page and scrolled
// sideways as on the first page unscrolled.
TEST_F(GridDisplay, ACutCellsTipLiesOverTheCellOnEveryPageAndScrolledSideways)
{
    // 10 rows at 4 a page make 3 pages of 4, 4 and 2 rows. Column 1 is widened to 300 but still
    // cuts the long name, so every row of it gets a tip.
    Open(L"page-row-size=\"4\" grid-tip=\"1\"", 10);
    ASSERT_TRUE(m_pGrid->IsPaging());
    CDuiGridCtrl& g = *m_pGrid;
    const CString strLong = L"鴻海精密工業股份有限公司 Hon Hai Precision Industry Co., Ltd. 土城總部";
    for (int r = 0; r < g.GetRowCount(); ++r)
        g.SetSubItem(r, 1, strLong);
    g.SetColumnWidth(1, 300);
    g.UpdateControl(TRUE);
    WaitPainted();
    const HWND hTip = m_pDialog->GetTooltipWnd();
    ASSERT_NE(hTip, nullptr);
    // Reads the tooltip's first tool through TTM_ENUMTOOLSW into a 512-character buffer. It
    // returns an empty rectangle and text when there are no tools.
    const auto tipRect = [hTip](std::wstring* pstrText) -> CRect {
        pstrText->clear();
        if (::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0) == 0)
            return CRect();
        wchar_t szText[512] = {};
        TTTOOLINFOW info {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.lpszText = szText;
        ::SendMessageW(hTip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info));
        *pstrText = szText;
        return CRect(info.rect);
    };
    const struct
    {
        int nPage;
        bool bScrolled;
        int nRowInView;
        const char* pszWhat;
    } cases[] = {
        { 1, false, 1, "first page" },
        { 2, false, 2, "second page" },
        { 3, false, 1, "last page" },
        { 1, true, 2, "first page scrolled sideways" },
        { 2, true, 3, "second page scrolled sideways" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        g.SetCurrentPage(c.nPage);
        ASSERT_EQ(c.nPage, g.GetCurrentPage());
        // Scrolling to the largest position puts the cut column's visible part at a different x
        // than unscrolled.
        g.GetScrollHorizontal()->SetScrollCurrentPos(c.bScrolled ? g.GetScrollHorizontal()->GetScrollMaxRange() : 0);
        g.UpdateControl(TRUE);
        WaitPainted();
        EXPECT_EQ(c.bScrolled, g.GetVirtualLeftOffset() > 0);
        // Inside the visible part of the cut column, away from the last tip's place.
        const CPoint pt(kLeft + 120, CellPoint(c.nRowInView, 1).y);
        // Moving to the corner first leaves the last case's cell. The final 4-pixel nudge keeps
        // the mouse over the same cell.
        MoveTo(Dialog(), CPoint(kLeft + 5, kTop + 5));
        MoveTo(Dialog(), pt);
        MoveTo(Dialog(), pt + CPoint(4, 0));
        std::wstring strText;
        const CRect rcTip = tipRect(&strText);
        EXPECT_EQ(std::wstring(strLong.GetString()), strText);
        EXPECT_TRUE(rcTip.PtInRect(pt)) << "the tip area " << rcTip.left << "," << rcTip.top << "," << rcTip.right
                                        << "," << rcTip.bottom << " misses the cell under the mouse at " << pt.x << ","
                                        << pt.y;
        // The tip area is one row high, matching the cell it covers.
        EXPECT_EQ(m_nRowHeight, rcTip.Height());
    }
}

TEST_F(GridDisplay, AFullGridIsWrittenToAPng)
{
    Open(L"fixed-column-count=\"1\" header-check=\"0\" page-row-size=\"7\" down-row=\"1\"", 12, kTallRowHeight);
    CDuiGridCtrl& g = *m_pGrid;
    g.SetColumnWidth(1, 220);
    g.SetSubItem(0, 1, L"台積電", L"半導體業 · 上市", FALSE, -1, Gdiplus::Color(0xFFE53935));
    g.SetSubItem(1, 1, L"鴻海精密工業股份有限公司 Hon Hai Precision", L"其他電子業", FALSE, 1, Gdiplus::Color(0));
    g.SetSubItem(2, 2, L"1085", CString(), TRUE);
    g.GetRowInfo(2)->nCheck = 1;
    // The inserted row becomes row 3. It pushes the original rows down, so the clicked row 4 and
    // the hovered row 5 lie below the four rows compared later.
    const int nRow = g.InsertRow(3, L"own", -1, Gdiplus::Color(0xFF2E9E4F), PackageFile(L"up.png"), -1,
        PackageFile(L"down.png"), 0, Gdiplus::Color(0xFF1E242B));
    g.SetSubItem(nRow, 0, L"2002");
    g.SetSubItem(nRow, 1, L"中鋼", L"鋼鐵工業");
    g.SetSubItemLink(nRow, 3, L"下跌 0.35", L"link:https://www.kestrava.com.tw");
    ClickAt(Dialog(), CellPoint(4, 2));
    WaitPainted();
    auto pUnscrolled = DialogTestKit::PaintDialog(m_pDialog, RGB(0x15, 0x19, 0x1E));
    ASSERT_TRUE(pUnscrolled);
    g.GetScrollHorizontal()->SetScrollCurrentPos(g.GetScrollHorizontal()->GetScrollMaxRange());
    g.UpdateControl(TRUE);
    WaitPainted();
    MoveTo(Dialog(), CellPoint(5, 2));
    WaitPainted();
    EXPECT_GT(g.GetVirtualLeftOffset(), 0) << "scrolled sideways";
    EXPECT_TRUE(g.GetGridItemInfo(1, 1)->bNeedTitleTip) << "the long name is cut";
    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0x15, 0x19, 0x1E));
    ASSERT_TRUE(pCanvas);
    // The frozen first column stays in place: the codes of the rows not under the mouse are
    // drawn at the grid's left as they were before the scroll, pixel for pixel, while the
    // scrolled name column beside them has moved.
    const GridColumnInfo* pCode = g.GetColumnInfo(0);
    const int nTop = kTop + kHeader;
    // The first four tall rows, 4 * 34 = 136 pixels, are neither current nor under the mouse, so
    // only scrolling could change them.
    const int nBottom = nTop + 4 * kTallRowHeight;
    int nCodePixels = 0, nDiffering = 0, nNameDiffering = 0;
    for (int y = nTop; y < nBottom; ++y) {
        // 2 pixels are left at each side of the column to keep separator drawing out of the
        // comparison.
        for (int x = kLeft + pCode->rcHeader.left + 2; x < kLeft + pCode->rcHeader.right - 2; ++x) {
            ++nCodePixels;
            if (pCanvas->Pixel(x, y) != pUnscrolled->Pixel(x, y))
                ++nDiffering;
        }
        for (int x = kLeft + pCode->rcHeader.right + 2; x < kLeft + pCode->rcHeader.right + 120; ++x) {
            if (pCanvas->Pixel(x, y) != pUnscrolled->Pixel(x, y))
                ++nNameDiffering;
        }
    }
    EXPECT_GT(nCodePixels, 0);
    EXPECT_EQ(nDiffering, 0) << "the frozen column moved with the scroll";
    EXPECT_GT(nNameDiffering, 0) << "the columns beside it scrolled";
    pCanvas->SaveScreenshot(L"grid_control.png");
}

// Rows so tall that the grid's height passes what an int holds: scrolled to the end, the view
// stays there, shows the last row, and a press lands on the row drawn under the mouse.
TEST_F(GridDisplay, RowsPastTheRangeOfAnIntAreDrawnAndHitWhereTheyAre)
{
    // 30 rows of 100000000 pixels make 3000000000, past 2147483647, the largest int. Offsets
    // therefore need 64 bits, as in 28LL * nTall.
    const int nTall = 100000000;
    Open(L"", 30, nTall);
    CDuiScrollVertical* pScroll = m_pGrid->GetScrollVertical();
    const CRect rcThumb = pScroll->GetThumbRect();
    // y = kTop + 340 is below the grid's bottom at 330, so the thumb goes to the end of its track.
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), CPoint(rcThumb.CenterPoint().x, kTop + 340));
    WaitPainted();
    const int nEnd = pScroll->GetScrollMaxRange();
    EXPECT_EQ(pScroll->GetScrollCurrentPos(), nEnd) << "the drawing put the view back at the top";
    EXPECT_EQ(m_pGrid->GetFirstViewRow(), 29);
    EXPECT_GT(m_pGrid->GetVirtualTopOffset(), 28LL * nTall);

    m_recorder.Clear();
    // y = 138 lies within the last row, which fills the view at this height, so the press must
    // report row 29.
    ClickAt(Dialog(), CPoint(kLeft + 120, kTop + kHeader + 100));
    WaitPainted();
    EXPECT_EQ(pScroll->GetScrollCurrentPos(), nEnd);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 29, 1 }, { 2, 29, 1 } }));
}
