/*
 * Holds the process-wide client identity and machine texts. InitClientGlobals fills in the folder,
 * the version and the hardware id once. The four machine texts are changed and read only through
 * functions that take one shared lock.
 */
#include "service/ClientGlobals.h"

#include <iphlpapi.h>

#include <mutex>
#include <vector>

#include "service/CTextCodec.h"

CStringW g_strProgramFolder;
CStringW g_strAppVersion;
CStringW g_strHardwareId;
CStringW device_mode;
CStringW platform_os;
CStringW app_ver_name;
CStringW ip;

namespace {

// A function-local static, created on the first call, so the lock exists whenever a setter or
// CopyClientTexts first runs.
std::mutex& ClientTextsMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

ClientTexts CopyClientTexts()
{
    std::lock_guard<std::mutex> lock(ClientTextsMutex());
    return ClientTexts { device_mode, platform_os, app_ver_name, ip };
}

void SetPlatformTexts(const CStringW& os, const CStringW& verName)
{
    std::lock_guard<std::mutex> lock(ClientTextsMutex());
    platform_os = os;
    app_ver_name = verName;
}

void SetDeviceMode(const CStringW& name)
{
    std::lock_guard<std::mutex> lock(ClientTextsMutex());
    device_mode = name;
}

void SetLocalIp(const CStringW& address)
{
    std::lock_guard<std::mutex> lock(ClientTextsMutex());
    ip = address;
}

BOOL InitClientGlobals()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when the path was cut short. That case gives length 0
    // and an empty folder, so no folders are created.
    CStringW strPath(szPath, nLength < MAX_PATH ? static_cast<int>(nLength) : 0);
    const int nSlash = strPath.ReverseFind(L'\\');
    g_strProgramFolder = nSlash >= 0 ? strPath.Left(nSlash) : CStringW();
    // USER is created before USER\UPDATE because CreateDirectoryW makes only the last level. A
    // folder that already exists just makes the call fail harmlessly.
    if (!g_strProgramFolder.IsEmpty())
    {
        ::CreateDirectoryW(g_strProgramFolder + L"\\USER", nullptr);
        ::CreateDirectoryW(g_strProgramFolder + L"\\USER\\UPDATE", nullptr);
    }
    g_strAppVersion = L"19";
    GetMacAddress();
    return TRUE;
}

void GetMacAddress()
{
    ULONG nSize = 648;
    std::vector<unsigned char> buffer(nSize);
    ULONG nResult = ::GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &nSize);
    // The first call reports ERROR_BUFFER_OVERFLOW and sets nSize to the size needed, so the
    // buffer is resized and the call is made once more.
    if (nResult == ERROR_BUFFER_OVERFLOW)
    {
        buffer.assign(nSize, 0);
        nResult = ::GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &nSize);
    }
    if (nResult != ERROR_SUCCESS)
        return;
    // Only the first adapter in the list is used. On any failure above, g_strHardwareId keeps its
    // earlier value.
    const PIP_ADAPTER_INFO pAdapter = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    char szMac[16] = {};
    _snprintf(szMac, sizeof(szMac) - 1, "%02X%02X%02X%02X%02X%02X", pAdapter->Address[0], pAdapter->Address[1],
              pAdapter->Address[2], pAdapter->Address[3], pAdapter->Address[4], pAdapter->Address[5]);
    g_strHardwareId = CTextCodec::FromAnsi(szMac);
}

CStringW GetProductCode()
{
    return L"JXQ";
}

CStringW GetAppKey()
{
    return L"com.ostrel.zelo";
}
