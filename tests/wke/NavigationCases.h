// The addresses a web view may and may not go to: one table, run against the library and
// against the controls that host it, so that both keep one rule.
#pragma once

#include <string>
#include <vector>

struct NavigationCase {
    std::wstring url;
    bool allowed;
};

// programFolder: the test program's folder with its trailing backslash.
inline std::vector<NavigationCase> NavigationCases(const std::wstring& programFolder)
{
    std::wstring programUrl = L"file:///" + programFolder;
    for (wchar_t& c : programUrl)
        if (c == L'\\')
            c = L'/';
    return {
        { L"http://127.0.0.1:8443/page.html", true },
        { L"HTTPS://www.kestrava.com.tw/", true },
        { programUrl + L"pages/quote.html", true },
        { programUrl + L"pages/%E5%8F%B0%20a.html", true },
        { programFolder + L"pages\\quote.html", true },
        { programUrl + L"../secret.html", false },
        { programUrl + L"%2E%2E/secret.html", false },
        { programUrl + L"pages/%ZZ.html", false },
        { programUrl + L"pages/%E5%8F.html", false },
        { programUrl.substr(0, programUrl.size() - 1) + L"x/other.html", false },
        { L"file:///C:/windows/win.ini", false },
        { L"file://server/share/page.html", false },
        { L"\\\\server\\share\\page.html", false },
        { L"C:\\windows\\win.ini", false },
        { L"javascript:alert(1)", false },
        { L"ftp://host/file", false },
        { L"data:text/html,<p>x</p>", false },
        { L"about:blank", false },
        { L"pages/quote.html", false },
        { L"", false },
    };
}
