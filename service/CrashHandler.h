#pragma once
// The process's unhandled-exception filter and the process-wide crash description.
//
// On the faulting thread the filter does the least that keeps the dump: it enters once,
// writes the minidump to the program folder's "SYS\DMP", records it in the dump list and
// starts the program again with "/crashreport <dump file name>" (RunCrashReportMode), which
// reports and uploads the dump and asks the user for a description. Nothing that could
// wait on a lock the faulting thread holds, or on the network, runs in the faulting process.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CrashInfo.h"

#include <dbghelp.h>

// The file of the skin package's "api" entry "ntdll", whose message table names
// exception codes in the crash report ("ntdll.dll" while none is recorded).
extern CStringW g_strNtdllModule;

// Installed with SetUnhandledExceptionFilter as the first step of start-up. Always returns
// EXCEPTION_EXECUTE_HANDLER. A second fault on the handling thread returns at once; a
// fault on another thread meanwhile waits (bounded) for the first to finish its dump.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* pExceptionInfo);

// Copies the record into the process-wide description (any thread).
void SetCrashInfo(const CrashInfo& info);
CrashInfo GetCrashInfo();

// The minidump callback: leaves out every module that no memory of the process refers to.
BOOL CALLBACK DumpModuleFilter(PVOID pParam, const PMINIDUMP_CALLBACK_INPUT pInput,
                               PMINIDUMP_CALLBACK_OUTPUT pOutput);

// The switch with which the crash path starts the program to report a dump.
extern const wchar_t kCrashReportSwitch[];  // L"/crashreport"
