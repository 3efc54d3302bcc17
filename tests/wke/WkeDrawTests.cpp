// The web-view library's drawing of a laid-out page, through its container directly: a strip
// of a long page is drawn by walking only the boxes it meets, and looks as it does when the
// whole view is drawn.
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using WkeContainerKit::PageHost;

const int kWidth = 400;
const int kHeight = 300;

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

// A picture of the view's size.
class Picture : public WkeContainerKit::Picture {
public:
    Picture() : WkeContainerKit::Picture(kWidth, kHeight) {}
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
