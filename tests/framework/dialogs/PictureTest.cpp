/*
 * Draws CDuiPicture controls into a memory canvas without any window and checks the pixels of each
 * show mode. The modes covered are aligned normal images, tiles cut at the edge, extrude, frame
 * and mid covering the control, a frame border kept at its width, and a picture with no image. The
 * suite also checks attribute results and class names. The framework is started once for the
 * suite, so skin images can be loaded by name.
 */
#include "DialogTestKit.h"
#include "framework/controls/CDuiPicture.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>

using namespace DialogTestKit;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Pictures are drawn without a window, at (10, 10) on a white canvas.
class PictureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    static void Load(CDuiPicture& picture, const wchar_t* pszImage, const wchar_t* pszMode)
    {
        // SUCCEEDED lets the image attribute pass with S_OK or S_FALSE; a mode, when given, must
        // answer exactly S_OK.
        ASSERT_TRUE(SUCCEEDED(picture.SetAttribute(L"image", pszImage, TRUE))) << "image " << CW2A(pszImage).m_psz;
        if (pszMode) {
            ASSERT_EQ(picture.SetAttribute(L"mode", pszMode, TRUE), S_OK);
        }
    }

    static void ExpectPixel(const Canvas& canvas, int x, int y, COLORREF crExpected, const char* pszWhat)
    {
        // Adds the control's (10, 10) origin, so expectations are written in control coordinates.
        const COLORREF cr = canvas.Pixel(10 + x, 10 + y);
        EXPECT_TRUE(Near(cr, crExpected)) << pszWhat << " at (" << x << ", " << y << "): " << Describe(cr)
                                          << ", expected " << Describe(crExpected);
    }
};

} // namespace

TEST_F(PictureTest, NormalModeAlignsTheImageInTheControl)
{
    // IDB_RED is 40 x 20 in a 100 x 50 control. Centre puts its left at (100 - 40) / 2 = 30 and
    // right puts it at 60. Middle puts its top at (50 - 20) / 2 = 15, so its last pixel is (nLeft
    // + 39, 34).
    const struct { const wchar_t* pszAlign; int nLeft; } cases[] = {
        { L"center", 30 },
        { L"right", 60 },
        { L"left", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CW2A(c.pszAlign).m_psz);
        CDuiPicture picture(nullptr, nullptr, 1, CRect(10, 10, 110, 60));
        Load(picture, L"skin:IDB_RED", L"normal");
        picture.SetAttribute(L"align", c.pszAlign, TRUE);
        picture.SetAttribute(L"valign", L"middle", TRUE);
        Canvas canvas(200, 100, kWhite);
        picture.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 200, 100));
        ExpectPixel(canvas, c.nLeft, 15, kRed, "first image column");
        ExpectPixel(canvas, c.nLeft + 39, 34, kRed, "last image pixel");
        // With left alignment the image starts at column 0, which leaves no column inside the
        // control to its left.
        if (c.nLeft > 0)
            ExpectPixel(canvas, c.nLeft - 1, 15, kWhite, "left of the image");
        ExpectPixel(canvas, c.nLeft, 14, kWhite, "above the image");
        ExpectPixel(canvas, c.nLeft, 35, kWhite, "below the image");
    }
}

TEST_F(PictureTest, TileModeCutsTheLastTilesInsteadOfScalingThem)
{
    // The control is 100 x 40, which whole tiles do not fill in either direction.
    CDuiPicture picture(nullptr, nullptr, 1, CRect(10, 10, 110, 50));
    Load(picture, L"skin:IDB_TILE", L"tile");
    Canvas canvas(200, 100, kWhite);
    picture.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 200, 100));
    // Each whole tile starts with its black marker; the cut column at 90 and row at 30 too.
    for (int x : { 0, 30, 60, 90 })
        ExpectPixel(canvas, x, 0, kBlack, "tile corner");
    ExpectPixel(canvas, 0, 30, kBlack, "second row corner");
    // Columns 90 to 99 hold only the first 10 columns of a tile, and the red at 91 shows the tile
    // is cut rather than squeezed.
    ExpectPixel(canvas, 91, 1, kRed, "cut tile, unscaled");
    ExpectPixel(canvas, 99, 39, kRed, "last pixel of the control");
    // Nothing is drawn outside the control's rectangle, even though the draw rectangle covers the
    // whole canvas.
    ExpectPixel(canvas, 100, 39, kWhite, "right of the control");
    ExpectPixel(canvas, 99, 40, kWhite, "below the control");
}

TEST_F(PictureTest, ExtrudeFrameAndMidModesCoverTheControl)
{
    const struct { const wchar_t* pszMode; const wchar_t* pszImage; COLORREF crEdge; COLORREF crCentre; } cases[] = {
        { L"extrude", L"skin:IDB_RED", kRed, kRed },
        { L"frame", L"skin:IDB_FRAME", kBlue, kWhite },
        { L"mid", L"skin:IDB_FRAME", kBlue, kWhite },   // borders 0: the whole image stretched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CW2A(c.pszMode).m_psz);
        CDuiPicture picture(nullptr, nullptr, 1, CRect(10, 10, 110, 60));
        Load(picture, c.pszImage, c.pszMode);
        Canvas canvas(200, 100, kWhite);
        picture.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 200, 100));
        // Each mode reaches all four sides of the 100 x 50 control; only the frame image's centre
        // shows white.
        ExpectPixel(canvas, 0, 25, c.crEdge, "left edge");
        ExpectPixel(canvas, 99, 25, c.crEdge, "right edge");
        ExpectPixel(canvas, 50, 0, c.crEdge, "top edge");
        ExpectPixel(canvas, 50, 25, c.crCentre, "centre");
    }
}

TEST_F(PictureTest, FrameKeepsItsBorderWidthWhenStretched)
{
    CDuiPicture picture(nullptr, nullptr, 903, CRect(10, 10, 110, 60));
    Load(picture, L"skin:IDB_FRAME", nullptr);
    // SetShowMode returns true only when the mode or border changes: 3 after 3 is false, while 6
    // and then 3 are true.
    EXPECT_TRUE(picture.SetShowMode(CDuiPicture::MODE_FRAME, 3));
    EXPECT_FALSE(picture.SetShowMode(CDuiPicture::MODE_FRAME, 3)) << "same mode and border changes nothing";
    EXPECT_TRUE(picture.SetShowMode(CDuiPicture::MODE_FRAME, 6));
    EXPECT_TRUE(picture.SetShowMode(CDuiPicture::MODE_FRAME, 3));
    Canvas canvas(200, 100, kWhite);
    picture.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 200, 100));
    // A 3-pixel border in a 100-wide control makes columns 0 to 2 and 97 to 99 blue, while columns
    // 3 and 96 show the white centre.
    ExpectPixel(canvas, 2, 25, kBlue, "inside the 3-pixel border");
    ExpectPixel(canvas, 3, 25, kWhite, "just inside the border");
    ExpectPixel(canvas, 97, 25, kBlue, "right border");
    ExpectPixel(canvas, 96, 25, kWhite, "just inside the right border");

    // SetShowModeMid also switches the mode from frame to mid.
    EXPECT_TRUE(picture.SetShowModeMid(6, 6, 6, 6));
    EXPECT_EQ(picture.GetShowMode(), CDuiPicture::MODE_MID);
}

TEST_F(PictureTest, PictureWithoutImageShowsWhatLiesUnderIt)
{
    CDuiPicture picture(nullptr, nullptr, 1, CRect(10, 10, 110, 60));
    // The canvas fill shows through where no image is drawn.
    Canvas canvas(200, 100, RGB(90, 80, 70));
    picture.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 200, 100));
    ExpectPixel(canvas, 50, 25, RGB(90, 80, 70), "captured background");
}

TEST_F(PictureTest, AttributesAndTheirResults)
{
    // This picture is made without a rectangle, only to test its attributes.
    CDuiPicture picture(nullptr, nullptr);
    EXPECT_TRUE(picture.IsClass(L"img"));
    EXPECT_STREQ(picture.GetClassName(), L"img") << "the element name it is made from";
    // IsClass is true for the control's own name and for its base class name.
    EXPECT_TRUE(picture.IsClass(L"controlfont"));
    EXPECT_STREQ(picture.GetBaseClassName(), L"controlfont");
    // The size attributes answer S_FALSE, which still counts as success; a known mode gives S_OK,
    // while an unknown mode or name gives E_FAIL.
    const struct { const wchar_t* pszName; const wchar_t* pszValue; HRESULT hr; } cases[] = {
        { L"framesize", L"5", S_FALSE }, { L"width-lt", L"4", S_FALSE }, { L"height-rb", L"2", S_FALSE },
        { L"mode", L"mid", S_OK }, { L"mode", L"stretch", E_FAIL }, { L"no-such", L"1", E_FAIL },
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.SetAttribute(c.pszName, c.pszValue, TRUE), c.hr) << CW2A(c.pszName).m_psz;
    // The rejected "stretch" left the mode set to mid from the case before it, and framesize kept
    // its 5.
    EXPECT_EQ(picture.GetShowMode(), CDuiPicture::MODE_MID);
    EXPECT_EQ(picture.GetFrameSize(), 5);
    // One cell: the image count is 1, so the cell is the whole image.
    ASSERT_TRUE(SUCCEEDED(picture.SetAttribute(L"image", L"skin:IDB_RED", TRUE)));
    EXPECT_EQ(picture.GetImageSize(), CSize(40, 20));
}
