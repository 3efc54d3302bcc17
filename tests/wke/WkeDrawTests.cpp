// The web-view library's drawing of a laid-out page, through its container directly: a strip
// of a long page is drawn by walking only the boxes it meets, and looks as it does when the
// whole view is drawn.
#include "CGdiContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int kWidth = 400;
const int kHeight = 300;

class PageHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring&) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
};

// Counts the boxes litehtml walks: each box that clips what it holds is told to the container
// whether or not the strip meets it.
class CountingContainer : public CGdiContainer {
public:
    using CGdiContainer::CGdiContainer;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius) override
    {
        ++clips;
        CGdiContainer::set_clip(pos, radius);
    }
    int clips { 0 };
};

// A picture of the view's size in a DC of its own.
class Picture {
public:
    Picture()
    {
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBitmap = CGdiContainer::CreateDib32(kWidth, kHeight, reinterpret_cast<void**>(&m_pBits));
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    ~Picture()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void Draw(CGdiContainer& container, const litehtml::document::ptr& document, int scroll, const RECT& clip)
    {
        ::GdiFlush();
        std::fill(m_pBits, m_pBits + kWidth * kHeight, 0xFFFFFFFFu);
        const int saved = ::SaveDC(m_hDC);
        ::IntersectClipRect(m_hDC, clip.left, clip.top, clip.right, clip.bottom);
        container.Draw(document, m_hDC, scroll, clip);
        ::RestoreDC(m_hDC, saved);
        ::GdiFlush();
    }
    std::vector<uint32_t> Rows(int top, int bottom) const
    {
        return std::vector<uint32_t>(m_pBits + top * kWidth, m_pBits + bottom * kWidth);
    }

private:
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    uint32_t* m_pBits { nullptr };
};

std::string Paragraphs(int count, const std::string& style)
{
    std::string page = "<body style=\"margin:0\">";
    for (int i = 0; i < count; ++i)
        page += "<p style=\"margin:0;height:20px;" + style + "\">line " + std::to_string(i) + "</p>";
    return page;
}

} // namespace

TEST(WkeDraw, AStripOfALongPageWalksOnlyTheBoxesItMeets)
{
    PageHost host;
    CGdiFontCache fonts;
    CountingContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    const int kParagraphs = 2000;
    litehtml::document::ptr document = litehtml::document::createFromString(
        Paragraphs(kParagraphs, "overflow:hidden").c_str(), &container, CGdiContainer::MasterCss());
    document->render(kWidth);
    Picture picture;
    const int scroll = 20 * kParagraphs / 2;
    picture.Draw(container, document, scroll, { 0, 0, kWidth, kHeight });  // the first draw may look at every box
    container.clips = 0;
    picture.Draw(container, document, scroll, { 0, kHeight - 20, kWidth, kHeight });
    // A box is walked once for each of litehtml's passes (blocks, floats, inlines); the lines
    // within reach of the strip's edges are walked too.
    EXPECT_LE(container.clips, 30) << "a one-line strip walked boxes it does not meet";
    EXPECT_GE(container.clips, 1) << "the line in the strip was not drawn";
}

TEST(WkeDraw, AStripLooksAsTheWholeViewDrawnAtOnce)
{
    const struct {
        const char* name;
        std::string page;
    } cases[] = {
        { "paragraphs", Paragraphs(1000, "color:#000080") },
        { "an absolute box from the top into the strip",
          "<div style=\"position:absolute;left:10px;top:10270px;width:300px;height:40px;background:#ff0000\"></div>"
          + Paragraphs(1000, "") },
        { "a box inside a relative one, placed far below it",
          "<body style=\"margin:0\"><div style=\"position:relative\"><div style=\"position:absolute;top:10270px;"
          "width:50px;height:40px;background:#00ff00\"></div></div>" + Paragraphs(1000, "") },
        { "a float that reaches into the strip",
          "<body style=\"margin:0\">" + Paragraphs(500, "") + "<div style=\"float:left;width:80px;height:5000px;"
          "background:#0000ff\"></div>" + Paragraphs(1000, "") },
        { "text overflowing its short boxes", Paragraphs(1000, "height:2px;font-size:30px") },
    };
    const int scroll = 10000;
    for (const auto& c : cases) {
        for (const int width : { kWidth, kWidth / 2 }) {
            PageHost host;
            CGdiFontCache fonts;
            CGdiContainer container(&host, fonts);
            container.SetClientSize(kWidth, kHeight);
            litehtml::document::ptr document = litehtml::document::createFromString(c.page.c_str(), &container,
                CGdiContainer::MasterCss());
            document->render(kWidth);
            Picture whole, strip;
            whole.Draw(container, document, scroll, { 0, 0, kWidth, kHeight });
            if (width != kWidth) {
                // Laid out again: the boxes found before are stale.
                document->render(width);
                whole.Draw(container, document, scroll, { 0, 0, kWidth, kHeight });
            }
            for (const int top : { 0, 130, kHeight - 20 }) {
                strip.Draw(container, document, scroll, { 0, top, kWidth, top + 20 });
                EXPECT_EQ(strip.Rows(top, top + 20), whole.Rows(top, top + 20))
                    << c.name << ", width " << width << ", rows from " << top;
            }
        }
    }
}
