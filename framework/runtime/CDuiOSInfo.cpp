/*
 * Reads the Windows version through GetVersionExW on each call and turns it into the short names
 * used by OS conditions, or into the major version number. CheckOSCondition builds on GetOSName.
 * GetExePath asks the loader for the running program's full path and keeps only its folder.
 */
#include "framework/runtime/CDuiOSInfo.h"
#include <iterator>
#include <string>

namespace {

// The extended record first, the plain one where the system takes only that.
bool ReadOSVersion(OSVERSIONINFOW& os)
{
    OSVERSIONINFOEXW osEx {};
    osEx.dwOSVersionInfoSize = sizeof(osEx);
    // The extended record is tried with its own size; its leading fields have the plain record's
    // layout, so they are copied out through the cast.
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osEx))) {
        os = *reinterpret_cast<OSVERSIONINFOW*>(&osEx);
        return true;
    }
    // Reset before the second try, so nothing from the failed extended query remains.
    os = OSVERSIONINFOW {};
    os.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return ::GetVersionExW(&os) != FALSE;
}

} // namespace

CString CDuiOSInfo::GetOSName()
{
    OSVERSIONINFOW os {};
    if (!ReadOSVersion(os))
        return CString();
    // Platform 1 with major version 4 is the 95/98/Me family; minor 0, 10 and 90 tell them apart,
    // and any other minor gives an empty name.
    if (os.dwPlatformId == 1 && os.dwMajorVersion == 4) {
        switch (os.dwMinorVersion) {
        case 0: return L"win95";
        case 10: return L"win98";
        case 90: return L"winme";
        }
        return CString();
    }
    // Only the NT platform (2) goes on; every NT version before 5 shares one name.
    if (os.dwPlatformId != 2)
        return CString();
    if (os.dwMajorVersion < 5)
        return L"winnt";
    // Major and minor are packed into one number; for example, 6.1 gives 6*100+1 = 601, which is
    // win7.
    const DWORD nVersion = os.dwMajorVersion * 100 + os.dwMinorVersion;
    switch (nVersion) {
    case 500: return L"win2000";
    case 501: return L"winxp";
    case 502: return L"win2003";
    case 600: return L"vista";
    case 601: return L"win7";
    case 602: return L"win8";
    }
    return CString();
}

int CDuiOSInfo::GetOSMajorVersion()
{
    OSVERSIONINFOW os {};
    if (!ReadOSVersion(os))
        return 0;
    return static_cast<int>(os.dwMajorVersion);
}

BOOL CDuiOSInfo::CheckOSCondition(CString strCondition)
{
    if (strCondition.IsEmpty())
        return FALSE;
    // When the name is empty, no token can match, since empty tokens are skipped.
    const CString strOS = GetOSName();
    int nPos = 0;
    // Tokenize sets nPos to -1 after the last token, which ends the loop. For example, "winxp,
    // Win7" on win7 yields "Win7" after trimming, and it matches.
    for (CString strName = strCondition.Tokenize(L",", nPos); nPos >= 0; strName = strCondition.Tokenize(L",", nPos)) {
        strName.Trim();
        if (!strName.IsEmpty() && strName.CompareNoCase(strOS) == 0)
            return TRUE;
    }
    return FALSE;
}

CString CDuiOSInfo::GetExePath()
{
    // Every file of the skin is found from here: a path of usual length is read into a
    // small buffer, and only one that fills it is read again into the longest there is.
    WCHAR szShort[MAX_PATH + 1];
    std::wstring strLong;
    const WCHAR* pszPath = szShort;
    DWORD nLength = ::GetModuleFileNameW(nullptr, szShort, static_cast<DWORD>(std::size(szShort)));
    // GetModuleFileNameW returns the full buffer size when it cuts the path; a failed call returns
    // 0 and yields an empty folder.
    if (nLength >= std::size(szShort)) {
        strLong.assign(32768, L'\0');
        nLength = ::GetModuleFileNameW(nullptr, &strLong[0], static_cast<DWORD>(strLong.size()));
        pszPath = strLong.c_str();
    }
    int nFolder = static_cast<int>(nLength);
    // Scans back to the last backslash and keeps it. For example, C:\App\run.exe (14 characters)
    // stops at 7, giving C:\App\. A path with no backslash gives an empty string.
    while (nFolder > 0 && pszPath[nFolder - 1] != L'\\')
        --nFolder;
    return CString(pszPath, nFolder);
}

