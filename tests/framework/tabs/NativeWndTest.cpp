/*
 * Checks how the native-window control hosts an ordinary child window inside a tab page: it moves
 * the window to the control's rectangle, shows and hides it with the page and the panels around
 * it, and destroys the window and deletes the window object it was handed. CountedWnd and the
 * global counters record deletions and WM_CHAR messages, and SetUp resets them, because they are
 * shared by every test in the file. CreateChild registers a small window class whose procedure
 * counts characters, and NewWindow wraps one of its windows in a CountedWnd for SetNativeWnd.
 * WindowPlace reads a window's position back in its parent's client coordinates so it can be
 * compared with control rectangles.
 */
#include "PanelTestKit.h"
#include "framework/controls/CDuiNativeWnd.h"
#include "framework/controls/CDuiTabCtrl.h"
#include <gtest/gtest.h>
#include <functional>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// Counts CountedWnd destructor calls, so a test can tell whether the control deleted its object
// never, once or twice.
int g_nDeleted = 0;
int g_nChars = 0;
WPARAM g_lastChar = 0;

// A window object of a module: counts how often it is deleted.
class CountedWnd : public CWnd
{
public:
    ~CountedWnd() override { ++g_nDeleted; }
};

LRESULT CALLBACK ChildProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Each WM_CHAR is counted and its character kept, which lets the key test see which keys the
    // control passes on to the window.
    if (nMessage == WM_CHAR) {
        ++g_nChars;
        g_lastChar = wParam;
        return 1;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

HWND CreateChild(HWND hParent)
{
    // The class is registered only once per process; if registration fails the atom stays 0 and
    // the next call tries again.
    static ATOM s_atom = 0;
    if (!s_atom) {
        WNDCLASSW wc {};
        wc.lpfnWndProc = &ChildProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NativeWndTestChild";
        s_atom = ::RegisterClassW(&wc);
    }
    return ::CreateWindowExW(0, L"NativeWndTestChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hParent, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
}

// The native control sits in the first page of a tab strip, at (20, 50) to (220, 150).
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"420\" height=\"320\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
    L"<tabctrl name=\"tabs\" pos=\"10,10,-10,-10\" tab-height=\"30\" item-width=\"80\">"
    L" <tab name=\"view\" title=\"View\" pos=\"0,30,-0,-0\"><nativewnd name=\"native\" pos=\"10,10,210,110\"/></tab>"
    L" <tab name=\"other\" title=\"Other\" pos=\"0,30,-0,-0\"/>"
    L"</tabctrl></body></dlg>";

class NativeWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        g_nDeleted = 0;
        g_nChars = 0;
        m_pDialog = CreateDialogFromXml(kDialogXml);
        ASSERT_NE(m_pDialog, nullptr);
        m_hWnd = m_pDialog->GetSafeHwnd();
        m_pTabs = dynamic_cast<CDuiTabCtrl*>(m_pDialog->GetControl(CString(L"tabs")));
        m_pNative = dynamic_cast<CDuiNativeWnd*>(m_pDialog->GetControl(CString(L"native")));
        ASSERT_NE(m_pTabs, nullptr);
        ASSERT_NE(m_pNative, nullptr);
    }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    // A window object that owns a fresh child window of the dialog.
    CountedWnd* NewWindow()
    {
        // Ownership passes to the control once SetNativeWnd accepts the object; the tests then
        // count on the control to delete it and never delete it themselves.
        CountedWnd* pWnd = new CountedWnd;
        pWnd->Attach(CreateChild(m_hWnd));
        return pWnd;
    }

    static CRect WindowPlace(HWND hWnd)
    {
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    CDlgBase* m_pDialog { nullptr };
    HWND m_hWnd { nullptr };
    CDuiTabCtrl* m_pTabs { nullptr };
    CDuiNativeWnd* m_pNative { nullptr };
};

TEST_F(NativeWndTest, WindowFollowsItsControlsPlaceAndPage)
{
    CountedWnd* pWnd = NewWindow();
    const HWND hChild = pWnd->GetSafeHwnd();
    ASSERT_TRUE(m_pNative->SetNativeWnd(pWnd));
    EXPECT_EQ(WindowPlace(hChild), CRect(20, 50, 220, 150));
    // The window's visibility is set from the control's, which is visible because the first page
    // is selected.
    m_pNative->SetControlWndVisible(m_pNative->IsControlVisible());
    EXPECT_TRUE(::IsWindowVisible(hChild));

    // x = 10 + 80 + 30 is inside the second item, whose page has no native control, so selecting
    // it hides the first page and the child window with it.
    DialogTestKit::Click(m_hWnd, CPoint(10 + 80 + 30, 25));
    ASSERT_EQ(m_pTabs->GetSelectItem(), 1);
    EXPECT_FALSE(::IsWindowVisible(hChild)) << "hidden with its page";
    DialogTestKit::ClickAt(m_hWnd, CPoint(10 + 30, 25));
    EXPECT_TRUE(::IsWindowVisible(hChild)) << "shown with its page";

    // Moving the control moves the window to the same rectangle, because both are in the dialog's
    // client coordinates.
    m_pNative->SetRect(CRect(30, 60, 130, 100));
    EXPECT_EQ(WindowPlace(hChild), CRect(30, 60, 130, 100));
}

TEST_F(NativeWndTest, ControlDestroysItsWindowAndDeletesItsObjectOnce)
{
    CountedWnd* pWnd = NewWindow();
    const HWND hChild = pWnd->GetSafeHwnd();
    ASSERT_TRUE(m_pNative->SetNativeWnd(pWnd));
    // Handing over the pointer it already holds must neither destroy the window nor delete the
    // object, which the next two checks confirm.
    EXPECT_TRUE(m_pNative->SetNativeWnd(pWnd)) << "attaching the same window again keeps it";
    EXPECT_TRUE(::IsWindow(hChild));
    EXPECT_EQ(g_nDeleted, 0);

    // Deleting the page takes its controls with it, and the native control destroys the window and
    // deletes its object exactly once.
    m_pTabs->DeleteItem(CString(L"view"));
    EXPECT_FALSE(::IsWindow(hChild));
    EXPECT_EQ(g_nDeleted, 1);
}

TEST_F(NativeWndTest, AWindowDestroyedFirstIsNotDestroyedAgain)
{
    CountedWnd* pWnd = NewWindow();
    const HWND hChild = pWnd->GetSafeHwnd();
    ASSERT_TRUE(m_pNative->SetNativeWnd(pWnd));
    ::DestroyWindow(hChild);
    // The window is already gone, so the move has nothing to act on; the test only requires that
    // this goes through quietly.
    m_pNative->SetRect(CRect(0, 0, 50, 50));   // nothing to move
    m_pTabs->DeleteItem(CString(L"view"));
    // The object is still deleted once, even though its window was destroyed outside the control.
    EXPECT_EQ(g_nDeleted, 1);
}

TEST_F(NativeWndTest, AttachingASecondWindowDestroysTheFirst)
{
    CountedWnd* pFirst = NewWindow();
    const HWND hFirst = pFirst->GetSafeHwnd();
    ASSERT_TRUE(m_pNative->SetNativeWnd(pFirst));
    const HWND hSecond = CreateChild(m_hWnd);
    // Attaching by handle replaces the first window: it is destroyed and its object deleted, and
    // GetNativeWnd then returns null because the new window came without an object.
    ASSERT_TRUE(m_pNative->SetNativeHWnd(hSecond));
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_EQ(g_nDeleted, 1);
    EXPECT_EQ(m_pNative->GetNativeWnd(), nullptr);
    EXPECT_EQ(WindowPlace(hSecond), CRect(20, 50, 220, 150));
    EXPECT_FALSE(m_pNative->SetNativeHWnd(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0))))
        << "a handle that is no window";
}

TEST_F(NativeWndTest, EnterAndEscapeReachTheWindowButTabDoesNot)
{
    ASSERT_TRUE(m_pNative->SetNativeHWnd(CreateChild(m_hWnd)));
    const struct
    {
        UINT nKey;
        BOOL bHandled;
    } cases[] = { { VK_RETURN, TRUE }, { VK_ESCAPE, TRUE }, { VK_TAB, FALSE }, { 'A', FALSE } };
    for (const auto& c : cases) {
        g_nChars = 0;
        // The count is read straight after the call, with no message pump in between, so the
        // character has to reach the window during the call; Enter and Escape are handled and
        // passed on, while Tab and 'A' are neither.
        EXPECT_EQ(m_pNative->OnControlKeyDown(c.nKey, 1, 0), c.bHandled) << c.nKey;
        EXPECT_EQ(g_nChars, c.bHandled ? 1 : 0) << c.nKey;
    }
}

// A native window shows only while its control is visible up through every parent: asked
// to show inside a hidden panel it stays hidden, and it follows each panel around it.
TEST_F(NativeWndTest, WindowInAHiddenPanelShowsOnlyWithEveryPanelAroundIt)
{
    const wchar_t kHiddenXml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 L"<dlg width=\"320\" height=\"240\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                                 L"<div name=\"outer\" pos=\"10,10,300,220\" show=\"0\">"
                                 L" <div name=\"inner\" pos=\"0,0,-0,-0\">"
                                 L"  <nativewnd name=\"hidden.native\" pos=\"10,10,110,60\"/></div></div>"
                                 L"</body></dlg>";
    // This dialog is separate from the fixture's, so TearDown does not see it and the test
    // destroys it itself at the end.
    CDlgBase* pDialog = CreateDialogFromXml(kHiddenXml);
    ASSERT_NE(pDialog, nullptr);
    CControlBase* pOuter = pDialog->GetControl(CString(L"outer"));
    CControlBase* pInner = pDialog->GetControl(CString(L"inner"));
    auto* pNative = dynamic_cast<CDuiNativeWnd*>(pDialog->GetControl(CString(L"hidden.native")));
    ASSERT_TRUE(pOuter && pInner && pNative);
    const HWND hChild = CreateChild(pDialog->GetSafeHwnd());
    ASSERT_TRUE(::IsWindowVisible(hChild)) << "the child is made visible, as a module makes its view";

    const struct
    {
        const char* pszStep;
        std::function<void()> fnStep;
        bool bShown;
    } steps[] = {
        { "attached inside the hidden panel", [&] { pNative->SetNativeHWnd(hChild); }, false },
        { "asked to show itself", [&] { pNative->SetControlWndVisible(TRUE); }, false },
        { "the outer panel shows", [&] { pOuter->SetVisible(TRUE); }, true },
        { "the inner panel hides", [&] { pInner->SetVisible(FALSE); }, false },
        { "asked to show in the hidden inner panel", [&] { pNative->SetControlWndVisible(TRUE); }, false },
        { "the inner panel shows again", [&] { pInner->SetVisible(TRUE); }, true },
        { "the outer panel hides again", [&] { pOuter->SetVisible(FALSE); }, false },
    };
    // The steps run in order and each one depends on the state the previous steps left behind;
    // after each step the window's actual visibility is compared with the expected value.
    for (const auto& step : steps) {
        step.fnStep();
        EXPECT_EQ(::IsWindowVisible(hChild) != FALSE, step.bShown) << step.pszStep;
    }
    DestroyDialog(pDialog);
    EXPECT_FALSE(::IsWindow(hChild)) << "the control destroys the window it was given";
}

} // namespace
