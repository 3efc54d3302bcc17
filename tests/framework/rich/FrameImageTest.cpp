// The framed picture the grid, the list and the tree hold for their check boxes, separators
// and strips: a value taken as an attribute, or a picture made ready by the caller, cut into
// frames side by side.
#include "GridTestKit.h"
#include "framework/rich/DuiFrameImage.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class FrameImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GridTestKit::StartFramework(); }
    static void TearDownTestSuite() { GridTestKit::StopFramework(); }
};

} // namespace

// The steps act on one record in turn, so that each case also shows what the one before
// left behind.
TEST_F(FrameImage, AnAttributeValueReplacesThePictureCutIntoFrames)
{
    struct Case
    {
        const wchar_t* pszValue;
        int nFrames;
        BOOL bLoading;
        HRESULT hr;
        CSize sizeFrame;
        bool bHeld;
    };
    const Case cases[] = {
        { L"dlgtest_pkg\\sort8.png", 8, TRUE, S_FALSE, CSize(12, 12), true },
        { L"skin:IDB_CHECK", 6, FALSE, S_OK, CSize(16, 16), true },
        // 48 pixels in five frames: the four left over belong to no frame.
        { L"dlgtest_pkg\\strip3.png", 5, FALSE, S_OK, CSize(9, 16), true },
        { L"", 6, FALSE, E_FAIL, CSize(9, 16), true },
        { L"dlgtest_pkg\\missing.png", 6, TRUE, E_FAIL, CSize(0, 0), false },
        { L"skin:IDB_CHECK", 0, TRUE, S_FALSE, CSize(96, 16), true },
        { L"skin:NO_SUCH", 6, FALSE, E_FAIL, CSize(0, 0), false },
    };
    DuiFrameImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CW2A(c.pszValue).m_psz) + " in " + std::to_string(c.nFrames) + " frames");
        EXPECT_EQ(image.SetAttribute(c.pszValue, c.nFrames, c.bLoading), c.hr);
        EXPECT_EQ(image.sizeFrame, c.sizeFrame);
        EXPECT_EQ(image.pImage != nullptr, c.bHeld);
    }
}

TEST_F(FrameImage, AReadyPictureIsTakenAndNullLeavesNone)
{
    DuiFrameImage image;
    Gdiplus::Image* pStrip = new Gdiplus::Bitmap(30, 10, PixelFormat32bppARGB);
    EXPECT_TRUE(image.Attach(pStrip, 3));
    EXPECT_EQ(image.pImage.get(), pStrip) << "the picture is kept as given, not copied";
    EXPECT_EQ(image.sizeFrame, CSize(10, 10));

    EXPECT_FALSE(image.Attach(nullptr, 3));
    EXPECT_EQ(image.pImage.get(), nullptr);
    EXPECT_EQ(image.sizeFrame, CSize(0, 0));
}
