#include "app/CSingleInstance.h"
#include "framework/runtime/DuiSystem.h"

CSingleInstance::Result CSingleInstance::Acquire(LPCWSTR lpszProduct, DWORD dwEndingWait)
{
    m_strMutex.Format(L"Global\\%s", lpszProduct);
    m_strEnding.Format(L"Global\\%s.ending", lpszProduct);
    CHandle hMutex(::CreateMutexW(nullptr, TRUE, m_strMutex));
    const DWORD dwError = ::GetLastError();
    if (hMutex.IsValid() && dwError != ERROR_ALREADY_EXISTS && dwError != ERROR_ACCESS_DENIED) {
        Own(hMutex.Detach());
        return Acquired;
    }
    // Not marked (or a name this copy cannot open): a running copy, as ever.
    if (!hMutex.IsValid() || !IsEnding())
        return Running;
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"CSingleInstance: the copy before is ending; this start waits for it");
    // An abandoned name is ours as well: the copy before has ended, its threads with it.
    const DWORD dwWait = ::WaitForSingleObject(hMutex, dwEndingWait);
    if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED) {
        Own(hMutex.Detach());
        return Acquired;
    }
    // Another start took the name meanwhile and runs: hand over to it.
    return IsEnding() ? StillEnding : Running;
}

// Without the mark (it cannot be made) this copy ends as copies did before there was one.
void CSingleInstance::Own(HANDLE hMutex)
{
    m_hMutex.Attach(hMutex);
    // The mark of the copy before, kept alive by a start that still looks at it, is cleared.
    m_hEnding.Attach(::CreateEventW(nullptr, TRUE, FALSE, m_strEnding));
    if (m_hEnding.IsValid())
        ::ResetEvent(m_hEnding);
}

BOOL CSingleInstance::IsEnding() const
{
    CHandle hEnding(::OpenEventW(SYNCHRONIZE, FALSE, m_strEnding));
    return hEnding.IsValid() && ::WaitForSingleObject(hEnding, 0) == WAIT_OBJECT_0;
}

void CSingleInstance::MarkEnding()
{
    if (m_hMutex.IsValid() && m_hEnding.IsValid())
        ::SetEvent(m_hEnding);
}

void CSingleInstance::Release()
{
    if (!m_hMutex.IsValid())
        return;
    ::ReleaseMutex(m_hMutex);
    m_hMutex.Attach(nullptr);
    m_hEnding.Attach(nullptr);
}
