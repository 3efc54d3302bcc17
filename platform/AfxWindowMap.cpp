#include "platform/AfxWindowMap.h"

SRWLOCK AfxWindowMap::s_lock = SRWLOCK_INIT;

std::unordered_map<HWND, CWnd*>& AfxWindowMap::Map()
{
    // Never destroyed: windows and their wrappers may still be torn down while the
    // process exits, after this module's static objects are gone.
    static auto* s_pMap = new std::unordered_map<HWND, CWnd*>;
    return *s_pMap;
}

CWnd* AfxWindowMap::Lookup(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    ::AcquireSRWLockShared(&s_lock);
    auto& map = Map();
    auto it = map.find(hWnd);
    CWnd* pWnd = it == map.end() ? nullptr : it->second;
    ::ReleaseSRWLockShared(&s_lock);
    return pWnd;
}

BOOL AfxWindowMap::Add(HWND hWnd, CWnd* pWnd)
{
    if (!hWnd || !pWnd)
        return FALSE;
    ::AcquireSRWLockExclusive(&s_lock);
    const bool bInserted = Map().emplace(hWnd, pWnd).second;
    ::ReleaseSRWLockExclusive(&s_lock);
    return bInserted ? TRUE : FALSE;
}

void AfxWindowMap::Remove(HWND hWnd, const CWnd* pWnd)
{
    ::AcquireSRWLockExclusive(&s_lock);
    auto& map = Map();
    auto it = map.find(hWnd);
    if (it != map.end() && it->second == pWnd)
        map.erase(it);
    ::ReleaseSRWLockExclusive(&s_lock);
}
