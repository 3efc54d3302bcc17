// Dialogs from the in-memory template: the modal loop, its result, the owner, and the
// keys that PreTranslateMessage sees first.
#include <vector>
#include <gtest/gtest.h>
#include "tests/platform/window/WindowTestSupport.h"

namespace
{
// The template ID that SetUpTestSuite and the modeless test register with an empty
// CDialogTemplate; any other ID is unknown, as the 4711 case shows.
const UINT IDD_DUI = 102;
// Private message that makes the dialog record its owner's state and end with wParam as the
// result.
const UINT WM_TEST_END = WM_APP + 20;
const UINT_PTR ID_TEST_TIMER = 9;

// What a test dialog does once its window is up.
struct DialogScript
{
    std::vector<MSG> posted;   // posted to the dialog in order (hwnd filled in)
    UINT nTimerMs { 0 };       // > 0: ends the dialog from its timer with nTimerResult
    int nTimerResult { 0 };
    // When true, PreTranslateMessage reports Escape as handled, so the dialog never acts on it.
    bool bSwallowEscape { false };
    int nEndInInit { 0 };      // non-zero: EndDialog with it inside OnInitDialog
};

class CTestDialog : public CDialog
{
    DECLARE_DYNAMIC(CTestDialog)

public:
    explicit CTestDialog(const DialogScript& script, CWnd* pParent = nullptr)
        : CDialog(IDD_DUI, pParent), m_script(script)
    {
    }

    std::vector<UINT> m_keysSeen;     // WM_KEYDOWN keys PreTranslateMessage saw
    int m_nCancels { 0 };
    int m_nOKs { 0 };
    bool m_bInitialised { false };
    BOOL m_bOwnerEnabledInLoop { TRUE };
    HWND m_hWndOwnerSeen { nullptr };

protected:
    // EndDialog runs before anything is posted, so with nEndInInit set the loop is skipped and the
    // posted messages stay in the queue for the test to drain.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bInitialised = true;
        if (m_script.nEndInInit)
            EndDialog(m_script.nEndInInit);
        // Posting rather than sending means each message is handled by the modal loop once
        // initialisation is over, in the order given.
        for (const MSG& msg : m_script.posted)
            PostMessage(msg.message, msg.wParam, msg.lParam);
        if (m_script.nTimerMs)
            SetTimer(ID_TEST_TIMER, m_script.nTimerMs);
        return TRUE;
    }
    // Every key is recorded before the base sees it; the base's handling is what turns Enter and
    // Escape into OnOK and OnCancel in the key test.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
        {
            m_keysSeen.push_back(static_cast<UINT>(pMsg->wParam));
            if (m_script.bSwallowEscape && pMsg->wParam == VK_ESCAPE)
                return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnOK() override
    {
        ++m_nOKs;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancels;
        CDialog::OnCancel();
    }
    // Runs inside the modal loop, so it captures whether the owner is disabled while the dialog is
    // up; with no owner it records TRUE, meaning nothing was disabled.
    afx_msg LRESULT OnTestEnd(WPARAM wParam, LPARAM)
    {
        m_hWndOwnerSeen = ::GetWindow(m_hWnd, GW_OWNER);
        m_bOwnerEnabledInLoop = m_hWndOwnerSeen ? ::IsWindowEnabled(m_hWndOwnerSeen) : TRUE;
        EndDialog(static_cast<int>(wParam));
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        if (nIDEvent != ID_TEST_TIMER)
            return;
        // Killing the timer first keeps a second tick from calling EndDialog again before the loop
        // exits.
        KillTimer(ID_TEST_TIMER);
        EndDialog(m_script.nTimerResult);
    }

    DECLARE_MESSAGE_MAP()

private:
    DialogScript m_script;
};

IMPLEMENT_DYNAMIC(CTestDialog, CDialog)

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_MESSAGE(WM_TEST_END, OnTestEnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

MSG Posted(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
{
    // Leaves hwnd zero; OnInitDialog posts to the dialog's own window and uses only message,
    // wParam and lParam.
    MSG msg {};
    msg.message = nMessage;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

class ModalDialog : public ::testing::Test
{
protected:
    // Registers once for the whole suite so every DoModal below finds IDD_DUI.
    static void SetUpTestSuite() { CDialogTemplate::Register(IDD_DUI, CDialogTemplate()); }
};
} // namespace

TEST_F(ModalDialog, ReturnsTheCodeGivenToEndDialogFromAPostedMessage)
{
    DialogScript script;
    script.posted.push_back(Posted(WM_TEST_END, 6));
    CTestDialog dlg(script);
    // Captured before DoModal to show the window exists only for the length of the modal call.
    HWND hWndBefore = dlg.m_hWnd;
    EXPECT_EQ(6, dlg.DoModal());
    EXPECT_EQ(nullptr, hWndBefore);
    EXPECT_TRUE(dlg.m_bInitialised);
    EXPECT_EQ(nullptr, dlg.m_hWnd) << "the window is destroyed when the loop ends";
    EXPECT_EQ(6, dlg.GetModalResult());
}

TEST_F(ModalDialog, ReturnsTheCodeGivenToEndDialogFromATimer)
{
    DialogScript script;
    script.nTimerMs = 20;
    script.nTimerResult = 1234;
    CTestDialog dlg(script);
    EXPECT_EQ(1234, dlg.DoModal());
}

TEST_F(ModalDialog, EndDialogDuringInitialisationSkipsTheLoop)
{
    DialogScript script;
    script.nEndInInit = 4;
    script.posted.push_back(Posted(WM_TEST_END, 99));
    CTestDialog dlg(script);
    // The result 4 comes from OnInitDialog's EndDialog; the 99 posted afterwards is never
    // dispatched.
    EXPECT_EQ(4, dlg.DoModal());
    // The message posted during initialisation was never handled by the loop; drop it.
    MSG msg;
    // Draining keeps the stale WM_TEST_END from reaching a later test's loop.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

TEST_F(ModalDialog, TemplateGivesAnEmptyCaptionedPopup)
{
    const CDialogTemplate dialogTemplate;
    // Reads the template as words in the extended dialog template layout: version and signature,
    // help ID, extended style, style, control count, then x, y, width and height.
    const auto* pHeader = reinterpret_cast<const WORD*>(dialogTemplate.GetTemplate());
    EXPECT_EQ(1, pHeader[0]);
    EXPECT_EQ(0xFFFF, pHeader[1]);
    // Each 32-bit field is stored low word first, hence MAKELONG(low, high).
    const DWORD dwExStyle = MAKELONG(pHeader[4], pHeader[5]);
    const DWORD dwStyle = MAKELONG(pHeader[6], pHeader[7]);
    EXPECT_EQ(0x90C000C0u, dwStyle);
    EXPECT_EQ(0x40000u, dwExStyle);
    EXPECT_EQ(0, pHeader[8]) << "no controls";
    EXPECT_EQ(320, pHeader[11]);
    EXPECT_EQ(200, pHeader[12]);
}

TEST_F(ModalDialog, DisablesTheOwnerWhileRunningAndEnablesItAfterwards)
{
    CWnd owner;
    ASSERT_TRUE(WindowTest::CreateTopLevel(owner));
    owner.ShowWindow(SW_SHOW);
    DialogScript script;
    script.posted.push_back(Posted(WM_TEST_END, 3));
    CTestDialog dlg(script, &owner);
    EXPECT_EQ(3, dlg.DoModal());
    EXPECT_EQ(owner.m_hWnd, dlg.m_hWndOwnerSeen);
    // Captured inside the loop: the owner was disabled while the dialog ran and is enabled again
    // once DoModal returns.
    EXPECT_FALSE(dlg.m_bOwnerEnabledInLoop);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(ModalDialog, DesktopAsParentIsNoOwnerAndStaysEnabled)
{
    DialogScript script;
    script.posted.push_back(Posted(WM_TEST_END, 2));
    // The desktop passed as parent is not made the owner, so GW_OWNER gives null and nothing is
    // disabled.
    CTestDialog dlg(script, CWnd::FromHandle(::GetDesktopWindow()));
    EXPECT_EQ(2, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWndOwnerSeen);
    EXPECT_TRUE(::IsWindowEnabled(::GetDesktopWindow()));
}

TEST_F(ModalDialog, EscapeAndEnterEndTheDialogAsCancelAndOK)
{
    DialogScript escape;
    escape.posted.push_back(Posted(WM_KEYDOWN, VK_ESCAPE, 1));
    CTestDialog dlgEscape(escape);
    EXPECT_EQ(IDCANCEL, dlgEscape.DoModal());
    EXPECT_EQ(1, dlgEscape.m_nCancels);

    DialogScript enter;
    enter.posted.push_back(Posted(WM_KEYDOWN, VK_RETURN, 1));
    CTestDialog dlgEnter(enter);
    EXPECT_EQ(IDOK, dlgEnter.DoModal());
    EXPECT_EQ(1, dlgEnter.m_nOKs);
}

TEST_F(ModalDialog, CloseGoesThroughOnCancel)
{
    DialogScript script;
    script.posted.push_back(Posted(WM_CLOSE));
    CTestDialog dlg(script);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(1, dlg.m_nCancels);
}

TEST_F(ModalDialog, PreTranslateMessageSeesKeysFirstAndCanSwallowThem)
{
    DialogScript script;
    script.bSwallowEscape = true;
    script.posted.push_back(Posted(WM_KEYDOWN, 'Q', 1));
    script.posted.push_back(Posted(WM_KEYDOWN, VK_ESCAPE, 1));
    script.posted.push_back(Posted(WM_TEST_END, 55));
    CTestDialog dlg(script);
    EXPECT_EQ(55, dlg.DoModal()) << "a swallowed Esc must not end the dialog";
    EXPECT_EQ(0, dlg.m_nCancels);
    // Both keys appear in order, showing PreTranslateMessage sees Escape even though it then stops
    // it.
    EXPECT_EQ((std::vector<UINT> { 'Q', VK_ESCAPE }), dlg.m_keysSeen);
}

TEST_F(ModalDialog, QuitMessageEndsTheLoopAndIsPostedAgain)
{
    DialogScript script;
    script.posted.push_back(Posted(WM_QUIT, 17));
    CTestDialog dlg(script);
    // WM_QUIT posted to a window still arrives as the thread's quit message.
    EXPECT_EQ(-1, dlg.DoModal());
    MSG msg {};
    // The test expects the loop to put the quit message back with its code 17 so an outer loop
    // still ends.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(17u, msg.wParam);
}

TEST_F(ModalDialog, UnknownTemplateFailsWithoutAWindow)
{
    CDialog unknown(4711);
    // 4711 was never registered, so DoModal fails with -1 and creates no window.
    EXPECT_EQ(-1, unknown.DoModal());
    EXPECT_EQ(nullptr, unknown.m_hWnd);
}

TEST(ModelessDialog, RunsItsOwnLoopUntilEndDialog)
{
    // Registered here as well because this test is outside the ModalDialog suite and cannot rely
    // on its setup.
    CDialogTemplate::Register(IDD_DUI, CDialogTemplate());
    DialogScript script;
    CTestDialog dlg(script);
    ASSERT_TRUE(dlg.Create(IDD_DUI));
    EXPECT_TRUE(dlg.m_bInitialised);
    EXPECT_TRUE(dlg.IsWindowVisible()) << "the template is visible";
    EXPECT_STREQ("CTestDialog", dlg.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));

    dlg.PostMessage(WM_TEST_END, 9);
    // RunModalLoop returns the EndDialog code but leaves the window alive, which is why
    // DestroyWindow is still needed at the end.
    EXPECT_EQ(9, dlg.RunModalLoop());
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd)) << "a modeless dialog outlives its loop";
    EXPECT_FALSE(dlg.IsWindowVisible()) << "EndDialog hides a modeless dialog";
    EXPECT_TRUE(dlg.DestroyWindow());
}
