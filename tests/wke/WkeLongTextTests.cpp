// A run of text megabytes long (one word of a page) is handed to GDI only where it can be seen,
// and looks as the whole run drawn by GDI does.
#include "CVisibleText.h"
#include "WkeContainerKit.h"
#include "WkeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const int kWidth = 300;
const int kHeight = 40;

// A white picture whose DC lets through the columns [left, right) only, drawn into directly.
class Canvas {
public:
    Canvas(int left, int right) : m_picture(kWidth, kHeight), m_hDC(m_picture.Clear())
    {
        ::IntersectClipRect(m_hDC, left, 0, right, kHeight);
        ::SetBkMode(m_hDC, TRANSPARENT);  // as the container's Draw leaves it
    }
    HDC DC() const { return m_hDC; }
    std::vector<uint32_t> Pixels() const
    {
        ::GdiFlush();
        return m_picture.Rows(0, kHeight);
    }

private:
    WkeContainerKit::Picture m_picture;
    HDC m_hDC;
};

std::string Repeat(const std::string& part, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += part;
    return text;
}

} // namespace

TEST(WkeLongText, ALongRunLooksAsGdiDrawsItWhole)
{
    const struct {
        const char* name;
        std::string text;
    } runs[] = {
        { "letters", Repeat("abcdefghijklmnopqrstuvwxyzMW", 40000) },
        { "letters and Chinese", Repeat(ToUtf8(L"WiLl\u53F0\u7A4D\u96FBmw"), 40000) },
    };
    // Where the run starts, and the columns the DC lets through: the start of the run, its middle
    // seen through a strip, a start far left of the view, and the run's end.
    const struct {
        int x;
        int left;
        int right;
    } views[] = { { 5, 0, kWidth }, { -3001, 100, 160 }, { -123457, 0, kWidth }, { INT_MIN / 4, 0, kWidth } };
    WkeContainerKit::PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    litehtml::font_metrics metrics {};
    const litehtml::uint_ptr font = container.create_font("Microsoft JhengHei", 16, 400, litehtml::font_style_normal, 0,
        &metrics);
    ASSERT_NE(font, 0u);
    CGdiFont& made = *reinterpret_cast<CGdiFont*>(font);
    for (const auto& run : runs) {
        const std::wstring wide = FromUtf8(run.text);
        CGdiFace& face = made.cjk && CVisibleText::NeedsCjkFace(run.text.data(), run.text.size()) ? *made.cjk : made.main;
        const int runWidth = container.TextWidth(font, wide);
        for (auto view : views) {
            if (view.x == INT_MIN / 4)
                view.x = kWidth / 2 - runWidth;  // the run's last half view of characters
            Canvas drawn(view.left, view.right), whole(view.left, view.right);
            container.draw_text(reinterpret_cast<litehtml::uint_ptr>(drawn.DC()), run.text.c_str(), font,
                litehtml::web_color(0, 0, 128), litehtml::position(view.x, 4, runWidth, metrics.height));
            const HGDIOBJ old = ::SelectObject(whole.DC(), face.handle);
            ::SetTextColor(whole.DC(), RGB(0, 0, 128));
            ::SetTextAlign(whole.DC(), TA_BASELINE | TA_LEFT);
            ::ExtTextOutW(whole.DC(), view.x, 4 + made.main.ascent, 0, nullptr, wide.c_str(),
                static_cast<UINT>(wide.size()), nullptr);
            ::SelectObject(whole.DC(), old);
            const std::vector<uint32_t> pixels = drawn.Pixels();
            EXPECT_EQ(pixels, whole.Pixels()) << run.name << ", run from x " << view.x << ", columns " << view.left
                                              << " to " << view.right;
            EXPECT_NE(static_cast<size_t>(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu)), pixels.size())
                << run.name << ": nothing drawn from x " << view.x;

            // What GDI is handed is the clip's columns and a piece on either side, not the run.
            int x = view.x;
            const HDC hMeasureDC = ::CreateCompatibleDC(nullptr);
            const std::wstring visible = CVisibleText::Find(fonts, face, hMeasureDC, run.text.c_str(),
                run.text.size(), view.left, view.right, x);
            ::DeleteDC(hMeasureDC);
            EXPECT_LE(visible.size(), static_cast<size_t>(view.right - view.left) + 2 * CVisibleText::kPieceBytes)
                << run.name << ", run from x " << view.x;
            EXPECT_LE(x, std::max(view.left, view.x)) << run.name;
        }
    }
    container.delete_font(font);
}

TEST(WkeLongText, TheChineseFaceIsChosenAlikeFromUtf8AndFromWideText)
{
    const wchar_t* texts[] = { L"", L"plain ascii", L"caf\u00E9 \u00FC", L"\u2E7F", L"\u2E80", L"\u2FFF", L"\u3000",
        L"abc\u53F0", L"\u4E2D\u6587", L"emoji \U0001F600", L"\uFFFD", L"\u20AC euro", L"\u2DFF" };
    for (const wchar_t* text : texts) {
        const std::wstring wide(text);
        bool expected = false;
        for (wchar_t c : wide)
            expected = expected || c >= 0x2E80;
        const std::string utf8 = ToUtf8(wide);
        EXPECT_EQ(CVisibleText::NeedsCjkFace(utf8.data(), utf8.size()), expected) << utf8;
    }
}
