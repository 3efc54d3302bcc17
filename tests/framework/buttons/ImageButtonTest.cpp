/*
 * Tests the DUI button and the image button. The button moves between states 0 normal, 1 hover, 2
 * down and 3 disabled, and tells a recording parent 1 on a press and 2 on a click. The image
 * button fades between normal and hover, one step per OnTimer. The tests also cover space-key
 * clicks, drawing of the strip's frames into a memory target, the face strip that state changes
 * copy from, a fifth checked face and the skin's cache of scaled shared pictures. Drawing tests
 * read the pixel at (40, 25), inside kButtonRect, and compare it with the FrameColors the strip
 * was painted with.
 */
#include "ButtonsTestPackage.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CImageButton.h"
#include "framework/skin/CImageFaceCache.h"
#include "platform/CW2A.h"
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// 60 by 30. kInside (40, 25) is its centre, and kOutside is far beyond it.
const CRect kButtonRect(10, 10, 70, 40);
const CPoint kInside(40, 25);
const CPoint kOutside(200, 200);

// A button of the fixture's four-state strip on a recording parent.
template <class T>
struct ButtonOnParent
{
    TestParent parent;
    // Built with no host window. parent is declared first because the button takes its address.
    T button { nullptr, &parent };

    // The strip is set before maxindex and the rectangle last. Without maxindex the fade steps
    // keep their default of 10. Clear drops the notifications setup recorded.
    explicit ButtonOnParent(LPCTSTR lpszMaxIndex = nullptr)
    {
        button.SetAttribute(L"image", ButtonsTest::Picture(L"btn4.png"), TRUE);
        if (lpszMaxIndex)
            button.SetAttribute(L"maxindex", lpszMaxIndex, TRUE);
        button.SetRect(kButtonRect);
        parent.Clear();
    }
};

// Ticks until the fade stops; the number of ticks that ran.
int TicksUntilFadeStops(CDuiButton& button)
{
    // Calls OnTimer until the fade stops. The cap of 100 ends the loop even if the fade never
    // stops, and a return of 100 then shows that.
    int nTicks = 0;
    while (button.IsFadeRunning() && nTicks < 100) {
        button.OnTimer();
        ++nTicks;
    }
    return nTicks;
}

} // namespace

typedef ButtonsTest ImageButton;

TEST_F(ImageButton, PressAndReleaseInsideSendDownThenClick)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    // Press and release inside return TRUE and report 1 then 2. The click carries the button's ID
    // and zero wParam and lParam.
    EXPECT_TRUE(button.OnLButtonDown(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 2);
    EXPECT_TRUE(button.OnLButtonUp(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 1) << "released over the button it shows the hover look";
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 1, 2 }));
    ASSERT_EQ(fixture.parent.m_messages.size(), 2u);
    EXPECT_EQ(fixture.parent.m_messages[1].uID, button.GetID());
    EXPECT_EQ(fixture.parent.m_messages[1].wParam, 0u);
    EXPECT_EQ(fixture.parent.m_messages[1].lParam, 0);
}

TEST_F(ImageButton, ReleaseOutsideAfterPressSendsOnlyTheDown)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    button.OnLButtonDown(0, kInside);
    // Dragging out with the button held keeps state 2. A release outside returns to 0 and reports
    // only code 1.
    button.OnMouseMove(MK_LBUTTON, kOutside);
    EXPECT_EQ(button.GetButtonState(), 2) << "dragging out keeps the button down";
    button.OnLButtonUp(0, kOutside);
    EXPECT_EQ(button.GetButtonState(), 0);
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 1 }));
}

TEST_F(ImageButton, HoverFollowsTheMouseAndDisabledButtonIgnoresIt)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    EXPECT_TRUE(button.OnMouseMove(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 1);
    // OnMouseMove returns TRUE only when the hover state changes.
    EXPECT_FALSE(button.OnMouseMove(0, kInside)) << "no change, nothing handled";
    EXPECT_TRUE(button.OnMouseMove(0, kOutside));
    EXPECT_EQ(button.GetButtonState(), 0);

    // A disabled button stays at state 3, takes no mouse input and reports nothing. Enabling it
    // again returns to 0.
    button.SetDisable(TRUE);
    EXPECT_EQ(button.GetButtonState(), 3);
    EXPECT_FALSE(button.OnMouseMove(0, kInside));
    EXPECT_FALSE(button.OnLButtonDown(0, kInside));
    EXPECT_FALSE(button.OnLButtonUp(0, kInside));
    EXPECT_EQ(button.GetButtonState(), 3);
    EXPECT_TRUE(fixture.parent.m_messages.empty());
    button.SetDisable(FALSE);
    EXPECT_EQ(button.GetButtonState(), 0);
}

TEST_F(ImageButton, FadesInOverFiveTicksAndOutOverTen)
{
    ButtonOnParent<CImageButton> fixture;
    CImageButton& button = fixture.button;
    // 14 frames: the four states plus 10 fade frames.
    ASSERT_EQ(button.GetFadeSteps(), 10);
    ASSERT_EQ(button.GetFrameCount(), 14);

    button.OnMouseMove(0, kInside);
    EXPECT_TRUE(button.IsFadeRunning());
    // Entering starts the fade at index 5, shown as frame 3 + 5 = 8. Five ticks bring the index to
    // 10, shown as the hover frame 1. Leaving then takes 10 ticks back to index 0 and frame 0.
    EXPECT_EQ(button.GetFadeIndex(), 5) << "the fade starts half way";
    EXPECT_EQ(button.GetShownFrame(), 3 + 5);
    EXPECT_EQ(TicksUntilFadeStops(button), 5);
    EXPECT_EQ(button.GetFadeIndex(), 10);
    EXPECT_EQ(button.GetShownFrame(), 1) << "a finished fade shows the hover state";

    button.OnMouseMove(0, kOutside);
    EXPECT_TRUE(button.IsFadeRunning());
    EXPECT_EQ(TicksUntilFadeStops(button), 10);
    EXPECT_EQ(button.GetFadeIndex(), 0);
    EXPECT_EQ(button.GetShownFrame(), 0);
    EXPECT_FALSE(button.OnTimer()) << "no tick is taken while no fade runs";
}

TEST_F(ImageButton, PressStopsTheFadeAtFullHover)
{
    ButtonOnParent<CImageButton> fixture;
    CImageButton& button = fixture.button;
    // After one tick a press stops the fade, sets the index to 10 and shows the down frame 2. A
    // release outside fades out from there.
    button.OnMouseMove(0, kInside);
    button.OnTimer();
    button.OnLButtonDown(0, kInside);
    EXPECT_FALSE(button.IsFadeRunning());
    EXPECT_EQ(button.GetFadeIndex(), 10);
    EXPECT_EQ(button.GetShownFrame(), 2);
    button.OnLButtonUp(0, kOutside);
    EXPECT_TRUE(button.IsFadeRunning()) << "a release outside fades out from full hover";
    EXPECT_EQ(button.GetFadeIndex(), 10);
}

// "maxindex" divides the fade: a count of 0 or below means no fade frames at all.
TEST_F(ImageButton, FadeStepsOfZeroOrBelowMeanNoFadeFrames)
{
    // "0", "-5" and "junk" all leave no fade steps, so the strip is just the four states and hover
    // shows its frame at once.
    for (LPCTSTR lpszMaxIndex : { L"0", L"-5", L"junk" }) {
        SCOPED_TRACE(::testing::Message() << "maxindex " << CW2A(lpszMaxIndex));
        ButtonOnParent<CImageButton> fixture(lpszMaxIndex);
        CImageButton& button = fixture.button;
        EXPECT_EQ(button.GetFadeSteps(), 0);
        EXPECT_EQ(button.GetFrameCount(), 4) << "the strip holds exactly the four states";
        MemoryTarget target(100, 60);
        button.Draw(target.DC(), CRect(0, 0, 100, 60));
        button.OnMouseMove(0, kInside);
        EXPECT_LE(TicksUntilFadeStops(button), 1);
        EXPECT_EQ(button.GetShownFrame(), 1);
        button.Draw(target.DC(), CRect(0, 0, 100, 60));
        EXPECT_EQ(target.Pixel(40, 25), FrameColors::kHover);
    }
}

TEST_F(ImageButton, SpaceClicksOnlyWithTheFocusMarkAndNoFlags)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    // Space clicks only after the focus mark and only with flags 0. The Ctrl case 0x11 does
    // nothing. A click reports 1 then 2, and a disabled button does not click.
    EXPECT_FALSE(button.OnKeyDown(VK_SPACE, 1, 0)) << "without the focus mark space is not the button's";
    button.OnFocus(TRUE);
    ASSERT_TRUE(button.HasFocusMark());
    EXPECT_FALSE(button.OnKeyDown(VK_SPACE, 1, 0x11)) << "space with Ctrl does not click";
    EXPECT_TRUE(fixture.parent.m_messages.empty());
    EXPECT_TRUE(button.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 1, 2 }));

    fixture.parent.Clear();
    button.SetDisable(TRUE);
    EXPECT_FALSE(button.OnKeyDown(VK_SPACE, 1, 0)) << "a disabled button does not click";
    EXPECT_TRUE(fixture.parent.m_messages.empty());
}

TEST_F(ImageButton, EachStateShowsItsFrameOfTheStrip)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    MemoryTarget target(100, 60);
    // The steps act in turn on the state the previous one left. The last releases outside before
    // disabling.
    const struct { std::function<void()> fnAct; COLORREF crShown; const char* pszWhat; } steps[] = {
        { [] {}, FrameColors::kNormal, "normal" },
        { [&] { button.OnMouseMove(0, kInside); }, FrameColors::kHover, "hover" },
        { [&] { button.OnLButtonDown(0, kInside); }, FrameColors::kDown, "down" },
        { [&] { button.OnLButtonUp(0, kOutside); button.SetDisable(TRUE); }, FrameColors::kDisabled, "disabled" },
    };
    for (const auto& step : steps) {
        step.fnAct();
        button.Draw(target.DC(), CRect(0, 0, 100, 60));
        EXPECT_EQ(target.Pixel(40, 25), step.crShown) << step.pszWhat;
    }
}

// The strip is drawn once; later state changes only copy another frame of it.
TEST_F(ImageButton, StateChangeCopiesAFrameWithoutRedrawingTheStrip)
{
    // No state image: the frames hold the background they were drawn over.
    TestParent parent;
    // With no image, the first Draw builds the faces from the black background beneath.
    CDuiButton button(nullptr, &parent);
    button.SetRect(kButtonRect);
    MemoryTarget target(100, 60);
    target.Fill(RGB(0, 0, 0));
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    ASSERT_TRUE(button.IsUpdate());

    // A redrawn strip would take up the new background.
    target.Fill(RGB(255, 0, 255));
    parent.Clear();
    button.OnMouseMove(0, kInside);
    EXPECT_EQ(button.GetButtonState(), 1);
    EXPECT_EQ(parent.m_nUpdates, 1);
    EXPECT_EQ(parent.m_nRebuilds, 0) << "a state change asks for a copy, not for a new face";
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 2, kButtonRect.top + 2), RGB(0, 0, 0))
        << "the frame came from the kept strip";

    // Gaining the focus rebuilds the faces, so the next draw takes up the magenta background.
    button.OnFocus(TRUE);
    EXPECT_EQ(parent.m_nRebuilds, 1) << "the focus rectangle is part of the faces";
    target.Fill(RGB(255, 0, 255));
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 2, kButtonRect.top + 2), RGB(255, 0, 255));
}

TEST_F(ImageButton, IconSitsInTheMiddleAndMovesUpForATitle)
{
    ButtonOnParent<CDuiButton> fixture;
    CDuiButton& button = fixture.button;
    // Loading the icon returns S_FALSE. Centred in 60 by 30, a 12 by 12 icon covers x 24 to 35 and
    // y 9 to 20, so (36, 21) is just past it.
    ASSERT_EQ(button.SetAttribute(L"img-btn", ButtonsTest::Picture(L"icon.png"), TRUE), S_FALSE);
    EXPECT_EQ(button.GetIconSize(), CSize(12, 12));
    MemoryTarget target(100, 60);
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    // 60 x 30 button, 12 x 12 icon: centred at (24, 9) inside the button.
    EXPECT_EQ(target.Pixel(kButtonRect.left + 24, kButtonRect.top + 9), RGB(250, 210, 0));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 36, kButtonRect.top + 21), FrameColors::kNormal);

    // Pressed, the icon covers x 25 to 36 and y 10 to 21, so (24, 9) shows the down face and (36,
    // 21) the icon.
    button.OnLButtonDown(0, kInside);
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 24, kButtonRect.top + 9), FrameColors::kDown)
        << "pressed, the icon moves one pixel right and down";
    EXPECT_EQ(target.Pixel(kButtonRect.left + 36, kButtonRect.top + 21), RGB(250, 210, 0));

    // A title moves the icon up by 10 pixels: (30 - 20 - 12) / 2 = -1.
    button.OnLButtonUp(0, kOutside);
    button.SetAttribute(L"title", L"OK", TRUE);
    // SetUpdate(FALSE) makes the next Draw build the faces again, now with the title.
    button.SetUpdate(FALSE);
    button.Draw(target.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 24, kButtonRect.top + 0), RGB(250, 210, 0));
    EXPECT_EQ(target.Pixel(kButtonRect.left + 24, kButtonRect.top + 11), FrameColors::kNormal);

    // A picture that fails to load returns E_FAIL and clears the icon size to 0 by 0.
    EXPECT_EQ(button.SetAttribute(L"img-btn", ButtonsTest::Picture(L"missing.png"), TRUE), E_FAIL);
    EXPECT_EQ(button.GetIconSize(), CSize(0, 0)) << "a picture that cannot be loaded leaves no icon";
}

TEST_F(ImageButton, AttributesOfTheButton)
{
    TestParent parent;
    CDuiButton button(nullptr, &parent);
    // crtext, showfocus and title return S_FALSE, while animate and maxindex return S_OK, and an
    // unknown name returns E_FAIL. "255,0,0" becomes opaque red, 0xFFFF0000, and maxindex 6 gives
    // 4 + 6 = 10 frames.
    EXPECT_EQ(button.SetAttribute(L"crtext", L"255,0,0", TRUE), S_FALSE);
    EXPECT_EQ(button.GetTextColor().GetValue(), 0xFFFF0000);
    EXPECT_EQ(button.SetAttribute(L"animate", L"1", TRUE), S_OK);
    EXPECT_TRUE(button.IsAnimate());
    EXPECT_EQ(button.SetAttribute(L"maxindex", L"6", TRUE), S_OK);
    EXPECT_EQ(button.GetFrameCount(), 10);
    EXPECT_EQ(button.SetAttribute(L"showfocus", L"true", TRUE), S_FALSE);
    EXPECT_EQ(button.SetAttribute(L"nosuchattribute", L"1", TRUE), E_FAIL);
    EXPECT_EQ(button.SetAttribute(L"title", L"OK", TRUE), S_FALSE) << "the base attributes come first";

    // A button made with an id, a rectangle and a title gets the text colour 0xE1404040, keeps id
    // 77 and is a tab stop.
    CDuiButton made(nullptr, &parent, 77, CRect(0, 0, 10, 10), L"x");
    EXPECT_EQ(made.GetTextColor().GetValue(), 0xE1404040);
    EXPECT_EQ(made.GetID(), 77u);
    EXPECT_TRUE(made.IsTabStop());

    // Built with FALSE as its last argument, the image button does not animate but still has 10
    // fade steps. It reports "button" as its class and also counts as "controlfont".
    CImageButton arrow(nullptr, &parent, 1, CRect(0, 0, 10, 10), FALSE);
    EXPECT_FALSE(arrow.IsAnimate());
    EXPECT_EQ(arrow.GetFadeSteps(), 10);
    EXPECT_STREQ(arrow.GetBaseClassName(), L"button");
    EXPECT_TRUE(arrow.IsClass(L"button"));
    EXPECT_TRUE(arrow.IsClass(L"controlfont"));
}

// A strip with a fifth, checked face: the selected button shows it while idle or under the
// mouse; a press and the disabled state keep their own faces. Selecting only repaints, and
// a button of four faces looks the same selected or not.
TEST_F(ImageButton, SelectedButtonShowsTheCheckedFaceOfItsStrip)
{
    const COLORREF faces[] = { FrameColors::kNormal, FrameColors::kHover, FrameColors::kDown, FrameColors::kDisabled,
        FrameColors::kHoverChecked };
    // Writes a five-face strip of 24 by 24 frames, face i filled with faces[i], so that the fifth
    // is kHoverChecked.
    WriteStrip(m_strFolder + L"btn5.png", 24, 24, 5, [&faces](Gdiplus::Graphics& g, int i, const Gdiplus::Rect& rc) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(faces[i]), GetGValue(faces[i]), GetBValue(faces[i])));
        g.FillRectangle(&brush, rc);
    });
    TestParent parent;
    CDuiButton button(nullptr, &parent);
    // img-count 5 declares five faces. HasCheckedFace and a frame count of 5 confirm that the
    // fifth is found.
    button.SetAttribute(L"img-count", L"5", TRUE);
    button.SetAttribute(L"image", ButtonsTest::Picture(L"btn5.png"), TRUE);
    button.SetRect(kButtonRect);
    ASSERT_TRUE(button.HasCheckedFace());
    EXPECT_EQ(button.GetFrameCount(), 5);

    // Selected, the button shows the checked face while idle or under the mouse, and the down or
    // disabled face while pressed or disabled.
    const struct
    {
        const char* pszStep;
        std::function<void()> fnStep;
        COLORREF crShown;
    } steps[] = {
        { "not selected", [] {}, FrameColors::kNormal },
        { "selected", [&] { button.SetSelected(TRUE); }, FrameColors::kHoverChecked },
        { "selected under the mouse", [&] { button.OnMouseMove(0, kInside); }, FrameColors::kHoverChecked },
        { "selected and pressed", [&] { button.OnLButtonDown(0, kInside); }, FrameColors::kDown },
        { "released", [&] { button.OnLButtonUp(0, kInside); }, FrameColors::kHoverChecked },
        { "disabled", [&] { button.SetDisable(TRUE); }, FrameColors::kDisabled },
        { "enabled again", [&] { button.SetDisable(FALSE); }, FrameColors::kHoverChecked },
        { "no longer selected", [&] { button.SetSelected(FALSE); }, FrameColors::kNormal },
    };
    MemoryTarget target(100, 60);
    for (const auto& step : steps) {
        step.fnStep();
        button.Draw(target.DC(), CRect(0, 0, 100, 60));
        EXPECT_EQ(target.Pixel(40, 25), step.crShown) << step.pszStep;
    }
    // Selecting asks for one repaint and no rebuild, and selecting an already selected button asks
    // for nothing.
    const int nUpdates = parent.m_nUpdates;
    const int nRebuilds = parent.m_nRebuilds;
    button.SetSelected(TRUE);
    EXPECT_EQ(parent.m_nUpdates, nUpdates + 1) << "selecting asks for a repaint";
    EXPECT_EQ(parent.m_nRebuilds, nRebuilds) << "only another face of the strip is shown";
    button.SetSelected(TRUE);
    EXPECT_EQ(parent.m_nUpdates, nUpdates + 1) << "selecting the selected button again asks for nothing";

    // btn4.png has only four faces, so the button looks normal even when selected.
    ButtonOnParent<CDuiButton> four;
    EXPECT_FALSE(four.button.HasCheckedFace());
    four.button.SetSelected(TRUE);
    MemoryTarget plain(100, 60);
    four.button.Draw(plain.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(plain.Pixel(40, 25), FrameColors::kNormal) << "a strip of four faces has no checked look";
}

namespace {

// An image button that shows its whole strip, and that may be given a picture of its own
// (a copy the button owns, as a resource picture is) instead of the skin's shared one.
class StripButton : public CImageButton
{
public:
    explicit StripButton(CDuiObject* pParent) : CImageButton(nullptr, pParent) {}

    // Loads the skin picture and hands it to the button. The && skips TakeImage when loading
    // fails, and the result is false if either step fails.
    BOOL TakeOwnCopy(const CString& strFile)
    {
        Gdiplus::Image* pImage = nullptr;
        return DuiSystem::Instance()->GetSkinPackage().LoadImageFile(strFile, FALSE, pImage) && TakeImage(pImage);
    }
    // Width of the button's face strip in its memory DC.
    int StripWidth() const { return m_sizeMemDC.cx; }
    // A pixel of the face strip itself, read straight from the memory DC rather than from any
    // target.
    COLORREF StripPixel(int x, int y) const { return ::GetPixel(m_memDC.GetSafeHdc(), x, y); }
};

// Each channel may differ by up to 2, which allows for rounding. (100, 50, 0) and (102, 49, 1)
// match, but (100, 50, 0) and (103, 50, 0) do not.
bool NearlyEqual(COLORREF crA, COLORREF crB)
{
    const auto isClose = [](int a, int b) { return std::abs(a - b) <= 2; };
    return isClose(GetRValue(crA), GetRValue(crB)) && isClose(GetGValue(crA), GetGValue(crB))
        && isClose(GetBValue(crA), GetBValue(crB));
}

} // namespace

// Buttons that share a skin picture at one size have it scaled once, however often their
// faces go stale (a first paint, a new background), and still show what GDI+ draws straight
// over their background: every state and fade frame, the background seen through the
// picture's translucent parts.
TEST_F(ImageButton, ButtonsSharingAPictureScaleItOnceAndLookAsIfDrawnStraight)
{
    // Four 20 by 14 frames. Each is a translucent fill with alpha 60 + 50 * i, from 60 to 210, and
    // an opaque 8 by 4 block, so the background shows through by a different amount in each frame.
    WriteStrip(m_strFolder + L"glass4.png", 20, 14, 4, [](Gdiplus::Graphics& g, int i, const Gdiplus::Rect& rc) {
        Gdiplus::SolidBrush glass(Gdiplus::Color(static_cast<BYTE>(60 + 50 * i), 220, static_cast<BYTE>(50 * i), 90));
        g.FillRectangle(&glass, rc);
        Gdiplus::SolidBrush solid(Gdiplus::Color(255, 20, 20, static_cast<BYTE>(60 * i)));
        g.FillRectangle(&solid, rc.X + 6, rc.Y + 5, 8, 4);
    });
    const CString strPicture = ButtonsTest::Picture(L"glass4.png");
    TestParent parent;
    StripButton reference(&parent);
    // The reference owns its own copy of the picture. The three other buttons name the same file
    // and so share the skin's picture and its cache.
    ASSERT_TRUE(reference.TakeOwnCopy(strPicture));
    std::vector<std::unique_ptr<StripButton>> sharing;
    for (int i = 0; i < 3; ++i) {
        sharing.emplace_back(new StripButton(&parent));
        sharing.back()->SetAttribute(L"image", strPicture, TRUE);
    }
    for (StripButton* pButton : { &reference, sharing[0].get(), sharing[1].get(), sharing[2].get() }) {
        // maxindex 4 gives 4 states and 4 fade frames: a strip 8 * 60 = 480 wide.
        pButton->SetAttribute(L"maxindex", L"4", TRUE);
        pButton->SetRect(kButtonRect);
    }
    const CImageFaceCache& faces = m_pSystem->GetSkinPackage().GetImageFaces();
    // The cache's draw count is recorded before any button paints, so only the scaling done below
    // is counted.
    const UINT nDrawsBefore = faces.GetDrawCount();

    MemoryTarget target(100, 60);
    const CRect rcAll(0, 0, 100, 60);
    // Each background makes every face stale again, and SetUpdate(FALSE) forces the rebuild, so
    // the strips are compared twice.
    for (COLORREF crBackground : { RGB(30, 60, 90), RGB(250, 250, 0) }) {
        SCOPED_TRACE(::testing::Message() << "background " << std::hex << crBackground);
        target.Fill(crBackground);
        reference.SetUpdate(FALSE);
        reference.Draw(target.DC(), rcAll);
        ASSERT_EQ(reference.StripWidth(), 8 * kButtonRect.Width()) << "four states and four fade steps";
        for (auto& pButton : sharing) {
            target.Fill(crBackground);
            pButton->SetUpdate(FALSE);
            pButton->Draw(target.DC(), rcAll);
            int nDiffering = 0;
            for (int y = 0; y < kButtonRect.Height(); ++y) {
                for (int x = 0; x < reference.StripWidth(); ++x) {
                    // Every differing pixel is counted, but the post-increment check reports only
                    // the first three.
                    if (!NearlyEqual(pButton->StripPixel(x, y), reference.StripPixel(x, y)) && nDiffering++ < 3) {
                        ADD_FAILURE() << "strip pixel (" << x << ", " << y << "): " << std::hex
                                      << pButton->StripPixel(x, y) << " against " << reference.StripPixel(x, y);
                    }
                }
            }
            EXPECT_EQ(nDiffering, 0);
        }
    }
    // Three buttons made stale twice over two backgrounds must scale the shared picture exactly
    // once.
    EXPECT_EQ(faces.GetDrawCount(), nDrawsBefore + 1)
        << "three buttons of one picture and size, stale twice, scale the picture once";
}
