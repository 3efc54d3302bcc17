/*
 * Tests of CDuiRadioButton that call its mouse, key, attribute and drawing methods directly, with
 * no message loop. The helpers build buttons of a named group in one row, click a button with a
 * down and an up at its centre, and read the checks of a list in order. DialogGroup puts three
 * buttons of one group into a dialog. The tests then check that checking one button clears the
 * other buttons of the same group and parent. Buttons of another group, of another parent, hidden
 * or disabled keep their check.
 */
#include "ButtonsTestPackage.h"
#include "framework/windows/CDlgBase.h"
#include "framework/controls/CDuiRadioButton.h"

namespace {

// This point lies past every button rect in this file, so a release there misses the button.
const CPoint kOutside(900, 900);

// A radio button of a group, placed in a row, added to its container.
CDuiRadioButton* AddRadio(CDuiObject* pParent, LPCTSTR lpszGroup, int nIndex)
{
    auto* pRadio = new CDuiRadioButton(nullptr, pParent);
    pRadio->SetAttribute(L"group", lpszGroup, TRUE);
    pRadio->SetAttribute(L"image", ButtonsTest::Picture(L"radio6.png"), TRUE);
    // Each button is 90 x 20, and the buttons step 100 apart: index 1 spans x 110 to 200, so the
    // centre of one button never falls on another.
    pRadio->SetRect(CRect(10 + 100 * nIndex, 10, 100 + 100 * nIndex, 30));
    return pRadio;
}

CPoint CenterOf(CDuiRadioButton* pRadio)
{
    return pRadio->GetRect().CenterPoint();
}

void Click(CDuiRadioButton* pRadio)
{
    // The down and the up are both inside the rect, so this counts as a full click; a release
    // elsewhere does not, as the checked-button test shows.
    pRadio->OnLButtonDown(0, CenterOf(pRadio));
    pRadio->OnLButtonUp(0, CenterOf(pRadio));
}

std::vector<BOOL> Checks(const std::vector<CDuiRadioButton*>& radios)
{
    std::vector<BOOL> checks;
    for (CDuiRadioButton* pRadio : radios)
        checks.push_back(pRadio->GetCheck());
    return checks;
}

// Radio buttons placed directly in a dialog.
struct DialogGroup
{
    // The dialog is declared before the vector, so it exists when the constructor adds the buttons
    // to it.
    CDlgBase dialog { 0 };
    std::vector<CDuiRadioButton*> radios;

    DialogGroup()
    {
        for (int i = 0; i < 3; ++i) {
            radios.push_back(AddRadio(&dialog, L"market", i));
            dialog.AddControl(radios.back());
        }
    }
};

} // namespace

typedef ButtonsTest RadioButton;

TEST_F(RadioButton, ClickingChecksExclusivelyWithinTheDialogGroup)
{
    DialogGroup group;
    // A fourth button, of group "period", is checked before the clicks; the clicks on "market"
    // must leave it checked.
    auto* pOther = AddRadio(&group.dialog, L"period", 3);
    group.dialog.AddControl(pOther);
    pOther->SetAttribute(L"check", L"true", TRUE);

    Click(group.radios[0]);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { TRUE, FALSE, FALSE }));
    Click(group.radios[2]);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { FALSE, FALSE, TRUE }));
    // After the same kind of click, the button that lost its check reads state 0 and the checked
    // one reads 4.
    EXPECT_EQ(group.radios[0]->GetButtonState(), 0);
    EXPECT_EQ(group.radios[2]->GetButtonState(), 4);
    EXPECT_TRUE(pOther->GetCheck()) << "another group is left alone";
}

TEST_F(RadioButton, GroupsOfTheSameNameInDifferentParentsDoNotMeet)
{
    // Both containers have the same rect, so their buttons share coordinates and only the parent
    // tells them apart; every group name is empty.
    CControlBase left(nullptr, nullptr), right(nullptr, nullptr);
    left.SetRect(CRect(0, 0, 400, 40));
    right.SetRect(CRect(0, 0, 400, 40));
    CDuiRadioButton* pLeft0 = AddRadio(&left, L"", 0);
    CDuiRadioButton* pLeft1 = AddRadio(&left, L"", 1);
    CDuiRadioButton* pRight0 = AddRadio(&right, L"", 0);
    left.AddControl(pLeft0);
    left.AddControl(pLeft1);
    right.AddControl(pRight0);
    Click(pRight0);
    Click(pLeft0);
    EXPECT_TRUE(pRight0->GetCheck());
    Click(pLeft1);
    // Clicking pLeft1 clears pLeft0, its sibling, but not pRight0 in the other parent.
    EXPECT_FALSE(pLeft0->GetCheck()) << "ungrouped buttons of one parent form one group";
    EXPECT_TRUE(pLeft1->GetCheck());
    EXPECT_TRUE(pRight0->GetCheck());
}

TEST_F(RadioButton, HiddenAndDisabledMembersKeepTheirCheck)
{
    DialogGroup group;
    group.radios[1]->SetAttribute(L"check", L"true", TRUE);
    // Button 1 is hidden while checked, so checking button 2 next must not clear it.
    group.radios[1]->SetVisible(FALSE);
    group.radios[2]->SetAttribute(L"check", L"true", TRUE);
    EXPECT_TRUE(group.radios[1]->GetCheck()) << "a hidden member is left alone";
    group.radios[2]->SetDisable(TRUE);
    EXPECT_EQ(group.radios[2]->GetButtonState(), 5);
    // Button 1 is hidden and button 2 disabled, so the click on button 0 clears neither of them
    // and all three end up checked.
    Click(group.radios[0]);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { TRUE, TRUE, TRUE }));
}

TEST_F(RadioButton, CheckAttributeClearsTheGroupInEitherDirection)
{
    DialogGroup group;
    // An empty value gives E_FAIL. A set check gives S_FALSE with TRUE as the last argument and
    // S_OK with FALSE; the FALSE call on button 1 clears button 0.
    EXPECT_EQ(group.radios[0]->SetAttribute(L"check", L"", TRUE), E_FAIL);
    EXPECT_EQ(group.radios[0]->SetAttribute(L"check", L"true", TRUE), S_FALSE);
    EXPECT_EQ(group.radios[1]->SetAttribute(L"check", L"true", FALSE), S_OK);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { FALSE, TRUE, FALSE }));

    group.radios[0]->SetAttribute(L"check", L"true", FALSE);
    group.radios[2]->SetAttribute(L"check", L"true", FALSE);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { FALSE, FALSE, TRUE }));
    // Unchecking a checked button clears the rest as well: none of the group stays checked.
    group.radios[2]->SetAttribute(L"check", L"no", FALSE);
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { FALSE, FALSE, FALSE }));

    // A disabled button stays unchecked, yet the call still returns S_OK.
    group.radios[1]->SetDisable(TRUE);
    EXPECT_EQ(group.radios[1]->SetAttribute(L"check", L"true", FALSE), S_OK) << "still reported as success";
    EXPECT_FALSE(group.radios[1]->GetCheck());
}

TEST_F(RadioButton, ClickOnACheckedButtonKeepsItCheckedAndStillSendsClick)
{
    TestParent parent;
    CDuiRadioButton radio(nullptr, &parent);
    radio.SetRect(CRect(10, 10, 100, 30));
    Click(&radio);
    Click(&radio);
    EXPECT_TRUE(radio.GetCheck());
    // Each click reports only code 2, and the second click leaves the check on.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT> { 2, 2 }));
    radio.OnLButtonDown(0, CPoint(20, 20));
    // A press inside and a release outside add no code, and the state stays at 2.
    radio.OnLButtonUp(0, kOutside);
    EXPECT_EQ(parent.Codes().size(), 2u) << "a release outside is no click";
    EXPECT_EQ(radio.GetButtonState(), 2);
}

TEST_F(RadioButton, SpaceOrShortcutSelectsAndReportsTheCheck)
{
    DialogGroup group;
    TestParent parent;
    CDuiRadioButton radio(nullptr, &parent);
    radio.SetRect(CRect(10, 10, 100, 30));
    // Space only acts once OnFocus has set the focus mark. A nonzero third argument is refused;
    // with 0 the key checks the button and sends one message.
    EXPECT_FALSE(radio.OnKeyDown(VK_SPACE, 1, 0)) << "no focus mark, no shortcut";
    radio.OnFocus(TRUE);
    EXPECT_TRUE(radio.HasFocusMark());
    EXPECT_FALSE(radio.OnKeyDown(VK_SPACE, 1, 0x10));
    EXPECT_TRUE(radio.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(radio.GetCheck());
    EXPECT_EQ(radio.GetButtonState(), 2);
    ASSERT_EQ(parent.m_messages.size(), 1u);
    EXPECT_EQ(parent.m_messages[0].uMsg, 4u);
    EXPECT_EQ(parent.m_messages[0].lParam, TRUE);

    group.radios[0]->SetAttribute(L"shortcut", L"CTRL+1", TRUE);
    group.radios[1]->SetAttribute(L"check", L"true", TRUE);
    // The shortcut checks button 0 and clears button 1, the same as a click does.
    EXPECT_TRUE(group.radios[0]->OnKeyDown('1', 1, 0x11));
    EXPECT_EQ(Checks(group.radios), (std::vector<BOOL> { TRUE, FALSE, FALSE }));
}

TEST_F(RadioButton, DisabledColumnsDrawTheTitleGreyOnlyWhenUnchecked)
{
    TestParent parent;
    CDuiRadioButton radio(nullptr, &parent);
    radio.SetAttribute(L"image", ButtonsTest::Picture(L"radio6.png"), TRUE);
    radio.SetAttribute(L"title", L"\x2588\x2588\x2588\x2588", TRUE);
    radio.SetAttribute(L"crtext", L"0,0,255", TRUE);
    radio.SetAttribute(L"fontwidth", L"20", TRUE);
    radio.SetRect(CRect(0, 0, 120, 30));
    MemoryTarget target(130, 40);
    const auto CountPixels = [&](COLORREF cr) {
        int nCount = 0;
        // Only x from 19 to 119 and y from 0 to 29 are counted, inside the 120 x 30 button; more
        // than 20 matches counts as drawn.
        for (int x = 19; x < 120; ++x) {
            for (int y = 0; y < 30; ++y)
                nCount += (target.Pixel(x, y) == cr) ? 1 : 0;
        }
        return nCount;
    };
    radio.SetDisable(TRUE);
    radio.Draw(target.DC(), CRect(0, 0, 130, 40));
    EXPECT_GT(CountPixels(RGB(128, 128, 128)), 20) << "frame 3: grey title";
    EXPECT_EQ(CountPixels(RGB(0, 0, 255)), 0);

    radio.SetDisable(FALSE);
    // The check is set while the button is enabled, because a disabled button refuses it; the
    // button is then disabled again and reads state 5.
    radio.SetAttribute(L"check", L"true", FALSE);
    radio.SetDisable(TRUE);
    EXPECT_EQ(radio.GetButtonState(), 5);
    radio.Draw(target.DC(), CRect(0, 0, 130, 40));
    EXPECT_GT(CountPixels(RGB(0, 0, 255)), 20) << "frame 5: title in the text colour";
}
