#pragma once
// The process's unhandled-exception filter and the process-wide crash description.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CrashInfo.h"

// The file of the skin package's "api" entry "ntdll", whose message table names
// exception codes in the crash report.
extern CStringW g_strNtdllModule;

// Installed with SetUnhandledExceptionFilter as the first step of start-up.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* pExceptionInfo);

// Copies the record into the process-wide description.
void SetCrashInfo(const CrashInfo& info);
CrashInfo GetCrashInfo();
