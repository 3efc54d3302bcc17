#pragma once
// A thread of the program. A worker runs one function (AfxBeginThread); a thread object
// with m_bAutoDelete set deletes itself when its thread ends, so its pointer must not be
// used after that unless m_bAutoDelete was cleared (create it suspended, clear the flag,
// then ResumeThread). The object owns the thread handle and closes it when deleted.
#include "platform/CCmdTarget.h"
#include "platform/CHandle.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

class PLATFORM_API CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)

public:
    // construction
    CWinThread() = default;
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;
    // Starts the thread (CREATE_SUSPENDED leaves it waiting for ResumeThread).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    // attributes
    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority() const;
    BOOL SetThreadPriority(int nPriority);
    virtual CWnd* GetMainWnd();

    // operations
    DWORD ResumeThread();
    DWORD SuspendThread();

    // overridables
    virtual BOOL InitInstance();
    // The thread's message loop: returns ExitInstance's result after WM_QUIT.
    virtual int Run();
    virtual int ExitInstance();
    // Offers a message to PreTranslateMessage of its window and parents, up to the main
    // window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // Idle work; the base frees the temporary wrappers. Returns TRUE to be called again.
    virtual BOOL OnIdle(LONG lCount);
    virtual void Delete();

    // state
    CHandle m_hThread;
    DWORD m_nThreadID { 0 };
    BOOL m_bAutoDelete { TRUE };
    CWnd* m_pMainWnd { nullptr };

protected:
    static unsigned __stdcall ThreadEntry(void* pThread);

    AFX_THREADPROC m_pfnThreadProc { nullptr };
    LPVOID m_pThreadParams { nullptr };
    MSG m_msgCur {};
};

PLATFORM_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                        int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                        DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The CWinThread of the calling thread (the application object on the main thread).
PLATFORM_API CWinThread* AfxGetThread();
