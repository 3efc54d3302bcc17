/*
 * Stages a skin package and the quote module for the split-tab tests. One Session per suite writes
 * the resource list, page templates, layouts and the skin's two custom-view dialogs, starts
 * DuiSystem with a CZeloApp, loads the staged module and gives it the test account.
 * SplitTabsFixture creates that Session in SetUpTestSuite; before each test it clears the USER
 * folder and opens a fresh main window, which the module is told about and which gets the two-pane
 * arrangement; TearDown closes it. Helpers reach panes and tab controls by name through the layout
 * panel, and turn tabs and JSON into values the tests compare.
 */
#include "SplitTabsTestKit.h"
#include "FunctionTabPictures.h"
#include "ModuleTestKit.h"
#include "TestFiles.h"
#include "app/CZeloApp.h"
#include "app/controls/AppControlFactories.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "service/CheckConnect.h"
#include "service/QRN.h"
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace SplitTabsTestKit
{
// A title holding quotes, angle brackets, an ampersand and an attribute-like tail. The
// view_hostile template writes it escaped, so the page title reads as this literal text.
const wchar_t kHostileTitle[] = L"報價 \"A\" <B> & C\" action=\"run:calc.exe";
// The account id given to the module. Saved layout and view files are named from it.
const wchar_t kAccount[] = L"tabs.user-1";

namespace {

// Registers fonts, images, pages, layouts and both dialogs under the names the tests use. The
// files are the ones WritePackage and FunctionTabPictures write.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\split.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"font\" name=\"f.text\" font=\"微軟正黑體\" size=\"14\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_EDIT\" file=\"dlgtest_pkg\\tab_edit.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_ICON_CLOSE\" file=\"dlgtest_pkg\\tab_close.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_ADD\" file=\"dlgtest_pkg\\tab_add.png\"/>\n"
    "  <res type=\"xml\" name=\"view_quote\" file=\"dlgtest_pkg\\pages\\view_quote.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_chart\" file=\"dlgtest_pkg\\pages\\view_chart.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_plain\" file=\"dlgtest_pkg\\pages\\view_plain.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_hostile\" file=\"dlgtest_pkg\\pages\\view_hostile.xml\"/>\n"
    "  <res type=\"xml\" name=\"layout_two_panes\" file=\"dlgtest_pkg\\pages\\layout_two_panes.xml\"/>\n"
    "  <res type=\"xml\" name=\"layout_one_pane\" file=\"dlgtest_pkg\\pages\\layout_one_pane.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_saveCustomView\" file=\"dlgtest_pkg\\pages\\dlg_saveCustomView.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_loadCustomView\" file=\"dlgtest_pkg\\pages\\dlg_loadCustomView.xml\"/>\n"
    "</root>\n";

// A page: a coloured area with a line of text on it.
std::string PageXml(const std::string& strTitleAttribute, const std::string& strColour, const std::string& strText)
{
    // strTitleAttribute must carry its own leading space, or be empty as for view_plain. The rect
    // fills the whole page with the colour the screenshot test samples.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div" + strTitleAttribute + ">\n"
        "  <rect pos=\"0,0,-0,-0\" color=\"" + strColour + "\"/>\n"
        "  <text pos=\"16,14,-16,40\" title=\"" + strText + "\" font=\"f.text\" crtext=\"D8DEE4\"/>\n"
        "</div>\n";
}

// The custom-view dialogs are the skin's own; the tests read them from the source tree
// (a Unix path, which Wine shows as drive Z:).
void CopySkinTemplate(const wchar_t* pszName)
{
    // ZELO_SKIN_XML_DIR is a host path, converted before the skin's template is copied into the
    // package's pages folder.
    const std::wstring strSource = TestFiles::FromHostPath(ZELO_SKIN_XML_DIR) + L"\\" + pszName;
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"pages\\" + pszName, TestFiles::ReadFile(strSource));
}

void WritePackage()
{
    const std::wstring strPages = DialogTestKit::PackageFolder() + L"pages\\";
    TestFiles::WriteFile(strPages + L"view_quote.xml", PageXml(" title=\"報價列表\"", "1E3A5F", "報價列表　2330 台積電"));
    TestFiles::WriteFile(strPages + L"view_chart.xml", PageXml(" title=\"技術分析\"", "3B2A4D", "技術分析　日線"));
    TestFiles::WriteFile(strPages + L"view_plain.xml", PageXml("", "2E4D3B", "未命名頁面"));
    // The entities decode to exactly kHostileTitle, which the tests compare tab titles against.
    TestFiles::WriteFile(strPages + L"view_hostile.xml",
        PageXml(" title=\"報價 &quot;A&quot; &lt;B&gt; &amp; C&quot; action=&quot;run:calc.exe\"", "4D3B2A", "特殊標題"));
    // Two panes split vertically, the left one starting at half the width.
    TestFiles::WriteFile(strPages + L"layout_two_panes.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div>\n"
        "  <layout name=\"split\" pos=\"0,0,-0,-0\" layout-type=\"vertical\" split-width=\"4\">\n"
        "    <layout-div name=\"pane.left\" div-pos=\"%50\" swap=\"1\"/>\n"
        "    <layout-div name=\"pane.right\" div-pos=\"0\" swap=\"1\"/>\n"
        "  </layout>\n</div>\n");
    TestFiles::WriteFile(strPages + L"layout_one_pane.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div>\n"
        "  <div name=\"pane.left\" pos=\"0,0,-0,-0\" swap=\"1\"/>\n</div>\n");
    CopySkinTemplate(L"dlg_saveCustomView.xml");
    CopySkinTemplate(L"dlg_loadCustomView.xml");
    FunctionTabPictures::Write();
}

// Two function buttons that drag a page onto a pane, and the full layout below them.
const wchar_t kMainXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"900\" height=\"480\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<funcbtn name=\"fb.quote\" pos=\"8,6,128,34\" title=\"報價列表\" div=\"view_quote\" type=\"tab\" xml=\"dlg_none\""
    L" crline=\"0C8BCF\" crtext=\"D8DEE4\" crhover=\"FFFFFF\" crpush=\"0C8BCF\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>"
    L"<funcbtn name=\"fb.chart\" pos=\"136,6,256,34\" title=\"技術分析\" div=\"view_chart\" type=\"tab\" xml=\"dlg_none\""
    L" crline=\"229,57,53\" crtext=\"D8DEE4\" crhover=\"FFFFFF\" crpush=\"0C8BCF\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>"
    L"<div name=\"layout_full\" pos=\"4,40,-4,-4\"/>"
    L"</body></dlg>";

} // namespace

// Session

Session::Session()
{
    // Any DuiSystem left from earlier is released before the new one below is made.
    DialogTestKit::StartFramework();
    DuiSystem::Release();
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"xml\\resource.xml", std::string(kResourceXml));
    WritePackage();
    // Registered under DialogTemplateId, the id every CreateDuiDialog call in these tests passes.
    CDialogTemplate::Register(CZeloApp::DialogTemplateId, CDialogTemplate());
    m_pApp.reset(new CZeloApp);
    // No pointer is kept. The destructor's DuiSystem::Release ends this instance.
    DuiSystem* pSystem = new DuiSystem(nullptr, m_pApp.get(), 0, L"dlgtest_pkg\\xml\\resource.xml", CZeloApp::AppId,
        CZeloApp::DialogTemplateId, CString());
    DuiSystem::SetDialogBuilder(m_pApp.get());
    RegisterAppControlFactories(pSystem);
    m_pApp->GetModuleHost().SetQuoteFile(ModuleTestKit::StagedModulePath(L"ZeloQuote.dll").c_str());
    // If the module fails to load or lacks SetQRNInfo, m_bReady stays false and every test's SetUp
    // fails its assertion.
    if (!m_pApp->GetModuleHost().LoadQuoteModule() || !Quote().SetQRNInfo)
        return;
    QRN::_QRN qrn;
    qrn.uid = kAccount;
    checkconnect::_checkConnect probe;
    Quote().SetQRNInfo(qrn, probe);
    // Clears files a previous run left for the account.
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");
    m_bReady = true;
}

Session::~Session()
{
    // The main window goes first, so its handlers are detached while DuiSystem and the module are
    // still there.
    CloseMainWindow();
    // The module's handlers go with DuiSystem, before the module is unloaded.
    DuiSystem::Release();
    DuiSystem::SetDialogBuilder(nullptr);
    m_pApp.reset();
    CLogWriter::Release();
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");
}

const CZeloModuleHost::QuoteEntries& Session::Quote() const
{
    return m_pApp->GetModuleHost().Quote();
}

CDlgBase* Session::OpenMainWindow()
{
    CloseMainWindow();
    m_pMain = DuiSystem::CreateDuiDialog(kMainXml, nullptr, CString(), FALSE, CZeloApp::DialogTemplateId, TRUE);
    if (!m_pMain)
        return nullptr;
    ::SetForegroundWindow(m_pMain->GetSafeHwnd());
    // The module learns of the window before the layout is split. SplitTabsToTabs on the layout
    // then builds pane.left and pane.right.
    Quote().SetAppMainWnd(m_pMain);
    if (!Layout() || !Layout()->SplitToTabs(L"layout_two_panes", CString()))
        return nullptr;
    DialogTestKit::Pump(150);
    return m_pMain;
}

void Session::CloseMainWindow()
{
    if (!m_pMain)
        return;
    // The module forgets the window before its controls lose their handlers and the dialog is
    // removed.
    Quote().SetAppMainWnd(nullptr);
    for (CControlBase* pControl : m_pMain->GetControls())
        pControl->RemoveDuiHandlers();
    DuiSystem::Instance()->RemoveDuiDialog(m_pMain);
    m_pMain = nullptr;
    DialogTestKit::Pump(50);
}

HWND Session::MainHwnd() const
{
    return m_pMain ? m_pMain->GetSafeHwnd() : nullptr;
}

CDuiPanel* Session::Layout() const
{
    CControlBase* pLayout = m_pMain ? m_pMain->GetControl(CString(L"layout_full")) : nullptr;
    // Null when there is no main window or the control is not a CDuiPanel.
    return dynamic_cast<CDuiPanel*>(pLayout);
}

CControlBase* Session::Pane(const wchar_t* pszName) const
{
    return Layout() ? Layout()->GetControl(CString(pszName)) : nullptr;
}

CFunctionTabCtrl* Session::TabsOf(const wchar_t* pszPane) const
{
    CControlBase* pPane = Pane(pszPane);
    // The tab control exists only once something has split the pane into tabs. Until then this
    // returns null.
    return pPane ? dynamic_cast<CFunctionTabCtrl*>(pPane->GetControl(CString(L"split.tab.controls"))) : nullptr;
}

// SplitTabsFixture

Session* SplitTabsFixture::s_pSession = nullptr;

void SplitTabsFixture::SetUpTestSuite()
{
    // One Session is shared by every test in the suite, which keeps the module loaded between
    // tests.
    s_pSession = new Session;
}

void SplitTabsFixture::TearDownTestSuite()
{
    delete s_pSession;
    s_pSession = nullptr;
}

void SplitTabsFixture::SetUp()
{
    // Stops each test early when the module did not load, instead of failing on null entry points
    // later.
    ASSERT_TRUE(s_pSession->IsReady()) << "the staged quote module did not load";
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");
    ASSERT_NE(s_pSession->OpenMainWindow(), nullptr);
    m_hWnd = s_pSession->MainHwnd();
}

void SplitTabsFixture::TearDown()
{
    s_pSession->CloseMainWindow();
}

// what the tests compare

std::vector<CString> Titles(CDuiTabCtrl* pTabs)
{
    std::vector<CString> titles;
    // A null tab control yields an empty list, which the tests use to mean "no tabs".
    for (int i = 0; pTabs && i < pTabs->GetItemCount(); ++i)
        titles.push_back(pTabs->GetItem(i)->strText);
    return titles;
}

std::vector<CString> Pages(CFunctionTabCtrl* pTabs)
{
    std::vector<CString> pages;
    for (int i = 0; pTabs && i < pTabs->GetItemCount(); ++i)
        pages.push_back(pTabs->GetRecord(i)->pageXml);
    return pages;
}

std::string Compact(const rapidjson::Value& value)
{
    // The writer emits no whitespace, so equal values give equal strings.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::wstring ScrFolder()
{
    // The folder holding the account's layout and custom-view files, inside the USER folder the
    // tests clear.
    return TestFiles::ProgramFolder() + L"USER\\SCR\\";
}
}
