// The agreement note: the accept button waits for the end of a long note, comes at once
// for a short one, and acceptance is recorded with its time.
#include "StartupTestKit.h"
#include "ServiceTestSupport.h"
#include "app/handlers/CDuiHandlerLicense.h"
#include "framework/controls/CDuiText.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include "service/CTextCodec.h"
#include <gtest/gtest.h>

using namespace StartupTestKit;

namespace {

// Looked up again on each call, so it returns null whenever no dialog built from "dlg_license" is
// open; every helper below goes through it.
CDlgBase* LicenseDialog()
{
    return DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_license");
}

// Null while the dialog is not up; script actions dereference it only after a condition has
// already seen the dialog.
CControlBase* Accept()
{
    CDlgBase* pDialog = LicenseDialog();
    return pDialog ? pDialog->GetControl(L"license.ok") : nullptr;
}

// The dynamic_cast gives null if "license.note" is missing or is not a CDuiText, so the first
// condition below treats either case as "not up yet".
CDuiText* NoteText()
{
    CDlgBase* pDialog = LicenseDialog();
    return pDialog ? dynamic_cast<CDuiText*>(pDialog->GetControl(L"license.note")) : nullptr;
}

// Reads one [VerInfo] key of USER\UPDATE\UpdateNote.ini under the program folder. "<missing>"
// comes back when the key or the file is absent, and the tests compare against it to show that
// nothing was written.
CStringW UpdateNoteValue(const wchar_t* pszKey)
{
    wchar_t szValue[512] = {};
    ::GetPrivateProfileStringW(L"VerInfo", pszKey, L"<missing>", szValue, 512,
        (ProgramFolder() + L"USER\\UPDATE\\UpdateNote.ini").c_str());
    return szValue;
}

// Hears the ticks of the note's check timer: a named timer's ticks reach every handler.
class CheckTickCounter : public CDuiHandler
{
public:
    // Matches by timer name and ignores the ID, so other named timers, whose ticks also reach this
    // handler, are not counted.
    void OnTimer(UINT /*uTimerID*/, CString strTimerName) override
    {
        if (strTimerName == L"CDuiHandlerLicense")
            ++m_nTicks;
    }
    // Only grows; the first test compares it with the count seen when the note was first laid out.
    int m_nTicks { 0 };
};

class LicenseDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pSystem = StartFramework(); }
    void TearDown() override
    {
        StopFramework();
        ResetServiceState();
    }
    // The service information the update dialog would have fetched before.
    void FetchServiceInfo(const std::string& strPrefix)
    {
        // The folder is reset before the service state and the info call, so the info request runs
        // against this prefix. ASSERT_TRUE in a void helper returns only from the helper, and the
        // calling test carries on.
        ResetProgramFolder(strPrefix);
        ResetServiceState();
        CStringW strCode;
        // On failure, the code the call filled in is printed as UTF-8.
        ASSERT_TRUE(QRNGetInfo(strCode)) << CTextCodec::ToUtf8(strCode);
    }
    DuiSystem* m_pSystem { nullptr };
};

} // namespace

TEST_F(LicenseDialogTest, LongNoteEnablesAcceptOnlyAtItsEnd)
{
    // The "/longnote" segment selects a note long enough to need scrolling.
    FetchServiceInfo(StandIn::UniqueTag("license-long") + "/longnote");
    bool bEnabledBeforeEnd = false;
    bool bDisabledAtFirst = false;
    auto* pTicks = new CheckTickCounter;   // DuiSystem owns it
    m_pSystem->AddDuiHandler(pTicks);
    // -1 means "not yet recorded". The first poll that finds the note laid out stores the tick
    // count once.
    int nTicksWhenShown = -1;
    auto settled = PictureSettled(&LicenseDialog);
    Script script;
    script.Then("the note is up and laid out", [&] {
                // A page range of zero or less means the note is not laid out yet or needs no
                // scrolling, so the step keeps waiting.
                if (!NoteText() || !NoteText()->GetScrollBar() || NoteText()->GetScrollBar()->GetScrollPageRange() <= 0)
                    return false;
                if (nTicksWhenShown < 0)
                    nTicksWhenShown = pTicks->m_nTicks;
                // Two checks of the note have come and gone, and the picture is on the screen.
                return pTicks->m_nTicks >= nTicksWhenShown + 2 && settled();
            },
            [&] {
                // Sampled only after two check ticks and a settled picture, so the handler had a
                // chance to enable the button too early.
                bDisabledAtFirst = Accept()->GetDisable() != FALSE;
                SaveScreenshot(LicenseDialog(), L"startup_license");
            })
        .Then("the note is scrolled to its end", [&] {
                CDuiScrollVertical* pScroll = NoteText()->GetScrollBar();
                // Once the position reaches the maximum the step is done. Before that, each poll
                // records whether accept was already enabled, then scrolls one notch down with a
                // negative WHEEL_DELTA, within a 60000 limit.
                if (pScroll->GetScrollCurrentPos() >= pScroll->GetScrollMaxRange())
                    return true;
                if (!Accept()->GetDisable())
                    bEnabledBeforeEnd = true;
                WheelAt(LicenseDialog(), NoteText(), -WHEEL_DELTA);
                return false;
            }, [] {}, 60000)
        .Then("accept is enabled", [] { return !Accept()->GetDisable(); }, [] {
                // Back up a little: the button stays enabled.
                WheelAt(LicenseDialog(), NoteText(), WHEEL_DELTA);
            })
        .Then("accept is clicked", [] { return NoteText()->GetScrollBar()->GetScrollCurrentPos() <
                                                NoteText()->GetScrollBar()->GetScrollMaxRange(); },
            [] { ClickControl(LicenseDialog(), Accept()); });
    script.Start();
    // The script was started first, so its steps drive the dialog while RunDialog runs it; 1 is
    // the result of accepting.
    const int nResult = RunDialog(L"dlg_license", new CDuiHandlerLicense);
    EXPECT_EQ("", script.Failure());
    EXPECT_EQ(1, nResult);
    EXPECT_TRUE(bDisabledAtFirst) << "accept was enabled before the note was read";
    EXPECT_FALSE(bEnabledBeforeEnd) << "accept was enabled before the end of the note";
    // The acceptance shows as licenseCheck "1", and Evidence must begin with the fixed phrase,
    // because Find returns 0 only for a match at the start.
    EXPECT_STREQ(L"1", UpdateNoteValue(L"licenseCheck").GetString());
    EXPECT_EQ(0, UpdateNoteValue(L"Evidence").Find(L"同意風險預告書的時間 "));
}

TEST_F(LicenseDialogTest, ShortNoteIsAcceptedAtOnceAndExitAsksFirst)
{
    FetchServiceInfo(StandIn::UniqueTag("license-short"));
    // An empty disclaimer would make the shown-text comparison below prove nothing.
    ASSERT_FALSE(QRN::g_qrnInfo.disclaimerContent.IsEmpty());
    Script script;
    // The 3000 limit requires accept to be enabled soon after the dialog appears, with no
    // scrolling at all.
    script.Then("accept is enabled for a note that fits", [] { return Accept() && !Accept()->GetDisable(); },
            [] { ClickControl(LicenseDialog(), LicenseDialog()->GetControl(L"license.exit")); }, 3000)
        .AnswerBox(L"確認是否要離開程式", L"button.cancel")
        .Then("the note shows the service's disclaimer", [] { return NoteText() != nullptr; }, [] {
                EXPECT_STREQ(QRN::g_qrnInfo.disclaimerContent.GetString(), NoteText()->GetTitle().GetString());
                ClickControl(LicenseDialog(), Accept());
            });
    script.Start();
    const int nResult = RunDialog(L"dlg_license", new CDuiHandlerLicense);
    EXPECT_EQ("", script.Failure());
    EXPECT_EQ(1, nResult) << "Cancel must keep the note open";
    EXPECT_STREQ(L"1", UpdateNoteValue(L"licenseCheck").GetString());

    // A new folder, so the acceptance stored by the first run cannot leak into the exit run.
    ResetProgramFolder(StandIn::UniqueTag("license-exit"));
    Script leave;
    leave.Then("the note is up", [] { return Accept() != nullptr; },
             [] { ClickControl(LicenseDialog(), LicenseDialog()->GetControl(L"license.exit")); })
        .AnswerBox(L"確認是否要離開程式", L"button.ok");
    leave.Start();
    // Confirming exit ends the dialog with 7, and nothing is recorded.
    EXPECT_EQ(7, RunDialog(L"dlg_license", new CDuiHandlerLicense));
    EXPECT_EQ("", leave.Failure());
    EXPECT_STREQ(L"<missing>", UpdateNoteValue(L"licenseCheck").GetString());
}
