/*
 * Implements threads on top of _beginthreadex. CreateThread starts ThreadEntry with the object as
 * its parameter; ThreadEntry registers the object in AfxThreadState, runs either the worker
 * function or InitInstance and Run, and finally calls Delete, which frees the object when
 * m_bAutoDelete is set. Run is the message loop: it calls OnIdle while the queue is empty, then
 * PumpMessage, which offers each message to the pre-translate chain before dispatching it.
 * AfxBeginThread wraps creation for worker functions and sets the priority while the thread is
 * still suspended.
 */
#include "platform/CWinThread.h"
#include <process.h>
#include "platform/AfxThreadState.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    // The state's thread pointer is cleared only while it still names this object.
    AfxThreadState* pState = AfxThreadState::Get();
    if (pState->m_pThread == this)
        pState->m_pThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // A thread object whose handle is valid has already been started and is not started again.
    if (m_hThread.IsValid())
        return FALSE;
    unsigned nThreadID = 0;
    // Started suspended so that the handle and id are stored before the thread can end
    // and delete this object.
    const uintptr_t hThread = ::_beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                                               CREATE_SUSPENDED, &nThreadID);
    // _beginthreadex returns 0 on failure; the object then stays without a thread.
    if (!hThread)
        return FALSE;
    m_hThread.Attach(reinterpret_cast<HANDLE>(hThread));
    m_nThreadID = nThreadID;
    // The thread is resumed unless the caller asked for a suspended start.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(reinterpret_cast<HANDLE>(hThread));
    return TRUE;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    auto* pThread = static_cast<CWinThread*>(pParam);
    // Registered before any thread code runs, so AfxGetThread inside InitInstance or the worker
    // function finds this object.
    AfxThreadState::Get()->m_pThread = pThread;
    unsigned nExitCode = 0;
    // A worker function's return value becomes the exit code. Otherwise InitInstance chooses
    // between Run and ExitInstance, as in AfxWinMain.
    if (pThread->m_pfnThreadProc)
        nExitCode = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    else if (pThread->InitInstance())
        nExitCode = static_cast<unsigned>(pThread->Run());
    else
        nExitCode = static_cast<unsigned>(pThread->ExitInstance());
    AfxThreadState::Get()->m_pThread = nullptr;
    // Delete may free pThread. The exit code was saved beforehand, and nothing after this line
    // touches the object.
    pThread->Delete();
    return nExitCode;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

int CWinThread::GetThreadPriority() const
{
    return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    // After WM_QUIT, m_msgCur holds that message, so wParam is the code given to PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    CWnd* pMainWnd = GetMainWnd();
    // With no main window, the walk runs up to the top-level ancestor.
    return CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, pMsg);
}

BOOL CWinThread::PumpMessage()
{
    const BOOL bGot = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    if (bGot <= 0)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG /*lCount*/)
{
    AfxThreadState* pState = AfxThreadState::Get();
    // Temporary wrappers are freed only when no window procedure is on the stack, since a running
    // handler may still hold one.
    if (pState->m_nDispatchDepth == 0)
        pState->DeleteTempObjects();
    // FALSE stops further idle calls until the next message has been pumped.
    return FALSE;
}

int CWinThread::Run()
{
    for (;;)
    {
        LONG lIdleCount = 0;
        MSG msg;
        // Idle work runs only while the queue is empty, with lIdleCount passing 0, 1, 2 and so on.
        // The count restarts after each pumped message.
        while (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(lIdleCount++))
        {
        }
        if (!PumpMessage())
            return ExitInstance();
    }
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    auto* pThread = new CWinThread(pfnThreadProc, pParam);
    // CREATE_SUSPENDED is forced so that the priority is set before the thread runs any code.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        // The thread never started, so the object cannot delete itself and is deleted here.
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

CWinThread* AfxGetThread()
{
    CWinThread* pThread = AfxThreadState::Get()->m_pThread;
    // A thread without a registered object falls back to the application object.
    return pThread ? pThread : AfxGetApp();
}
