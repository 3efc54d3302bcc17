#include "CWkeView.h"

#include "CHtmlDocument.h"
#include "CPageFonts.h"
#include "CPageLayout.h"
#include "CWkeFetcher.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>

namespace {

const int kLineStep = 20;        // pixels a line of scrolling moves
const int kWheelLines = 3;       // lines a wheel notch moves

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

std::wstring PercentDecode(const std::wstring& text)
{
    std::string bytes;
    bool encoded = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size() && std::iswxdigit(text[i + 1]) && std::iswxdigit(text[i + 2])) {
            bytes += static_cast<char>(std::wcstoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            encoded = true;
        } else {
            bytes += CWkeFetcher::ToUtf8(std::wstring(1, text[i]));
        }
    }
    return encoded ? CWkeFetcher::FromUtf8(bytes) : text;
}

// Removes "." and ".." segments of an address's path.
std::wstring NormalisePath(const std::wstring& url)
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

// A 32-bit top-down DIB section; its pixels through pBits.
HBITMAP CreateDib32(int width, int height, void** pBits)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pBits, nullptr, 0);
}

} // namespace

CWkeView::CWkeView(CWkeFetcher& fetcher, const std::wstring& programFolder, uintptr_t id)
    : m_fetcher(fetcher), m_nId(id), m_programFolder(programFolder), m_fonts(new CPageFonts)
{
    m_hDC = ::CreateCompatibleDC(nullptr);
}

CWkeView::~CWkeView()
{
    m_fetcher.Cancel(Id(), UINT_MAX);
    FreeImages();
    if (m_hDC) {
        if (m_hOldBitmap)
            ::SelectObject(m_hDC, m_hOldBitmap);
        ::DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

void CWkeView::Retire()
{
    m_fetcher.Cancel(Id(), UINT_MAX);
    m_title = {};
    m_urlChanged = {};
    m_navigation = {};
    m_paintUpdated = {};
    m_console = {};
    m_documentReady = {};
    m_loadingFinish = {};
}

void CWkeView::FreeImages()
{
    for (auto& image : m_images)
        if (image.second.bitmap)
            ::DeleteObject(image.second.bitmap);
    m_images.clear();
}

// ---- addresses ----

bool CWkeView::ResolveAddress(const std::wstring& input, std::wstring& url, std::wstring& path) const
{
    path.clear();
    if (StartsWithNoCase(input, L"http://") || StartsWithNoCase(input, L"https://")) {
        url = input;
        return true;
    }
    std::wstring local;
    if (StartsWithNoCase(input, L"file://")) {
        local = PercentDecode(input.substr(7));
        const size_t mark = local.find_first_of(L"?#");
        if (mark != std::wstring::npos)
            local.erase(mark);
        if (local.size() >= 3 && local[0] == L'/' && local[2] == L':')
            local.erase(0, 1);  // file:///C:/...
    } else if (input.size() >= 3 && input[1] == L':' && (input[2] == L'\\' || input[2] == L'/')) {
        local = input;
    } else {
        return false;
    }
    std::replace(local.begin(), local.end(), L'/', L'\\');
    wchar_t full[MAX_PATH * 2] {};
    const DWORD n = ::GetFullPathNameW(local.c_str(), MAX_PATH * 2, full, nullptr);
    if (n == 0 || n >= MAX_PATH * 2)
        return false;
    path = full;
    // Only the program's own files are pages of this view.
    if (m_programFolder.empty() || path.size() <= m_programFolder.size()
        || _wcsnicmp(path.c_str(), m_programFolder.c_str(), m_programFolder.size()) != 0)
        return false;
    std::wstring slashed = path;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    url = L"file:///" + slashed;
    return true;
}

std::wstring CWkeView::Resolve(const std::wstring& href) const
{
    std::wstring base = m_url;
    if (base.empty() || base == L"about:blank") {
        std::wstring folder = m_programFolder;
        std::replace(folder.begin(), folder.end(), L'\\', L'/');
        base = L"file:///" + folder;
    }
    const size_t colon = href.find(L':');
    const size_t slash = href.find(L'/');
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

void CWkeView::Refused(const std::wstring& url)
{
    const std::wstring message = L"wke: navigation refused (only http, https and the program's own files): " + url;
    ::OutputDebugStringW((message + L"\n").c_str());
    static const std::wstring source = L"wke";
    if (m_console.callback)
        m_console.callback(Handle(), m_console.param, WKE_CONSOLE_LEVEL_WARNING, String(message), String(source), 0);
}

// ---- loading ----

void CWkeView::LoadUrl(const std::wstring& url)
{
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
    if (!ResolveAddress(input, url, path)) {
        Refused(input);
        return;
    }
    if (m_navigation.callback && !m_navigation.callback(Handle(), m_navigation.param, type, String(url)))
        return;
    Stop();
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_bLoadingPage = true;
    m_pendingUrl = url;
    m_pendingHistory = history;
    m_nPendingTarget = target;
    m_fetcher.Fetch(Id(), m_nRequest, path.empty() ? url : path, false);
}

void CWkeView::LoadHtml(const std::wstring& html)
{
    Stop();
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    // HTML text is shown at once, like a page that arrived.
    m_pendingHistory = EHistory::Push;
    m_history.resize(m_nHistory + 1);
    m_history.push_back({ std::wstring(), html });
    m_nHistory = static_cast<int>(m_history.size()) - 1;
    m_pendingHistory = EHistory::Keep;
    m_bLoadingPage = true;
    Commit(L"about:blank", html, false, std::wstring());
}

void CWkeView::NavigateEntry(int index, wkeNavigationType type, EHistory history)
{
    if (index < 0 || index >= static_cast<int>(m_history.size()))
        return;
    const CHistoryEntry& entry = m_history[index];
    if (!entry.url.empty()) {
        Navigate(entry.url, type, history, index);
        return;
    }
    Stop();
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_nHistory = index;
    m_pendingHistory = EHistory::Keep;
    m_bLoadingPage = true;
    const std::wstring html = entry.html;
    Commit(L"about:blank", html, false, std::wstring());
}

bool CWkeView::GoBack()
{
    if (!CanGoBack())
        return false;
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
    NavigateEntry(m_nHistory, WKE_NAVIGATION_TYPE_RELOAD, EHistory::Keep);
    return true;
}

bool CWkeView::Stop()
{
    if (!m_bLoadingPage && m_nPendingImages == 0)
        return false;
    ++m_nRequest;
    m_fetcher.Cancel(Id(), m_nRequest);
    m_nPendingImages = 0;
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
    if (result->request != m_nRequest)
        return;
    if (!result->image) {
        if (!m_bLoadingPage)
            return;
        if (result->error.empty()) {
            std::wstring url = m_pendingUrl;
            if (result->finalUrl != result->url)
                url = result->finalUrl;  // redirected
            // A picture or plain text addressed directly is shown as a page of its own.
            const std::string& type = result->contentType;
            std::wstring page;
            if (type.compare(0, 6, "image/") == 0)
                page = L"<body style=\"margin:0\"><img src=\"" + EscapeHtml(url) + L"\"></body>";
            else if (type.compare(0, 10, "text/plain") == 0)
                page = L"<pre>" + EscapeHtml(CHtmlDocument::DecodeBytes(result->body, type)) + L"</pre>";
            else
                page = CHtmlDocument::DecodeBytes(result->body, type);
            Commit(url, page, false, std::wstring());
        } else {
            const std::wstring page = L"<html><body style=\"font-size:14px\"><h2>\x7121\x6CD5\x958B\x555F\x7DB2\x9801</h2>"
                L"<p>" + EscapeHtml(m_pendingUrl) + L"</p><p style=\"color:#a00000\">" + EscapeHtml(result->error)
                + L"</p></body></html>";
            Commit(m_pendingUrl, page, true, result->error);
        }
        return;
    }
    for (auto& entry : m_images) {
        if (entry.second.fetched != result->url || entry.second.bitmap || entry.second.failed)
            continue;
        CImage& image = entry.second;
        image.failed = !result->error.empty() || result->width <= 0;
        if (!image.failed) {
            image.bitmap = CreateDib32(result->width, result->height, &image.bits);
            if (image.bitmap && image.bits) {
                std::memcpy(image.bits, result->pixels.data(), result->pixels.size() * 4);
                image.width = result->width;
                image.height = result->height;
            } else {
                image.failed = true;
            }
        }
    }
    LayOut();
    Repaint({ 0, 0, m_nWidth, m_nHeight });
    if (m_nPendingImages > 0 && --m_nPendingImages == 0)
        Finish(WKE_LOADING_SUCCEEDED, std::wstring());
}

void CWkeView::Commit(const std::wstring& url, const std::wstring& html, bool failed, const std::wstring& reason)
{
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

    FreeImages();
    m_layout.reset();
    m_document.reset(new CHtmlDocument(html));
    m_layout.reset(new CPageLayout(*m_document, *m_fonts));
    m_nScroll = 0;
    m_nFocusInput = -1;
    m_nPressedLink = -1;
    m_pageTitle = m_document->Title().empty() ? m_url : m_document->Title();
    if (m_title.callback)
        m_title.callback(Handle(), m_title.param, String(m_pageTitle));
    LayOut();
    Repaint({ 0, 0, m_nWidth, m_nHeight });
    if (m_documentReady.callback)
        m_documentReady.callback(Handle(), m_documentReady.param, String(m_url));

    // The page's images, each fetched once; the load finishes when the last has come.
    m_nPendingImages = 0;
    if (!failed) {
        for (const std::wstring& source : m_layout->ImageSources()) {
            if (m_images.count(source))
                continue;
            m_images[source] = CImage();
            std::wstring imageUrl, path;
            if (!ResolveAddress(Resolve(source), imageUrl, path)) {
                m_images[source].failed = true;
                continue;
            }
            m_images[source].fetched = path.empty() ? imageUrl : path;
            m_fetcher.Fetch(Id(), m_nRequest, m_images[source].fetched, true);
            ++m_nPendingImages;
        }
    }
    if (m_nPendingImages == 0)
        Finish(failed ? WKE_LOADING_FAILED : WKE_LOADING_SUCCEEDED, reason);
}

void CWkeView::Finish(wkeLoadingResult result, const std::wstring& reason)
{
    m_bLoadingPage = false;
    m_nPendingImages = 0;
    const std::wstring failure = reason;
    if (m_loadingFinish.callback)
        m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), result, String(failure));
}

// ---- picture ----

void CWkeView::LayOut()
{
    if (!m_layout)
        return;
    // The fetched images are the images of the page as the fetcher reported them: match them
    // by the page's own src text.
    m_layout->Layout(std::max(m_nWidth, 1), [this](const std::wstring& source) {
        const auto found = m_images.find(source);
        if (found == m_images.end() || !found->second.bitmap)
            return SIZE { 0, 0 };
        return SIZE { found->second.width, found->second.height };
    });
    m_nScroll = std::max(0, std::min(m_nScroll, m_layout->Height() - m_nHeight));
}

void CWkeView::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_nWidth && height == m_nHeight)
        return;
    const bool relayout = width != m_nWidth;
    m_nWidth = width;
    m_nHeight = height;
    if (m_hOldBitmap) {
        ::SelectObject(m_hDC, m_hOldBitmap);
        m_hOldBitmap = nullptr;
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    if (width > 0 && height > 0) {
        void* bits = nullptr;
        m_hBitmap = CreateDib32(width, height, &bits);
        if (m_hBitmap && bits) {
            m_pBits = static_cast<uint32_t*>(bits);
            m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
        }
    }
    if (relayout)
        LayOut();
    else if (m_layout)
        m_nScroll = std::max(0, std::min(m_nScroll, m_layout->Height() - m_nHeight));
    Repaint({ 0, 0, m_nWidth, m_nHeight });
}

// Draws the part of the view in area into the view's picture and reports it changed.
void CWkeView::Repaint(const RECT& area)
{
    RECT clip {};
    const RECT whole { 0, 0, m_nWidth, m_nHeight };
    if (!m_pBits || !::IntersectRect(&clip, &area, &whole))
        return;
    const int saved = ::SaveDC(m_hDC);
    ::IntersectClipRect(m_hDC, clip.left, clip.top, clip.right, clip.bottom);
    const COLORREF background = m_layout ? m_layout->Background() : RGB(255, 255, 255);
    const HBRUSH fill = ::CreateSolidBrush(background);
    ::FillRect(m_hDC, &clip, fill);
    ::DeleteObject(fill);
    ::SetBkMode(m_hDC, TRANSPARENT);
    if (m_layout) {
        const HDC imageDC = ::CreateCompatibleDC(m_hDC);
        for (const CDrawItem& item : m_layout->Items()) {
            RECT rc = item.rc;
            ::OffsetRect(&rc, 0, -m_nScroll);
            RECT visible {};
            if (!::IntersectRect(&visible, &rc, &clip))
                continue;
            switch (item.kind) {
            case CDrawItem::Fill: {
                const HBRUSH brush = ::CreateSolidBrush(item.colour);
                ::FillRect(m_hDC, &rc, brush);
                ::DeleteObject(brush);
                break;
            }
            case CDrawItem::Text:
                ::SelectObject(m_hDC, m_fonts->Handle(item.font));
                ::SetTextColor(m_hDC, item.colour);
                ::ExtTextOutW(m_hDC, rc.left, rc.top, 0, nullptr, item.text.c_str(), static_cast<UINT>(item.text.size()), nullptr);
                break;
            case CDrawItem::Image: {
                const std::wstring& source = m_layout->ImageSources()[item.image];
                const auto found = m_images.find(source);
                if (found == m_images.end() || !found->second.bitmap)
                    break;
                const HGDIOBJ old = ::SelectObject(imageDC, found->second.bitmap);
                const BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
                ::AlphaBlend(m_hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, imageDC, 0, 0,
                    found->second.width, found->second.height, blend);
                ::SelectObject(imageDC, old);
                break;
            }
            case CDrawItem::Input:
            case CDrawItem::Button: {
                const bool button = item.kind == CDrawItem::Button;
                const HBRUSH face = ::CreateSolidBrush(button ? RGB(225, 225, 225) : RGB(255, 255, 255));
                ::FillRect(m_hDC, &rc, face);
                ::DeleteObject(face);
                const HBRUSH edge = ::CreateSolidBrush(RGB(118, 118, 118));
                ::FrameRect(m_hDC, &rc, edge);
                ::DeleteObject(edge);
                std::wstring text = item.text;
                if (!button && item.input >= 0) {
                    const CPageInput& input = m_layout->Inputs()[item.input];
                    text = input.password ? std::wstring(input.value.size(), L'*') : input.value;
                }
                ::SelectObject(m_hDC, m_fonts->Handle(item.font));
                ::SetTextColor(m_hDC, item.colour);
                RECT inner = rc;
                ::InflateRect(&inner, -3, -3);
                ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), &inner,
                    DT_SINGLELINE | DT_NOPREFIX | (button ? DT_CENTER | DT_VCENTER : DT_LEFT | DT_TOP));
                if (!button && item.input == m_nFocusInput && m_bFocused) {
                    const wkeRect caret = CaretRect();
                    const RECT bar { caret.x, caret.y, caret.x + 1, caret.y + caret.h };
                    ::FillRect(m_hDC, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
                }
                break;
            }
            }
        }
        ::DeleteDC(imageDC);
    }
    ::RestoreDC(m_hDC, saved);
    ::GdiFlush();
    // GDI leaves the alpha byte of what it drew at 0; the picture is opaque.
    for (int y = clip.top; y < clip.bottom; ++y) {
        uint32_t* row = m_pBits + static_cast<size_t>(y) * m_nWidth;
        for (int x = clip.left; x < clip.right; ++x)
            row[x] |= 0xFF000000u;
    }
    m_bDirty = true;
    if (m_paintUpdated.callback)
        m_paintUpdated.callback(Handle(), m_paintUpdated.param, m_hDC, clip.left, clip.top, clip.right - clip.left,
            clip.bottom - clip.top);
}

void CWkeView::Paint(void* bits, int pitch)
{
    if (!bits || !m_pBits)
        return;
    if (pitch <= 0)
        pitch = m_nWidth * 4;
    const size_t row = static_cast<size_t>(m_nWidth) * 4;
    for (int y = 0; y < m_nHeight; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * pitch, m_pBits + static_cast<size_t>(y) * m_nWidth,
            std::min<size_t>(row, static_cast<size_t>(pitch)));
    m_bDirty = false;
}

// Moves the page by delta pixels: the picture that stays is moved, only the strip uncovered is drawn.
void CWkeView::Scroll(int delta)
{
    if (!m_layout || !m_pBits)
        return;
    const int target = std::max(0, std::min(m_nScroll + delta, m_layout->Height() - m_nHeight));
    const int moved = target - m_nScroll;
    if (moved == 0)
        return;
    m_nScroll = target;
    if (std::abs(moved) >= m_nHeight) {
        Repaint({ 0, 0, m_nWidth, m_nHeight });
        return;
    }
    const size_t row = static_cast<size_t>(m_nWidth);
    const int kept = m_nHeight - std::abs(moved);
    ::GdiFlush();
    if (moved > 0)
        std::memmove(m_pBits, m_pBits + row * moved, row * kept * 4);
    else
        std::memmove(m_pBits + row * (-moved), m_pBits, row * kept * 4);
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
    if (!m_layout || m_nFocusInput < 0)
        return caret;
    const CDrawItem* item = m_layout->InputItem(m_nFocusInput);
    if (!item)
        return caret;
    const CPageInput& input = const_cast<CPageLayout&>(*m_layout).Inputs()[m_nFocusInput];
    const std::wstring shown = input.password ? std::wstring(input.value.size(), L'*') : input.value;
    const int width = m_fonts->Width(input.font, shown.c_str(), shown.size());
    caret.x = std::min<int>(item->rc.left + 3 + width, item->rc.right - 3);
    caret.y = item->rc.top + 3 - m_nScroll;
    caret.w = 1;
    caret.h = std::max<int>(1, std::min<int>(m_fonts->Height(input.font), item->rc.bottom - item->rc.top - 6));
    return caret;
}

// ---- input ----

bool CWkeView::FireMouse(unsigned message, int x, int y, unsigned /*flags*/)
{
    if (!m_layout)
        return false;
    const CDrawItem* hit = m_layout->HitTest(x, y + m_nScroll);
    switch (message) {
    case WM_MOUSEMOVE:
        if (hit && hit->link >= 0 && m_hHostWnd)
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return hit != nullptr;
    case WM_LBUTTONDOWN: {
        const int before = m_nFocusInput;
        m_nFocusInput = hit && hit->input >= 0 ? hit->input : -1;
        m_nPressedLink = hit && hit->link >= 0 ? hit->link : -1;
        if (before != m_nFocusInput)
            Repaint({ 0, 0, m_nWidth, m_nHeight });
        return hit != nullptr;
    }
    case WM_LBUTTONUP: {
        const int pressed = m_nPressedLink;
        m_nPressedLink = -1;
        if (!hit || hit->link < 0 || hit->link != pressed)
            return hit != nullptr;
        const std::wstring href = m_layout->LinkTarget(hit->link);
        if (!href.empty() && href[0] == L'#')
            return true;  // a place on the same page
        Navigate(Resolve(href), WKE_NAVIGATION_TYPE_LINKCLICK, EHistory::Push, -1);
        return true;
    }
    default:
        return false;
    }
}

bool CWkeView::FireWheel(int delta)
{
    if (!m_layout || m_layout->Height() <= m_nHeight)
        return false;
    Scroll(-::MulDiv(delta, kWheelLines * kLineStep, WHEEL_DELTA));
    return true;
}

bool CWkeView::FireKeyDown(unsigned key)
{
    if (!m_layout || m_nFocusInput >= 0)
        return false;
    switch (key) {
    case VK_DOWN: Scroll(kLineStep); return true;
    case VK_UP: Scroll(-kLineStep); return true;
    case VK_NEXT: case VK_SPACE: Scroll(std::max(m_nHeight - kLineStep, kLineStep)); return true;
    case VK_PRIOR: Scroll(-std::max(m_nHeight - kLineStep, kLineStep)); return true;
    case VK_HOME: Scroll(-m_nScroll); return true;
    case VK_END: Scroll(m_layout->Height()); return true;
    default: return false;
    }
}

bool CWkeView::FireKeyPress(unsigned ch)
{
    if (!m_layout || m_nFocusInput < 0 || m_nFocusInput >= static_cast<int>(m_layout->Inputs().size()))
        return false;
    std::wstring& value = m_layout->Inputs()[m_nFocusInput].value;
    if (ch == VK_BACK) {
        if (!value.empty())
            value.pop_back();
    } else if (ch >= 0x20 && ch != 0x7F) {
        value += static_cast<wchar_t>(ch);
    } else {
        return false;
    }
    if (const CDrawItem* item = m_layout->InputItem(m_nFocusInput)) {
        RECT rc = item->rc;
        ::OffsetRect(&rc, 0, -m_nScroll);
        Repaint(rc);
    }
    return true;
}

void CWkeView::SetFocus(bool focused)
{
    if (m_bFocused == focused)
        return;
    m_bFocused = focused;
    if (m_layout && m_nFocusInput >= 0)
        if (const CDrawItem* item = m_layout->InputItem(m_nFocusInput)) {
            RECT rc = item->rc;
            ::OffsetRect(&rc, 0, -m_nScroll);
            Repaint(rc);
        }
}
