#pragma once
// The description of the machine that the service requests and the crash reports carry:
// the Windows name, the processor, and the product versions of the program's files.
#include "platform/Win32.h"
#include "platform/CStringT.h"

// What the Windows name is made of, read from the system (or set by a test).
struct OSVersionFacts
{
    DWORD dwPlatformId { VER_PLATFORM_WIN32_NT };
    DWORD dwMajor { 0 };
    DWORD dwMinor { 0 };
    DWORD dwBuild { 0 };
    WORD wServicePackMajor { 0 };
    WORD wSuiteMask { 0 };
    BYTE wProductType { VER_NT_WORKSTATION };
    WORD wArchitecture { PROCESSOR_ARCHITECTURE_INTEL };  // of this process, not the native one
    BOOL bServerR2 { FALSE };                              // the SM_SERVERR2 metric
    CString strCSDVersion;                                 // 9x: the service-pack letter
};

// The facts of the running system. The version comes from ntdll's RtlGetVersion: the
// documented version calls answer a program without a compatibility manifest with
// Windows 8 on every later system.
OSVersionFacts ReadOSVersionFacts();
// The Windows name ("Windows 10 ") with its edition, and the service-pack text.
void MakeOSDisplayName(const OSVersionFacts& facts, CString& strName, CString& strServicePack);
BOOL GetOSDisplayName(CString& strName, CString& strServicePack);

// The processor's name, type name, count and clock from the registry; nothing is filled
// when the processor key cannot be read.
void GetCPUName(CString& strName, CString& strType, DWORD& dwCount, DWORD& dwMHz);

// "ProductVersion" of the module's version record (the program's for null); empty when
// any step fails.
CStringW GetProductVersion(HMODULE hModule);

// Whether this process runs under WOW64 (looked up at run time).
BOOL IsWow64();
