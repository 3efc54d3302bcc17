/*
 * Checks the vertical and horizontal scroll bars, mostly by calling a bar directly while a
 * RecordingParent captures its kNotifyPosition reports, and once in a real dialog driven by the
 * mouse. The framework starts once per suite, so the bar and arrow images in the package exist for
 * every test. MakeBar sets the page before the maximum and adds the bar to the fixture's parent,
 * and Positions filters that parent's records. The expected thumb rectangles and positions follow
 * from the bar length, arrow size, range, page and row size, traced in the comments below.
 */
#include "PanelTestKit.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/controls/CImageButton.h"
#include "framework/DuiDefines.h"
#include <gtest/gtest.h>
#include <memory>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

class ScrollBarTest : public ::testing::Test
{
protected:
    // Once per suite: the images written by StartFramework serve every test here.
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // A vertical bar of the given length at (0, 0), child of a recording parent.
    CDuiScrollVertical* MakeBar(int nLength, int nMax, int nPage = 0)
    {
        // Width 8 and id 7; the id is the uID every record in the parent carries.
        m_pBar = new CDuiScrollVertical(nullptr, &m_parent, 7, CRect(0, 0, 8, nLength));
        m_parent.GetControls().push_back(m_pBar);
        // The page is set before the maximum; when it is left at 0, the page becomes the bar's
        // length, as the first row of ThumbLengthFollowsThePage shows.
        m_pBar->SetScrollPageRange(nPage);
        m_pBar->SetScrollMaxRange(nMax);
        return m_pBar;
    }

    std::vector<Record> Positions() const
    {
        std::vector<Record> found;
        for (const Record& record : m_parent.m_records) {
            if (record.uMsg == DuiKit::kNotifyPosition)
                found.push_back(record);
        }
        return found;
    }

    // A fresh fixture is made for each test, so the records start empty each time.
    RecordingParent m_parent;
    CDuiScrollVertical* m_pBar { nullptr };
};

// The thumb shows the share of the range one page covers, with its lower bound.
TEST_F(ScrollBarTest, ThumbLengthFollowsThePage)
{
    struct Case { int nLength; int nMax; int nPage; int nThumb; };
    const Case cases[] = {
        { 300, 400, 300, 225 },    // page taken from the bar's length
        { 300, 5000, 500, 100 },   // a range above ten lengths: a tenth of it, thumb at its bound
        { 120, 5000, 500, 70 },    // a short track: 50 pixels less than the track
    };
    for (const Case& c : cases) {
        RecordingParent parent;
        CDuiScrollVertical bar(nullptr, &parent, 7, CRect(0, 0, 8, c.nLength));
        bar.SetScrollMaxRange(c.nMax);
        EXPECT_EQ(bar.GetScrollPageRange(), c.nPage) << "length " << c.nLength << ", maximum " << c.nMax;
        // For the first row 300 * 300 / 400 = 225; for the second 300 * 500 / 5000 = 30, raised to
        // the 100 bound.
        EXPECT_EQ(bar.GetThumbRect().Height(), c.nThumb) << "length " << c.nLength << ", maximum " << c.nMax;
        EXPECT_TRUE(bar.IsThumbShown());
    }
}

TEST_F(ScrollBarTest, PositionsAtTheEndsPutTheThumbAtTheEndsOfItsTrack)
{
    // No page is given, so the page is the length, 300.
    CDuiScrollVertical* pBar = MakeBar(300, 1000);
    // An accepted image answers S_FALSE when the last argument is TRUE; the 20-pixel height of the
    // arrow strips becomes the arrow size.
    ASSERT_EQ(pBar->SetAttribute(L"upimg", L"dlgtest_pkg\\arrow_up.png", TRUE), S_FALSE);
    ASSERT_EQ(pBar->SetAttribute(L"downimg", L"dlgtest_pkg\\arrow_down.png", TRUE), S_FALSE);
    ASSERT_EQ(pBar->GetArrowSize(), 20);
    pBar->SetScrollCurrentPos(0);
    // The track runs between the arrows: from 20 down to 300 - 20 = 280.
    EXPECT_EQ(pBar->GetThumbRect().top, 20);
    pBar->SetScrollCurrentPos(1000);
    EXPECT_EQ(pBar->GetThumbRect().bottom, 280);
    // Button 0 is the up arrow at the top and button 1 the down arrow at the bottom.
    EXPECT_EQ(pBar->GetArrowButton(0)->GetRect(), CRect(0, 0, 8, 20));
    EXPECT_EQ(pBar->GetArrowButton(1)->GetRect(), CRect(0, 280, 8, 300));
    EXPECT_TRUE(pBar->GetArrowButton(0)->GetVisible());
}

// Ranges, pages and tracks of nothing: no division by zero, and the thumb never leaves its
// track whatever the position or the drag.
TEST_F(ScrollBarTest, DegenerateRangesNeitherDivideByZeroNorPlaceTheThumbOutsideItsTrack)
{
    struct Case { const char* lpszWhat; int nLength; int nMax; int nPage; BOOL bArrows; };
    const Case cases[] = {
        { "range 0", 300, 0, 0, FALSE },
        { "negative range", 300, -50, 0, FALSE },
        { "page 0 on a bar of no length", 0, 400, 0, FALSE },
        { "track shorter than the thumb's bound", 30, 5000, 0, FALSE },
        { "arrows longer than the bar", 30, 5000, 0, TRUE },
        { "negative page", 300, 400, -20, FALSE },
        { "page far above the range", 300, 1, 2000000000, FALSE },
        { "huge range", 300, 2000000000, 0, TRUE },
    };
    for (const Case& c : cases) {
        RecordingParent parent;
        CDuiScrollVertical bar(nullptr, &parent, 7, CRect(0, 0, 8, c.nLength));
        if (c.bArrows) {
            bar.SetAttribute(L"upimg", L"dlgtest_pkg\\arrow_up.png", TRUE);
            bar.SetAttribute(L"downimg", L"dlgtest_pkg\\arrow_down.png", TRUE);
        }
        bar.SetScrollPageRange(c.nPage);
        bar.SetScrollMaxRange(c.nMax);
        const int nTrackTop = bar.GetArrowSize();
        // Clamped to the top, so a track with no room for arrows is empty: 30 long with 20-pixel
        // arrows gives top 20 and bottom max(20, 10) = 20.
        const int nTrackBottom = std::max(nTrackTop, c.nLength - bar.GetArrowSize());
        // INT_MAX and -5 check that positions beyond either end are clamped.
        for (int nPos : { 0, c.nMax / 2, c.nMax, 2147483647, -5 }) {
            bar.SetScrollCurrentPos(nPos);
            for (int nDrag : { 0, 5000, -5000, 3 }) {
                bar.MoveThumb(nDrag);
                const CRect rcThumb = bar.GetThumbRect();
                // A thumb of no height has nowhere to be, so only a visible thumb's place is
                // checked.
                if (rcThumb.Height() > 0) {
                    EXPECT_GE(rcThumb.top, nTrackTop) << c.lpszWhat << ", position " << nPos;
                    EXPECT_LE(rcThumb.bottom, nTrackBottom) << c.lpszWhat << ", position " << nPos;
                }
                EXPECT_GE(bar.GetScrollCurrentPos(), 0) << c.lpszWhat;
                // For a negative range the only allowed position is 0, hence the max with 0.
                EXPECT_LE(bar.GetScrollCurrentPos(), std::max(c.nMax, 0)) << c.lpszWhat;
            }
            // A press on the track pages without dividing by the range.
            bar.OnControlLButtonDown(0, CPoint(4, c.nLength - 1));
            bar.OnControlLButtonUp(0, CPoint(4, c.nLength - 1));
        }
    }
}

TEST_F(ScrollBarTest, ScrollRowStaysInsideTheRangeAndTellsWhetherItMoved)
{
    // Here one row moves 40 positions: 0 -> 40, then five rows would reach 240 and are clamped to
    // 100.
    CDuiScrollVertical* pBar = MakeBar(300, 100);
    // Already at 0, so the step back is refused and reports FALSE.
    EXPECT_FALSE(pBar->ScrollRow(-1));
    EXPECT_TRUE(pBar->ScrollRow(1));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 40);
    EXPECT_TRUE(pBar->ScrollRow(5));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 100);
    // At the maximum a further row cannot move, so FALSE.
    EXPECT_FALSE(pBar->ScrollRow(1));
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesThePositionAndReportsEveryStep)
{
    // 300 long, range 1200, page 300: a 100-pixel thumb on 200 pixels of travel.
    CDuiScrollVertical* pBar = MakeBar(300, 1200, 300);
    ASSERT_EQ(pBar->GetThumbRect(), CRect(0, 0, 8, 100));
    // The press at y = 50 is inside the 0..100 thumb, so the drag starts; the state is 2 while
    // held and 0 after the release.
    pBar->OnLButtonDown(0, CPoint(4, 50));
    EXPECT_EQ(pBar->GetThumbState(), 2);
    // 50 of 200 pixels gives 1200 * 50 / 200 = 300; at y = 500 the thumb stops at the end, 1200.
    pBar->OnMouseMove(MK_LBUTTON, CPoint(4, 100));
    pBar->OnMouseMove(MK_LBUTTON, CPoint(4, 500));   // far past the end: stops there
    pBar->OnMouseMove(MK_LBUTTON, CPoint(4, 450));   // back, but still beyond the anchor
    pBar->OnLButtonUp(0, CPoint(4, 450));
    EXPECT_EQ(pBar->GetThumbState(), 0);
    EXPECT_EQ(pBar->GetThumbRect(), CRect(0, 200, 8, 300));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 1200);
    const std::vector<Record> positions = Positions();
    // Only two reports: at y = 450 the anchor still lies beyond the end, the position stays 1200
    // and nothing new is sent.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].uID, 7u);
    EXPECT_EQ(positions[0].wParam, 300u);    // 50 of 200 pixels
    EXPECT_EQ(positions[1].wParam, 1200u);
}

TEST_F(ScrollBarTest, PressOnTheTrackMovesOnePageTowardsThePress)
{
    CDuiScrollVertical* pBar = MakeBar(300, 1200, 300);
    // y = 250 is below the 0..100 thumb, so the bar pages down.
    pBar->OnLButtonDown(0, CPoint(4, 250));
    pBar->OnLButtonUp(0, CPoint(4, 250));
    // One page is 300 * 300 / 1200 = 75 pixels.
    EXPECT_EQ(pBar->GetThumbRect().top, 75);
    // The position follows the thumb's pixel: 75 of 200 pixels of travel is 1200 * 75 / 200 = 450.
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 450);
    // y = 10 lies above the thumb, now at 75..175, so one page up brings it back to 0.
    pBar->OnLButtonDown(0, CPoint(4, 10));
    pBar->OnLButtonUp(0, CPoint(4, 10));
    EXPECT_EQ(pBar->GetThumbRect().top, 0);
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 0);
}

TEST_F(ScrollBarTest, AttributesSetRangesAndArrowImagesByOrientation)
{
    RecordingParent parent;
    CDuiScrollVertical vertical(nullptr, &parent, 7, CRect(0, 0, 8, 300));
    EXPECT_EQ(vertical.SetAttribute(L"maxrange", L"900", TRUE), S_FALSE);
    // The return follows the last argument: an accepted value with TRUE answers S_FALSE, with
    // FALSE S_OK.
    EXPECT_EQ(vertical.SetAttribute(L"pagerange", L"300", FALSE), S_OK);
    EXPECT_EQ(vertical.SetAttribute(L"curpos", L"450", TRUE), S_FALSE);
    EXPECT_EQ(vertical.SetAttribute(L"rowrange", L"15", TRUE), S_FALSE);
    EXPECT_EQ(vertical.GetScrollMaxRange(), 900);
    EXPECT_EQ(vertical.GetScrollPageRange(), 300);
    EXPECT_EQ(vertical.GetScrollCurrentPos(), 450);
    EXPECT_EQ(vertical.GetScrollRowRange(), 15);
    for (LPCTSTR lpszName : { L"maxrange", L"curpos", L"pagerange", L"rowrange", L"upimg" })
        EXPECT_EQ(vertical.SetAttribute(lpszName, L"", TRUE), E_FAIL) << lpszName;
    EXPECT_EQ(vertical.SetAttribute(L"upimg", L"dlgtest_pkg\\missing.png", TRUE), E_FAIL);
    // A vertical bar takes only up and down arrows; since no image was accepted, the arrow size
    // stays 0.
    EXPECT_EQ(vertical.SetAttribute(L"leftimg", L"dlgtest_pkg\\arrow_up.png", TRUE), E_FAIL);
    EXPECT_EQ(vertical.GetArrowSize(), 0);
    EXPECT_TRUE(vertical.IsClass(L"scrollv") && vertical.IsClass(L"scroll") && vertical.IsClass(L"control"));

    CDuiScrollHorizontal horizontal(nullptr, &parent, 8, CRect(0, 0, 300, 8));
    // A horizontal bar takes "leftimg" and refuses "upimg"; the 20-pixel arrow is laid along the
    // width, giving CRect(0, 0, 20, 8).
    EXPECT_EQ(horizontal.SetAttribute(L"leftimg", L"dlgtest_pkg\\arrow_up.png", TRUE), S_FALSE);
    EXPECT_EQ(horizontal.SetAttribute(L"upimg", L"dlgtest_pkg\\arrow_up.png", TRUE), E_FAIL);
    EXPECT_EQ(horizontal.GetArrowSize(), 20);
    EXPECT_EQ(horizontal.GetArrowButton(0)->GetID(), 3u);
    EXPECT_EQ(horizontal.GetArrowButton(0)->GetRect(), CRect(0, 0, 20, 8));
    EXPECT_TRUE(horizontal.IsClass(L"scrollh") && !horizontal.IsClass(L"scrollv"));
}

// A stand-alone bar in a dialog, used with the real mouse: its arrows step by a row, its
// thumb drags, its track pages, and every new position reaches the dialog's handler.
TEST_F(ScrollBarTest, StandAloneBarAnswersTheRealMouseAndReportsToTheHandler)
{
    // The bar spans x 100..116 and y 10..330; with 20-pixel arrows the track is 30..310.
    const wchar_t kXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"300\" height=\"340\" crbk=\"F5F7FA\" wnd-drag=\"0\">"
        L" <body>"
        L"  <scrollv name=\"bar\" pos=\"100,10,116,330\" image=\"dlgtest_pkg\\scrollv.png\" maxrange=\"1000\""
        L"   pagerange=\"200\" rowrange=\"25\" upimg=\"dlgtest_pkg\\arrow_up.png\""
        L"   downimg=\"dlgtest_pkg\\arrow_down.png\"/>"
        L" </body>"
        L"</dlg>";
    RecordingHandler* pHandler = nullptr;
    CDlgBase* pDialog = CreateDialogFromXml(kXml, &pHandler);
    ASSERT_NE(pDialog, nullptr);
    HWND hWnd = pDialog->GetSafeHwnd();
    auto* pBar = dynamic_cast<CDuiScrollVertical*>(pDialog->GetControl(CString(L"bar")));
    ASSERT_NE(pBar, nullptr);
    // Track 280 pixels from 30 to 310; thumb 280 * 0.2 = 56 -> 100.
    ASSERT_EQ(pBar->GetThumbRect(), CRect(100, 30, 116, 130));

    // y = 320 is inside the down arrow (310..330); one row is the rowrange of 25.
    DialogTestKit::Click(hWnd, CPoint(108, 320));   // the down arrow
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 25);
    DialogTestKit::Click(hWnd, CPoint(108, 20));    // the up arrow
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 0);

    // The press at y = 80 is inside the 30..130 thumb; travel is 280 - 100 = 180, so 90 pixels
    // give 1000 * 90 / 180 = 500 and a top of 30 + 90 = 120.
    Drag(hWnd, CPoint(108, 80), CPoint(108, 170));  // 90 of 180 pixels of travel
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 500);
    EXPECT_EQ(pBar->GetThumbRect().top, 120);

    // One page of 200 is 280 * 200 / 1000 = 56 pixels, so the top goes from 120 to 176.
    DialogTestKit::Click(hWnd, CPoint(108, 300));   // the track below the thumb: one page
    EXPECT_EQ(pBar->GetThumbRect().top, 176);

    const std::vector<Record> positions = pHandler->Of(DuiKit::kNotifyPosition);
    // The arrows and each drag step report, so there are at least four; the first is the down
    // arrow's 25 and the last the final position.
    ASSERT_GE(positions.size(), 4u);
    EXPECT_EQ(positions.front().strName, CString(L"bar"));
    EXPECT_EQ(positions.front().wParam, 25u);
    EXPECT_EQ(positions.back().wParam, static_cast<WPARAM>(pBar->GetScrollCurrentPos()));
    DestroyDialog(pDialog);
}

} // namespace
