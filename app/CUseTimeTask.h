#pragma once
// One usage-time request on a thread of its own: the sending runs there, off the
// user-interface thread and off the framework's task thread (which the clicks' actions go
// through), so that a slow service holds neither. When it has run, the thread posts to
// CUseTime's reply window and CUseTime applies the answer on the user-interface thread. A
// request its pass let go of (the end of the run) is not posted about; its answer still
// settles the list of waiting records, unless the records were closed for good first.
#include "app/CUseTime.h"
#include <atomic>
#include <memory>
#include <mutex>

// Where late answers may still settle the waiting records: closed for good at the very
// end of the run, so that no write is cut off by the process's end.
struct UseTimeRecordGate
{
    std::mutex mutex;
    bool bClosed { false };
};

// What a request carries and what became of it; shared by its thread and CUseTime.
struct UseTimeRequest
{
    CUseTime::PFN_SEND pfnSend { nullptr };
    CStringW strBody;
    std::shared_ptr<UseTimeRecordGate> spGate;
    HWND hReply { nullptr };            // told when the sending has run
    std::atomic<bool> bDetached { false };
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

class CUseTimeTask
{
public:
    // Starts the sending on a new thread, which keeps the request; FALSE when no thread
    // can be made (nothing was sent).
    static BOOL Start(const std::shared_ptr<UseTimeRequest>& spRequest);

private:
    static unsigned __stdcall ThreadProc(void* pParam);
    static void Send(UseTimeRequest& request);
};
