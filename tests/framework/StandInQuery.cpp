#include "StandInQuery.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdlib>
#include <cstring>

namespace StandInQuery
{

std::string Get(int nPort, const std::wstring& strPath)
{
    std::string answer;
    // Each handle is opened only when the one before it opened, so a failure at any step leaves
    // the later handles null and the answer empty.
    HINTERNET session = ::WinHttpOpen(L"zelo-test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
        WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? ::WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(nPort), 0)
                                   : nullptr;
    HINTERNET request = connection ? ::WinHttpOpenRequest(connection, L"GET", strPath.c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0) : nullptr;
    if (request && ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
        && ::WinHttpReceiveResponse(request, nullptr)) {
        char buffer[4096];
        DWORD n = 0;
        // Reading stops when WinHttpReadData fails or reports zero bytes, which marks the end of
        // the body.
        while (::WinHttpReadData(request, buffer, sizeof buffer, &n) && n > 0)
            answer.append(buffer, n);
    }
    // Handles close in reverse order of opening, and any step that never opened is skipped.
    for (HINTERNET handle : { request, connection, session })
        if (handle)
            ::WinHttpCloseHandle(handle);
    return answer;
}

unsigned long long Number(const std::string& strJson, const char* pszKey)
{
    const size_t at = strJson.find(std::string("\"") + pszKey + "\":");
    // The digits start three characters past the key's length: the opening quote, the closing
    // quote and the colon. For key count in {"count":12} this parses 12. A value that is not a
    // number gives 0.
    return at == std::string::npos ? 0 : std::strtoull(strJson.c_str() + at + std::strlen(pszKey) + 3, nullptr, 10);
}

bool Has(const std::string& strJson, const char* pszKey)
{
    return strJson.find(std::string("\"") + pszKey + "\":") != std::string::npos;
}

} // namespace StandInQuery
