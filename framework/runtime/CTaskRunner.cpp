#include "framework/runtime/CTaskRunner.h"
#include <iterator>
#include <process.h>

using DuiKit::IBaseTask;

// construction

CTaskRunner::CTaskRunner(UIPoster fnPostToUI)
    : m_fnPostToUI(std::move(fnPostToUI))
{
    m_hWakeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CTaskRunner::~CTaskRunner()
{
    Stop(INFINITE);
    ClearTasks();
    DropUITasks(true);
    m_wndHandOver.Destroy();
    if (m_hWakeEvent)
        ::CloseHandle(m_hWakeEvent);
}

// operations

BOOL CTaskRunner::Start(int nPriority)
{
    std::lock_guard<std::mutex> lock(m_mutexStart);
    if (m_hThread || !PrepareHandOver())
        return FALSE;
    m_bStartPending = false;
    return StartWorker(nPriority);
}

BOOL CTaskRunner::StartOnFirstTask(int nPriority)
{
    {
        std::lock_guard<std::mutex> lock(m_mutexStart);
        if (m_hThread || !PrepareHandOver())
            return FALSE;
        m_nPendingPriority = nPriority;
        m_bStartPending = true;
    }
    // Tasks queued before wait for no further task.
    bool bQueued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        bQueued = !m_lstTask.empty();
    }
    if (bQueued)
        StartPendingWorker();
    return TRUE;
}

// The window belongs to this (the user-interface) thread. It is made when the first task
// is handed over, not here: a program whose tasks all stay on the worker never pays for it.
BOOL CTaskRunner::PrepareHandOver()
{
    if (!m_hWakeEvent)
        return FALSE;
    return m_wndHandOver.Prepare(&CTaskRunner::OnUITaskDue, this);
}

// Called with m_mutexStart held.
BOOL CTaskRunner::StartWorker(int nPriority)
{
    m_nStop = 0;
    const uintptr_t hThread = ::_beginthreadex(nullptr, 0, &CTaskRunner::ThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (hThread == 0)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(hThread);
    ::SetThreadPriority(m_hThread, nPriority);
    ::ResumeThread(m_hThread);
    return TRUE;
}

void CTaskRunner::StartPendingWorker()
{
    std::lock_guard<std::mutex> lock(m_mutexStart);
    if (!m_bStartPending || m_hThread)
        return;
    m_bStartPending = false;
    StartWorker(m_nPendingPriority);
}

int CTaskRunner::AddTask(IBaseTask* pTask)
{
    if (!pTask)
        return 0;
    int nID = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        pTask->AddRef();
        nID = m_nNextID++;
        pTask->m_nID = nID;
        InsertByPriority(pTask);
    }
    // Also without a worker: the event stays set and the worker starts on the queue.
    ::SetEvent(m_hWakeEvent);
    if (m_bStartPending)
        StartPendingWorker();
    return nID;
}

BOOL CTaskRunner::Stop(DWORD dwTimeout)
{
    {
        // A worker being started by a first task is waited for, not missed.
        std::lock_guard<std::mutex> lock(m_mutexStart);
        if (m_bStartPending) {
            m_bStartPending = false;
            m_wndHandOver.Destroy();
        }
    }
    if (!m_hThread)
        return FALSE;
    m_nStop = 1;
    ::SetEvent(m_hWakeEvent);
    if (::WaitForSingleObject(m_hThread, dwTimeout) != WAIT_OBJECT_0) {
        // Still busy with a task: nothing more is run, but the thread is left to end itself.
        ClearTasks();
        return FALSE;
    }
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    ClearTasks();
    DropUITasks(true);
    m_wndHandOver.Destroy();
    m_nStop = 0;
    std::lock_guard<std::mutex> lock(m_mutexQueue);
    m_nNextID = 1;
    return TRUE;
}

void CTaskRunner::ClearTasks()
{
    std::list<IBaseTask*> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        tasks.swap(m_lstTask);
    }
    DropTasks(tasks, this, true);
}

BOOL CTaskRunner::RunPostedTask(IBaseTask* pTask, CTaskRunner* pRunner)
{
    if (!pTask)
        return FALSE;
    BOOL bResult = FALSE;
    if (pRunner) {
        bResult = pTask->TaskProcess(pRunner);
        pTask->TaskNotify(pRunner, bResult ? DuiKit::TASK_STATUS_DONE : DuiKit::TASK_STATUS_FAILED);
    }
    pTask->Release();
    return bResult;
}

// the worker

unsigned __stdcall CTaskRunner::ThreadProc(void* pParam)
{
    static_cast<CTaskRunner*>(pParam)->ThreadLoop();
    return 0;
}

void CTaskRunner::ThreadLoop()
{
    while (m_nStop == 0) {
        ::WaitForSingleObject(m_hWakeEvent, INFINITE);
        // One wake-up may stand for several tasks: empty the queue before waiting again.
        while (m_nStop == 0) {
            IBaseTask* pTask = TakeNextTask();
            if (!pTask)
                break;
            if (pTask->IsUIThreadTask()) {
                HandToUIThread(pTask);
            } else {
                const BOOL bResult = pTask->TaskProcess(this);
                pTask->TaskNotify(this, bResult ? DuiKit::TASK_STATUS_DONE : DuiKit::TASK_STATUS_FAILED);
            }
            pTask->Release();
        }
    }
}

void CTaskRunner::InsertByPriority(IBaseTask* pTask)
{
    // From the tail towards the head past every task of a greater value: the queue stays
    // sorted and equal priorities keep their order of arrival.
    auto it = m_lstTask.end();
    while (it != m_lstTask.begin()) {
        auto itPrev = std::prev(it);
        if ((*itPrev)->GetPriority() <= pTask->GetPriority())
            break;
        it = itPrev;
    }
    m_lstTask.insert(it, pTask);
}

IBaseTask* CTaskRunner::TakeNextTask()
{
    std::lock_guard<std::mutex> lock(m_mutexQueue);
    if (m_lstTask.empty())
        return nullptr;
    IBaseTask* pTask = m_lstTask.front();
    m_lstTask.pop_front();
    return pTask;
}

// hand-over to the user-interface thread

void CTaskRunner::HandToUIThread(IBaseTask* pTask)
{
    bool bPost = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        pTask->AddRef();  // the waiting list's reference
        m_lstUITask.push_back(pTask);
        bPost = !m_bUIPostPending;
        m_bUIPostPending = true;
    }
    // One message at a time: the user-interface thread asks for the next one itself.
    if (bPost && !m_wndHandOver.PostLazily(0, 0))
        DropUITasks(false);  // nobody would ever come for them
}

void CTaskRunner::OnUITaskDue(void* pTarget, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    static_cast<CTaskRunner*>(pTarget)->RunNextUITask();
}

void CTaskRunner::RunNextUITask()
{
    IBaseTask* pTask = nullptr;
    bool bMore = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        if (!m_lstUITask.empty()) {
            pTask = m_lstUITask.front();
            m_lstUITask.pop_front();
        }
        bMore = !m_lstUITask.empty();
        m_bUIPostPending = bMore;
    }
    // Ask for the next task before running this one: a task may run a modal loop, and the
    // ones behind it must not wait for that loop to end.
    if (bMore && !m_wndHandOver.PostLazily(0, 0))
        DropUITasks(false);
    if (!pTask)
        return;
    // The task may end this runner (and the poster with it): call a copy, and touch
    // nothing of this object afterwards.
    UIPoster fnPostToUI = m_fnPostToUI;
    CTaskRunner* pRunner = this;
    if (fnPostToUI)
        fnPostToUI(pTask, pRunner);
    pTask->Release();  // the waiting list's reference; the receiver released its own
}

void CTaskRunner::DropUITasks(bool bNotify)
{
    std::list<IBaseTask*> tasks;
    {
        std::lock_guard<std::mutex> lock(m_mutexQueue);
        tasks.swap(m_lstUITask);
        m_bUIPostPending = false;
    }
    DropTasks(tasks, this, bNotify);
}

void CTaskRunner::DropTasks(std::list<IBaseTask*>& tasks, CTaskRunner* pRunner, bool bNotify)
{
    for (IBaseTask* pTask : tasks) {
        if (bNotify)
            pTask->TaskNotify(pRunner, DuiKit::TASK_STATUS_DROPPED);
        pTask->Release();
    }
    tasks.clear();
}
