// The page-number popup: its track and labels, the page under a point, the press, the
// drag, the wheel and the leaving mouse, each reported to its owner at once; and the
// kept references between the popup and the grid that opened it.
#include "GridTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/CPopupPageNum.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace GridTestKit;
using DialogTestKit::ClickAt;
using DialogTestKit::PumpUntil;

namespace {

// The owner the popup reports to: every page code it hears.
class PageOwner : public CControlBase
{
public:
    PageOwner() : CControlBase(nullptr, nullptr) {}
    LRESULT OnControlMessage(UINT /*uID*/, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) override
    {
        if (uMsg == CDuiGridCtrl::kNotifyPageNumber)
            m_pages.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> m_pages;
};

// The popup with its message handlers reachable, drawn into a memory picture of its size.
class PopupUnderTest : public CPopupPageNum
{
public:
    using CPopupPageNum::OnMouseLeave;
    using CPopupPageNum::OnMouseWheel;

    void DrawInto(DialogTestKit::Canvas& canvas)
    {
        DrawWindowContent(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 400, 70));
    }
};

class PageNumPopup : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // A popup over nPages on page nPage, drawn once so that its track stands.
    void Make(int nPages, int nPage)
    {
        m_popup.SetParentObject(&m_owner);
        m_popup.SetPageCount(nPages);
        m_popup.SetCurrentPage(nPage);
        m_popup.DrawInto(m_canvas);
    }

    PageOwner m_owner;
    PopupUnderTest m_popup;
    DialogTestKit::Canvas m_canvas { 400, 70, RGB(255, 0, 255) };
};

} // namespace

TEST_F(PageNumPopup, TheTrackIsLabelledInStepsOfAThirteenth)
{
    struct Case
    {
        int nPages;
        std::vector<int> labels;
    };
    const Case cases[] = {
        { 1, {} },
        { 2, { 1, 2 } },
        { 14, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } },
        { 27, { 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPopupPageNum::LabelPages(c.nPages), c.labels) << c.nPages << " pages";
}

TEST_F(PageNumPopup, OnePageDrawsOnlyTheTrackAndAPressSendsNothing)
{
    Make(1, 1);
    EXPECT_EQ(m_popup.GetTrackRect(), CRect(35, 35, 365, 35));
    EXPECT_TRUE(m_popup.GetThumbRect().IsRectEmpty()) << "no thumb";
    EXPECT_TRUE(DialogTestKit::Near(m_canvas.Pixel(0, 0), RGB(112, 112, 112)));
    EXPECT_TRUE(DialogTestKit::Near(m_canvas.Pixel(200, 35), RGB(112, 112, 112))) << "the track";
    EXPECT_TRUE(DialogTestKit::Near(m_canvas.Pixel(200, 60), RGB(31, 31, 31))) << "no label";
    EXPECT_FALSE(m_popup.OnPopupLButtonDown(CPoint(300, 35)));
    EXPECT_TRUE(m_owner.m_pages.empty());
}

TEST_F(PageNumPopup, PressesDragsAndTheWheelReportEveryChange)
{
    Make(11, 6);
    // The thumb sits on page 6, halfway along the track.
    EXPECT_EQ(m_popup.GetThumbRect(), CRect(200 - 15, 35 - 15, 200 + 15, 35 + 15));
    EXPECT_TRUE(DialogTestKit::Near(m_canvas.Pixel(190, 35), RGB(0, 128, 192))) << "the thumb's colour";

    struct Case
    {
        int x;
        int nPage;
    };
    const Case pages[] = { { 0, 1 }, { 34, 1 }, { 35, 1 }, { 51, 1 }, { 52, 2 }, { 200, 6 }, { 365, 11 }, { 399, 11 } };
    for (const Case& c : pages)
        EXPECT_EQ(m_popup.PageFromX(c.x), c.nPage) << "x " << c.x;

    EXPECT_TRUE(m_popup.OnPopupLButtonDown(CPoint(10, 35)));
    EXPECT_FALSE(m_popup.OnPopupLButtonDown(CPoint(20, 35))) << "page 1 again sends nothing";
    EXPECT_EQ(m_owner.m_pages, (std::vector<int> { 1 }));

    // A press on the thumb starts a drag; each page passed is reported.
    m_popup.DrawInto(m_canvas);
    EXPECT_TRUE(m_popup.OnPopupLButtonDown(m_popup.GetThumbRect().CenterPoint()));
    EXPECT_TRUE(m_popup.IsDragging());
    EXPECT_TRUE(m_popup.OnPopupMouseMove(CPoint(35 + 33, 35)));
    EXPECT_TRUE(m_popup.OnPopupMouseMove(CPoint(35 + 66, 35)));
    EXPECT_FALSE(m_popup.OnPopupMouseMove(CPoint(35 + 67, 35)));
    EXPECT_TRUE(m_popup.OnPopupLButtonUp(CPoint(35 + 67, 35)));
    EXPECT_FALSE(m_popup.OnPopupMouseMove(CPoint(300, 35))) << "no drag after the release";
    EXPECT_EQ(m_owner.m_pages, (std::vector<int> { 1, 2, 3 }));

    // Leaving ends a drag; coming back does not resume it.
    m_popup.DrawInto(m_canvas);
    ASSERT_TRUE(m_popup.OnPopupLButtonDown(m_popup.GetThumbRect().CenterPoint()));
    m_popup.OnMouseLeave();
    EXPECT_FALSE(m_popup.IsDragging());
    EXPECT_FALSE(m_popup.OnPopupMouseMove(CPoint(300, 35)));

    // The wheel: away from the user goes back a page, never before the first.
    m_owner.m_pages.clear();
    m_popup.SetCurrentPage(1);
    m_popup.OnMouseWheel(0, WHEEL_DELTA, CPoint());
    EXPECT_TRUE(m_owner.m_pages.empty()) << "no page before the first";
    m_popup.OnMouseWheel(0, -WHEEL_DELTA, CPoint());
    m_popup.SetCurrentPage(11);
    m_popup.OnMouseWheel(0, -WHEEL_DELTA, CPoint());
    EXPECT_EQ(m_owner.m_pages, (std::vector<int> { 2 })) << "no page after the last";
}

TEST_F(PageNumPopup, GridAndPopupNeverReachEachOtherOnceGone)
{
    const wchar_t kXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"600\" height=\"240\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
        L" <gridctrl name=\"grid\" pos=\"10,10,590,230\" row-height=\"20\" page-row-size=\"2\" scroll-width=\"8\">"
        L"  <column title=\"代號\" width=\"80\"/>"
        L"  <row id=\"a\"><item title=\"1\"/></row><row id=\"b\"><item title=\"2\"/></row>"
        L"  <row id=\"c\"><item title=\"3\"/></row><row id=\"d\"><item title=\"4\"/></row>"
        L"  <row id=\"e\"><item title=\"5\"/></row>"
        L" </gridctrl></body></dlg>";
    CDlgBase* pDialog = OpenDialog(kXml);
    ASSERT_NE(pDialog, nullptr);
    CDuiGridCtrl* pGrid = FindGrid(pDialog, L"grid");
    ASSERT_NE(pGrid, nullptr);
    HWND hDialog = pDialog->GetSafeHwnd();
    const CPoint ptNumber = pGrid->GetPageNumberRect().CenterPoint();

    // The popup goes: the grid forgets it, and the next press opens a new one.
    ClickAt(hDialog, ptNumber);
    ASSERT_TRUE(PumpUntil([pGrid] { return pGrid->GetPagePopup() != nullptr; }, 2000));
    HWND hFirst = pGrid->GetPagePopup()->GetSafeHwnd();
    EXPECT_EQ(pGrid->GetPagePopup()->GetPageCount(), 3);
    ::PostMessageW(hFirst, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([hFirst] { return !::IsWindow(hFirst); }, 2000));
    EXPECT_EQ(pGrid->GetPagePopup(), nullptr);
    ::SetForegroundWindow(hDialog);
    ClickAt(hDialog, ptNumber);
    ASSERT_TRUE(PumpUntil([pGrid] { return pGrid->GetPagePopup() != nullptr; }, 2000));
    CPopupPageNum* pSecond = pGrid->GetPagePopup();
    HWND hSecond = pSecond->GetSafeHwnd();

    // The grid goes with its dialog: the open popup no longer reports to it (a wheel turn
    // that reaches the popup before it has closed would otherwise land on the gone grid),
    // and it closes.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    if (::IsWindow(hSecond))
        ::SendMessageW(hSecond, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    PumpUntil([hSecond] { return !::IsWindow(hSecond); }, 2000);
    EXPECT_FALSE(::IsWindow(hSecond)) << "the popup closes with its grid";
}
