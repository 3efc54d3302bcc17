// The list under the display: real mouse and keys on a shown dialog, the codes the list
// reports with their row and link, check boxes hit where they are drawn, both links running
// their actions, the wheel and the scroll bar's thumb, the keys, and a picture of a list with
// every kind of row saved for a person to look at.
#include "ListTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <algorithm>
#include <string>

using namespace GridTestKit;
using namespace ListTestKit;
using DialogTestKit::Click;
using DialogTestKit::ClickAt;
using DialogTestKit::MoveTo;
using DialogTestKit::PumpUntil;
typedef NotifyRecorder::Notification Code;

namespace {

const int kRowHeight = 50;
const WPARAM kNone = static_cast<WPARAM>(-1);
const COLORREF kCheckedInside = RGB(0x0C, 0x8B, 0xCF);
const COLORREF kUncheckedInside = RGB(0x1E, 0x24, 0x2B);

const wchar_t kLinkRows[] =
    L"<row id=\"n0\" title=\"加權指數收盤\" time=\"13:30\" link1=\"公告\" linkaction1=\"link:https://www.kestrava.com.tw/news/0\""
    L" link2=\"走勢\" linkaction2=\"link:https://www.kestrava.com.tw/chart/0\"/>"
    L"<row id=\"n1\" title=\"台積電 法說會\" content=\"第三季營收創新高\" time=\"14:05\" link1=\"公告\""
    L" linkaction1=\"link:https://www.kestrava.com.tw/news/1\" link2=\"走勢\""
    L" linkaction2=\"link:https://www.kestrava.com.tw/chart/1\"/>";

class ListDisplay : public ListTest
{
protected:
    // The middle of the title of a row, as the list shows it now.
    CPoint RowPoint(int nRow) const
    {
        return CPoint(kLeft + 120, kTop + nRow * kRowHeight + kRowHeight / 2 - m_pList->GetScrollOffset());
    }

    // The middle of a row's check box: 16 x 16, three pixels below the row's top.
    CPoint CheckPoint(int nRow) const
    {
        return CPoint(kLeft + 8, kTop + nRow * kRowHeight + 3 + 8 - m_pList->GetScrollOffset());
    }

    // The middle of a link where the last drawing put it (relative to its row).
    CPoint LinkPoint(int nRow, int nLink)
    {
        const ListRowInfo* pRow = m_pList->GetItemInfo(nRow);
        const CPoint ptInRow = (nLink == 0 ? pRow->rcLink1 : pRow->rcLink2).CenterPoint();
        const long long nRowTop = static_cast<long long>(nRow) * m_pList->GetRowHeight() - m_pList->GetScrollOffset();
        return CPoint(kLeft + ptInRow.x, kTop + static_cast<int>(nRowTop + ptInRow.y));
    }

    COLORREF PixelAt(CPoint pt)
    {
        WaitPainted();
        auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0, 0, 0));
        return pCanvas ? pCanvas->Pixel(pt.x, pt.y) : CLR_INVALID;
    }
};

} // namespace

TEST_F(ListDisplay, PressesAndDoubleClicksReportTheirRow)
{
    Open(L"", PlainRows(5));
    MoveTo(Dialog(), RowPoint(2));
    EXPECT_EQ(m_pList->GetHoverRow(), 2);
    ClickAt(Dialog(), RowPoint(2));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 2, -1 } }));
    EXPECT_EQ(m_pList->GetCurrentRow(), -1) << "without down-row a press selects nothing";

    m_recorder.Clear();
    ClickAt(Dialog(), RowPoint(3));
    Click(Dialog(), RowPoint(3));
    const std::vector<Code> codes = m_recorder.GridCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), (Code { 1, 3, -1 }));
    EXPECT_NE(std::find(codes.begin(), codes.end(), Code { 3, 3, -1 }), codes.end()) << "a double click is code 3";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code { 1, 3, -1 }), 1) << "the second click is no second press";
}

TEST_F(ListDisplay, CheckBoxesAreHitWhereTheyAreDrawn)
{
    Open(L"", PlainRows(5));
    m_pList->InsertItem(-1, L"nobox", L"沒有勾選框");
    WaitPainted();
    EXPECT_TRUE(DialogTestKit::Near(PixelAt(CheckPoint(2)), kUncheckedInside));

    ClickAt(Dialog(), CheckPoint(2));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 4, 2, 1 } })) << "no press code on a check box";
    EXPECT_EQ(m_pList->GetItemInfo(2)->nCheck, 1);
    EXPECT_TRUE(DialogTestKit::Near(PixelAt(CheckPoint(2)), kCheckedInside)) << "the box shows its new state there";
    EXPECT_EQ(m_pList->GetItemInfo(2)->rcCheck, CRect(0, 2 * kRowHeight + 3, 16, 2 * kRowHeight + 19));

    // The box answers over exactly the pixels it covers: its corners toggle it, a pixel beside
    // or below it is a press on the row.
    struct Case
    {
        int dx, dy;   // from the box's top-left
        bool bBox;
    };
    const Case cases[] = { { 1, 1, true }, { 14, 14, true }, { 17, 8, false }, { 8, 17, false }, { 1, -2, false } };
    int nState = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        m_recorder.Clear();
        ClickAt(Dialog(), CPoint(kLeft + c.dx, kTop + 2 * kRowHeight + 3 + c.dy));
        if (c.bBox)
            nState = 1 - nState;
        const Code expected = c.bBox ? Code { 4, 2, nState } : Code { 1, 2, -1 };
        EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { expected }));
        EXPECT_EQ(m_pList->GetItemInfo(2)->nCheck, nState);
    }

    // Single check: checking row 4 unchecks the others; a second click keeps it checked, and
    // the row without a box keeps none.
    m_pList->SetAttribute(L"single-check", L"1", FALSE);
    m_recorder.Clear();
    ClickAt(Dialog(), CheckPoint(4));
    ClickAt(Dialog(), CheckPoint(4));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 4, 4, 1 }, { 4, 4, 1 } }));
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(m_pList->GetItemInfo(r)->nCheck, r == 5 ? -1 : (r == 4 ? 1 : 0)) << "row " << r;
}

TEST_F(ListDisplay, BothLinksRunTheirActionsAndReportWhichWasPressed)
{
    Open(L"", kLinkRows);
    MoveTo(Dialog(), RowPoint(1));
    const ListRowInfo* pRow = m_pList->GetItemInfo(1);
    ASSERT_FALSE(pRow->rcLink1.IsRectEmpty());
    ASSERT_FALSE(pRow->rcLink2.IsRectEmpty());
    EXPECT_LT(pRow->rcLink1.right, pRow->rcLink2.left) << "the second link is the rightmost";

    struct Case
    {
        int nRow;
        int nLink;
        const wchar_t* pszOpened;
    };
    const Case cases[] = {
        { 1, 0, L"https://www.kestrava.com.tw/news/1" },
        { 1, 1, L"https://www.kestrava.com.tw/chart/1" },
        { 0, 1, L"https://www.kestrava.com.tw/chart/0" },
        { 0, 0, L"https://www.kestrava.com.tw/news/0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow * 10 + c.nLink);
        m_recorder.Clear();
        const int nBefore = ShellCalls();
        ClickAt(Dialog(), LinkPoint(c.nRow, c.nLink));
        EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, static_cast<WPARAM>(c.nRow), c.nLink } }));
        ASSERT_TRUE(DrainActionTasks());
        EXPECT_EQ(ShellCalls(), nBefore + 1);
        EXPECT_EQ(LastShellFile(), CString(c.pszOpened));
    }

    // A press on the title is a press on the row: no link, no action.
    m_recorder.Clear();
    const int nBefore = ShellCalls();
    ClickAt(Dialog(), CPoint(kLeft + 40, RowPoint(1).y));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 1, -1 } }));
    ASSERT_TRUE(DrainActionTasks());
    EXPECT_EQ(ShellCalls(), nBefore);
}

TEST_F(ListDisplay, TheWheelAndTheThumbScrollTheRows)
{
    Open(L"", PlainRows(60));
    EXPECT_TRUE(m_pList->GetScrollVertical()->GetVisible());
    MoveTo(Dialog(), RowPoint(2));
    DialogTestKit::Wheel(-WHEEL_DELTA * 3);
    WaitPainted();
    EXPECT_EQ(m_pList->GetScrollVertical()->GetScrollCurrentPos(), 3 * kRowHeight) << "a row a notch";
    EXPECT_GE(m_pList->GetFirstViewRow(), 2);

    const CRect rcThumb = m_pList->GetScrollVertical()->GetThumbRect();
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), rcThumb.CenterPoint() + CPoint(0, 120));
    WaitPainted();
    EXPECT_GT(m_pList->GetFirstViewRow(), 10) << "the thumb dragged down shows later rows";

    // The press reaches the row drawn under the mouse.
    m_recorder.Clear();
    const CPoint pt(kLeft + 120, kTop + 60);
    const int nRowUnder = (60 + m_pList->GetScrollOffset()) / kRowHeight;
    ClickAt(Dialog(), pt);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, static_cast<WPARAM>(nRowUnder), -1 } }));

    // A list whose rows all fit leaves the wheel alone.
    Open(L"", PlainRows(3));
    EXPECT_FALSE(m_pList->GetScrollVertical()->GetVisible());
    MoveTo(Dialog(), RowPoint(1));
    EXPECT_FALSE(m_pList->OnControlMouseScroll(TRUE, 1, RowPoint(1)));
    EXPECT_EQ(m_pList->GetScrollVertical()->GetScrollCurrentPos(), 0);
}

TEST_F(ListDisplay, DownRowSelectsOnPressAndTheKeysMoveItIntoView)
{
    Open(L"down-row=\"1\"", PlainRows(30));
    ClickAt(Dialog(), RowPoint(1));
    EXPECT_EQ(m_pList->GetCurrentRow(), 1);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 1, -1 } }));
    m_recorder.Clear();

    // Each step down keeps the current row wholly in view, the row that the view cuts too.
    const auto wholeInView = [this](int nRow) {
        const int nOffset = m_pList->GetScrollOffset();
        return nRow * kRowHeight >= nOffset && (nRow + 1) * kRowHeight <= nOffset + kHeight;
    };
    for (int nRow = 2; nRow <= 8; ++nRow) {
        DialogTestKit::PressKeys({ VK_DOWN });
        WaitPainted();
        EXPECT_EQ(m_pList->GetCurrentRow(), nRow);
        EXPECT_TRUE(wholeInView(nRow)) << "row " << nRow << " at offset " << m_pList->GetScrollOffset();
    }
    DialogTestKit::PressKeys({ VK_UP });
    EXPECT_EQ(m_pList->GetCurrentRow(), 7);
    TestInput::PressKey(VK_DOWN, 7);
    PumpUntil([this] { return m_pList->GetCurrentRow() == 14; }, 2000);
    WaitPainted();
    EXPECT_EQ(m_pList->GetCurrentRow(), 14);
    EXPECT_TRUE(wholeInView(14));
    EXPECT_TRUE(m_recorder.GridCodes().empty()) << "key moves send nothing";

    // Back up past the top of the view.
    TestInput::PressKey(VK_UP, 13);
    PumpUntil([this] { return m_pList->GetCurrentRow() == 1; }, 2000);
    WaitPainted();
    EXPECT_EQ(m_pList->GetCurrentRow(), 1);
    EXPECT_TRUE(wholeInView(1));
}

TEST_F(ListDisplay, ACutRowShowsItsWholeTextAsTip)
{
    const std::wstring strLongTitle = L"富邦金控子公司董事會決議發行無擔保普通公司債，金額上限新台幣一百億元整";
    const std::wstring strLongContent = L"重大訊息：公告全文請見公開資訊觀測站，本公司依規定於今日召開董事會並通過決議";
    Open(L"", L"<row title=\"" + strLongTitle + L"\" content=\"短\"/><row title=\"鴻海\" content=\"" + strLongContent
            + L"\"/><row title=\"中鋼\" content=\"鋼鐵\"/>");
    HWND hTip = m_pDialog->GetTooltipWnd();
    ASSERT_NE(hTip, nullptr);
    const auto tipText = [hTip]() -> std::wstring {
        if (::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0) == 0)
            return std::wstring();
        wchar_t szText[512] = {};
        TTTOOLINFOW info {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.lpszText = szText;
        ::SendMessageW(hTip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info));
        return szText;
    };
    struct Case
    {
        int nRow;
        std::wstring strTip;   // empty: no tip
    };
    const Case cases[] = { { 0, strLongTitle }, { 1, strLongContent }, { 2, std::wstring() }, { 0, strLongTitle } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow);
        // The first move onto a row makes it the hover row; the next one within it sets the tip.
        MoveTo(Dialog(), RowPoint(c.nRow));
        MoveTo(Dialog(), RowPoint(c.nRow) + CPoint(4, 0));
        EXPECT_EQ(tipText(), c.strTip);
    }
}

TEST_F(ListDisplay, AListWithEveryKindOfRowIsWrittenToAPng)
{
    const std::wstring strRows =
        L"<row id=\"a\" check=\"0\" image=\"0\" title=\"台積電 法說會\" content=\"第三季營收創新高，毛利率 57.8%\""
        L" time=\"09:30\" link1=\"公告\" linkaction1=\"link:https://www.kestrava.com.tw/news/2330\" link2=\"走勢\""
        L" linkaction2=\"link:https://www.kestrava.com.tw/chart/2330\"/>"
        L"<row id=\"b\" check=\"1\" image=\"dlgtest_pkg\\up.png\" right-img=\"dlgtest_pkg\\flat.png\""
        L" title=\"鴻海 上漲 2.1%\" content=\"成交量放大至 5 萬張\" time=\"10:05\"/>"
        L"<row id=\"c\" title=\"警示：大立光 暫停交易\" crtext=\"E53935\" crback=\"2A1E22\" time=\"10:12\"/>"
        L"<row id=\"d\" image=\"2\" right-img=\"1\" title=\"富邦金控 子公司董事會決議發行無擔保普通公司債，金額上限新台幣一百億元\""
        L" content=\"重大訊息 · 公告全文請見公開資訊觀測站\" link2=\"全文\" linkaction2=\"link:https://mops.twse.com.tw\"/>"
        L"<row id=\"e\" check=\"0\" image=\"1\" title=\"聯發科\" time=\"11:00\" link1=\"買進\""
        L" linkaction1=\"link:https://www.kestrava.com.tw/order/2454\"/>";
    Open(L"down-row=\"1\" crsep=\"2C343D\"", strRows);
    m_pList->InsertItem(-1, L"f", L"中鋼 下跌 0.35", L"鋼鐵工業 · 上市", L"13:25", -1, Gdiplus::Color(0xFF2E9E4F),
        PackageFile(L"down.png"), -1, PackageFile(L"up.png"), CString(), CString(), L"賣出",
        L"link:https://www.kestrava.com.tw/order/2002", 1, Gdiplus::Color(0xFF1E242B));
    // One row more than the view holds: the scroll bar shows.
    m_pList->InsertItem(-1, L"g", L"統一 除息", L"現金股利 3.15 元", L"14:30", 2);
    WaitPainted();
    EXPECT_TRUE(m_pList->GetScrollVertical()->GetVisible());
    ClickAt(Dialog(), RowPoint(4));
    MoveTo(Dialog(), RowPoint(1));
    WaitPainted();
    EXPECT_EQ(m_pList->GetCurrentRow(), 4);
    EXPECT_EQ(m_pList->GetHoverRow(), 1);
    EXPECT_TRUE(m_pList->GetItemInfo(3)->bNeedTitleTip) << "the long title is cut";
    EXPECT_FALSE(m_pList->GetItemInfo(2)->bNeedTitleTip);

    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0x15, 0x19, 0x1E));
    ASSERT_TRUE(pCanvas);
    // The current row lies under the stronger blue, the hover row under the lighter one, a
    // plain row under none: sampled above the text, where only the row's fill shows.
    const auto fillOf = [&](int nRow) {
        return pCanvas->Pixel(kLeft + 250, kTop + nRow * kRowHeight + 3 - m_pList->GetScrollOffset());
    };
    const COLORREF crCurrent = fillOf(4), crHover = fillOf(1), crPlain = fillOf(0);
    EXPECT_GT(GetBValue(crCurrent), GetBValue(crHover) + 10) << DialogTestKit::Describe(crCurrent) << " "
                                                           << DialogTestKit::Describe(crHover);
    EXPECT_GT(GetBValue(crHover), GetBValue(crPlain) + 10) << DialogTestKit::Describe(crHover) << " "
                                                         << DialogTestKit::Describe(crPlain);
    pCanvas->SaveScreenshot(L"list_control.png");
}

// Rows so tall that the list's height passes what an int holds: scrolled to the end, the view
// stays there, shows the last row, and a press lands on the row drawn under the mouse.
TEST_F(ListDisplay, RowsPastTheRangeOfAnIntAreDrawnAndHitWhereTheyAre)
{
    const int nTall = 100000000;
    Open(L"row-height=\"" + std::to_wstring(nTall) + L"\"", PlainRows(30));
    CDuiScrollVertical* pScroll = m_pList->GetScrollVertical();
    const CRect rcThumb = pScroll->GetThumbRect();
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), CPoint(rcThumb.CenterPoint().x, kTop + kHeight + 40));
    WaitPainted();
    const int nEnd = pScroll->GetScrollMaxRange();
    EXPECT_EQ(pScroll->GetScrollCurrentPos(), nEnd) << "the drawing put the view back at the top";
    EXPECT_EQ(m_pList->GetFirstViewRow(), 29);
    EXPECT_GT(m_pList->GetScrollOffset(), 28LL * nTall);

    m_recorder.Clear();
    ClickAt(Dialog(), CPoint(kLeft + 120, kTop + 100));
    WaitPainted();
    EXPECT_EQ(pScroll->GetScrollCurrentPos(), nEnd);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 29, -1 } }));
}

// Rows whose place lies past what an int holds: a link far down is hit where it is drawn,
// and a row brought into view comes in at the edge it comes in by, not a pixel past it.
TEST_F(ListDisplay, RowsFarDownKeepTheirLinksAndComeIntoViewAtTheirEdge)
{
    const int nTall = 100000;
    const int nRows = 25000;   // 2.5e9 pixels of rows
    std::wstring strRows;
    for (int r = 0; r < nRows; ++r)
        strRows += L"<row id=\"r" + std::to_wstring(r) + L"\" title=\"訊息\" link1=\"公告\"/>";
    Open(L"row-height=\"" + std::to_wstring(nTall) + L"\"", strRows);
    CDuiScrollVertical* pScroll = m_pList->GetScrollVertical();
    const long long nRange = pScroll->GetScrollMaxRange();
    const long long nPass = static_cast<long long>(nRows) * nTall - kHeight;
    const auto showPosition = [&](long long nPosition) {
        pScroll->SetScrollCurrentPos(static_cast<int>(nPosition));
        m_pList->UpdateControl(TRUE);
        WaitPainted();
    };

    const struct
    {
        const char* pszWhat;
        int nRow;
        bool bFromAbove;
    } cases[] = {
        { "a row above the view comes in at its top", 22000, true },
        { "a row below the view comes in at its bottom", 22037, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        showPosition(c.bFromAbove ? nRange : 0);
        m_pList->EnsureVisible(c.nRow, TRUE);
        const long long nOffset = m_pList->GetScrollOffset();
        const long long nTop = static_cast<long long>(c.nRow) * nTall;
        const long long nEdge = c.bFromAbove ? nTop : nTop + nTall - kHeight;
        const long long nStep = nPass / nRange + 1;   // the pixels one scroll position moves
        if (c.bFromAbove)
            EXPECT_TRUE(nOffset <= nEdge && nOffset > nEdge - nStep) << "offset " << nOffset << ", row top " << nEdge;
        else
            EXPECT_TRUE(nOffset >= nEdge && nOffset < nEdge + nStep) << "offset " << nOffset << ", edge " << nEdge;
    }

    // The view on the middle of a row far down, where its link is drawn.
    const int nLinkRow = 24000;
    showPosition(((static_cast<long long>(nLinkRow) * nTall + nTall / 2 - kHeight / 2) * nRange + nPass - 1) / nPass);
    ASSERT_EQ(m_pList->GetFirstViewRow(), nLinkRow);
    ASSERT_FALSE(m_pList->GetItemInfo(nLinkRow)->rcLink1.IsRectEmpty()) << "the link far down has no place";
    m_recorder.Clear();
    ClickAt(Dialog(), LinkPoint(nLinkRow, 0));
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, static_cast<WPARAM>(nLinkRow), 0 } }));
}
