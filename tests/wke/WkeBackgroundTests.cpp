// Repeated background images, through the library's container directly: a paint blends only
// the cells that meet the area being painted, however large the box the image repeats over.
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WkeContainerKit::PageHost;

const int kWidth = 400;
const int kHeight = 300;
const uint32_t kRed = 0xFFFF0000u;
const wchar_t kDot[] = L"dot.png";

} // namespace

TEST(WkeBackground, APaintBlendsOnlyTheCellsOfARepeatedImageThatMeetIt)
{
    // A box 3,000 px tall under a one-pixel image: blended over the whole box, a paint would
    // cost a million blends.
    const struct {
        const char* name;
        const char* background;
        int scroll;  // the strip shows rows [scroll + 100, scroll + 120) of the page
        POINT red;    // in the strip: drawn by the image
        POINT white;  // in the strip: outside it (x < 0: none)
    } cases[] = {
        { "repeated both ways, near the box's top", "repeat", 0, { kWidth - 1, 119 }, { -1, 0 } },
        { "repeated both ways, far below the box's top", "repeat", 2700, { 0, 100 }, { -1, 0 } },
        { "repeated across one row", "repeat-x 0 110px", 0, { kWidth - 1, 110 }, { 0, 100 } },
        { "repeated down one column, far below the box's top", "repeat-y 10px 0", 2700, { 10, 119 }, { 0, 119 } },
    };
    const RECT strip { 0, 100, kWidth, 120 };
    for (const auto& c : cases) {
        PageHost host;
        CGdiFontCache fonts;
        CGdiContainer container(&host, fonts);
        container.SetClientSize(kWidth, kHeight);
        const std::string page = std::string("<body style=\"margin:0\"><div style=\"height:3000px;"
            "background:url(dot.png) ") + c.background + "\"></div></body>";
        litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
            CGdiContainer::MasterCss());
        const uint32_t red = kRed;
        container.SetImage(kDot, 1, 1, &red);
        document->render(kWidth);

        WkeContainerKit::Picture picture(kWidth, kHeight);
        const long long before = container.BackgroundBlends();
        picture.Draw(container, document, c.scroll, strip);
        const long long blends = container.BackgroundBlends() - before;
        // The image is repeated into cells of about 256 px: two of them meet a strip 400 px wide.
        EXPECT_GE(blends, 1) << c.name;
        EXPECT_LE(blends, 4) << c.name << ": blended cells the paint does not meet";
        EXPECT_EQ(picture.At(c.red.x, c.red.y), kRed) << c.name << ": the image is missing from the strip";
        if (c.white.x >= 0) {
            EXPECT_EQ(picture.At(c.white.x, c.white.y), 0xFFFFFFFFu) << c.name << ": the image is drawn off its place";
        }
    }
}

TEST(WkeBackground, ATileIsBoundedInBytesWhateverSizeItsCellsAreScaledTo)
{
    // Repeated into a tile of about 256 cells, a cell 200,000 px wide would make a tile of 200 MB.
    const struct {
        const char* name;
        const char* repeat;
        const char* size;
        long long maxBlends;  // for a strip 20 rows high
    } cases[] = {
        { "a very wide cell repeated down: cells blended one by one", "repeat-y", "200000px 1px", 20 },
        { "a very tall cell repeated across: cells blended one by one", "repeat-x", "1px 200000px", kWidth },
        { "a wide cell repeated down: as many cells as the bytes allow", "repeat-y", "2000px 1px", 2 },
        { "a small cell repeated both ways", "repeat", "3px 2px", 4 },
    };
    const RECT strip { 0, 100, kWidth, 120 };
    for (const auto& c : cases) {
        PageHost host;
        CGdiFontCache fonts;
        CGdiContainer container(&host, fonts);
        container.SetClientSize(kWidth, kHeight);
        const std::string page = std::string("<body style=\"margin:0\"><div style=\"height:3000px;"
            "background-image:url(dot.png);background-repeat:") + c.repeat + ";background-size:" + c.size + "\"></div>";
        litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
            CGdiContainer::MasterCss());
        const uint32_t red = kRed;
        container.SetImage(kDot, 1, 1, &red);
        document->render(kWidth);

        WkeContainerKit::Picture picture(kWidth, kHeight);
        const long long before = container.BackgroundBlends();
        picture.Draw(container, document, 0, strip);
        EXPECT_LE(container.Tiles().Pixels(), CImageTiles::kMaxTilePixels) << c.name;
        EXPECT_LE(container.BackgroundBlends() - before, c.maxBlends) << c.name;
        for (const POINT& at : { POINT { 0, 100 }, POINT { kWidth - 1, 119 } })
            EXPECT_EQ(picture.At(at.x, at.y), kRed) << c.name << ": the image is missing at " << at.x << "," << at.y;
    }
}
