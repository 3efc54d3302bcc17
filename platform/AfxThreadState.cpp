#include "platform/AfxThreadState.h"
#include "platform/CObject.h"

namespace
{
// Fiber-local storage runs its callback when a thread ends, which frees the state of
// worker threads without a DllMain.
void WINAPI FreeThreadState(void* pData)
{
    delete static_cast<AfxThreadState*>(pData);
}

DWORD ThreadStateIndex()
{
    static const DWORD s_dwIndex = ::FlsAlloc(&FreeThreadState);
    return s_dwIndex;
}
} // namespace

AfxThreadState* AfxThreadState::Get()
{
    const DWORD dwIndex = ThreadStateIndex();
    auto* pState = static_cast<AfxThreadState*>(::FlsGetValue(dwIndex));
    if (!pState)
    {
        pState = new AfxThreadState;
        ::FlsSetValue(dwIndex, pState);
    }
    return pState;
}

AfxThreadState::~AfxThreadState()
{
    if (m_hHookCbt)
        ::UnhookWindowsHookEx(m_hHookCbt);
    DeleteTempObjects();
}

CObject* AfxThreadState::FindTemp(HANDLE hHandle, const CRuntimeClass* pClass) const
{
    auto it = m_tempObjects.find(std::make_pair(hHandle, pClass));
    return it == m_tempObjects.end() ? nullptr : it->second.get();
}

void AfxThreadState::AddTemp(HANDLE hHandle, const CRuntimeClass* pClass, CObject* pObject)
{
    m_tempObjects[std::make_pair(hHandle, pClass)].reset(pObject);
}

void AfxThreadState::DeleteTempObjects()
{
    // A temporary's destructor may ask for the state again; free outside the map.
    auto objects = std::move(m_tempObjects);
    m_tempObjects.clear();
    objects.clear();
}
