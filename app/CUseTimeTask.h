#pragma once
// One usage-time request on the framework's task thread: the sending runs there, off the
// user-interface thread, so that a slow service cannot freeze a window or the start-up; its
// answer comes back to the user-interface thread (WM_USER+3 to the main dialog, or the
// task runner's own hand-over window before there is one) and CUseTime applies it there.
// The same class serves both steps: the first, on the task thread, queues the second,
// marked for the user-interface thread.
#include "app/CUseTime.h"
#include "framework/runtime/IBaseTask.h"
#include <atomic>
#include <memory>

// What a request carries and what became of it; shared by its two steps and CUseTime.
struct UseTimeRequest
{
    CUseTime::PFN_SEND pfnSend { nullptr };
    CStringW strBody;
    CUseTime* pOwner { nullptr };       // user-interface thread only; null once it is gone
    std::atomic<LONG> nOutcome { -1 };  // -1 while the sending runs, then a UseTimeOutcome
    HANDLE hDone { nullptr };           // set once the sending has run
    bool bApplied { false };            // user-interface thread only

    UseTimeRequest() { hDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~UseTimeRequest()
    {
        if (hDone)
            ::CloseHandle(hDone);
    }
    UseTimeRequest(const UseTimeRequest&) = delete;
    UseTimeRequest& operator=(const UseTimeRequest&) = delete;
};

class CUseTimeTask : public DuiKit::IBaseTask
{
public:
    enum Step { PostStep, ReplyStep };

    // construction
    CUseTimeTask(std::shared_ptr<UseTimeRequest> spRequest, Step step);

    // overridables
    BOOL TaskProcess(CTaskRunner* pManager) override;
    // A step dropped because the task thread stopped (on the user-interface thread, which
    // stops it): the answer, when there is one, is applied all the same, so that CUseTime
    // never waits for a request that is gone.
    void TaskNotify(CTaskRunner* pManager, int nStatus) override;

private:
    // state
    std::shared_ptr<UseTimeRequest> m_spRequest;
    Step m_step { PostStep };
};
