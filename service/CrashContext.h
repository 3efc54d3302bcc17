#pragma once
// What the crash-report run must know of the run that crashed: its machine and product
// description and the signed-in account. The running program prepares it as command-line
// text while it is sound; the crash filter only copies that text into the reporter's
// command line, and the reporter records the dump with it.
#include "platform/CStringT.h"
#include "service/CrashInfo.h"

struct CrashContext
{
    CrashInfo info;
    CStringW account;   // empty before login
};

// The switch that carries the context after "/crashreport <dump file name>".
extern const wchar_t kCrashContextSwitch[];  // L"/crashcontext"

// The switch's argument: the eight values (the seven CrashInfo strings and the account as
// UTF-8), each as the hex digits of its bytes, joined by "-". No blanks or quotes, so it
// stands in a command line as it is.
CStringW EncodeCrashContext(const CrashContext& context);
// The context of "/crashcontext <text>" in the command line; every value empty when the
// switch is missing or its text damaged.
CrashContext FindCrashContextSwitch(const CStringW& commandLine);

// The argument that follows the switch (compared without case) in the command line; empty
// when there is none.
CStringW FindSwitchArgument(const CStringW& commandLine, const wchar_t* pszSwitch);
