/*
 * Tests the drawing, image loading, text measuring and DPI helpers against known pixels and sizes.
 * GDI+ results are read back with PixelOf; GDI results come from MemoryTarget, a memory DC with a
 * 32-bit DIB selected in, whose Red flushes GDI and then reads one pixel's red channel. Sources
 * are single colours or the nine-grid pattern, so every expected value follows from where a pixel
 * lands. The fixture's DuiSystem keeps GDI+ running and supplies the package's PNG files.
 */
#include "ControlsTestPackage.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "TestFiles.h"
#include "TestImages.h"

namespace {

// A memory DC over a 32-bit DIB of the size, filled with one colour.
class MemoryTarget
{
public:
    // The DIB is selected before filling, and the previous object is kept so the destructor can
    // put it back before m_bitmap releases the DIB.
    MemoryTarget(int nWidth, int nHeight, COLORREF crFill)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.Attach(CreateDibSection32(CRect(0, 0, nWidth, nHeight)));
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, crFill);
    }
    ~MemoryTarget() { ::SelectObject(m_dc.GetSafeHdc(), m_hOld); }
    CDC& DC() { return m_dc; }
    HBITMAP Bitmap() { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }
    // GdiFlush pushes batched GDI drawing into the DIB first; without it GetPixel could still read
    // the old fill.
    int Red(int x, int y) { ::GdiFlush(); return GetRValue(m_dc.GetPixel(x, y)); }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld { nullptr };
};

// A 30 x 30 source: 10-pixel corners in red, edges in green, the centre in blue.
std::unique_ptr<Gdiplus::Bitmap> NineGridSource()
{
    // A pixel with both x and y in the outer 10-pixel bands is a corner (red), one with just one
    // of them in a band is an edge (green), and the rest is the centre (blue); for example (5,15)
    // is on the left edge, green.
    return TestImages::MakeBitmap(30, 30, [](int x, int y) -> Gdiplus::ARGB {
        const bool bEdgeX = x < 10 || x >= 20, bEdgeY = y < 10 || y >= 20;
        return (bEdgeX && bEdgeY) ? 0xFFFF0000 : (bEdgeX || bEdgeY) ? 0xFF00FF00 : 0xFF0000FF;
    });
}

// Returns the whole ARGB value, so the checks compare alpha as well as colour.
Gdiplus::ARGB PixelOf(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.GetValue();
}

} // namespace

typedef ControlsTest DrawHelpers;

TEST_F(DrawHelpers, NineGridKeepsCornersAndStretchesEdgesAndCentre)
{
    std::unique_ptr<Gdiplus::Bitmap> pSource = NineGridSource();
    Gdiplus::Bitmap target(100, 60, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&target);
        // Nearest-neighbour sampling with a half-pixel offset keeps stretched pixels pure, so
        // exact colours can be expected close to where the pieces meet.
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // With border 10 the corners stay 10 x 10, the edges stretch to 80 x 10 and 10 x 40, and
        // the centre fills 80 x 40; so (97,57) lies in the bottom-right corner and (50,30) in the
        // centre.
        DrawImageFrame(graphics, pSource.get(), CRect(0, 0, 100, 60), 0, 0, 30, 30, 10);
    }
    EXPECT_EQ(PixelOf(target, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(target, 97, 57), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(target, 50, 3), 0xFF00FF00u) << "top edge";
    EXPECT_EQ(PixelOf(target, 3, 30), 0xFF00FF00u) << "left edge";
    EXPECT_EQ(PixelOf(target, 50, 30), 0xFF0000FFu) << "centre";
}

TEST_F(DrawHelpers, NineGridWithBorderZeroStretchesTheWholeSource)
{
    std::unique_ptr<Gdiplus::Bitmap> pSource = NineGridSource();
    Gdiplus::Bitmap target(60, 60, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&target);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // Border 0 draws one piece scaled by 2: (5,5) samples the source at (2.5,2.5), a red
        // corner, and (30,30) samples (15,15), the blue centre.
        DrawImageFrame(graphics, pSource.get(), CRect(0, 0, 60, 60), 0, 0, 30, 30, 0);
    }
    EXPECT_EQ(PixelOf(target, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(target, 30, 30), 0xFF0000FFu);
}

TEST_F(DrawHelpers, NineGridSmallerThanItsBordersDrawsNoMirroredPieces)
{
    std::unique_ptr<Gdiplus::Bitmap> pSource = NineGridSource();
    Gdiplus::Bitmap target(40, 40, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&target);
        // The white clear is the marker: any pixel drawn beyond the 12 x 12 destination would
        // replace it.
        graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        // The borders add up to 20 on each axis, more than the 12 pixels of the destination, so
        // the middle spans would come out negative.
        DrawImageFrameEx(graphics, pSource.get(), CRect(0, 0, 12, 12), 0, 0, 30, 30, 10, 10, 10, 10);
    }
    EXPECT_EQ(PixelOf(target, 30, 30), 0xFFFFFFFFu) << "nothing lands outside the destination";
}

TEST_F(DrawHelpers, HorizontalFadeRunsFromOpaqueToTransparent)
{
    MemoryTarget dest(256, 4, RGB(0, 0, 0));
    MemoryTarget source(256, 4, RGB(255, 255, 255));
    // White over black across 256 pixels: the red value falls by one per column, 255 at x=0, 254
    // at x=1 and 0 at x=255, and the call returns 0, while a zero-width rectangle returns 255.
    const BYTE byLast = DrawHorizontalAlphaTransition(dest.DC(), source.DC(), CRect(0, 0, 256, 4), CPoint(0, 0), 0, 100);
    EXPECT_EQ(byLast, 0);
    EXPECT_EQ(dest.Red(0, 1), 255);
    EXPECT_EQ(dest.Red(1, 1), 254);
    EXPECT_EQ(dest.Red(255, 1), 0);
    EXPECT_EQ(DrawHorizontalAlphaTransition(dest.DC(), source.DC(), CRect(5, 0, 5, 4), CPoint(0, 0), 0, 100), 255)
        << "an empty width draws nothing";
}

TEST_F(DrawHelpers, VerticalFadeAndCornerFade)
{
    MemoryTarget dest(4, 100, RGB(0, 0, 0));
    MemoryTarget source(4, 100, RGB(255, 255, 255));
    // Over 100 rows the fade runs the other way: row 0 stays black and row 50, half way down,
    // reads 127.
    DrawVerticalAlphaTransition(dest.DC(), source.DC(), CRect(0, 0, 4, 100), CPoint(0, 0), 100, 0);
    EXPECT_EQ(dest.Red(2, 0), 0);
    EXPECT_EQ(dest.Red(2, 50), 127);

    MemoryTarget corner(20, 20, RGB(0, 0, 0));
    MemoryTarget white(20, 20, RGB(255, 255, 255));
    // Radius 10 is measured from the square's top-left at (10,10): that pixel is fully white,
    // (19,19) lies about 12.7 away and stays black, and (5,5) is outside the square.
    DrawCornerAlphaTransition(corner.DC(), white.DC(), 0, 0, 20, 20, 10);
    EXPECT_EQ(corner.Red(10, 10), 255) << "the square's top-left pixel is opaque";
    EXPECT_EQ(corner.Red(19, 19), 0) << "beyond the radius it is transparent";
    EXPECT_EQ(corner.Red(5, 5), 0) << "outside the square nothing is drawn";
    DrawCornerAlphaTransition(corner.DC(), white.DC(), 0, 0, 20, 20, 0);   // no radius, no division
}

TEST_F(DrawHelpers, AverageColourAndEmptyPictures)
{
    MemoryTarget picture(4, 2, RGB(200, 100, 50));
    COLORREF crAverage = 0;
    // A uniform 4 x 2 picture averages to its own colour; a zero width makes the call fail, and a
    // zero-width DIB cannot be created at all.
    ASSERT_TRUE(GetAverageColor(picture.DC(), picture.Bitmap(), CSize(4, 2), crAverage));
    EXPECT_EQ(crAverage, RGB(200, 100, 50));
    EXPECT_FALSE(GetAverageColor(picture.DC(), picture.Bitmap(), CSize(0, 2), crAverage));
    EXPECT_EQ(CreateDibSection32(CRect(0, 0, 0, 5)), nullptr);
}

TEST_F(DrawHelpers, AlignOffsetsAndDpiScaling)
{
    // Centring 30 x 10 in 100 x 50 gives ((100-30)/2, (50-10)/2) = (35, 20); right and bottom give
    // (70, 40); flags 0 keep the top-left (0, 0).
    const CPoint ptCentre = CalcAlignOffset(100, 50, 30, 10, DT_CENTER, DT_VCENTER);
    EXPECT_EQ(ptCentre.x, 35);
    EXPECT_EQ(ptCentre.y, 20);
    const CPoint ptFar = CalcAlignOffset(100, 50, 30, 10, DT_RIGHT, DT_BOTTOM);
    EXPECT_EQ(ptFar.x, 70);
    EXPECT_EQ(ptFar.y, 40);
    const CPoint ptNear = CalcAlignOffset(100, 50, 30, 10, 0, 0);
    EXPECT_EQ(ptNear.x, 0);
    EXPECT_EQ(ptNear.y, 0);

    int nDpiX = 0, nDpiY = 0;
    // The DPI is global state. X is set to 120 while Y is given as 0, so the height check just
    // follows whatever Y DuiGetDpi reports; the width of 96 scales to 96*120/96 = 120.
    DuiInitDpi(120, 0);
    DuiGetDpi(nDpiX, nDpiY);
    EXPECT_EQ(nDpiX, 120);
    int nWidth = 96, nHeight = 96;
    DuiDpiScaleSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 120);
    EXPECT_EQ(nHeight, ::MulDiv(96, nDpiY, 96));
    // Restores 96 x 96 so later tests see unscaled sizes; at 96 a value of 10 stays 10.
    DuiInitDpi(96, 96);
    int nValue = 10;
    DuiDpiScale(nValue);
    EXPECT_EQ(nValue, 10);
}

TEST_F(DrawHelpers, LoadersReturnImagesAndRefuseBadInput)
{
    Gdiplus::Image* pImage = nullptr;
    // strip.png was written by SetUp at 200 x 30.
    ASSERT_TRUE(LoadImageFromFile((m_strFolder + L"strip.png").c_str(), FALSE, pImage));
    EXPECT_EQ(pImage->GetWidth(), 200u);
    delete pImage;
    // broken.png holds plain text, so loading fails and the out pointer comes back null.
    EXPECT_FALSE(LoadImageFromFile((m_strFolder + L"broken.png").c_str(), FALSE, pImage));
    EXPECT_EQ(pImage, nullptr);
    EXPECT_FALSE(LoadImageFromFile(L"no-such-file.png", FALSE, pImage));
    EXPECT_FALSE(LoadImageFromMemory(nullptr, 0, FALSE, pImage));
    // Resources 201 and 202 belong to the test module; 202 is a BMP, so reading it as PNG fails
    // while LoadBitmapFromResource reads it as 4 x 2.
    ASSERT_TRUE(LoadImageFromResource(201, L"PNG", TRUE, pImage));
    EXPECT_EQ(pImage->GetWidth(), 8u);
    delete pImage;
    EXPECT_FALSE(LoadImageFromResource(202, L"PNG", FALSE, pImage));

    CBitmap bitmap;
    CSize size;
    ASSERT_TRUE(LoadBitmapFromResource(202, L"BMP", bitmap, size));
    EXPECT_EQ(size, CSize(4, 2));
    EXPECT_NE(bitmap.GetSafeHandle(), nullptr);
    // The PNG's bytes, read back from disk, feed both the bitmap loader and the icon loader, each
    // of which has to accept PNG data held in memory.
    const std::string strPng = TestFiles::ReadFile(m_strFolder + L"strip.png");
    ASSERT_TRUE(LoadBitmapFromMemory(reinterpret_cast<const BYTE*>(strPng.data()), static_cast<DWORD>(strPng.size()),
        bitmap, size));
    EXPECT_EQ(size, CSize(200, 30));
    HICON hIcon = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(reinterpret_cast<const BYTE*>(strPng.data()), static_cast<DWORD>(strPng.size()),
        hIcon));
    ::DestroyIcon(hIcon);
}

TEST_F(DrawHelpers, TextMeasuresGrowWithTheText)
{
    // Any installed family will do: the measures only have to follow the text.
    Gdiplus::InstalledFontCollection installed;
    // The first installed family is used; with none, the test is skipped instead of failed.
    Gdiplus::FontFamily family;
    int nFound = 0;
    if (installed.GetFamilyCount() < 1 || installed.GetFamilies(1, &family, &nFound) != Gdiplus::Ok || nFound < 1)
        GTEST_SKIP() << "no font is installed";
    Gdiplus::Font font(&family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const CSize sizeShort = MeasureTextSize(font, nullptr, L"ab");
    const CSize sizeLong = MeasureTextSize(font, nullptr, L"abcdefgh");
    EXPECT_GT(sizeLong.cx, sizeShort.cx);
    EXPECT_GT(sizeShort.cy, 0);
    const CSize sizeTrailing = MeasureTextWithFormat(font, L"ab    ");
    EXPECT_GT(sizeTrailing.cy, 0);
    // At width 30 the three words must wrap, so that box is no wider than 30 and at least as tall
    // as the one-line layout at width 1000.
    const CSize sizeWrapped = MeasureTextSizeF(font, nullptr, 30, L"abcdefgh abcdefgh abcdefgh");
    const CSize sizeOneLine = MeasureTextSizeF(font, nullptr, 1000, L"abcdefgh abcdefgh abcdefgh");
    EXPECT_LE(sizeWrapped.cx, 30) << "the text is laid out in the given width";
    EXPECT_GT(sizeOneLine.cx, sizeWrapped.cx);
    EXPECT_GE(sizeWrapped.cy, sizeOneLine.cy);
}
