#include "app/CUseTimeTask.h"
#include "framework/runtime/CHandOverWnd.h"
#include <process.h>

BOOL CUseTimeTask::Start(const std::shared_ptr<UseTimeRequest>& spRequest)
{
    auto* pKeep = new std::shared_ptr<UseTimeRequest>(spRequest);
    const uintptr_t hThread = ::_beginthreadex(nullptr, 0, &CUseTimeTask::ThreadProc, pKeep, 0, nullptr);
    if (hThread == 0) {
        delete pKeep;
        return FALSE;
    }
    // Nobody waits for the thread itself: the request tells when the sending has run.
    ::CloseHandle(reinterpret_cast<HANDLE>(hThread));
    return TRUE;
}

unsigned __stdcall CUseTimeTask::ThreadProc(void* pParam)
{
    std::unique_ptr<std::shared_ptr<UseTimeRequest>> spKeep(static_cast<std::shared_ptr<UseTimeRequest>*>(pParam));
    Send(**spKeep);
    return 0;
}

void CUseTimeTask::Send(UseTimeRequest& request)
{
    const UseTimeOutcome outcome = request.pfnSend(request.strBody);
    {
        // The list of waiting records follows at once, here: the answer is the service's also
        // when nobody is left to apply it.
        std::lock_guard<std::mutex> lock(request.spGate->mutex);
        if (!request.spGate->bClosed)
            SettleUseTimeRecord(request.strBody, outcome);
    }
    request.nOutcome = static_cast<LONG>(outcome);
    ::SetEvent(request.hDone);
    if (!request.bDetached)
        CHandOverWnd::Post(request.hReply, 0, 0);
}
