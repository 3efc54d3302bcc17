// What one page may hold and cause, through the library's container directly: its images within
// a count, a pixel and a bitmap budget, and its font-family lists looked at only so far.
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WkeContainerKit::PageHost;

const int kWidth = 400;
const int kHeight = 300;
const uint32_t kRed = 0xFFFF0000u;

long GdiHandles()
{
    return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
}

// Records the images the page asks for.
class ImageHost : public PageHost {
public:
    void RequestImage(const std::wstring& url) override { requested.push_back(url); }
    std::vector<std::wstring> requested;
};

} // namespace

TEST(WkePageImages, APageOfManyImagesStaysWithinItsBudgetsAndGivesItsHandlesBack)
{
    const struct {
        const char* name;
        int images;
        int width;
        int height;
    } cases[] = {
        // 240 MB of pixels without the budget, twice what the page may hold.
        { "thirty large images", 30, 1024, 2048 },
        // A bitmap each would be more GDI handles than the process may have.
        { "twelve thousand distinct small images", 12000, 4, 3 },
    };
    for (const auto& c : cases) {
        const long before = GdiHandles();
        {
            ImageHost host;
            CGdiFontCache fonts;
            CGdiContainer container(&host, fonts);
            container.SetClientSize(kWidth, kHeight);
            // Lines as tall as their images: the picture's top row is all images.
            std::string page = "<body style=\"margin:0;font-size:0;line-height:0\">";
            for (int i = 0; i < c.images; ++i)
                page += "<img style=\"vertical-align:top\" src=\"i" + std::to_string(i) + ".png\">";
            litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
                CGdiContainer::MasterCss());
            EXPECT_LE(host.requested.size(), RendererProtocol::kMaxImages) << c.name << ": images past the page's count asked for";
            for (const std::wstring& url : host.requested)
                container.SetImage(url, c.width, c.height,
                    std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height, kRed));
            document->render(kWidth);
            EXPECT_LE(container.Images().Pixels(), CPageImages::kMaxPixels) << c.name;

            WkeContainerKit::Picture picture(kWidth, kHeight);
            picture.Draw(container, document, 0, { 0, 0, kWidth, kHeight });
            EXPECT_EQ(picture.At(0, 0), kRed) << c.name << ": the first image is not drawn";
            EXPECT_EQ(picture.At(kWidth - 1, 0), kRed) << c.name << ": the images beside the first are not drawn";
            EXPECT_LE(container.Images().Bitmaps(), CPageImages::kMaxBitmaps) << c.name;
            if (before > 0) {
                EXPECT_LE(GdiHandles() - before, static_cast<long>(CPageImages::kMaxBitmaps + CImageTiles::kMaxTiles) + 16)
                    << c.name << ": a bitmap for each image";
            }
            document.reset();
        }
        if (before > 0) {
            EXPECT_LE(GdiHandles(), before) << c.name << ": handles left behind by the page";
        }
    }
}

// Small images share one scratch bitmap when they are drawn: each must still show its own pixels,
// row by row, however many there are.
TEST(WkePageImages, ManySmallImagesOfOddSizesAreEachDrawnAsTheyAre)
{
    const int kImages = 3 * static_cast<int>(CPageImages::kMaxBitmaps);
    const int kSide = CPageImages::kScratchSide;
    const struct {
        int width;
        int height;
    } sizes[] = { { 3, 5 }, { 7, 2 }, { 1, 1 }, { kSide, 3 }, { 2, kSide } };
    ImageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    std::string page = "<body style=\"margin:0\">";
    std::vector<POINT> places;
    for (int i = 0; i < kImages; ++i) {
        const POINT place { (i % 40) * 10, (i / 40) * 10 };
        places.push_back(place);
        page += "<img style=\"position:absolute;left:" + std::to_string(place.x) + "px;top:" + std::to_string(place.y)
            + "px\" src=\"i" + std::to_string(i) + ".png\">";
    }
    litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
        CGdiContainer::MasterCss());
    ASSERT_EQ(host.requested.size(), static_cast<size_t>(kImages));
    // Row y of image i is of its own colour: a row copied from the wrong place shows another.
    const auto colour = [](int i, int y) { return 0xFF000000u | (static_cast<uint32_t>(i) << 8) | static_cast<uint32_t>(y); };
    for (int i = 0; i < kImages; ++i) {
        const auto size = sizes[i % (sizeof sizes / sizeof sizes[0])];
        std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
        for (int y = 0; y < size.height; ++y)
            std::fill_n(pixels.begin() + static_cast<size_t>(y) * size.width, size.width, colour(i, y));
        container.SetImage(host.requested[static_cast<size_t>(i)], size.width, size.height, std::move(pixels));
    }
    document->render(kWidth);
    WkeContainerKit::Picture picture(kWidth, kHeight);
    picture.Draw(container, document, 0, { 0, 0, kWidth, kHeight });
    for (int i = kImages - 1; i >= 0; --i) {
        // Later images cover the long ones of earlier places: look where none covers.
        const auto size = sizes[i % (sizeof sizes / sizeof sizes[0])];
        if (size.width > 10 || size.height > 10)
            continue;
        const POINT place = places[static_cast<size_t>(i)];
        for (int y = 0; y < size.height; ++y)
            ASSERT_EQ(picture.At(place.x + size.width - 1, place.y + y), colour(i, y)) << "image " << i << ", row " << y;
    }
    EXPECT_EQ(container.Images().Bitmaps(), 0u) << "small images were given bitmaps of their own";
}

TEST(WkePageImages, AnImageOverThePixelBudgetIsShownAsFailed)
{
    ImageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    litehtml::document::ptr document = litehtml::document::createFromString(
        "<body style=\"margin:0\"><img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\"></body>", &container,
        CGdiContainer::MasterCss());
    ASSERT_EQ(host.requested.size(), 3u);
    // Two images of the largest size one may have would fill the budget: the small one that
    // came first leaves no room for the second.
    const int side = 4096;
    container.SetImage(L"c.png", 10, 10, std::vector<uint32_t>(100, kRed));
    container.SetImage(L"a.png", side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, kRed));
    container.SetImage(L"b.png", side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, kRed));
    SIZE size {};
    EXPECT_TRUE(container.Images().Size(L"a.png", size));
    EXPECT_TRUE(container.Images().Size(L"c.png", size));
    EXPECT_FALSE(container.Images().Size(L"b.png", size)) << "the image past the budget is kept";
    EXPECT_EQ(container.Images().Pixels(), static_cast<long long>(side) * side + 100);
    // Arriving again, an image takes the place of its earlier self.
    container.SetImage(L"a.png", 0, 0, nullptr);
    container.SetImage(L"b.png", side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, kRed));
    EXPECT_TRUE(container.Images().Size(L"b.png", size));
    EXPECT_EQ(container.Images().Pixels(), static_cast<long long>(side) * side + 100);
    document->render(kWidth);
}

TEST(WkeFonts, PicksTheFirstFamilyTheSystemHasAmongTheFirstFew)
{
    CGdiFontCache fonts;
    const std::wstring view = L"View Face", mono = L"Mono Face";
    std::wstring unknown;
    for (size_t i = 0; i + 1 < CGdiFontCache::kMaxFamiliesTried; ++i)
        unknown += L"nosuch" + std::to_wstring(i) + L", ";
    const struct {
        const char* name;
        std::wstring families;
        std::wstring face;
    } cases[] = {
        { "a generic family", L"monospace", mono },
        { "quoted, after one the system lacks", L"'nosuch', \"monospace\"", mono },
        { "sans-serif is the view's face", L"nosuch, sans-serif, monospace", view },
        { "empty entries", L" , ,monospace", mono },
        { "nothing", L"", view },
        { "the last of the families tried", unknown + L"monospace", mono },
        { "one past the families tried", unknown + L"nosuchlast, monospace", view },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonts.PickFace(c.families, view, mono), c.face) << c.name;
    if (fonts.FaceExists(L"Tahoma")) {
        EXPECT_EQ(fonts.PickFace(L"nosuch, Tahoma, monospace", view, mono), L"Tahoma");
    }
}

TEST(WkeFonts, ALongFamilyListOverManySizesIsTriedOnceAndOnlySoFar)
{
    PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    std::string families;
    for (int i = 0; i < 2000; ++i)
        families += "nosuch" + std::to_string(i) + ",";
    std::string page = "<body style=\"font-family:" + families + "serif\">";
    for (int size = 1; size <= 300; ++size)
        page += "<span style=\"font-size:" + std::to_string(size) + "px\">x</span>";
    litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
        CGdiContainer::MasterCss());
    document->render(kWidth);
    // The page's list, and the one family of the default font.
    EXPECT_LE(fonts.FamiliesTried(), static_cast<long long>(CGdiFontCache::kMaxFamiliesTried) + 1)
        << "the families of the list are tried again for each size, or all of them";
}
