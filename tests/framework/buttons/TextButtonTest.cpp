/*
 * Tests of CTextButton's mouse state, the notification codes it sends to a TestParent, its
 * text_type and colour attributes, and how it draws its left bar. TextButtonOnParent gives the
 * button a title and kButtonRect, then clears the parent's record so each test sees only its own
 * messages. Hover gives state 1 and a press gives state 2. A release inside goes back to 1 and
 * sends code 2 after the press's code 1; a release outside gives 0 and adds no code.
 */
#include "ButtonsTestPackage.h"
#include "framework/controls/CTextButton.h"
#include "platform/CW2A.h"

namespace {

const CRect kButtonRect(10, 10, 90, 34);
// kInside lies within kButtonRect, which spans x 10 to 90 and y 10 to 34; kOutside lies past it.
const CPoint kInside(50, 20);
const CPoint kOutside(200, 200);

struct TextButtonOnParent
{
    TestParent parent;
    // The parent is declared first, so its address is valid when the button is built.
    CTextButton button { nullptr, &parent };

    TextButtonOnParent()
    {
        button.SetAttribute(L"title", L"\x5e02\x5834", TRUE);
        button.SetRect(kButtonRect);
        // Any message caused by the setup is dropped here, so the code lists start empty.
        parent.Clear();
    }
};

} // namespace

typedef ButtonsTest TextButton;

TEST_F(TextButton, PressAndReleaseInsideSendPressThenClick)
{
    TextButtonOnParent fixture;
    CTextButton& button = fixture.button;
    EXPECT_TRUE(button.OnMouseMove(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 1);
    EXPECT_TRUE(button.OnLButtonDown(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 2);
    // While pressed, leaving the rect keeps state 2, so a later release back inside still counts
    // as a click.
    EXPECT_FALSE(button.OnMouseMove(MK_LBUTTON, kOutside)) << "moving while pressed keeps state 2";
    EXPECT_EQ(button.GetButtonState(), 2);
    EXPECT_TRUE(button.OnLButtonUp(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 1);
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 1, 2 }));
}

TEST_F(TextButton, ReleaseOutsideSendsOnlyThePressAndLeavesStateNormal)
{
    TextButtonOnParent fixture;
    CTextButton& button = fixture.button;
    button.OnLButtonDown(0, kInside);
    button.OnLButtonUp(0, kOutside);
    // State 0, not 1, because the pointer ends up off the button.
    EXPECT_EQ(button.GetButtonState(), 0);
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 1 }));
}

TEST_F(TextButton, DisabledButtonIgnoresTheMouseAndShowsItsDisabledColour)
{
    TextButtonOnParent fixture;
    CTextButton& button = fixture.button;
    button.OnMouseMove(0, kInside);
    // The hover state 1 comes first; once disabled, every mouse call returns FALSE, and the shown
    // column becomes 3 while the state is kept.
    button.SetDisable(TRUE);
    EXPECT_FALSE(button.OnMouseMove(0, kOutside));
    EXPECT_FALSE(button.OnLButtonDown(0, kInside));
    EXPECT_FALSE(button.OnLButtonUp(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 1) << "the state it had is kept";
    EXPECT_EQ(button.GetShownColumn(), 3);
    EXPECT_TRUE(fixture.parent.m_messages.empty());
}

TEST_F(TextButton, TextTypeTurnsTheLeftBarOnOnlyForTrueOrAPositiveNumber)
{
    const struct { LPCTSTR lpszValue; BOOL bOn; } cases[] = {
        { L"1", TRUE }, { L"true", TRUE }, { L"3", TRUE }, { L"0", FALSE }, { L"no", FALSE }, { L"-1", FALSE },
    };
    for (const auto& c : cases) {
        TestParent parent;
        CTextButton button(nullptr, &parent);
        EXPECT_EQ(button.SetAttribute(L"text_type", c.lpszValue, TRUE), S_FALSE);
        EXPECT_EQ(button.IsTextType(), c.bOn) << CW2A(c.lpszValue);
    }
}

TEST_F(TextButton, LeftBarIsDrawnInItsColourInEveryState)
{
    TextButtonOnParent fixture;
    CTextButton& button = fixture.button;
    button.SetAttribute(L"text_type", L"true", TRUE);
    button.SetAttribute(L"text_crline", L"0,128,255", TRUE);
    EXPECT_EQ(button.SetAttribute(L"crhover", L"FF8000", TRUE), S_FALSE);
    // The hex value "FF8000" is read as RGB with full alpha, giving 0xFFFF8000; an unknown
    // attribute gives E_FAIL.
    EXPECT_EQ(button.GetStateColor(1).GetValue(), 0xFFFF8000);
    EXPECT_EQ(button.SetAttribute(L"nosuchattribute", L"1", TRUE), E_FAIL);
    MemoryTarget target(100, 50);
    for (int nMove = 0; nMove < 2; ++nMove) {
        // Pass 0 draws the button in its normal state and pass 1 draws it hovered; the bar must
        // look the same in both.
        button.OnMouseMove(0, nMove ? kInside : kOutside);
        button.Draw(target.DC(), CRect(0, 0, 100, 50));
        // The bar: 3 pixels wide from y = 2, control height - 6 high.
        EXPECT_EQ(target.Pixel(kButtonRect.left + 1, kButtonRect.top + 10), RGB(0, 128, 255));
        // Row top + 1 lies above the bar, and column left + 4 lies right of it, so both pixels
        // show the background.
        EXPECT_EQ(target.Pixel(kButtonRect.left + 1, kButtonRect.top + 1), FrameColors::kBackground);
        EXPECT_EQ(target.Pixel(kButtonRect.left + 4, kButtonRect.top + 10), FrameColors::kBackground);
    }
}
