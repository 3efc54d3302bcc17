// Where a view goes: the addresses it may load (the navigation policy), the page being fetched
// with its redirects, and the history with back, forward and reload. The page that arrives is
// handed to the view to show; the view's events, its stop and whether it was destroyed are the
// view's too, asked through INavigationHost. Every call that raises an event checks afterwards
// whether the view was destroyed in it, and then does nothing more.
#pragma once

#include "CNavigationPolicy.h"
#include "wke.h"

#include <cstdint>
#include <string>
#include <vector>

class CWkeFetcher;
struct CFetchResult;

// A page as the view hands it to its renderer: the bytes as they came, for the renderer to read
// in their charset; the host converts nothing.
struct CPageBytes {
    std::string bytes;   // at most PageLimits::kMaxPageBytes
    std::string type;    // the answer's Content-Type (charset included); empty: HTML in UTF-8
    bool cut { false };  // the bytes were cut at the page bound
};

class INavigationHost {
public:
    // The host's navigation event: whether it lets the view go to url.
    virtual bool AllowNavigation(wkeNavigationType type, const std::wstring& url) = 0;
    // Stops what the view loads (the page and its images), raising its event.
    virtual bool StopLoading() = 0;
    // A page arrived (or an error page was made): the view shows it.
    virtual void ShowPage(const std::wstring& url, CPageBytes page, bool failed, const std::wstring& reason) = 0;
    virtual void Warn(const std::wstring& message) = 0;
    virtual bool IsRetired() const = 0;

protected:
    ~INavigationHost() = default;
};

class CPageNavigator {
public:
    // How the page that arrives changes the history.
    enum class EHistory { Push, Move, Keep };

    // construction
    // id: the view's, for its fetches; fetcher: the library's, which outlives the view.
    CPageNavigator(INavigationHost& host, CWkeFetcher& fetcher, uintptr_t id, const std::wstring& programFolder);

    // attributes
    bool IsLoading() const { return m_bLoading; }
    // The address being loaded, else empty.
    const std::wstring& PendingUrl() const { return m_pendingUrl; }
    // The view's fetches of older requests are dropped.
    unsigned Request() const { return m_nRequest; }
    // Counts the loads begun: a caller that raised an event compares it before and after, and
    // leaves off when the host began another load in the event, which wins.
    unsigned Loads() const { return m_nLoads; }
    bool CanGoBack() const { return m_nHistory > 0; }
    bool CanGoForward() const { return m_nHistory + 1 < static_cast<int>(m_history.size()); }

    // operations
    void LoadUrl(const std::wstring& url);
    // A path relative to the program's folder, a full path or a file:// address.
    void LoadFile(const std::wstring& path);
    void LoadHtml(const std::wstring& html);
    // A link of the page at pageUrl was clicked.
    void FollowLink(const std::wstring& url, const std::wstring& pageUrl);
    bool GoBack();
    bool GoForward();
    bool Reload();
    // Makes what was fetched for older requests stale.
    void NewRequest();
    // The page fetched for the current request (an image's fetch is not the navigator's).
    void OnPageFetched(CFetchResult& result);
    // The error page takes the place of the page being loaded, or of the page shown.
    void ShowError(const std::wstring& url, const std::wstring& reason);
    // The page now shown replaces the one in the history or is added to it.
    void Arrived(const std::wstring& url);
    // The page is shown in place of the current one: the history keeps as it is.
    void BeginInPlace();
    void Finished() { m_bLoading = false; }
    // Whether the view may fetch input asked by the page at pageUrl (empty: by the host), and
    // the address or local path to fetch it from.
    bool ResolveAddress(const std::wstring& input, const std::wstring& pageUrl, std::wstring& url,
        std::wstring& path) const;

private:
    struct CEntry {
        std::wstring url;   // empty for HTML text
        std::wstring html;
    };

    void Navigate(const std::wstring& url, wkeNavigationType type, EHistory history, int target,
        const std::wstring& pageUrl);
    void NavigateEntry(int index, wkeNavigationType type, EHistory history);
    void FollowRedirect(const std::wstring& location);
    void Refused(const std::wstring& url);
    void PushEntry(const CEntry& entry);
    // Stops the load in progress for one about to begin; false when the view is gone or the host
    // began another load meanwhile (in an event the stop raised), which then goes ahead alone.
    bool StopForNewLoad(unsigned loads);

    // state
    INavigationHost& m_host;
    CWkeFetcher& m_fetcher;
    const uintptr_t m_nId;
    std::wstring m_programFolder;  // with its trailing backslash
    CNavigationPolicy m_policy;
    unsigned m_nRequest { 0 };
    unsigned m_nLoads { 0 };
    bool m_bLoading { false };
    int m_nRedirects { 0 };
    std::wstring m_pendingUrl;
    EHistory m_pendingHistory { EHistory::Push };
    int m_nPendingTarget { -1 };
    std::vector<CEntry> m_history;
    int m_nHistory { -1 };
};
