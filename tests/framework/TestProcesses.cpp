/*
 * Lists the running child processes of this test program that have a given executable name. It
 * walks a snapshot of the system's process list. It keeps entries whose parent id is this process
 * and whose name matches without regard to case. Each kept entry must also still run and must have
 * begun no earlier than this process.
 */
#include "TestProcesses.h"

#include <tlhelp32.h>

namespace {

// When the process began, or 0 when it cannot be asked.
ULONGLONG CreationTime(HANDLE hProcess)
{
    FILETIME created {}, exited {}, kernel {}, user {};
    if (!::GetProcessTimes(hProcess, &created, &exited, &kernel, &user))
        return 0;
    // FILETIME splits the 64-bit count in two. Shift binds tighter than |, so the high half lands
    // in the upper 32 bits.
    return static_cast<ULONGLONG>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

} // namespace

namespace TestProcesses
{

std::vector<DWORD> RunningChildren(const wchar_t* pszExeName)
{
    std::vector<DWORD> children;
    const ULONGLONG ownStart = CreationTime(::GetCurrentProcess());
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Process32FirstW(hSnapshot, &entry); bMore; bMore = ::Process32NextW(hSnapshot, &entry)) {
        if (entry.th32ParentProcessID != ::GetCurrentProcessId() || lstrcmpiW(entry.szExeFile, pszExeName) != 0)
            continue;
        // SYNCHRONIZE allows the zero wait below, and the limited query right is enough for
        // GetProcessTimes. A process that cannot be opened is left out.
        HANDLE hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!hProcess)
            continue;
        // A zero wait times out only while the process is still running.
        if (::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT && CreationTime(hProcess) >= ownStart)
            children.push_back(entry.th32ProcessID);
        ::CloseHandle(hProcess);
    }
    ::CloseHandle(hSnapshot);
    return children;
}

} // namespace TestProcesses
