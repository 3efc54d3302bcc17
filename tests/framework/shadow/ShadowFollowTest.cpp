/*
 * Checks how a default shadow follows a plain popup window as the window moves, resizes, hides,
 * shows, minimizes and maximizes. SetUp gives each test a fresh 100 x 80 ParentWindow at
 * kParentRect and a CWndShadow created on it. ExpectedRect gives where a default shadow belongs:
 * the window moved 5 right and 5 down. TearDown runs pending messages before the members are
 * destroyed.
 */
#include "ShadowTestKit.h"
#include "MessagePump.h"
#include <gtest/gtest.h>

using namespace ShadowTestKit;

namespace {

const CRect kParentRect(200, 150, 300, 230);   // 100 x 80

// A shown window followed by a default shadow (5 right and down, the window's size).
class ShadowFollowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeShadows();
        m_shadow.Create(m_parent);
        ASSERT_NE(m_shadow.GetShadowWnd(), nullptr);
    }
    void TearDown() override { MessagePump::RunPending(); }

    HWND Shadow() const { return m_shadow.GetShadowWnd(); }
    bool ShadowShown() const { return ::IsWindowVisible(Shadow()) != FALSE; }
    // Where the default shadow of the window belongs now.
    CRect ExpectedRect() const
    {
        CRect rc = WindowRect(m_parent);
        rc.OffsetRect(5, 5);
        return rc;
    }
    void Resize(int cx, int cy)
    {
        ::SetWindowPos(m_parent, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    ParentWindow m_parent { kParentRect };
    CWndShadow m_shadow;
};

} // namespace

TEST_F(ShadowFollowTest, FollowsAMoveAtOnce)
{
    ::SetWindowPos(m_parent, nullptr, 320, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A move is followed with no pumping at all. The new position 320, 260 plus the offset of 5
    // gives 325, 265, and the size stays 100 x 80.
    EXPECT_EQ(WindowRect(Shadow()), CRect(325, 265, 425, 345));
}

TEST_F(ShadowFollowTest, GrowingWaitsForTheNextPaintWhileShrinkingRebuildsAtOnce)
{
    Resize(140, 110);
    // The parent's class redraws on every resize, so growing leaves the window invalid, and the
    // shadow keeps its old size until that paint.
    EXPECT_EQ(WindowRect(Shadow()).Size(), CSize(100, 80)) << "the grown window is drawn first";
    ::UpdateWindow(m_parent);
    // UpdateWindow delivers the pending paint at once, and the shadow rebuilds while it runs.
    EXPECT_EQ(WindowRect(Shadow()), ExpectedRect()) << "rebuilt at the paint";

    ::ValidateRect(m_parent, nullptr);
    // The window is validated first so no paint is pending; the shrunken shadow matches without
    // any pumping.
    Resize(120, 90);
    EXPECT_EQ(WindowRect(Shadow()), ExpectedRect()) << "rebuilt at once";

    // 130 x 80 is wider but shorter than 120 x 90. One grown side is enough to make the shadow
    // wait for the paint, which the pump then delivers.
    Resize(130, 80);
    EXPECT_EQ(WindowRect(Shadow()).Size(), CSize(120, 90)) << "wider counts as growing";
    EXPECT_TRUE(MessagePump::RunUntil([&] { return WindowRect(Shadow()) == ExpectedRect(); }, 2000));
}

TEST_F(ShadowFollowTest, EndOfASizeOrMoveRebuilds)
{
    // With the paint validated away, only the WM_EXITSIZEMOVE sent next can rebuild the grown
    // shadow.
    Resize(140, 110);
    ::ValidateRect(m_parent, nullptr);
    ::SendMessageW(m_parent, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(WindowRect(Shadow()), ExpectedRect());
}

TEST_F(ShadowFollowTest, HidingAndShowingTheWindowHidesAndBringsBackTheShadow)
{
    ::ShowWindow(m_parent, SW_HIDE);
    EXPECT_FALSE(ShadowShown());
    // Hidden with its window, the shadow keeps only SS_ENABLED and loses SS_VISIBLE and
    // SS_PARENTVISIBLE.
    EXPECT_EQ(m_shadow.GetStatus(), CWndShadow::SS_ENABLED);
    MessagePump::RunQueued();
    EXPECT_FALSE(ShadowShown()) << "stays hidden with the window";

    ::SetWindowPos(m_parent, nullptr, 240, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_parent, SW_SHOWNA);
    // The window was moved while hidden, so once it is shown again the shadow must be both visible
    // and at the new place.
    EXPECT_TRUE(MessagePump::RunUntil([&] { return ShadowShown(); }, 2000)) << "back once the showing is done";
    EXPECT_EQ(m_shadow.GetStatus(), CWndShadow::SS_ENABLED | CWndShadow::SS_VISIBLE | CWndShadow::SS_PARENTVISIBLE);
    MessagePump::RunUntil([&] { return WindowRect(Shadow()) == ExpectedRect(); }, 2000);
    EXPECT_EQ(WindowRect(Shadow()), ExpectedRect()) << "where the window is now";
}

TEST_F(ShadowFollowTest, MinimizingOrMaximizingHidesTheShadowAndRestoringShowsIt)
{
    // Both states hide the shadow and clear SS_VISIBLE. SW_RESTORE brings the window back to
    // kParentRect and the shadow back to its 5, 5 offset.
    for (const int nShow : { SW_MINIMIZE, SW_MAXIMIZE }) {
        SCOPED_TRACE(nShow == SW_MINIMIZE ? "minimized" : "maximized");
        ::ShowWindow(m_parent, nShow);
        MessagePump::RunQueued();
        EXPECT_FALSE(ShadowShown());
        EXPECT_EQ(m_shadow.GetStatus() & CWndShadow::SS_VISIBLE, 0);
        ::ShowWindow(m_parent, SW_RESTORE);
        EXPECT_TRUE(MessagePump::RunUntil([&] { return ShadowShown(); }, 2000));
        EXPECT_TRUE(MessagePump::RunUntil([&] { return WindowRect(Shadow()) == ExpectedRect(); }, 2000))
            << "shadow at " << WindowRect(Shadow()).left << "," << WindowRect(Shadow()).top;
        EXPECT_EQ(WindowRect(m_parent), kParentRect);
    }
}
