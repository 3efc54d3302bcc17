/*
 * Exercises the popup window. It covers how the XML is split into controls and areas, how
 * attributes are parsed, and how size, picture and painting come out. It also covers how timer
 * ticks, wheel turns, keys, presses and radio groups reach the controls. Each popup a test makes
 * goes through Keep, so TearDown can close what a test left open. Open also creates and shows the
 * popup without owner and waits for its first paint. Because deleted TestPopups become
 * inaccessible, tests check WasDeleted before touching a popup, and a stale pointer shows up as a
 * fault.
 */
#include "PopupTestKit.h"
#include "DialogTestKit.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/controls/CDuiRadioButton.h"
#include <gtest/gtest.h>

using namespace PopupTestKit;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

class PopupWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // WasDeleted is asked before GetSafeHwnd because reading a deleted popup's memory faults. A
    // popup with a window goes through DestroyWindow, which deletes it as the lifetime test shows;
    // one that never got a window is deleted directly.
    void TearDown() override
    {
        // A popup a test left open goes with its window.
        for (TestPopup* pPopup : m_popups) {
            if (!WasDeleted(pPopup) && pPopup->GetSafeHwnd())
                ::DestroyWindow(pPopup->GetSafeHwnd());
            else if (!WasDeleted(pPopup))
                delete pPopup;
        }
        DialogTestKit::PumpQueued();
    }

    TestPopup* Keep(TestPopup* pPopup)
    {
        m_popups.push_back(pPopup);
        return pPopup;
    }

    // A shown popup without owner at the screen position rc.
    TestPopup* Open(const std::wstring& strName, const std::string& strXml, CRect rc)
    {
        TestPopup* pPopup = Keep(LoadPopup(strName, strXml));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; a failure still hands back the popup.
        EXPECT_TRUE(pPopup->Create(nullptr, rc, kCloseMessage));
        pPopup->ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_TRUE(DialogTestKit::PumpUntilPainted(pPopup->GetSafeHwnd())) << "the popup did not show";
        return pPopup;
    }

    // A popup of two probes side by side, "left" and "right", that stays open when deactivated.
    TestPopup* OpenLeftAndRight(const std::wstring& strName, CRect rc)
    {
        // The left probe covers x 0 to 99 and the right probe x 100 to 199 of the 200 x 60 popup.
        return Open(strName,
            "<popup width=\"200\" height=\"60\" autoclose=\"0\">"
            " <probe name=\"left\" pos=\"0,0,100,60\"/>"
            " <probe name=\"right\" pos=\"100,0,200,60\"/>"
            "</popup>",
            rc);
    }

    std::vector<TestPopup*> m_popups;
};

// The two probes become controls and the "probearea" (class "area") becomes an area; the unknown
// element and the unknown attribute are skipped. Negative offsets count from the far edge:
// "60,10,-10,30" in the 120-wide popup gives right 110, and "0,0,-0,-0" fills the whole 120 x 80.
const char kLoadXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<popup width=\"120\" height=\"80\" unknown=\"1\">"
    " <probe name=\"first\" pos=\"10,10,50,30\"/>"
    " <probearea name=\"under\" pos=\"0,0,-0,-0\"/>"
    " <nosuchcontrol name=\"ghost\"/>"
    " <probe name=\"second\" id=\"77\" pos=\"60,10,-10,30\"/>"
    "</popup>";

} // namespace

TEST_F(PopupWindowTest, PopupXmlSplitsControlsFromAreasAndSkipsUnknownElements)
{
    TestPopup* pPopup = Keep(LoadPopup(L"pop_load.xml", kLoadXml));
    ASSERT_EQ(pPopup->GetControls().size(), 2u);
    EXPECT_EQ(pPopup->GetControls()[0]->GetName(), L"first");
    EXPECT_EQ(pPopup->GetControls()[1]->GetName(), L"second");
    ASSERT_EQ(pPopup->GetAreas().size(), 1u);
    EXPECT_EQ(pPopup->GetAreas()[0]->GetName(), L"under");
    EXPECT_EQ(pPopup->GetControlByName(L"ghost"), nullptr);
    EXPECT_EQ(pPopup->GetControl(77u), pPopup->GetControls()[1]);
    EXPECT_EQ(pPopup->GetControlByName(L"under"), pPopup->GetAreas()[0]) << "areas are searched after the controls";
    EXPECT_EQ(pPopup->GetXmlFile(), L"dlgtest_pkg\\pop_load.xml");
    EXPECT_TRUE(pPopup->IsOpen());
    // Children are placed in the popup's rectangle of the XML size.
    EXPECT_EQ(pPopup->GetRect(), CRect(0, 0, 120, 80));
    EXPECT_EQ(pPopup->GetControls()[1]->GetRect(), CRect(60, 10, 110, 30));
    EXPECT_EQ(pPopup->GetAreas()[0]->GetRect(), CRect(0, 0, 120, 80));
}

TEST_F(PopupWindowTest, MissingFileOrOtherRootLeavesThePopupEmpty)
{
    // A null name means no file is written here, so "none.xml" is loaded without one. The second
    // file exists, but its root is "dlg", not "popup".
    const struct { const wchar_t* pszName; const char* pszXml; } cases[] = {
        { nullptr, nullptr },
        { L"pop_dlg.xml", "<?xml version=\"1.0\"?><dlg width=\"50\"><body><probe name=\"x\"/></body></dlg>" },
    };
    for (const auto& c : cases) {
        TestPopup* pPopup = Keep(new TestPopup);
        const CString strName = c.pszName ? WritePopupXml(c.pszName, c.pszXml) : CString(L"dlgtest_pkg\\none.xml");
        EXPECT_FALSE(pPopup->LoadXmlFile(strName)) << "a missing file or root is a failure";
        EXPECT_TRUE(pPopup->GetControls().empty());
        EXPECT_FALSE(pPopup->IsOpen());
        EXPECT_EQ(pPopup->GetWidth(), 0);
        // The missing file leaves the name empty, while the found file with the wrong root keeps
        // it.
        EXPECT_EQ(pPopup->GetXmlFile(), c.pszName ? strName : CString()) << "the name is kept once the file is found";
    }
}

TEST_F(PopupWindowTest, HandlerAttachedBeforeLoadingIsInitialisedOnce)
{
    struct InitCounter : public CDuiHandler
    {
        void OnInit() override { ++nInits; }
        int nInits { 0 };
    } handler;
    TestPopup* pPopup = Keep(new TestPopup);
    // The handler is registered before loading, so the single OnInit must come from the load
    // itself.
    pPopup->RegisterHandler(&handler);
    pPopup->LoadXmlFile(WritePopupXml(L"pop_handler.xml", kLoadXml));
    EXPECT_EQ(handler.nInits, 1);
    // Deleted while the stack handler is still alive, and removed from m_popups so TearDown has
    // nothing left to visit.
    delete pPopup;
    m_popups.clear();
}

TEST_F(PopupWindowTest, AttributesGiveTheirResultsAndEffects)
{
    TestPopup* pPopup = Keep(new TestPopup);
    // Defaults of a fresh popup, before any attribute is set.
    EXPECT_EQ(pPopup->GetBkMode(), 1);
    EXPECT_TRUE(pPopup->IsAutoClose());
    EXPECT_TRUE(pPopup->IsTopMost());
    EXPECT_TRUE(pPopup->IsBkAlpha());
    EXPECT_EQ(pPopup->GetFrameSize(), 4);
    EXPECT_EQ(pPopup->GetTranslucent(), 255);

    // Each row gives the HRESULT expected for one name and value, with bLoading as passed to
    // SetAttribute. The rows run in order, so later rows build on the earlier ones.
    const struct { const wchar_t* pszName; const wchar_t* pszValue; BOOL bLoading; HRESULT hr; } cases[] = {
        { L"bkmode", L"image", TRUE, S_FALSE },
        { L"bkmode", L"mid", FALSE, S_OK },
        { L"bkmode", L"", TRUE, E_FAIL },
        { L"bkmode", L"tile", TRUE, E_FAIL },
        { L"bkimg", L"", TRUE, E_FAIL },
        { L"bkimg", L"skin:NO_SUCH_SKIN", TRUE, E_FAIL },
        { L"bkimg", L"skin:IDB_RED", TRUE, S_FALSE },
        { L"bkimg", L"dlgtest_pkg\\missing.png", FALSE, E_FAIL },
        { L"bkalpha", L"0", TRUE, S_OK },
        { L"translucent", L"128", TRUE, S_OK },
        { L"width", L"150", TRUE, S_FALSE },
        { L"height", L"90", TRUE, S_FALSE },
        { L"framesize", L"6", TRUE, S_FALSE },
        { L"width-lt", L"1", TRUE, S_FALSE },
        { L"height-lt", L"2", TRUE, S_FALSE },
        { L"width-rb", L"3", TRUE, S_FALSE },
        { L"height-rb", L"4", TRUE, S_FALSE },
        { L"img-ecm", L"1", TRUE, S_OK },
        { L"autoclose", L"0", TRUE, S_FALSE },
        { L"topmost", L"0", TRUE, S_FALSE },
        { L"name", L"chooser", TRUE, S_FALSE },
        { L"pos", L"1,1", TRUE, E_FAIL },
        { L"crbk", L"FF0000", TRUE, E_FAIL },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pPopup->SetAttribute(c.pszName, c.pszValue, c.bLoading), c.hr)
            << CStringA(c.pszName).GetString() << "=\"" << CStringA(c.pszValue).GetString() << "\"";
    }
    // Traced: "image" then "mid" set the mode, after which "" and "tile" fail, leaving the mode
    // that "mid" set, 2.
    EXPECT_EQ(pPopup->GetBkMode(), 2) << "an unusable mode keeps the last one";
    EXPECT_TRUE(pPopup->HasBkImage());
    // The 40 x 20 size comes from IDB_RED; the later missing file fails without replacing it.
    EXPECT_EQ(pPopup->GetBkImageSize(), CSize(40, 20)) << "a failed load keeps the picture";
    EXPECT_FALSE(pPopup->IsBkAlpha());
    EXPECT_EQ(pPopup->GetTranslucent(), 128);
    EXPECT_EQ(pPopup->GetWidth(), 150);
    EXPECT_EQ(pPopup->GetHeight(), 90);
    EXPECT_EQ(pPopup->GetFrameSize(), 6);
    // width-lt, height-lt, width-rb and height-rb fill left, top, right and bottom with 1, 2, 3
    // and 4.
    EXPECT_EQ(pPopup->GetFrameCorners(), CRect(1, 2, 3, 4));
    EXPECT_EQ(pPopup->GetImageEcm(), 1);
    EXPECT_FALSE(pPopup->IsAutoClose());
    EXPECT_FALSE(pPopup->IsTopMost());
    EXPECT_EQ(pPopup->GetName(), L"chooser");
    EXPECT_TRUE(pPopup->IsClass(L"popup"));
    EXPECT_STREQ(pPopup->GetClassName(), L"popup");
}

TEST_F(PopupWindowTest, WidthAndHeightFromXmlOverrideTheRectangleAndAreScaledOnce)
{
    int nDpiX = 96, nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    // The expected size is the XML's 150 x 90 put through the same DPI scaling the popup applies.
    int nWidth = 150, nHeight = 90;
    DuiDpiScaleSize(nWidth, nHeight);

    TestPopup* pSized = Open(L"pop_sized.xml", "<popup width=\"150\" height=\"90\" autoclose=\"0\"/>",
        CRect(100, 120, 400, 420));
    CRect rcWindow;
    ::GetWindowRect(pSized->GetSafeHwnd(), &rcWindow);
    // The rectangle gives only the top-left corner (100, 120); its 300 x 300 size is overridden by
    // the XML.
    EXPECT_EQ(rcWindow, CRect(100, 120, 100 + nWidth, 120 + nHeight));
    EXPECT_EQ(pSized->GetWidth(), nWidth);
    CRect rcClient;
    ::GetClientRect(pSized->GetSafeHwnd(), &rcClient);
    EXPECT_EQ(rcClient.Size(), rcWindow.Size()) << "the whole window is client area";
    EXPECT_TRUE(pSized->IsWindowReady());
    EXPECT_NE(pSized->GetAnimationTimerID(), 0u);
    // A tool window keeps the popup off the taskbar.
    EXPECT_EQ(::GetWindowLongPtrW(pSized->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);

    // With no size in the XML, the rectangle's own 300 x 200 is used, scaled the same way.
    int nRectWidth = 300, nRectHeight = 200;
    DuiDpiScaleSize(nRectWidth, nRectHeight);
    TestPopup* pPlain = Open(L"pop_plain.xml", "<popup autoclose=\"0\"/>", CRect(500, 120, 800, 320));
    ::GetWindowRect(pPlain->GetSafeHwnd(), &rcWindow);
    EXPECT_EQ(rcWindow, CRect(500, 120, 500 + nRectWidth, 120 + nRectHeight)) << "no size in XML: the rectangle's";
}

TEST_F(PopupWindowTest, ImageModeSizesTheWindowToThePicture)
{
    TestPopup* pPopup = Open(L"pop_image.xml", "<popup bkmode=\"image\" bkimg=\"skin:IDB_RED\" autoclose=\"0\"/>",
        CRect(200, 150, 500, 450));
    CRect rcWindow;
    ::GetWindowRect(pPopup->GetSafeHwnd(), &rcWindow);
    // The 300 x 300 rectangle is replaced by the 40 x 20 picture, giving (200, 150) to (240, 170).
    EXPECT_EQ(rcWindow, CRect(200, 150, 240, 170));
    EXPECT_EQ(pPopup->GetWidth(), 40);
    EXPECT_EQ(pPopup->GetHeight(), 20);
}

// Under Wine and Xvfb a layered window's pixels cannot be read back from the screen (its
// 32-bit visual is not the root's), so the picture handed to UpdateLayeredWindow is read.
TEST_F(PopupWindowTest, WithoutPictureItPaintsWhiteInsideABlueBorder)
{
    // This is a 60 x 40 popup: pixels with x 0 or 59, or y 0 or 39, are on the border, while (1,
    // 1), (30, 20) and (58, 38) sit just inside it.
    TestPopup* pPopup = Open(L"pop_paint.xml", "<popup autoclose=\"0\"/>", CRect(300, 500, 360, 540));
    ASSERT_TRUE(pPopup->GetSafeHwnd());
    const LONG_PTR lExStyle = ::GetWindowLongPtrW(pPopup->GetSafeHwnd(), GWL_EXSTYLE);
    EXPECT_EQ(lExStyle & WS_EX_LAYERED, WS_EX_LAYERED) << "shown through UpdateLayeredWindow";
    ASSERT_TRUE(pPopup->m_pBackground) << "painted";
    const COLORREF crBorder = RGB(0, 147, 209);
    const COLORREF crWhite = RGB(255, 255, 255);
    const struct { int x, y; COLORREF cr; } pixels[] = {
        { 0, 0, crBorder }, { 59, 39, crBorder }, { 10, 0, crBorder }, { 0, 10, crBorder }, { 59, 20, crBorder },
        { 30, 39, crBorder }, { 1, 1, crWhite }, { 30, 20, crWhite }, { 58, 38, crWhite },
    };
    for (const auto& p : pixels) {
        const COLORREF cr = pPopup->m_pBackground->Pixel(p.x, p.y);
        // With a tolerance of 0, the colours must match exactly.
        EXPECT_TRUE(DialogTestKit::Near(cr, p.cr, 0)) << "at (" << p.x << ", " << p.y << "): "
                                                      << DialogTestKit::Describe(cr);
    }
}

TEST_F(PopupWindowTest, AnimationTimerReachesTheControlsUntilTheWindowGoes)
{
    TestPopup* pPopup = Open(L"pop_ticks.xml", kLoadXml, CRect(100, 600, 200, 700));
    ProbeControl* pProbe = ProbeOf(pPopup, L"first");
    ASSERT_NE(pProbe, nullptr);
    // Three ticks on the probe named "first" show that the timer reaches controls; the 2000 limit
    // bounds the wait.
    EXPECT_TRUE(PumpUntil([pProbe] { return pProbe->m_nTicks >= 3; }, 2000)) << "30 ms ticks";
    ::DestroyWindow(pPopup->GetSafeHwnd());
    // DestroyWindow alone deletes the popup, and no delete follows.
    EXPECT_TRUE(WasDeleted(pPopup));
    DialogTestKit::PumpQueued();   // a tick that waited would touch freed memory and fault
}

TEST_F(PopupWindowTest, DestroyingTheWindowDeletesThePopupAndDeletingThePopupDestroysTheWindow)
{
    TestPopup* pByWindow = Open(L"pop_life1.xml", kLoadXml, CRect(100, 100, 160, 140));
    HWND hWnd = pByWindow->GetSafeHwnd();
    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
    // WM_CLOSE both destroys the window and deletes the popup.
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_TRUE(WasDeleted(pByWindow));

    TestPopup* pByDelete = Open(L"pop_life2.xml", kLoadXml, CRect(100, 100, 160, 140));
    hWnd = pByDelete->GetSafeHwnd();
    // The count taken before the delete proves that the popup's own window teardown does not
    // delete it a second time.
    const size_t nDeleted = DeletedPopups().size();
    delete pByDelete;
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(DeletedPopups().size(), nDeleted + 1) << "deleted once, not again by its window";
    // Asked with the stale address and the dead handle, both kept from before the delete.
    EXPECT_FALSE(CDlgPopup::IsLivePopup(pByDelete, hWnd));
}

TEST_F(PopupWindowTest, WheelTurnGivesDirectionAndWholeNotches)
{
    TestPopup* pPopup = Open(L"pop_wheel.xml",
        "<popup width=\"100\" height=\"60\" autoclose=\"0\"><probe name=\"wheel\" pos=\"0,0,-0,-0\"/></popup>",
        CRect(400, 300, 500, 360));
    ProbeControl* pProbe = ProbeOf(pPopup, L"wheel");
    ASSERT_NE(pProbe, nullptr);
    // Counts are whole notches of 120 in the delta's size: 60 and -100 give 0, 240 gives 2, and
    // -360 gives 3.
    const struct { short nDelta; UINT nDirection; UINT nCount; } cases[] = {
        { 60, 1, 0 },     // less than a notch upwards: count 0, direction 1
        { -100, 1, 0 },
        { 240, 0, 2 },
        { -360, 1, 3 },
    };
    for (const auto& c : cases) {
        pProbe->m_scrolls.clear();
        // WM_MOUSEWHEEL carries screen coordinates, so (430, 320) is (30, 20) inside the popup at
        // (400, 300), where the full-size probe is.
        const LRESULT lTaken = ::SendMessageW(pPopup->GetSafeHwnd(), WM_MOUSEWHEEL,
            MAKEWPARAM(0, static_cast<WORD>(c.nDelta)), MAKELPARAM(430, 320));
        EXPECT_EQ(lTaken, 1) << "delta " << c.nDelta;
        ASSERT_EQ(pProbe->m_scrolls.size(), 1u) << "delta " << c.nDelta;
        EXPECT_EQ(pProbe->m_scrolls[0], std::make_pair(c.nDirection, c.nCount)) << "delta " << c.nDelta;
    }
    pProbe->m_scrolls.clear();
    // The point (700, 700) lies outside the 100 x 60 popup.
    EXPECT_EQ(::SendMessageW(pPopup->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(700, 700)), 0)
        << "outside every control nothing takes it";
}

TEST_F(PopupWindowTest, KeysGoToTheHoverControlFirstWithTheModifierState)
{
    TestPopup* pPopup = OpenLeftAndRight(L"pop_keys.xml", CRect(600, 300, 800, 360));
    ProbeControl* pLeft = ProbeOf(pPopup, L"left");
    ProbeControl* pRight = ProbeOf(pPopup, L"right");
    ASSERT_TRUE(pLeft && pRight);
    HWND hWnd = pPopup->GetSafeHwnd();

    // The client point (150, 30) falls in the right probe's span of 100 to 199.
    DialogTestKit::MoveTo(hWnd, CPoint(150, 30));
    ASSERT_EQ(pPopup->GetHoverControl(), pRight) << "the mouse over the right probe";
    // A key message whose flags carry a scan code: the controls get the modifiers (none).
    const LPARAM lKey = 0x001F0001;
    ::SendMessageW(hWnd, WM_KEYDOWN, 'S', lKey);
    ASSERT_EQ(pRight->m_keys.size(), 1u);
    EXPECT_EQ(pRight->m_keys[0].nChar, static_cast<UINT>('S'));
    EXPECT_EQ(pRight->m_keys[0].nThird, 0u) << "the modifier state, not the key's flags";
    EXPECT_TRUE(pLeft->m_keys.empty()) << "the hover control took it first";

    // No control takes the key: each is offered it in order, then the popup's hook with the flags.
    pLeft->m_bTakeKeys = pRight->m_bTakeKeys = FALSE;
    pLeft->m_keys.clear();
    pRight->m_keys.clear();
    ::SendMessageW(hWnd, WM_KEYDOWN, 'Q', lKey);
    // Right is offered the key twice, once as hover control and once in the control order; left is
    // offered it once.
    EXPECT_EQ(pRight->m_keys.size(), 2u) << "as hover control, then in the control order";
    EXPECT_EQ(pLeft->m_keys.size(), 1u);
    ASSERT_EQ(pPopup->m_hookKeys.size(), 1u);
    EXPECT_EQ(pPopup->m_hookKeys[0].nChar, static_cast<UINT>('Q'));
    // The hook gets the high word of lKey, 0x1F, where the controls got the modifier state.
    EXPECT_EQ(pPopup->m_hookKeys[0].nThird, 0x1Fu);
}

// A deactivation that comes between the move and the press (the activation events reach
// the popup late) forgets the hover control; the press still finds the control under it.
TEST_F(PopupWindowTest, APressAfterTheHoverWasForgottenReachesTheControlUnderIt)
{
    TestPopup* pPopup = OpenLeftAndRight(L"pop_press.xml", CRect(600, 400, 800, 460));
    ProbeControl* pLeft = ProbeOf(pPopup, L"left");
    ASSERT_NE(pLeft, nullptr);
    HWND hWnd = pPopup->GetSafeHwnd();
    DialogTestKit::MoveTo(hWnd, CPoint(50, 30));
    ASSERT_EQ(pPopup->GetHoverControl(), pLeft);
    ::SendMessageW(hWnd, WM_NCACTIVATE, FALSE, 0);
    ASSERT_EQ(pPopup->GetHoverControl(), nullptr) << "the deactivation forgets the hover control";
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    EXPECT_EQ(pPopup->GetHoverControl(), pLeft) << "the press was lost";
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
}

TEST_F(PopupWindowTest, RadioButtonsInAPopupCheckExclusivelyWithinTheirGroup)
{
    // The popup keeps the default autoclose and is only loaded, never created as a window.
    TestPopup* pPopup = Keep(LoadPopup(L"pop_radio.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<popup width=\"200\" height=\"90\">"
        " <radiobtn name=\"a1\" pos=\"10,10,90,30\" group=\"a\" check=\"true\"/>"
        " <radiobtn name=\"a2\" pos=\"100,10,190,30\" group=\"a\"/>"
        " <radiobtn name=\"b1\" pos=\"10,50,90,70\" group=\"b\" check=\"true\"/>"
        "</popup>"));
    auto radio = [&](const wchar_t* pszName) {
        return static_cast<CDuiRadioButton*>(pPopup->GetControlByName(pszName));
    };
    ASSERT_TRUE(radio(L"a1") && radio(L"a2") && radio(L"b1"));
    // Checking a2 through its attribute rather than a click must still clear a1 in the same group.
    radio(L"a2")->SetAttribute(L"check", L"true", FALSE);
    EXPECT_FALSE(radio(L"a1")->GetCheck()) << "the popup's own list holds the group";
    EXPECT_TRUE(radio(L"a2")->GetCheck());
    EXPECT_TRUE(radio(L"b1")->GetCheck()) << "another group keeps its check";
}
