/*
 * Implements the application object and the global functions around it. File-local statics hold
 * the application pointer, set by the first CWinApp constructed and cleared by its destructor,
 * plus the instance handle recorded by AfxWinMain and an optional resource handle. AfxWinMain must
 * run after that object is constructed: it stores the startup data, makes the application the main
 * thread's CWinThread, then calls InitApplication, InitInstance and Run. AfxMessageBox and
 * AfxGetMainWnd read the same statics, falling back to the program file's name and the thread's
 * own main window.
 */
#include "platform/CWinApp.h"
#include "platform/AfxThreadState.h"
#include "platform/CCommandLineInfo.h"
#include "platform/CWnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace
{
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;

CString ProgramName()
{
    // If GetModuleFileNameW fails, the zeroed buffer gives an empty name.
    wchar_t szPath[MAX_PATH] {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // Strips the directory, then the extension, in place: C:\Apps\Tool.exe becomes Tool.
    LPWSTR pszName = ::PathFindFileNameW(szPath);
    ::PathRemoveExtensionW(pszName);
    return CString(pszName);
}
} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // Cleared so that CWinThread::Delete never deletes the application object, which the program
    // defines as a global.
    m_bAutoDelete = FALSE;
    if (lpszAppName)
        m_strAppName = lpszAppName;
    // m_pszAppName points into m_strAppName, or stays null so that AfxWinMain fills in the program
    // name.
    m_pszAppName = m_strAppName.IsEmpty() ? nullptr : m_strAppName.GetString();
    // Only the first CWinApp constructed becomes the one AfxGetApp returns.
    if (!g_pApp)
        g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
    // The main thread's handle is the pseudo handle, never closed.
    m_hThread.Detach();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    rCmdInfo.ParseCommandLineText(::GetCommandLineW());
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
    return CWinThread::Run();
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    // The calling thread's CWinThread is asked first, so a thread with its own main window gets
    // that one.
    CWinThread* pThread = AfxThreadState::Get()->m_pThread;
    if (pThread && pThread->m_pMainWnd)
        return pThread->m_pMainWnd;
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (g_hInstance)
        return g_hInstance;
    // Until AfxWinMain records it, the executable's module handle stands in.
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    // A null resource handle, including after AfxSetResourceHandle(nullptr), falls back to the
    // instance handle.
    return g_hResource ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/)
{
    HWND hOwner = ::GetActiveWindow();
    if (!hOwner)
    {
        CWnd* pMainWnd = AfxGetMainWnd();
        hOwner = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    }
    CString strCaption;
    if (g_pApp && g_pApp->m_pszAppName)
        strCaption = g_pApp->m_pszAppName;
    else
        strCaption = ProgramName();
    // A null text shows as an empty message; the help id is ignored.
    return ::MessageBoxW(hOwner, lpszText ? lpszText : L"", strCaption.GetString(), nType);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = g_pApp;
    // Without a global application object, startup ends at once with -1.
    if (!pApp)
        return -1;
    g_hInstance = hInstance;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    // The pseudo handle of the current thread; the destructor lets go of it unclosed.
    pApp->m_hThread.Attach(::GetCurrentThread());
    pApp->m_nThreadID = ::GetCurrentThreadId();
    // From here on, AfxGetThread and AfxGetMainWnd on this thread resolve to the application.
    AfxThreadState::Get()->m_pThread = pApp;
    if (!pApp->m_pszAppName)
    {
        // The static keeps the name alive after AfxWinMain returns, since m_pszAppName only points
        // into it.
        static CString s_strProgramName = ProgramName();
        pApp->m_pszAppName = s_strProgramName.GetString();
    }

    // A failed InitApplication skips InitInstance; either failure returns ExitInstance's code
    // without running the message loop.
    if (!pApp->InitApplication() || !pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
