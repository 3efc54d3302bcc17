// The custom-view dialogs with the staged quote module's handlers: saving writes the chosen
// slot with the main window's arrangement and its panes' tabs; loading lists the saved
// slots and puts a chosen view back into the main window; files of the wrong shape are not
// offered.
#include "SplitTabsTestKit.h"
#include "TestFiles.h"
#include "app/CZeloApp.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <rapidjson/document.h>

using namespace SplitTabsTestKit;
using DialogTestKit::Pump;

namespace {

// Fixture that holds at most one custom-view dialog at a time in m_pDialog. Every helper below
// apart from the two Open functions assumes that a dialog is open.
class CustomViewTest : public SplitTabsFixture
{
protected:
    void TearDown() override
    {
        // The dialog is removed first, while the main window it was created over still exists.
        // Only then does the base TearDown close the main window.
        CloseDialog();
        SplitTabsFixture::TearDown();
    }

    // The dialogs open modeless here, over the main window, so that the test can click in them.
    CDlgBase* OpenSaveDialog()
    {
        m_pDialog = DuiSystem::CreateDuiDialog(L"dlg_saveCustomView", S().MainWindow(), CString(), FALSE,
            CZeloApp::DialogTemplateId, TRUE);
        if (!m_pDialog)
            return nullptr;
        // The save dialog's handler is fetched from the quote module by name. If that fails,
        // m_pDialog is already set and the function returns null, so TearDown still removes the
        // dialog.
        CDuiHandler* pHandler = S().Quote().GetPanelHandler(nullptr, L"DuiHandlerSaveCustomView");
        if (!pHandler)
            return nullptr;
        // The handler is registered on the dialog before Show, so it is in place for the first
        // click.
        DuiSystem::RegisterDuiHandler(m_pDialog, pHandler, CString(), TRUE);
        Show();
        return m_pDialog;
    }
    CDlgBase* OpenLoadDialog()
    {
        // Unlike OpenSaveDialog, this registers no handler of its own.
        m_pDialog = DuiSystem::CreateDuiDialog(L"dlg_loadCustomView", S().MainWindow(), CString(), FALSE,
            CZeloApp::DialogTemplateId, TRUE);
        if (m_pDialog)
            Show();
        return m_pDialog;
    }
    void Show()
    {
        ::SetForegroundWindow(m_pDialog->GetSafeHwnd());
        // Bringing the dialog to the front and pumping messages lets it finish drawing before the
        // test clicks in it.
        Pump(150);
    }
    void CloseDialog()
    {
        if (!m_pDialog)
            return;
        // Each control's handlers are detached before the dialog is removed. This is the same
        // order Session::CloseMainWindow uses.
        for (CControlBase* pControl : m_pDialog->GetControls())
            pControl->RemoveDuiHandlers();
        DuiSystem::Instance()->RemoveDuiDialog(m_pDialog);
        m_pDialog = nullptr;
        // The short pump lets the messages caused by the removal be handled before the next step
        // opens another dialog.
        Pump(50);
    }
    void ClickControl(const wchar_t* pszName)
    {
        CControlBase* pControl = m_pDialog->GetControl(CString(pszName));
        // The ASSERT returns only from this helper. The calling test goes on, but it has already
        // failed and the control's name is printed.
        ASSERT_NE(pControl, nullptr) << "no control " << testing::PrintToString(std::wstring(pszName));
        // The click lands at the centre of the control's rectangle, sent to the dialog's own
        // window.
        ClickAt(m_pDialog->GetSafeHwnd(), pControl->GetRect().CenterPoint());
    }
    bool Shown(const wchar_t* pszName)
    {
        CControlBase* pControl = m_pDialog->GetControl(CString(pszName));
        // Returns false both when the control is missing and when it is hidden.
        return pControl && pControl->GetVisible();
    }
    // Collects the 1-based slots whose load buttons are visible. For example, files in slots 1 and
    // 3 give {1, 3}.
    std::vector<int> ListedSlots()
    {
        std::vector<int> slots;
        for (int n = 1; n <= 5; ++n) {
            CString strName;
            strName.Format(L"customview.load.%d", n);
            if (Shown(strName))
                slots.push_back(n);
        }
        return slots;
    }
    // For example, slot 3 gives ScrFolder() + "tabs.user-1_custom_3.json", because kAccount is
    // "tabs.user-1".
    std::wstring ViewFile(int nSlot) { return ScrFolder() + kAccount + L"_custom_" + std::to_wstring(nSlot) + L".json"; }

    // Null whenever no dialog is open. CloseDialog checks it, so calling it twice does nothing.
    CDlgBase* m_pDialog { nullptr };
};

} // namespace

TEST_F(CustomViewTest, SavingWritesTheChosenSlotAndLoadingPutsTheViewBackIntoTheMainWindow)
{
    // Before saving, the left pane holds the quote and chart pages (chart selected) and the right
    // pane holds the hostile page.
    ASSERT_TRUE(S().Pane(L"pane.left")->SplitToTabs(L"view_quote", L"tab"));
    ASSERT_TRUE(S().Pane(L"pane.left")->SplitToTabs(L"view_chart", L"tab"));
    ASSERT_TRUE(S().Pane(L"pane.right")->SplitToTabs(L"view_hostile", L"tab"));

    ASSERT_NE(OpenSaveDialog(), nullptr);
    ClickControl(L"customview.slot.3");
    ClickControl(L"customview.save");
    // Saving only hides the dialog, so CloseDialog is still needed to remove it.
    EXPECT_FALSE(::IsWindowVisible(m_pDialog->GetSafeHwnd())) << "the dialog closes once the view is written";
    CloseDialog();

    rapidjson::Document view;
    const std::string strFile = TestFiles::ReadFile(ViewFile(3));
    view.Parse(strFile.c_str());
    ASSERT_TRUE(view.IsObject()) << strFile;
    ASSERT_TRUE(view.HasMember("splitXml") && view["splitXml"].IsString());
    EXPECT_STREQ(view["splitXml"].GetString(), "layout_two_panes");
    ASSERT_TRUE(view.HasMember("panes") && view["panes"].IsArray());
    ASSERT_EQ(view["panes"].Size(), 2u);
    // Compact writes with no whitespace, which lets the whole saved tab be compared as one exact
    // string, including its null handler.
    EXPECT_EQ(Compact(view["panes"][1]["tabs"]), "[{\"xml\":\"view_hostile\",\"handler\":null}]");
    // Slot 1 starts out checked, but the click on slot 3 moved the choice, so slot 1 must hold no
    // file.
    EXPECT_FALSE(TestFiles::Exists(ViewFile(1)));

    // Another arrangement in the main window; the saved view brings the two panes back.
    ASSERT_TRUE(S().Layout()->SplitToTabs(L"layout_one_pane", CString()));
    // Only slot 3 has a file, so only its load button is listed and the "nothing saved" label
    // stays hidden.
    ASSERT_NE(OpenLoadDialog(), nullptr);
    EXPECT_EQ(ListedSlots(), std::vector<int>({ 3 }));
    EXPECT_FALSE(Shown(L"customview.none"));
    ClickControl(L"customview.load.3");
    EXPECT_FALSE(::IsWindowVisible(m_pDialog->GetSafeHwnd()));
    EXPECT_EQ(S().Layout()->GetXmlFile(), L"layout_two_panes");
    EXPECT_EQ(Titles(S().TabsOf(L"pane.left")), std::vector<CString>({ L"報價列表", L"技術分析" }));
    // Index 1 is the chart page, which was the last page split into the left pane before saving.
    EXPECT_EQ(S().TabsOf(L"pane.left")->GetSelectItem(), 1);
    EXPECT_EQ(Titles(S().TabsOf(L"pane.right")), std::vector<CString>({ kHostileTitle }));
}

TEST_F(CustomViewTest, ViewFilesOfTheWrongShapeAreNotOffered)
{
    // Slot 1 holds a well-formed view throughout. Each bad text then written to slot 2 must leave
    // the list at {1}: a non-string splitXml, a path with parent-folder steps, panes given as an
    // object, a top-level array, bare text and an empty file.
    TestFiles::WriteFile(ViewFile(1), "{\"splitXml\": \"layout_one_pane\", \"panes\": []}");
    const char* bad[] = {
        "{\"splitXml\": 5, \"panes\": []}",
        "{\"splitXml\": \"..\\\\..\\\\evil.xml\", \"panes\": []}",
        "{\"splitXml\": \"layout_two_panes\", \"panes\": {}}",
        "[\"layout_two_panes\"]",
        "layout_two_panes",
        "",
    };
    for (const char* pszFile : bad) {
        SCOPED_TRACE(pszFile);
        TestFiles::WriteFile(ViewFile(2), pszFile);
        ASSERT_NE(OpenLoadDialog(), nullptr);
        EXPECT_EQ(ListedSlots(), std::vector<int>({ 1 }));
        CloseDialog();
    }

    // Removing the USER folder deletes both slot files, so the dialog lists no slots.
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");
    ASSERT_NE(OpenLoadDialog(), nullptr);
    EXPECT_TRUE(ListedSlots().empty());
    EXPECT_TRUE(Shown(L"customview.none")) << "the dialog says there is nothing to load";
}

TEST_F(CustomViewTest, AMainWindowWithoutAnArrangementSavesNothing)
{
    ASSERT_TRUE(S().Layout()->SplitToTabs(L"layout_two_panes", CString()));
    // With the module's main window cleared, there is no arrangement to save from. Slot 1, the
    // default choice, must stay unwritten.
    S().Quote().SetAppMainWnd(nullptr);
    ASSERT_NE(OpenSaveDialog(), nullptr);
    ClickControl(L"customview.save");
    EXPECT_TRUE(::IsWindowVisible(m_pDialog->GetSafeHwnd())) << "a view that was not written keeps the dialog open";
    EXPECT_FALSE(TestFiles::Exists(ViewFile(1)));
}
