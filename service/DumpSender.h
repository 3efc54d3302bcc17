#pragma once
// The dump sender thread: uploads the dumps the dump list holds as pending.
#include "platform/Win32.h"

// Thread function (AfxBeginThread); the parameter is the application's CrashInfo record,
// valid for the whole run. Returns 0.
UINT __cdecl SendPendingDumps(LPVOID pParam);
