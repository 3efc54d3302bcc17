#pragma once
// The client identity that every service request carries, and the texts describing the
// machine that the login and usage-time requests send. Process-wide.
//
// Thread rule. g_strProgramFolder, g_strAppVersion and g_strHardwareId are set once by
// InitClientGlobals before any other thread of the program starts, and only read after.
// device_mode, platform_os, app_ver_name and ip change while other threads run (each
// login, each usage record, the application's start): once a second thread runs they are
// written only through the setters below, which hold their lock, and read only through
// CopyClientTexts, a copy taken under it.
#include "platform/CStringT.h"

extern CStringW g_strProgramFolder;  // the program's folder, no trailing backslash
extern CStringW g_strAppVersion;     // "19"
extern CStringW g_strHardwareId;     // first adapter's MAC, 12 upper-case hex digits
extern CStringW device_mode;         // the computer name, recorded by each login request
extern CStringW platform_os;         // set by the application at start
extern CStringW app_ver_name;        // set by the application at start
extern CStringW ip;                  // local IPv4 address, refreshed by each usage record

struct ClientTexts
{
    CStringW device_mode;
    CStringW platform_os;
    CStringW app_ver_name;
    CStringW ip;
};

ClientTexts CopyClientTexts();
void SetPlatformTexts(const CStringW& os, const CStringW& verName);
void SetDeviceMode(const CStringW& name);
void SetLocalIp(const CStringW& address);

BOOL InitClientGlobals();
void GetMacAddress();
CStringW GetProductCode();
// The application key that the requests carry.
CStringW GetAppKey();
