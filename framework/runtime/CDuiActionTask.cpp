#include "framework/runtime/CDuiActionTask.h"
#include "framework/runtime/DuiSystem.h"

namespace {

const int ACTION_TASK_TYPE = 1;
const int ACTION_TASK_PRIORITY = 0x10000;

} // namespace

// construction

CDuiActionTask::CDuiActionTask(UINT uControlID, UINT uMsg, WPARAM wParam, LPARAM lParam, CString strControlName,
    CString strAction, CDuiObject* pParentObject)
    : IBaseTask(ACTION_TASK_TYPE, ACTION_TASK_PRIORITY, TRUE, reinterpret_cast<UINT_PTR>(pParentObject),
          static_cast<UINT_PTR>(uControlID))
    , m_strControlName(strControlName)
    , m_uMsg(uMsg)
    , m_wParam(wParam)
    , m_lParam(lParam)
    , m_strAction(strAction)
{
}

// overridables

BOOL CDuiActionTask::TaskProcess(CTaskRunner* /*pManager*/)
{
    // A task that runs after the framework's release has nothing left to act on.
    if (DuiSystem* pSystem = DuiSystem::Instance())
        pSystem->ExecuteAction(this);
    return TRUE;
}
