#include "app/CWorkerThread.h"
#include "framework/runtime/DuiSystem.h"

CWorkerThread::~CWorkerThread()
{
    if (m_pThread)
        StopAndWait(0);
}

BOOL CWorkerThread::Start(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
{
    if (m_pThread || !pfnThreadProc)
        return FALSE;
    // Suspended first so that the object outlives its thread: it is deleted here, after
    // the thread has ended, never by the thread itself.
    CWinThread* pThread = AfxBeginThread(pfnThreadProc, pParam, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!pThread)
        return FALSE;
    pThread->m_bAutoDelete = FALSE;
    pThread->ResumeThread();
    m_pThread = pThread;
    return TRUE;
}

BOOL CWorkerThread::WaitEnd(DWORD dwTimeout)
{
    if (!m_pThread)
        return TRUE;
    const BOOL bEnded = ::WaitForSingleObject(m_pThread->m_hThread, dwTimeout) == WAIT_OBJECT_0;
    Forget(bEnded);
    return bEnded;
}

BOOL CWorkerThread::StopAndWait(DWORD dwTimeout)
{
    if (!m_pThread)
        return TRUE;
    if (m_pfnRequestStop)
        m_pfnRequestStop();
    return WaitEnd(dwTimeout);
}

void CWorkerThread::Forget(BOOL bEnded)
{
    CWinThread* pThread = m_pThread;
    m_pThread = nullptr;
    if (bEnded) {
        delete pThread;
        return;
    }
    // The thread still calls into its object when it ends: the object is left to it.
    if (m_pfnRequestStop)
        m_pfnRequestStop();
    DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"%s thread %u is still running; it is left to end by itself",
        m_strName.GetString(), static_cast<unsigned>(pThread->m_nThreadID));
}
