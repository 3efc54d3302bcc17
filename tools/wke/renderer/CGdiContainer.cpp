/*
 * Implements litehtml's document_container over GDI for one view: fonts come from a shared cache,
 * text is measured on a private memory DC and drawn to the DC litehtml passes in, and image
 * requests, link clicks and addresses go through the IPageHost. Draw and IndexBoxes run the
 * document's own draw with the box index m_boxes narrowed to a band of rows, and HitTest and
 * VisitBoxes reuse that narrowing through Narrowed. get_client_rect marks the index stale when a
 * layout asks for it, so the next walk rebuilds it. Work goes through on_work to the current
 * CPageWork, and Draw swaps in a paint budget of its own, catching the CStop it throws.
 */
#include "CGdiContainer.h"

#include "CPageAddress.h"
#include "CPageRoot.h"
#include "PageLimits.h"
#include "CVisibleText.h"
#include "TextFragments.h"
#include "WkeText.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The face of the view's text unless a page names one the system has: the font mapping of the
// system turns it into a face with the Traditional Chinese glyphs.
const wchar_t kDefaultFace[] = L"Microsoft JhengHei";
const char kDefaultFaceUtf8[] = "Microsoft JhengHei";
const wchar_t kMonospaceFace[] = L"Courier New";
const int kDefaultFontSize = 16;
const long long kPixelsPerUnit = 4096;  // filled in about the time of a box walked
// Drawn text is charged one unit plus one for each this many UTF-16 units.
const size_t kGlyphsPerUnit = 4;

// Cell padding given as a table's attribute, which litehtml reads only as a style.
std::string CellPaddingCss()
{
    std::string css;
    // Only cellpadding values 0 through 10 get a rule here; any other value adds no padding from
    // this sheet.
    for (int n = 0; n <= 10; ++n) {
        const std::string table = "table[cellpadding=\"" + std::to_string(n) + "\"] ";
        css += table + "td," + table + "th{padding:" + std::to_string(n) + "px}";
    }
    return css;
}

// Form fields have no look of their own in litehtml: text fields are framed boxes a line high.
const std::string& FormCss()
{
    // Built once on first use and kept for the life of the process, so the pointer MasterCss
    // returns stays valid.
    static const std::string css = std::string(litehtml::master_css) + CellPaddingCss() +
        "input{border:1px solid #767676;background-color:#ffffff;padding:2px 3px;height:1.25em;width:150px}"
        "input[type=\"submit\"],input[type=\"button\"],input[type=\"reset\"]{background-color:#e1e1e1;width:auto;"
        "min-width:60px}"
        "input[type=\"checkbox\"],input[type=\"radio\"]{width:13px;height:13px;padding:0}";
    return css;
}

// Any UTF-16 unit from U+2E80 up picks the CJK face; that covers the CJK ranges and everything
// above them, surrogates and private use included.
bool NeedsCjkFace(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c >= 0x2E80)
            return true;
    return false;
}

// A font with no CJK face always draws with its main face.
CGdiFace& FaceFor(CGdiFont& font, const std::wstring& text)
{
    return font.cjk && NeedsCjkFace(text) ? *font.cjk : font.main;
}

COLORREF ToColorRef(const litehtml::web_color& colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

// A fully transparent colour or an empty or inverted box draws nothing; any other alpha is drawn
// opaque, since only RGB reaches GDI.
void FillBox(HDC hDC, const RECT& box, const litehtml::web_color& colour)
{
    if (colour.alpha == 0 || box.right <= box.left || box.bottom <= box.top)
        return;
    ::SetDCBrushColor(hDC, ToColorRef(colour));
    ::FillRect(hDC, &box, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

RECT ToRect(const litehtml::position& pos)
{
    return RECT { pos.x, pos.y, pos.x + pos.width, pos.y + pos.height };
}

} // namespace

// The measuring DC is a memory DC compatible with the screen, so widths can be taken while no draw
// is running; if it cannot be made it stays null, which the destructor checks.
CGdiContainer::CGdiContainer(IPageHost* host, CGdiFontCache& fonts)
    : m_host(host), m_fonts(fonts), m_hMeasureDC(::CreateCompatibleDC(nullptr))
{
}

CGdiContainer::~CGdiContainer()
{
    if (m_hMeasureDC)
        ::DeleteDC(m_hMeasureDC);
}

const char* CGdiContainer::MasterCss()
{
    return FormCss().c_str();
}

void CGdiContainer::BeginPage()
{
    m_caption.clear();
    m_baseUrl.clear();
    m_cursor.clear();
}

void CGdiContainer::ForgetImages()
{
    m_tiles.Forget();
    m_images.Forget();
}

void CGdiContainer::SetImage(const std::wstring& url, int width, int height, const uint32_t* pixels)
{
    // A failed or empty image goes on as 0 by 0 with no pixels; otherwise width times height
    // pixels are copied, the product taken in size_t so it does not overflow int.
    const bool shown = width > 0 && height > 0 && pixels;
    SetImage(url, shown ? width : 0, shown ? height : 0,
        shown ? std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height) : std::vector<uint32_t>());
}

void CGdiContainer::SetImage(const std::wstring& url, int width, int height, std::vector<uint32_t> pixels)
{
    // Tiles made for this url are dropped before the new arrival is recorded, so none made from an
    // earlier arrival is drawn again.
    m_tiles.Forget(url);
    m_images.Arrive(url, width, height, std::move(pixels));
}

void CGdiContainer::SetImage(const std::wstring& url, int width, int height, CImageBitmap bitmap)
{
    m_tiles.Forget(url);
    m_images.Arrive(url, width, height, std::move(bitmap));
}

// Every spelling of one local file is one image, asked for and held once.
std::wstring CGdiContainer::ImageUrl(const std::string& src, const std::string& base) const
{
    // An empty src gives an empty url, which load_image does not ask for.
    return src.empty() ? std::wstring()
                       : CPageAddress::OneSpelling(m_host->ResolveUrl(FromUtf8(src.c_str()), FromUtf8(base.c_str())));
}

void CGdiContainer::Draw(const litehtml::document::ptr& document, HDC hDC, int scroll, const RECT& clip)
{
    if (!document)
        return;
    m_hDrawDC = hDC;
    m_drawClip = clip;
    ::SetBkMode(hDC, TRANSPARENT);
    const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    // The paint is charged to a budget of its own: past it the draw ends where it is.
    CPageWork paint(kPaintBudget);
    CPageWork* const pageWork = m_work;
    m_work = &paint;
    m_bPaintCut = false;
    const auto end = [&] {
        m_boxes.Restore();
        while (!m_clips.empty())
            del_clip();
        m_hDrawDC = nullptr;
        m_work = pageWork;
        m_nPaintWork = paint.Spent();
    };
    try {
        // Drawn at x 0 and y -scroll, so page rows land on view rows; area lets litehtml pass over
        // boxes outside the clip.
        document->draw(reinterpret_cast<litehtml::uint_ptr>(hDC), 0, -scroll, &area);
    } catch (const CPageWork::CStop&) {
        m_bPaintCut = true;
    } catch (...) {
        end();
        throw;
    }
    end();
}

// A draw of no rows: the root hands its box over, and the walk is narrowed to nothing.
void CGdiContainer::IndexBoxes(const litehtml::document::ptr& document)
{
    if (!document)
        return;
    // A zero-size area far above the page, so no box meets it.
    const litehtml::position none(0, INT_MIN / 2, 0, 0);
    // While set, get_client_rect does not mark the boxes stale for this draw.
    m_bIndexing = true;
    try {
        document->draw(0, 0, 0, &none);
    } catch (...) {
        // On failure the index is dropped rather than left half built.
        m_boxes.Clear();
        m_bIndexing = false;
        throw;
    }
    m_boxes.Restore();
    m_bIndexing = false;
}

// Called back by the root while it draws: the index is rebuilt after a layout or when it was built
// for another root, then the walk is cut to clip's rows moved by y into the root's coordinates.
// Example: clip y 100 height 50 with y -300 narrows to rows 400 to 450.
void CGdiContainer::NarrowDraw(const std::shared_ptr<litehtml::render_item>& root, int y, const litehtml::position* clip)
{
    if (m_bBoxesStale || !m_boxes.IsBuiltFor(root.get())) {
        m_boxes.Build(root);
        m_bBoxesStale = false;
    }
    if (clip)
        m_boxes.Narrow(clip->y - y, clip->y + clip->height - y);
}

void CGdiContainer::Narrowed(const litehtml::document::ptr& document, int top, int bottom,
    const std::function<void()>& body)
{
    if (m_bBoxesStale)
        IndexBoxes(document);  // laid out since the last draw
    // Each Narrow is paired with a Restore, also when body throws, so later walks see the whole
    // index again.
    m_boxes.Narrow(top, bottom);
    try {
        body();
    } catch (...) {
        m_boxes.Restore();
        throw;
    }
    m_boxes.Restore();
}

CGdiContainer::Restyle CGdiContainer::HitTest(const litehtml::document::ptr& document, int y,
    const std::function<bool()>& handle)
{
    bool changed = false;
    // The band [y, y + 1) is the one page row under the point.
    Narrowed(document, y, y + 1, [&] { changed = handle(); });
    // Asked even when nothing changed: the answer is cleared for the next change.
    const bool moved = document->take_restyled_boxes();
    // Example: handle true with restyled boxes moved gives Layout, true with none moved gives
    // Paint, and false gives None whatever moved says.
    return !changed ? Restyle::None : moved ? Restyle::Layout : Restyle::Paint;
}

// Walked without recursion: a box's depth is the page's, not the thread's stack.
void CGdiContainer::VisitBoxes(const litehtml::document::ptr& document, int top, int bottom,
    const std::function<void(litehtml::render_item&)>& visit)
{
    if (!document)
        return;
    Narrowed(document, top, bottom, [&] {
        // A stack of raw pointers; children are pushed in reverse so the first child is popped
        // first, keeping document order with parents before their children.
        std::vector<litehtml::render_item*> pending;
        if (m_boxes.Root())
            pending.push_back(m_boxes.Root());
        while (!pending.empty()) {
            litehtml::render_item& item = *pending.back();
            pending.pop_back();
            visit(item);
            auto& children = item.children();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(child->get());
        }
    });
}

// ETO_CLIPPED cuts text at the box's edges; the face is picked from the text's characters, and the
// DC's previous font is put back afterwards.
void CGdiContainer::DrawText(HDC hDC, litehtml::uint_ptr font, litehtml::web_color colour, const std::wstring& text,
    const RECT& box) const
{
    if (!font || text.empty())
        return;
    CGdiFace& face = FaceFor(*reinterpret_cast<CGdiFont*>(font), text);
    const HGDIOBJ old = ::SelectObject(hDC, face.handle);
    ::SetTextColor(hDC, ToColorRef(colour));
    ::SetBkMode(hDC, TRANSPARENT);
    ::ExtTextOutW(hDC, box.left, box.top, ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    ::SelectObject(hDC, old);
}

// Measured on the container's own DC, so widths can be taken outside a draw; a null font measures
// 0.
int CGdiContainer::TextWidth(litehtml::uint_ptr font, const std::wstring& text) const
{
    if (!font)
        return 0;
    CGdiFont& entry = *reinterpret_cast<CGdiFont*>(font);
    return m_fonts.TextWidth(FaceFor(entry, text), m_hMeasureDC, text);
}

int CGdiContainer::FontHeight(litehtml::uint_ptr font) const
{
    return font ? reinterpret_cast<CGdiFont*>(font)->main.height : 0;
}

// ---- fonts and text ----

litehtml::uint_ptr CGdiContainer::create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
    unsigned int decoration, litehtml::font_metrics* fm)
{
    // The face asked for, with the default and monospace faces to fall back on, goes to the cache,
    // which hands out a CGdiFont that delete_font releases again.
    const std::wstring face = m_fonts.PickFace(FromUtf8(faceName), kDefaultFace, kMonospaceFace);
    CGdiFont* font = m_fonts.Acquire(face, kDefaultFace, size, weight, italic == litehtml::font_style_italic, decoration);
    if (fm) {
        fm->height = font->main.height;
        fm->ascent = font->main.ascent;
        fm->descent = font->main.height - font->main.ascent;
        // The x-height is taken as half the ascent, and every metric is the main face's even when
        // a CJK face draws the text.
        fm->x_height = font->main.ascent / 2;
        // Spaces are asked to be drawn only when the text is underlined or struck through.
        fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void CGdiContainer::delete_font(litehtml::uint_ptr hFont)
{
    m_fonts.Release(reinterpret_cast<CGdiFont*>(hFont));
}

int CGdiContainer::text_width(const char* text, litehtml::uint_ptr hFont)
{
    // Each measure costs one unit of the current work.
    on_work(1);
    return TextWidth(hFont, FromUtf8(text));
}

void CGdiContainer::draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont,
    litehtml::web_color color, const litehtml::position& pos)
{
    if (!hFont || color.alpha == 0)
        return;
    const HDC hDC = reinterpret_cast<HDC>(hdc);
    const size_t length = std::strlen(text);
    CGdiFont& font = *reinterpret_cast<CGdiFont*>(hFont);
    // The face is picked from the UTF-8 bytes before any conversion.
    CGdiFace& face = font.cjk && CVisibleText::NeedsCjkFace(text, length) ? *font.cjk : font.main;
    int x = pos.x;
    RECT clip {};
    std::wstring wide;
    // A run longer than kWholeBytes is handed to Find with the clip box's left and right edges and
    // x, and x is used afterwards as where the returned text starts; a shorter run, or a DC whose
    // clip box cannot be read, is converted whole.
    if (length > CVisibleText::kWholeBytes && ::GetClipBox(hDC, &clip) != ERROR)
        wide = CVisibleText::Find(m_fonts, face, m_hMeasureDC, text, length, clip.left, clip.right, x);
    else
        wide = FromUtf8(text, length);
    if (wide.empty())
        return;
    // Charged after the drawn text is found, so only what is drawn costs. Example: 40 units charge
    // 1 + 10 = 11.
    on_work(static_cast<int>(1 + wide.size() / kGlyphsPerUnit));
    const HGDIOBJ old = ::SelectObject(hDC, face.handle);
    ::SetTextColor(hDC, ToColorRef(color));
    // Both faces stand on the page font's baseline.
    const UINT align = ::SetTextAlign(hDC, TA_BASELINE | TA_LEFT);
    ::ExtTextOutW(hDC, x, pos.y + font.main.ascent, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    ::SetTextAlign(hDC, align);
    ::SelectObject(hDC, old);
}

int CGdiContainer::pt_to_px(int pt) const
{
    // Example: 12 pt gives 16 px at 96 pixels per inch.
    return ::MulDiv(pt, 96, 72);
}

int CGdiContainer::get_default_font_size() const
{
    return kDefaultFontSize;
}

const char* CGdiContainer::get_default_font_name() const
{
    return kDefaultFaceUtf8;
}

// Empty text is left as it is. Capitalize uppercases only the first UTF-16 unit of the whole text,
// not the first of each word.
void CGdiContainer::transform_text(litehtml::string& text, litehtml::text_transform tt)
{
    std::wstring wide = FromUtf8(text.c_str());
    if (wide.empty())
        return;
    switch (tt) {
    case litehtml::text_transform_uppercase:
        ::CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
        break;
    case litehtml::text_transform_lowercase:
        ::CharLowerBuffW(&wide[0], static_cast<DWORD>(wide.size()));
        break;
    case litehtml::text_transform_capitalize:
        ::CharUpperBuffW(&wide[0], 1);
        break;
    default:
        return;
    }
    text = ToUtf8(wide);
}

// Each fragment space is passed alone to on_space, a character after which a line may break
// becomes a one-character word, and the rest gather into words. Example: "ab  c" gives the word
// "ab", two spaces and the word "c".
void CGdiContainer::split_text(const char* text, const std::function<void(const char*)>& on_word,
    const std::function<void(const char*)>& on_space)
{
    const std::wstring wide = FromUtf8(text);
    std::wstring word;
    const auto flush = [&] {
        if (!word.empty())
            on_word(ToUtf8(word).c_str());
        word.clear();
    };
    for (wchar_t c : wide) {
        if (IsFragmentSpace(c)) {
            flush();
            on_space(ToUtf8(std::wstring(1, c)).c_str());
        } else if (BreaksAfter(c)) {
            flush();
            word = c;
            flush();
        } else {
            word += c;
        }
    }
    flush();
}

// ---- drawing ----

void CGdiContainer::ChargeFill(const RECT& box)
{
    // Outside a draw, or for a box that misses the clip, a fill costs one unit; otherwise one plus
    // the visible pixels over kPixelsPerUnit. Example: a visible 200 by 100 area charges 1 + 20000
    // / 4096 = 5.
    RECT drawn {};
    if (!m_hDrawDC || !::IntersectRect(&drawn, &box, &m_drawClip)) {
        on_work(1);
        return;
    }
    const long long pixels = static_cast<long long>(drawn.right - drawn.left) * (drawn.bottom - drawn.top);
    on_work(static_cast<int>(1 + pixels / kPixelsPerUnit));
}

void CGdiContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    const HDC hDC = reinterpret_cast<HDC>(hdc);
    const RECT box = ToRect(marker.pos);
    // Disc and circle differ only in the brush: DC_BRUSH fills the ellipse, NULL_BRUSH leaves only
    // the outline drawn with DC_PEN.
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        return;
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_circle: {
        ::SetDCBrushColor(hDC, ToColorRef(marker.color));
        ::SetDCPenColor(hDC, ToColorRef(marker.color));
        const HGDIOBJ pen = ::SelectObject(hDC, ::GetStockObject(DC_PEN));
        const HGDIOBJ brush = ::SelectObject(hDC, ::GetStockObject(
            marker.marker_type == litehtml::list_style_type_disc ? DC_BRUSH : NULL_BRUSH));
        ::Ellipse(hDC, box.left, box.top, box.right, box.bottom);
        ::SelectObject(hDC, brush);
        ::SelectObject(hDC, pen);
        return;
    }
    case litehtml::list_style_type_square:
        FillBox(hDC, box, marker.color);
        return;
    // Every other marker type is drawn as its decimal index and a dot, right-aligned to the marker
    // box; the box is made a font height taller, since DrawText clips at its bottom.
    default: {
        const std::wstring number = std::to_wstring(marker.index) + L".";
        const int width = TextWidth(marker.font, number);
        const RECT place { box.right - width, box.top, box.right, box.bottom + FontHeight(marker.font) };
        DrawText(hDC, marker.font, marker.color, number, place);
        return;
    }
    }
}

void CGdiContainer::load_image(const char* src, const char* baseurl, bool /*redraw_on_ready*/)
{
    if (!src || !*src)
        return;
    // Past the page's count budget an image is not asked for: it stays an image that failed.
    const std::wstring url = ImageUrl(src, baseurl ? baseurl : "");
    // The host is asked only when Request takes the url.
    if (!url.empty() && m_images.Request(url))
        m_host->RequestImage(url);
}

void CGdiContainer::get_image_size(const char* src, const char* baseurl, litehtml::size& sz)
{
    SIZE size {};
    // When Size reports no image the size is 0 by 0.
    const bool shown = m_images.Size(ImageUrl(src ? src : "", baseurl ? baseurl : ""), size);
    sz.width = shown ? size.cx : 0;
    sz.height = shown ? size.cy : 0;
}

void CGdiContainer::draw_background(litehtml::uint_ptr hdc, const std::vector<litehtml::background_paint>& bg)
{
    const HDC hDC = reinterpret_cast<HDC>(hdc);
    // Layers are walked from last to first: only the first one walked paints the background
    // colour, and every layer is charged for its clip box and may tile its image.
    for (auto layer = bg.rbegin(); layer != bg.rend(); ++layer) {
        ChargeFill(ToRect(layer->clip_box));
        if (layer == bg.rbegin())
            FillBox(hDC, ToRect(layer->clip_box), layer->color);
        if (!layer->image.empty())
            m_tiles.Draw(hDC, m_images, ImageUrl(layer->image, layer->baseurl), *layer);
    }
}

void CGdiContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
    const litehtml::position& draw_pos, bool /*root*/)
{
    const HDC hDC = reinterpret_cast<HDC>(hdc);
    const RECT box = ToRect(draw_pos);
    // A side is a solid band of its width, drawn only when wider than zero and of a style past
    // hidden; every such style draws the same way.
    const auto side = [&](const litehtml::border& border, const RECT& rc) {
        if (border.width > 0 && border.style > litehtml::border_style_hidden) {
            ChargeFill(rc);
            FillBox(hDC, rc, border.color);
        }
    };
    side(borders.top, { box.left, box.top, box.right, box.top + borders.top.width });
    side(borders.bottom, { box.left, box.bottom - borders.bottom.width, box.right, box.bottom });
    side(borders.left, { box.left, box.top, box.left + borders.left.width, box.bottom });
    side(borders.right, { box.right - borders.right.width, box.top, box.right, box.bottom });
}

void CGdiContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& /*bdr_radius*/)
{
    if (!m_hDrawDC)
        return;
    // Each clip saves the DC's state so del_clip undoes exactly that clip; outside Draw clips are
    // ignored, and Draw's end pops any left over.
    m_clips.push_back(::SaveDC(m_hDrawDC));
    ::IntersectClipRect(m_hDrawDC, pos.x, pos.y, pos.x + pos.width, pos.y + pos.height);
}

void CGdiContainer::del_clip()
{
    if (!m_hDrawDC || m_clips.empty())
        return;
    ::RestoreDC(m_hDrawDC, m_clips.back());
    m_clips.pop_back();
}

// ---- the page and its surroundings ----

void CGdiContainer::set_caption(const char* caption)
{
    m_caption = FromUtf8(caption);
}

void CGdiContainer::set_base_url(const char* base_url)
{
    m_baseUrl = base_url && *base_url ? m_host->ResolveUrl(FromUtf8(base_url), std::wstring()) : std::wstring();
}

void CGdiContainer::link(const std::shared_ptr<litehtml::document>& /*doc*/, const litehtml::element::ptr& /*el*/)
{
    // Style sheets of other addresses are not fetched: the page's own styles apply.
}

void CGdiContainer::on_anchor_click(const char* url, const litehtml::element::ptr& /*el*/)
{
    m_host->AnchorClicked(FromUtf8(url));
}

void CGdiContainer::set_cursor(const char* cursor)
{
    m_cursor = cursor ? cursor : "";
}

void CGdiContainer::import_css(litehtml::string& text, const litehtml::string& /*url*/, litehtml::string& /*baseurl*/)
{
    text.clear();
}

void CGdiContainer::get_client_rect(litehtml::position& client) const
{
    // Asked first by every layout of the page, and by a draw for fixed boxes.
    if (!m_hDrawDC && !m_bIndexing)
        m_bBoxesStale = true;
    client = litehtml::position(0, 0, m_nWidth, m_nHeight);
}

// Throws CPageWork::CStop through litehtml when the page's work must end.
void CGdiContainer::on_work(int units)
{
    if (m_work)
        m_work->Charge(units);
}

bool CGdiContainer::on_generated_elements(int count)
{
    // A negative count (elements gone) is always taken and the total never drops below zero; a
    // positive one is refused when it would pass kMaxNodes, and a refused count adds nothing.
    if (count > 0 && m_nElements + count > PageLimits::kMaxNodes)
        return false;
    m_nElements = std::max<long long>(m_nElements + count, 0);
    return true;
}

litehtml::element::ptr CGdiContainer::create_element(const char* tag_name,
    const litehtml::string_map& /*attributes*/, const std::shared_ptr<litehtml::document>& doc)
{
    // Only the html root gets a class of its own, CPageRoot, which is given the container; nullptr
    // leaves every other element to litehtml.
    if (tag_name && std::strcmp(tag_name, "html") == 0)
        return std::make_shared<CPageRoot>(doc, *this);
    return nullptr;
}

void CGdiContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = m_nWidth;
    media.height = m_nHeight;
    // The device size is the primary screen's, while width and height are the view's client size.
    media.device_width = ::GetSystemMetrics(SM_CXSCREEN);
    media.device_height = ::GetSystemMetrics(SM_CYSCREEN);
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void CGdiContainer::get_language(litehtml::string& language, litehtml::string& culture) const
{
    language = "zh";
    culture = "zh-TW";
}
