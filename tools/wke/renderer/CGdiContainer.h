// What litehtml asks of its surroundings for one view: fonts and their widths through GDI (the
// system's font mapping picks a face for Chinese text), drawing with GDI into the view's picture,
// the page's images once the view has fetched them, and the page's title, base address and
// link clicks handed on to the view.
#pragma once

#include "CDrawIndex.h"
#include "CGdiFontCache.h"
#include "CImageTiles.h"
#include "CPageImages.h"
#include "CPageWork.h"

#include <litehtml.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The view side of a container: where its requests go.
class IPageHost {
public:
    virtual void RequestImage(const std::wstring& url) = 0;
    virtual void AnchorClicked(const std::wstring& href) = 0;
    // A page's address (link, image, base) made absolute against the page's base.
    virtual std::wstring ResolveUrl(const std::wstring& href, const std::wstring& base) const = 0;

protected:
    ~IPageHost() = default;
};

class CGdiContainer : public litehtml::document_container {
public:
    // construction
    // fonts: the library's shared cache, which outlives the container.
    CGdiContainer(IPageHost* host, CGdiFontCache& fonts);
    // Virtual: a page's container is held and freed as a CGdiContainer, whatever it is.
    virtual ~CGdiContainer();
    CGdiContainer(const CGdiContainer&) = delete;
    CGdiContainer& operator=(const CGdiContainer&) = delete;

    // attributes
    // Where the container's requests go: a page read or laid out on the library's worker has a
    // host of its own there, and the view takes the container back with the finished page.
    void SetHost(IPageHost* host) { m_host = host; }
    void SetClientSize(int width, int height) { m_nWidth = width; m_nHeight = height; }
    // The work the page's reading or layout is charged to (its measuring and litehtml's boxes,
    // inlines and selector steps); none: nothing is counted.
    void SetWork(CPageWork* work) { m_work = work; }
    const std::wstring& Caption() const { return m_caption; }
    const std::wstring& BaseUrl() const { return m_baseUrl; }
    const std::string& Cursor() const { return m_cursor; }
    // Whether the last draw went over its bound of work and left the rest of its strip blank.
    bool PaintWasCut() const { return m_bPaintCut; }
    // The work the last draw cost: the boxes it walked and the pixels and text it drew.
    long long PaintWork() const { return m_nPaintWork; }
    // The blends of background images so far (one per cell drawn): the work the paints cost.
    long long BackgroundBlends() const { return m_tiles.Blends(); }
    // The page's images and their tiles, within the page's budgets.
    const CPageImages& Images() const { return m_images; }
    const CImageTiles& Tiles() const { return m_tiles; }
    // The default style sheet with the look of this view's form fields.
    static const char* MasterCss();

    // operations
    // Forgets what one page told: its title and base address (the images stay for the next page).
    void BeginPage();
    void ForgetImages();
    // An image fetched for url: premultiplied BGRA rows, top-down; width 0 when it failed. One
    // past the page's budgets is taken as failed.
    void SetImage(const std::wstring& url, int width, int height, const uint32_t* pixels);
    void SetImage(const std::wstring& url, int width, int height, std::vector<uint32_t> pixels);
    void SetImage(const std::wstring& url, int width, int height, CImageBitmap bitmap);
    // Draws the part of the page in clip (view coordinates), walking only the boxes it meets; a
    // draw past kPaintBudget stops there (PaintWasCut).
    void Draw(const litehtml::document::ptr& document, HDC hDC, int scroll, const RECT& clip);
    // Finds the boxes of the page as laid out last, ahead of its first draw (which would find them
    // otherwise): a large page's are found on the worker that laid it out.
    void IndexBoxes(const litehtml::document::ptr& document);
    // From the page's root while it is drawn: the walk is narrowed to the rows of clip.
    void NarrowDraw(const std::shared_ptr<litehtml::render_item>& root, int y, const litehtml::position* clip);
    // What a change of the hovered or pressed element did to the page: nothing, a new look of
    // boxes that stay where they are, or boxes that must be laid out again.
    enum class Restyle { None, Paint, Layout };
    // Runs litehtml's mouse handling (handle, true when it restyled) for a point on the page's row
    // y: litehtml looks into every box of the page for the one under the point, and is left only
    // those meeting the row.
    Restyle HitTest(const litehtml::document::ptr& document, int y, const std::function<bool()>& handle);
    // Each box of the page that may meet its rows [top, bottom), parents before their children.
    void VisitBoxes(const litehtml::document::ptr& document, int top, int bottom,
        const std::function<void(litehtml::render_item&)>& visit);
    // Text drawn in a box of the page in a font litehtml made.
    void DrawText(HDC hDC, litehtml::uint_ptr font, litehtml::web_color colour, const std::wstring& text,
        const RECT& box) const;
    int TextWidth(litehtml::uint_ptr font, const std::wstring& text) const;
    int FontHeight(litehtml::uint_ptr font) const;

    // The work one draw may cost: some 0.15 s (a unit is a box walked, some 4,000 pixels filled or
    // a few glyphs); a view of ordinary pages takes a tenth of it.
    static constexpr long long kPaintBudget = 300000;

    // A 32-bit top-down DIB section; its pixels through pBits.
    static HBITMAP CreateDib32(int width, int height, void** pBits) { return CImageBitmap::CreateDib32(width, height, pBits); }

    // document_container
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const char* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
        const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const char* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redraw_on_ready) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const std::vector<litehtml::background_paint>& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
        bool root) override;
    void set_caption(const char* caption) override;
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const char* url, const litehtml::element::ptr& el) override;
    void set_cursor(const char* cursor) override;
    void transform_text(litehtml::string& text, litehtml::text_transform tt) override;
    void import_css(litehtml::string& text, const litehtml::string& url, litehtml::string& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    litehtml::element::ptr create_element(const char* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::string& language, litehtml::string& culture) const override;
    void split_text(const char* text, const std::function<void(const char*)>& on_word,
        const std::function<void(const char*)>& on_space) override;
    void on_work(int units) override;
    // The page's elements: those of its tree (told by the reader), then its generated content,
    // refused past the page's node bound.
    bool on_generated_elements(int count) override;

private:
    // The absolute address of an image the page names.
    std::wstring ImageUrl(const std::string& src, const std::string& base) const;
    // Charges the paint for filling box, as far as it lies in the strip drawn.
    void ChargeFill(const RECT& box);
    // Runs body with the indexed boxes narrowed to the page's rows [top, bottom).
    void Narrowed(const litehtml::document::ptr& document, int top, int bottom, const std::function<void()>& body);

    // state
    IPageHost* m_host { nullptr };
    CPageWork* m_work { nullptr };
    long long m_nElements { 0 };
    CGdiFontCache& m_fonts;
    HDC m_hMeasureDC { nullptr };
    HDC m_hDrawDC { nullptr };  // while Draw runs
    std::vector<int> m_clips;   // saved states of m_hDrawDC, one per clip
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    std::wstring m_caption;
    std::wstring m_baseUrl;
    std::string m_cursor;
    CPageImages m_images;
    CImageTiles m_tiles;
    CDrawIndex m_boxes;
    mutable bool m_bBoxesStale { true };  // laid out since they were found
    bool m_bIndexing { false };           // a draw that only finds the boxes
    RECT m_drawClip {};                   // while Draw runs
    bool m_bPaintCut { false };
    long long m_nPaintWork { 0 };
};
