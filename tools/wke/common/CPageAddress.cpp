/*
 * Makes a page's links absolute against its base and folds "." and ".." out of the joined path.
 * Resolve picks the base, using a file: address of the program folder when there is none or it is
 * about:blank. It returns scheme and drive forms as they are and sends each joined path through
 * NormalisePath. For a file: address, both treat the path as starting right after "://".
 */
#include "CPageAddress.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = std::wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

} // namespace

std::wstring CPageAddress::Resolve(const std::wstring& href, const std::wstring& pageBase, const std::wstring& programFolder)
{
    std::wstring base = pageBase;
    if (base.empty() || base == L"about:blank") {
        std::wstring folder = programFolder;
        std::replace(folder.begin(), folder.end(), L'\\', L'/');
        base = L"file:///" + folder;
    }
    const size_t colon = href.find(L':');
    const size_t slash = href.find(L'/');
    // A colon before any slash marks a scheme; colon > 1 leaves a single letter and colon, such as
    // "c:", to the drive check.
    if (colon != std::wstring::npos && colon > 1 && (slash == std::wstring::npos || colon < slash))
        return href;  // has its own scheme
    if (href.size() >= 2 && href[1] == L':')
        return href;  // a drive path
    if (href.compare(0, 2, L"//") == 0)
        return base.substr(0, base.find(L':') + 1) + href;
    const size_t scheme = base.find(L"://");
    if (!href.empty() && href[0] == L'/') {
        const size_t pathStart = StartsWithNoCase(base, L"file:") ? scheme + 3 : base.find(L'/', scheme + 3);
        return NormalisePath(base.substr(0, pathStart == std::wstring::npos ? base.size() : pathStart) + href);
    }
    size_t end = base.find_first_of(L"?#");
    if (end == std::wstring::npos)
        end = base.size();
    if (!href.empty() && href[0] == L'#')
        return base.substr(0, end) + href;
    if (!href.empty() && href[0] == L'?')
        return base.substr(0, end) + href;
    const size_t lastSlash = base.rfind(L'/', end - 1);
    const std::wstring directory = (lastSlash == std::wstring::npos || lastSlash < scheme + 3)
        ? base.substr(0, end) + L"/" : base.substr(0, lastSlash + 1);
    return NormalisePath(directory + href);
}

std::wstring CPageAddress::NormalisePath(const std::wstring& url)
{
    const size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos)
        return url;
    size_t pathStart = url.find(L'/', scheme + 3);
    if (StartsWithNoCase(url, L"file:"))
        pathStart = scheme + 3;
    if (pathStart == std::wstring::npos)
        return url;
    size_t pathEnd = url.find_first_of(L"?#", pathStart);
    if (pathEnd == std::wstring::npos)
        pathEnd = url.size();
    std::vector<std::wstring> segments;
    const std::wstring path = url.substr(pathStart, pathEnd - pathStart);
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find(L'/', at);
        if (slash == std::wstring::npos)
            slash = path.size();
        const std::wstring segment = path.substr(at, slash - at);
        // A ".." never pops the first, empty segment, so a path cannot climb above its root. At
        // the path's end it leaves an empty segment, so "/a/b/.." gives "/a/".
        if (segment == L"..") {
            if (segments.size() > 1)
                segments.pop_back();
            if (slash == path.size())
                segments.push_back(L"");
        } else if (segment == L".") {
            if (slash == path.size())
                segments.push_back(L"");
        } else {
            segments.push_back(segment);
        }
        at = slash + 1;
    }
    std::wstring joined;
    for (size_t i = 0; i < segments.size(); ++i)
        joined += (i ? L"/" : L"") + segments[i];
    return url.substr(0, pathStart) + joined + url.substr(pathEnd);
}

std::wstring CPageAddress::OneSpelling(const std::wstring& url)
{
    // OR-ing with 0x20 lowers an ASCII capital, so both "C:" and "c:" count as drive paths.
    const bool drivePath = url.size() >= 2 && url[1] == L':' && ((url[0] | 0x20) >= L'a' && (url[0] | 0x20) <= L'z');
    if (!drivePath && !StartsWithNoCase(url, L"file:"))
        return url;
    std::wstring lower = url;
    if (!lower.empty())
        ::CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    return lower;
}
