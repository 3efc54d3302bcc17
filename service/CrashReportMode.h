#pragma once
// The program run that reports one crash: started by the crash path as
// "<program> /crashreport <dump file name> /crashcontext <text>", it does what must not
// run in the faulting process.
#include "platform/CStringT.h"
#include "service/CrashContext.h"

// Shows the crash feedback dialog for the reported dump: (product code, MD5 text of the
// dump, the "/exception" form body). Supplied by the application, which owns the skin.
typedef void (*PFN_SHOW_CRASH_FEEDBACK)(const CStringW& productCode, const CStringW& md5, const CStringW& tail);

// Records the crash time as the usage end time, lists the dump in the dump list with the
// crashed run's context ("state" false, so that a report that fails is made up for at the
// next start), posts the "/exception" form, uploads the dump (marking it sent when
// acknowledged) and then shows the feedback dialog. The name must be of the dump-file
// form and name a dump in "SYS\DMP". Returns 0 when the dump was reported, else non-zero
// (nothing shown). Needs the program folder (InitClientGlobals).
int RunCrashReportMode(const CStringW& dumpName, const CrashContext& context, PFN_SHOW_CRASH_FEEDBACK pfnShowFeedback);

// Lists the dump with the context unless the list names it already; FALSE when the dump
// cannot be read or the list not saved. The first step of RunCrashReportMode.
BOOL RecordCrashDump(const CStringW& dumpName, const CrashContext& context);

// The dump name when the command line holds "/crashreport <name>", else empty.
CStringW FindCrashReportSwitch(const CStringW& commandLine);
