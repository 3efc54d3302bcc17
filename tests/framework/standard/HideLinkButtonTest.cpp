/*
 * Tests CHideButton and CLinkButton by calling their mouse handlers directly. They check the frame
 * and state each control reports, the pixels it draws and the notifications its RoutingParent
 * receives. Two fixtures build a control on its parent and draw it once, so its title or link rect
 * is known before any pointer lands on it. RecordingLink replaces the shell open with a list, so
 * link tests can see which addresses a click would open without starting anything. One test also
 * reads the package log to find a refused address.
 */
#include "StandardTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CHideButton.h"
#include "framework/controls/CLinkButton.h"
#include "framework/DuiDefines.h"
#include "platform/CW2A.h"

using namespace StandardTestKit;
using DialogTestKit::Canvas;

namespace {

// Background of every canvas here; HasInk looks for pixels that differ from it.
const COLORREF kPaper = RGB(255, 255, 255);
const wchar_t kCjkFace[] = L"WenQuanYi Micro Hei";

typedef StandardControlsTest HideButton;
typedef StandardControlsTest LinkButton;

struct HideOnParent
{
    // parent is declared before button, so it is constructed first and the button's pointer to it
    // is valid from the start.
    RoutingParent parent;
    CHideButton button { nullptr, &parent };

    HideOnParent()
    {
        button.SetAttribute(L"fontname", kCjkFace, TRUE);
        button.SetAttribute(L"text", L"\x4ee3\x78bc 2330", TRUE);
        button.SetAttribute(L"title", L"\x8aaa\x660e", TRUE);
        // The rect 10,10 to 250,40 leaves room for the text, a gap and the title inside a 300-wide
        // canvas.
        button.SetRect(CRect(10, 10, 250, 40));
    }
    // The title's place is known once the button has been drawn.
    void Draw(Canvas& canvas) { DrawOn(button, canvas); }
};

// A link that records what it would hand to the shell.
class RecordingLink : public CLinkButton
{
public:
    using CLinkButton::CLinkButton;
    std::vector<CString> m_opened;

protected:
    // Called in place of opening the address: it records the address and reports success, so a
    // click never reaches the shell.
    BOOL ShellOpen(const CString& strHref) override
    {
        m_opened.push_back(strHref);
        return TRUE;
    }
};

struct LinkOnParent
{
    RoutingParent parent;
    RecordingLink link { nullptr, &parent };

    LinkOnParent()
    {
        link.SetAttribute(L"fontname", kCjkFace, TRUE);
        link.SetAttribute(L"title", L"\x958b\x6236\x8aaa\x660e", TRUE);
        link.SetAttribute(L"valign", L"middle", TRUE);
        link.SetRect(CRect(10, 10, 250, 40));
        // Drawing once here sets GetLinkRect before any test moves or clicks.
        Canvas canvas(300, 60, kPaper);
        DrawOn(link, canvas);
    }
    CPoint OnTitle() const { return link.GetLinkRect().CenterPoint(); }
    // Press and release take separate points so tests can release off the title.
    void Click(CPoint ptDown, CPoint ptUp)
    {
        link.OnLButtonDown(0, ptDown);
        link.OnLButtonUp(0, ptUp);
    }
};

TEST_F(HideButton, TitleShowsOnlyWhileTheMouseIsOverTheControl)
{
    HideOnParent fixture;
    Canvas canvas(300, 60, kPaper);
    fixture.Draw(canvas);
    const CRect rcTitle = fixture.button.GetTitleRect();
    ASSERT_FALSE(rcTitle.IsRectEmpty());
    // 10 + 10 is the button's left edge plus the gap, with the text occupying the space before it.
    EXPECT_GT(rcTitle.left, 10 + 10) << "the title comes after the text and a 10-pixel gap";
    EXPECT_EQ(fixture.button.GetShownFrame(), 0);
    // Ink left of the title shows the text is drawn even while the mouse is away.
    EXPECT_TRUE(HasInk(canvas, CRect(10, 10, rcTitle.left - 10, 40), kPaper)) << "the text is always shown";
    EXPECT_FALSE(HasInk(canvas, rcTitle, kPaper)) << "no title while the mouse is outside";

    // (15, 20) is on the text, inside the control but off the title, which gives frame 1 and state
    // 0.
    EXPECT_TRUE(fixture.button.OnMouseMove(0, CPoint(15, 20)));
    EXPECT_TRUE(fixture.button.IsMouseOver());
    EXPECT_EQ(fixture.button.GetButtonState(), 0);
    EXPECT_EQ(fixture.button.GetShownFrame(), 1);
    fixture.Draw(canvas);
    EXPECT_TRUE(HasInk(canvas, rcTitle, kPaper)) << "the title shows once the mouse is over the control";

    // On the title the frame becomes 2, and far outside it returns to 0; mouse moves alone never
    // notify the parent.
    EXPECT_TRUE(fixture.button.OnMouseMove(0, rcTitle.CenterPoint()));
    EXPECT_EQ(fixture.button.GetShownFrame(), 2);
    EXPECT_TRUE(fixture.button.OnMouseMove(0, CPoint(400, 400)));
    EXPECT_EQ(fixture.button.GetShownFrame(), 0);
    EXPECT_TRUE(fixture.parent.m_messages.empty());
}

TEST_F(HideButton, PressAndReleaseOnTheTitleSendOneThenTwo)
{
    // Each case presses on the title and releases either there or at (400, 400). It then checks
    // the notifications, the state and whether the mouse still counts as over the button.
    struct Case { const char* lpszWhat; bool bReleaseOnTitle; std::vector<UINT> codes; int nState; };
    const Case cases[] = {
        { "released on the title", true, { DuiKit::kNotifyDown, DuiKit::kNotifyClick }, 1 },
        { "released outside", false, { DuiKit::kNotifyDown }, 0 },
    };
    for (const Case& c : cases) {
        HideOnParent fixture;
        Canvas canvas(300, 60, kPaper);
        fixture.Draw(canvas);
        const CPoint ptTitle = fixture.button.GetTitleRect().CenterPoint();
        fixture.button.OnMouseMove(0, ptTitle);
        fixture.button.OnLButtonDown(0, ptTitle);
        // State 2 is the pressed state.
        EXPECT_EQ(fixture.button.GetButtonState(), 2) << c.lpszWhat;
        // While the button is held, a move off the control returns FALSE and leaves the state
        // alone.
        EXPECT_FALSE(fixture.button.OnMouseMove(MK_LBUTTON, CPoint(400, 400))) << "pressed: moves change nothing";
        // Only a release on the title adds the click and leaves state 1 with the mouse over; a
        // release outside sends only the down and gives state 0.
        fixture.button.OnLButtonUp(0, c.bReleaseOnTitle ? ptTitle : CPoint(400, 400));
        EXPECT_EQ(fixture.parent.Codes(), c.codes) << c.lpszWhat;
        EXPECT_EQ(fixture.button.GetButtonState(), c.nState) << c.lpszWhat;
        EXPECT_EQ(fixture.button.IsMouseOver(), c.bReleaseOnTitle ? TRUE : FALSE) << c.lpszWhat;
    }
}

TEST_F(HideButton, DisabledButtonIgnoresTheMouse)
{
    HideOnParent fixture;
    Canvas canvas(300, 60, kPaper);
    fixture.Draw(canvas);
    // The button is disabled after drawing, so the title rect exists; each handler then returns
    // FALSE and nothing is sent.
    fixture.button.SetDisable(TRUE);
    const CPoint ptTitle = fixture.button.GetTitleRect().CenterPoint();
    EXPECT_FALSE(fixture.button.OnMouseMove(0, ptTitle));
    EXPECT_FALSE(fixture.button.OnLButtonDown(0, ptTitle));
    EXPECT_FALSE(fixture.button.OnLButtonUp(0, ptTitle));
    EXPECT_EQ(fixture.button.GetShownFrame(), 0);
    EXPECT_TRUE(fixture.parent.m_messages.empty());
}

// Each look has its own colour: normal over the control, hover over the title, pressed, and
// disabled for a button disabled while the mouse was over it.
TEST_F(HideButton, EachStateShowsTheTitleInItsOwnColour)
{
    HideOnParent fixture;
    CHideButton& button = fixture.button;
    const wchar_t* colours[][2] = { { L"crtext", L"FF0000" }, { L"crhover", L"00C000" }, { L"crpush", L"0000FF" },
        { L"crdisable", L"808080" } };
    for (const auto& colour : colours)
        button.SetAttribute(colour[0], colour[1], TRUE);
    const COLORREF expected[] = { RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255), RGB(128, 128, 128) };
    Canvas canvas(300, 60, kPaper);
    fixture.Draw(canvas);
    const CRect rcTitle = button.GetTitleRect();
    // Redraws before scanning, then accepts any title pixel within 30 of the colour, because glyph
    // edges are blended with the paper.
    const auto titleHas = [&](COLORREF cr) {
        fixture.Draw(canvas);
        for (int y = rcTitle.top; y < rcTitle.bottom; ++y)
            for (int x = rcTitle.left; x < rcTitle.right; ++x)
                if (DialogTestKit::Near(canvas.Pixel(x, y), cr, 30))
                    return true;
        return false;
    };
    // The order matters: over the control, then over the title, then pressed. Last, released and
    // disabled while still over the title, which gives frame 4 and the disabled colour.
    button.OnMouseMove(0, CPoint(15, 20));
    EXPECT_TRUE(titleHas(expected[0])) << "over the control";
    button.OnMouseMove(0, rcTitle.CenterPoint());
    EXPECT_TRUE(titleHas(expected[1])) << "over the title";
    button.OnLButtonDown(0, rcTitle.CenterPoint());
    EXPECT_TRUE(titleHas(expected[2])) << "pressed";
    button.OnLButtonUp(0, rcTitle.CenterPoint());
    button.SetDisable(TRUE);
    EXPECT_EQ(button.GetShownFrame(), 4);
    EXPECT_TRUE(titleHas(expected[3])) << "disabled";
}

TEST_F(HideButton, AttributesTakeColoursAndTheText)
{
    RoutingParent parent;
    CHideButton button(nullptr, &parent);
    // Colours can be given as decimal R,G,B: 10,20,30 reads back as 0xFF0A141E, with full alpha.
    EXPECT_EQ(button.SetAttribute(L"crhover", L"10,20,30", TRUE), S_FALSE);
    // crtip sets the colour GetTextColor reports, which is that of the always-shown text.
    EXPECT_EQ(button.SetAttribute(L"crtip", L"FF0000", TRUE), S_FALSE);
    EXPECT_EQ(button.SetAttribute(L"text", L"\x4ee3\x78bc", TRUE), S_FALSE);
    // href is a link-button attribute, and the hide button refuses it with E_FAIL.
    EXPECT_EQ(button.SetAttribute(L"href", L"https://example.com", TRUE), E_FAIL);
    EXPECT_EQ(button.GetTitleColor(1).GetValue(), 0xFF0A141Eu);
    EXPECT_EQ(button.GetTextColor().GetValue(), 0xFFFF0000u);
    EXPECT_EQ(button.GetText(), CString(L"\x4ee3\x78bc"));
    EXPECT_STREQ(button.GetClassName(), L"hidebtn");
}

TEST_F(LinkButton, ClickOpensOnlyWebAndMailAddresses)
{
    // In these cases, http or https in any letter case with a host and no space or quote is
    // opened, as is mailto. Empty, file, local paths, bare programs and script addresses are not.
    const struct { const wchar_t* lpszHref; bool bOpened; } cases[] = {
        { L"https://www.example.com.tw/help?id=1", true },
        { L"HTTP://example.com", true },
        { L"mailto:service@example.com.tw", true },
        { L"", false },
        { L"file:///C:/Windows/notepad.exe", false },
        { L"C:\\Windows\\notepad.exe", false },
        { L"calc.exe", false },
        { L"javascript:alert(1)", false },
        { L"https://example.com/a b", false },
        { L"https://", false },
        { L"https://example.com\" --flag", false },
    };
    for (const auto& c : cases) {
        // A fresh fixture for each address, so m_opened and the parent's codes start empty.
        LinkOnParent fixture;
        fixture.link.SetAttribute(L"href", c.lpszHref, TRUE);
        fixture.Click(fixture.OnTitle(), fixture.OnTitle());
        EXPECT_EQ(fixture.link.m_opened.size(), c.bOpened ? 1u : 0u) << CW2A(c.lpszHref);
        // The click is reported whether or not the address was opened.
        EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { DuiKit::kNotifyDown, DuiKit::kNotifyClick }))
            << CW2A(c.lpszHref);
        // State 1 because the mouse is still on the title after the release.
        EXPECT_EQ(fixture.link.GetButtonState(), 1);
    }
    // Refused addresses are written to dlg.log in the package folder, and one of them is searched
    // for there.
    const std::string strLog = TestFiles::ReadFile(DialogTestKit::PackageFolder() + L"dlg.log");
    EXPECT_NE(strLog.find("calc.exe"), std::string::npos) << "a refused address is logged";
}

TEST_F(LinkButton, PressOnTheTitleAndReleaseOutsideOpensNothing)
{
    LinkOnParent fixture;
    fixture.link.SetAttribute(L"href", L"https://example.com", TRUE);
    // The release at (400, 400) is off the title, so only the down is sent and the state drops to
    // 0.
    fixture.Click(fixture.OnTitle(), CPoint(400, 400));
    EXPECT_TRUE(fixture.link.m_opened.empty());
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { DuiKit::kNotifyDown }));
    EXPECT_EQ(fixture.link.GetButtonState(), 0);
    // A release on the title without a press on it is no click either.
    fixture.link.OnLButtonUp(0, fixture.OnTitle());
    EXPECT_TRUE(fixture.link.m_opened.empty());
}

TEST_F(LinkButton, StateFollowsTheMouseOverTheTitleOnly)
{
    LinkOnParent fixture;
    const CRect rcLink = fixture.link.GetLinkRect();
    // The link is left-aligned, so it starts at the control's left edge; middle alignment pushes
    // its top below 10.
    EXPECT_EQ(rcLink.left, 10);
    EXPECT_GT(rcLink.top, 10) << "the title is middle-aligned";
    EXPECT_TRUE(fixture.link.OnMouseMove(0, fixture.OnTitle()));
    EXPECT_EQ(fixture.link.GetButtonState(), 1);
    // (245, 12) is inside the control's right end but past the end of the title, so the state
    // drops to 0.
    EXPECT_TRUE(fixture.link.OnMouseMove(0, CPoint(245, 12)));
    EXPECT_EQ(fixture.link.GetButtonState(), 0) << "inside the control but beside the title";

    fixture.link.SetDisable(TRUE);
    // href is set after disabling, so the click below has an address it could open; it still opens
    // nothing and sends nothing.
    fixture.link.SetAttribute(L"href", L"https://example.com", TRUE);
    EXPECT_FALSE(fixture.link.OnMouseMove(0, fixture.OnTitle()));
    fixture.Click(fixture.OnTitle(), fixture.OnTitle());
    EXPECT_EQ(fixture.link.GetButtonState(), 0) << "a disabled link keeps frame 0";
    EXPECT_TRUE(fixture.link.m_opened.empty());
    EXPECT_TRUE(fixture.parent.m_messages.empty());
}

} // namespace
