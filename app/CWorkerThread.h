#pragma once
// One background thread of the program (the dump sender, the connection probe), owned
// by the application. A thread is asked to stop (through the stop request its module
// offers) and waited for within a bound; it is never terminated, since it may hold a
// lock (the heap's, the log's, libcurl's) that the rest of the program still needs.
// A thread still running when its owner lets go of it is logged and left alone: its
// object is not deleted under it.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CWinThread.h"

class CWorkerThread
{
public:
    typedef void (*PFN_REQUEST_STOP)();

    // construction
    explicit CWorkerThread(LPCTSTR lpszName) : m_strName(lpszName) {}
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // attributes
    BOOL IsStarted() const { return m_pThread != nullptr; }
    CWinThread* GetThread() const { return m_pThread; }
    void SetStopRequest(PFN_REQUEST_STOP pfnRequestStop) { m_pfnRequestStop = pfnRequestStop; }

    // operations
    // Starts the function on a thread of its own; FALSE when one runs already or the
    // thread cannot be made.
    BOOL Start(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    // Waits up to the time-out for the end; TRUE when it ended (the thread is forgotten).
    // When it still runs it is asked to stop, logged, and forgotten all the same.
    BOOL WaitEnd(DWORD dwTimeout);
    // Asks the thread to stop, then WaitEnd.
    BOOL StopAndWait(DWORD dwTimeout);

private:
    void Forget(BOOL bEnded);

    // state
    CString m_strName;
    CWinThread* m_pThread { nullptr };      // owned while it can be deleted safely
    PFN_REQUEST_STOP m_pfnRequestStop { nullptr };
};
