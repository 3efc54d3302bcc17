// The Windows name the service requests and crash reports carry.
#include "app/PlatformDescription.h"
#include <gtest/gtest.h>

TEST(PlatformDescription, WindowsNameFollowsTheRealVersion)
{
    // Each row fixes the version facts given to MakeOSDisplayName and the exact name expected,
    // including any trailing space.
    struct Case
    {
        DWORD dwMajor, dwMinor;
        BYTE wProductType;
        WORD wArchitecture;
        WORD wSuiteMask;
        const wchar_t* pszName;
    };
    // Short names for the product types and architectures keep each row on one line.
    const BYTE ws = VER_NT_WORKSTATION;
    const BYTE server = VER_NT_SERVER;
    const WORD x64 = PROCESSOR_ARCHITECTURE_AMD64;
    const WORD x86 = PROCESSOR_ARCHITECTURE_INTEL;
    // The rows pin these rules: 5.2 with a server product type and both the Datacenter and
    // Enterprise bits gives the Datacenter name, and 5.2 on an x64 workstation gives the XP x64
    // name. An unknown pair such as 10.1 gives an empty name.
    const Case cases[] = {
        { 10, 0, ws, x64, 0, L"Windows 10 " },
        { 6, 3, ws, x64, 0, L"Windows 8.1 " },
        { 6, 2, ws, x86, 0, L"Windows 8 Professional" },
        { 6, 1, ws, x64, 0, L"Windows 7 " },
        { 6, 1, ws, x86, VER_SUITE_PERSONAL, L"Windows 7 Home Edition" },
        { 6, 0, ws, x64, 0, L"Windows Vista " },
        { 5, 2, ws, x64, 0, L"Microsoft Windows XP Professional x64 Edition " },
        { 5, 2, server, x86, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE,
          L"Microsoft Windows Server 2003, Datacenter Edition " },
        { 5, 1, ws, x86, 0, L"Microsoft Windows XP Professional" },
        { 10, 1, ws, x64, 0, L"" },
    };
    for (const Case& c : cases) {
        OSVersionFacts facts;
        facts.dwMajor = c.dwMajor;
        facts.dwMinor = c.dwMinor;
        facts.wProductType = c.wProductType;
        facts.wArchitecture = c.wArchitecture;
        facts.wSuiteMask = c.wSuiteMask;
        // Every row has service pack 1. So "Service Pack 1" is expected for every row, even the
        // one whose name is empty.
        facts.wServicePackMajor = 1;
        CString strName, strServicePack;
        MakeOSDisplayName(facts, strName, strServicePack);
        EXPECT_EQ(CString(c.pszName), strName) << c.dwMajor << "." << c.dwMinor;
        EXPECT_EQ(CString(L"Service Pack 1"), strServicePack);
    }
}

// Without a compatibility manifest the documented version call answers 6.2 on every later
// system; the name must come from the version the system really has.
TEST(PlatformDescription, RunningSystemIsReadFromItsRealVersion)
{
    const OSVersionFacts facts = ReadOSVersionFacts();
    typedef LONG (WINAPI* PFN_RTLGETVERSION)(OSVERSIONINFOEXW*);
    // RtlGetVersion is looked up at run time in ntdll. It returns 0 (STATUS_SUCCESS) on success
    // and reports the version the system really has.
    auto pfn = reinterpret_cast<PFN_RTLGETVERSION>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
    ASSERT_NE(nullptr, pfn);
    // Brace initialisation sets the size member first and zeroes every other member.
    OSVERSIONINFOEXW info { sizeof(info) };
    ASSERT_EQ(0, pfn(&info));
    EXPECT_EQ(info.dwMajorVersion, facts.dwMajor);
    EXPECT_EQ(info.dwMinorVersion, facts.dwMinor);
    CString strName, strServicePack;
    ASSERT_TRUE(GetOSDisplayName(strName, strServicePack));
    // The running system must have a name, so the name table must cover the version found here.
    EXPECT_FALSE(strName.IsEmpty()) << "no name for " << facts.dwMajor << "." << facts.dwMinor;
}

TEST(PlatformDescription, ProductVersionOfAFileWithoutVersionRecordIsEmpty)
{
    // The test program has no version record; the system's kernel has one.
    EXPECT_EQ(CStringW(), GetProductVersion(nullptr));
    EXPECT_FALSE(GetProductVersion(::GetModuleHandleW(L"kernel32.dll")).IsEmpty());
}
