// Worker threads: AfxBeginThread runs the function, and the thread object deletes itself
// when asked to.
#include "MessagePump.h"
#include <atomic>
#include <gtest/gtest.h>
#include "platform/Platform.h"

namespace
{
// Shared between the test and the worker. The counters are atomic because the worker writes them
// on its own thread while the test may read them; pParamSeen is plain and is read only after
// waiting on the thread handle.
struct WorkerState
{
    std::atomic<int> nRuns { 0 };
    std::atomic<void*> pThreadSeen { nullptr };
    LPVOID pParamSeen { nullptr };
};

// Records what the worker saw and returns 321, which the tests compare with the thread's exit
// code.
UINT RecordingWorker(LPVOID pParam)
{
    auto* pState = static_cast<WorkerState*>(pParam);
    pState->pParamSeen = pParam;
    pState->pThreadSeen = AfxGetThread();
    ++pState->nRuns;
    return 321;
}

// The copy, with SYNCHRONIZE and THREAD_QUERY_INFORMATION rights, stays valid after an
// auto-deleting thread object closes m_hThread, so the test can still wait on it and read the exit
// code. Gives nullptr if DuplicateHandle fails.
HANDLE DuplicateThreadHandle(HANDLE hThread)
{
    HANDLE hCopy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), hThread, ::GetCurrentProcess(), &hCopy, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0);
    return hCopy;
}
} // namespace

TEST(WorkerThread, RunsTheFunctionWithItsParameterAndDeletesItself)
{
    WorkerState state;
    CWinThread* pThread = AfxBeginThread(&RecordingWorker, &state, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    EXPECT_TRUE(pThread->m_bAutoDelete);
    EXPECT_NE(0u, pThread->m_nThreadID);
    HANDLE hOriginal = pThread->m_hThread;
    HANDLE hWait = DuplicateThreadHandle(hOriginal);
    ASSERT_NE(nullptr, hWait);
    // A thread made suspended has a suspend count of one until ResumeThread.
    EXPECT_EQ(1u, ::SuspendThread(hOriginal)) << "the thread was not made suspended";
    ::ResumeThread(hOriginal);
    EXPECT_EQ(0, state.nRuns.load()) << "a suspended thread waits for ResumeThread";

    // The worker runs only from here. When it ends, pThread is deleted, so after the wait pThread
    // is only compared as an address and never dereferenced.
    pThread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hWait, 5000));
    EXPECT_EQ(1, state.nRuns.load());
    EXPECT_EQ(&state, state.pParamSeen);
    EXPECT_EQ(static_cast<void*>(pThread), state.pThreadSeen.load()) << "AfxGetThread inside the worker";
    DWORD dwFlags = 0;
    // GetHandleInformation fails on a handle that has been closed, which shows the deleted object
    // closed m_hThread.
    EXPECT_FALSE(::GetHandleInformation(hOriginal, &dwFlags)) << "deleting the object closes its handle";
    DWORD dwExitCode = 0;
    ::GetExitCodeThread(hWait, &dwExitCode);
    EXPECT_EQ(321u, dwExitCode);
    ::CloseHandle(hWait);
}

TEST(WorkerThread, KeptObjectCanBeWaitedOnAndDeletedByItsOwner)
{
    WorkerState state;
    CWinThread* pThread = AfxBeginThread(&RecordingWorker, &state, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    // Turning auto-delete off before resuming keeps the object and m_hThread alive after the
    // worker returns, so the test can wait on the handle and must delete the object itself.
    pThread->m_bAutoDelete = FALSE;
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, pThread->GetThreadPriority());
    pThread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 5000));
    DWORD dwExitCode = 0;
    EXPECT_TRUE(::GetExitCodeThread(pThread->m_hThread, &dwExitCode));
    EXPECT_EQ(321u, dwExitCode);
    delete pThread;
}

TEST(WorkerThread, ManyThreadsEachRunOnce)
{
    WorkerState state;
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(nullptr, AfxBeginThread(&RecordingWorker, &state));
    // Auto-deleted threads leave no handle to wait on, so the shared count is the only sign that
    // all 16 ran.
    MessagePump::RunUntil([&state] { return state.nRuns.load() >= 16; }, 5000);
    EXPECT_EQ(16, state.nRuns.load());
}

TEST(WorkerThread, NullFunctionStartsNothing)
{
    EXPECT_EQ(nullptr, AfxBeginThread(nullptr, nullptr));
}
