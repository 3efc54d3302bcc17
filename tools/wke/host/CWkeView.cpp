#include "CWkeView.h"

#include "CPageBuild.h"
#include "CPageBuilder.h"
#include "CPageAddress.h"
#include "CWkeFetcher.h"
#include "CWkeLibrary.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

const int kLineStep = 20;        // pixels a line of scrolling moves
const int kWheelLines = 3;       // lines a wheel notch moves
// How long a load or a layout waits for the page's build on the worker: a page done by then is
// shown within the call; a longer one is shown when it comes, the window answering meanwhile.
// The picture is drawn after the wait, in the same turn of the message loop: the two together
// stay well within the tenth of a second the window may be held.
const DWORD kBuildWaitMs = 40;
const wchar_t kCannotShow[] = L"\x7DB2\x9801\x7121\x6CD5\x986F\x793A";  // the page cannot be shown

} // namespace

CWkeView::CWkeView(CWkeFetcher& fetcher, CPageBuilder& builder, CGdiFontCache& fonts, const std::wstring& programFolder,
    uintptr_t id)
    : m_fetcher(fetcher), m_builder(builder), m_fonts(fonts), m_nId(id), m_programFolder(programFolder),
      m_navigator(*this, fetcher, id, programFolder), m_container(new CGdiContainer(this, fonts))
{
}

CWkeView::~CWkeView()
{
    m_fetcher.Cancel(Id(), UINT_MAX);
    m_builder.Discard(DropPage());
}

void CWkeView::Retire()
{
    m_bRetired = true;
    ++m_nGeneration;
    m_builder.Overtake(Id());
    m_fetcher.Cancel(Id(), UINT_MAX);
    m_title = {};
    m_urlChanged = {};
    m_navigation = {};
    m_paintUpdated = {};
    m_console = {};
    m_documentReady = {};
    m_loadingFinish = {};
}

void CWkeView::Fault()
{
    ::OutputDebugStringW(L"wke: the page could not be shown\n");
    const bool loading = m_navigator.IsLoading();
    const std::wstring url = loading && !m_navigator.PendingUrl().empty() ? m_navigator.PendingUrl() : m_url;
    m_navigator.NewRequest();
    m_builder.Discard(DropPage());
    m_imageFetches.clear();
    m_nPendingImages = 0;
    m_nPageHeight = 0;
    m_picture.SetTop(0);
    if (m_bRetired)
        return;
    try {
        m_navigator.BeginInPlace();
        m_navigator.ShowError(url, kCannotShow);
    } catch (...) {
        // Not even the error page: the view stays empty.
        m_builder.Discard(DropPage());
        m_navigator.Finished();
        m_picture.Clear();
        if (loading && m_loadingFinish.callback) {
            static const std::wstring reason = kCannotShow;
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), WKE_LOADING_FAILED, String(reason));
        }
    }
}

// ---- addresses and events ----

std::wstring CWkeView::ResolveUrl(const std::wstring& href, const std::wstring& pageBase) const
{
    const std::wstring pageOwn = m_container ? m_container->BaseUrl() : std::wstring();
    const std::wstring& base = !pageBase.empty() ? pageBase : pageOwn.empty() ? m_url : pageOwn;
    return CPageAddress::Resolve(href, base, m_programFolder);
}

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
    if (!m_navigator.IsLoading() && m_nPendingImages == 0)
        return false;
    m_navigator.NewRequest();
    m_nPendingImages = 0;
    if (m_bBuilding && !IsPageAway()) {
        // The new page being read on the worker is let go of when it comes.
        ++m_nGeneration;
        m_bBuilding = false;
        m_builder.Overtake(Id());
    }
    static const std::wstring reason = L"\x5DF2\x505C\x6B62";  // stopped
    if (m_navigator.IsLoading()) {
        m_navigator.Finished();
        if (m_loadingFinish.callback)
            m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_navigator.PendingUrl()),
                WKE_LOADING_CANCELED, String(reason));
        return true;
    }
    Finish(WKE_LOADING_CANCELED, reason);
    return true;
}

void CWkeView::OnFetched(std::unique_ptr<CFetchResult> result)
{
    if (m_bRetired || result->request != m_navigator.Request())
        return;
    if (result->image && !result->refused.empty())
        Warn(L"wke: image redirect refused (only http and https): " + result->refused);
    if (m_bRetired)
        return;
    if (result->image)
        OnImageFetched(std::move(result));
    else
        m_navigator.OnPageFetched(*result);
}

void CWkeView::OnImageFetched(std::unique_ptr<CFetchResult> result)
{
    const auto fetched = m_imageFetches.find(result->url);
    if (fetched == m_imageFetches.end())
        return;
    const std::wstring image = fetched->second;
    m_imageFetches.erase(fetched);
    if (IsPageAway())
        m_arrivedImages.emplace_back(image, std::move(result));
    else
        SetImage(image, *result);
    // Images that arrive together are laid out once, when the library's queue is through them.
    if (!m_bLayOutPending) {
        m_bLayOutPending = true;
        CWkeLibrary::Instance().RequestLayOut();
    }
    if (m_nPendingImages > 0 && --m_nPendingImages == 0) {
        const unsigned loads = m_navigator.Loads();
        LayOutPending();
        // Images asked by a later layout finish too, though the page's load had ended.
        if (!m_bRetired && m_navigator.Loads() == loads)
            Finish(WKE_LOADING_SUCCEEDED, std::wstring());
    }
}

// The pixels move into the page's images, which keep them within the page's budgets.
void CWkeView::SetImage(const std::wstring& url, CFetchResult& result)
{
    const bool decoded = result.error.empty() && result.width > 0 && result.height > 0;
    if (decoded && result.bitmap)
        m_container->SetImage(url, result.width, result.height, std::move(result.bitmap));
    else if (decoded && result.pixels.size() >= static_cast<size_t>(result.width) * result.height)
        m_container->SetImage(url, result.width, result.height, std::move(result.pixels));
    else
        m_container->SetImage(url, 0, 0, std::vector<uint32_t>());
}

void CWkeView::ShowPage(const std::wstring& url, std::string html, bool failed, const std::wstring& reason)
{
    const unsigned loads = m_navigator.Loads();
    m_navigator.Arrived(url);
    m_url = url;
    if (m_urlChanged.callback)
        m_urlChanged.callback(Handle(), m_urlChanged.param, String(m_url));
    if (!IsLoadCurrent(loads))
        return;

    std::unique_ptr<CPageBuild> previous = DropPage();
    m_imageFetches.clear();
    m_bPageFailed = failed;
    m_pageReason = reason;
    std::unique_ptr<CPageBuild> next(new CPageBuild(Id(), m_nGeneration, std::move(html),
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, m_fonts)), m_url, m_programFolder));
    next->Replaces(std::move(previous));
    std::unique_ptr<CPageBuild> build = BuildOnWorker(std::move(next));
    if (build)
        TakeNewPage(std::move(build));
}

void CWkeView::OnBuilt(std::unique_ptr<CPageBuild> build)
{
    if (m_bRetired || !m_bBuilding || build->Generation() != m_nGeneration) {
        m_builder.Discard(std::move(build));
        return;
    }
    m_bBuilding = false;
    if (build->IsNewPage()) {
        TakeNewPage(std::move(build));
        return;
    }
    if (!TakeLayout(std::move(build)))
        return;
    Repaint(m_picture.Whole());
    if (m_bLayOutAgain && !m_bRetired) {
        m_bLayOutAgain = false;
        LayOut();
        Repaint(m_picture.Whole());
    }
}

// The page read (here or on the worker) becomes the view's: it is shown, its images are fetched,
// and the load finishes when the last of them has come.
void CWkeView::TakeNewPage(std::unique_ptr<CPageBuild> build)
{
    if (build->Failed()) {
        m_builder.Discard(std::move(build));
        Fault();
        return;
    }
    const unsigned loads = m_navigator.Loads();
    if (build->WasCut())
        Warn(L"wke: the page is larger or deeper than can be shown; it was cut: " + m_url);
    if (!IsLoadCurrent(loads)) {
        m_builder.Discard(std::move(build));
        return;
    }
    m_container = build->TakeContainer(this);
    m_container->SetClientSize(m_picture.Width(), m_picture.Height());
    m_fields.Collect(build->Inputs());
    m_document = build->TakeDocument();
    m_nPageHeight = build->PageHeight();
    const bool resized = build->Width() != m_picture.Width();  // while the page was read
    const std::vector<std::wstring> images = build->Images();
    build.reset();
    m_picture.SetTop(0);
    m_bLinkClicked = false;
    m_pageTitle = m_container->Caption().empty() ? m_url : m_container->Caption();
    const unsigned generation = m_nGeneration;
    if (m_title.callback)
        m_title.callback(Handle(), m_title.param, String(m_pageTitle));
    // A load the host began in an event wins: this page is drawn while it is still the view's,
    // but raises nothing more.
    if (m_bRetired || m_nGeneration != generation)
        return;
    if (resized)
        LayOut();
    Repaint(m_picture.Whole());
    if (!IsLoadCurrent(loads))
        return;
    if (m_documentReady.callback)
        m_documentReady.callback(Handle(), m_documentReady.param, String(m_url));
    if (!IsLoadCurrent(loads))
        return;

    m_nPendingImages = 0;
    if (!m_bPageFailed)
        for (const std::wstring& image : images)
            FetchImage(image);
    if (m_nPendingImages == 0)
        Finish(m_bPageFailed ? WKE_LOADING_FAILED : WKE_LOADING_SUCCEEDED, m_pageReason);
}

// The page laid out again is back, with the images that came meanwhile (which lay it out once
// more: m_bLayOutAgain). False when it failed: the error page replaces it.
bool CWkeView::TakeLayout(std::unique_ptr<CPageBuild> build)
{
    if (build->Failed()) {
        m_builder.Discard(std::move(build));
        Fault();
        return false;
    }
    m_container = build->TakeContainer(this);
    m_container->SetClientSize(m_picture.Width(), m_picture.Height());
    m_document = build->TakeDocument();
    m_nPageHeight = build->PageHeight();
    const std::vector<std::wstring> images = build->Images();
    build.reset();
    m_picture.KeepWithin(m_nPageHeight);
    if (!m_arrivedImages.empty()) {
        for (const auto& arrived : m_arrivedImages)
            SetImage(arrived.first, *arrived.second);
        m_arrivedImages.clear();
        m_bLayOutAgain = true;
    }
    for (const std::wstring& image : images)
        FetchImage(image);
    return true;
}

// Lets go of the page shown and of its builds: one running is cancelled. The page is handed
// back for a worker to free (null when there was none). The view keeps an empty container for
// the addresses it resolves until the next page comes.
std::unique_ptr<CPageBuild> CWkeView::DropPage()
{
    m_fields.Clear();
    ++m_nGeneration;
    m_bBuilding = false;
    m_builder.Overtake(Id());
    m_bLayOutPending = false;
    m_bLayOutAgain = false;
    m_arrivedImages.clear();
    std::unique_ptr<CPageBuild> page;
    if (m_document)
        page.reset(new CPageBuild(Id(), m_nGeneration, std::move(m_document), std::move(m_container), m_url,
            m_programFolder));
    m_document.reset();
    m_container.reset();
    m_container.reset(new CGdiContainer(this, m_fonts));
    m_nPageHeight = 0;
    return page;
}

void CWkeView::RequestImage(const std::wstring& url)
{
    FetchImage(url);
}

void CWkeView::FetchImage(const std::wstring& url)
{
    if (m_bRetired)
        return;
    std::wstring address, path;
    if (!m_navigator.ResolveAddress(url, m_url, address, path)) {
        if (!IsPageAway())
            m_container->SetImage(url, 0, 0, nullptr);
        return;
    }
    const std::wstring fetched = path.empty() ? address : path;
    if (m_imageFetches.count(fetched))
        return;
    m_imageFetches[fetched] = url;
    m_fetcher.Fetch(Id(), m_navigator.Request(), fetched, true);
    ++m_nPendingImages;
}

void CWkeView::AnchorClicked(const std::wstring& href)
{
    // Followed once litehtml's click handling has returned: the navigation may replace the page.
    m_clickedLink = href;
    m_bLinkClicked = true;
}

void CWkeView::Finish(wkeLoadingResult result, const std::wstring& reason)
{
    m_navigator.Finished();
    m_nPendingImages = 0;
    const std::wstring failure = reason;
    if (m_loadingFinish.callback)
        m_loadingFinish.callback(Handle(), m_loadingFinish.param, String(m_url), result, String(failure));
}

// ---- picture ----

void CWkeView::LayOutPending()
{
    if (!m_bLayOutPending)
        return;
    m_bLayOutPending = false;
    LayOut();
    Repaint(m_picture.Whole());
}

// The page is laid out on a worker; one laid out within a short wait is the view's again at
// once, its caller drawing it. A longer one is drawn when it comes back (OnBuilt): meanwhile
// the page is away and the picture stays as it was.
void CWkeView::LayOut()
{
    if (IsPageAway()) {
        m_bLayOutAgain = true;
        return;
    }
    if (!m_document)
        return;
    m_awayLinks.Take(*m_container, m_document, m_picture.Top(), m_picture.Top() + m_picture.Height());
    std::unique_ptr<CPageBuild> build = BuildOnWorker(std::unique_ptr<CPageBuild>(new CPageBuild(Id(), m_nGeneration,
        std::move(m_document), std::move(m_container), m_url, m_programFolder)));
    if (build)
        TakeLayout(std::move(build));
}

// Hands a build to a worker and waits for it a short while: the build when it finished by
// then, else null, the build coming to OnBuilt later.
std::unique_ptr<CPageBuild> CWkeView::BuildOnWorker(std::unique_ptr<CPageBuild> build)
{
    m_bBuilding = true;
    build = m_builder.BuildWithin(std::move(build), m_picture.Width(), m_picture.Height(), kBuildWaitMs);
    if (build)
        m_bBuilding = false;
    return build;
}

void CWkeView::SetTransparent(bool transparent)
{
    if (m_picture.SetTransparent(transparent))
        Repaint(m_picture.Whole());
}

void CWkeView::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_picture.Width() && height == m_picture.Height())
        return;
    const bool relayout = width != m_picture.Width();
    m_picture.Resize(width, height);
    if (m_container)
        m_container->SetClientSize(width, height);
    if (relayout)
        LayOut();
    else
        m_picture.KeepWithin(m_nPageHeight);
    Repaint(m_picture.Whole());
}

// Draws the part of the view in area into the picture and reports it changed; nothing while the
// page is away being laid out (its picture stays).
void CWkeView::Repaint(const RECT& area)
{
    RECT drawn {};
    if (IsPageAway() || !m_picture.Redraw(area, [&](HDC hDC, const RECT& clip) {
            m_container->Draw(m_document, hDC, m_picture.Top(), clip);
            m_fields.Draw(hDC, *m_container, m_picture.Top(), clip);
        }, drawn))
        return;
    Painted(drawn);
}

// A repaint that reports nothing: its caller reports a larger change at once.
void CWkeView::RepaintQuietly(const RECT& area)
{
    const auto notify = m_paintUpdated;
    m_paintUpdated.callback = nullptr;
    Repaint(area);
    m_paintUpdated = notify;
}

void CWkeView::Painted(const RECT& area)
{
    if (m_paintUpdated.callback)
        m_paintUpdated.callback(Handle(), m_paintUpdated.param, m_picture.DC(), area.left, area.top,
            area.right - area.left, area.bottom - area.top);
}

// Moves the page by delta pixels: the picture that stays is moved, only the strip uncovered is drawn.
// While the page is away being laid out again, the strip is left blank until it comes back.
void CWkeView::Scroll(int delta)
{
    if ((!m_document && !IsPageAway()) || !m_picture.HasPixels())
        return;
    const int moved = m_picture.Scroll(delta, m_nPageHeight);
    if (moved == 0)
        return;
    if (IsPageAway()) {
        RECT blank {};
        const RECT strip = std::abs(moved) >= m_picture.Height() ? m_picture.Whole() : m_picture.Uncovered(moved);
        m_picture.Redraw(strip, [](HDC, const RECT&) {}, blank);
        Painted(m_picture.Whole());
        return;
    }
    if (std::abs(moved) >= m_picture.Height()) {
        Repaint(m_picture.Whole());
        return;
    }
    RepaintQuietly(m_picture.Uncovered(moved));
    Painted(m_picture.Whole());
}

wkeRect CWkeView::CaretRect() const
{
    if (IsPageAway())
        return wkeRect {};
    return m_fields.CaretRect(*m_container, m_picture.Top());
}

void CWkeView::RepaintCaretField()
{
    RECT box {};
    if (!IsPageAway() && m_fields.CaretFieldBox(m_picture.Top(), box))
        Repaint(box);
}

// ---- input ----

void CWkeView::RepaintChanged(CGdiContainer::Restyle restyle)
{
    // Only a restyle that moves boxes lays the page out again: a new colour is drawn where it is.
    if (restyle == CGdiContainer::Restyle::None)
        return;
    if (restyle == CGdiContainer::Restyle::Layout)
        LayOut();
    Repaint(m_picture.Whole());
}

bool CWkeView::FireMouse(unsigned message, int x, int y, unsigned /*flags*/)
{
    if (IsPageAway())
        return FireMouseAway(message, x, y);
    if (!m_document)
        return false;
    litehtml::position::vector boxes;
    const int pageY = y + m_picture.Top();
    switch (message) {
    case WM_MOUSEMOVE:
        RepaintChanged(m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_mouse_over(x, pageY, x, y, boxes); }));
        if (m_hHostWnd && m_container && m_container->Cursor() == "pointer")
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    case WM_LBUTTONDOWN: {
        const bool caretMoved = m_fields.ClickAt(x, y, m_picture.Top());
        const CGdiContainer::Restyle restyle = m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_lbutton_down(x, pageY, x, y, boxes); });
        if (restyle != CGdiContainer::Restyle::None)
            RepaintChanged(restyle);
        else if (caretMoved)
            Repaint(m_picture.Whole());
        return true;
    }
    case WM_LBUTTONUP: {
        m_bLinkClicked = false;
        const std::wstring base = m_container->BaseUrl();
        RepaintChanged(m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_lbutton_up(x, pageY, x, y, boxes); }));
        if (!m_bLinkClicked)
            return true;
        m_bLinkClicked = false;
        FollowClickedLink(m_clickedLink, base);
        return true;
    }
    default:
        return false;
    }
}

bool CWkeView::FireMouseAway(unsigned message, int x, int y)
{
    const std::wstring* href = m_awayLinks.At(x, y + m_picture.Top());
    switch (message) {
    case WM_MOUSEMOVE:
        if (m_hHostWnd && href)
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    case WM_LBUTTONDOWN:
        return true;
    case WM_LBUTTONUP:
        if (href)
            FollowClickedLink(std::wstring(*href), m_awayLinks.Base());
        return true;
    default:
        return false;
    }
}

void CWkeView::FollowClickedLink(const std::wstring& href, const std::wstring& base)
{
    if (!href.empty() && href[0] == L'#')
        return;  // a place on the same page
    m_navigator.FollowLink(ResolveUrl(href, base), m_url);
}

bool CWkeView::FireWheel(int delta)
{
    if ((!m_document && !IsPageAway()) || m_nPageHeight <= m_picture.Height())
        return false;
    Scroll(-::MulDiv(delta, kWheelLines * kLineStep, WHEEL_DELTA));
    return true;
}

bool CWkeView::FireKeyDown(unsigned key)
{
    if ((!m_document && !IsPageAway()) || m_fields.HasCaretField())
        return false;
    const int page = std::max(m_picture.Height() - kLineStep, kLineStep);
    switch (key) {
    case VK_DOWN: Scroll(kLineStep); return true;
    case VK_UP: Scroll(-kLineStep); return true;
    case VK_NEXT: case VK_SPACE: Scroll(page); return true;
    case VK_PRIOR: Scroll(-page); return true;
    case VK_HOME: Scroll(-m_picture.Top()); return true;
    case VK_END: Scroll(m_nPageHeight); return true;
    default: return false;
    }
}

bool CWkeView::FireKeyPress(unsigned ch)
{
    if (!m_fields.Type(ch))
        return false;
    RepaintCaretField();  // while the page is away, drawn with it when it comes back
    return true;
}

void CWkeView::SetFocus(bool focused)
{
    if (m_fields.SetWindowFocus(focused))
        RepaintCaretField();
}
