#pragma once
// The program run that reports one crash: started by the crash path as
// "<program> /crashreport <dump file name>", it does what must not run in the faulting
// process.
#include "platform/CStringT.h"

// Shows the crash feedback dialog for the reported dump: (product code, MD5 text of the
// dump, the "/exception" form body). Supplied by the application, which owns the skin.
typedef void (*PFN_SHOW_CRASH_FEEDBACK)(const CStringW& productCode, const CStringW& md5, const CStringW& tail);

// Records the crash time as the usage end time, posts the "/exception" form, uploads the
// dump (marking it sent when acknowledged) and then shows the feedback dialog. The name
// must be a listed dump of the dump-file form in "SYS\DMP". Returns 0 when the dump was
// reported, else non-zero (nothing shown). Needs the program folder (InitClientGlobals).
int RunCrashReportMode(const CStringW& dumpName, PFN_SHOW_CRASH_FEEDBACK pfnShowFeedback);

// The dump name when the command line holds "/crashreport <name>", else empty.
CStringW FindCrashReportSwitch(const CStringW& commandLine);
