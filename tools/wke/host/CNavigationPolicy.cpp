/*
 * Decides which addresses a view may load. Web addresses pass unchanged. A "file:" address or
 * drive path is percent-decoded as UTF-8 and made full with GetFullPathNameW, so ".." collapses
 * before the result must lie under the program folder. AllowsFrom also refuses any file to a page
 * that came from http or https.
 */
#include "CNavigationPolicy.h"

#include <windows.h>

#include <cwctype>

namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

int HexValue(wchar_t c)
{
    // Called only after iswxdigit; OR-ing 0x20 lowercases letters, so 'B' becomes 'b' and gives
    // 11.
    return c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10;
}

// "%E5%8F%B0" and the like as the UTF-8 they stand for; false when an escape is malformed or
// the bytes are not UTF-8.
bool PercentDecode(const std::wstring& text, std::wstring& decoded)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%') {
            // Both hex digits must lie inside the text: "%4" at the end fails because i + 2
            // reaches the size.
            if (i + 2 >= text.size() || !std::iswxdigit(text[i + 1]) || !std::iswxdigit(text[i + 2]))
                return false;
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            char buffer[8] {};
            // Literal characters are encoded to UTF-8 so that they and escaped bytes form one byte
            // string, decoded together below.
            const int n = ::WideCharToMultiByte(CP_UTF8, 0, &c, 1, buffer, sizeof(buffer), nullptr, nullptr);
            bytes.append(buffer, n > 0 ? n : 0);
        }
    }
    decoded.clear();
    if (bytes.empty())
        return true;
    // MB_ERR_INVALID_CHARS makes this size query fail on bytes that are not UTF-8, such as a lone
    // %FF.
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
        nullptr, 0);
    if (n <= 0)
        return false;
    decoded.assign(n, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &decoded[0], n);
    return true;
}

// The full local path a "file:" address or a drive path names; empty for anything else.
std::wstring LocalPathOf(const std::wstring& url)
{
    std::wstring path;
    if (StartsWithNoCase(url, L"file:")) {
        size_t start = 5;
        while (start < url.size() && start < 8 && url[start] == L'/')
            ++start;
        std::wstring rest = url.substr(start);
        // Query and fragment are cut before decoding, so an escaped '?' or '#' stays part of the
        // name.
        const size_t mark = rest.find_first_of(L"?#");
        if (mark != std::wstring::npos)
            rest.erase(mark);
        if (!PercentDecode(rest, path))
            return std::wstring();
    } else {
        path = url;
    }
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // Only "X:\" paths pass; shares, relative paths and "C:" without a backslash give empty.
    if (path.size() < 3 || !std::iswalpha(path[0]) || path[1] != L':' || path[2] != L'\\')
        return std::wstring();
    std::wstring full(32768, L'\0');
    const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    // A length at or above the buffer's size means the path did not fit.
    if (n == 0 || n >= full.size())
        return std::wstring();
    full.resize(n);
    return full;
}

} // namespace

CNavigationPolicy::CNavigationPolicy(const std::wstring& programFolder)
    : m_programFolder(programFolder)
{
    // The backslash keeps the prefix test from matching a sibling folder, such as "C:\app2" for
    // "C:\app".
    if (!m_programFolder.empty() && m_programFolder.back() != L'\\' && m_programFolder.back() != L'/')
        m_programFolder += L'\\';
}

bool CNavigationPolicy::IsWebAddress(const std::wstring& url)
{
    return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://");
}

bool CNavigationPolicy::Allows(const std::wstring& url, std::wstring* path) const
{
    if (path)
        path->clear();
    if (IsWebAddress(url))
        return true;
    const std::wstring local = LocalPathOf(url);
    // The path must be strictly longer than the folder, so the folder itself is refused; case is
    // ignored as in Windows paths.
    if (local.empty() || m_programFolder.empty() || local.size() <= m_programFolder.size()
        || _wcsnicmp(local.c_str(), m_programFolder.c_str(), m_programFolder.size()) != 0)
        return false;
    if (path)
        *path = local;
    return true;
}

bool CNavigationPolicy::AllowsFrom(const std::wstring& pageUrl, const std::wstring& url, std::wstring* path) const
{
    std::wstring local;
    // A file is refused only when pageUrl is http or https; an empty pageUrl (the host) may reach
    // files.
    if (!Allows(url, &local) || (!local.empty() && IsWebAddress(pageUrl)))
        return false;
    if (path)
        *path = local;
    return true;
}
