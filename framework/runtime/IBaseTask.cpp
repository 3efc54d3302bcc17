#include "framework/runtime/IBaseTask.h"

namespace DuiKit {

// construction

IBaseTask::IBaseTask(int nType, int nPriority, BOOL bUIThread, UINT_PTR uParam1, UINT_PTR uParam2)
    : m_nType(nType)
    , m_nPriority(nPriority)
    , m_bUIThread(bUIThread)
    , m_uParam1(uParam1)
    , m_uParam2(uParam2)
{
}

// operations

LONG IBaseTask::AddRef()
{
    return ::InterlockedIncrement(&m_nRefCount);
}

LONG IBaseTask::Release()
{
    // The worker and the user-interface thread may release the same task at once.
    const LONG nLeft = ::InterlockedDecrement(&m_nRefCount);
    if (nLeft < 1)
        delete this;
    return nLeft;
}

} // namespace DuiKit
