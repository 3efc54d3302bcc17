// The split toolbar in the main window: its buttons load their arrangement into the full
// layout, the selected button is kept per account in a file that is checked when read,
// the custom-view button waits for a custom view, reset asks first, the custom-view
// dialogs come and go with their handler, and the arrangement survives a restart.
#include "MainHandlerTestKit.h"
#include "TestFiles.h"
#include "app/CMainSplitLayout.h"
#include "app/CUseTime.h"
#include "app/handlers/CToolbarSplit.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>

using namespace MainHandlerTestKit;

namespace {

// All seven toolbar names in the order the skin lists them; Selected reports hits in this order,
// each with a trailing semicolon.
const wchar_t* const kSplitButtons[] = { L"toolbar.split.01", L"toolbar.split.02", L"toolbar.split.03",
    L"toolbar.split.04", L"toolbar.split.reset", L"toolbar.split.save", L"toolbar.split.custom" };

// Each test starts from a fresh program with USER and SYS cleared. Tests that loop over cases call
// StartProgram again, which stops the previous one first.
class SplitToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override { StartProgram(); }
    void TearDown() override { StopProgram(); }

    // The window is kept in m_pMain for the helpers; null when creation failed.
    TestMainDlg* Open(const wchar_t* pszTemplate = L"dlg_main")
    {
        m_pMain = OpenMainWindow(&m_useTime, pszTemplate);
        return m_pMain;
    }
    // Null on the no-layout template, which has no layout_full panel.
    CDuiPanel* FullLayout() { return dynamic_cast<CDuiPanel*>(Control(m_pMain, L"layout_full")); }
    CDuiButton* Button(const wchar_t* pszName) { return dynamic_cast<CDuiButton*>(Control(m_pMain, pszName)); }
    // The split buttons that are selected, by name.
    std::wstring Selected()
    {
        std::wstring strSelected;
        for (const wchar_t* pszName : kSplitButtons) {
            if (CDuiButton* pButton = Button(pszName); pButton && pButton->IsSelected())
                strSelected += std::wstring(pszName) + L";";
        }
        return strSelected;
    }
    // The selected split is kept per account as "<uid>_toolbar_split.json" in the screen folder.
    std::wstring SplitFile() const { return ScreenFolder() + kUid + L"_toolbar_split.json"; }
    // Clicks the button while the system box it opens is answered; returns the box's text.
    std::wstring ClickAnsweringSystemBox(const wchar_t* pszButton)
    {
        std::wstring strText;
        // The Responder exists before the click, because the click enters the box's modal loop and
        // returns only once the box is closed; the step runs from the timer inside that loop.
        Responder responder([&strText] {
            HWND hBox = FindSystemBox();
            if (!hBox)
                return false;
            strText = SystemBoxText(hBox);
            PressSystemBoxButton(hBox, IDOK);
            return true;
        });
        Click(m_pMain, Control(m_pMain, pszButton));
        // Waits 16000 ms, longer than the Responder's 15000 ms default, so a missing box ends
        // through its timeout and the check below reports it.
        PumpUntil([&responder] { return responder.Done(); }, 16000);
        EXPECT_FALSE(responder.TimedOut()) << "no box came";
        // Drains messages posted while the box closed, so the state the caller checks is settled.
        DialogTestKit::PumpQueued();
        return strText;
    }

    CUseTime m_useTime;
    TestMainDlg* m_pMain { nullptr };
};

} // namespace

TEST_F(SplitToolbarTest, SplitButtonLoadsItsArrangementAndIsTheOnlyOneSelected)
{
    ASSERT_NE(Open(), nullptr);
    CString strShown;
    // Order 2, 3, 1 makes every click a change. strShown starts empty, so the first expected log
    // is "save:layout_full=;load:layout_full=layout_split_02;" and the next begins
    // "save:layout_full=layout_split_02;".
    for (int n : { 2, 3, 1 }) {
        const std::wstring strButton = L"toolbar.split.0" + std::to_wstring(n);
        const std::wstring strXml = L"layout_split_0" + std::to_wstring(n);
        ClearModuleCalls();
        Click(m_pMain, Control(m_pMain, strButton.c_str()));
        CDuiPanel* pFull = FullLayout();
        ASSERT_NE(pFull, nullptr);
        EXPECT_EQ(std::wstring(pFull->GetXmlFile()), strXml);
        const std::wstring strMarker = L"split0" + std::to_wstring(n) + L".marker";
        EXPECT_NE(pFull->GetControl(CString(strMarker.c_str())), nullptr) << "the arrangement's content is missing";
        EXPECT_EQ(Selected(), strButton + L";");
        // The module keeps what was shown before and fills the new arrangement.
        EXPECT_EQ(ModuleCalls(), L"save:layout_full=" + std::wstring(strShown) + L";load:layout_full=" + strXml + L";");
        // The custom button keeps its custom skin through every split change.
        EXPECT_EQ(std::wstring(Button(L"toolbar.split.custom")->GetSkin()), L"IDB_SPLIT_CUSTOM");
        strShown = strXml.c_str();
    }
    SaveScreenshot(m_pMain->GetSafeHwnd(), L"mainhandler_split01");
}

TEST_F(SplitToolbarTest, FailedSplitShowsTheErrorAndKeepsTheSelection)
{
    struct Case
    {
        const wchar_t* pszTemplate;
        const wchar_t* pszButton;
        const char* pszWhat;
    };
    const Case cases[] = {
        { L"dlg_main", L"toolbar.split.04", "an arrangement the skin does not hold" },
        { L"dlg_main_no_layout", L"toolbar.split.02", "a main window without the full layout" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A fresh program per case, because each case opens a different template.
        StartProgram();
        ASSERT_NE(Open(c.pszTemplate), nullptr);
        // Selected directly, without a load, so a failed click must leave exactly this selection.
        Button(L"toolbar.split.03")->SetSelected(TRUE);
        EXPECT_EQ(ClickAnsweringSystemBox(c.pszButton), L"ERROR: load split page failed.");
        EXPECT_EQ(Selected(), L"toolbar.split.03;");
        // The no-layout template has no panel, so the check is skipped there; on dlg_main the
        // panel must still have no XML loaded.
        if (CDuiPanel* pFull = FullLayout()) {
            EXPECT_EQ(std::wstring(pFull->GetXmlFile()), L"") << "the full layout changed";
        }
    }
}

TEST_F(SplitToolbarTest, SplitStateFileIsReadOnlyWhenItNamesASplitButton)
{
    struct Case
    {
        const char* pszContent;   // null: no file
        bool bRead;
        const wchar_t* pszName;
    };
    // Only the rows naming 03 and 10 are read. A number, an array, the reset button, 11, a path, a
    // different key, truncated JSON, an empty file and a missing file are all refused.
    const Case cases[] = {
        { "{\"button_name\": \"toolbar.split.03\"}", true, L"toolbar.split.03" },
        { "{\n    \"button_name\": \"toolbar.split.10\"\n}", true, L"toolbar.split.10" },
        { "{\"button_name\": 3}", false, L"" },
        { "[\"toolbar.split.03\"]", false, L"" },
        { "{\"button_name\": \"toolbar.split.reset\"}", false, L"" },
        { "{\"button_name\": \"toolbar.split.11\"}", false, L"" },
        { "{\"button_name\": \"..\\\\..\\\\layout\"}", false, L"" },
        { "{\"name\": \"toolbar.split.03\"}", false, L"" },
        { "{\"button_name\": \"toolbar.split.03\"", false, L"" },
        { "", false, L"" },
        { nullptr, false, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszContent ? c.pszContent : "(no file)");
        ::DeleteFileW(SplitFile().c_str());
        // The folders are made first because StartProgram removed USER.
        if (c.pszContent) {
            ::CreateDirectoryW((ProgramFolder() + L"USER").c_str(), nullptr);
            ::CreateDirectoryW(ScreenFolder().c_str(), nullptr);
            TestFiles::WriteFile(SplitFile(), std::string(c.pszContent));
        }
        // Preset so a refused read can be told apart; the name is compared only on rows that are
        // read.
        CString strName = L"unchanged";
        EXPECT_EQ(CToolbarSplit::LoadSplitJson(strName), c.bRead);
        if (c.bRead) {
            EXPECT_EQ(std::wstring(strName), c.pszName);
        }
    }
}

TEST_F(SplitToolbarTest, SplitStateIsWrittenWholeOnlyForASplitButtonName)
{
    struct Case
    {
        const char* pszName;
        bool bWritten;
    };
    // Each row starts from a file that names "toolbar.split.02".
    const Case cases[] = {
        { "toolbar.split.07", true },
        { "", false },
        { "toolbar.split.reset", false },
        { "toolbar.split.7", false },
        { "..\\toolbar.split.07", false },
    };
    const std::string strEarlier = "{\n    \"button_name\": \"toolbar.split.02\"\n}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each row first writes 02 and checks the exact four-space layout, so a refused row must
        // leave that text byte for byte.
        ASSERT_TRUE(CToolbarSplit::SaveSplitJson("toolbar.split.02"));
        ASSERT_EQ(TestFiles::ReadFile(SplitFile()), strEarlier) << "written with four-space pretty printing";
        EXPECT_EQ(CToolbarSplit::SaveSplitJson(c.pszName), c.bWritten);
        const std::string strExpected = c.bWritten
            ? "{\n    \"button_name\": \"" + std::string(c.pszName) + "\"\n}"
            : strEarlier;
        EXPECT_EQ(TestFiles::ReadFile(SplitFile()), strExpected);
    }
    // Checked once after all rows: no .tmp file may remain in the screen folder.
    EXPECT_TRUE(TestFiles::ListFiles(ScreenFolder() + L"*.tmp").empty()) << "a temporary file was left behind";
}

TEST_F(SplitToolbarTest, SavingWithNoSelectedButtonKeepsTheEarlierFile)
{
    ASSERT_NE(Open(), nullptr);
    CControlBase* pToolbar = Control(m_pMain, L"toolbar.split");
    Click(m_pMain, Control(m_pMain, L"toolbar.split.02"));
    // Saves whatever split button is selected in the toolbar; after the click that is 02.
    EXPECT_TRUE(CToolbarSplit::SaveSelectedSplit(pToolbar));
    EXPECT_NE(TestFiles::ReadFile(SplitFile()).find("\"toolbar.split.02\""), std::string::npos);

    Button(L"toolbar.split.02")->SetSelected(FALSE);
    // With no button selected the save is refused and the file still names 02.
    EXPECT_FALSE(CToolbarSplit::SaveSelectedSplit(pToolbar));
    EXPECT_NE(TestFiles::ReadFile(SplitFile()).find("\"toolbar.split.02\""), std::string::npos);
}

TEST_F(SplitToolbarTest, CustomButtonIsEnabledByACustomViewFileNumberedOneToFive)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<std::pair<int, std::string>> files;
        bool bEnabled;
    };
    const std::string strView = "{\"splitXml\": \"layout_split_02\", \"tabs\": []}";
    // Row three is enabled by the fifth file even though files 1 to 4 are each unreadable in a
    // different way; row four shows file 6 is never read.
    const Case cases[] = {
        { "no custom view", {}, false },
        { "the first of five", { { 1, strView } }, true },
        { "the fifth, after unreadable ones",
            { { 1, "not json" }, { 2, "[{\"splitXml\": \"x\"}]" }, { 3, "{\"tabs\": []}" }, { 4, "{\"splitXml\": 4}" },
                { 5, strView } },
            true },
        { "a sixth is never looked at", { { 6, strView } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Restarting clears USER, so each row sees only its own custom-view files.
        StartProgram();
        ::CreateDirectoryW((ProgramFolder() + L"USER").c_str(), nullptr);
        ::CreateDirectoryW(ScreenFolder().c_str(), nullptr);
        // The files are written before Open because the button's state is set when the window
        // opens.
        for (const auto& file : c.files)
            TestFiles::WriteFile(ScreenFolder() + kUid + L"_custom_" + std::to_wstring(file.first) + L".json", file.second);
        ASSERT_NE(Open(), nullptr);
        CDuiButton* pCustom = Button(L"toolbar.split.custom");
        ASSERT_NE(pCustom, nullptr);
        EXPECT_EQ(!pCustom->GetDisable(), c.bEnabled);
        // The tooltip appears only together with the enabled state.
        EXPECT_EQ(std::wstring(pCustom->GetTooltip()), c.bEnabled ? L"自訂模式" : L"");
    }
}

TEST_F(SplitToolbarTest, ResetAsksFirstAndOnlyOkLaysTheSplittersOutAgain)
{
    ASSERT_NE(Open(), nullptr);
    Click(m_pMain, Control(m_pMain, L"toolbar.split.02"));
    auto* pLayout = dynamic_cast<CDuiLayout*>(Control(m_pMain, L"split02.layout"));
    ASSERT_NE(pLayout, nullptr);
    // SplitXml(2) sets the left pane to 200, so that is the defined width.
    const int nDefined = pLayout->GetDiv(0)->pControl->GetRect().Width();
    ASSERT_EQ(nDefined, 200);

    struct Case
    {
        const wchar_t* pszAnswer;
        int nWidthAfter;
    };
    // Cancel must leave the dragged 350; OK must bring back 200.
    const Case cases[] = { { L"button.cancel", 350 }, { L"button.ok", nDefined } };
    for (const Case& c : cases) {
        // Each row drags the pane to 350 first, so the reset has something to undo.
        pLayout->SetDivPos(0, 350);
        ASSERT_EQ(pLayout->GetDiv(0)->pControl->GetRect().Width(), 350);
        std::wstring strText;
        const std::wstring strAnswer = c.pszAnswer;
        // strAnswer is captured by value for the step that runs later from the timer.
        Responder responder([&strText, strAnswer] {
            CDlgBase* pBox = FindFrameworkBox();
            if (!pBox)
                return false;
            strText = FrameworkBoxText(pBox);
            PressFrameworkBoxButton(pBox, strAnswer.c_str());
            return true;
        });
        Click(m_pMain, Control(m_pMain, L"toolbar.split.reset"));
        PumpUntil([&responder] { return responder.Done(); }, 16000);
        DialogTestKit::PumpQueued();
        EXPECT_FALSE(responder.TimedOut());
        // The same question appears in both rows, so the box came before the answer was chosen.
        EXPECT_EQ(strText, L"還原預設視窗大小");
        EXPECT_EQ(pLayout->GetDiv(0)->pControl->GetRect().Width(), c.nWidthAfter) << std::wstring(c.pszAnswer);
    }
}

TEST_F(SplitToolbarTest, CustomViewDialogsOpenModalAndTheSaveHandlerGoesWithItsDialog)
{
    ::CreateDirectoryW((ProgramFolder() + L"USER").c_str(), nullptr);
    ::CreateDirectoryW(ScreenFolder().c_str(), nullptr);
    // One readable custom view enables the custom button, so both dialogs can be opened.
    TestFiles::WriteFile(ScreenFolder() + kUid + L"_custom_1.json", std::string("{\"splitXml\": \"layout_split_01\"}"));
    ASSERT_NE(Open(), nullptr);
    struct Case
    {
        const wchar_t* pszButton;
        const wchar_t* pszDialog;
        bool bSaveHandler;   // the module's save handler served the dialog
    };
    // Save opens its dialog through the module's save handler; the custom button's load dialog
    // reaches the module not at all.
    const Case cases[] = {
        { L"toolbar.split.save", L"dlg_saveCustomView", true },
        { L"toolbar.split.custom", L"dlg_loadCustomView", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.pszButton));
        ClearModuleCalls();
        bool bSeen = false;
        const CString strDialog = c.pszDialog;
        Responder responder([&bSeen, strDialog] {
            CDlgBase* pDialog = DuiSystem::Instance()->FindDuiDialogByXml(strDialog);
            if (!pDialog || !::IsWindowVisible(pDialog->GetSafeHwnd()))
                return false;
            bSeen = true;
            // Cancel is pressed for real inside the dialog's modal loop.
            Press(ScreenCenter(pDialog, pDialog->GetControl(CString(L"button.cancel"))));
            return true;
        });
        Click(m_pMain, Control(m_pMain, c.pszButton));
        PumpUntil([&responder] { return responder.Done(); }, 16000);
        DialogTestKit::PumpQueued();
        EXPECT_TRUE(bSeen) << "the dialog did not open";
        // After closing, the dialog must also be gone from the framework's registry.
        EXPECT_EQ(DuiSystem::Instance()->FindDuiDialogByXml(strDialog), nullptr) << "the dialog stayed registered";
        const std::wstring strCalls = ModuleCalls();
        const std::wstring strDeleted = L"save-view-handler-deleted;";
        if (c.bSaveHandler) {
            // The log must start with the handler's init, end with its deletion, and hold the
            // deletion only once.
            EXPECT_EQ(strCalls.find(L"save-view-handler-init;"), 0u) << "the handler was not started";
            ASSERT_GE(strCalls.size(), strDeleted.size());
            EXPECT_EQ(strCalls.substr(strCalls.size() - strDeleted.size()), strDeleted)
                << "the handler outlived its dialog";
            EXPECT_EQ(strCalls.find(strDeleted), strCalls.rfind(strDeleted)) << "the handler was deleted twice";
        } else {
            EXPECT_EQ(strCalls, L"");
        }
    }
}

TEST_F(SplitToolbarTest, SavedSplitComesBackAfterARestartInEachViewMode)
{
    struct Case
    {
        const char* pszWhat;
        const wchar_t* pszSaved;   // the button clicked before the restart; null: none saved
        int nMode;
        const wchar_t* pszShown;   // the arrangement after the restart
        const wchar_t* pszSkin;    // the single-line split button's skin after the restart
    };
    // Mode 0 and 2 keep the STYLE01 skin, mode 1 shows STYLE02, and lite mode loads no
    // arrangement.
    const Case cases[] = {
        { "normal mode", L"toolbar.split.03", 0, L"layout_split_03", L"IDB_PC_NAVI_ICON_STYLE01" },
        { "single-line mode", L"toolbar.split.02", 1, L"layout_split_02", L"IDB_PC_NAVI_ICON_STYLE02" },
        { "nothing saved", nullptr, 0, L"layout_split_01", L"IDB_PC_NAVI_ICON_STYLE01" },
        { "lite mode leaves the full layout alone", L"toolbar.split.03", 2, L"", L"IDB_PC_NAVI_ICON_STYLE01" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        StartProgram();
        ASSERT_NE(Open(), nullptr);
        if (c.pszSaved) {
            // The click loads the arrangement; the log is cleared after it, so only Save's own
            // call is checked.
            Click(m_pMain, Control(m_pMain, c.pszSaved));
            ClearModuleCalls();
            CMainSplitLayout::Save(m_pMain);
            // substr(14) drops "toolbar.split.", so "toolbar.split.03" expects
            // "save:layout_full=layout_split_03;".
            EXPECT_EQ(ModuleCalls(), L"save:layout_full=layout_split_" + std::wstring(c.pszSaved).substr(14) + L";");
        }
        // Restart keeping USER and SYS, so what Save stored is there for Restore.
        StartProgram(true);
        ASSERT_NE(Open(), nullptr);
        CMainSplitLayout::Restore(m_pMain, c.nMode);
        DialogTestKit::PumpQueued();
        EXPECT_EQ(std::wstring(FullLayout()->GetXmlFile()), c.pszShown);
        auto* pSplitButton = dynamic_cast<CControlBaseFont*>(Control(m_pMain, L"dlg.split.btn"));
        EXPECT_EQ(std::wstring(pSplitButton->GetSkin()), c.pszSkin);
        // Restore must not leave a handler of its own on the panel.
        EXPECT_EQ(FullLayout()->GetDuiHandler(), nullptr) << "a short-lived split handler stayed on the panel";
    }
}

// A split run from the menu goes through a short-lived handler of the full layout: the
// panel's own handler is told it is displaced meanwhile and gets the panel back after.
TEST_F(SplitToolbarTest, ASplitRunOnThePanelGivesItBackItsOwnHandler)
{
    ASSERT_NE(nullptr, Open());
    CDuiPanel* pFull = FullLayout();
    ASSERT_NE(nullptr, pFull);
    // Stands in as the panel's own handler, the one a split run must give back.
    auto* pOwn = new CDuiHandler;
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pFull, pOwn, CString(), FALSE));
    EXPECT_EQ(TRUE, CToolbarSplit::RunOnPanel(pFull, 0, L"toolbar.split.02"));
    EXPECT_EQ(pFull->GetDuiHandler(), pOwn) << "the panel lost its handler";
    EXPECT_EQ(pOwn->GetDuiObject(), pFull);
}
