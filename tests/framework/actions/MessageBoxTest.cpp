// The framework's message box: which button group and icon a style shows, the values the
// box is filled with, and modal runs answered by an end request or by a click on a button.
#include "ActionTestSupport.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/DuiMessageBox.h"
#include "platform/CW2A.h"

namespace {

// Aliased so the tests report under the DuiMsgBox name while using the ActionTest fixture.
typedef ActionTest DuiMsgBox;

// The names of the groups shown ("1") in the recorded values.
std::vector<CString> ShownGroups(const std::vector<ActionDialog::Value>& values)
{
    std::vector<CString> shown;
    for (const ActionDialog::Value& value : values) {
        // Find returning 0 means the name starts with the group prefix.
        if (value.strName.Find(L"msgbox.type.") == 0 && value.strAttribute == L"show" && value.strValue == L"1")
            shown.push_back(value.strName);
    }
    return shown;
}

// Clicks a button of the open box from inside its modal loop, as the user would: a press
// and a release over the button, sent to the box's window. A box that a click left standing
// is clicked again a second later: a deactivation that the display delivers between the
// press and the release cancels the press, as it does on Windows, and a user clicks again.
struct ScriptedClick
{
    // The name of the button to click, looked up in the box.
    CString strButton;
    // Counts timer ticks only while the box's window exists.
    int nTicks { 0 };
    int nClicks { 0 };
    // With nTicks, this spaces repeated clicks kTicksBeforeAnotherClick apart.
    int nTickOfLastClick { 0 };
    bool bClicked { false };
    // Filled once, at the first click, so later clicks cannot change what the test compares.
    std::vector<CString> visibleGroups;    // when the first click came
};
// Global because a TIMERPROC carries no user data. Each case resets it.
ScriptedClick g_click;

// 20 ticks of 50 ms is one second between clicks.
const int kTicksBeforeAnotherClick = 20;    // of 50 ms
// 200 ticks is ten seconds before the box is ended with 99, an answer no case expects.
const int kTicksBeforeGivingUp = 200;

void CALLBACK ClickWhenTheBoxIsUp(HWND, UINT, UINT_PTR, DWORD)
{
    // The box is found by its template file, not by a name.
    CDlgBase* pBox = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_msgbox.xml");
    if (!pBox || !::IsWindow(pBox->GetSafeHwnd()))
        return;
    // Ticks before the window exists are not counted, so the limit runs from when the box came up.
    if (++g_click.nTicks > kTicksBeforeGivingUp) {
        pBox->PostMessage(WM_USER + 5, 99, 0);   // never answered: end it and let the test say so
        return;
    }
    CControlBase* pButton = pBox->GetControl(g_click.strButton);
    // Clicked once the box stands on the screen, as a user sees it.
    if (!pButton || !::IsWindowVisible(pBox->GetSafeHwnd()))
        return;
    // Within a second of the last click, this waits rather than piling on more clicks.
    if (g_click.bClicked && g_click.nTicks - g_click.nTickOfLastClick < kTicksBeforeAnotherClick)
        return;
    if (!g_click.bClicked) {
        // Checks groups 0 to 9, the range SetMessageBoxValues fills.
        for (UINT n = 0; n < 10; ++n) {
            CString strGroup;
            strGroup.Format(L"msgbox.type.%u", n);
            CControlBase* pGroup = pBox->GetControl(strGroup);
            if (pGroup && pGroup->IsControlVisible())
                g_click.visibleGroups.push_back(strGroup);
        }
    }
    // The button's rectangle is taken as coordinates in the box's window, and its center is where
    // the click lands.
    const CPoint point = pButton->GetRect().CenterPoint();
    const LPARAM lPoint = MAKELPARAM(point.x, point.y);
    // The move first puts the pointer over the button, as a real click would.
    pBox->PostMessage(WM_MOUSEMOVE, 0, lPoint);
    pBox->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    pBox->PostMessage(WM_LBUTTONUP, 0, lPoint);
    g_click.bClicked = true;
    g_click.nTickOfLastClick = g_click.nTicks;
    ++g_click.nClicks;
}

CString ValueOf(const std::vector<ActionDialog::Value>& values, const CString& strName, const CString& strAttribute)
{
    for (const ActionDialog::Value& value : values) {
        if (value.strName == strName && value.strAttribute == strAttribute)
            return value.strValue;
    }
    return L"<none>";
}

} // namespace

// The cases show the low digit of the style choosing msgbox.type.N, with no group shown when it is
// above 9 (0x2A, 0x1F). The high digit chooses the icon: 1 error, 2 question, 3 warn, 4 info, and
// 0 or 5 check.
TEST_F(DuiMsgBox, StyleShowsOneButtonGroupAndChoosesTheIcon)
{
    struct Case
    {
        UINT uStyle;
        std::vector<CString> shown;
        const wchar_t* pszIcon;
    } cases[] = {
        { 0x24, { L"msgbox.type.4" }, L"skin:IDB_ICON_QUESTION" },
        { 0x00, { L"msgbox.type.0" }, L"skin:IDB_ICON_CHECK" },
        { 0x41, { L"msgbox.type.1" }, L"skin:IDB_ICON_INFO" },
        { 0x33, { L"msgbox.type.3" }, L"skin:IDB_ICON_WARN" },
        { 0x19, { L"msgbox.type.9" }, L"skin:IDB_ICON_ERROR" },
        { 0x50, { L"msgbox.type.0" }, L"skin:IDB_ICON_CHECK" },
        { 0x2A, {}, L"skin:IDB_ICON_QUESTION" },
        { 0x1F, {}, L"skin:IDB_ICON_ERROR" },
    };
    for (const Case& c : cases) {
        // Built directly, with no window and no builder, so only the recorded values are looked
        // at.
        ActionDialog dialog(102, nullptr, nullptr);
        SetMessageBoxValues(&dialog, L"text", nullptr, c.uStyle, 0, 0);
        const std::vector<ActionDialog::Value> values = dialog.GetValues();
        EXPECT_EQ(ShownGroups(values), c.shown) << "style " << c.uStyle;
        EXPECT_EQ(ValueOf(values, L"msgbox.icon", L"image"), c.pszIcon) << "style " << c.uStyle;
        // GetMessageBoxIcon must agree with the icon that SetMessageBoxValues recorded.
        EXPECT_EQ(GetMessageBoxIcon(c.uStyle), c.pszIcon);
    }
}

TEST_F(DuiMsgBox, FillsTextCaptionGroupsIconAndSizeInOrder)
{
    ActionDialog dialog(102, nullptr, nullptr);
    // An empty but non-null caption, style 0x21 (group 1, question icon), width 420 and height 0.
    SetMessageBoxValues(&dialog, L"\u78BA\u5B9A\u522A\u9664\uFF1F", L"", 0x21, 420, 0);
    std::vector<CString> recorded;
    for (const ActionDialog::Value& value : dialog.GetValues())
        recorded.push_back(value.strName + L"/" + value.strAttribute + L"=" + value.strValue);
    // The expected order is text, caption, all ten groups, icon, then size under an empty control
    // name.
    const std::vector<CString> expected = {
        L"msgbox.text/title=\u78BA\u5B9A\u522A\u9664\uFF1F",
        L"msgbox.title/title=",
        L"msgbox.type.0/show=0",
        L"msgbox.type.1/show=1",
        L"msgbox.type.2/show=0",
        L"msgbox.type.3/show=0",
        L"msgbox.type.4/show=0",
        L"msgbox.type.5/show=0",
        L"msgbox.type.6/show=0",
        L"msgbox.type.7/show=0",
        L"msgbox.type.8/show=0",
        L"msgbox.type.9/show=0",
        L"msgbox.icon/image=skin:IDB_ICON_QUESTION",
        L"/width=420",
    };
    EXPECT_EQ(recorded, expected) << "an empty caption is a caption; a height of 0 keeps the template's";

    ActionDialog noCaption(102, nullptr, nullptr);
    // A null caption and a width of 0 record nothing, while the negative height is still recorded.
    SetMessageBoxValues(&noCaption, L"text", nullptr, 0, 0, -5);
    EXPECT_EQ(ValueOf(noCaption.GetValues(), L"msgbox.title", L"title"), L"<none>") << "no caption keeps the template's";
    EXPECT_EQ(ValueOf(noCaption.GetValues(), CString(), L"width"), L"<none>");
    EXPECT_EQ(ValueOf(noCaption.GetValues(), CString(), L"height"), L"-5");
}

TEST_F(DuiMsgBox, RunsModallyReturnsTheAnswerAndLeavesNoDialog)
{
    // Each answer comes back unchanged, and the box is made once and deleted once.
    for (int nAnswer : { 1, 2, 6, 7 }) {
        m_builder.m_nAnswer = nAnswer;
        // Reset every round, because the builder's counters and list span the whole loop.
        m_builder.m_nDeleted = 0;
        m_builder.m_created.clear();
        EXPECT_EQ(DuiMessageBox(nullptr, L"Proceed?", L"Notice", MB_YESNO | MB_ICONQUESTION), nAnswer);
        ASSERT_EQ(m_builder.m_created.size(), 1u);
        EXPECT_EQ(m_builder.m_nDeleted, 1) << "the box outlived its answer";
        EXPECT_EQ(DialogCount(), 0);
    }
    // The template is the file named by the "dlg_msgbox" resource.
    EXPECT_EQ(m_builder.m_strXmlFileAtInit, L"acttest_pkg\\dlg_msgbox.xml") << "not the skin's \"dlg_msgbox\"";
    const std::vector<ActionDialog::Value>& values = m_builder.m_valuesAtInit;
    EXPECT_EQ(ValueOf(values, L"msgbox.text", L"title"), L"Proceed?") << "the values must be in place when the window is built";
    EXPECT_EQ(ValueOf(values, L"msgbox.title", L"title"), L"Notice");
    EXPECT_EQ(ShownGroups(values), std::vector<CString>({ L"msgbox.type.4" }));
    EXPECT_EQ(ValueOf(values, L"msgbox.icon", L"image"), L"skin:IDB_ICON_QUESTION");
}

TEST_F(DuiMsgBox, WithoutTheTemplateThereIsNoBox)
{
    DuiSystem::Release();
    // A system on a package that was never written, so no box template is found.
    m_pSystem = new DuiSystem(nullptr, nullptr, 1028, L"acttest_no_pkg\\xml\\resource.xml", 1116, 102, CString());
    // 0 is returned without the builder ever being asked.
    EXPECT_EQ(DuiMessageBox(nullptr, L"text", nullptr, 0), 0);
    EXPECT_TRUE(m_builder.m_created.empty());
    EXPECT_EQ(DialogCount(), 0);
}

TEST_F(DuiMsgBox, ClickOnAButtonOfTheShownGroupIsTheAnswer)
{
    struct Case
    {
        UINT uStyle;
        const wchar_t* pszButton;
        int nAnswer;
    } cases[] = {
        { MB_YESNO | MB_ICONQUESTION, L"button.yes", IDYES },
        { MB_YESNO | MB_ICONQUESTION, L"button.no", IDNO },
        { MB_OKCANCEL, L"button.cancel", IDCANCEL },
    };
    for (const Case& c : cases) {
        // Reset so a click count or group list from the previous case cannot leak in.
        g_click = ScriptedClick();
        g_click.strButton = c.pszButton;
        // A thread timer with no window fires from the modal loop's message pump on this thread.
        const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 50, ClickWhenTheBoxIsUp);
        const int nResult = DuiMessageBox(nullptr, L"Proceed?", L"Notice", c.uStyle);
        ::KillTimer(nullptr, uTimer);
        EXPECT_TRUE(g_click.bClicked) << CW2A(c.pszButton).m_psz << " was not found in the box";
        EXPECT_EQ(nResult, c.nAnswer) << CW2A(c.pszButton).m_psz << ", clicked " << g_click.nClicks << " time(s)";
        CString strShown;
        // The expected group comes from the style's low digit, for example MB_OKCANCEL gives
        // msgbox.type.1.
        strShown.Format(L"msgbox.type.%u", c.uStyle & 0x0F);
        EXPECT_EQ(g_click.visibleGroups, std::vector<CString>({ strShown }));
        EXPECT_EQ(DialogCount(), 0);
    }
}
