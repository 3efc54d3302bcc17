#pragma once
// The machine and product description that crash reports carry. The application fills one
// at start and hands it to the dump sender thread; the crash path and the feedback dialog
// copy the process-wide one.
#include "platform/CStringT.h"

struct CrashInfo
{
    CStringA strOs;            // UTF-8: "%s %s %s" Windows name, "x64"/"x86", service pack
    CStringA strCpu;           // UTF-8: processor name
    CStringA strMemory;        // UTF-8: "%d MB"
    CStringA strScreen;        // UTF-8: "%d * %d"
    CStringA strAppVersion;    // ANSI: the program's product version
    CStringA strQuoteVersion;  // ANSI: the quote module's product version
    CStringA strTradeVersion;  // ANSI: the trade module's product version, empty when not loaded
};
