/*
 * Test support for the function controls, which sets up a framework on the dlgtest_pkg package and
 * tracks the page handlers and drags the controls cause. StartFramework writes a resource table
 * and page templates to disk, builds a new DuiSystem over them, installs a dialog builder that
 * makes every dialog a FunctionDialog, and registers one creator for each control tag.
 * FunctionDialog gives each "PageState" div panel a PageStateHandler. These handlers record their
 * creation, deletion and loaded states in one shared PageLog, and LiveHandler finds them through a
 * list of live instances. CreateDialogFromXml and DestroyDialog open a dialog and take it down,
 * pumping messages so the window is ready or gone before the test goes on.
 */
#include "FunctionTestKit.h"
#include "FunctionTabPictures.h"
#include "TestFiles.h"
#include "app/controls/CFunctionButton.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "app/controls/CMFCDateTime.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "platform/CDialogTemplate.h"
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <algorithm>

namespace FunctionTestKit
{
// The same text as the escaped title written into view_hostile.xml, after unescaping, so a test
// can compare the title the framework reads against it.
const wchar_t kHostileTitle[] = L"報價 \"A\" <B> & C\" action=\"run:calc.exe";

namespace {

// Besides the log settings, the table lists view_missing without ever writing its file, so lookups
// of an absent page file can be tested.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\func.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_EDIT\" file=\"dlgtest_pkg\\tab_edit.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_ICON_CLOSE\" file=\"dlgtest_pkg\\tab_close.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_TAB_ADD\" file=\"dlgtest_pkg\\tab_add.png\"/>\n"
    "  <res type=\"xml\" name=\"view_quote\" file=\"dlgtest_pkg\\pages\\view_quote.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_chart\" file=\"dlgtest_pkg\\pages\\view_chart.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_plain\" file=\"dlgtest_pkg\\pages\\view_plain.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_hostile\" file=\"dlgtest_pkg\\pages\\view_hostile.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_main_order\" file=\"dlgtest_pkg\\pages\\view_main_order.xml\"/>\n"
    "  <res type=\"xml\" name=\"view_missing\" file=\"dlgtest_pkg\\pages\\view_missing.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_function\" file=\"dlgtest_pkg\\pages\\dlg_function.xml\"/>\n"
    "</root>\n";

// A page: a coloured area with its title written on it, and the handler that keeps its state.
std::string PageXml(const std::string& strTitleAttribute, const std::string& strColour, const std::string& strText)
{
    // The parts are joined as raw text, so strTitleAttribute must bring its own leading space and
    // must already be XML-escaped. An empty one gives a div with no title.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div" + strTitleAttribute + " handler=\"PageState\">\n"
        "  <rect pos=\"0,0,-0,-0\" color=\"" + strColour + "\"/>\n"
        "  <textbtn pos=\"12,10,-12,34\" title=\"" + strText + "\" crtext=\"FFFFFF\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>\n"
        "</div>\n";
}

void WritePages()
{
    const std::wstring strPages = DialogTestKit::PackageFolder() + L"pages\\";
    TestFiles::WriteFile(strPages + L"view_quote.xml", PageXml(" title=\"報價列表\"", "1E3A5F", "報價列表　2330 台積電"));
    TestFiles::WriteFile(strPages + L"view_chart.xml", PageXml(" title=\"技術分析\"", "3B2A4D", "技術分析　日線"));
    TestFiles::WriteFile(strPages + L"view_plain.xml", PageXml("", "2E4D3B", "未命名頁面"));
    TestFiles::WriteFile(strPages + L"view_hostile.xml",
        PageXml(" title=\"報價 &quot;A&quot; &lt;B&gt; &amp; C&quot; action=&quot;run:calc.exe\"", "4D3B2A", "特殊標題"));
    TestFiles::WriteFile(strPages + L"view_main_order.xml", PageXml(" title=\"下單\"", "5F1E1E", "委託下單"));
    // The dialog template keeps the ${TITLE} and ${DIV} markers as literal text in the file.
    TestFiles::WriteFile(strPages + L"dlg_function.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"200\" height=\"120\" title=\"${TITLE}\"><body>"
        "<div pos=\"0,0,-0,-0\" xml=\"${DIV}\"/></body></dlg>\n");
}

PageLog g_log;
// Holds the handlers that are currently alive. The constructor adds each handler and the
// destructor removes it, so deleted handlers never stay in the list.
std::vector<PageStateHandler*> g_live;

// rapidjson::Writer adds no whitespace, so {"text": "a"} is logged as {"text":"a"} and tests can
// compare exact strings.
std::string CompactJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// When the framework builds a dialog through this builder, it gets a FunctionDialog, so panel
// handlers and drags are recorded.
class FunctionDialogBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new FunctionDialog(nIDTemplate, pParentDialog);
    }
};

FunctionDialogBuilder g_builder;

// The creators, as the application's: each builds only its own element name.
LPCTSTR DateTimeName() { return L"mfcdatetime"; }
LPCTSTR ButtonName() { return L"funcbtn"; }
LPCTSTR TabsName() { return L"functabctrl"; }

// Each creator returns null for any tag other than its own, so a factory only answers for its own
// element name.
CControlBase* CreateDateTime(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"mfcdatetime") == 0 ? new CMFCDateTime(hWnd, pParent) : nullptr;
}

CControlBase* CreateButton(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"funcbtn") == 0 ? new CFunctionButton(hWnd, pParent) : nullptr;
}

CControlBase* CreateTabs(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"functabctrl") == 0 ? new CFunctionTabCtrl(hWnd, pParent) : nullptr;
}

void AddFactory(LPCTSTR (*pfnName)(), CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*))
{
    // The factory is allocated here and handed to DuiSystem, and it is not freed in this file.
    DuiControlFactory* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = pfnName;
    pFactory->pfnCreateControl = pfnCreate;
    DuiSystem::Instance()->AddControlFactory(pFactory);
}

} // namespace

PageStateHandler::PageStateHandler(CString strPage) : m_strPage(strPage)
{
    g_log.built.push_back(strPage);
    g_live.push_back(this);
}

PageStateHandler::~PageStateHandler()
{
    g_log.deleted.push_back(m_strPage);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
}

void PageStateHandler::LoadState(const rapidjson::Value& state)
{
    g_log.loaded.push_back(CompactJson(state));
    // Every state is logged, even one that is not an object. m_strText changes only for an object
    // whose "text" is a string. For example, {"text":5} is logged but leaves the old text in
    // place.
    if (state.IsObject() && state.HasMember("text") && state["text"].IsString())
        m_strText = state["text"].GetString();
}

void PageStateHandler::SaveState(rapidjson::Value& state,
    rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator)
{
    state.SetObject();
    // This rapidjson::Value constructor copies the string into the allocator's pool, so the saved
    // state stays valid after the handler is gone.
    state.AddMember("text", rapidjson::Value(m_strText.c_str(), allocator), allocator);
}

void PageLog::Clear()
{
    built.clear();
    deleted.clear();
    loaded.clear();
}

PageLog& Log()
{
    return g_log;
}

PageStateHandler* LiveHandler(const CString& strPage)
{
    // If two live handlers share a page, the one created first is returned.
    for (PageStateHandler* pHandler : g_live) {
        if (pHandler->m_strPage == strPage)
            return pHandler;
    }
    return nullptr;
}

void FunctionDialog::CreatePanelHandler(CControlBase* pPanel, CString strName)
{
    // Any other handler name, or a panel that is not a div, gets no handler from this override.
    // The handler is named after the panel's XML file, and that name is what LiveHandler and
    // PageLog use.
    if (strName != L"PageState" || !pPanel->IsClass(L"div"))
        return;
    DuiSystem::RegisterDuiHandler(pPanel, new PageStateHandler(static_cast<CDuiPanel*>(pPanel)->GetXmlFile()),
        CString(), FALSE);
}

void FunctionDialog::EndControlDrag()
{
    // The drag is recorded before the base call runs, so the fields are read as they stand when
    // the drag ends.
    m_drags.push_back(DragEnd { m_drag.GetXmlTemplate(), m_drag.GetSplitValue1(), m_drag.GetSplitValue2(),
        m_drag.IsActive() });
    CDlgBase::EndControlDrag();
}

void StartFramework()
{
    DialogTestKit::StartFramework();
    // Drops the system made by DialogTestKit::StartFramework so that the one built below, over
    // this package's resource table, replaces it.
    DuiSystem::Release();
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"xml\\resource.xml", std::string(kResourceXml));
    WritePages();
    CDialogTemplate::Register(102, CDialogTemplate());
    // Created only after the resource table, the pages and template 102 exist, because the
    // constructor is given that table's path and that template ID.
    new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
    FunctionTabPictures::Write();
    DuiSystem::SetDialogBuilder(&g_builder);
    // The factories are added after the system exists, because AddFactory goes through
    // DuiSystem::Instance().
    AddFactory(&DateTimeName, &CreateDateTime);
    AddFactory(&ButtonName, &CreateButton);
    AddFactory(&TabsName, &CreateTabs);
    // Cleared last, so the log starts empty for each test.
    g_log.Clear();
}

void StopFramework()
{
    // The builder is cleared before the release, so the next system does not start with a builder
    // from this one.
    DuiSystem::SetDialogBuilder(nullptr);
    DuiSystem::Release();
}

CDlgBase* CreateDialogFromXml(const wchar_t* lpszXml)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(lpszXml, nullptr, CString(), FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    ::SetForegroundWindow(pDialog->GetSafeHwnd());
    // Brings the window to the foreground and lets it show, so that real mouse input reaches it.
    DialogTestKit::Pump(150);
    return pDialog;
}

void DestroyDialog(CDlgBase* pDialog)
{
    // The handlers of the dialog's panels would otherwise outlive their controls.
    for (CControlBase* pControl : pDialog->GetControls())
        pControl->RemoveDuiHandlers();
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    // Runs the messages that tear the window down before the test goes on.
    DialogTestKit::Pump(50);
}

bool SaveScreenshot(HWND hWnd, const std::wstring& strName)
{
    // Lets pending paints finish before the screen area is captured.
    DialogTestKit::Pump(200);
    return TestImages::SaveScreenArea(hWnd, strName);
}
}
