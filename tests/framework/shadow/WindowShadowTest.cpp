/*
 * Checks CWndShadow on plain popup windows. It covers the shadow window and its styles, the
 * subclass put on the followed window, range checks, and the pixels of the default, centred,
 * shaped and image shadows. It also covers how the object, the shadow window and the followed
 * window end, in either order. Most tests make a ParentWindow, attach a CWndShadow with Create,
 * change one setting, then compare the window rectangle or the pixels read through
 * GetShadowBitmap. SetUp makes sure the shadow class is registered, and TearDown drains pending
 * messages so nothing queued by one test lands in the next.
 */
#include "ShadowTestKit.h"
#include "MessagePump.h"
#include "TestImages.h"
#include <gtest/gtest.h>
#include <gdiplus.h>
#include <memory>

using namespace ShadowTestKit;

namespace {

const CRect kParentRect(200, 150, 300, 230);   // 100 x 80

class WindowShadowTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeShadows(); }
    void TearDown() override { MessagePump::RunPending(); }
};

// The L of a 100 x 80 window without its bottom-right 30 x 30 corner.
HRGN MakeLRegion()
{
    // The top 100 x 50 arm joined with a 70 x 30 foot leaves the corner x 70..100, y 50..80
    // missing. SetWindowRgn later takes the region over.
    HRGN hRgn = ::CreateRectRgn(0, 0, 100, 50);
    HRGN hFoot = ::CreateRectRgn(0, 50, 70, 80);
    ::CombineRgn(hRgn, hRgn, hFoot, RGN_OR);
    ::DeleteObject(hFoot);
    return hRgn;
}

} // namespace

TEST_F(WindowShadowTest, InitializeIsDoneOncePerProcess)
{
    // SetUp has already initialized shadows, so this further call must answer false.
    EXPECT_FALSE(CWndShadow::Initialize(::GetModuleHandleW(nullptr)));
}

TEST_F(WindowShadowTest, CreatesALayeredClickThroughPopupOwnedByTheWindowBelowAndRightOfIt)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    HWND hShadow = shadow.GetShadowWnd();
    ASSERT_NE(hShadow, nullptr);
    EXPECT_EQ(ClassNameOf(hShadow), L"UmbraShadowWnd");
    const LONG_PTR lExStyle = ::GetWindowLongPtrW(hShadow, GWL_EXSTYLE);
    // Layered gives per-pixel alpha, and transparent lets clicks pass to whatever lies beneath.
    EXPECT_EQ(lExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    const LONG_PTR lStyle = ::GetWindowLongPtrW(hShadow, GWL_STYLE);
    EXPECT_EQ(lStyle & (WS_POPUP | WS_BORDER | WS_SYSMENU), WS_POPUP | WS_BORDER | WS_SYSMENU);
    EXPECT_EQ(::GetWindow(hShadow, GW_OWNER), parent.GetHwnd());
    EXPECT_TRUE(::IsWindowVisible(hShadow));
    EXPECT_EQ(WindowRect(hShadow), CRect(205, 155, 305, 235)) << "the window's size, 5 right and 5 down";
    EXPECT_EQ(shadow.GetStatus(), CWndShadow::SS_ENABLED | CWndShadow::SS_VISIBLE | CWndShadow::SS_PARENTVISIBLE);
    EXPECT_EQ(CWndShadow::FromParent(parent), &shadow);
    // ParentProc now sits on top of the window's procedure, and the ping shows the window's own
    // procedure still runs under it.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC)), &CWndShadow::ParentProc);
    EXPECT_EQ(::SendMessageW(parent, kPingMessage, 0, 0), kPingAnswer) << "the window's own procedure still answers";
}

TEST_F(WindowShadowTest, HiddenWindowGetsAnEnabledShadowThatStaysHidden)
{
    ParentWindow parent(kParentRect, false);
    CWndShadow shadow;
    shadow.Create(parent);
    ASSERT_NE(shadow.GetShadowWnd(), nullptr);
    // A hidden window gives only SS_ENABLED; SS_VISIBLE and SS_PARENTVISIBLE stay clear.
    EXPECT_EQ(shadow.GetStatus(), CWndShadow::SS_ENABLED);
    EXPECT_FALSE(::IsWindowVisible(shadow.GetShadowWnd()));
}

TEST_F(WindowShadowTest, RefusesSizesAndOffsetsOutOfRangeAndChangesNothing)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    ASSERT_TRUE(shadow.SetSize(3));
    ASSERT_TRUE(shadow.SetPosition(2, 1));
    const CRect rcBefore = WindowRect(shadow.GetShadowWnd());
    // Each case breaks one limit of the -20..20 range. A case with nSize 0 tests SetPosition
    // instead of SetSize. After each refusal, size 3 and offset 2, 1 must still stand, and the
    // window must not have moved.
    struct Case { int nSize; int nX; int nY; };
    for (const Case& c : { Case { 21, 0, 0 }, Case { -21, 0, 0 }, Case { 0, 0, -21 }, Case { 0, 21, 0 },
             Case { 0, -21, 5 }, Case { 0, 5, 21 } }) {
        SCOPED_TRACE(testing::Message() << "size " << c.nSize << ", offset " << c.nX << "," << c.nY);
        if (c.nSize != 0)
            EXPECT_FALSE(shadow.SetSize(c.nSize));
        else
            EXPECT_FALSE(shadow.SetPosition(c.nX, c.nY));
        EXPECT_EQ(shadow.GetSize(), 3);
        EXPECT_EQ(shadow.GetXOffset(), 2);
        EXPECT_EQ(shadow.GetYOffset(), 1);
        EXPECT_EQ(WindowRect(shadow.GetShadowWnd()), rcBefore);
    }
    // The bounds themselves are accepted.
    EXPECT_TRUE(shadow.SetSize(20));
    EXPECT_TRUE(shadow.SetSize(-20));
    EXPECT_TRUE(shadow.SetPosition(-20, 20));
}

TEST_F(WindowShadowTest, DefaultShadowIsClearUnderTheWindowAndFadesAlongTheRightAndBottom)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    const ShadowPicture picture = ReadPicture(shadow, parent);
    ASSERT_TRUE(picture.bBuilt);
    ASSERT_EQ(picture.size, CSize(100, 80));

    // The window covers x < 95 and y < 75 of the shadow, which is moved 5 right and down.
    int nCovered = 0;
    for (int y = 0; y < 75; ++y) {
        for (int x = 0; x < 95; ++x)
            nCovered += picture.At(x, y) != 0;
    }
    EXPECT_EQ(nCovered, 0) << "pixels under the window that are not transparent";

    const int kFade[] = { 125, 100, 75, 50, 25 };   // 150 at the eroded edge, one sixth less a pixel
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i << " of the band");
        // At mid-height 40, pixel 95 + i is i pixels into the right band; at column 50, pixel 75 +
        // i is i pixels into the bottom band. Both bands must fall by 25 per pixel.
        EXPECT_NEAR(picture.Alpha(95 + i, 40), kFade[i], 1) << "right band";
        EXPECT_NEAR(picture.Alpha(50, 75 + i), kFade[i], 1) << "bottom band";
        EXPECT_EQ(picture.At(95 + i, 40) & 0x00FFFFFF, 0u) << "black premultiplied by its alpha";
    }
    EXPECT_NEAR(picture.Alpha(95, 75), 114, 1) << "the corner fades with the distance";
    EXPECT_EQ(picture.At(99, 79), 0u) << "beyond the kernel";
    EXPECT_EQ(picture.At(95, 0), 0u) << "the top of the band is rounded off";
    for (const DWORD dw : picture.pixels)
        ASSERT_LE(dw >> 24, 150u) << "never darker than the darkness";
}

TEST_F(WindowShadowTest, SizeWithNoOffsetCentresAShadowWiderOnEverySide)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    // Size 4 with offset 0 grows the window by 4 on each side: 200 - 4 = 196 to 300 + 4 = 304
    // across and 146 to 234 down, which is 108 x 88 pixels.
    ASSERT_TRUE(shadow.SetSize(4));
    ASSERT_TRUE(shadow.SetPosition(0, 0));
    EXPECT_EQ(WindowRect(shadow.GetShadowWnd()), CRect(196, 146, 304, 234));
    const ShadowPicture picture = ReadPicture(shadow, parent);
    ASSERT_TRUE(picture.bBuilt);
    ASSERT_EQ(picture.size, CSize(108, 88));
    // Row 44 and column 54 are the middle of the picture, and 107 - i and 87 - i mirror i across
    // it.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i << " from the edge");
        EXPECT_GT(picture.Alpha(i, 44), 0);
        EXPECT_EQ(picture.Alpha(i, 44), picture.Alpha(107 - i, 44)) << "left and right alike";
        EXPECT_EQ(picture.Alpha(54, i), picture.Alpha(54, 87 - i)) << "top and bottom alike";
        EXPECT_EQ(picture.Alpha(i, 44), picture.Alpha(54, i)) << "sides and ends alike";
    }
    EXPECT_LT(picture.Alpha(0, 44), picture.Alpha(3, 44)) << "fading outward";
    EXPECT_EQ(picture.At(54, 44), 0u) << "clear under the window";
    EXPECT_EQ(picture.At(4, 4), 0u);
}

TEST_F(WindowShadowTest, FollowsTheWindowRegion)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    const ShadowPicture square = ReadPicture(shadow, parent);
    ::SetWindowRgn(parent, MakeLRegion(), TRUE);
    const ShadowPicture shaped = ReadPicture(shadow, parent);
    ASSERT_TRUE(square.bBuilt && shaped.bBuilt);

    // Here shadow pixel (x, y) lies under window pixel (x + 5, y + 5). So (97, 70) is below and
    // right of the cut corner, and (65, 70) is just right of the foot, which ends at x 70. (85,
    // 47) is just below the arm, which ends at y 50, inside the cut.
    EXPECT_NEAR(square.Alpha(97, 70), 75, 1) << "the rectangle's right band";
    EXPECT_EQ(shaped.Alpha(97, 70), 0) << "no band where the window has its corner cut";
    EXPECT_NEAR(shaped.Alpha(65, 70), 125, 1) << "the band along the cut's left edge";
    EXPECT_EQ(square.Alpha(65, 70), 0) << "under the rectangle";
    EXPECT_NEAR(shaped.Alpha(85, 47), 75, 1) << "below the arm, seen through the cut";
    EXPECT_EQ(square.Alpha(85, 47), 0);
}

TEST_F(WindowShadowTest, RoundedWindowShowsTheShadowThroughItsCorners)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    ASSERT_TRUE(shadow.SetPosition(0, 0));
    ASSERT_TRUE(shadow.SetSize(3));
    const ShadowPicture square = ReadPicture(shadow, parent);
    ::SetWindowRgn(parent, ::CreateRoundRectRgn(0, 0, 101, 81, 30, 30), TRUE);
    const ShadowPicture rounded = ReadPicture(shadow, parent);
    ASSERT_TRUE(square.bBuilt && rounded.bBuilt);
    // Shadow pixel (x, y) lies under window pixel (x - 3, y - 3).
    EXPECT_EQ(rounded.At(53, 43), 0u) << "clear under the middle of the window";
    EXPECT_EQ(rounded.At(4, 43), 0u) << "clear under the window's left edge";
    // (7, 7) lies under window pixel (4, 4): inside the square window, but outside the 30 x 30
    // corner ellipse of the rounded one.
    EXPECT_EQ(square.At(7, 7), 0u) << "under the square window's corner";
    EXPECT_GT(rounded.Alpha(7, 7), 0) << "seen through the rounded corner";
    EXPECT_GT(rounded.Alpha(1, 43), 0) << "the band left of the window";
    EXPECT_GT(rounded.Alpha(104, 43), 0) << "the band right of the window";
}

TEST_F(WindowShadowTest, TinyWindowsAndNegativeSizesStayInsideThePicture)
{
    ParentWindow parent(CRect(100, 100, 130, 130));
    CWndShadow shadow;
    shadow.Create(parent);
    const DWORD kGuard = 1;   // below every value the shadow writes, so that any write shows
    const size_t kGuardCount = 64;
    const CSize kWindows[] = { { 1, 1 }, { 2, 3 }, { 5, 5 }, { 11, 7 }, { 3, 40 }, { 41, 12 } };
    const int kSizes[] = { -20, -6, -1, 0, 1, 5, 6, 20 };
    const POINT kOffsets[] = { { 0, 0 }, { 5, 5 }, { -20, -20 }, { 20, -20 } };
    // Covers 2 shapes x 6 windows x 8 sizes x 4 offsets. A shadow of size s is the window grown by
    // s on each side, so a 1 x 1 window with size -1 gives -1 x -1 and no picture.
    for (const bool bRounded : { false, true }) {
        for (const CSize& window : kWindows) {
            ::SetWindowPos(parent, nullptr, 0, 0, window.cx, window.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowRgn(parent, bRounded ? ::CreateEllipticRgn(0, 0, window.cx, window.cy) : nullptr, FALSE);
            // The system may not give the requested size, so the expected size is built from what
            // WindowRect reads back.
            const CSize actual = WindowRect(parent).Size();
            for (const int nSize : kSizes) {
                for (const POINT& offset : kOffsets) {
                    SCOPED_TRACE(testing::Message() << (bRounded ? "rounded " : "") << actual.cx << "x" << actual.cy
                                                    << " size " << nSize << " offset " << offset.x << "," << offset.y);
                    ASSERT_TRUE(shadow.SetSize(nSize));          // each rebuilds the shown shadow
                    ASSERT_TRUE(shadow.SetPosition(offset.x, offset.y));
                    const CSize expected(actual.cx + 2 * nSize, actual.cy + 2 * nSize);
                    CSize size;
                    // A null buffer only reports the size and answers false.
                    const BOOL bHas = shadow.GetShadowBitmap(parent, size, nullptr, 0);
                    EXPECT_FALSE(bHas) << "no pixels without a buffer";
                    // Any size at zero or below, such as a 5 x 5 window with size -6, must report
                    // 0 x 0 and hide the shadow.
                    if (expected.cx <= 0 || expected.cy <= 0) {
                        EXPECT_EQ(size, CSize(0, 0));
                        EXPECT_FALSE(::IsWindowVisible(shadow.GetShadowWnd())) << "no picture, no shadow";
                        continue;
                    }
                    ASSERT_EQ(size, expected);
                    const size_t nPixels = static_cast<size_t>(size.cx) * size.cy;
                    // 64 guard pixels on each side of the picture catch any write outside nPixels.
                    std::vector<DWORD> buffer(nPixels + 2 * kGuardCount, kGuard);
                    ASSERT_TRUE(shadow.GetShadowBitmap(parent, size, buffer.data() + kGuardCount, nPixels));
                    for (size_t i = 0; i < kGuardCount; ++i) {
                        ASSERT_EQ(buffer[i], kGuard) << "written before the picture";
                        ASSERT_EQ(buffer[kGuardCount + nPixels + i], kGuard) << "written after the picture";
                    }
                    for (size_t i = 0; i < nPixels; ++i)
                        ASSERT_LE(buffer[kGuardCount + i], 150u << 24) << "pixel " << i;
                    // A buffer one pixel short must be refused.
                    EXPECT_FALSE(shadow.GetShadowBitmap(parent, size, buffer.data(), nPixels - 1))
                        << "a buffer too small is refused";
                    EXPECT_TRUE(::IsWindowVisible(shadow.GetShadowWnd()));
                    EXPECT_EQ(WindowRect(shadow.GetShadowWnd()).Size(), expected);
                }
            }
        }
    }
}

TEST_F(WindowShadowTest, NegativeSizeLargerThanTheWindowShowsNoShadowUntilItFitsAgain)
{
    ParentWindow parent(CRect(100, 100, 130, 130));
    CWndShadow shadow;
    shadow.Create(parent);
    // The 30 x 30 window shrunk by 15 on each side is 0 x 0, so there is no picture and the shadow
    // is hidden.
    ASSERT_TRUE(shadow.SetSize(-15));
    EXPECT_FALSE(::IsWindowVisible(shadow.GetShadowWnd()));
    EXPECT_FALSE(ReadPicture(shadow, parent).bBuilt);
    // Size -5 gives 20 x 20 at 105, 105; with the default offset of 5, 5 that becomes 110 to 130.
    ASSERT_TRUE(shadow.SetSize(-5));
    EXPECT_TRUE(::IsWindowVisible(shadow.GetShadowWnd()));
    EXPECT_EQ(WindowRect(shadow.GetShadowWnd()), CRect(110, 110, 130, 130));
}

TEST_F(WindowShadowTest, ShadowImageIsDrawnAsANineGridAroundTheWindow)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ must be running for the Bitmap. The inner block ends every GDI+ object before
    // GdiplusShutdown.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        // A 30 x 30 image: a half-transparent red border 10 wide, clear inside.
        const std::unique_ptr<Gdiplus::Bitmap> pImage = TestImages::MakeBitmap(30, 30, [](int x, int y) -> Gdiplus::ARGB {
            return (x < 10 || y < 10 || x >= 20 || y >= 20) ? 0x80FF0000 : 0x00000000;
        });
        Gdiplus::Bitmap& image = *pImage;
        ParentWindow parent(kParentRect);
        CWndShadow shadow;
        shadow.Create(parent);
        // Margins of 10 on each side make the shadow the window grown by 10: 190, 140 to 310, 240,
        // or 120 x 100 pixels. The offset is not applied.
        ASSERT_TRUE(shadow.SetShadowImage(&image, 10, 10, 10, 10));
        shadow.Update(parent);
        EXPECT_EQ(WindowRect(shadow.GetShadowWnd()), CRect(190, 140, 310, 240)) << "the margins around the window";
        const ShadowPicture picture = ReadPicture(shadow, parent);
        ASSERT_TRUE(picture.bBuilt);
        ASSERT_EQ(picture.size, CSize(120, 100));
        // Each point lies in one of the four 10-pixel margins or in the top-left corner. The
        // middle point (60, 50) falls on the image's clear centre.
        for (const POINT pt : { POINT { 4, 50 }, POINT { 116, 50 }, POINT { 60, 4 }, POINT { 60, 96 }, POINT { 3, 3 } }) {
            SCOPED_TRACE(testing::Message() << "border pixel " << pt.x << "," << pt.y);
            const DWORD dw = picture.At(pt.x, pt.y);
            EXPECT_NEAR(static_cast<int>(dw >> 24), 0x80, 2);
            EXPECT_NEAR(static_cast<int>((dw >> 16) & 0xFF), 0x80, 2) << "red premultiplied by its alpha";
            // For pure red, green and blue must stay zero.
            EXPECT_EQ(dw & 0xFFFF, 0u);
        }
        EXPECT_EQ(picture.At(60, 50), 0u) << "the clear middle";
        shadow.SetShadowImage(nullptr, 0, 0, 0, 0);   // the image goes before the shadow
        parent.Destroy();
    }
    Gdiplus::GdiplusShutdown(token);
}

TEST_F(WindowShadowTest, DestroyingTheWindowDestroysTheShadowAndForgetsTheWindow)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    HWND hParent = parent.GetHwnd();
    HWND hShadow = shadow.GetShadowWnd();
    ASSERT_TRUE(::IsWindow(hShadow));
    // Destroying the followed window ends the shadow window and resets the object: no handles,
    // status 0 and no look-up entry.
    parent.Destroy();
    EXPECT_FALSE(::IsWindow(hShadow));
    EXPECT_EQ(shadow.GetShadowWnd(), nullptr);
    EXPECT_EQ(shadow.GetParentWnd(), nullptr);
    EXPECT_EQ(shadow.GetStatus(), 0);
    EXPECT_EQ(CWndShadow::FromParent(hParent), nullptr);
    // 30 is still outside the -20..20 range. 6 is accepted even though there is no window to
    // rebuild.
    EXPECT_FALSE(shadow.SetSize(30));
    EXPECT_TRUE(shadow.SetSize(6)) << "an object without a window still takes values";
}

TEST_F(WindowShadowTest, DeletedObjectGivesTheWindowItsProcedureBack)
{
    ParentWindow parent(kParentRect);
    HWND hShadow = nullptr;
    {
        // Deleting the object while its ParentProc is on top of the chain puts the class procedure
        // back.
        CWndShadow shadow;
        shadow.Create(parent);
        hShadow = shadow.GetShadowWnd();
        ASSERT_NE(hShadow, nullptr);
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(parent, GWLP_WNDPROC)), OwnProcedure());
    EXPECT_FALSE(::IsWindow(hShadow)) << "the shadow window goes with its object";
    EXPECT_EQ(CWndShadow::FromParent(parent), nullptr);
    EXPECT_EQ(::SendMessageW(parent, kPingMessage, 0, 0), kPingAnswer);

    // The same window can take a new shadow once the old one is gone.
    CWndShadow again;
    again.Create(parent);
    EXPECT_NE(again.GetShadowWnd(), nullptr) << "the window can be followed again";
    EXPECT_EQ(CWndShadow::FromParent(parent), &again);
}

namespace {

// Holds what ForeignProc replaced, which is ParentProc, so ForeignProc can pass each message on.
WNDPROC g_pfnBelowForeign = nullptr;
int g_nForeignCalls = 0;

LRESULT CALLBACK ForeignProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++g_nForeignCalls;
    return ::CallWindowProcW(g_pfnBelowForeign, hWnd, uMsg, wParam, lParam);
}

} // namespace

TEST_F(WindowShadowTest, SubclassAboveADeletedObjectStillReachesTheWindowsOwnProcedure)
{
    ParentWindow parent(kParentRect);
    auto pShadow = std::make_unique<CWndShadow>();
    pShadow->Create(parent);
    // ForeignProc now sits above ParentProc, so deleting the shadow cannot put back the procedure
    // the shadow replaced.
    g_pfnBelowForeign = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
    ASSERT_EQ(g_pfnBelowForeign, &CWndShadow::ParentProc);
    pShadow.reset();

    g_nForeignCalls = 0;
    g_nPings = 0;
    // The ping passes through ForeignProc, then ParentProc with no object behind it, then the
    // window's own procedure, each exactly once.
    EXPECT_EQ(::SendMessageW(parent, kPingMessage, 0, 0), kPingAnswer);
    EXPECT_EQ(g_nPings, 1);
    EXPECT_EQ(g_nForeignCalls, 1);
    ::SetWindowPos(parent, nullptr, 220, 170, 90, 70, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(parent, SW_HIDE);
    ::ShowWindow(parent, SW_SHOWNA);
    // Moving, resizing, hiding and showing after the delete all reach ParentProc with no object
    // behind it, and the pump lets the queued messages run.
    MessagePump::RunFor(50);

    CWndShadow second;
    second.Create(parent);
    // ParentProc is still in the chain, so a new shadow is refused and FromParent stays null.
    EXPECT_EQ(second.GetShadowWnd(), nullptr) << "never a second time in the same chain";
    EXPECT_EQ(CWndShadow::FromParent(parent), nullptr);
    g_nPings = 0;
    EXPECT_EQ(::SendMessageW(parent, kPingMessage, 0, 0), kPingAnswer);
    EXPECT_EQ(g_nPings, 1);
    parent.Destroy();
}

TEST_F(WindowShadowTest, OneShadowPerWindow)
{
    ParentWindow parent(kParentRect);
    CWndShadow shadow;
    shadow.Create(parent);
    HWND hShadow = shadow.GetShadowWnd();
    // Calling Create again on the same window keeps the shadow it already has.
    shadow.Create(parent);
    EXPECT_EQ(shadow.GetShadowWnd(), hShadow) << "a second Create changes nothing";
    CWndShadow other;
    other.Create(parent);
    // A second object on a window that is already followed is refused and adds no second subclass,
    // so the ping still reaches the window's own procedure once.
    EXPECT_EQ(other.GetShadowWnd(), nullptr);
    EXPECT_EQ(CWndShadow::FromParent(parent), &shadow);
    EXPECT_EQ(CountShadowWindows(parent), 1);
    g_nPings = 0;
    EXPECT_EQ(::SendMessageW(parent, kPingMessage, 0, 0), kPingAnswer);
    EXPECT_EQ(g_nPings, 1) << "each message reaches the window once";

    ParentWindow second(CRect(400, 300, 450, 340));
    // A refused object can still follow another window. After that it ignores Create for a
    // different window.
    other.Create(second);
    EXPECT_NE(other.GetShadowWnd(), nullptr);
    other.Create(parent);
    EXPECT_EQ(other.GetParentWnd(), second.GetHwnd()) << "an object follows one window";
}

TEST_F(WindowShadowTest, MessagesOfAWindowWithoutAShadowGoToTheDefaultProcedure)
{
    ParentWindow parent(kParentRect);
    ASSERT_EQ(CWndShadow::FromParent(parent), nullptr);
    // With no object for the window, ParentProc hands the message on; 6 is the length of the title
    // "parent".
    EXPECT_EQ(CWndShadow::ParentProc(parent, WM_GETTEXTLENGTH, 0, 0), 6) << "\"parent\"";
    // Messages the shadow reacts to must not make an entry for a window nobody follows.
    for (const UINT uMsg : { UINT(WM_MOVE), UINT(WM_SIZE), UINT(WM_SHOWWINDOW), UINT(WM_EXITSIZEMOVE), UINT(WM_PAINT) })
        CWndShadow::ParentProc(parent, uMsg, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(CWndShadow::FromParent(parent), nullptr) << "a look-up adds no entry";
}
