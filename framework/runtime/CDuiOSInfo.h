#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

// What the framework asks of the operating system: its name and major version (from one
// version query) and the program's folder. Any thread.
class DUIKIT_API CDuiOSInfo
{
public:
    // "win95", "win98", "winme", "winnt", "win2000", "winxp", "win2003", "vista", "win7",
    // "win8"; empty for any other version and when the query fails.
    static CString GetOSName();
    // 0 when the query fails.
    static int GetOSMajorVersion();
    // TRUE when the comma-separated list holds the current name, in any case.
    static BOOL CheckOSCondition(CString strCondition);
    // The program's folder, with a trailing backslash.
    static CString GetExePath();
};
