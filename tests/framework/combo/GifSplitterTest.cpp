/*
 * Tests a GIF frame splitter and the animated image control that loads frames through it, using
 * GIFs that MakeGif builds byte by byte. The splitter tests check that each frame comes out as a
 * GIF of its own: the shared header and colour table, then its graphic control block, any blocks
 * before its image, its image block and a trailer. They also check that a frame with no control
 * block has delay -1, and that for every cut of the file the count agrees with the frames taken
 * and the walk stays inside the data. The animation tests write GIFs into the package, load them
 * by name, draw each frame on a canvas and step the timer.
 */
#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/skin/CGifFrameSplitter.h"
#include <gtest/gtest.h>
#include <string>

using namespace ComboTestKit;

namespace {

// Red full screen with delay 10; green 4x3 at (2,1) with delay 3; blue 3x3 at (5,3) with delay 4.
// Each frame's bottom-right pixel is (7,5), (5,3) and (7,5), which is where the drawing test reads
// its colour.
const std::vector<GifFrameSpec> kThreeFrames = {
    { 0, 0, 8, 6, 0, 10, false },
    { 2, 1, 4, 3, 1, 3, false },
    { 5, 3, 3, 3, 2, 4, false },
};

class GifTest : public ::testing::Test
{
protected:
    // The framework is started once for the whole suite, because the animation tests load package
    // files through it.
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }
};

} // namespace

TEST_F(GifTest, SplitterGivesEveryFrameAsAGifOfItsOwnWithItsPlaceAndDelay)
{
    const std::vector<unsigned char> gif = MakeGif(8, 6, kThreeFrames);
    CGifFrameSplitter splitter(gif.data(), gif.size());
    ASSERT_TRUE(splitter.IsGif());
    EXPECT_EQ(splitter.GetScreenSize(), CSize(8, 6));
    // 13 is the 6-byte signature plus the 7-byte logical screen descriptor, and 12 is four colours
    // of 3 bytes each.
    EXPECT_EQ(splitter.GetHeaderLength(), 13u + 12u);
    // Counting does not use up frames: the loop below still gets all three, starting from the
    // first.
    EXPECT_EQ(splitter.CountFrames(), 3);
    for (const GifFrameSpec& spec : kThreeFrames) {
        GifFrameBytes frame;
        ASSERT_TRUE(splitter.GetNextFrame(frame));
        EXPECT_EQ(frame.nLeft, spec.nLeft);
        EXPECT_EQ(frame.nTop, spec.nTop);
        EXPECT_EQ(frame.nWidth, spec.nWidth);
        EXPECT_EQ(frame.nHeight, spec.nHeight);
        EXPECT_EQ(frame.nDelay, spec.nDelay);
        // header and colour table, graphic control block, image block, trailer
        EXPECT_EQ(frame.bytes.size(), 25u + 8u + GifImageBlockSize(spec) + 1u);
        // 0x3B is the GIF trailer, which each split frame gets so that it stands as a complete
        // file.
        EXPECT_EQ(frame.bytes.back(), 0x3B);
    }
    GifFrameBytes none;
    // Once the last frame is taken, the walk reports no more frames.
    EXPECT_FALSE(splitter.GetNextFrame(none));
}

TEST_F(GifTest, BlocksBetweenGraphicControlAndImageBelongToTheFrameAndGif87FramesHaveNoDelay)
{
    const std::vector<unsigned char> withComment = MakeGif(8, 6, { { 0, 0, 8, 6, 0, 7, true }, { 0, 0, 2, 2, 1, 7, false } });
    CGifFrameSplitter splitter(withComment.data(), withComment.size());
    GifFrameBytes frame;
    ASSERT_TRUE(splitter.GetNextFrame(frame));
    // The 7 extra bytes are the comment block that MakeGif writes between the control block and
    // the image, counted as part of the first frame.
    EXPECT_EQ(frame.bytes.size(), 25u + 8u + 7u + GifImageBlockSize({ 0, 0, 8, 6, 0, 7, true }) + 1u);

    // A delay of -1 makes MakeGif write no graphic control block, so the frame is the header, its
    // image block and the trailer, without the 8 bytes.
    const std::vector<unsigned char> plain = MakeGif(8, 6, { { 0, 0, 8, 6, 0, -1, false }, { 1, 1, 2, 2, 1, -1, false } });
    CGifFrameSplitter noControl(plain.data(), plain.size());
    ASSERT_TRUE(noControl.GetNextFrame(frame));
    EXPECT_EQ(frame.nDelay, -1);
    EXPECT_EQ(frame.bytes.size(), 25u + GifImageBlockSize({ 0, 0, 8, 6, 0, -1, false }) + 1u);
}

TEST_F(GifTest, EveryCutOfTheFileKeepsTheWalkInsideAndTheFramesBeforeTheCut)
{
    const std::vector<unsigned char> gif = MakeGif(8, 6, kThreeFrames);
    // The offset where the third frame's control block starts: 25 header bytes, two 8-byte control
    // blocks and the first two image blocks.
    const size_t nSecondEnd = 25 + 2 * 8 + GifImageBlockSize(kThreeFrames[0]) + GifImageBlockSize(kThreeFrames[1]);
    // Every prefix is tried, from the empty one up to the file without its trailer.
    for (size_t nCut = 0; nCut < gif.size(); ++nCut) {
        // A copy of exactly the cut length, so that any read past it is a read past the data.
        std::vector<unsigned char> cut(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(nCut));
        CGifFrameSplitter splitter(cut.data(), cut.size());
        const int nCounted = splitter.CountFrames();
        int nTaken = 0;
        GifFrameBytes frame;
        while (splitter.GetNextFrame(frame))
            ++nTaken;
        // CountFrames and the GetNextFrame loop must agree on every prefix, including the ones
        // that end inside a block.
        EXPECT_EQ(nCounted, nTaken) << "cut at " << nCut;
        EXPECT_LE(splitter.GetOffset(), cut.size()) << "cut at " << nCut;
        // From the end of the second frame up to two bytes short of the full file, exactly two
        // frames come out. A cut that drops only the trailer is not pinned down.
        if (nCut >= nSecondEnd && nCut < gif.size() - 1) {
            EXPECT_EQ(nTaken, 2) << "cut inside the third frame at " << nCut;
        }
    }
}

TEST_F(GifTest, AnimatedImageLoadsTheFramesWithTheirDelaysAndPlaysThemOnTheTick)
{
    WritePackageFile(L"three.gif", MakeGif(8, 6, kThreeFrames));
    CDuiAnimateImage animation(nullptr, nullptr);
    // Loading with bLoading TRUE is expected to give S_FALSE on success.
    ASSERT_EQ(animation.SetAttribute(L"img-gif", PackageFile(L"three.gif"), TRUE), S_FALSE);
    // Three frames put the control in GIF mode. The still-image test below shows that one frame
    // does not.
    ASSERT_TRUE(animation.IsGifMode());
    const auto& frames = animation.GetGifFrames();
    ASSERT_EQ(frames.size(), 3u);
    const COLORREF colours[3] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(frames[i].pImage, nullptr) << "frame " << i;
        EXPECT_EQ(frames[i].nDelay, kThreeFrames[i].nDelay);
        EXPECT_EQ(frames[i].nLeft, kThreeFrames[i].nLeft);
        EXPECT_EQ(frames[i].nWidth, kThreeFrames[i].nWidth);
    }
    // Each band shows its frame at the frame's place over the background.
    animation.SetRect(CRect(0, 0, 8, 6));
    for (int i = 0; i < 3; ++i) {
        // A fresh black canvas for each frame. Frames 1 and 2 do not cover (0,0), so black there
        // shows that earlier frames are not drawn underneath.
        DialogTestKit::Canvas canvas(8, 6, RGB(0, 0, 0));
        animation.SetAttribute(L"index", std::to_wstring(i).c_str(), TRUE);
        animation.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 8, 6));
        const GifFrameSpec& spec = kThreeFrames[i];
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(spec.nLeft + spec.nWidth - 1, spec.nTop + spec.nHeight - 1),
            colours[i])) << "frame " << i;
        if (i > 0) {
            EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(0, 0), RGB(0, 0, 0))) << "frames are not composited, " << i;
        }
    }
    animation.SetAttribute(L"index", L"0", TRUE);
    EXPECT_EQ(animation.GetMaxIndex(), 3);
    // Ticks per frame are the delay in hundredths of a second rounded up to 30 ms ticks: 100 ms
    // gives 4, 30 ms gives 1 and 40 ms gives 2.
    EXPECT_EQ(animation.GetTimerCount(), 4);   // 100 ms on a 30 ms tick

    animation.SetAttribute(L"run", L"1", TRUE);
    std::vector<int> shown;
    // OnControlTimer returns TRUE only on the tick that moves the index. Frame 0 moves on tick 4,
    // frame 1 on tick 5 and frame 2 on tick 7, and tick 8 starts frame 0's four again.
    for (int nTick = 0; nTick < 8; ++nTick) {
        if (animation.OnControlTimer())
            shown.push_back(animation.GetIndex());
    }
    // Frame 0 stays 4 ticks, frame 1 (30 ms) one, frame 2 (40 ms) two, then frame 0 again.
    EXPECT_EQ(shown, (std::vector<int> { 1, 2, 0 }));
    // The value "true" leaves the animation stopped, unlike "1" above.
    animation.SetAttribute(L"run", L"true", TRUE);
    EXPECT_FALSE(animation.IsRunning());
}

TEST_F(GifTest, TruncatedGifLoadsTheFramesBeforeTheCutAndCountsNoMore)
{
    std::vector<unsigned char> gif = MakeGif(8, 6, kThreeFrames);
    // The last 4 bytes are the trailer and 3 bytes of the third frame's image data.
    gif.resize(gif.size() - 4);   // inside the third frame's image data
    WritePackageFile(L"cut.gif", gif);
    CDuiAnimateImage animation(nullptr, nullptr);
    ASSERT_EQ(animation.SetAttribute(L"img-gif", PackageFile(L"cut.gif"), TRUE), S_FALSE);
    EXPECT_EQ(animation.GetGifFrames().size(), 2u);
    EXPECT_EQ(animation.GetMaxIndex(), 2);
    // A larger frame count than the frames read is lowered to them.
    EXPECT_EQ(animation.SetAttribute(L"maxindex", L"9", TRUE), S_FALSE);
    EXPECT_EQ(animation.GetMaxIndex(), 2);
    {
        DialogTestKit::Canvas canvas(8, 6, RGB(0, 0, 0));
        animation.SetRect(CRect(0, 0, 8, 6));
        animation.SetAttribute(L"index", L"1", TRUE);
        animation.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 8, 6));
        // (3,2) lies inside frame 1, which spans x 2..5 and y 1..3, so it shows green.
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(3, 2), RGB(0, 255, 0)));
    }
}

TEST_F(GifTest, ZeroCountsAndUnreadableFilesAreSafe)
{
    WritePackageFile(L"still.gif", MakeGif(4, 4, { { 0, 0, 4, 4, 2, 5, false } }));
    CDuiAnimateImage animation(nullptr, nullptr);
    // One frame: a still image.
    EXPECT_EQ(animation.SetAttribute(L"img-gif", PackageFile(L"still.gif"), TRUE), S_FALSE);
    // A single frame loads as a still image, not in GIF mode.
    EXPECT_FALSE(animation.IsGifMode());
    EXPECT_EQ(animation.SetAttribute(L"maxindex", L"0", TRUE), S_FALSE);
    // A zero frame count is raised to 1, and the zero tick count below is raised to 1 in the same
    // way.
    EXPECT_EQ(animation.GetMaxIndex(), 1);
    EXPECT_EQ(animation.SetAttribute(L"timer-count", L"0", TRUE), S_FALSE);
    EXPECT_EQ(animation.GetTimerCount(), 1);
    animation.SetAttribute(L"run", L"1", TRUE);
    // With one frame and one tick, the tick still reports a step, but the index wraps back to 0.
    EXPECT_TRUE(animation.OnControlTimer());
    EXPECT_EQ(animation.GetIndex(), 0);

    // Six signature bytes and only two more, so the file ends inside the 7-byte screen descriptor.
    WritePackageFile(L"header.gif", { 'G', 'I', 'F', '8', '9', 'a', 8, 0 });
    EXPECT_EQ(animation.SetAttribute(L"img-gif", PackageFile(L"header.gif"), TRUE), E_FAIL);
    EXPECT_EQ(animation.SetAttribute(L"img-gif", PackageFile(L"missing.gif"), TRUE), E_FAIL);
    EXPECT_EQ(animation.SetAttribute(L"img-gif", L"", TRUE), E_FAIL);
    CDuiAnimateImage bare(nullptr, nullptr);
    // A control with no image refuses a frame count.
    EXPECT_EQ(bare.SetAttribute(L"maxindex", L"3", TRUE), E_FAIL);   // before any image
}
