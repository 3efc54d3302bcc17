#pragma once
// The client identity that every service request carries, and the texts describing the
// machine that the login and usage-time requests send. Process-wide, set at start.
#include "platform/CStringT.h"

extern CStringW g_strProgramFolder;  // the program's folder, no trailing backslash
extern CStringW g_strAppVersion;     // "19"
extern CStringW g_strHardwareId;     // first adapter's MAC, 12 upper-case hex digits
extern CStringW device_mode;         // the computer name, recorded by each login request
extern CStringW platform_os;         // set by the application at start
extern CStringW app_ver_name;        // set by the application at start
extern CStringW ip;                  // local IPv4 address, refreshed by each usage record

BOOL InitClientGlobals();
void GetMacAddress();
CStringW GetProductCode();
// The application key that the requests carry.
CStringW GetAppKey();
