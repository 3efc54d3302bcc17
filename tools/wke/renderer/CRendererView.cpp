#include "CRendererView.h"

#include "CImageDecoder.h"
#include "CPageAddress.h"
#include "CPageBuild.h"
#include "CPageBuilder.h"
#include "CRendererMessage.h"
#include "RendererProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const int kLineStep = 20;        // pixels a line of scrolling moves
const int kWheelLines = 3;       // lines a wheel notch moves
// How long a load or a layout waits for the page's build on the worker: a page done by then is
// drawn in the same turn; a longer one is drawn when it comes, the renderer answering meanwhile.
const DWORD kBuildWaitMs = 40;
// litehtml keeps at most this many names for the life of the process (our string table's cap).
const int kMaxNames = 65536;

using namespace RendererProtocol;

std::wstring Capped(const std::wstring& text, uint32_t chars)
{
    return text.size() > chars ? text.substr(0, chars) : text;
}

} // namespace

CRendererView::CRendererView(IRendererOutbox& outbox, CPageBuilder& builder, CImageDecoder& decoder,
    CGdiFontCache& fonts, const std::wstring& programFolder)
    : m_outbox(outbox), m_builder(builder), m_decoder(decoder), m_fonts(fonts), m_programFolder(programFolder),
      m_container(new CGdiContainer(this, fonts))
{
}

CRendererView::~CRendererView()
{
    m_builder.Discard(DropPage());
}

// ---- messages ----

void CRendererView::Warn(const std::wstring& message)
{
    m_outbox.Send(CRendererMessage(static_cast<uint32_t>(ToHost::Warning)).PutText(Capped(message, kMaxReasonChars)));
}

// The page could not be read, laid out or drawn: it is dropped and the host shows its error page.
void CRendererView::Fault()
{
    m_builder.Discard(DropPage());
    m_nPageHeight = 0;
    m_picture.SetTop(0);
    m_marks.clear();
    m_outbox.Send(CRendererMessage(static_cast<uint32_t>(ToHost::PageFailed)).Put(m_nPage).PutText(kPageCannotBeShown));
}

std::wstring CRendererView::ResolveUrl(const std::wstring& href, const std::wstring& pageBase) const
{
    const std::wstring pageOwn = m_container ? m_container->BaseUrl() : std::wstring();
    const std::wstring& base = !pageBase.empty() ? pageBase : pageOwn.empty() ? m_url : pageOwn;
    return CPageAddress::Resolve(href, base, m_programFolder);
}

// ---- loading ----

void CRendererView::ShowPage(unsigned page, const std::wstring& url, std::string bytes, const std::string& type,
    bool cut, bool failed)
{
    std::unique_ptr<CPageBuild> previous = DropPage();
    m_nPage = page;
    m_url = url;
    m_bPageFailed = failed;
    m_bPaintCutSaid = false;
    m_bImagesLeftOutSaid = false;
    m_marks.clear();
    m_decoder.NewPage(page);
    std::unique_ptr<CPageBuild> next(new CPageBuild(0, m_nGeneration, std::move(bytes),
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, m_fonts)), m_url, m_programFolder));
    next->SetSource(type, cut);
    next->Replaces(std::move(previous));
    std::unique_ptr<CPageBuild> build = BuildOnWorker(std::move(next));
    if (build)
        TakeNewPage(std::move(build));
}

void CRendererView::Stop()
{
    if (m_bBuilding && !IsPageAway()) {
        // The new page being read on the worker is let go of when it comes.
        ++m_nGeneration;
        m_bBuilding = false;
        m_builder.Overtake(0);
    }
    m_marks.clear();
}

void CRendererView::OnBuilt(std::unique_ptr<CPageBuild> build)
{
    if (!m_bBuilding || build->Generation() != m_nGeneration) {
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
    if (m_bLayOutAgain) {
        m_bLayOutAgain = false;
        LayOut();
        Repaint(m_picture.Whole());
    }
    AnswerMarks();
}

// The page read becomes the view's: it is drawn, the host is told its images (before the page,
// so that it fetches them when it has raised the page's events), then the page itself.
void CRendererView::TakeNewPage(std::unique_ptr<CPageBuild> build)
{
    if (build->Failed()) {
        m_builder.Discard(std::move(build));
        Fault();
        return;
    }
    const bool cut = build->WasCut();
    if (cut)
        Warn(L"wke: the page is larger or deeper than can be shown; it was cut: " + m_url);
    m_container = build->TakeContainer(this);
    m_container->SetClientSize(m_picture.Width(), m_picture.Height());
    m_fields.Collect(build->Inputs());
    m_document = build->TakeDocument();
    m_nPageHeight = build->PageHeight();
    const bool resized = build->Width() != m_picture.Width();  // while the page was read
    const std::vector<std::wstring> images = build->Images();
    build.reset();
    m_picture.SetTop(0);
    m_bLinksStale = true;
    if (resized)
        LayOut();
    Repaint(m_picture.Whole());
    Flush();
    if (!m_bPageFailed)
        AskImages(images);
    // Without a caption the host names the page by its own address, which it holds whole.
    const std::wstring title = m_container ? m_container->Caption() : std::wstring();
    SendAfterPicture(CRendererMessage(static_cast<uint32_t>(ToHost::PageShown))
                         .Put(m_nPage)
                         .PutText(Capped(title, kMaxTitleChars))
                         .PutFlag(cut)
                         .PutFlag(NamesNearlyFull()));
}

// The page laid out again is back, with the images that came meanwhile (which lay it out once
// more: m_bLayOutAgain). False when it failed: the host shows its error page.
bool CRendererView::TakeLayout(std::unique_ptr<CPageBuild> build)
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
    m_bLinksStale = true;
    if (!m_arrivedImages.empty()) {
        for (const std::unique_ptr<CDecodedImage>& arrived : m_arrivedImages)
            SetImage(arrived->url, *arrived);
        m_arrivedImages.clear();
        m_bLayOutAgain = true;
    }
    if (!m_bPageFailed)
        AskImages(images);
    return true;
}

// Lets go of the page shown and of its builds: one running is cancelled. The page is handed
// back for a worker to free (null when there was none).
std::unique_ptr<CPageBuild> CRendererView::DropPage()
{
    m_fields.Clear();
    ++m_nGeneration;
    m_bBuilding = false;
    m_builder.Overtake(0);
    m_bLayOutPending = false;
    m_bLayOutAgain = false;
    m_arrivedImages.clear();
    std::unique_ptr<CPageBuild> page;
    if (m_document)
        page.reset(new CPageBuild(0, m_nGeneration, std::move(m_document), std::move(m_container), m_url,
            m_programFolder));
    m_document.reset();
    m_container.reset(new CGdiContainer(this, m_fonts));
    m_nPageHeight = 0;
    m_bLinksStale = true;
    return page;
}

void CRendererView::RequestImage(const std::wstring& url)
{
    AskImages(std::vector<std::wstring> { url });
}

// In messages of at most kMaxImagesAsked; an address past the bound is left out (it stays an
// image that failed): cut, it would name another. Images past the page's count are not asked
// for at all: the page is shown without them, and says so once.
void CRendererView::AskImages(const std::vector<std::wstring>& images)
{
    if (m_container && m_container->Images().LeftOut() && !m_bImagesLeftOutSaid) {
        m_bImagesLeftOutSaid = true;
        Warn(L"wke: the page names more than " + std::to_wstring(kMaxImages)
            + L" images; the rest are left blank: " + m_url);
    }
    auto image = images.begin();
    while (image != images.end()) {
        CRendererMessage asked(static_cast<uint32_t>(ToHost::ImagesAsked));
        std::vector<const std::wstring*> batch;
        for (; image != images.end() && batch.size() < kMaxImagesAsked; ++image)
            if (image->size() <= kMaxUrlChars)
                batch.push_back(&*image);
        if (batch.empty())
            return;
        asked.Put(m_nPage).Put(static_cast<uint32_t>(batch.size()));
        for (const std::wstring* url : batch)
            asked.PutText(*url);
        m_outbox.Send(asked);
    }
}

void CRendererView::TakeImage(unsigned page, const std::wstring& url, bool fetched, std::string bytes)
{
    if (page != m_nPage)
        return;
    if (!fetched)
        bytes.clear();  // decoded as nothing: the image failed
    m_decoder.Decode(page, url, std::move(bytes));
}

void CRendererView::MarkImages(unsigned page, unsigned marker)
{
    if (page == m_nPage)
        m_decoder.Mark(page, marker);
}

// The pixels move into the page's images, which keep them within the page's budgets.
void CRendererView::SetImage(const std::wstring& url, CDecodedImage& image)
{
    const bool decoded = image.error.empty() && image.width > 0 && image.height > 0;
    if (decoded && image.bitmap)
        m_container->SetImage(url, image.width, image.height, std::move(image.bitmap));
    else if (decoded && image.pixels.size() >= static_cast<size_t>(image.width) * image.height)
        m_container->SetImage(url, image.width, image.height, std::move(image.pixels));
    else
        m_container->SetImage(url, 0, 0, std::vector<uint32_t>());
}

void CRendererView::OnDecoded(std::unique_ptr<CDecodedImage> image)
{
    if (image->page != m_nPage)
        return;
    if (image->marker) {
        m_marks.push_back(image->id);
        LayOutPending();
        AnswerMarks();
        return;
    }
    if (IsPageAway()) {
        m_arrivedImages.push_back(std::move(image));
    } else {
        SetImage(image->url, *image);
    }
    m_bLayOutPending = true;
}

// Images done are answered once the page with them is laid out and drawn.
void CRendererView::AnswerMarks()
{
    if (m_marks.empty() || m_bBuilding || m_bLayOutPending || m_bLayOutAgain || IsPageAway())
        return;
    Flush();
    for (unsigned mark : m_marks)
        SendAfterPicture(CRendererMessage(static_cast<uint32_t>(ToHost::ImagesShown)).Put(m_nPage).Put(mark));
    m_marks.clear();
}

// ---- picture ----

void CRendererView::LayOutPending()
{
    if (!m_bLayOutPending)
        return;
    m_bLayOutPending = false;
    LayOut();
    Repaint(m_picture.Whole());
}

// The page is laid out on a worker; one laid out within a short wait is the view's again at
// once, its caller drawing it. A longer one is drawn when it comes back (OnBuilt).
void CRendererView::LayOut()
{
    if (IsPageAway()) {
        m_bLayOutAgain = true;
        return;
    }
    if (!m_document)
        return;
    std::unique_ptr<CPageBuild> build = BuildOnWorker(std::unique_ptr<CPageBuild>(new CPageBuild(0, m_nGeneration,
        std::move(m_document), std::move(m_container), m_url, m_programFolder)));
    if (build)
        TakeLayout(std::move(build));
}

std::unique_ptr<CPageBuild> CRendererView::BuildOnWorker(std::unique_ptr<CPageBuild> build)
{
    m_bBuilding = true;
    build = m_builder.BuildWithin(std::move(build), m_picture.Width(), m_picture.Height(), kBuildWaitMs);
    if (build)
        m_bBuilding = false;
    return build;
}

void CRendererView::SetTransparent(bool transparent)
{
    if (m_picture.SetTransparent(transparent))
        Repaint(m_picture.Whole());
}

void CRendererView::Resize(int width, int height, uint32_t resize, uint32_t* pixels)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_pSection = pixels;
    m_nResize = resize;
    const bool relayout = width != m_picture.Width();
    if (width != m_picture.Width() || height != m_picture.Height())
        m_picture.Resize(width, height);
    if (m_container)
        m_container->SetClientSize(width, height);
    if (relayout)
        LayOut();
    else
        m_picture.KeepWithin(m_nPageHeight);
    m_bLinksStale = true;
    // The new section holds nothing yet: the whole picture goes to it.
    Painted(m_picture.Whole());
    Repaint(m_picture.Whole());
}

// Draws the part of the view in area; nothing while the page is away being laid out again (its
// picture stays).
void CRendererView::Repaint(const RECT& area)
{
    RECT drawn {};
    if (IsPageAway() || !m_picture.Redraw(area, [&](HDC hDC, const RECT& clip) {
            m_container->Draw(m_document, hDC, m_picture.Top(), clip);
            m_fields.Draw(hDC, *m_container, m_picture.Top(), clip);
        }, drawn))
        return;
    if (m_container->PaintWasCut() && !m_bPaintCutSaid) {
        m_bPaintCutSaid = true;
        Warn(L"wke: the page costs too much to draw; part of it is left blank: " + m_url);
    }
    Painted(drawn);
}

void CRendererView::Painted(const RECT& area)
{
    RECT whole = m_picture.Whole(), part {};
    if (!::IntersectRect(&part, &area, &whole))
        return;
    RECT dirty = m_dirty;
    ::UnionRect(&m_dirty, &dirty, &part);
}

// Moves the page by delta pixels: the picture that stays is moved, only the strip uncovered is
// drawn. While the page is away being laid out again, the strip is left blank until it comes back.
void CRendererView::Scroll(int delta)
{
    if ((!m_document && !IsPageAway()) || !m_picture.HasPixels())
        return;
    const int moved = m_picture.Scroll(delta, m_nPageHeight);
    if (moved == 0)
        return;
    m_bLinksStale = true;
    Painted(m_picture.Whole());
    if (IsPageAway()) {
        RECT blank {};
        const RECT strip = std::abs(moved) >= m_picture.Height() ? m_picture.Whole() : m_picture.Uncovered(moved);
        m_picture.Redraw(strip, [](HDC, const RECT&) {}, blank);
        return;
    }
    Repaint(std::abs(moved) >= m_picture.Height() ? m_picture.Whole() : m_picture.Uncovered(moved));
}

void CRendererView::RepaintCaretField()
{
    RECT box {};
    if (!IsPageAway() && m_fields.CaretFieldBox(m_picture.Top(), box))
        Repaint(box);
}

// What was drawn goes to the host when the picture is ours; else when the host gives it back.
void CRendererView::Flush()
{
    if (!m_bPictureOurs || !m_pSection || ::IsRectEmpty(&m_dirty))
        return;
    m_picture.CopyOut(m_dirty, m_pSection);
    SendPainted();
    m_dirty = RECT {};
    m_bPictureOurs = false;
    std::vector<std::unique_ptr<CRendererMessage>> after;
    after.swap(m_afterPicture);
    for (const std::unique_ptr<CRendererMessage>& message : after)
        m_outbox.Send(*message);
}

void CRendererView::SendAfterPicture(const CRendererMessage& message)
{
    if (!m_pSection || (::IsRectEmpty(&m_dirty) && m_afterPicture.empty())) {
        m_outbox.Send(message);
        return;
    }
    m_afterPicture.emplace_back(new CRendererMessage(message));
    Flush();
}

void CRendererView::PaintTaken()
{
    m_bPictureOurs = true;
}

void CRendererView::SendPainted()
{
    const wkeRect caret = IsPageAway() ? wkeRect {} : m_fields.CaretRect(*m_container, m_picture.Top());
    CRendererMessage painted(static_cast<uint32_t>(ToHost::Painted));
    painted.Put(m_nPage).Put(m_nResize).PutInt(m_picture.Width()).PutInt(m_picture.Height());
    painted.PutInt(m_dirty.left).PutInt(m_dirty.top).PutInt(m_dirty.right).PutInt(m_dirty.bottom);
    painted.PutInt(m_picture.Top()).PutInt(m_nPageHeight);
    painted.PutInt(caret.x).PutInt(caret.y).PutInt(caret.w).PutInt(caret.h).PutFlag(m_fields.HasCaretField());
    // The links go with the picture they were drawn in; a page away keeps those it had.
    const bool links = m_bLinksStale && !IsPageAway();
    painted.PutFlag(links);
    if (links) {
        if (m_document)
            m_links.Take(*m_container, m_document, m_picture.Top(), m_picture.Top() + m_picture.Height());
        else
            m_links = CPageLinks();
        PutLinks(painted);
        m_bLinksStale = false;
    }
    m_outbox.Send(painted);
}

// The topmost links that fit the message's bounds, in the page's order. A link of an address past
// the bound is left out, and all of them when the base is: cut, either would lead elsewhere.
void CRendererView::PutLinks(CRendererMessage& painted) const
{
    const std::vector<CPageLinks::CLink>& all = m_links.Links();
    const bool baseFits = m_links.Base().size() <= kMaxUrlChars;
    std::vector<const CPageLinks::CLink*> kept;
    uint64_t bytes = 0;
    for (auto link = all.rbegin(); baseFits && link != all.rend() && kept.size() < kMaxLinks; ++link) {
        if (link->href.size() > kMaxUrlChars)
            continue;
        bytes += 2ull * link->href.size();
        if (bytes > kMaxLinkBytes)
            break;
        kept.push_back(&*link);
    }
    painted.PutText(baseFits ? m_links.Base() : std::wstring()).Put(static_cast<uint32_t>(kept.size()));
    for (auto link = kept.rbegin(); link != kept.rend(); ++link) {
        const litehtml::position& box = (*link)->box;
        painted.PutInt(box.left()).PutInt(box.top()).PutInt(box.right()).PutInt(box.bottom()).PutText((*link)->href);
    }
}

// ---- input ----

void CRendererView::RepaintChanged(CGdiContainer::Restyle restyle)
{
    // Only a restyle that moves boxes lays the page out again: a new colour is drawn where it is.
    if (restyle == CGdiContainer::Restyle::None)
        return;
    if (restyle == CGdiContainer::Restyle::Layout)
        LayOut();
    Repaint(m_picture.Whole());
}

void CRendererView::FireMouse(unsigned message, int x, int y)
{
    if (IsPageAway() || !m_document)
        return;
    litehtml::position::vector boxes;
    const int pageY = y + m_picture.Top();
    switch (message) {
    case WM_MOUSEMOVE:
        RepaintChanged(m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_mouse_over(x, pageY, x, y, boxes); }));
        break;
    case WM_LBUTTONDOWN: {
        const bool caretMoved = m_fields.ClickAt(x, y, m_picture.Top());
        const CGdiContainer::Restyle restyle = m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_lbutton_down(x, pageY, x, y, boxes); });
        if (restyle != CGdiContainer::Restyle::None)
            RepaintChanged(restyle);
        else if (caretMoved)
            Repaint(m_picture.Whole());
        break;
    }
    case WM_LBUTTONUP:
        // A link clicked is followed by the host, from the links it was last shown.
        RepaintChanged(m_container->HitTest(m_document, pageY,
            [&] { return m_document->on_lbutton_up(x, pageY, x, y, boxes); }));
        break;
    default:
        break;
    }
}

void CRendererView::FireWheel(int delta)
{
    if ((!m_document && !IsPageAway()) || m_nPageHeight <= m_picture.Height())
        return;
    Scroll(-::MulDiv(delta, kWheelLines * kLineStep, WHEEL_DELTA));
}

void CRendererView::FireKeyDown(unsigned key)
{
    if ((!m_document && !IsPageAway()) || m_fields.HasCaretField())
        return;
    const int page = std::max(m_picture.Height() - kLineStep, kLineStep);
    switch (key) {
    case VK_DOWN: Scroll(kLineStep); break;
    case VK_UP: Scroll(-kLineStep); break;
    case VK_NEXT: case VK_SPACE: Scroll(page); break;
    case VK_PRIOR: Scroll(-page); break;
    case VK_HOME: Scroll(-m_picture.Top()); break;
    case VK_END: Scroll(m_nPageHeight); break;
    default: break;
    }
}

void CRendererView::FireKeyPress(unsigned ch)
{
    if (m_fields.Type(ch))
        RepaintCaretField();  // while the page is away, drawn with it when it comes back
}

void CRendererView::SetFocus(bool focused)
{
    if (m_fields.SetWindowFocus(focused))
        RepaintCaretField();
}

// A name of its own for each page asks the table how many it holds: a new name's id is its count.
bool CRendererView::NamesNearlyFull()
{
    static unsigned probes = 0;
    const std::string probe = "\x01wke-page-" + std::to_string(++probes);
    const int id = static_cast<int>(litehtml::_id(probe.c_str()));
    return id < 0 || id >= kMaxNames / 2;
}
