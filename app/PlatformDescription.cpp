/*
 * Reads the running system's version facts and turns them into a display name, and also reads the
 * processor, a module's product version and the WOW64 state for the machine description.
 * ReadOSVersionFacts gathers raw numbers into an OSVersionFacts value, and MakeOSDisplayName turns
 * them into text without touching the system, so it can be fed any facts. That function picks a
 * platform branch; for NT, NtName gives the release and NtEdition (through ServerEdition for
 * servers) the edition appended to it. GetOSDisplayName chains the two, while the remaining
 * functions each query the registry, a version record or kernel32 on their own and share no state.
 */
#include "app/PlatformDescription.h"
#include <vector>

namespace {

// Entry points looked up at run time with GetProcAddress, so the program does not link against
// them.
typedef LONG (WINAPI* PFN_RTLGETVERSION)(OSVERSIONINFOEXW*);
typedef BOOL (WINAPI* PFN_ISWOW64PROCESS)(HANDLE, PBOOL);

bool HasSuite(const OSVersionFacts& f, WORD wSuite)
{
    return (f.wSuiteMask & wSuite) != 0;
}

CString NtName(const OSVersionFacts& f)
{
    const bool bWorkstation = f.wProductType == VER_NT_WORKSTATION;
    const DWORD v = f.dwMajor * 100 + f.dwMinor;
    switch (v) {
    case 1000:
        return bWorkstation ? L"Windows 10 " : L"Windows Server 2016 ";
    case 603:
        return bWorkstation ? L"Windows 8.1 " : L"Windows Server 2012 R2 ";
    case 602:
        return bWorkstation ? L"Windows 8 " : L"Windows Server 2012 ";
    case 601:
        // Missing from the older table, which left Windows 7 without a name.
        return bWorkstation ? L"Windows 7 " : L"Windows Server 2008 R2 ";
    case 600:
        return bWorkstation ? L"Windows Vista " : L"Windows Server \"Longhorn\" ";
    case 502:
        // On 5.2 the R2 metric is tested before the x64 workstation case, and any other 5.2 system
        // counts as Server 2003.
        if (f.bServerR2)
            return L"Microsoft Windows Server 2003 \"R2\" ";
        if (bWorkstation && f.wArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            return L"Microsoft Windows XP Professional x64 Edition ";
        return L"Microsoft Windows Server 2003, ";
    case 501:
        return L"Microsoft Windows XP ";
    case 500:
        return L"Microsoft Windows 2000 ";
    default:
        // Any NT below 5 is plain NT; an unlisted pair at 5 or above, such as 6.4 (604), yields an
        // empty name.
        return f.dwMajor < 5 ? L"Microsoft Windows NT " : L"";
    }
}

// Datacenter is tested before enterprise, so a mask with both bits reads as datacenter. Version
// 5.2 splits by architecture, 5.0 has its own names, and every other pair, including 6.x and 10.0,
// falls to the Server 4.0 texts.
CString ServerEdition(const OSVersionFacts& f)
{
    const bool bDatacenter = HasSuite(f, VER_SUITE_DATACENTER);
    const bool bEnterprise = HasSuite(f, VER_SUITE_ENTERPRISE);
    if (f.dwMajor == 5 && f.dwMinor == 2) {
        if (f.wArchitecture == PROCESSOR_ARCHITECTURE_IA64)
            return bDatacenter ? L"Datacenter Edition for Itanium-based Systems"
                 : bEnterprise ? L"Enterprise Edition for Itanium-based Systems" : L"";
        if (f.wArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            return bDatacenter ? L"Datacenter x64 Edition "
                 : bEnterprise ? L"Enterprise x64 Edition " : L"Standard x64 Edition ";
        return bDatacenter ? L"Datacenter Edition "
             : bEnterprise ? L"Enterprise Edition "
             : HasSuite(f, VER_SUITE_BLADE) ? L"Web Edition " : L"Standard Edition ";
    }
    if (f.dwMajor == 5 && f.dwMinor == 0)
        return bDatacenter ? L"Datacenter Server " : bEnterprise ? L"Advanced Server " : L"Server ";
    return bEnterprise ? L"Server 4.0, Enterprise Edition " : L"Server 4.0 ";
}

// Workstation processes on AMD64 get no edition text at any version; otherwise 4.0 is Workstation
// 4.0 and later ones are Home or Professional by the personal suite bit.
CString NtEdition(const OSVersionFacts& f)
{
    if (f.wProductType == VER_NT_WORKSTATION) {
        if (f.wArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            return L"";
        if (f.dwMajor == 4)
            return L"Workstation 4.0";
        return HasSuite(f, VER_SUITE_PERSONAL) ? L"Home Edition" : L"Professional";
    }
    return ServerEdition(f);
}

CString Win9xName(const OSVersionFacts& f)
{
    // The letter is the second character of the CSD text, so " C" on 4.0 gives OSR2; a text
    // shorter than two characters counts as having no letter.
    const wchar_t cLetter = f.strCSDVersion.GetLength() > 1 ? f.strCSDVersion[1] : L'\0';
    if (f.dwMajor == 4 && f.dwMinor == 0)
        return (cLetter == L'B' || cLetter == L'C') ? L"Microsoft Windows 95 OSR2 " : L"Microsoft Windows 95 ";
    if (f.dwMajor == 4 && f.dwMinor == 10)
        return (cLetter == L'A' || cLetter == L'B') ? L"Microsoft Windows 98 SE " : L"Microsoft Windows 98 ";
    if (f.dwMajor == 4 && f.dwMinor == 90)
        return L"Microsoft Windows Millennium Edition\n";
    return L"";
}

} // namespace

OSVersionFacts ReadOSVersionFacts()
{
    OSVersionFacts facts;
    OSVERSIONINFOEXW info {};
    // The size must be set before the call, since it tells the API which structure it fills.
    info.dwOSVersionInfoSize = sizeof(info);
    HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    auto pfnRtlGetVersion = hNtdll ? reinterpret_cast<PFN_RTLGETVERSION>(
        ::GetProcAddress(hNtdll, "RtlGetVersion")) : nullptr;
    // RtlGetVersion returns zero on success; when it is absent or fails, the structure is cleared
    // and sized again, so nothing from the failed call mixes into the fallback answer.
    if (!pfnRtlGetVersion || pfnRtlGetVersion(&info) != 0) {
        info = OSVERSIONINFOEXW {};
        info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#pragma GCC diagnostic pop
    }
    facts.dwPlatformId = info.dwPlatformId;
    facts.dwMajor = info.dwMajorVersion;
    facts.dwMinor = info.dwMinorVersion;
    facts.dwBuild = info.dwBuildNumber;
    facts.wServicePackMajor = info.wServicePackMajor;
    facts.wSuiteMask = info.wSuiteMask;
    facts.wProductType = info.wProductType;
    facts.strCSDVersion = info.szCSDVersion;
    SYSTEM_INFO si {};
    ::GetSystemInfo(&si);
    facts.wArchitecture = si.wProcessorArchitecture;
    facts.bServerR2 = ::GetSystemMetrics(SM_SERVERR2) != 0;
    return facts;
}

void MakeOSDisplayName(const OSVersionFacts& facts, CString& strName, CString& strServicePack)
{
    // Both outputs are emptied first, so an unknown platform leaves them empty and Win32s or 9x
    // leave no service-pack text.
    strName.Empty();
    strServicePack.Empty();
    if (facts.dwPlatformId == VER_PLATFORM_WIN32s) {
        strName = L"Microsoft Win32s\n";
        return;
    }
    if (facts.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        strName = Win9xName(facts);
        return;
    }
    if (facts.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return;
    strName = NtName(facts);
    // Every NT system gets this text, including "Service Pack 0" when the major number is zero.
    strServicePack.Format(L"Service Pack %d", static_cast<int>(facts.wServicePackMajor));
    strName += NtEdition(facts);
}

BOOL GetOSDisplayName(CString& strName, CString& strServicePack)
{
    MakeOSDisplayName(ReadOSVersionFacts(), strName, strServicePack);
    return TRUE;
}

void GetCPUName(CString& strName, CString& strType, DWORD& dwCount, DWORD& dwMHz)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
            &hKey) != ERROR_SUCCESS)
        return;
    wchar_t szName[51] {};
    // The size in bytes leaves out the last character, which stays zero, so the name is terminated
    // even when the value fills the buffer.
    DWORD cbName = sizeof(szName) - sizeof(wchar_t);
    if (::RegQueryValueExW(hKey, L"ProcessorNameString", nullptr, nullptr, reinterpret_cast<BYTE*>(szName),
            &cbName) == ERROR_SUCCESS)
        strName = szName;
    DWORD dwValue = 0;
    DWORD cbValue = sizeof(dwValue);
    if (::RegQueryValueExW(hKey, L"~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&dwValue), &cbValue)
        == ERROR_SUCCESS)
        dwMHz = dwValue;
    ::RegCloseKey(hKey);

    // Count and type are filled only after the key opened, since a failed open has already
    // returned.
    SYSTEM_INFO si {};
    ::GetSystemInfo(&si);
    dwCount = si.dwNumberOfProcessors;
    switch (si.dwProcessorType) {
    case 386: strType = L"Intel 386 processor"; break;
    case 486: strType = L"Intel 486 Processor"; break;
    case 586: strType = L"Intel Pentium Processor"; break;
    case 2200: strType = L"Intel IA64 Processor"; break;
    case 8664: strType = L"AMD X8664 Processor"; break;
    // Every processor type not listed gets the fixed default text.
    default: strType = L"未知"; break;
    }
}

CStringW GetProductVersion(HMODULE hModule)
{
    wchar_t szFile[257] {};
    // The buffer is one character longer than the size passed, and that character stays zero.
    if (::GetModuleFileNameW(hModule, szFile, 256) == 0)
        return CStringW();
    DWORD dwHandle = 0;
    const DWORD dwSize = ::GetFileVersionInfoSizeW(szFile, &dwHandle);
    if (dwSize == 0)
        return CStringW();
    std::vector<BYTE> data(dwSize);
    if (!::GetFileVersionInfoW(szFile, 0, dwSize, data.data()))
        return CStringW();
    struct Translation { WORD wLanguage; WORD wCodePage; };
    Translation* pTranslation = nullptr;
    UINT cbTranslation = 0;
    // Only the first language and code-page pair is used; a block shorter than one pair counts as
    // failure.
    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslation),
            &cbTranslation) || cbTranslation < sizeof(Translation))
        return CStringW();
    CStringW strKey;
    // Each part is four hex digits: language 0x0804 with code page 0x04b0 gives the key segment
    // 080404b0.
    strKey.Format(L"\\StringFileInfo\\%04x%04x\\ProductVersion", pTranslation->wLanguage, pTranslation->wCodePage);
    wchar_t* pszValue = nullptr;
    UINT cchValue = 0;
    if (!::VerQueryValueW(data.data(), strKey, reinterpret_cast<void**>(&pszValue), &cchValue) || !pszValue)
        return CStringW();
    // The value points into the local buffer, so it is copied into the result before the buffer is
    // freed.
    return CStringW(pszValue);
}

// FALSE when IsWow64Process is not exported or the call fails, as well as for a native process.
BOOL IsWow64()
{
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32");
    auto pfnIsWow64 = hKernel ? reinterpret_cast<PFN_ISWOW64PROCESS>(
        ::GetProcAddress(hKernel, "IsWow64Process")) : nullptr;
    BOOL bWow64 = FALSE;
    if (pfnIsWow64 && !pfnIsWow64(::GetCurrentProcess(), &bWow64))
        bWow64 = FALSE;
    return bWow64;
}
