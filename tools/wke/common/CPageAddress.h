// A page's addresses (links, images, base) made absolute. Pure functions of their arguments: pages
// are read on the library's worker as well as on the user-interface thread.
#pragma once

#include <string>

class CPageAddress {
public:
    // href against base; base is the page's own address when the page gave none, and the
    // program's folder (with its trailing backslash) for a page of HTML text.
    static std::wstring Resolve(const std::wstring& href, const std::wstring& base, const std::wstring& programFolder);
    // Removes "." and ".." segments of an address's path.
    static std::wstring NormalisePath(const std::wstring& url);
};
