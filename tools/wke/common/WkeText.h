// Text between the library's wide strings and the UTF-8 that pages, litehtml and libcurl use.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

// Two passes: the first call, without a buffer, returns the UTF-16 length, and the second fills a
// string of that size; a count of 0 or less gives an empty string.
inline std::wstring FromUtf8(const char* text, size_t length)
{
    if (!text || length == 0)
        return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), &wide[0], n);
    return wide;
}

inline std::wstring FromUtf8(const std::string& text) { return FromUtf8(text.data(), text.size()); }
// A null pointer gives an empty string; strlen is reached only for a non-null one.
inline std::wstring FromUtf8(const char* text) { return FromUtf8(text, text ? std::strlen(text) : 0); }

inline std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // Same two-pass sizing as FromUtf8, from UTF-16 to UTF-8.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}

// The folder of a module (null: the program) with its trailing backslash, of any length.
inline std::wstring ModuleFolder(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        // GetModuleFileNameW returns the buffer's full size when it cuts the path, so only a count
        // below the size means the whole path came.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // The buffer doubles from MAX_PATH; once it holds 32768 characters or more and is still
        // too short, the folder is given up as empty.
        if (path.size() >= 32768)
            return std::wstring();
        path.resize(path.size() * 2);
    }
    // Everything up to and including the last backslash: C:\app\wke.exe gives C:\app\, and a path
    // with no backslash gives empty.
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
