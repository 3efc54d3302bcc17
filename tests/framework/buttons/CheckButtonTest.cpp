/*
 * Drives a CDuiCheckButton directly through its mouse, key, attribute and draw methods, with a
 * TestParent recording the notifications it sends. Each test builds a CheckOnParent, which gives
 * the box the six-frame box6.png strip and a fixed rectangle and then clears the parent's log, so
 * that only what the test itself triggers is seen. The drawing checks read one pixel of the mark
 * from a MemoryTarget to see which frame of the strip was drawn for the box's state.
 */
#include "ButtonsTestPackage.h"
#include "framework/controls/CDuiCheckButton.h"

namespace {

// kInside lies within the box rectangle, and kOutside lies well beyond it.
const CRect kBoxRect(10, 10, 110, 30);
const CPoint kInside(40, 20);
const CPoint kOutside(200, 200);

struct CheckOnParent
{
    TestParent parent;
    // Declared after parent, so parent is built first and destroyed last.
    CDuiCheckButton box { nullptr, &parent };

    CheckOnParent()
    {
        box.SetAttribute(L"image", ButtonsTest::Picture(L"box6.png"), TRUE);
        box.SetAttribute(L"title", L"\x8a18\x4f4f\x5e33\x865f", TRUE);
        box.SetRect(kBoxRect);
        // Drops whatever the attribute and rect calls above sent, so each test starts from an
        // empty log.
        parent.Clear();
    }
};

} // namespace

typedef ButtonsTest CheckButton;

TEST_F(CheckButton, ClickInsideTogglesOnceAndSendsClick)
{
    CheckOnParent fixture;
    CDuiCheckButton& box = fixture.box;
    EXPECT_TRUE(box.IsTabStop());
    box.OnMouseMove(0, kInside);
    EXPECT_EQ(box.GetButtonState(), 1);
    box.OnLButtonDown(0, kInside);
    EXPECT_FALSE(box.GetCheck()) << "the press alone does not toggle";
    box.OnLButtonUp(0, kInside);
    EXPECT_TRUE(box.GetCheck());
    // The states these lines pin down are 1 while hovered, 4 once checked under the mouse, and 2
    // when checked with the mouse away. The states match the strip's frame numbers, and frame 4 is
    // kHoverChecked.
    EXPECT_EQ(box.GetButtonState(), 4);
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 2 }));
    box.OnMouseMove(0, kOutside);
    EXPECT_EQ(box.GetButtonState(), 2);

    box.OnLButtonDown(0, kInside);
    box.OnLButtonUp(0, kInside);
    EXPECT_FALSE(box.GetCheck());
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 2, 2 }));
}

TEST_F(CheckButton, PressInsideReleaseOutsideTogglesNothing)
{
    CheckOnParent fixture;
    CDuiCheckButton& box = fixture.box;
    box.OnLButtonDown(0, kInside);
    box.OnLButtonUp(0, kOutside);
    EXPECT_FALSE(box.GetCheck());
    EXPECT_EQ(box.GetButtonState(), 0);
    // A release outside the box sends nothing and leaves the state at 0.
    EXPECT_TRUE(fixture.parent.m_messages.empty());
    box.OnLButtonUp(0, kInside);
    EXPECT_FALSE(box.GetCheck()) << "a release without a press inside is no click";
}

TEST_F(CheckButton, SpaceTogglesOnlyWithTheFocusMarkOrAsShortcut)
{
    CheckOnParent fixture;
    CDuiCheckButton& box = fixture.box;
    // Without the focus mark, space is not handled and returns FALSE.
    EXPECT_FALSE(box.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_FALSE(box.GetCheck());
    box.OnFocus(TRUE);
    ASSERT_TRUE(box.HasFocusMark());
    EXPECT_TRUE(box.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(box.GetCheck());
    EXPECT_TRUE(box.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_FALSE(box.GetCheck());
    ASSERT_EQ(fixture.parent.m_messages.size(), 2u);
    // The key toggle reports code 4, where a mouse click reports code 2.
    EXPECT_EQ(fixture.parent.m_messages[0].uMsg, 4u);
    EXPECT_EQ(fixture.parent.m_messages[0].lParam, TRUE) << "the key notification carries the new check";
    EXPECT_EQ(fixture.parent.m_messages[1].lParam, FALSE);

    box.OnFocus(FALSE);
    box.SetAttribute(L"shortcut", L"ALT+R", TRUE);
    EXPECT_FALSE(box.OnKeyDown(VK_SPACE, 1, 0));
    // 0x12 is VK_MENU, the Alt key, which together with 'R' matches the "ALT+R" shortcut even
    // though the box has no focus.
    EXPECT_TRUE(box.OnKeyDown('R', 1, 0x12));
    EXPECT_TRUE(box.GetCheck());
}

TEST_F(CheckButton, DisabledBoxKeepsItsCheckAndShowsItsDisabledColumn)
{
    CheckOnParent fixture;
    CDuiCheckButton& box = fixture.box;
    box.SetCheck(TRUE);
    EXPECT_EQ(box.GetButtonState(), 2);
    box.SetDisable(TRUE);
    EXPECT_EQ(box.GetButtonState(), 5);
    EXPECT_TRUE(box.SetCheck(FALSE)) << "SetCheck on a disabled box returns the old value";
    EXPECT_TRUE(box.GetCheck());
    // The value is accepted (S_OK with FALSE as the last argument), but a disabled box keeps its
    // check.
    EXPECT_EQ(box.SetAttribute(L"check", L"false", FALSE), S_OK);
    EXPECT_TRUE(box.GetCheck());
    box.OnLButtonDown(0, kInside);
    box.OnLButtonUp(0, kInside);
    EXPECT_TRUE(box.GetCheck());
    box.SetDisable(FALSE);
    EXPECT_EQ(box.GetButtonState(), 2);

    MemoryTarget target(120, 40);
    box.Draw(target.DC(), CRect(0, 0, 120, 40));
    // State 2 draws frame 2, whose colour is kDown. The pixel at (12,19) lies two columns in from
    // the box's left, inside the border and clear of the white dot at columns 5 to 10.
    EXPECT_EQ(target.Pixel(kBoxRect.left + 2, kBoxRect.top + 9), FrameColors::kDown);
    box.SetDisable(TRUE);
    box.Draw(target.DC(), CRect(0, 0, 120, 40));
    // Disabled and checked gives state 5, which draws the kDisabledChecked frame.
    EXPECT_EQ(target.Pixel(kBoxRect.left + 2, kBoxRect.top + 9), FrameColors::kDisabledChecked);
}

TEST_F(CheckButton, CheckAttribute)
{
    CheckOnParent fixture;
    CDuiCheckButton& box = fixture.box;
    // Return values in use: E_FAIL for an empty value or an unknown name, S_FALSE when the last
    // argument is TRUE, and S_OK when it is FALSE.
    EXPECT_EQ(box.SetAttribute(L"check", L"", TRUE), E_FAIL);
    EXPECT_EQ(box.SetAttribute(L"check", L"true", TRUE), S_FALSE);
    EXPECT_TRUE(box.GetCheck());
    EXPECT_EQ(box.GetButtonState(), 2);
    EXPECT_EQ(box.SetAttribute(L"check", L"yes", FALSE), S_OK);
    EXPECT_FALSE(box.GetCheck()) << "only \"true\" checks";
    EXPECT_EQ(box.SetAttribute(L"crtext", L"0,0,255", TRUE), S_FALSE);
    EXPECT_EQ(box.GetTextColor().GetValue(), 0xFF0000FF);
    EXPECT_EQ(box.SetAttribute(L"showfocus", L"0", TRUE), S_FALSE);
    EXPECT_EQ(box.SetAttribute(L"nosuchattribute", L"0", TRUE), E_FAIL);
}

// "img-count" divides the picture into frames: 0 or below is one frame, never a division
// by zero, and the box still draws.
TEST_F(CheckButton, ImageCountOfZeroOrBelowIsOneFrame)
{
    for (LPCTSTR lpszCount : { L"0", L"-3" }) {
        TestParent parent;
        CDuiCheckButton box(nullptr, &parent);
        box.SetAttribute(L"img-count", lpszCount, TRUE);
        EXPECT_EQ(box.SetAttribute(L"image", ButtonsTest::Picture(L"box6.png"), TRUE), S_FALSE);
        // With one frame, the whole 96x16 strip counts as the image.
        EXPECT_EQ(box.GetImageSize(), CSize(96, 16));
        box.SetRect(kBoxRect);
        box.SetCheck(TRUE);
        MemoryTarget target(120, 40);
        box.Draw(target.DC(), CRect(0, 0, 120, 40));
        // The only frame is frame 0, so even a checked box shows kNormal at that pixel.
        EXPECT_EQ(target.Pixel(kBoxRect.left + 2, kBoxRect.top + 9), FrameColors::kNormal);
    }
}
