/*
 * Exercises the slider and progress bar against solid PNG strips written once per suite, and the
 * shared helpers BarFillWidth, BarShownValue and BarValueText. The slider fixture owns a
 * RoutingParent, loads a four-cell thumb image and sizes the slider, so each test starts at value
 * 0 with the thumb at the left. Tests then read back the position notifications the parent
 * recorded. Mouse calls go straight to the control in press, move, release order, and drawing goes
 * through DrawOn onto a white canvas whose pixels are compared with the image colours.
 */
#include "StandardTestKit.h"
#include "framework/controls/CDuiProgress.h"
#include "framework/controls/CDuiSlider.h"
#include "framework/controls/DuiBarDraw.h"
#include "framework/DuiDefines.h"

using namespace StandardTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

const COLORREF kPaper = RGB(255, 255, 255);

class BarControls : public StandardControlsTest
{
protected:
    static void SetUpTestSuite()
    {
        StandardControlsTest::SetUpTestSuite();
        // The tests later look for these two colours, grey 192,192,192 and red 224,32,32, on the
        // canvas.
        DialogTestKit::WriteSolidPng(L"bar_back.png", 20, 10, 0xFFC0C0C0);
        DialogTestKit::WriteSolidPng(L"bar_fore.png", 20, 10, 0xFFE02020);
        // Four 10 x 20 thumb cells: normal, hover, dragging, unused.
        DialogTestKit::WritePng(L"thumb.png", 40, 20, [](int x, int) {
            // Each 10-pixel column band is one cell, so the thumb is 10 wide, and a single pixel
            // tells the normal blue cell from the dragging orange one.
            const Gdiplus::ARGB cells[] = { 0xFF2040E0, 0xFF20C040, 0xFFE0A020, 0xFF000000 };
            return cells[x / 10];
        });
    }
};

struct SliderOnParent
{
    RoutingParent parent;
    CDuiSlider slider { nullptr, &parent };

    // The default width of 200 with a 10-wide thumb gives the numbers the tests trace; a width of
    // 0 builds a slider with nothing to divide by.
    explicit SliderOnParent(int nWidth = 200)
    {
        EXPECT_EQ(slider.SetAttribute(L"img-thumb", L"dlgtest_pkg\\thumb.png", TRUE), S_FALSE);
        slider.SetRect(CRect(0, 0, nWidth, 20));
    }
    std::vector<WPARAM> Values() const
    {
        std::vector<WPARAM> values;
        // Keeps only position notifications, in order, so a test sees both the reported values and
        // any repeats.
        for (const auto& message : parent.m_messages) {
            if (message.uMsg == DuiKit::kNotifyPosition)
                values.push_back(message.wParam);
        }
        return values;
    }
};

TEST_F(BarControls, SliderPressSetsTheValueAndReportsItOnce)
{
    SliderOnParent fixture;
    CDuiSlider& slider = fixture.slider;
    EXPECT_EQ(slider.GetThumbWidth(), 10) << "one cell of the thumb image";
    EXPECT_EQ(slider.GetThumbRect(), CRect(0, 0, 10, 20)) << "value 0 puts the thumb at the left";
    // x 50 is a quarter of the 200-pixel width and is expected to give 25, with the thumb centred
    // there: 50 minus half of 10 is 45.
    slider.OnLButtonDown(0, CPoint(50, 10));
    slider.OnLButtonUp(0, CPoint(50, 10));
    EXPECT_EQ(slider.GetValue(), 25);
    EXPECT_EQ(slider.GetThumbRect().left, 45) << "centred on the value's place";
    slider.OnLButtonDown(0, CPoint(50, 10));
    slider.OnLButtonUp(0, CPoint(50, 10));
    EXPECT_EQ(fixture.Values(), (std::vector<WPARAM> { 25 })) << "the same value is not reported again";
}

TEST_F(BarControls, SliderDraggedBeyondItsEndsStopsAtZeroAndTheMaximum)
{
    SliderOnParent fixture;
    CDuiSlider& slider = fixture.slider;
    // Pressing inside the thumb's 0..10 span enters dragging state 2 and already reports a value,
    // the 2 that leads the expected list.
    slider.OnLButtonDown(0, CPoint(5, 10));          // on the thumb
    EXPECT_EQ(slider.GetSliderState(), 2);
    slider.OnMouseMove(MK_LBUTTON, CPoint(500, 10));
    EXPECT_EQ(slider.GetValue(), 100);
    // The drag clamps at 100, and the thumb stays inside the control: 200 minus 10 is 190.
    EXPECT_EQ(slider.GetThumbRect().left, 190) << "at the maximum the thumb ends at the right edge";
    slider.OnMouseMove(MK_LBUTTON, CPoint(-50, 10));
    EXPECT_EQ(slider.GetValue(), 0);
    slider.OnLButtonUp(0, CPoint(-50, 10));
    EXPECT_EQ(slider.GetSliderState(), 0);
    EXPECT_EQ(fixture.Values(), (std::vector<WPARAM> { 2, 100, 0 }));
    EXPECT_TRUE(slider.OnMouseMove(0, CPoint(5, 10)));
    EXPECT_EQ(slider.GetSliderState(), 1) << "over the thumb";
    EXPECT_TRUE(slider.IsHover());
}

TEST_F(BarControls, SliderShowsItsStateBandAndFill)
{
    SliderOnParent fixture;
    CDuiSlider& slider = fixture.slider;
    slider.SetAttribute(L"img-back", L"dlgtest_pkg\\bar_back.png", TRUE);
    slider.SetAttribute(L"img-fore", L"dlgtest_pkg\\bar_fore.png", TRUE);
    slider.SetAttribute(L"thumb-top", L"5", TRUE);
    slider.SetAttribute(L"slider-height", L"10", TRUE);
    slider.SetAttribute(L"value", L"50", FALSE);
    Canvas canvas(220, 30, kPaper);
    DrawOn(slider, canvas);
    // With value 50 the red fore image should cover x 30 and the grey back image x 150; at y 2
    // only the thumb is expected, blue at x 100 and paper at x 30.
    EXPECT_TRUE(Near(canvas.Pixel(30, 10), RGB(224, 32, 32))) << "filled part: " << Describe(canvas.Pixel(30, 10));
    EXPECT_TRUE(Near(canvas.Pixel(150, 10), RGB(192, 192, 192))) << "rest of the bar: " << Describe(canvas.Pixel(150, 10));
    EXPECT_TRUE(Near(canvas.Pixel(100, 2), RGB(32, 64, 224))) << "thumb, normal: " << Describe(canvas.Pixel(100, 2));
    EXPECT_EQ(canvas.Pixel(30, 2), kPaper) << "above the bar";
    slider.OnLButtonDown(0, CPoint(100, 2));
    DrawOn(slider, canvas);
    EXPECT_TRUE(Near(canvas.Pixel(100, 2), RGB(224, 160, 32))) << "thumb, dragging: " << Describe(canvas.Pixel(100, 2));
}

TEST_F(BarControls, NothingToDivideByShowsValueZero)
{
    // A maximum of 0, and a slider of no width.
    SliderOnParent noMaximum;
    noMaximum.slider.SetAttribute(L"max-value", L"0", TRUE);
    noMaximum.slider.SetAttribute(L"value", L"30", TRUE);
    SliderOnParent noWidth(0);
    // Each slider is drawn, pressed, dragged and released, and with nothing to divide by its thumb
    // must stay at offset 0 from its rectangle.
    for (CDuiSlider* pSlider : { &noMaximum.slider, &noWidth.slider }) {
        pSlider->SetAttribute(L"show-text", L"true", TRUE);
        pSlider->SetControlRect(pSlider->GetRect());
        Canvas canvas(220, 30, kPaper);
        DrawOn(*pSlider, canvas);
        pSlider->OnLButtonDown(0, CPoint(100, 10));
        pSlider->OnMouseMove(MK_LBUTTON, CPoint(150, 10));
        pSlider->OnLButtonUp(0, CPoint(150, 10));
        EXPECT_EQ(pSlider->GetThumbRect().left - pSlider->GetRect().left, 0);
    }
    EXPECT_EQ(noMaximum.slider.GetValue(), 0);
    // Each helper yields 0 when one of its inputs is 0; 200 times 2000000000 lies far beyond int
    // range and must come back as 0x3FFFFFFF instead of wrapping.
    EXPECT_EQ(BarFillWidth(200, 50, 0), 0);
    EXPECT_EQ(BarFillWidth(0, 50, 100), 0);
    EXPECT_EQ(BarShownValue(50, 0, 200), 0);
    EXPECT_EQ(BarFillWidth(200, 2000000000, 1), 0x3FFFFFFF) << "no overflow";

    RoutingParent parent;
    CDuiProgress progress(nullptr, &parent);
    progress.SetAttribute(L"max-value", L"0", TRUE);
    progress.SetAttribute(L"value", L"7", TRUE);
    progress.SetAttribute(L"img-fore", L"dlgtest_pkg\\bar_fore.png", TRUE);
    progress.SetRect(CRect(0, 0, 100, 10));
    EXPECT_EQ(progress.GetFillWidth(), 0);
    Canvas canvas(120, 20, kPaper);
    DrawOn(progress, canvas);
    EXPECT_EQ(canvas.Pixel(5, 5), kPaper);
}

TEST_F(BarControls, ValueTextAddsPercentOnlyForAMaximumOfOneHundred)
{
    // The percent sign follows only a maximum of exactly 100; a prefix stays in front, and 500 is
    // not clamped.
    EXPECT_EQ(BarValueText(CString(), 35, 100), CString(L"35%"));
    EXPECT_EQ(BarValueText(CString(), 35, 255), CString(L"35"));
    EXPECT_EQ(BarValueText(L"\x97f3\x91cf ", 500, 100), CString(L"\x97f3\x91cf 500%"));
    SliderOnParent fixture;
    EXPECT_EQ(fixture.slider.SetAttribute(L"value", L"500", TRUE), S_FALSE);
    EXPECT_EQ(fixture.slider.GetValue(), 500) << "stored as given";
    // A digit string other than 0 turns show-text on, while yes turns it off.
    EXPECT_EQ(fixture.slider.SetAttribute(L"show-text", L"2", TRUE), S_OK);
    EXPECT_TRUE(fixture.slider.IsShowText());
    EXPECT_EQ(fixture.slider.SetAttribute(L"show-text", L"yes", TRUE), S_OK);
    EXPECT_FALSE(fixture.slider.IsShowText());
    EXPECT_EQ(fixture.slider.SetAttribute(L"img-thumb", L"dlgtest_pkg\\missing.png", TRUE), E_FAIL);
    EXPECT_EQ(fixture.slider.GetImageThumbSize(), CSize(0, 0)) << "a failed load leaves no image";
    EXPECT_EQ(fixture.slider.SetAttribute(L"img-back", L"", TRUE), E_FAIL);
}

TEST_F(BarControls, ProgressForeImageCoversTheValuesShare)
{
    RoutingParent parent;
    CDuiProgress progress(nullptr, &parent);
    EXPECT_EQ(progress.SetAttribute(L"img-back", L"dlgtest_pkg\\bar_back.png", TRUE), S_FALSE);
    EXPECT_EQ(progress.SetAttribute(L"img-fore", L"dlgtest_pkg\\bar_fore.png", TRUE), S_FALSE);
    EXPECT_EQ(progress.SetAttribute(L"value", L"25", TRUE), S_FALSE);
    EXPECT_EQ(progress.GetImageForeSize(), CSize(20, 10));
    progress.SetRect(CRect(0, 0, 200, 10));
    // A value of 25 across 200 pixels is expected to fill 50, so x 45 lies in the red fill and x
    // 55 on the grey background.
    EXPECT_EQ(progress.GetFillWidth(), 50);
    Canvas canvas(220, 20, kPaper);
    DrawOn(progress, canvas);
    EXPECT_TRUE(Near(canvas.Pixel(45, 5), RGB(224, 32, 32))) << Describe(canvas.Pixel(45, 5));
    EXPECT_TRUE(Near(canvas.Pixel(55, 5), RGB(192, 192, 192))) << Describe(canvas.Pixel(55, 5));
    // Set by code: redrawn at once.
    parent.Clear();
    // With a FALSE third argument the call answers S_OK and asks the parent for exactly one
    // update, where the TRUE calls above answered S_FALSE.
    EXPECT_EQ(progress.SetAttribute(L"value", L"0", FALSE), S_OK);
    EXPECT_EQ(parent.m_nRebuilds, 1);
    DrawOn(progress, canvas);
    EXPECT_TRUE(Near(canvas.Pixel(45, 5), RGB(192, 192, 192))) << "value 0 shows the background only";
}

TEST_F(BarControls, RunningProgressStepsEveryFewTicksAndWraps)
{
    RoutingParent parent;
    CDuiProgress progress(nullptr, &parent);
    progress.SetRect(CRect(0, 0, 100, 10));
    EXPECT_FALSE(progress.OnControlTimer()) << "still until it runs";
    EXPECT_EQ(progress.SetAttribute(L"run", L"true", TRUE), S_FALSE);
    EXPECT_TRUE(progress.IsRunning());
    // A running bar advances on every third tick, and only the tick that moves it returns TRUE.
    EXPECT_FALSE(progress.OnControlTimer());
    EXPECT_FALSE(progress.OnControlTimer());
    EXPECT_TRUE(progress.OnControlTimer());
    EXPECT_EQ(progress.GetProgress(), 1);
    progress.SetAttribute(L"value", L"99", TRUE);
    for (int i = 0; i < 3; ++i)
        progress.OnControlTimer();
    EXPECT_EQ(progress.GetProgress(), 0) << "wraps from 99 to 0";

    EXPECT_EQ(progress.SetAttribute(L"run", L"1", FALSE), S_OK);
    EXPECT_FALSE(progress.IsRunning()) << "only \"true\" runs";
    EXPECT_EQ(progress.SetAttribute(L"run", L"", TRUE), E_FAIL);
    progress.SetDisable(TRUE);
    progress.SetAttribute(L"run", L"true", TRUE);
    EXPECT_FALSE(progress.IsRunning()) << "a disabled bar keeps its run state";
}

} // namespace
