#pragma once
// The process-wide map from a window handle to the CWnd that owns it. Windows belong to
// the user-interface thread, but other threads may look a window up, so every access
// takes a slim reader/writer lock. Internal to the DLL.
#include <unordered_map>
#include "platform/Win32.h"

class CWnd;

class AfxWindowMap
{
public:
    // operations
    static CWnd* Lookup(HWND hWnd);
    // FALSE when the handle already has an owner.
    static BOOL Add(HWND hWnd, CWnd* pWnd);
    // Removes the entry only while it still names pWnd.
    static void Remove(HWND hWnd, const CWnd* pWnd);

private:
    static SRWLOCK s_lock;
    static std::unordered_map<HWND, CWnd*>& Map();
};
