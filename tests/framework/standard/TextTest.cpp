/*
 * Tests the text control: wrapping, measuring, wheel scrolling with its vertical scroll bar,
 * backgrounds, the coloured mark and mouse states. The fixture routes the text's messages through
 * a RoutingParent, sets one CJK face and a title, and loads the scroll-bar image before sizing the
 * control. FaceText exposes the control's memory picture, so some tests read the face itself
 * rather than the canvas. Long text comes from repeating one sentence, which keeps line counts and
 * scroll ranges large enough to trace.
 */
#include "StandardTestKit.h"
#include "framework/controls/CDuiText.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/DuiDefines.h"
#include "platform/CW2A.h"

using namespace StandardTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

const COLORREF kPaper = RGB(255, 255, 255);
// Every fixture uses this face, so line counts and widths all come from one font.
const wchar_t kCjkFace[] = L"WenQuanYi Micro Hei";
// A sentence of the risk note, long enough to wrap many times when repeated.
const wchar_t kSentence[] = L"\x8b49\x5238\x4ea4\x6613\x6709\x98a8\x96aa\xff0c\x6295\x8cc7\x4eba\x61c9\x5be9\x614e\x8a55"
                            L"\x4f30\x81ea\x8eab\x8ca1\x52d9\x72c0\x6cc1\x3002";

CString Repeated(int nTimes)
{
    CString strText;
    for (int i = 0; i < nTimes; ++i)
        strText += kSentence;
    return strText;
}

// A text whose own face (the picture before the scroll bar is drawn over it) can be read.
class FaceText : public CDuiText
{
public:
    using CDuiText::CDuiText;
    // m_memDC holds the control's own face, so reading it skips what DrawOn composited onto the
    // canvas, the scroll bar included.
    COLORREF FacePixel(int x, int y) { return m_memDC.GetPixel(x, y); }
};

struct TextOnParent
{
    RoutingParent parent;
    FaceText text { nullptr, &parent };

    explicit TextOnParent(const CString& strTitle, CRect rc = CRect(0, 0, 200, 100), bool bScroll = true)
    {
        // Messages the parent receives under the text's ID go back to the text's OnControlMessage,
        // as they would in a dialog.
        parent.Route(&text);
        text.SetAttribute(L"fontname", kCjkFace, TRUE);
        text.SetAttribute(L"title", strTitle, TRUE);
        if (bScroll) {
            EXPECT_EQ(text.SetAttribute(L"img-scroll", L"dlgtest_pkg\\scrollv.png", TRUE), S_FALSE);
        }
        text.SetRect(rc);
    }
    CDuiScrollVertical& Bar() { return *text.GetScrollBar(); }
};

typedef StandardControlsTest Text;

TEST_F(Text, LongTextShowsItsScrollBarWithTheTextHeightAsRange)
{
    TextOnParent fixture(Repeated(20));
    FaceText& text = fixture.text;
    // The measured height should equal the line count times the line spacing to within a pixel,
    // and it becomes the bar's range, while the page is the 100-pixel control height.
    const int nHeight = text.MeasureText();
    const int nLines = text.GetLayout().GetLineCount();
    EXPECT_GT(nLines, 10);
    EXPECT_EQ(nHeight, text.GetLayout().GetHeight());
    EXPECT_NEAR(nHeight, nLines * text.GetLayout().GetLineSpacing(), 1.0);
    EXPECT_TRUE(fixture.Bar().GetVisible());
    EXPECT_EQ(fixture.Bar().GetScrollMaxRange(), nHeight);
    EXPECT_EQ(fixture.Bar().GetScrollPageRange(), 100);
    // The default scroll width is 8, so the bar spans x 192..200.
    EXPECT_EQ(fixture.Bar().GetRect(), CRect(192, 0, 200, 100)) << "the bar takes the scroll width at the right";
    EXPECT_NE(fixture.Bar().GetScrollMaxRange() / fixture.Bar().GetScrollPageRange(), 0);

    // Short text fits: no bar, and the range is below one page.
    TextOnParent fits(kSentence);
    fits.text.MeasureText();
    EXPECT_FALSE(fits.Bar().GetVisible());
    // A text shorter than the control reports the control height, 100, as its text height, so
    // range over page gives 0 and the bar stays hidden.
    EXPECT_EQ(fits.text.GetTextHeight(), 100);
    EXPECT_EQ(fits.Bar().GetScrollMaxRange() / fits.Bar().GetScrollPageRange(), 0);
}

TEST_F(Text, WheelMovesOneRowPerNotchUpToTheMaximum)
{
    TextOnParent fixture(Repeated(20));
    FaceText& text = fixture.text;
    Canvas canvas(220, 120, kPaper);
    DrawOn(text, canvas);
    const int nRange = fixture.Bar().GetScrollMaxRange();
    // Scrolling up at position 0 moves nothing. One notch down moves 40, and the face offset is
    // the bar position scaled from the bar range to the hidden height.
    text.OnScroll(TRUE, 0, CPoint(50, 50), 1);
    EXPECT_EQ(fixture.Bar().GetScrollCurrentPos(), 0) << "already at the top: nothing moves";
    EXPECT_TRUE(text.OnScroll(TRUE, 1, CPoint(50, 50), 1));
    EXPECT_EQ(fixture.Bar().GetScrollCurrentPos(), 40);
    EXPECT_EQ(text.GetScrollOffset(), (text.GetTextHeight() - 100) * 40 / nRange);
    DrawOn(text, canvas);
    // Steps down until the bar reaches its range, with a cap of 1000 notches so a stuck bar cannot
    // loop forever.
    for (int i = 0; i < 1000 && fixture.Bar().GetScrollCurrentPos() < nRange; ++i)
        text.OnScroll(TRUE, 1, CPoint(50, 50), 1);
    EXPECT_EQ(fixture.Bar().GetScrollCurrentPos(), nRange) << "the note scrolls to its end";
    EXPECT_EQ(text.GetScrollOffset(), text.GetTextHeight() - 100);
    DrawOn(text, canvas);
    // The last line is in view at the bottom.
    const int nLineHeight = text.GetLayout().GetLineHeight();
    // The bottom line's band must hold ink, showing that the last line is in view and not cut off.
    EXPECT_TRUE(HasInk(canvas, CRect(0, 100 - nLineHeight, 180, 100), kPaper));
    EXPECT_TRUE(text.OnScroll(TRUE, 0, CPoint(50, 50), 2));
    EXPECT_EQ(fixture.Bar().GetScrollCurrentPos(), nRange - 80) << "two notches back";

    TextOnParent fits(kSentence);
    DrawOn(fits.text, canvas);
    EXPECT_FALSE(fits.text.OnScroll(TRUE, 1, CPoint(50, 50), 1)) << "a text that fits does not take the wheel";
}

// Scrolling moves the face and draws only the rows it uncovers; what it shows is the face
// drawn anew at that place, over a solid colour and over the parent's striped picture, with
// an image and a shadow.
TEST_F(Text, ScrolledFaceEqualsTheFaceDrawnAnew)
{
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> looks[] = {
        { { L"crback", L"F0F4F8" } },
        { { L"bk-transparent", L"30" }, { L"crshadow", L"C0C0C0" }, { L"image", L"dlgtest_pkg\\scrollv.png" } },
    };
    for (const auto& attributes : looks) {
        TextOnParent fixture(Repeated(20));
        FaceText& text = fixture.text;
        for (const auto& attribute : attributes)
            text.SetAttribute(attribute.first, attribute.second, TRUE);
        text.SetRect(CRect(0, 0, 200, 100));
        Canvas canvas(220, 120, kPaper);
        // As the dialog does, the parent's picture is laid down before each paint.
        const auto paint = [&] {
            CDC* pDC = CDC::FromHandle(canvas.GetDC());
            pDC->FillSolidRect(0, 0, 220, 120, kPaper);
            for (int y = 0; y < 120; y += 6)
                pDC->FillSolidRect(0, y, 220, 3, RGB(40 + y, 90, 160));
            DrawOn(text, canvas);
        };
        paint();
        // A 0 entry scrolls up one notch, and any other entry scrolls down that many notches.
        const int nMoves[] = { 1, 1, 3, 0, 1 };
        for (int nMove : nMoves) {
            text.OnScroll(TRUE, nMove ? 1 : 0, CPoint(50, 50), nMove ? nMove : 1);
            paint();
        }
        std::vector<COLORREF> scrolled;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                scrolled.push_back(text.FacePixel(x, y));
        // After SetUpdate(FALSE), the last paint must reproduce every face pixel the scroll
        // sequence left behind.
        text.SetUpdate(FALSE);
        paint();
        int nDifferent = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                nDifferent += (text.FacePixel(x, y) != scrolled[static_cast<size_t>(y * 200 + x)]) ? 1 : 0;
        EXPECT_EQ(nDifferent, 0) << "with " << CW2A(attributes.front().first);
    }
}

// The text wraps where it was measured: nothing is drawn into the scroll bar's column,
// whatever its width, while the lines do reach close to it.
TEST_F(Text, MeasuringAndDrawingLeaveTheSameRoomForTheScrollBar)
{
    for (const wchar_t* lpszWidth : { L"8", L"30" }) {
        TextOnParent fixture(Repeated(8));
        FaceText& text = fixture.text;
        text.SetAttribute(L"scroll-width", lpszWidth, TRUE);
        text.SetRect(CRect(0, 0, 200, 100));
        // Ink must stay left of the text width yet come within 20 pixels of it, so measuring and
        // drawing wrapped at the same width.
        const int nTextWidth = 200 - _wtoi(lpszWidth);
        EXPECT_EQ(text.GetTextWidth(), nTextWidth);
        Canvas canvas(220, 120, kPaper);
        DrawOn(text, canvas);
        int nRightmost = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                // A tolerance of 60 lets faint antialiased edge pixels count as paper.
                if (!Near(text.FacePixel(x, y), kPaper, 60))
                    nRightmost = std::max(nRightmost, x);
            }
        }
        EXPECT_LT(nRightmost, nTextWidth) << "scroll width " << lpszWidth;
        EXPECT_GT(nRightmost, nTextWidth - 20) << "scroll width " << lpszWidth;
    }
}

TEST_F(Text, SingleLineKeepsTheTitleOnOneLine)
{
    TextOnParent fixture(Repeated(5));
    fixture.text.SetAttribute(L"single-line", L"1", TRUE);
    fixture.text.MeasureText();
    EXPECT_EQ(fixture.text.GetLayout().GetLineCount(), 1);
    EXPECT_FALSE(fixture.Bar().GetVisible());

    // Line feeds still break; a long Latin word-run breaks at its blanks.
    TextOnParent latin(L"first line\r\nthe quick brown fox jumps over the lazy dog again and again", CRect(0, 0, 120, 100),
        false);
    latin.text.MeasureText();
    const CDuiTextLayout& layout = latin.text.GetLayout();
    ASSERT_GE(layout.GetLineCount(), 3);
    // first line is 10 characters; the CR LF pair is not part of the line's length.
    EXPECT_EQ(layout.GetLine(0).nLength, 10) << "the carriage return is not drawn";
    const CString strTitle = latin.text.GetTitle();
    // The first line ends at the line feed and the last may end mid-text, so only the lines
    // between are checked for a trailing blank.
    for (int i = 1; i < layout.GetLineCount() - 1; ++i) {
        const CDuiTextLayout::Line& line = layout.GetLine(i);
        EXPECT_EQ(strTitle[line.nStart + line.nLength - 1], L' ') << "line " << i << " ends after a blank";
    }
}

TEST_F(Text, BackgroundIsTheParentsWhitenedOrASolidColour)
{
    struct Case { const wchar_t* lpszName; const wchar_t* lpszValue; COLORREF cr; };
    // bk-transparent whitens the black canvas by a percentage, 50 giving 128 per channel, and
    // crback takes a comma-separated colour; x 80 lies right of the single A.
    const Case cases[] = {
        { L"bk-transparent", L"0", RGB(0, 0, 0) },
        { L"bk-transparent", L"50", RGB(128, 128, 128) },
        { L"bk-transparent", L"100", RGB(255, 255, 255) },
        { L"crback", L"0,96,160", RGB(0, 96, 160) },
    };
    for (const Case& c : cases) {
        TextOnParent fixture(L"A", CRect(0, 0, 100, 40), false);
        fixture.text.SetAttribute(c.lpszName, c.lpszValue, TRUE);
        Canvas canvas(120, 60, RGB(0, 0, 0));
        DrawOn(fixture.text, canvas);
        EXPECT_TRUE(Near(canvas.Pixel(80, 30), c.cr, 3)) << "with " << c.lpszValue << ": " << Describe(canvas.Pixel(80, 30));
    }
}

TEST_F(Text, MarkIsDrawnInItsColourAfterTheTextBeforeIt)
{
    TextOnParent fixture(L"ABCDEF", CRect(0, 0, 200, 30), false);
    FaceText& text = fixture.text;
    // With 20-pixel-wide letters, the mark CD placed after AB cannot turn red before x 20, and
    // black for EF must reappear more than 20 pixels past the first red.
    text.SetAttribute(L"fontwidth", L"20", TRUE);
    EXPECT_EQ(text.SetAttribute(L"mask", L"CD", TRUE), S_FALSE);
    EXPECT_EQ(text.SetAttribute(L"crmark", L"FF0000", TRUE), S_FALSE);
    Canvas canvas(220, 40, kPaper);
    DrawOn(text, canvas);
    int nFirstRed = -1, nLastBlack = -1, nFirstBlack = -1;
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 30; ++y) {
            const COLORREF cr = canvas.Pixel(x, y);
            if (GetRValue(cr) > 180 && GetGValue(cr) < 80 && nFirstRed < 0)
                nFirstRed = x;
            if (GetRValue(cr) < 60 && GetGValue(cr) < 60) {
                nLastBlack = x;
                if (nFirstBlack < 0)
                    nFirstBlack = x;
            }
        }
    }
    EXPECT_GE(nFirstRed, 20) << "the mark comes after \"AB\"";
    EXPECT_LE(nFirstBlack, 5) << "\"AB\" at the left";
    EXPECT_GT(nLastBlack, nFirstRed + 20) << "\"EF\" after the mark";

    TextOnParent missing(L"ABCDEF", CRect(0, 0, 200, 30), false);
    // A mark absent from the title must leave the middle row free of red.
    missing.text.SetAttribute(L"mask", L"XY", TRUE);
    missing.text.SetAttribute(L"crmark", L"FF0000", TRUE);
    Canvas fresh(220, 40, kPaper);
    DrawOn(missing.text, fresh);
    for (int x = 0; x < 200; x += 1) {
        const COLORREF cr = fresh.Pixel(x, 15);
        EXPECT_FALSE(GetRValue(cr) > 180 && GetGValue(cr) < 80) << "a mark not in the title draws no mark colour";
    }
}

TEST_F(Text, AttributesAnswerAndHoverRedrawsWithItsColour)
{
    TextOnParent fixture(L"\x884c\x60c5", CRect(0, 0, 100, 30), false);
    FaceText& text = fixture.text;
    for (const wchar_t* lpszName : { L"crhover", L"crshadow", L"crback" })
        EXPECT_EQ(text.SetAttribute(lpszName, L"", TRUE), E_FAIL) << "empty colour";
    EXPECT_EQ(text.SetAttribute(L"crhover", L"FF0000", TRUE), S_FALSE);
    EXPECT_EQ(text.SetAttribute(L"img-scroll", L"", TRUE), E_FAIL);
    // A missing skin image fails and leaves scrolling disabled.
    EXPECT_EQ(text.SetAttribute(L"img-scroll", L"skin:NOSUCH", TRUE), E_FAIL);
    EXPECT_FALSE(text.IsScrollEnabled());
    EXPECT_EQ(text.SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
    EXPECT_STREQ(text.GetClassName(), L"text");
    EXPECT_EQ(text.GetControl(DuiKit::kIdScrollVertical), text.GetScrollBar());

    fixture.parent.Clear();
    // Hover gives state 1 and asks for one update, and a press gives 2. A move far outside while
    // pressed is not handled, and the release resets the state to 0.
    EXPECT_TRUE(text.OnMouseMove(0, CPoint(10, 10)));
    EXPECT_EQ(text.GetMouseState(), 1);
    EXPECT_EQ(fixture.parent.m_nRebuilds, 1) << "a hover colour is drawn at once";
    EXPECT_TRUE(text.OnLButtonDown(0, CPoint(10, 10)));
    EXPECT_EQ(text.GetMouseState(), 2);
    EXPECT_FALSE(text.OnMouseMove(MK_LBUTTON, CPoint(300, 300)));
    EXPECT_TRUE(text.OnLButtonUp(0, CPoint(300, 300)));
    EXPECT_EQ(text.GetMouseState(), 0);
    EXPECT_TRUE(fixture.parent.m_messages.empty()) << "the text reports nothing of its own";
}

} // namespace
