#pragma once
// The program's single-instance name "Global\<product>": the running copy owns the mutex
// for the whole run (it is let go of only before a relaunch, or with the process). A copy
// that ends marks itself first ("Global\<product>.ending", an event that stays set), since
// its windows no longer take a hand-over: a start that finds the name held by an ending
// copy waits for the name, then runs as the only copy, and never sends the waiting usage
// records beside the copy that is still ending.
#include "platform/Win32.h"
#include "platform/CHandle.h"
#include "platform/CStringT.h"

class CSingleInstance
{
public:
    enum Result {
        Acquired,       // this is the only copy now
        Running,        // another copy runs: hand over to it
        StillEnding     // another copy is ending and did not end within the wait
    };

    // construction
    CSingleInstance() = default;
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // attributes
    BOOL IsOwned() const { return m_hMutex.IsValid(); }

    // operations
    // Takes the name; a copy that is ending is waited for up to dwEndingWait ms.
    Result Acquire(LPCWSTR lpszProduct, DWORD dwEndingWait);
    // This copy is ending: a start from now on waits for it.
    void MarkEnding();
    // Lets go of the name at once (the relaunch after a self-update).
    void Release();

private:
    void Own(HANDLE hMutex);
    BOOL IsEnding() const;

    // state
    CStringW m_strMutex;
    CStringW m_strEnding;
    CHandle m_hMutex;
    CHandle m_hEnding;
};
