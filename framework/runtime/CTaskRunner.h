#pragma once
#include "framework/DuiKitApi.h"
#include "framework/runtime/CHandOverWnd.h"
#include "framework/runtime/IBaseTask.h"
#include "platform/Win32.h"
#include <atomic>
#include <functional>
#include <list>
#include <mutex>

// The framework's background worker: runs queued tasks in the order of their priority
// (smaller first, equal ones in the order they came). A task marked for the
// user-interface thread is not run here: the worker hands it to the thread that started
// the runner through a hidden window, and there the runner's UI poster gives it to the
// window that runs it (the main dialog, as WM_USER+3). The worker never touches a window.
// Start and Stop belong to the user-interface thread.
class DUIKIT_API CTaskRunner
{
public:
    // Called on the user-interface thread for each task handed back. It adds its own
    // reference for the receiver (which releases it) and returns FALSE when nobody can take
    // the task; such a task is then released without running.
    typedef std::function<BOOL(DuiKit::IBaseTask* pTask, CTaskRunner* pRunner)> UIPoster;

    // construction
    explicit CTaskRunner(UIPoster fnPostToUI = UIPoster());
    ~CTaskRunner();
    CTaskRunner(const CTaskRunner&) = delete;
    CTaskRunner& operator=(const CTaskRunner&) = delete;

    // operations
    // Starts the worker at the given Windows thread priority; FALSE when one runs already
    // or the thread cannot be made. Tasks queued before run as soon as it starts.
    BOOL Start(int nPriority);
    // Makes this the user-interface thread, and starts the worker at the given priority
    // with the first task queued, from whichever thread queues it: a program that never
    // queues a task never pays for a thread. The hand-over window is made when the first
    // task for this thread is due, in whatever loop the thread runs then. FALSE when a
    // worker runs already.
    BOOL StartOnFirstTask(int nPriority);
    // Queues the task (one reference) and wakes the worker; returns the task's id, 0 for
    // a null task.
    int AddTask(DuiKit::IBaseTask* pTask);
    // Ends the worker, waiting up to dwTimeout ms; every task not yet run is told
    // TASK_STATUS_DROPPED and released. FALSE when no worker runs, or when it still runs
    // after the wait (it is never killed; a later Stop waits for it again).
    BOOL Stop(DWORD dwTimeout);
    // Drops every queued task: TASK_STATUS_DROPPED, then released.
    void ClearTasks();

    // The receiving window's side of WM_USER+3: runs the task with TaskProcess, tells it
    // the outcome and releases the reference the message carried. With no runner the task
    // is only released. Returns TaskProcess's result.
    static BOOL RunPostedTask(DuiKit::IBaseTask* pTask, CTaskRunner* pRunner);

private:
    BOOL PrepareHandOver();
    BOOL StartWorker(int nPriority);
    void StartPendingWorker();
    static unsigned __stdcall ThreadProc(void* pParam);
    void ThreadLoop();
    void InsertByPriority(DuiKit::IBaseTask* pTask);
    DuiKit::IBaseTask* TakeNextTask();
    void HandToUIThread(DuiKit::IBaseTask* pTask);
    static void OnUITaskDue(void* pTarget, WPARAM wParam, LPARAM lParam);
    void RunNextUITask();
    void DropUITasks(bool bNotify);
    static void DropTasks(std::list<DuiKit::IBaseTask*>& tasks, CTaskRunner* pRunner, bool bNotify);

    // state
    std::atomic<LONG> m_nStop { 0 };
    std::atomic<bool> m_bStartPending { false };  // the worker starts with the first task
    int m_nPendingPriority { 0 };
    std::mutex m_mutexStart;                    // one thread starts the worker, and Stop waits for it
    int m_nNextID { 1 };
    HANDLE m_hThread { nullptr };
    HANDLE m_hWakeEvent { nullptr };
    std::list<DuiKit::IBaseTask*> m_lstTask;
    std::list<DuiKit::IBaseTask*> m_lstUITask;  // taken by the worker, waiting for the UI thread
    bool m_bUIPostPending { false };           // a hand-over message is on its way
    std::mutex m_mutexQueue;                    // guards both lists, the id and the pending flag
    CHandOverWnd m_wndHandOver;
    UIPoster m_fnPostToUI;
};
