#pragma once
#include "platform/Win32.h"
#include <vector>

// The processes a test program started, found in the system's list of processes.
namespace TestProcesses
{
// The still running processes of this program file name (no folder) that this process
// started. A process whose parent ended names that parent's id, and the system gives ids
// again: a process is counted only when it began after this one, so that a program running
// beside this one (whose old children may name an id this process now has) adds none.
std::vector<DWORD> RunningChildren(const wchar_t* pszExeName);
}
