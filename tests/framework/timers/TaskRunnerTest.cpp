// The task queue and its worker: order by priority, outcomes, stopping, and the hand-back
// of tasks to the user-interface thread.
#include "framework/runtime/CTaskRunner.h"
#include "MessagePump.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tlhelp32.h>
#include <vector>

using DuiKit::IBaseTask;

namespace {

// The message id the main dialog uses to run a handed-over task; TaskWindow answers the same one.
const UINT WM_UI_TASK = WM_USER + 3;

// What the tasks of one test did, written by the worker and the user-interface thread.
struct TaskLog
{
    // Every member takes the mutex because the worker thread and the user-interface thread can
    // write the log at the same time.
    void Processed(int nTag, DWORD dwThread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        vecProcessed.push_back(nTag);
        vecProcessThread.push_back(dwThread);
    }
    void Notified(int nTag, int nStatus, DWORD dwThread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        vecNotified.push_back({ nTag, nStatus });
        vecNotifyThread.push_back(dwThread);
    }
    void Deleted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++nDeleted;
    }
    size_t ProcessedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return vecProcessed.size();
    }
    int DeletedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nDeleted;
    }

    std::mutex mutex;
    std::vector<int> vecProcessed;
    std::vector<DWORD> vecProcessThread;
    std::vector<std::pair<int, int>> vecNotified;  // tag, status
    std::vector<DWORD> vecNotifyThread;
    int nDeleted = 0;
};

// Logs its tag and thread when it runs and when it is notified, and its deletion from the
// destructor; m_bResult is what TaskProcess returns, and so chooses the outcome the notification
// reports.
class RecordingTask final : public IBaseTask
{
public:
    RecordingTask(TaskLog& log, int nTag, int nPriority, BOOL bUIThread = FALSE, BOOL bResult = TRUE)
        : IBaseTask(1, nPriority, bUIThread)
        , m_log(log)
        , m_nTag(nTag)
        , m_bResult(bResult)
    {
    }
    ~RecordingTask() override { m_log.Deleted(); }

    // The optional events let a test learn that the worker has entered this task and then hold the
    // worker here until go is set.
    BOOL TaskProcess(CTaskRunner*) override
    {
        if (m_hStarted)
            ::SetEvent(m_hStarted);
        if (m_hGo)
            ::WaitForSingleObject(m_hGo, INFINITE);
        m_log.Processed(m_nTag, ::GetCurrentThreadId());
        return m_bResult;
    }
    void TaskNotify(CTaskRunner*, int nStatus) override { m_log.Notified(m_nTag, nStatus, ::GetCurrentThreadId()); }

    HANDLE m_hStarted = nullptr;  // set when TaskProcess begins
    HANDLE m_hGo = nullptr;       // TaskProcess waits for it

private:
    TaskLog& m_log;
    int m_nTag;
    BOOL m_bResult;
};

// An event handle owned by the test.
class TestEvent
{
public:
    // Manual-reset and unset at first, so once the event is set every later WaitFor succeeds at
    // once.
    TestEvent() : m_hEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TestEvent() { ::CloseHandle(m_hEvent); }
    operator HANDLE() const { return m_hEvent; }
    bool WaitFor(DWORD dwTimeout) const { return ::WaitForSingleObject(m_hEvent, dwTimeout) == WAIT_OBJECT_0; }

private:
    HANDLE m_hEvent;
};

// Stands for the main dialog: runs WM_USER+3 as the dialog does.
class TaskWindow
{
public:
    // On a second construction RegisterClassExW fails because the class already exists, but
    // CreateWindowExW still finds the class by name and the window is made.
    TaskWindow()
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TaskWindow::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TaskRunnerTestWindow";
        ::RegisterClassExW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~TaskWindow() { Destroy(); }
    // Sets the handle to null after destroying, so an explicit Destroy followed by the destructor
    // destroys the window only once.
    void Destroy()
    {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The runner's UI poster aimed at this window (gone once it is destroyed).
    CTaskRunner::UIPoster Poster() const
    {
        // The lambda keeps only the handle, not the TaskWindow, so after Destroy the IsWindow
        // check refuses the task rather than sending to a dead window.
        const HWND hWnd = m_hWnd;
        return [hWnd](IBaseTask* pTask, CTaskRunner* pRunner) -> BOOL {
            if (!::IsWindow(hWnd))
                return FALSE;
            // A reference is taken for the message before the send; SendMessageW from the worker
            // blocks until this window's thread has handled the message.
            pTask->AddRef();
            ::SendMessageW(hWnd, WM_UI_TASK, reinterpret_cast<WPARAM>(pTask), reinterpret_cast<LPARAM>(pRunner));
            return TRUE;
        };
    }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        // Unpacks the task and runner from wParam and lParam, the way the poster packed them.
        if (nMessage == WM_UI_TASK)
            return CTaskRunner::RunPostedTask(reinterpret_cast<IBaseTask*>(wParam), reinterpret_cast<CTaskRunner*>(lParam));
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

// Queued behind the tasks of a test with a greater priority value: once it has run, the
// worker has dealt with every task before it.
RecordingTask* MakeMarker(TaskLog& log, TestEvent& done)
{
    // Priority 1000 is above every other priority in these tests, so the marker runs only after
    // the tasks queued before it; its start event tells the test the worker got that far.
    RecordingTask* pMarker = new RecordingTask(log, 99, 1000);
    pMarker->m_hStarted = done;
    return pMarker;
}

} // namespace

TEST(TaskRunner, RunsTasksInOrderOfPriority)
{
    TaskLog log;
    CTaskRunner runner;
    // Queued before the worker takes any: 5, 1, 5 (second), 0.
    for (auto task : { std::make_pair(1, 5), std::make_pair(2, 1), std::make_pair(3, 5), std::make_pair(4, 0) })
        runner.AddTask(new RecordingTask(log, task.first, task.second));
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));

    TestEvent done;
    runner.AddTask(MakeMarker(log, done));
    ASSERT_TRUE(done.WaitFor(5000));
    EXPECT_TRUE(runner.Stop(INFINITE));

    const std::vector<int> vecExpected { 4, 2, 1, 3, 99 };
    EXPECT_EQ(vecExpected, log.vecProcessed);
    // All five tasks, the marker included, are deleted once they have run.
    EXPECT_EQ(5, log.nDeleted);
}

TEST(TaskRunner, IdsStartAtOneAndRestartAfterStop)
{
    TaskLog log;
    CTaskRunner runner;
    // A null task gets id 0; counting starts at 1 only for real tasks, and a Stop resets it, so
    // the third task gets id 1 again.
    EXPECT_EQ(0, runner.AddTask(nullptr));
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(runner.Start(THREAD_PRIORITY_NORMAL)) << "a second worker was started";

    EXPECT_EQ(1, runner.AddTask(new RecordingTask(log, 1, 0)));
    EXPECT_EQ(2, runner.AddTask(new RecordingTask(log, 2, 0)));
    EXPECT_TRUE(runner.Stop(INFINITE));
    EXPECT_FALSE(runner.Stop(INFINITE)) << "stopping a stopped runner succeeded";

    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(1, runner.AddTask(new RecordingTask(log, 3, 0)));
    EXPECT_TRUE(runner.Stop(INFINITE));
    EXPECT_EQ(3, log.DeletedCount());
}

TEST(TaskRunner, NotifyTellsTheOutcomeOnTheWorker)
{
    struct Case { BOOL bResult; int nStatus; };
    // The value TaskProcess returns picks the status: TRUE gives TASK_STATUS_DONE and FALSE gives
    // TASK_STATUS_FAILED, and the first notification is the task's own because the marker is
    // queued after it.
    for (const Case& c : { Case { TRUE, DuiKit::TASK_STATUS_DONE }, Case { FALSE, DuiKit::TASK_STATUS_FAILED } }) {
        TaskLog log;
        CTaskRunner runner;
        ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
        runner.AddTask(new RecordingTask(log, 1, 0, FALSE, c.bResult));
        TestEvent done;
        runner.AddTask(MakeMarker(log, done));
        ASSERT_TRUE(done.WaitFor(5000));
        ASSERT_TRUE(runner.Stop(INFINITE));

        ASSERT_FALSE(log.vecNotified.empty());
        EXPECT_EQ(std::make_pair(1, c.nStatus), log.vecNotified[0]);
        EXPECT_NE(::GetCurrentThreadId(), log.vecProcessThread[0]) << "a worker task ran on the caller's thread";
    }
}

TEST(TaskRunner, StopDropsQueuedTasksWithStatusTwo)
{
    TaskLog log;
    CTaskRunner runner;
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
    TestEvent started, go;
    RecordingTask* pBusy = new RecordingTask(log, 1, 0);
    pBusy->m_hStarted = started;
    pBusy->m_hGo = go;
    runner.AddTask(pBusy);
    // Once started is set the worker is inside task 1 and waiting on go, so tasks 2 to 4 can only
    // sit in the queue.
    ASSERT_TRUE(started.WaitFor(5000));
    for (int nTag = 2; nTag <= 4; ++nTag)
        runner.AddTask(new RecordingTask(log, nTag, 0));

    // The worker is busy: a short wait gives up but drops what is queued.
    EXPECT_FALSE(runner.Stop(50));
    // The Stop that timed out has still dropped and deleted the three queued tasks, while task 1
    // is left running.
    EXPECT_EQ(3, log.DeletedCount());
    ::SetEvent(go);
    // After go is set, a second Stop waits for task 1 to finish; task 1 is notified after the
    // three dropped tasks, which got status 2.
    EXPECT_TRUE(runner.Stop(INFINITE));

    const std::vector<std::pair<int, int>> vecExpected { { 2, 2 }, { 3, 2 }, { 4, 2 }, { 1, 3 } };
    EXPECT_EQ(vecExpected, log.vecNotified);
    EXPECT_EQ(std::vector<int> { 1 }, log.vecProcessed);
    EXPECT_EQ(4, log.nDeleted);
}

TEST(TaskRunner, UITasksRunAndAreNotifiedOnTheUIThread)
{
    TaskLog log;
    TaskWindow window;
    ASSERT_NE(nullptr, window.GetSafeHwnd());
    // Tasks flagged for the user-interface thread reach this window through the poster, so they
    // run only while this thread pumps messages.
    CTaskRunner runner(window.Poster());
    runner.AddTask(new RecordingTask(log, 1, 3, TRUE));
    runner.AddTask(new RecordingTask(log, 2, 1, TRUE));
    runner.AddTask(new RecordingTask(log, 3, 2, TRUE, FALSE));
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));

    ASSERT_TRUE(MessagePump::RunUntil([&] { return log.DeletedCount() == 3; }, 5000))
        << "the tasks for the user-interface thread were not run and released";
    const DWORD dwThread = ::GetCurrentThreadId();
    // Priorities 3, 1 and 2 give the run order 2, 3, 1; each task is notified right after its run,
    // and task 3 reports a different status because it returns FALSE.
    EXPECT_EQ((std::vector<int> { 2, 3, 1 }), log.vecProcessed);
    EXPECT_EQ((std::vector<std::pair<int, int>> { { 2, 3 }, { 3, 1 }, { 1, 3 } }), log.vecNotified);
    EXPECT_EQ(std::vector<DWORD>(3, dwThread), log.vecProcessThread);
    EXPECT_EQ(std::vector<DWORD>(3, dwThread), log.vecNotifyThread);
    EXPECT_TRUE(runner.Stop(INFINITE));
}

TEST(TaskRunner, UITasksWhoseWindowIsGoneAreReleasedUnrun)
{
    TaskLog log;
    TaskWindow window;
    CTaskRunner runner(window.Poster());
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
    for (int nTag = 1; nTag <= 3; ++nTag)
        runner.AddTask(new RecordingTask(log, nTag, 0, TRUE));
    TestEvent done;
    runner.AddTask(MakeMarker(log, done));
    ASSERT_TRUE(done.WaitFor(5000));  // the three wait for this thread now

    // The window is destroyed before this thread pumps, so the poster's IsWindow check refuses the
    // three waiting tasks; they are deleted unrun and not notified, and only the marker is logged.
    window.Destroy();
    ASSERT_TRUE(MessagePump::RunUntil([&] { return log.DeletedCount() == 4; }, 5000))
        << "tasks whose window is gone were kept";
    EXPECT_EQ(std::vector<int> { 99 }, log.vecProcessed);
    EXPECT_EQ(1u, log.vecNotified.size()) << "a task that never ran was notified as if it had";
    EXPECT_TRUE(runner.Stop(INFINITE));
}

TEST(TaskRunner, StopReleasesTasksWaitingForTheUIThread)
{
    TaskLog log;
    TaskWindow window;
    {
        CTaskRunner runner(window.Poster());
        ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
        runner.AddTask(new RecordingTask(log, 1, 0, TRUE));
        runner.AddTask(new RecordingTask(log, 2, 0, TRUE));
        TestEvent done;
        runner.AddTask(MakeMarker(log, done));
        ASSERT_TRUE(done.WaitFor(5000));

        // Stopping while the two tasks still wait for this thread drops them with status 2 and
        // deletes them, along with the marker that has already run.
        EXPECT_TRUE(runner.Stop(INFINITE));
        EXPECT_EQ(3, log.DeletedCount());
    }
    MessagePump::RunQueued();  // a hand-over message left in the queue finds nothing to run
    EXPECT_EQ(std::vector<int> { 99 }, log.vecProcessed);
    const std::vector<std::pair<int, int>> vecExpected { { 99, 3 }, { 1, 2 }, { 2, 2 } };
    EXPECT_EQ(vecExpected, log.vecNotified);
}

TEST(TaskRunner, DestructorDropsTasksOfARunnerNeverStarted)
{
    TaskLog log;
    {
        // A runner that is never started still notifies its tasks with status 2 and deletes them
        // when it is destroyed, those for the user-interface thread included.
        CTaskRunner runner;
        runner.AddTask(new RecordingTask(log, 1, 0));
        runner.AddTask(new RecordingTask(log, 2, 0, TRUE));
    }
    EXPECT_TRUE(log.vecProcessed.empty());
    EXPECT_EQ((std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 2 } }), log.vecNotified);
    EXPECT_EQ(2, log.nDeleted);
}

namespace {

size_t ThreadsOfThisProcess()
{
    size_t nThreads = 0;
    // Counts the threads of every process in a snapshot but keeps only this process's own; it is
    // used to show that no worker exists before the first task.
    const HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Thread32First(hSnapshot, &entry); bMore; bMore = ::Thread32Next(hSnapshot, &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
            ++nThreads;
    }
    ::CloseHandle(hSnapshot);
    return nThreads;
}

} // namespace

TEST(TaskRunner, AWorkerStartedByTheFirstTaskRunsItFromWhicheverThreadQueuedIt)
{
    const struct {
        const char* pszCase;
        bool bQueuedByAnotherThread;
        BOOL bUIThreadTask;
    } cases[] = {
        { "a worker's task queued on this thread", false, FALSE },
        { "a worker's task queued by another thread", true, FALSE },
        { "a task for this thread queued by another thread", true, TRUE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        TaskLog log;
        TaskWindow window;
        CTaskRunner runner(window.Poster());
        const size_t nThreadsBefore = ThreadsOfThisProcess();
        // StartOnFirstTask succeeds without making a thread; the worker may appear only when the
        // first AddTask comes.
        ASSERT_TRUE(runner.StartOnFirstTask(THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(nThreadsBefore, ThreadsOfThisProcess()) << "a thread was started with no task to run";

        RecordingTask* pTask = new RecordingTask(log, 1, 0, c.bUIThreadTask);
        if (c.bQueuedByAnotherThread)
            std::thread([&runner, pTask] { runner.AddTask(pTask); }).join();
        else
            runner.AddTask(pTask);
        ASSERT_TRUE(MessagePump::RunUntil([&] { return log.DeletedCount() == 1; }, 5000)) << "the first task never ran";
        ASSERT_EQ(std::vector<int> { 1 }, log.vecProcessed);
        // A task for the user-interface thread must run on this thread, and a worker's task must
        // run on another one.
        EXPECT_EQ(c.bUIThreadTask, log.vecProcessThread[0] == ::GetCurrentThreadId())
            << "the task ran on the wrong thread";
        // Stop succeeding shows that the worker made by the first task belongs to the runner and
        // can be stopped like one started by Start.
        EXPECT_TRUE(runner.Stop(INFINITE)) << "the worker the task started is not the runner's";
    }
}

namespace {

// The hand-over windows that this thread owns (message-only windows of the runner's class).
size_t HandOverWindowsOfThisThread()
{
    size_t nWindows = 0;
    // Walks the message-only windows of the runner's hand-over class and keeps those whose
    // creating thread is this one.
    for (HWND hWnd = ::FindWindowExW(HWND_MESSAGE, nullptr, L"DuiKitHandOverWnd", nullptr); hWnd;
         hWnd = ::FindWindowExW(HWND_MESSAGE, hWnd, L"DuiKitHandOverWnd", nullptr)) {
        if (::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId())
            ++nWindows;
    }
    return nWindows;
}

// The loop this thread sits in when the first task for it is queued: this test's own, or
// one of the system's modal loops, which drop thread messages unhandled.
enum class Loop { Own, MessageBox, Menu };

// One run of a loop: a thread timer queues the first task from inside the loop, and the
// task ends the loop when it runs there. The timer ends the loop after ten seconds without
// the task, so that a lost task fails the case instead of hanging the program.
struct LoopRun
{
    // fnQueue queues the first task and fnEnd ends the loop under test; bInLoop keeps ticks
    // outside the loop from doing anything, bQueued makes the queueing happen once, and dwStart is
    // where the ten-second limit is measured from.
    std::function<void()> fnQueue;
    std::function<void()> fnEnd;
    bool bInLoop = false;
    bool bQueued = false;
    bool bEnded = false;
    bool bTimedOut = false;
    DWORD dwStart = 0;
};
// Global because a thread timer's callback gets no user data; it is set only while a loop is
// running.
LoopRun* g_pLoopRun = nullptr;

// The thread timer is dispatched by whichever loop this thread is in, the modal ones too; the
// first tick inside the loop queues the task, and later ticks only watch the limit.
void CALLBACK OnLoopTick(HWND, UINT, UINT_PTR, DWORD)
{
    LoopRun& run = *g_pLoopRun;
    if (!run.bInLoop || run.bEnded)
        return;
    if (!run.bQueued) {
        run.bQueued = true;
        run.fnQueue();
    } else if (::GetTickCount() - run.dwStart > 10000) {
        run.bTimedOut = true;
        run.fnEnd();
    }
}

BOOL CALLBACK EndMessageBoxOfThisThread(HWND hWnd, LPARAM)
{
    WCHAR szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    // #32770 is the system's dialog class, which message boxes use; IDOK closes the box, and TRUE
    // goes on through the thread's other windows.
    if (std::wstring(szClass) == L"#32770")
        ::PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Ends the loop of the run when it runs on the user-interface thread.
class LoopEndingTask final : public IBaseTask
{
public:
    explicit LoopEndingTask(TaskLog& log) : IBaseTask(1, 0, TRUE), m_log(log) {}
    ~LoopEndingTask() override { m_log.Deleted(); }
    BOOL TaskProcess(CTaskRunner*) override
    {
        // Logs tag 1 only when it runs while the loop is active, so the later check for {1} proves
        // it ran inside the loop and not after it.
        m_log.Processed(g_pLoopRun->bInLoop ? 1 : 0, ::GetCurrentThreadId());
        g_pLoopRun->fnEnd();
        return TRUE;
    }
    void TaskNotify(CTaskRunner*, int nStatus) override { m_log.Notified(1, nStatus, ::GetCurrentThreadId()); }

private:
    TaskLog& m_log;
};

} // namespace

TEST(TaskRunner, TheFirstTaskForThisThreadRunsInWhicheverLoopTheThreadSitsIn)
{
    const struct {
        const char* pszCase;
        Loop loop;
        bool bQueuedByAnotherThread;
        bool bWindowBefore;   // a window of the program exists before the first task
    } cases[] = {
        { "this thread's own loop, queued on this thread", Loop::Own, false, false },
        { "this thread's own loop, queued by another thread", Loop::Own, true, false },
        { "this thread's own loop, queued by another thread after a window was made", Loop::Own, true, true },
        { "a message box, queued on this thread", Loop::MessageBox, false, false },
        { "a message box, queued by another thread", Loop::MessageBox, true, false },
        { "a message box, queued by another thread after a window was made", Loop::MessageBox, true, true },
        { "a menu's loop, queued by another thread", Loop::Menu, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        TaskLog log;
        std::unique_ptr<TaskWindow> pWindow;
        // The menu case always needs a window, because TrackPopupMenu needs an owner.
        if (c.bWindowBefore || c.loop == Loop::Menu) {
            pWindow.reset(new TaskWindow);
            ASSERT_NE(nullptr, pWindow->GetSafeHwnd());
        }
        // The task is run where the poster is called, as when no dialog is there to take it.
        CTaskRunner runner([](IBaseTask* pTask, CTaskRunner* pRunner) -> BOOL {
            pTask->AddRef();
            CTaskRunner::RunPostedTask(pTask, pRunner);
            return TRUE;
        });
        // The count is taken first so that the hand-over window this thread makes for the runner
        // can be told apart from any that already exist.
        const size_t nWindowsBefore = HandOverWindowsOfThisThread();
        ASSERT_TRUE(runner.StartOnFirstTask(THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(nWindowsBefore, HandOverWindowsOfThisThread()) << "a hand-over window was made with no task due";

        LoopRun run;
        std::thread queuer;
        // The queuing thread is not joined here, because this code runs inside a timer tick and
        // the loop must keep pumping; it is joined after the loop ends.
        run.fnQueue = [&] {
            LoopEndingTask* pTask = new LoopEndingTask(log);
            if (c.bQueuedByAnotherThread)
                queuer = std::thread([&runner, pTask] { runner.AddTask(pTask); });
            else
                runner.AddTask(pTask);
        };
        switch (c.loop) {
        case Loop::Own: run.fnEnd = [&run] { run.bEnded = true; }; break;
        case Loop::MessageBox:
            // Posting IDOK to the message box ends MessageBoxW; bEnded stops any further ticks
            // from acting.
            run.fnEnd = [&run] {
                run.bEnded = true;
                ::EnumThreadWindows(::GetCurrentThreadId(), &EndMessageBoxOfThisThread, 0);
            };
            break;
        case Loop::Menu: run.fnEnd = [&run] { run.bEnded = true; ::EndMenu(); }; break;
        }
        g_pLoopRun = &run;
        // A thread timer with no window, so that MessageBoxW's and the menu's own loops dispatch
        // it as well as this test's loop.
        const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 10, &OnLoopTick);
        ASSERT_NE(0u, nTimer);
        run.dwStart = ::GetTickCount();
        run.bInLoop = true;
        switch (c.loop) {
        // The 15-second limit is longer than the tick's 10-second limit, so a lost task shows as
        // bTimedOut rather than as this wait running out.
        case Loop::Own: MessagePump::RunUntil([&run] { return run.bEnded; }, 15000); break;
        case Loop::MessageBox: ::MessageBoxW(nullptr, L"task test", L"task test", MB_OK); break;
        case Loop::Menu: {
            HMENU hMenu = ::CreatePopupMenu();
            ::AppendMenuW(hMenu, MF_STRING, 1, L"item");
            ::TrackPopupMenu(hMenu, TPM_RETURNCMD, 0, 0, 0, pWindow->GetSafeHwnd(), nullptr);
            ::DestroyMenu(hMenu);
            break;
        }
        }
        // Cleared before the timer is killed, so a tick still queued does nothing.
        run.bInLoop = false;
        ::KillTimer(nullptr, nTimer);
        if (queuer.joinable())
            queuer.join();
        g_pLoopRun = nullptr;

        EXPECT_FALSE(run.bTimedOut) << "the task never reached this thread's loop";
        ASSERT_TRUE(MessagePump::RunUntil([&] { return log.DeletedCount() == 1; }, 5000)) << "the task was never released";
        ASSERT_EQ(std::vector<int> { 1 }, log.vecProcessed) << "the task did not run inside the loop";
        EXPECT_EQ(::GetCurrentThreadId(), log.vecProcessThread[0]) << "the task ran on the wrong thread";
        // Handing a task to this thread made exactly one hand-over window here, and Stop must
        // remove it again.
        EXPECT_EQ(nWindowsBefore + 1, HandOverWindowsOfThisThread());
        EXPECT_TRUE(runner.Stop(INFINITE));
        EXPECT_EQ(nWindowsBefore, HandOverWindowsOfThisThread()) << "the hand-over window outlived its runner";
    }
}
