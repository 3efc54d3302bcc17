// A page's addresses (links, images, base) made absolute. Pure functions of their arguments: the
// renderer resolves on its page builders' threads as well as on its main thread, and the host on
// the user-interface thread.
#pragma once

#include <string>

class CPageAddress {
public:
    // href against base; base is the page's own address when the page gave none, and the
    // program's folder (with its trailing backslash) for a page of HTML text.
    static std::wstring Resolve(const std::wstring& href, const std::wstring& base, const std::wstring& programFolder);
    // Removes "." and ".." segments of an address's path.
    static std::wstring NormalisePath(const std::wstring& url);
    // One spelling of a local file's address or path (a "file:" address or a drive path) for
    // every letter case of it: the file system tells no case apart, so all spellings are one file,
    // fetched and held once. Any other address is returned as it is.
    static std::wstring OneSpelling(const std::wstring& url);
};
