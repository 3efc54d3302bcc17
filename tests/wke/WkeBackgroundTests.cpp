// Repeated background images, through the library's container directly: a paint blends only
// the cells that meet the area being painted, however large the box the image repeats over.
#include "CGdiContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kWidth = 400;
const int kHeight = 300;
const uint32_t kRed = 0xFFFF0000u;
const wchar_t kDot[] = L"dot.png";

class PageHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring&) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
};

// A view's picture in a DC of its own, painted in one strip.
class StripPicture {
public:
    StripPicture()
    {
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBitmap = CGdiContainer::CreateDib32(kWidth, kHeight, reinterpret_cast<void**>(&m_pBits));
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    ~StripPicture()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    StripPicture(const StripPicture&) = delete;
    StripPicture& operator=(const StripPicture&) = delete;

    void Draw(CGdiContainer& container, const litehtml::document::ptr& document, int scroll, const RECT& strip)
    {
        ::GdiFlush();
        std::fill(m_pBits, m_pBits + kWidth * kHeight, 0xFFFFFFFFu);
        const int saved = ::SaveDC(m_hDC);
        ::IntersectClipRect(m_hDC, strip.left, strip.top, strip.right, strip.bottom);
        container.Draw(document, m_hDC, scroll, strip);
        ::RestoreDC(m_hDC, saved);
        ::GdiFlush();
    }
    uint32_t At(int x, int y) const { return m_pBits[y * kWidth + x]; }

private:
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    uint32_t* m_pBits { nullptr };
};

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

        StripPicture picture;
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
