#include "CPageNavigator.h"

#include "CPageAddress.h"
#include "CWkeFetcher.h"
#include "PageLimits.h"
#include "WkeText.h"

#include <algorithm>

namespace {

const int kMaxRedirects = 8;

std::wstring EscapeHtml(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'<') out += L"&lt;";
        else if (c == L'>') out += L"&gt;";
        else if (c == L'&') out += L"&amp;";
        else if (c == L'"') out += L"&quot;";
        else out += c;
    }
    return out;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = std::wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// A page goes to the renderer as it came, cut at the page bound, with its type (empty: HTML in
// UTF-8): the renderer reads it in its charset and makes plain text a page, so a page of
// megabytes costs the window nothing. Every page is cut here: a file, an answer (the fetcher
// reads either to a byte past the bound) and the host's own HTML.
CPageBytes Bounded(std::string bytes, std::string type)
{
    CPageBytes page { std::move(bytes), std::move(type), false };
    if (page.bytes.size() > PageLimits::kMaxPageBytes) {
        page.bytes.resize(PageLimits::kMaxPageBytes);
        page.cut = true;
    }
    return page;
}

// A picture addressed directly is shown as a page of its own.
CPageBytes PageOf(CFetchResult& result, const std::wstring& url)
{
    const std::string& type = result.contentType;
    if (type.compare(0, 6, "image/") == 0)
        return Bounded(ToUtf8(L"<body style=\"margin:0\"><img src=\"" + EscapeHtml(url) + L"\"></body>"), std::string());
    // No type, or one too long to send: HTML, read in the charset its <meta> names.
    return Bounded(std::move(result.body), !type.empty() && type.size() <= PageLimits::kMaxTypeBytes ? type : "text/html");
}

} // namespace

CPageNavigator::CPageNavigator(INavigationHost& host, CWkeFetcher& fetcher, uintptr_t id,
    const std::wstring& programFolder)
    : m_host(host), m_fetcher(fetcher), m_nId(id), m_programFolder(programFolder), m_policy(programFolder)
{
}

// pageUrl: the page that asks (a link, an image), empty for the host's own requests.
bool CPageNavigator::ResolveAddress(const std::wstring& input, const std::wstring& pageUrl, std::wstring& url,
    std::wstring& path) const
{
    if (!m_policy.AllowsFrom(pageUrl, input, &path))
        return false;
    if (path.empty()) {
        url = input;
        return true;
    }
    std::wstring slashed = path;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    url = L"file:///" + slashed;
    return true;
}

void CPageNavigator::Refused(const std::wstring& url)
{
    m_host.Warn(L"wke: navigation refused (only http, https and the program's own files): " + url);
}

void CPageNavigator::NewRequest()
{
    ++m_nRequest;
    m_fetcher.Cancel(m_nId, m_nRequest);
}

void CPageNavigator::LoadUrl(const std::wstring& url)
{
    Navigate(url, WKE_NAVIGATION_TYPE_OTHER, EHistory::Push, -1, std::wstring());
}

void CPageNavigator::LoadFile(const std::wstring& path)
{
    if (StartsWithNoCase(path, L"file://")) {
        LoadUrl(path);
        return;
    }
    const bool full = (path.size() >= 2 && path[1] == L':') || path.compare(0, 2, L"\\\\") == 0;
    LoadUrl(L"file:///" + (full ? path : m_programFolder + path));
}

void CPageNavigator::FollowLink(const std::wstring& url, const std::wstring& pageUrl)
{
    Navigate(url, WKE_NAVIGATION_TYPE_LINKCLICK, EHistory::Push, -1, pageUrl);
}

void CPageNavigator::Navigate(const std::wstring& input, wkeNavigationType type, EHistory history, int target,
    const std::wstring& pageUrl)
{
    std::wstring url, path;
    if (!ResolveAddress(input, pageUrl, url, path)) {
        Refused(input);
        return;
    }
    const unsigned loads = m_nLoads;
    if (!m_host.AllowNavigation(type, url) || !StopForNewLoad(loads))
        return;
    ++m_nLoads;
    NewRequest();
    m_bLoading = true;
    m_nRedirects = 0;
    m_pendingUrl = url;
    m_pendingHistory = history;
    m_nPendingTarget = target;
    m_fetcher.Fetch(m_nId, m_nRequest, path.empty() ? url : path, false);
}

// Every hop of a redirect is a navigation of its own that the host may refuse; a page from the
// network is never sent to a local file.
void CPageNavigator::FollowRedirect(const std::wstring& location)
{
    const std::wstring url = CPageAddress::Resolve(location, m_pendingUrl, m_programFolder);
    if (++m_nRedirects > kMaxRedirects) {
        ShowError(m_pendingUrl, L"\x91CD\x65B0\x5C0E\x5411\x904E\x591A");  // too many redirects
        return;
    }
    std::wstring address, path;
    const unsigned loads = m_nLoads;
    if (!ResolveAddress(url, m_pendingUrl, address, path)) {
        Refused(url);
        if (!m_host.IsRetired() && m_nLoads == loads)
            ShowError(m_pendingUrl, L"\x7DB2\x9801\x5C0E\x5411\x88AB\x62D2\x7D55");  // the redirect was refused
        return;
    }
    if (!m_host.AllowNavigation(WKE_NAVIGATION_TYPE_OTHER, url)) {
        if (m_nLoads == loads)
            m_host.StopLoading();
        return;
    }
    if (m_host.IsRetired() || !m_bLoading || m_nLoads != loads)
        return;
    NewRequest();
    m_pendingUrl = url;
    m_fetcher.Fetch(m_nId, m_nRequest, url, false);
}

bool CPageNavigator::StopForNewLoad(unsigned loads)
{
    if (m_nLoads != loads)
        return false;
    m_host.StopLoading();
    return !m_host.IsRetired() && m_nLoads == loads;
}

void CPageNavigator::LoadHtml(const std::wstring& html)
{
    if (!StopForNewLoad(m_nLoads))
        return;
    ++m_nLoads;
    NewRequest();
    // HTML text is shown at once, like a page that arrived.
    PushEntry({ std::wstring(), html });
    m_pendingHistory = EHistory::Keep;
    m_bLoading = true;
    m_host.ShowPage(L"about:blank", Bounded(ToUtf8(html), std::string()), false, std::wstring());
}

void CPageNavigator::PushEntry(const CEntry& entry)
{
    m_history.resize(m_nHistory + 1);
    m_history.push_back(entry);
    m_nHistory = static_cast<int>(m_history.size()) - 1;
}

void CPageNavigator::NavigateEntry(int index, wkeNavigationType type, EHistory history)
{
    if (index < 0 || index >= static_cast<int>(m_history.size()))
        return;
    // A copy: the events below may load another page, which changes the history.
    const CEntry entry = m_history[index];
    if (!entry.url.empty()) {
        Navigate(entry.url, type, history, index, std::wstring());
        return;
    }
    if (!StopForNewLoad(m_nLoads) || index >= static_cast<int>(m_history.size()))
        return;
    ++m_nLoads;
    NewRequest();
    m_nHistory = index;
    m_pendingHistory = EHistory::Keep;
    m_bLoading = true;
    m_host.ShowPage(L"about:blank", Bounded(ToUtf8(entry.html), std::string()), false, std::wstring());
}

bool CPageNavigator::GoBack()
{
    if (!CanGoBack())
        return false;
    NavigateEntry(m_nHistory - 1, WKE_NAVIGATION_TYPE_BACKFORWARD, EHistory::Move);
    return true;
}

bool CPageNavigator::GoForward()
{
    if (!CanGoForward())
        return false;
    NavigateEntry(m_nHistory + 1, WKE_NAVIGATION_TYPE_BACKFORWARD, EHistory::Move);
    return true;
}

bool CPageNavigator::Reload()
{
    if (m_nHistory < 0)
        return false;
    NavigateEntry(m_nHistory, WKE_NAVIGATION_TYPE_RELOAD, EHistory::Keep);
    return true;
}

void CPageNavigator::OnPageFetched(CFetchResult& result)
{
    if (!m_bLoading)
        return;
    if (!result.redirect.empty()) {
        FollowRedirect(result.redirect);
        return;
    }
    if (!result.error.empty()) {
        ShowError(m_pendingUrl, result.error);
        return;
    }
    const std::wstring url = result.finalUrl != result.url ? result.finalUrl : m_pendingUrl;  // redirected
    m_host.ShowPage(url, PageOf(result, url), false, std::wstring());
}

void CPageNavigator::ShowError(const std::wstring& url, const std::wstring& reason)
{
    const std::wstring page = L"<html><body style=\"font-size:14px\"><h2>\x7121\x6CD5\x958B\x555F\x7DB2\x9801</h2>"
        L"<p>" + EscapeHtml(url) + L"</p><p style=\"color:#a00000\">" + EscapeHtml(reason) + L"</p></body></html>";
    m_host.ShowPage(url, Bounded(ToUtf8(page), std::string()), true, reason);
}

void CPageNavigator::BeginInPlace()
{
    ++m_nLoads;
    m_bLoading = true;
    m_pendingHistory = EHistory::Keep;
}

void CPageNavigator::Arrived(const std::wstring& url)
{
    if (m_pendingHistory == EHistory::Push)
        PushEntry({ url, std::wstring() });
    else if (m_pendingHistory == EHistory::Move && m_nPendingTarget >= 0)
        m_nHistory = m_nPendingTarget;
}
