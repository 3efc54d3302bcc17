/*
 * Checks that a popup repaints only the control whose look changes on a mouse move. A test-only
 * element "hoverswatch" is registered through a control factory once for the suite. It paints red
 * while the pointer is inside it, blue otherwise, and counts its draws. The test loads a popup of
 * three swatches and parks the pointer in empty space. It takes each swatch's draw count after the
 * first paint, then moves into, within and out of swatch a and compares the counts.
 */
#include "PopupTestKit.h"
#include "DialogTestKit.h"
#include "framework/objects/DuiControlFactory.h"
#include <gtest/gtest.h>

using namespace PopupTestKit;
using DialogTestKit::Pump;

namespace {

// Element "hoverswatch": its look follows the mouse, and it counts how often it is drawn.
class HoverSwatch : public CControlBase
{
public:
    HoverSwatch(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    // Reports a change only when the pointer crosses the control's edge. A move from (30, 30) to
    // (31, 30) inside a's rectangle (10, 10, 50, 50) leaves bHover TRUE, returns FALSE and asks
    // for no redraw.
    BOOL OnControlMouseMove(UINT /*nFlags*/, CPoint point) override
    {
        const BOOL bHover = m_rc.PtInRect(point);
        if (bHover == m_bHover)
            return FALSE;
        m_bHover = bHover;
        UpdateControl();
        return TRUE;
    }
    void DrawControl(CDC& dc, CRect /*rcUpdate*/) override
    {
        // Counted on every draw, so the test can tell which controls a paint touched.
        ++m_nDraws;
        dc.FillSolidRect(&m_rc, m_bHover ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
    BOOL m_bHover { FALSE };
    int m_nDraws { 0 };
};

LPCTSTR HoverSwatchName()
{
    return L"hoverswatch";
}

CControlBase* CreateHoverSwatch(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Returns null for any tag other than "hoverswatch".
    return wcscmp(lpszTag, L"hoverswatch") == 0 ? new HoverSwatch(hWnd, pParent) : nullptr;
}

// Three 40 x 40 swatches start at x 10, 60 and 110 in a 200-wide popup. The point x 180 lies right
// of all of them, in empty space.
const char kSwatchXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<popup width=\"200\" height=\"60\" autoclose=\"0\">"
    " <hoverswatch name=\"a\" pos=\"10,10,50,50\"/>"
    " <hoverswatch name=\"b\" pos=\"60,10,100,50\"/>"
    " <hoverswatch name=\"c\" pos=\"110,10,150,50\"/>"
    "</popup>";

class PopupRepaintTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &HoverSwatchName;
        pFactory->pfnCreateControl = &CreateHoverSwatch;
        DuiSystem::Instance()->AddControlFactory(pFactory);
    }
    static void TearDownTestSuite() { StopFramework(); }
};

HoverSwatch* SwatchOf(CDlgPopup* pPopup, LPCTSTR lpszName)
{
    return dynamic_cast<HoverSwatch*>(pPopup->GetControlByName(lpszName));
}

} // namespace

// A move that changes one control's look redraws that control alone; the others keep the
// faces the kept picture already shows.
TEST_F(PopupRepaintTest, MouseMoveRedrawsOnlyTheControlWhoseHoverChanged)
{
    const CRect rcScreen(300, 300, 500, 360);
    TestPopup* pPopup = LoadPopup(L"pop_swatch.xml", kSwatchXml);
    ASSERT_TRUE(pPopup->Create(nullptr, rcScreen, kCloseMessage));
    HWND hWnd = pPopup->GetSafeHwnd();
    pPopup->ShowWindow(SW_SHOWNOACTIVATE);
    // The pointer rests in the popup's empty part, so that its mouse tracking holds.
    DialogTestKit::MoveTo(hWnd, CPoint(180, 30));
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(180, 30));
    ::UpdateWindow(hWnd);
    HoverSwatch* pA = SwatchOf(pPopup, L"a");
    HoverSwatch* pB = SwatchOf(pPopup, L"b");
    HoverSwatch* pC = SwatchOf(pPopup, L"c");
    ASSERT_TRUE(pA && pB && pC);
    ASSERT_GT(pB->m_nDraws, 0) << "the first paint draws every control";
    // Baselines are taken after the first paint, and each later expectation is relative to them.
    const int nDrawsA = pA->m_nDraws, nDrawsB = pB->m_nDraws, nDrawsC = pC->m_nDraws;

    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    ::UpdateWindow(hWnd);
    EXPECT_TRUE(pA->m_bHover);
    EXPECT_EQ(pPopup->GetHoverControl(), pA);
    EXPECT_EQ(pA->m_nDraws, nDrawsA + 1) << "the control whose look changed is drawn again";
    EXPECT_EQ(pB->m_nDraws, nDrawsB) << "a control that did not change is not drawn";
    EXPECT_EQ(pC->m_nDraws, nDrawsC) << "a control that did not change is not drawn";

    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(31, 30));
    ::UpdateWindow(hWnd);
    // The pointer is still inside a, so its hover state is unchanged and its count stays one above
    // the baseline.
    EXPECT_EQ(pA->m_nDraws, nDrawsA + 1) << "a move that changes nothing draws nothing";

    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(180, 30));
    ::UpdateWindow(hWnd);
    EXPECT_FALSE(pA->m_bHover);
    EXPECT_EQ(pA->m_nDraws, nDrawsA + 2) << "leaving it redraws it once more";
    EXPECT_EQ(pB->m_nDraws, nDrawsB);
    ::DestroyWindow(hWnd);
    DialogTestKit::PumpQueued();
}
