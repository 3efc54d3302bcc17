// Where a web view may go: http and https addresses, and files under the program's folder given
// as a "file:" address or a full drive path. One rule for the library and for the controls that
// host it. A page that came from the network reaches no file at all.
#pragma once

#include <string>

class CNavigationPolicy {
public:
    // construction
    // programFolder: with or without its trailing backslash; empty allows no file.
    explicit CNavigationPolicy(const std::wstring& programFolder);

    // operations
    // Whether url may be shown; for a file, path receives its full local path (empty for a web
    // address). Malformed escapes, "..", other hosts' shares and other schemes are refused.
    bool Allows(const std::wstring& url, std::wstring* path = nullptr) const;
    // The same for what a page asks for (a link, a redirect, an image) while pageUrl is shown.
    bool AllowsFrom(const std::wstring& pageUrl, const std::wstring& url, std::wstring* path = nullptr) const;

    static bool IsWebAddress(const std::wstring& url);

private:
    // state
    std::wstring m_programFolder;  // with its trailing backslash
};
