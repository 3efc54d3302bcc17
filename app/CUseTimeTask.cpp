#include "app/CUseTimeTask.h"
#include "framework/runtime/CTaskRunner.h"

namespace {

const int kUseTimeTaskType = 0x5554;
// After the action tasks already queued: a click's action does not wait for a report.
const int kUseTimeTaskPriority = 0x20000;

} // namespace

CUseTimeTask::CUseTimeTask(std::shared_ptr<UseTimeRequest> spRequest, Step step)
    : DuiKit::IBaseTask(kUseTimeTaskType, kUseTimeTaskPriority, step == ReplyStep)
    , m_spRequest(std::move(spRequest))
    , m_step(step)
{
}

BOOL CUseTimeTask::TaskProcess(CTaskRunner* pManager)
{
    UseTimeRequest& request = *m_spRequest;
    if (m_step == ReplyStep) {
        if (request.pOwner)
            request.pOwner->ApplyReply(m_spRequest);
        return TRUE;
    }
    const UseTimeOutcome outcome = request.pfnSend(request.strBody);
    // The list of waiting records follows at once, here: the answer is the service's also
    // when nobody is left to apply it.
    SettleUseTimeRecord(request.strBody, outcome);
    request.nOutcome = static_cast<LONG>(outcome);
    ::SetEvent(request.hDone);
    if (pManager)
        pManager->AddTask(new CUseTimeTask(m_spRequest, ReplyStep));
    return outcome == UseTimeOutcome::Accepted;
}

void CUseTimeTask::TaskNotify(CTaskRunner* /*pManager*/, int nStatus)
{
    if (nStatus == DuiKit::TASK_STATUS_DROPPED && m_spRequest->pOwner)
        m_spRequest->pOwner->ApplyReply(m_spRequest);
}
