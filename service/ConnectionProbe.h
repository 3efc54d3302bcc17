#pragma once
// The connection probe run before the login dialog: tests the servers named by the service
// information and fills g_checkConnect.
#include "platform/Win32.h"

// Thread function (AfxBeginThread, no parameter); returns 0.
UINT __cdecl RunConnectionProbe(LPVOID pParam);
