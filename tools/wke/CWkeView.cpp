/*
 * Runs one browser view: pages and images are asked of the fetcher, each page becomes a document
 * and container, built here or (past kInlinePageBytes) through the page builder on a worker, and
 * it is painted into the view's own DIB, which the host reads through Paint and the paint
 * callback. Each load, stop or fault raises m_nRequest and cancels older fetches, so OnFetched
 * takes only results with the current number; m_nGeneration does the same for builds out on the
 * worker. While IsPageAway reports the page on the worker, painting, caret and field drawing wait
 * for it to come back. Host callbacks may load another page or retire the view, so the code checks
 * m_bRetired and its own state after each one.
 */
#include "CWkeView.h"

#include "CPageAddress.h"
#include "CPageBuild.h"
#include "CPageBuilder.h"
#include "CWkeFetcher.h"
#include "CWkeLibrary.h"
#include "WkeText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>

namespace {

const int kLineStep = 20;        // pixels a line of scrolling moves
// With WHEEL_DELTA at 120 per notch, one notch scrolls 3 × 20 = 60 pixels (see FireWheel).
const int kWheelLines = 3;       // lines a wheel notch moves
// A page larger than this is read and laid out on the library's worker: the window keeps
// answering meanwhile. A smaller one is shown at once, within the call that loads it.
const size_t kInlinePageBytes = 256 * 1024;

// Escapes the four characters that matter in text and in double-quoted attributes; a single quote
// is left as it is, so the result is only placed inside double quotes.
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



// The bytes from bits on, up to wanted, that the process may write: the caller's buffer is told
// only by its rows' pitch, and one made for a smaller view (before a resize reached it) ends
// before the picture does. Past its end lie pages that are not writable, or not there at all.
size_t WritableBytes(void* bits, size_t wanted)
{
    // A page counts if writing it is allowed, copy-on-write included; reserved, free, read-only
    // and guard pages end the walk.
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    size_t total = 0;
    BYTE* at = static_cast<BYTE*>(bits);
    MEMORY_BASIC_INFORMATION region {};
    // Whole regions are added, each from the current address to its end, so total can pass wanted;
    // the min below cuts it back to what was asked.
    while (total < wanted && ::VirtualQuery(at, &region, sizeof(region)) == sizeof(region)
        && region.State == MEM_COMMIT && (region.Protect & writable) && !(region.Protect & PAGE_GUARD)) {
        const size_t span = static_cast<size_t>(static_cast<BYTE*>(region.BaseAddress) + region.RegionSize - at);
        total += span;
        at += span;
    }
    return std::min(total, wanted);
}

} // namespace

// A memory DC on the screen; ResizePicture selects the view's picture into it. The first container
// gives ResolveUrl a base before any page exists.
CWkeView::CWkeView(CWkeFetcher& fetcher, CPageBuilder& builder, CGdiFontCache& fonts, const std::wstring& programFolder,
    uintptr_t id)
    : m_fetcher(fetcher), m_builder(builder), m_fonts(fonts), m_nId(id), m_programFolder(programFolder),
      m_policy(programFolder), m_container(new CGdiContainer(this, fonts))
{
    m_hDC = ::CreateCompatibleDC(nullptr);
}

CWkeView::~CWkeView()
{
    // UINT_MAX as the threshold drops every fetch of this view, queued or running, so no result is
    // posted for a freed view.
    m_fetcher.Cancel(Id(), UINT_MAX);
    DropPage();
    if (m_hDC) {
        if (m_hOldBitmap)
            ::SelectObject(m_hDC, m_hOldBitmap);
        ::DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

// Marks the view dead without freeing it: the raised generation makes any build out on the worker
// come back unwanted, every fetch is cancelled, and clearing each callback means the host hears
// nothing more.
void CWkeView::Retire()
{
    m_bRetired = true;
    ++m_nGeneration;
    m_fetcher.Cancel(Id(), UINT_MAX);
    m_title = {};
    m_urlChanged = {};
    m_navigation = {};
    m_paintUpdated = {};
    m_console = {};
    m_documentReady = {};
    m_loadingFinish = {};
}

// Reached when a page cannot be built: the page and its pending images are forgotten, then an
// error page is tried for the address involved.
void CWkeView::Fault()
{
    ::OutputDebugStringW(L"wke: the page could not be shown\n");
    // While a load runs, the pending address names the page that failed; otherwise the one shown.
    const std::wstring url = m_bLoadingPage && !m_pendingUrl.empty() ? m_pendingUrl : m_url;
    const bool loading = m_bLoadingPage;
    // A new request number cancels every fetch of the broken page, its images included.
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    DropPage();
    m_imageFetches.clear();
    m_nPendingImages = 0;
    m_nPageHeight = 0;
    m_nScroll = 0;
    m_nFocusInput = -1;
    if (m_bRetired)
        return;
    try {
        m_bLoadingPage = true;
        m_pendingHistory = EHistory::Keep;
        // The error page goes through Commit like any page; Keep leaves the history alone.
        ShowError(url, L"\x7DB2\x9801\x7121\x6CD5\x986F\x793A");  // the page cannot be shown
    } catch (...) {
        // Not even the error page: the view stays empty.
        DropPage();
        m_bLoadingPage = false;
        // Clears the picture to opaque white so nothing of the broken page stays on screen.
        if (m_pBits)
            std::fill(m_pBits, m_pBits + static_cast<size_t>(m_nWidth) * m_nHeight, 0xFFFFFFFFu);
        m_bDirty = true;
        // loading was read before the try block set m_bLoadingPage, so the host hears of a failure
        // only if a load was running when the fault came.
        if (loading && m_loadingFinish.callback) {
            static const std::wstring reason = L"\x7DB2\x9801\x7121\x6CD5\x986F\x793A";
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), WKE_LOADING_FAILED, String(reason));
        }
    }
}

void CWkeView::ShowError(const std::wstring& url, const std::wstring& reason)
{
    // Both the address and the reason are escaped, since either may hold markup.
    const std::wstring page = L"<html><body style=\"font-size:14px\"><h2>\x7121\x6CD5\x958B\x555F\x7DB2\x9801</h2>"
        L"<p>" + EscapeHtml(url) + L"</p><p style=\"color:#a00000\">" + EscapeHtml(reason) + L"</p></body></html>";
    // failed set to true makes the load end as failed with this reason and keeps the error page
    // from fetching images.
    Commit(url, ToUtf8(page), true, reason);
}

// ---- addresses ----

// pageUrl: the page that asks (a link, an image), empty for the host's own requests.
bool CWkeView::ResolveAddress(const std::wstring& input, const std::wstring& pageUrl, std::wstring& url,
    std::wstring& path) const
{
    // The policy judges input as asked from pageUrl; a local file comes back in path, an address
    // of the network leaves path empty.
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

std::wstring CWkeView::ResolveUrl(const std::wstring& href, const std::wstring& pageBase) const
{
    // Base order: an explicit base, else the page's own base as its container reports it, else the
    // view's address.
    const std::wstring pageOwn = m_container ? m_container->BaseUrl() : std::wstring();
    const std::wstring& base = !pageBase.empty() ? pageBase : pageOwn.empty() ? m_url : pageOwn;
    return CPageAddress::Resolve(href, base, m_programFolder);
}

void CWkeView::Refused(const std::wstring& url)
{
    Warn(L"wke: navigation refused (only http, https and the program's own files): " + url);
}

void CWkeView::Warn(const std::wstring& message)
{
    ::OutputDebugStringW((message + L"\n").c_str());
    static const std::wstring source = L"wke";
    if (m_console.callback)
        m_console.callback(Handle(), m_console.param, WKE_CONSOLE_LEVEL_WARNING, String(message), String(source), 0);
}

// ---- loading ----

void CWkeView::LoadUrl(const std::wstring& url)
{
    // A host's load passes the same policy and navigation callback as any link and adds a history
    // entry.
    Navigate(url, WKE_NAVIGATION_TYPE_OTHER, EHistory::Push, -1);
}

void CWkeView::LoadFile(const std::wstring& path)
{
    if (StartsWithNoCase(path, L"file://")) {
        LoadUrl(path);
        return;
    }
    const bool full = (path.size() >= 2 && path[1] == L':') || path.compare(0, 2, L"\\\\") == 0;
    LoadUrl(L"file:///" + (full ? path : m_programFolder + path));
}

void CWkeView::Navigate(const std::wstring& input, wkeNavigationType type, EHistory history, int target)
{
    std::wstring url, path;
    // Only a link click is judged against the current page; the host's own loads pass no page.
    if (!ResolveAddress(input, type == WKE_NAVIGATION_TYPE_LINKCLICK ? m_url : std::wstring(), url, path)) {
        Refused(input);
        return;
    }
    // The host is asked before the current load is stopped, so a refusal leaves that load running.
    if (m_navigation.callback && !m_navigation.callback(Handle(), m_navigation.param, type, String(url)))
        return;
    // Stop raises the canceled event for a running load, and that callback may retire the view,
    // hence the check after it.
    Stop();
    if (m_bRetired)
        return;
    // Raise first, then cancel: every fetch numbered below, the old page's images included, is
    // dropped, while this page's fetch carries the new number.
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_bLoadingPage = true;
    m_nRedirects = 0;
    m_pendingUrl = url;
    m_pendingHistory = history;
    m_nPendingTarget = target;
    m_fetcher.Fetch(Id(), m_nRequest, path.empty() ? url : path, false);
}

// Every hop of a redirect is a navigation of its own that the host may refuse; a page from the
// network is never sent to a local file.
void CWkeView::FollowRedirect(const std::wstring& location)
{
    // Eight hops are followed; the ninth shows an error page in place of the page.
    const int kMaxRedirects = 8;
    const std::wstring url = ResolveUrl(location, m_pendingUrl);
    if (++m_nRedirects > kMaxRedirects) {
        ShowError(m_pendingUrl, L"\x91CD\x65B0\x5C0E\x5411\x904E\x591A");  // too many redirects
        return;
    }
    std::wstring address, path;
    // Judged against the page being loaded, so the policy sees a network page leading elsewhere
    // and can refuse it.
    if (!ResolveAddress(url, m_pendingUrl, address, path)) {
        Refused(url);
        if (!m_bRetired)
            ShowError(m_pendingUrl, L"\x7DB2\x9801\x5C0E\x5411\x88AB\x62D2\x7D55");  // the redirect was refused
        return;
    }
    if (m_navigation.callback
        && !m_navigation.callback(Handle(), m_navigation.param, WKE_NAVIGATION_TYPE_OTHER, String(url))) {
        Stop();
        return;
    }
    // The host's callback may have retired the view or stopped the load by another call.
    if (m_bRetired || !m_bLoadingPage)
        return;
    // The next hop gets a new number, so a late result of the previous one is ignored.
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_pendingUrl = url;
    m_fetcher.Fetch(Id(), m_nRequest, url, false);
}

void CWkeView::LoadHtml(const std::wstring& html)
{
    Stop();
    if (m_bRetired)
        return;
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    // HTML text is shown at once, like a page that arrived.
    m_pendingHistory = EHistory::Push;
    // Cuts away the entries ahead of the current one; with m_nHistory at -1 (no history yet) the
    // list is emptied first.
    m_history.resize(m_nHistory + 1);
    // An entry with no address stores the text itself; NavigateEntry shows it again from the text.
    m_history.push_back({ std::wstring(), html });
    m_nHistory = static_cast<int>(m_history.size()) - 1;
    // Keep, so Commit does not add a second entry for the same text.
    m_pendingHistory = EHistory::Keep;
    m_bLoadingPage = true;
    Commit(L"about:blank", ToUtf8(html), false, std::wstring());
}

void CWkeView::NavigateEntry(int index, wkeNavigationType type, EHistory history)
{
    if (index < 0 || index >= static_cast<int>(m_history.size()))
        return;
    // A copy: the callbacks below may load another page, which changes the history.
    const CHistoryEntry entry = m_history[index];
    // An entry with an address is fetched again through Navigate; one that held HTML text is shown
    // from it at once.
    if (!entry.url.empty()) {
        Navigate(entry.url, type, history, index);
        return;
    }
    Stop();
    // The canceled callback raised by Stop may have loaded a page that cut the history short, so
    // the index is checked again.
    if (m_bRetired || index >= static_cast<int>(m_history.size()))
        return;
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_nHistory = index;
    m_pendingHistory = EHistory::Keep;
    m_bLoadingPage = true;
    const std::string html = ToUtf8(entry.html);
    Commit(L"about:blank", html, false, std::wstring());
}

bool CWkeView::GoBack()
{
    if (!CanGoBack())
        return false;
    // Move makes Commit set the current entry to the target only once a page is committed, not
    // when asked.
    NavigateEntry(m_nHistory - 1, WKE_NAVIGATION_TYPE_BACKFORWARD, EHistory::Move);
    return true;
}

bool CWkeView::GoForward()
{
    if (!CanGoForward())
        return false;
    NavigateEntry(m_nHistory + 1, WKE_NAVIGATION_TYPE_BACKFORWARD, EHistory::Move);
    return true;
}

bool CWkeView::Reload()
{
    if (m_nHistory < 0)
        return false;
    // Keep: the reloaded page replaces no entry and adds none.
    NavigateEntry(m_nHistory, WKE_NAVIGATION_TYPE_RELOAD, EHistory::Keep);
    return true;
}

bool CWkeView::Stop()
{
    // False when nothing is loading and no image is awaited.
    if (!m_bLoadingPage && m_nPendingImages == 0)
        return false;
    // One new number cancels the page fetch and every image fetch together.
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_nPendingImages = 0;
    // A new page being built on the worker is abandoned; a layout of the page shown, which holds
    // its document, is left to come back.
    if (m_bBuilding && !IsPageAway()) {
        // The new page being read on the worker is let go of when it comes.
        ++m_nGeneration;
        m_bBuilding = false;
    }
    // A page still being fetched reports the pending address as canceled; a shown page still
    // waiting for images ends through Finish with the current address.
    if (m_bLoadingPage) {
        m_bLoadingPage = false;
        static const std::wstring reason = L"\x5DF2\x505C\x6B62";  // stopped
        if (m_loadingFinish.callback)
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_pendingUrl), WKE_LOADING_CANCELED,
                String(reason));
        return true;
    }
    Finish(WKE_LOADING_CANCELED, L"\x5DF2\x505C\x6B62");
    return true;
}

void CWkeView::OnFetched(std::unique_ptr<CFetchResult> result)
{
    // Results of older requests, or for a retired view, are dropped; the unique_ptr frees them.
    if (m_bRetired || result->request != m_nRequest)
        return;
    if (!result->image) {
        // A page result after the load was stopped is ignored.
        if (!m_bLoadingPage)
            return;
        if (!result->redirect.empty()) {
            FollowRedirect(result->redirect);
            return;
        }
        if (result->error.empty()) {
            std::wstring url = m_pendingUrl;
            // The fetcher reports where redirects ended, and the view takes that address.
            if (result->finalUrl != result->url)
                url = result->finalUrl;  // redirected
            // A picture or plain text addressed directly is shown as a page of its own.
            const std::string& type = result->contentType;
            std::string page;
            // E.g. an image/png answer for U becomes a page holding one image of U, which is then
            // fetched again as an image.
            if (type.compare(0, 6, "image/") == 0)
                page = ToUtf8(L"<body style=\"margin:0\"><img src=\"" + EscapeHtml(url) + L"\"></body>");
            else if (type.compare(0, 10, "text/plain") == 0)
                page = ToUtf8(L"<pre>" + EscapeHtml(FromUtf8(result->body)) + L"</pre>");
            else
                page = std::move(result->body);
            Commit(url, std::move(page), false, std::wstring());
        } else {
            ShowError(m_pendingUrl, result->error);
        }
        return;
    }
    // Keyed by what was fetched (address or path); an unknown key belongs to a page since dropped.
    const auto fetched = m_imageFetches.find(result->url);
    if (fetched == m_imageFetches.end())
        return;
    const std::wstring image = fetched->second;
    m_imageFetches.erase(fetched);
    // While the page is on the worker, the image is kept and set when the layout comes back.
    if (IsPageAway())
        m_arrivedImages.emplace_back(image, std::move(result));
    else
        SetImage(image, *result);
    // Images that arrive together are laid out once, when the library's queue is through them.
    if (!m_bLayOutPending) {
        m_bLayOutPending = true;
        CWkeLibrary::Instance().RequestLayOut();
    }
    // The last awaited image lays the page out once and ends the load as succeeded; images asked
    // for after the load ended leave the count at 0 and finish nothing.
    if (m_nPendingImages > 0 && --m_nPendingImages == 0) {
        LayOutPending();
        if (!m_bRetired)
            Finish(WKE_LOADING_SUCCEEDED, std::wstring());
    }
}

void CWkeView::SetImage(const std::wstring& url, const CFetchResult& result)
{
    // A failed, empty or short image is set with no pixels, so the container gets a size of 0 by
    // 0.
    const bool decoded = result.error.empty() && result.width > 0 && result.height > 0
        && result.pixels.size() >= static_cast<size_t>(result.width) * result.height;
    m_container->SetImage(url, decoded ? result.width : 0, decoded ? result.height : 0,
        decoded ? result.pixels.data() : nullptr);
}

void CWkeView::Commit(const std::wstring& url, std::string html, bool failed, const std::wstring& reason)
{
    // Push cuts the entries ahead and appends this page; Move jumps to the target entry; Keep
    // changes nothing.
    if (m_pendingHistory == EHistory::Push) {
        m_history.resize(m_nHistory + 1);
        m_history.push_back({ url, std::wstring() });
        m_nHistory = static_cast<int>(m_history.size()) - 1;
    } else if (m_pendingHistory == EHistory::Move && m_nPendingTarget >= 0) {
        m_nHistory = m_nPendingTarget;
    }
    m_url = url;
    if (m_urlChanged.callback)
        m_urlChanged.callback(Handle(), m_urlChanged.param, String(m_url));
    // The address callback may retire the view; then nothing is built.
    if (m_bRetired)
        return;

    DropPage();
    m_imageFetches.clear();
    m_bPageFailed = failed;
    m_pageReason = reason;
    // Decides both where this page is built and, later, where it is laid out again and freed.
    m_bLargePage = html.size() > kInlinePageBytes;
    // The container is made without a view; TakeNewPage or TakeLayout attaches it when the build
    // is taken.
    std::unique_ptr<CPageBuild> build(new CPageBuild(Id(), m_nGeneration, std::move(html),
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, m_fonts)), m_url, m_programFolder));
    if (m_bLargePage) {
        m_bBuilding = true;
        m_builder.Build(std::move(build), m_nWidth, m_nHeight);
        return;
    }
    // A small page is built within this call, so it is shown before Commit returns.
    build->Run(m_nWidth, m_nHeight);
    TakeNewPage(std::move(build));
}

void CWkeView::OnBuilt(std::unique_ptr<CPageBuild> build)
{
    // Taken only if it matches the current generation and the view still waits for a build;
    // anything else goes back to the builder, which frees it on the worker.
    if (m_bRetired || !m_bBuilding || build->Generation() != m_nGeneration) {
        m_builder.Discard(std::move(build));
        return;
    }
    m_bBuilding = false;
    // The same build type carries both new pages and layouts of the page shown.
    if (build->IsNewPage())
        TakeNewPage(std::move(build));
    else
        TakeLayout(std::move(build));
}

// The page read (here or on the worker) becomes the view's: it is shown, its images are fetched,
// and the load finishes when the last of them has come.
void CWkeView::TakeNewPage(std::unique_ptr<CPageBuild> build)
{
    // A failed build is freed on the worker and the error page is shown through Fault.
    if (build->Failed()) {
        m_builder.Discard(std::move(build));
        Fault();
        return;
    }
    if (build->WasCut())
        Warn(L"wke: the page is larger or deeper than can be shown; it was cut: " + m_url);
    if (m_bRetired) {
        m_builder.Discard(std::move(build));
        return;
    }
    m_container = build->TakeContainer(this);
    m_container->SetClientSize(m_nWidth, m_nHeight);
    CollectInputs(build->Inputs());
    m_document = build->TakeDocument();
    m_nPageHeight = build->PageHeight();
    // The page was laid out at the width Commit gave; a resize meanwhile needs another layout.
    const bool resized = build->Width() != m_nWidth;  // while the page was read
    // Copied before the build is freed below.
    const std::vector<std::wstring> images = build->Images();
    build.reset();
    m_nScroll = 0;
    m_nFocusInput = -1;
    m_bLinkClicked = false;
    // Host callbacks follow; after each one the view may be retired or showing another page.
    m_pageTitle = m_container->Caption().empty() ? m_url : m_container->Caption();
    if (m_title.callback)
        m_title.callback(Handle(), m_title.param, String(m_pageTitle));
    if (m_bRetired)
        return;
    if (resized)
        LayOut();
    Repaint({ 0, 0, m_nWidth, m_nHeight });
    if (m_bRetired)
        return;
    if (m_documentReady.callback)
        m_documentReady.callback(Handle(), m_documentReady.param, String(m_url));
    if (m_bRetired)
        return;

    m_nPendingImages = 0;
    // An error page fetches no images; with none pending the load finishes now, otherwise the last
    // image finishes it in OnFetched.
    if (!m_bPageFailed)
        for (const std::wstring& image : images)
            FetchImage(image);
    if (m_nPendingImages == 0)
        Finish(m_bPageFailed ? WKE_LOADING_FAILED : WKE_LOADING_SUCCEEDED, m_pageReason);
}

// The page laid out again on the worker is back: drawn at its new place, with the images that
// came meanwhile, which lay it out once more.
void CWkeView::TakeLayout(std::unique_ptr<CPageBuild> build)
{
    if (build->Failed()) {
        m_builder.Discard(std::move(build));
        Fault();
        return;
    }
    m_container = build->TakeContainer(this);
    m_container->SetClientSize(m_nWidth, m_nHeight);
    m_document = build->TakeDocument();
    m_nPageHeight = build->PageHeight();
    const std::vector<std::wstring> images = build->Images();
    build.reset();
    // The page may have got shorter; e.g. a 1000-pixel page in a 600-pixel view scrolled to 700 is
    // clamped to 400.
    m_nScroll = std::max(0, std::min(m_nScroll, m_nPageHeight - m_nHeight));
    if (!m_arrivedImages.empty()) {
        for (const auto& arrived : m_arrivedImages)
            SetImage(arrived.first, *arrived.second);
        m_arrivedImages.clear();
        // Images can change sizes, so the page is laid out once more after this picture is drawn.
        m_bLayOutAgain = true;
    }
    for (const std::wstring& image : images)
        FetchImage(image);
    Repaint({ 0, 0, m_nWidth, m_nHeight });
    if (m_bLayOutAgain && !m_bRetired) {
        m_bLayOutAgain = false;
        LayOut();
    }
}

// Lets go of the page shown: a large one is freed on the worker. The view keeps an empty
// container for the addresses it resolves until the next page comes.
void CWkeView::DropPage()
{
    m_inputs.clear();
    m_nFocusInput = -1;
    // Any build still out for the old page now carries an old generation and is discarded when it
    // comes.
    ++m_nGeneration;
    m_bBuilding = false;
    m_bLayOutPending = false;
    m_bLayOutAgain = false;
    m_arrivedImages.clear();
    // Only a document held here is handed on; one out on the worker is let go through the
    // generation instead.
    if (m_document && m_bLargePage)
        m_builder.Discard(std::unique_ptr<CPageBuild>(new CPageBuild(Id(), m_nGeneration, std::move(m_document),
            std::move(m_container), m_url, m_programFolder)));
    m_document.reset();
    m_container.reset();
    m_container.reset(new CGdiContainer(this, m_fonts));
    m_nPageHeight = 0;
}

void CWkeView::RequestImage(const std::wstring& url)
{
    FetchImage(url);
}

void CWkeView::FetchImage(const std::wstring& url)
{
    // A retired view starts no fetch, so nothing arrives for it.
    if (m_bRetired)
        return;
    std::wstring address, path;
    if (!ResolveAddress(url, m_url, address, path)) {
        // A refused image is set as broken at once, unless the page is away on the worker.
        if (!IsPageAway())
            m_container->SetImage(url, 0, 0, nullptr);
        return;
    }
    const std::wstring fetched = path.empty() ? address : path;
    // Each address is fetched once per page; a repeat shares the pending fetch.
    if (m_imageFetches.count(fetched))
        return;
    m_imageFetches[fetched] = url;
    // Fetched under the current request number, so Stop or a new navigation cancels it along with
    // the page.
    m_fetcher.Fetch(Id(), m_nRequest, fetched, true);
    ++m_nPendingImages;
}

void CWkeView::AnchorClicked(const std::wstring& href)
{
    // Followed once litehtml's click handling has returned: the navigation may replace the page.
    m_clickedLink = href;
    // Read and cleared by FireMouse after on_lbutton_up returns.
    m_bLinkClicked = true;
}

void CWkeView::CollectInputs(const std::vector<litehtml::element::ptr>& elements)
{
    for (const litehtml::element::ptr& element : elements) {
        // The default "text" makes an input without a type an editable text field.
        std::wstring type = FromUtf8(element->get_attr("type", "text"));
        for (wchar_t& c : type)
            c = static_cast<wchar_t>(std::towlower(c));
        CPageInput input;
        input.element = element;
        input.value = FromUtf8(element->get_attr("value", ""));
        input.password = type == L"password";
        input.editable = type == L"text" || type == L"password" || type == L"search" || type == L"email"
            || type == L"url" || type == L"tel" || type == L"number";
        // Only text-like fields and buttons are kept; checkboxes, radio buttons, hidden inputs and
        // the rest are left out.
        if (!input.editable && type != L"submit" && type != L"button" && type != L"reset")
            continue;
        // A submit button with no value attribute gets a caption of its own.
        if (type == L"submit" && !element->get_attr("value"))
            input.value = L"\x9001\x51FA";
        m_inputs.push_back(std::move(input));
    }
}

void CWkeView::Finish(wkeLoadingResult result, const std::wstring& reason)
{
    m_bLoadingPage = false;
    m_nPendingImages = 0;
    // A copy: the reason passed in may be m_pageReason, which a load started from the callback
    // would replace.
    const std::wstring failure = reason;
    if (m_loadingFinish.callback)
        m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), result, String(failure));
}

// ---- picture ----

void CWkeView::LayOutPending()
{
    // Several images arriving together set the flag once, so they cost one layout and one repaint.
    if (!m_bLayOutPending)
        return;
    m_bLayOutPending = false;
    LayOut();
    Repaint({ 0, 0, m_nWidth, m_nHeight });
}

// A large page is laid out on the worker, and drawn when it comes back; meanwhile the picture
// stays as it was.
void CWkeView::LayOut()
{
    // While the page is away, the layout is noted and done by TakeLayout when it comes back.
    if (IsPageAway()) {
        m_bLayOutAgain = true;
        return;
    }
    if (!m_document)
        return;
    // Document and container both go to the worker; the page stays away until OnBuilt.
    if (m_bLargePage) {
        m_bBuilding = true;
        m_builder.Build(std::unique_ptr<CPageBuild>(new CPageBuild(Id(), m_nGeneration, std::move(m_document),
            std::move(m_container), m_url, m_programFolder)), m_nWidth, m_nHeight);
        return;
    }
    m_container->SetClientSize(m_nWidth, m_nHeight);
    // A width of at least 1, so a view 0 pixels wide still lays out.
    m_document->render(std::max(m_nWidth, 1));
    m_nPageHeight = m_document->height();
    // The outer max keeps the scroll at 0 when the page is shorter than the view.
    m_nScroll = std::max(0, std::min(m_nScroll, m_nPageHeight - m_nHeight));
}

void CWkeView::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_nWidth && height == m_nHeight)
        return;
    // Only a change of width reflows the page; a change of height just clamps the scroll.
    const bool relayout = width != m_nWidth;
    ResizePicture(width, height);
    if (m_container)
        m_container->SetClientSize(m_nWidth, m_nHeight);
    if (relayout)
        LayOut();
    else
        m_nScroll = std::max(0, std::min(m_nScroll, m_nPageHeight - m_nHeight));
    Repaint({ 0, 0, m_nWidth, m_nHeight });
}

// A picture of the new size with what the old one showed where both meet, white elsewhere: a
// page laid out again on the worker is drawn over it when it comes back.
void CWkeView::ResizePicture(int width, int height)
{
    const int oldWidth = m_nWidth, oldHeight = m_nHeight;
    const HBITMAP oldBitmap = m_hBitmap;
    const uint32_t* oldBits = m_pBits;
    m_nWidth = width;
    m_nHeight = height;
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    if (width > 0 && height > 0) {
        void* bits = nullptr;
        m_hBitmap = CGdiContainer::CreateDib32(width, height, &bits);
        if (m_hBitmap && bits) {
            m_pBits = static_cast<uint32_t*>(bits);
            // White first, then the old picture where both overlap; e.g. 800×600 resized to
            // 640×700 copies 600 rows of 640 pixels.
            std::fill(m_pBits, m_pBits + static_cast<size_t>(width) * height, 0xFFFFFFFFu);
            ::GdiFlush();
            if (oldBits)
                for (int y = 0; y < std::min(height, oldHeight); ++y)
                    std::memcpy(m_pBits + static_cast<size_t>(y) * width, oldBits + static_cast<size_t>(y) * oldWidth,
                        static_cast<size_t>(std::min(width, oldWidth)) * 4);
        } else if (m_hBitmap) {
            ::DeleteObject(m_hBitmap);
            m_hBitmap = nullptr;
        }
    }
    // The DC's original bitmap goes back before the old picture is deleted, since a bitmap
    // selected into a DC cannot be deleted.
    if (m_hOldBitmap) {
        ::SelectObject(m_hDC, m_hOldBitmap);
        m_hOldBitmap = nullptr;
    }
    if (oldBitmap)
        ::DeleteObject(oldBitmap);
    if (m_hBitmap)
        m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
    m_bDirty = true;
}

// Draws the part of the view in area into the view's picture and reports it changed; nothing
// while the page is away being laid out (its picture stays).
void CWkeView::Repaint(const RECT& area)
{
    RECT clip {};
    const RECT whole { 0, 0, m_nWidth, m_nHeight };
    // Nothing to draw without a picture, while the page is away, or when area misses the view.
    if (!m_pBits || IsPageAway() || !::IntersectRect(&clip, &area, &whole))
        return;
    const int saved = ::SaveDC(m_hDC);
    ::IntersectClipRect(m_hDC, clip.left, clip.top, clip.right, clip.bottom);
    ::FillRect(m_hDC, &clip, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    m_container->Draw(m_document, m_hDC, m_nScroll, clip);
    DrawInputs(clip);
    ::RestoreDC(m_hDC, saved);
    ::GdiFlush();
    // GDI leaves the alpha byte of what it drew at 0; the picture is opaque.
    for (int y = clip.top; y < clip.bottom; ++y) {
        // Only the clipped area is touched, so pixels outside it keep their alpha.
        uint32_t* row = m_pBits + static_cast<size_t>(y) * m_nWidth;
        for (int x = clip.left; x < clip.right; ++x)
            row[x] |= 0xFF000000u;
    }
    m_bDirty = true;
    if (m_paintUpdated.callback)
        m_paintUpdated.callback(Handle(), m_paintUpdated.param, m_hDC, clip.left, clip.top, clip.right - clip.left,
            clip.bottom - clip.top);
}

// The content box of a form field in view coordinates.
RECT CWkeView::InputBox(int input) const
{
    // litehtml places fields in page coordinates; subtracting the scroll gives view coordinates.
    const litehtml::position box = m_inputs[input].element->get_placement();
    return RECT { box.x, box.y - m_nScroll, box.x + box.width, box.y + box.height - m_nScroll };
}

// litehtml draws the fields' boxes; their texts and the caret are the view's.
void CWkeView::DrawInputs(const RECT& clip)
{
    for (int i = 0; i < static_cast<int>(m_inputs.size()); ++i) {
        const CPageInput& input = m_inputs[i];
        RECT box = InputBox(i);
        RECT visible {};
        // Fields outside the clip are skipped, except the focused field while the view has focus,
        // whose caret is drawn too.
        if (!::IntersectRect(&visible, &box, &clip) && !(i == m_nFocusInput && m_bFocused))
            continue;
        const litehtml::css_properties& css = input.element->css();
        const std::wstring shown = input.password ? std::wstring(input.value.size(), L'*') : input.value;
        if (!input.editable) {
            const int width = m_container->TextWidth(css.get_font(), shown);
            // A button centres its text; the max keeps text wider than the box starting at the
            // box's left edge.
            box.left = std::max(box.left, box.left + (box.right - box.left - width) / 2);
        }
        m_container->DrawText(m_hDC, css.get_font(), css.get_color(), shown, box);
        if (i == m_nFocusInput && m_bFocused) {
            const wkeRect caret = CaretRect();
            const RECT bar { caret.x, caret.y, caret.x + 1, caret.y + caret.h };
            ::FillRect(m_hDC, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
    }
}

void CWkeView::Paint(void* bits, int pitch)
{
    // A null buffer or no picture copies nothing and leaves the picture marked dirty.
    if (!bits || !m_pBits)
        return;
    // A pitch of 0 or less is taken as rows packed tight, four bytes per pixel.
    if (pitch <= 0)
        pitch = m_nWidth * 4;
    // Each row copies the smaller of a view row and the pitch; e.g. width 800 with pitch 3000
    // copies 3000 of the 3200 bytes.
    const size_t copied = std::min<size_t>(static_cast<size_t>(m_nWidth) * 4, static_cast<size_t>(pitch));
    // The space the whole picture needs: full pitches for all rows but the last, plus one copied
    // row.
    const size_t room = WritableBytes(bits, static_cast<size_t>(m_nHeight - 1) * pitch + copied);
    // Stops at the first row that would pass the writable memory, so a buffer made for a smaller
    // view gets only its top rows.
    for (int y = 0; y < m_nHeight && static_cast<size_t>(y) * pitch + copied <= room; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * pitch, m_pBits + static_cast<size_t>(y) * m_nWidth,
            copied);
    m_bDirty = false;
}

// Moves the page by delta pixels: the picture that stays is moved, only the strip uncovered is drawn.
void CWkeView::Scroll(int delta)
{
    if (!m_document || !m_pBits)
        return;
    // E.g. a 1000-pixel page in a 600-pixel view allows scroll from 0 to 400; any target outside
    // is clamped.
    const int target = std::max(0, std::min(m_nScroll + delta, m_nPageHeight - m_nHeight));
    const int moved = target - m_nScroll;
    if (moved == 0)
        return;
    m_nScroll = target;
    // A move of a whole view or more keeps nothing, so all of it is drawn again.
    if (std::abs(moved) >= m_nHeight) {
        Repaint({ 0, 0, m_nWidth, m_nHeight });
        return;
    }
    const size_t row = static_cast<size_t>(m_nWidth);
    const int kept = m_nHeight - std::abs(moved);
    ::GdiFlush();
    // E.g. a 600-pixel view scrolled down 100: rows 100 to 599 move to 0 to 499, and rows 500 to
    // 599 are drawn.
    if (moved > 0)
        std::memmove(m_pBits, m_pBits + row * moved, row * kept * 4);
    else
        std::memmove(m_pBits + row * (-moved), m_pBits, row * kept * 4);
    // The strip's own report is silenced and one report for the whole view follows, since the
    // moved rows changed too.
    const auto notify = m_paintUpdated;
    m_paintUpdated.callback = nullptr;  // one report for the whole view below
    Repaint(moved > 0 ? RECT { 0, kept, m_nWidth, m_nHeight } : RECT { 0, 0, m_nWidth, -moved });
    m_paintUpdated = notify;
    if (m_paintUpdated.callback)
        m_paintUpdated.callback(Handle(), m_paintUpdated.param, m_hDC, 0, 0, m_nWidth, m_nHeight);
}

wkeRect CWkeView::CaretRect() const
{
    wkeRect caret {};
    // No caret while the page is away or no field has focus.
    if (IsPageAway() || m_nFocusInput < 0 || m_nFocusInput >= static_cast<int>(m_inputs.size()))
        return caret;
    const CPageInput& input = m_inputs[m_nFocusInput];
    const RECT box = InputBox(m_nFocusInput);
    const std::wstring shown = input.password ? std::wstring(input.value.size(), L'*') : input.value;
    const litehtml::uint_ptr font = input.element->css().get_font();
    // The caret sits after the shown text, never past the box's right edge; its height is the
    // font's, capped by the box and at least 1.
    caret.x = std::min<int>(box.left + m_container->TextWidth(font, shown), box.right);
    caret.y = box.top;
    caret.w = 1;
    caret.h = std::max<int>(1, std::min<int>(m_container->FontHeight(font), box.bottom - box.top));
    return caret;
}

// ---- input ----

void CWkeView::RepaintChanged(bool changed)
{
    // A change of the hovered or pressed element may restyle the page.
    if (!changed)
        return;
    // Restyling can move things, so the page is laid out again before it is drawn.
    LayOut();
    Repaint({ 0, 0, m_nWidth, m_nHeight });
}

bool CWkeView::FireMouse(unsigned message, int x, int y, unsigned /*flags*/)
{
    if (!m_document)
        return false;
    litehtml::position::vector boxes;
    // litehtml gets page coordinates for hit testing and client coordinates as they are.
    const int pageY = y + m_nScroll;
    switch (message) {
    case WM_MOUSEMOVE:
        RepaintChanged(m_document->on_mouse_over(x, pageY, x, y, boxes));
        // Only with a host window, whose cursor this sets.
        if (m_hHostWnd && m_container && m_container->Cursor() == "pointer")
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    case WM_LBUTTONDOWN: {
        const int before = m_nFocusInput;
        m_nFocusInput = -1;
        // Each editable field whose box, widened by 4 pixels on every side, holds the point is
        // checked; the last one found takes focus.
        for (int i = 0; i < static_cast<int>(m_inputs.size()); ++i) {
            RECT box = InputBox(i);
            ::InflateRect(&box, 4, 4);  // the field's padding and frame
            if (m_inputs[i].editable && ::PtInRect(&box, POINT { x, y }))
                m_nFocusInput = i;
        }
        const bool changed = m_document->on_lbutton_down(x, pageY, x, y, boxes);
        // A restyle redraws everything; otherwise a change of focus alone still needs a full
        // repaint for the caret.
        if (changed)
            RepaintChanged(true);
        else if (before != m_nFocusInput)
            Repaint({ 0, 0, m_nWidth, m_nHeight });
        return true;
    }
    case WM_LBUTTONUP: {
        // Cleared first so only a link clicked by this button release is followed.
        m_bLinkClicked = false;
        RepaintChanged(m_document->on_lbutton_up(x, pageY, x, y, boxes));
        if (!m_bLinkClicked)
            return true;
        m_bLinkClicked = false;
        const std::wstring href = m_clickedLink;
        // An in-page anchor changes nothing; the view does not scroll to it.
        if (!href.empty() && href[0] == L'#')
            return true;  // a place on the same page
        // Followed after litehtml's handling has returned, since the navigation may replace the
        // page.
        Navigate(ResolveUrl(href, std::wstring()), WKE_NAVIGATION_TYPE_LINKCLICK, EHistory::Push, -1);
        return true;
    }
    default:
        return false;
    }
}

bool CWkeView::FireWheel(int delta)
{
    if (!m_document || m_nPageHeight <= m_nHeight)
        return false;
    // A positive delta (wheel turned away) scrolls up: one notch of 120 gives -60.
    Scroll(-::MulDiv(delta, kWheelLines * kLineStep, WHEEL_DELTA));
    return true;
}

bool CWkeView::FireKeyDown(unsigned key)
{
    // While a field has focus, keys are left to it and the host.
    if (!m_document || m_nFocusInput >= 0)
        return false;
    switch (key) {
    case VK_DOWN: Scroll(kLineStep); return true;
    case VK_UP: Scroll(-kLineStep); return true;
    // A page less one line, at least one line; e.g. a 600-pixel view moves 580.
    case VK_NEXT: case VK_SPACE: Scroll(std::max(m_nHeight - kLineStep, kLineStep)); return true;
    case VK_PRIOR: Scroll(-std::max(m_nHeight - kLineStep, kLineStep)); return true;
    case VK_HOME: Scroll(-m_nScroll); return true;
    // Scroll clamps the target, so moving by the page height lands on the end.
    case VK_END: Scroll(m_nPageHeight); return true;
    default: return false;
    }
}

bool CWkeView::FireKeyPress(unsigned ch)
{
    if (m_nFocusInput < 0 || m_nFocusInput >= static_cast<int>(m_inputs.size()))
        return false;
    std::wstring& value = m_inputs[m_nFocusInput].value;
    // VK_BACK is 8, the code a backspace key press carries as a character.
    if (ch == VK_BACK) {
        if (!value.empty())
            value.pop_back();
    } else if (ch >= 0x20 && ch != 0x7F) {
        value += static_cast<wchar_t>(ch);
    } else {
        return false;
    }
    // The value changed; it is drawn when the page comes back.
    if (IsPageAway())
        return true;  // drawn with the page when it comes back
    RECT box = InputBox(m_nFocusInput);
    ::InflateRect(&box, 1, 1);
    Repaint(box);
    return true;
}

void CWkeView::SetFocus(bool focused)
{
    if (m_bFocused == focused)
        return;
    m_bFocused = focused;
    // Redraws the focused field so its caret shows or goes; nothing while the page is away.
    if (!IsPageAway() && m_nFocusInput >= 0 && m_nFocusInput < static_cast<int>(m_inputs.size())) {
        RECT box = InputBox(m_nFocusInput);
        ::InflateRect(&box, 1, 1);
        Repaint(box);
    }
}
