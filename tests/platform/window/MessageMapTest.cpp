// Message maps: real messages reach the typed handlers of the right class.
#include <gtest/gtest.h>
#include "tests/platform/window/WindowTestSupport.h"

namespace
{
const UINT WM_TEST_SUM = WM_APP + 1;
const UINT WM_TEST_BASE_ONLY = WM_APP + 2;
const UINT ID_TEST_COMMAND = 4001;
const UINT ID_TEST_NOTIFIER = 4002;
// Registered during static initialisation; the same string gives the same ID within a session, and
// 0 would mean failure, which the registered-message test asserts against.
const UINT g_nRegisteredMsg = ::RegisterWindowMessageW(L"DuiPlatformTest.Registered");

class CBaseTestWnd : public CWnd
{
    DECLARE_DYNAMIC(CBaseTestWnd)

public:
    CString m_strCreateTitle;
    // Starts at 99, and the other fields at -1 or -1000, values these tests never send, so a test
    // can tell whether a handler ran.
    UINT m_nSizeType { 99 };
    int m_cxBase { -1 };
    UINT m_nButtonFlags { 0 };
    CPoint m_ptButton { -1000, -1000 };
    short m_zDelta { 0 };
    UINT m_nKey { 0 };
    UINT m_nRepeat { 0 };
    int m_nCommands { 0 };
    UINT m_nNotifyCode { 0 };

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        // Copies the title while WM_CREATE is handled, before Create returns.
        m_strCreateTitle = lpCreateStruct->lpszName;
        return CWnd::OnCreate(lpCreateStruct);
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        m_nSizeType = nType;
        m_cxBase = cx;
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        m_nButtonFlags = nFlags;
        m_ptButton = point;
    }
    afx_msg BOOL OnMouseWheel(UINT, short zDelta, CPoint)
    {
        m_zDelta = zDelta;
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT)
    {
        m_nKey = nChar;
        m_nRepeat = nRepCnt;
    }
    // The derived class maps the same message to OnProduct, so for 6 and 7 the window answers 42,
    // not 13.
    afx_msg LRESULT OnSum(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
    afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) { return 77; }
    // For wParam 5 this gives 15.
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) * 3; }
    afx_msg void OnTestCommand() { ++m_nCommands; }
    afx_msg void OnTestNotify(NMHDR* pHeader, LRESULT* pResult)
    {
        // The value left in *pResult is what SendMessage returns for WM_NOTIFY, 5 here.
        m_nNotifyCode = pHeader->code;
        *pResult = 5;
    }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CBaseTestWnd, CWnd)

BEGIN_MESSAGE_MAP(CBaseTestWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_TEST_SUM, OnSum)
    ON_MESSAGE(WM_TEST_BASE_ONLY, OnBaseOnly)
    ON_REGISTERED_MESSAGE(g_nRegisteredMsg, OnRegistered)
    ON_COMMAND(ID_TEST_COMMAND, OnTestCommand)
    ON_NOTIFY(NM_CLICK, ID_TEST_NOTIFIER, OnTestNotify)
END_MESSAGE_MAP()

// Overrides two of its base's entries and inherits the rest.
class CDerivedTestWnd : public CBaseTestWnd
{
    DECLARE_DYNAMIC(CDerivedTestWnd)

public:
    int m_cxDerived { -1 };
    int m_cyDerived { -1 };

protected:
    // Replaces the base's OnSize entry and calls CWnd::OnSize directly, so the base handler never
    // runs and m_cxBase stays -1.
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        m_cxDerived = cx;
        m_cyDerived = cy;
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg LRESULT OnProduct(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) * lParam; }
    // Answers 11 for command ID 1 and hands any other ID to the default procedure; ID_TEST_COMMAND
    // still reaches the base's ON_COMMAND entry, as the tests expect.
    afx_msg LRESULT OnAnyCommand(WPARAM wParam, LPARAM) { return LOWORD(wParam) == 1 ? 11 : Default(); }

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CDerivedTestWnd, CBaseTestWnd)

BEGIN_MESSAGE_MAP(CDerivedTestWnd, CBaseTestWnd)
    ON_WM_SIZE()
    ON_MESSAGE(WM_TEST_SUM, OnProduct)
    ON_MESSAGE(WM_COMMAND, OnAnyCommand)
END_MESSAGE_MAP()

// A child that paints its own background when its parent is asked for it.
class CReflectingChild : public CWnd
{
public:
    // A gray stock brush, so nothing here needs deleting.
    HBRUSH m_hBrush { reinterpret_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)) };
    UINT m_nCtlColor { 99 };
    bool m_bAnswer { true };

protected:
    // Reached through the reflected control-colour message; returning null declines, leaving the
    // parent's default handling to answer.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        m_nCtlColor = nCtlColor;
        pDC->SetTextColor(RGB(1, 2, 3));
        return m_bAnswer ? m_hBrush : nullptr;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CParentWithOwnCtlColor : public CWnd
{
public:
    // Records the child wrapper whose colours were asked for.
    CWnd* m_pAskedFor { nullptr };

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        m_pAskedFor = pWnd;
        return reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWithOwnCtlColor, CWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class MessageMap : public ::testing::Test
{
protected:
    // Creating the window in SetUp means WM_CREATE and the first WM_SIZE have reached m_wnd before
    // each test body runs.
    void SetUp() override { ASSERT_TRUE(WindowTest::CreateTopLevel(m_wnd, L"標題 map")); }

    CDerivedTestWnd m_wnd;
};
} // namespace

TEST_F(MessageMap, CreateReachesTheHandlerBeforeCreateReturns)
{
    EXPECT_EQ(CString(L"標題 map"), m_wnd.m_strCreateTitle);
}

TEST_F(MessageMap, DerivedEntryOverridesTheBaseEntry)
{
    m_wnd.MoveWindow(0, 0, 250, 150);
    EXPECT_GT(m_wnd.m_cxDerived, 0);
    EXPECT_GT(m_wnd.m_cyDerived, 0);
    EXPECT_EQ(-1, m_wnd.m_cxBase) << "the base's OnSize entry must be hidden by the derived one";
    // OnProduct wins over OnSum: 6 times 7 is 42, where the base would give 13.
    EXPECT_EQ(6 * 7, m_wnd.SendMessage(WM_TEST_SUM, 6, 7));
}

TEST_F(MessageMap, BaseEntriesStillServeTheDerivedClass)
{
    EXPECT_EQ(77, m_wnd.SendMessage(WM_TEST_BASE_ONLY));
    // The low word of lParam is the repeat count, so OnKeyDown receives 3.
    m_wnd.SendMessage(WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E));
    EXPECT_EQ(static_cast<UINT>('A'), m_wnd.m_nKey);
    EXPECT_EQ(3u, m_wnd.m_nRepeat);
}

TEST_F(MessageMap, MouseHandlersGetSignedClientCoordinates)
{
    // -5 is stored as the word 0xFFFB; the handler must sign-extend it to give a point left of the
    // client area.
    m_wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(static_cast<WORD>(-5), 40));
    EXPECT_EQ(static_cast<UINT>(MK_LBUTTON | MK_SHIFT), m_wnd.m_nButtonFlags);
    EXPECT_EQ(CPoint(-5, 40), m_wnd.m_ptButton);

    // -240 is two notches of 120 toward the user, packed into the high word of wParam.
    const LRESULT lResult = m_wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(100, 100));
    EXPECT_EQ(-240, m_wnd.m_zDelta);
    EXPECT_EQ(TRUE, lResult) << "the wheel handler's answer is the message result";
}

TEST_F(MessageMap, RegisteredMessageReachesItsHandler)
{
    ASSERT_NE(0u, g_nRegisteredMsg);
    EXPECT_EQ(15, m_wnd.SendMessage(g_nRegisteredMsg, 5));
}

TEST_F(MessageMap, OnMessageForWmCommandGetsWhatNoCommandEntryTakes)
{
    // ID 1 has no ON_COMMAND entry, so the ON_MESSAGE(WM_COMMAND) entry answers 11.
    EXPECT_EQ(11, m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0));
    // ID_TEST_COMMAND is taken by its ON_COMMAND entry, which counts the command, and the message
    // returns 0.
    EXPECT_EQ(0, m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND, BN_CLICKED), 0));
    EXPECT_EQ(1, m_wnd.m_nCommands);
}

TEST_F(MessageMap, CommandAndNotifyReachTheirHandlersByControlId)
{
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND, BN_CLICKED), 0);
    // No entry matches this ID, so the count stays at 1.
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND + 1, BN_CLICKED), 0);
    EXPECT_EQ(1, m_wnd.m_nCommands);

    // The NM_CLICK entry matches on the notifier's ID; with a different idFrom below it does not
    // match and the result is 0.
    NMHDR header { m_wnd.m_hWnd, ID_TEST_NOTIFIER, static_cast<UINT>(NM_CLICK) };
    EXPECT_EQ(5, m_wnd.SendMessage(WM_NOTIFY, ID_TEST_NOTIFIER, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(static_cast<UINT>(NM_CLICK), m_wnd.m_nNotifyCode);
    header.idFrom = ID_TEST_NOTIFIER + 1;
    EXPECT_EQ(0, m_wnd.SendMessage(WM_NOTIFY, ID_TEST_NOTIFIER + 1, reinterpret_cast<LPARAM>(&header)));
}

TEST_F(MessageMap, UnmappedMessagesGetTheDefaultProcedure)
{
    // WM_GETTEXTLENGTH has no entry, so the default procedure answers with the title's length, 6
    // UTF-16 units for the title set in SetUp.
    EXPECT_EQ(static_cast<LRESULT>(::lstrlenW(L"標題 map")), m_wnd.SendMessage(WM_GETTEXTLENGTH));
    CString strTitle;
    m_wnd.GetWindowText(strTitle);
    EXPECT_EQ(CString(L"標題 map"), strTitle);
}

TEST_F(MessageMap, ClassNamesComeFromTheRuntimeClasses)
{
    EXPECT_STREQ("CDerivedTestWnd", m_wnd.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(m_wnd.IsKindOf(RUNTIME_CLASS(CBaseTestWnd)));
    EXPECT_TRUE(m_wnd.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(m_wnd.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(m_wnd.IsKindOf(RUNTIME_CLASS(CDialog)));
    // A null runtime class matches nothing.
    EXPECT_FALSE(m_wnd.IsKindOf(nullptr));
    EXPECT_STREQ("CDialog", RUNTIME_CLASS(CDialog)->m_lpszClassName);
    EXPECT_STREQ("CWnd", RUNTIME_CLASS(CDialog)->GetBaseClass()->m_lpszClassName);
}

TEST(ReflectedCtlColor, ChildAnswersForItsParent)
{
    CWnd parent;
    ASSERT_TRUE(WindowTest::CreateTopLevel(parent));
    CReflectingChild child;
    // Created as a child of parent, so a WM_CTLCOLORSTATIC sent to parent with the child's handle
    // can be reflected to it.
    ASSERT_TRUE(child.Create(L"STATIC", L"text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 100));

    // The same DC goes to the parent as wParam and is read back afterwards, showing the child's
    // SetTextColor acted on it.
    HDC hDC = ::GetDC(child.m_hWnd);
    const LRESULT lResult = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                                               reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(reinterpret_cast<LRESULT>(child.m_hBrush), lResult);
    EXPECT_EQ(static_cast<UINT>(CTLCOLOR_STATIC), child.m_nCtlColor);
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(hDC)) << "the child must draw on the parent's device context";

    // A child that declines leaves the message to the parent's default handling.
    child.m_bAnswer = false;
    const LRESULT lDefault = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                                                reinterpret_cast<LPARAM>(child.m_hWnd));
    // The parent has no handler of its own, so the default procedure supplies a brush other than
    // the child's gray one.
    EXPECT_NE(reinterpret_cast<LRESULT>(child.m_hBrush), lDefault);
    ::ReleaseDC(child.m_hWnd, hDC);
}

TEST(ReflectedCtlColor, ParentsOwnHandlerComesFirst)
{
    CParentWithOwnCtlColor parent;
    ASSERT_TRUE(WindowTest::CreateTopLevel(parent));
    CReflectingChild child;
    // Created without WS_VISIBLE; visibility plays no part in which handler answers.
    ASSERT_TRUE(child.Create(L"STATIC", L"text", WS_CHILD, CRect(0, 0, 50, 20), &parent, 100));
    HDC hDC = ::GetDC(child.m_hWnd);
    const LRESULT lResult = parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hDC),
                                               reinterpret_cast<LPARAM>(child.m_hWnd));
    ::ReleaseDC(child.m_hWnd, hDC);
    EXPECT_EQ(reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH)), lResult);
    EXPECT_EQ(&child, parent.m_pAskedFor);
    // Still 99: the parent's ON_WM_CTLCOLOR handled the message, so it was never reflected to the
    // child.
    EXPECT_EQ(99u, child.m_nCtlColor);
}
