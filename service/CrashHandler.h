#pragma once
// The process's unhandled-exception filter and the process-wide crash description.
//
// A crash usually comes from a damaged heap, so the filter itself allocates nothing and
// takes no lock of this program: it enters once, makes the dump's name in fixed buffers,
// writes the minidump to the program folder's "SYS\DMP" and starts the program again as
// "/crashreport <dump file name> /crashcontext <text>" (RunCrashReportMode). That run
// records the dump in the dump list, reports and uploads it and asks the user for a
// description. Everything the filter needs besides the time (the folders, the program
// file, the context text) is prepared beforehand, whenever the crash description or the
// account changes, into fixed buffers that the filter only reads.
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
// Before the first SetCrashInfo the dump goes to the program file's own folder and the
// reporter gets no context.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* pExceptionInfo);

// Copies the record into the process-wide description (any thread) and prepares the
// filter's buffers with it and the program folder.
void SetCrashInfo(const CrashInfo& info);
CrashInfo GetCrashInfo();
// The signed-in account that a crash from now on is reported with (any thread).
void SetCrashAccount(const CStringW& account);

// The minidump callback: leaves out every module that no memory of the process refers to.
BOOL CALLBACK DumpModuleFilter(PVOID pParam, const PMINIDUMP_CALLBACK_INPUT pInput,
                               PMINIDUMP_CALLBACK_OUTPUT pOutput);

// The switch with which the crash path starts the program to report a dump.
extern const wchar_t kCrashReportSwitch[];  // L"/crashreport"
