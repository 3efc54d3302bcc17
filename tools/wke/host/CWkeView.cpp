#include "CWkeView.h"

#include "CPageAddress.h"
#include "CRendererMessage.h"
#include "CRendererProcess.h"
#include "CRendererWatchdog.h"
#include "CWkeFetcher.h"
#include "CWkeLibrary.h"
#include "RendererProtocol.h"
#include "WkeGeometry.h"

#include <algorithm>
#include <climits>

namespace {

using namespace RendererProtocol;

const wchar_t kEnded[] = L"\x7DB2\x9801\x8655\x7406\x7A0B\x5E8F\x610F\x5916\x7D50\x675F";   // the page's process ended unexpectedly
const wchar_t kTooLong[] = L"\x7DB2\x9801\x8655\x7406\x903E\x6642";                          // the page took too long
const wchar_t kNoAnswer[] = L"\x7DB2\x9801\x6C92\x6709\x56DE\x61C9";                         // the page does not answer
const wchar_t kTooMuchMemory[] = L"\x7DB2\x9801\x4F7F\x7528\x7684\x8A18\x61B6\x9AD4\x904E\x591A";  // the page uses too much memory
const wchar_t kNoRenderer[] = L"\x7121\x6CD5\x555F\x52D5\x7DB2\x9801\x8655\x7406\x7A0B\x5E8F";  // the page's process cannot start
const wchar_t kStopped[] = L"\x5DF2\x505C\x6B62";  // stopped
const wchar_t kViewTooLarge[] = L"\x6AA2\x8996\x5340\x904E\x5927";  // the view is too large

// A page's load waits this long for its images from the first of them asked (times the library's
// time scale), well inside the time the renderer then has to draw them: the page finishes with
// the pictures it has, and those that come later are drawn when they come.
const DWORD kImagesMs = CRendererWatchdog::kPageMs / 2;

// A failed renderer's page is shown by a fresh one; after this many in a row the view draws its
// error page itself and starts no other until the next load.
const int kMaxFailures = 2;

CRendererMessage Command(ToRenderer kind)
{
    return CRendererMessage(static_cast<uint32_t>(kind));
}

} // namespace

CWkeView::CWkeView(CWkeFetcher& fetcher, const std::wstring& programFolder, uintptr_t id)
    : m_fetcher(fetcher), m_nId(id), m_programFolder(programFolder), m_navigator(*this, fetcher, id, programFolder)
{
}

// Nothing here may throw: the renderer's hand-over to the reaper allocates nothing.
CWkeView::~CWkeView()
{
    CancelFetches();
    EndRenderer();
}

// A cancel that cannot be recorded (out of memory) leaves the fetches to run out: what they bring
// finds no view of theirs.
void CWkeView::CancelFetches() noexcept
{
    try {
        m_fetcher.Cancel(Id(), UINT_MAX);
    } catch (...) {
        ::OutputDebugStringW(L"wke: a destroyed view's fetches could not be cancelled\n");
    }
}

uintptr_t CWkeView::RendererKey() const
{
    return m_renderer ? m_renderer->Key() : 0;
}

void CWkeView::Retire()
{
    m_bRetired = true;
    CancelFetches();
    EndRenderer();
    m_title = {};
    m_urlChanged = {};
    m_navigation = {};
    m_paintUpdated = {};
    m_console = {};
    m_documentReady = {};
    m_loadingFinish = {};
}

// ---- the renderer ----

// The view's renderer, started when it has none or a fresh one is wanted; false when none could be.
bool CWkeView::HaveRenderer(bool fresh)
{
    if (m_renderer && !fresh)
        return true;
    EndRenderer();
    std::wstring error;
    bool outOfMemory = false;
    try {
        m_renderer = CWkeLibrary::Instance().StartRenderer(error);
    } catch (...) {
        outOfMemory = true;
    }
    // Out of memory: a start that fails as any other, said out of the handler.
    if (outOfMemory)
        error = L"the renderer's start failed (out of memory)";
    if (!m_renderer) {
        Warn(L"wke: " + error);
        return false;
    }
    m_bRecycle = false;
    m_nResize = 0;
    m_nPaintTaken = 0;
    m_renderer->Send(Command(ToRenderer::Hello).Put(kVersion).PutText(m_programFolder));
    if (!SendSize()) {
        Warn(L"wke: the picture's section cannot be made");
        EndRenderer();
        return false;
    }
    if (m_bTransparent)
        m_renderer->Send(Command(ToRenderer::Transparent).PutFlag(true));
    if (m_bFocused)
        m_renderer->Send(Command(ToRenderer::Focus).PutFlag(true));
    return true;
}

std::unique_ptr<CRendererProcess> CWkeView::TakeRenderer() noexcept
{
    m_bPageAwaited = false;
    m_bMarkAwaited = false;
    return std::move(m_renderer);
}

void CWkeView::EndRenderer() noexcept
{
    if (!m_renderer)
        return;
    // Stopped from sending at once; ended off the window's thread, which never waits on it.
    m_renderer->Terminate();
    CWkeLibrary::Instance().EndRenderer(std::move(m_renderer));
    m_bPageAwaited = false;
    m_bMarkAwaited = false;
}

// A new section for the picture's size goes with the size: the renderer draws the whole picture
// into it.
bool CWkeView::SendSize()
{
    return m_renderer->Resize(m_picture.Width(), m_picture.Height(), ++m_nResize);
}

void CWkeView::OnRendererFault(int fault)
{
    switch (static_cast<CRendererWatchdog::Fault>(fault)) {
    case CRendererWatchdog::Fault::PageTime: RendererFailed(kTooLong); break;
    case CRendererWatchdog::Fault::NoAnswer: RendererFailed(kNoAnswer); break;
    case CRendererWatchdog::Fault::Memory: RendererFailed(kTooMuchMemory); break;
    case CRendererWatchdog::Fault::Start: RendererFailed(kNoRenderer); break;
    default: RendererFailed(kEnded); break;
    }
}

// The renderer is ended; the error page takes the place of the page, drawn by a fresh renderer,
// or by the view itself when renderers keep failing (or drawnHere). The load, if any, fails with
// the reason.
void CWkeView::RendererFailed(const std::wstring& reason, bool drawnHere)
{
    ::OutputDebugStringW((L"wke: the page could not be shown: " + reason + L"\n").c_str());
    const bool wasErrorPage = m_bPageFailed && m_bPageAwaited;
    EndRenderer();
    m_bHasPage = false;
    m_links.clear();
    m_caret = wkeRect {};
    m_bCaretField = false;
    ShowErrorPage(std::wstring(kPageCannotBeShown) + L"\xFF1A" + reason,
        drawnHere || wasErrorPage || ++m_nFailures > kMaxFailures);
}

void CWkeView::CallFailed() noexcept
{
    try {
        RendererFailed(kPageCannotBeShown);
        return;
    } catch (...) {
    }
    try {
        RendererFailed(kPageCannotBeShown, true);
        return;
    } catch (...) {
    }
    // Not even the view's own error page: the load ends all the same.
    static const std::wstring reason = kPageCannotBeShown;
    if (m_bRetired || !m_navigator.IsLoading())
        return;
    m_navigator.Finished();
    if (m_loadingFinish.callback)
        m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), WKE_LOADING_FAILED, String(reason));
}

void CWkeView::ShowErrorPage(const std::wstring& shown, bool drawnHere)
{
    const bool loading = m_navigator.IsLoading();
    const std::wstring url = loading && !m_navigator.PendingUrl().empty() ? m_navigator.PendingUrl() : m_url;
    m_navigator.NewRequest();
    ForgetImages();
    if (m_bRetired)
        return;
    if (drawnHere) {
        ShowPlainError(shown);
        m_navigator.Finished();
        if (loading && m_loadingFinish.callback)
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(url), WKE_LOADING_FAILED, String(shown));
        return;
    }
    m_navigator.BeginInPlace();
    m_navigator.ShowError(url, shown);
}

// The error page without a renderer: the reason on the view's ground.
void CWkeView::ShowPlainError(const std::wstring& reason)
{
    m_nTop = 0;
    m_nPageHeight = 0;
    m_deferredPaint = RECT {};
    RECT drawn {};
    if (!m_picture.Redraw(m_picture.Whole(), [&](HDC hDC, const RECT& clip) {
            RECT text { 16, 16, std::max<LONG>(clip.right - 16, 16), std::max<LONG>(clip.bottom - 16, 16) };
            ::SetBkMode(hDC, TRANSPARENT);
            ::SetTextColor(hDC, RGB(0xA0, 0, 0));
            ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
            ::DrawTextW(hDC, reason.c_str(), static_cast<int>(reason.size()), &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        }, drawn))
        return;
    Painted(m_picture.Whole());
}

void CWkeView::OnRendererMessage(std::unique_ptr<CRendererMessage> message)
{
    if (!m_renderer)
        return;
    if (!message) {
        const std::wstring notStarted = m_renderer->StartError();
        if (notStarted.empty()) {
            RendererFailed(kEnded);
            return;
        }
        Warn(L"wke: " + notStarted);
        RendererFailed(kNoRenderer, true);
        return;
    }
    m_renderer->Taken();
    // A message that breaks the protocol: the renderer is not what it should be.
    if (!TakeMessage(*message))
        RendererFailed(kEnded);
}

bool CWkeView::TakeMessage(CRendererMessage& message)
{
    switch (static_cast<ToHost>(message.Kind())) {
    case ToHost::Hello: {
        uint32_t version = 0, process = 0;
        return message.Get(version) && message.Get(process) && message.IsReadWhole() && version == kVersion;
    }
    case ToHost::Answered:
        return message.IsReadWhole();
    case ToHost::Painted:
        return TakePainted(message);
    case ToHost::PageShown:
        return TakePageShown(message);
    case ToHost::PageFailed:
        return TakePageFailed(message);
    case ToHost::ImagesAsked:
        return TakeImagesAsked(message);
    case ToHost::ImagesShown:
        return TakeImagesShown(message);
    case ToHost::Warning: {
        std::wstring text;
        if (!message.GetText(text, kMaxReasonChars) || !message.IsReadWhole())
            return false;
        Warn(text);
        return true;
    }
    default:
        return false;
    }
}

bool CWkeView::TakePainted(CRendererMessage& message)
{
    // The picture is the renderer's to hand over only once it has the last one back.
    if (message.Seq() < m_nPaintTaken)
        return false;
    uint32_t page = 0, resize = 0;
    int width = 0, height = 0, top = 0, pageHeight = 0;
    RECT area {};
    wkeRect caret {};
    bool caretField = false, hasLinks = false;
    if (!message.Get(page) || !message.Get(resize) || !message.GetInt(width) || !message.GetInt(height)
        || !message.GetInt(area.left) || !message.GetInt(area.top) || !message.GetInt(area.right)
        || !message.GetInt(area.bottom) || !message.GetInt(top) || !message.GetInt(pageHeight)
        || !message.GetInt(caret.x) || !message.GetInt(caret.y) || !message.GetInt(caret.w) || !message.GetInt(caret.h)
        || !message.GetFlag(caretField) || !message.GetFlag(hasLinks))
        return false;
    std::vector<CLink> links;
    std::wstring base;
    if (hasLinks && !TakeLinks(message, links, base))
        return false;
    if (!message.IsReadWhole() || resize > m_nResize)
        return false;
    // Drawn into the section of an earlier resize, perhaps of this very size: not read from the
    // new one, which the renderer draws whole next.
    const bool current = resize == m_nResize;
    if (current && (width != m_picture.Width() || height != m_picture.Height()))
        return false;
    if (current) {
        const RECT whole = m_picture.Whole();
        ::IntersectRect(&area, &area, &whole);
        if (!::IsRectEmpty(&area))
            m_renderer->ReadPicture(area.top, area.bottom,
                [&](const uint32_t* rows, int first) { m_picture.CopyIn(area, rows, first); });
        m_nPageHeight = std::max(pageHeight, 0);
        m_nTop = std::min(std::max(top, 0), m_nPageHeight);
        m_caret = caret;  // clamped as it is read: the view may be resized meanwhile
        m_bCaretField = caretField;
        if (hasLinks) {
            m_links.swap(links);
            m_linkBase.swap(base);
        }
    }
    m_nPaintTaken = m_renderer->Send(Command(ToRenderer::PaintTaken));
    if (!current || ::IsRectEmpty(&area))
        return true;
    if (m_bPageAwaited) {
        const RECT deferred = m_deferredPaint;
        ::UnionRect(&m_deferredPaint, &deferred, &area);
    } else {
        Painted(area);
    }
    return true;
}

// The links of a Painted, within its bounds: count, and bytes of the hrefs.
bool CWkeView::TakeLinks(CRendererMessage& message, std::vector<CLink>& links, std::wstring& base)
{
    uint32_t count = 0;
    if (!message.GetText(base, kMaxUrlChars) || !message.Get(count) || count > kMaxLinks)
        return false;
    links.resize(count);
    uint64_t bytes = 0;
    for (CLink& link : links) {
        if (!message.GetInt(link.box.left) || !message.GetInt(link.box.top) || !message.GetInt(link.box.right)
            || !message.GetInt(link.box.bottom) || !message.GetText(link.href, kMaxUrlChars))
            return false;
        bytes += 2ull * link.href.size();
    }
    return bytes <= kMaxLinkBytes;
}

bool CWkeView::TakePageShown(CRendererMessage& message)
{
    uint32_t page = 0;
    std::wstring title;
    bool cut = false, recycle = false;
    if (!message.Get(page) || !message.GetText(title, kMaxTitleChars) || !message.GetFlag(cut)
        || !message.GetFlag(recycle) || !message.IsReadWhole())
        return false;
    if (page != m_nPage || !m_bPageAwaited)
        return true;
    m_bPageAwaited = false;
    m_renderer->WorkDone();
    m_bRecycle = recycle;
    m_bHasPage = true;
    if (!m_bPageFailed)
        m_nFailures = 0;
    // A load the host began in an event wins: this page's picture is reported with the page that
    // replaces it.
    const unsigned loads = m_nPageLoads;
    if (!IsLoadCurrent(loads))
        return true;
    m_pageTitle = title.empty() ? m_url : title;
    if (m_title.callback)
        m_title.callback(Handle(), m_title.param, String(m_pageTitle));
    // A page handed on in the event replaces this one before it is drawn; one only begun to be
    // fetched leaves it drawn, but raising nothing more.
    if (m_bRetired || m_nPage != page)
        return true;
    PaintedDeferred();
    if (!IsLoadCurrent(loads))
        return true;
    if (m_documentReady.callback)
        m_documentReady.callback(Handle(), m_documentReady.param, String(m_url));
    if (!IsLoadCurrent(loads))
        return true;
    std::vector<std::wstring> images;
    images.swap(m_askedEarly);
    for (const std::wstring& image : images)
        FetchImage(image);
    if (m_nPendingImages == 0)
        Finish(m_bPageFailed ? WKE_LOADING_FAILED : WKE_LOADING_SUCCEEDED, m_pageReason);
    return true;
}

bool CWkeView::TakePageFailed(CRendererMessage& message)
{
    uint32_t page = 0;
    std::wstring reason;
    if (!message.Get(page) || !message.GetText(reason, kMaxReasonChars) || !message.IsReadWhole())
        return false;
    if (page != m_nPage)
        return true;
    m_renderer->WorkDone();
    m_bPageAwaited = false;
    // Not even the error page: the view draws it.
    if (m_bPageFailed || ++m_nFailures > kMaxFailures)
        RendererFailed(reason, true);
    else
        ShowErrorPage(kPageCannotBeShown, false);
    return true;
}

bool CWkeView::TakeImagesAsked(CRendererMessage& message)
{
    uint32_t page = 0, count = 0;
    if (!message.Get(page) || !message.Get(count) || count > kMaxImagesAsked)
        return false;
    std::vector<std::wstring> images(count);
    for (std::wstring& image : images)
        if (!message.GetText(image, kMaxUrlChars))
            return false;
    if (!message.IsReadWhole())
        return false;
    if (page != m_nPage || m_bPageFailed)
        return true;
    // A page asks each of its images once, and no more of them than its budget.
    m_nImagesAsked += count;
    if (m_nImagesAsked > kMaxImages)
        return false;
    if (m_bPageAwaited) {
        m_askedEarly.insert(m_askedEarly.end(), images.begin(), images.end());
        return true;
    }
    for (const std::wstring& image : images)
        FetchImage(image);
    return true;
}

bool CWkeView::TakeImagesShown(CRendererMessage& message)
{
    uint32_t page = 0, mark = 0;
    if (!message.Get(page) || !message.Get(mark) || !message.IsReadWhole())
        return false;
    if (page != m_nPage || mark != m_nMark || !m_bMarkAwaited)
        return true;
    m_bMarkAwaited = false;
    m_renderer->WorkDone();
    if (m_bImagesUnmarked)
        MarkImages();
    // Images that come after the load, late or asked by a later layout, are drawn; the load
    // finished once.
    if (m_navigator.IsLoading())
        Finish(WKE_LOADING_SUCCEEDED, std::wstring());
    return true;
}

// ---- addresses and events ----

bool CWkeView::AllowNavigation(wkeNavigationType type, const std::wstring& url)
{
    return !m_navigation.callback || m_navigation.callback(Handle(), m_navigation.param, type, String(url));
}

void CWkeView::Warn(const std::wstring& message)
{
    ::OutputDebugStringW((message + L"\n").c_str());
    static const std::wstring source = L"wke";
    if (m_console.callback)
        m_console.callback(Handle(), m_console.param, WKE_CONSOLE_LEVEL_WARNING, String(message), String(source), 0);
}

// ---- loading ----

bool CWkeView::Stop()
{
    if (!m_navigator.IsLoading() && m_nPendingImages == 0 && !m_bMarkAwaited)
        return false;
    m_navigator.NewRequest();
    m_nPendingImages = 0;
    m_bImagesTimed = false;
    m_imageFetches.clear();
    if (m_renderer && (m_bPageAwaited || m_bMarkAwaited)) {
        // The page being read is let go of when it comes: its messages are of a page no longer awaited.
        m_renderer->Send(Command(ToRenderer::Stop));
        m_renderer->WorkDone();
        ++m_nPage;
        m_bPageAwaited = false;
        m_bMarkAwaited = false;
    }
    if (m_navigator.IsLoading()) {
        m_navigator.Finished();
        if (m_loadingFinish.callback)
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_navigator.PendingUrl()),
                WKE_LOADING_CANCELED, String(kStopped));
        return true;
    }
    // The load had finished: the images still to come are let go of, as a browser lets go of
    // them, raising nothing.
    return true;
}

void CWkeView::OnFetched(CFetchResult& result)
{
    if (m_bRetired || result.request != m_navigator.Request())
        return;
    if (result.reminder) {
        ImagesTimeUp();
        return;
    }
    if (result.image && !result.refused.empty())
        Warn(L"wke: image redirect refused (only http and https): " + result.refused);
    if (m_bRetired)
        return;
    if (result.image)
        OnImageFetched(result);
    else
        m_navigator.OnPageFetched(result);
}

void CWkeView::OnImageFetched(CFetchResult& result)
{
    const auto fetched = m_imageFetches.find(result.url);
    if (fetched == m_imageFetches.end())
        return;
    const std::wstring image = fetched->second;
    m_imageFetches.erase(fetched);
    // Past the page's bytes for images, an image fails: the page is shown with those it has. The
    // fetcher stops there, and fetches none of the page's pictures after.
    if (result.error == CWkeFetcher::kPastPageBudget && !m_bPastImageBytesSaid) {
        m_bPastImageBytesSaid = true;
        Warn(L"wke: the page's pictures passed its " + std::to_wstring(kMaxPageImageBytes >> 20) + L" MB; those left"
            L" are not fetched and stay blank: " + m_url);
    }
    const bool ok = result.error.empty() && result.body.size() <= kMaxPageImageBytes - m_nImageBytes;
    if (ok)
        m_nImageBytes += result.body.size();
    SendImage(image, ok, ok ? std::move(result.body) : std::string());
    if (m_nPendingImages > 0)
        --m_nPendingImages;
    // The load's images are drawn together, when the last has come or its time for them is up;
    // one that comes after is drawn as it comes.
    if (!m_navigator.IsLoading() || m_nPendingImages == 0 || m_bMarkAwaited)
        MarkImages();
}

void CWkeView::SendImage(const std::wstring& url, bool ok, std::string bytes)
{
    if (!m_renderer)
        return;
    const bool fits = bytes.size() <= kMaxImageBytes && url.size() <= kMaxUrlChars;
    CRendererMessage image = Command(ToRenderer::Image);
    image.Put(m_nPage).PutText(fits ? url : std::wstring()).PutFlag(ok && fits)
        .PutBytes(ok && fits ? std::move(bytes) : std::string());
    m_renderer->Send(std::move(image));
    m_bImagesUnmarked = true;
}

// The renderer says when the images sent before the mark are decoded, laid out and drawn; a load
// that waits for them finishes then.
void CWkeView::MarkImages()
{
    if (!m_renderer || m_bMarkAwaited)
        return;
    m_bImagesUnmarked = false;
    m_bMarkAwaited = true;
    m_renderer->SendWork(Command(ToRenderer::ImagesDone).Put(m_nPage).Put(++m_nMark));
}

void CWkeView::ImagesTimeUp()
{
    if (!m_navigator.IsLoading() || m_bPageAwaited || m_nPendingImages == 0 || m_bMarkAwaited)
        return;
    Warn(L"wke: " + std::to_wstring(m_nPendingImages) + L" images did not come within the page's time; they are left"
        L" blank until they come: " + m_url);
    MarkImages();
}

void CWkeView::ShowPage(const std::wstring& url, CPageBytes html, bool failed, const std::wstring& reason)
{
    const unsigned loads = m_navigator.Loads();
    m_navigator.Arrived(url);
    m_url = url;
    if (m_urlChanged.callback)
        m_urlChanged.callback(Handle(), m_urlChanged.param, String(m_url));
    if (!IsLoadCurrent(loads))
        return;

    ForgetImages();
    m_bPageFailed = failed;
    m_pageReason = reason;
    // A view past the picture's bounds has no picture for any page.
    if (!ViewFits(m_nWidth, m_nHeight)) {
        Warn(L"wke: the view is too large for a picture");
        RendererFailed(kViewTooLarge, true);
        return;
    }
    // A renderer still busy with the page before, or whose tables are full, is replaced.
    if (!HaveRenderer(m_bRecycle || m_bPageAwaited || m_bMarkAwaited)) {
        RendererFailed(kNoRenderer, true);
        return;
    }
    m_nPageLoads = loads;
    m_bPageAwaited = true;
    CRendererMessage page = Command(ToRenderer::Page);
    // A longer address is not cut: its page is given one no relative address resolves against.
    page.Put(++m_nPage).PutText(url.size() <= kMaxUrlChars ? url : std::wstring(kUnresolvableBase)).PutFlag(failed)
        .PutBytes(std::move(html.bytes)).PutInt(m_picture.Width()).PutInt(m_picture.Height())
        .PutBytes(html.type).PutFlag(html.cut);
    m_renderer->SendWork(std::move(page), true);
}

void CWkeView::FetchImage(const std::wstring& url)
{
    if (m_bRetired)
        return;
    std::wstring address, path;
    if (!m_navigator.ResolveAddress(url, m_url, address, path)) {
        SendImage(url, false, std::string());
        return;
    }
    const std::wstring fetched = path.empty() ? address : path;
    // Fetched once for the page, however often and in whatever letter case it is asked.
    if (!m_fetchedImages.insert(CPageAddress::OneSpelling(fetched)).second)
        return;
    if (!m_bImagesTimed && m_navigator.IsLoading()) {
        m_fetcher.Remind(Id(), m_navigator.Request(),
            ::GetTickCount64() + static_cast<ULONGLONG>(kImagesMs) * CWkeLibrary::Instance().TimeScale());
        m_bImagesTimed = true;
    }
    m_imageFetches[fetched] = url;
    m_fetcher.Fetch(Id(), m_navigator.Request(), fetched, true);
    ++m_nPendingImages;
}

void CWkeView::Finish(wkeLoadingResult result, const std::wstring& reason)
{
    m_navigator.Finished();
    const std::wstring failure = reason;
    if (m_loadingFinish.callback)
        m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), result, String(failure));
}

// ---- picture ----

void CWkeView::SetTransparent(bool transparent)
{
    m_bTransparent = transparent;
    m_picture.SetTransparent(transparent);
    if (m_renderer)
        m_renderer->Send(Command(ToRenderer::Transparent).PutFlag(transparent));
}

// Nothing is made for a view past the picture's bounds: it has no picture, and its pages fail.
void CWkeView::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_nWidth && height == m_nHeight)
        return;
    m_nWidth = width;
    m_nHeight = height;
    const bool fits = ViewFits(width, height);
    m_picture.Resize(fits ? width : 0, fits ? height : 0);
    if (!fits) {
        Warn(L"wke: the view is too large for a picture");
        if (m_renderer)
            RendererFailed(kViewTooLarge, true);
        return;
    }
    if (m_renderer && !SendSize())
        RendererFailed(kTooMuchMemory);
}

// The images of the page shown are forgotten: a new page asks and fetches its own.
void CWkeView::ForgetImages()
{
    m_imageFetches.clear();
    m_askedEarly.clear();
    m_fetchedImages.clear();
    m_nPendingImages = 0;
    m_bImagesTimed = false;
    m_bImagesUnmarked = false;
    m_nImagesAsked = 0;
    m_nImageBytes = 0;
    m_bPastImageBytesSaid = false;
}

void CWkeView::PaintedDeferred()
{
    const RECT area = m_deferredPaint;
    m_deferredPaint = RECT {};
    if (!::IsRectEmpty(&area))
        Painted(area);
}

void CWkeView::Painted(const RECT& area)
{
    if (m_paintUpdated.callback)
        m_paintUpdated.callback(Handle(), m_paintUpdated.param, m_picture.DC(), area.left, area.top,
            area.right - area.left, area.bottom - area.top);
}

// ---- input ----

wkeRect CWkeView::CaretRect() const
{
    return ClampToView(m_caret, m_picture.Width(), m_picture.Height());
}

// A point of the view, on the page shown: none outside the view, nor past the page's rows.
const std::wstring* CWkeView::LinkAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_picture.Width() || y >= m_picture.Height())
        return nullptr;
    const int64_t onPage = static_cast<int64_t>(y) + m_nTop;
    if (onPage > INT_MAX)
        return nullptr;
    const POINT point { x, static_cast<LONG>(onPage) };
    for (auto link = m_links.rbegin(); link != m_links.rend(); ++link)
        if (::PtInRect(&link->box, point))
            return &link->href;
    return nullptr;
}

bool CWkeView::FireMouse(unsigned message, int x, int y, unsigned /*flags*/)
{
    if (!m_bHasPage || !m_renderer)
        return false;
    const std::wstring* href = LinkAt(x, y);
    switch (message) {
    case WM_MOUSEMOVE:
        if (m_hHostWnd && href)
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        m_renderer->SendInput(Command(ToRenderer::Mouse).Put(message).PutInt(x).PutInt(y), true);
        return true;
    case WM_LBUTTONDOWN:
        m_renderer->SendInput(Command(ToRenderer::Mouse).Put(message).PutInt(x).PutInt(y));
        return true;
    case WM_LBUTTONUP:
        m_renderer->SendInput(Command(ToRenderer::Mouse).Put(message).PutInt(x).PutInt(y));
        // Followed from the links the user sees, whatever the renderer is doing.
        if (href)
            FollowClickedLink(std::wstring(*href));
        return true;
    default:
        return false;
    }
}

void CWkeView::FollowClickedLink(const std::wstring& href)
{
    if (!href.empty() && href[0] == L'#')
        return;  // a place on the same page
    const std::wstring& base = m_linkBase.empty() ? m_url : m_linkBase;
    m_navigator.FollowLink(CPageAddress::Resolve(href, base, m_programFolder), m_url);
}

bool CWkeView::FireWheel(int delta)
{
    if (!m_bHasPage || !m_renderer || m_nPageHeight <= m_picture.Height())
        return false;
    m_renderer->SendInput(Command(ToRenderer::Wheel).PutInt(delta));
    return true;
}

bool CWkeView::FireKeyDown(unsigned key)
{
    if (!m_bHasPage || !m_renderer || m_bCaretField)
        return false;
    switch (key) {
    case VK_DOWN: case VK_UP: case VK_NEXT: case VK_SPACE: case VK_PRIOR: case VK_HOME: case VK_END:
        m_renderer->SendInput(Command(ToRenderer::KeyDown).Put(key));
        return true;
    default:
        return false;
    }
}

bool CWkeView::FireKeyPress(unsigned ch)
{
    if (!m_bHasPage || !m_renderer || !m_bCaretField)
        return false;
    m_renderer->SendInput(Command(ToRenderer::KeyPress).Put(ch));
    return true;
}

void CWkeView::SetFocus(bool focused)
{
    m_bFocused = focused;
    if (m_renderer)
        m_renderer->Send(Command(ToRenderer::Focus).PutFlag(focused));
}
