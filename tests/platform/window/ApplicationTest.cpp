// The application object: AfxWinMain runs InitInstance, the message loop with
// PreTranslateMessage, and ExitInstance.
#include <vector>
#include <gtest/gtest.h>
#include "tests/platform/window/WindowTestSupport.h"

namespace
{
// Records every WM_KEYDOWN the application's message loop offers to PreTranslateMessage and counts
// the ones that get through to OnKeyDown.
class CKeyWatchingWnd : public CWnd
{
public:
    std::vector<UINT> m_keysSeen;
    int m_nKeyDowns { 0 };

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        m_keysSeen.push_back(static_cast<UINT>(pMsg->wParam));
        // Returning TRUE for Escape tells the loop the key is handled, so it goes no further; with
        // 'A' then Escape posted, m_keysSeen holds both keys but m_nKeyDowns ends at 1.
        return pMsg->wParam == VK_ESCAPE;
    }

protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++m_nKeyDowns; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyWatchingWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    explicit CTestApp(bool bRunLoop) : CWinApp(L"測試程式"), m_bRunLoop(bRunLoop) {}

    bool m_bRunLoop;
    bool m_bExited { false };
    CKeyWatchingWnd m_wndMain;

    BOOL InitInstance() override
    {
        // With no loop wanted, failing here lets the first test check that AfxWinMain skips the
        // loop and goes straight to ExitInstance.
        if (!m_bRunLoop)
            return FALSE;
        if (!WindowTest::CreateTopLevel(m_wndMain))
            return FALSE;
        m_pMainWnd = &m_wndMain;
        // Posted messages come out in order, and the quit message posted after them is retrieved
        // only once they are gone, so both keys pass through PreTranslateMessage before the loop
        // ends with code 8.
        m_wndMain.PostMessage(WM_KEYDOWN, 'A', 1);
        m_wndMain.PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        ::PostQuitMessage(8);
        return TRUE;
    }
    int ExitInstance() override
    {
        m_bExited = true;
        // The value 5 marks the path without a loop; the looping path defers to the base, which
        // the second test expects to yield the quit code 8.
        return m_bRunLoop ? CWinApp::ExitInstance() : 5;
    }
};
} // namespace

TEST(Application, InitInstanceFailingSkipsTheLoopAndReturnsExitInstance)
{
    // Both tests need their CTestApp to become the object AfxGetApp returns, as the first test
    // asserts, so they step aside when one already exists.
    if (AfxGetApp())
        GTEST_SKIP() << "another application object exists";
    CTestApp app(false);
    ASSERT_EQ(&app, AfxGetApp());
    EXPECT_EQ(5, AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPTSTR>(L""), SW_SHOW));
    EXPECT_TRUE(app.m_bExited);
    EXPECT_EQ(::GetModuleHandleW(nullptr), AfxGetInstanceHandle());
    EXPECT_EQ(AfxGetInstanceHandle(), AfxGetResourceHandle());
    EXPECT_STREQ(L"測試程式", app.m_pszAppName);
}

TEST(Application, RunPassesKeysThroughPreTranslateMessageUntilQuit)
{
    if (AfxGetApp())
        GTEST_SKIP() << "another application object exists";
    CTestApp app(true);
    EXPECT_EQ(8, AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPTSTR>(L""), SW_SHOW));
    EXPECT_TRUE(app.m_bExited);
    EXPECT_EQ(&app.m_wndMain, AfxGetMainWnd());
    EXPECT_EQ(static_cast<CWinThread*>(&app), AfxGetThread());
    EXPECT_EQ((std::vector<UINT> { 'A', VK_ESCAPE }), app.m_wndMain.m_keysSeen);
    EXPECT_EQ(1, app.m_wndMain.m_nKeyDowns) << "the swallowed key never reaches the window";
    app.m_pMainWnd = nullptr;
}

TEST(Application, ResourceHandleCanBeRedirected)
{
    HINSTANCE hBefore = AfxGetResourceHandle();
    HMODULE hUser = ::GetModuleHandleW(L"user32.dll");
    AfxSetResourceHandle(hUser);
    EXPECT_EQ(hUser, AfxGetResourceHandle());
    // The test expects a null handle to bring back the earlier resource handle rather than store
    // null.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(hBefore, AfxGetResourceHandle());
}
