// The application's controls in a dialog made by the application's dialog builder:
// "myview" shows the module's window and keeps the view list in step, "datetimectrl"
// hosts a native picker, and the factories answer only their own element names.
#include "app/CZeloApp.h"
#include "app/CZeloDlg.h"
#include "app/CZeloMainDlg.h"
#include "app/controls/AppControlFactories.h"
#include "app/controls/CMyView.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include "ProgramTestKit.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Resource index of the scratch skin: VIEW_TYPE resolves to plain, and dlg_main points at the file
// that SetUp writes.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
    "<res type=\"str\" name=\"VIEW_TYPE\" value=\"plain\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_main\" file=\"app_controls\\xml\\dlg_main.xml\"/>\r\n"
    "</root>\r\n";

// view.plain takes its type from the [VIEW_TYPE] reference and carries a parameter. view.none has
// a type for which the module gives no window. The date element hosts the native picker.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
    L"<myview name=\"view.plain\" type=\"[VIEW_TYPE]\" param=\"2330\" pos=\"10,10,200,100\"/>"
    L"<myview name=\"view.none\" type=\"unknown\" pos=\"10,110,200,150\"/>"
    L"<datetimectrl name=\"date\" pos=\"10,200,200,230\"/>"
    L"</body></dlg>";

class AppControlsTest : public ::testing::Test
{
protected:
    // The program's one dialog template is a resource of Kestrava.exe; here it is made.
    static void SetUpTestSuite() { CDialogTemplate::Register(CZeloApp::DialogTemplateId, CDialogTemplate()); }
    // Releases any system a previous test left behind, so that each test builds its own from the
    // scratch skin.
    void SetUp() override
    {
        DuiSystem::Release();
        m_strFolder = TestFiles::MakeScratchFolder(L"app_controls");
        TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", kResource);
        TestFiles::WriteFile(m_strFolder + L"xml\\dlg_main.xml",
            "<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><base>"
            "<button name=\"button.close\" pos=\"270,0,300,20\"/></base></dlg>");
        m_pApp.reset(new CZeloApp);
        // The system is built from the relative resource path. The app is then made the dialog
        // builder, so CreateDuiDialog yields CZeloDlg objects. The factories are registered before
        // any dialog XML names myview or datetimectrl.
        DuiSystem* pSystem = new DuiSystem(nullptr, m_pApp.get(), 0, L"app_controls\\xml\\resource.xml",
            CZeloApp::AppId, CZeloApp::DialogTemplateId, CString());
        DuiSystem::SetDialogBuilder(m_pApp.get());
        RegisterAppControlFactories(pSystem);
        // The fixture quote module serves the myview windows and the messages the dialogs pass on.
        // A failed load stops the test here rather than later.
        m_pApp->GetModuleHost().SetQuoteFile(ProgramTestKit::FixtureModule(L"FixtureQuote.dll").c_str());
        ASSERT_TRUE(m_pApp->GetModuleHost().LoadQuoteModule());
    }
    void TearDown() override
    {
        // The system goes first, while the builder and application it was given still exist. The
        // folder path ends in a separator, which is cut off before the tree is removed.
        DuiSystem::Release();
        DuiSystem::SetDialogBuilder(nullptr);
        m_pApp.reset();
        CLogWriter::Release();
        TestFiles::RemoveTree(m_strFolder.substr(0, m_strFolder.size() - 1));
    }

    std::wstring m_strFolder;
    std::unique_ptr<CZeloApp> m_pApp;
};

} // namespace

TEST_F(AppControlsTest, FactoriesMakeOnlyTheirOwnElementNames)
{
    struct Case
    {
        // Each factory takes an element name and returns null for any name that is not its own.
        // Names match case-sensitively, as the mixed-case rows show.
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        const wchar_t* pszTag;
        bool bMade;
    };
    const Case cases[] = {
        { CreateMyViewControl, L"myview", true },
        { CreateMyViewControl, L"MyView", false },
        { CreateMyViewControl, L"datetimectrl", false },
        { CreateDateTimeControl, L"datetimectrl", true },
        { CreateDateTimeControl, L"DateTimeCtrl", false },
        { CreateWkeViewControl, L"wkeview", true },
        { CreateWkeViewControl, L"WkeView", false },
    };
    for (const Case& c : cases) {
        // unique_ptr frees each control that is made. The failure message carries only the tag's
        // length.
        std::unique_ptr<CControlBase> pControl(c.pfnCreate(c.pszTag, nullptr, nullptr));
        EXPECT_EQ(c.bMade, pControl != nullptr) << std::wstring(c.pszTag).size();
        if (pControl) {
            EXPECT_TRUE(pControl->IsClass(c.pszTag));
        }
    }
}

// The test programs have no wke.dll beside them: the element stands in its place, with no
// window and no view, and the framework's end finalises nothing.
TEST_F(AppControlsTest, AWebViewWithoutItsLibraryMakesNothingAndItsCleanUpCallsNothing)
{
    // Without its library, the wkeview factory still makes a CDuiWkeView, so the dialog builds and
    // the control can be found by name.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\"><body>"
        L"<wkeview name=\"web\" pos=\"10,10,290,190\" url=\"https://www.kestrava.com.tw/\"/></body></dlg>",
        nullptr, L"web", FALSE);
    ASSERT_NE(nullptr, pDialog);
    auto* pView = dynamic_cast<CDuiWkeView*>(pDialog->GetControl(L"web"));
    ASSERT_NE(nullptr, pView) << "the wkeview factory made no web view";
    EXPECT_EQ(nullptr, pView->GetView());
    EXPECT_EQ(nullptr, pView->GetViewWindow());
    EXPECT_EQ(nullptr, ::FindWindowExW(pDialog->GetSafeHwnd(), nullptr, L"class::wkeWebView", nullptr));
    // With no view, the control's timer does nothing and reports false.
    EXPECT_FALSE(pView->OnControlTimer());
    EXPECT_EQ(nullptr, CWkeLoader::Shared().GetApi());
    // The loader must stay uninitialised afterwards rather than be finalised for a library that
    // never loaded.
    DuiSystem::Release();   // runs the factory's clean-up
    EXPECT_FALSE(CWkeLoader::Shared().IsInitialized());
}

TEST_F(AppControlsTest, MyViewShowsTheModuleWindowAndLeavesTheViewListOnce)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kDialogXml, nullptr, L"views", FALSE);
    ASSERT_NE(nullptr, pDialog);
    EXPECT_NE(nullptr, dynamic_cast<CZeloDlg*>(pDialog)) << "the dialog builder was not asked";
    // A message the module serves comes back with the module's own answer.
    EXPECT_EQ(42, ::SendMessageW(pDialog->GetSafeHwnd(), 0x7A01, 0, 0));
    EXPECT_EQ(0, ::SendMessageW(pDialog->GetSafeHwnd(), 0x7A02, 0, 0));

    auto* pView = dynamic_cast<CMyView*>(pDialog->GetControl(L"view.plain"));
    auto* pEmpty = dynamic_cast<CMyView*>(pDialog->GetControl(L"view.none"));
    ASSERT_NE(nullptr, pView);
    ASSERT_NE(nullptr, pEmpty);
    // [VIEW_TYPE] must come back resolved through the resource strings, not as the bracketed text.
    EXPECT_EQ(CString(L"plain"), pView->GetViewType()) << "the string reference was not resolved";
    EXPECT_EQ(CString(L"2330"), pView->GetViewParam());
    CWnd* pWindow = pView->GetNativeWnd();
    ASSERT_NE(nullptr, pWindow);
    const HWND hWindow = pWindow->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(hWindow));
    EXPECT_EQ(nullptr, pEmpty->GetNativeWnd());

    // The module's window and the empty answer are both listed.
    CArray<CWnd*, CWnd*>& views = m_pApp->GetViews();
    // Entries follow the order of the controls in the XML. view.plain comes first with its window,
    // and view.none comes second as a null entry.
    ASSERT_EQ(2, views.GetSize());
    EXPECT_EQ(pWindow, views[0]);
    EXPECT_EQ(nullptr, views[1]);

    auto* pDate = pDialog->GetControl(L"date");
    ASSERT_NE(nullptr, pDate);
    // The picker is a native window reached through CDuiNativeWnd. A buffer of 64 characters holds
    // its class name.
    wchar_t szClass[64] {};
    ::GetClassNameW(static_cast<CDuiNativeWnd*>(pDate)->GetNativeHWnd(), szClass, 64);
    EXPECT_STREQ(L"SysDateTimePick32", szClass);
    EXPECT_TRUE(::IsWindowVisible(static_cast<CDuiNativeWnd*>(pDate)->GetNativeHWnd()))
        << "the picker of a visible control is shown once attached";

    // A window listed twice loses one entry when its control goes; the window goes with it.
    views.Add(pWindow);
    // Removing the dialog destroys both views, and each takes out one entry, so [window, null,
    // window] becomes [window]. The module's window is destroyed with its control.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    ASSERT_EQ(1, views.GetSize());
    EXPECT_EQ(pWindow, views[0]);
    EXPECT_FALSE(::IsWindow(hWindow));
    // Clears the entry left for a window that is gone, so it does not outlive this test.
    views.RemoveAll();
}

// A module that hands over a window object without a window: the control cannot attach it,
// frees it at once and lists the view as none, so that no broadcast reaches the object.
TEST_F(AppControlsTest, MyViewFreesAWindowObjectItCannotAttach)
{
    typedef int (*PFN_COUNT)();
    // The fixture module counts the windowless view objects it has deleted. The count is read
    // first so that only its change is checked.
    auto pfnDeleted = reinterpret_cast<PFN_COUNT>(
        ::GetProcAddress(m_pApp->GetModuleHost().GetQuoteModule(), "FixtureDeletedWindowlessViews"));
    ASSERT_NE(nullptr, pfnDeleted);
    const int nDeletedBefore = pfnDeleted();
    const wchar_t kWindowlessXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
        L"<myview name=\"view.windowless\" type=\"windowless\" pos=\"10,10,200,100\"/>"
        L"</body></dlg>";
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kWindowlessXml, nullptr, L"windowless", FALSE);
    ASSERT_NE(nullptr, pDialog);
    auto* pView = dynamic_cast<CMyView*>(pDialog->GetControl(L"view.windowless"));
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(nullptr, pView->GetNativeWnd());
    EXPECT_EQ(nDeletedBefore + 1, pfnDeleted()) << "the window object was not freed";
    CArray<CWnd*, CWnd*>& views = m_pApp->GetViews();
    // The list still has one entry for the myview, but that entry is null instead of the freed
    // object.
    ASSERT_EQ(1, views.GetSize());
    EXPECT_EQ(nullptr, views[0]) << "a freed object is on the view list";
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    // Removing the dialog takes the null entry out. The count stays one above the start, so the
    // object was not freed a second time.
    EXPECT_EQ(0, views.GetSize());
    EXPECT_EQ(nDeletedBefore + 1, pfnDeleted()) << "freed once";
}

TEST_F(AppControlsTest, ViewOfAHiddenPanelShowsOnlyWithItsPanel)
{
    const wchar_t kHiddenPanelXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
        L"<div name=\"bar\" pos=\"10,10,200,150\" show=\"0\">"
        L"<myview name=\"bar.view\" type=\"[VIEW_TYPE]\" pos=\"0,0,-0,-0\"/></div>"
        L"</body></dlg>";
    // The view fills the bar, which starts hidden because of show=0.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kHiddenPanelXml, nullptr, L"hidden", FALSE);
    ASSERT_NE(nullptr, pDialog);
    auto* pView = dynamic_cast<CMyView*>(pDialog->GetControl(L"bar.view"));
    CControlBase* pBar = pDialog->GetControl(L"bar");
    ASSERT_TRUE(pView && pBar);
    ASSERT_NE(nullptr, pView->GetNativeWnd());
    const HWND hWindow = pView->GetNativeWnd()->GetSafeHwnd();
    EXPECT_FALSE(::IsWindowVisible(hWindow)) << "the module's window covers the content of a hidden panel";
    // Showing and hiding the panel must reach the module's window at each change, not only at the
    // first.
    pBar->SetVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWindow));
    pBar->SetVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hWindow));
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    // Empties the view list so nothing from this dialog stays on it.
    m_pApp->GetViews().RemoveAll();
}

TEST(ZeloDlg, DragCursorBelongsToTheWholeFunctionTitle)
{
    struct Case
    {
        const wchar_t* pszTitle;
        UINT nResource;
    };
    // Only an exact title gives a cursor, and two titles share resource 158. A shorter title, a
    // trailing space or an empty title gives 0.
    const Case cases[] = {
        { L"報價列表", 150 }, { L"分價統計", 142 }, { L"趨勢分析", 160 }, { L"下單", 149 },
        { L"帳務", 158 }, { L"證券帳務", 158 }, { L"報價", 0 }, { L"報價列表 ", 0 }, { L"", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nResource, CZeloDlg::DragCursorResource(c.pszTitle)) << std::wstring(c.pszTitle).size();
}

// Nineteen 256x256 cursors are costly: building dialogs decodes none, the first drag of a
// function decodes the set once for every dialog, and the end of the run releases it.
TEST_F(AppControlsTest, DragCursorsAreDecodedOnceByTheFirstDragAndReleasedAtTheEnd)
{
    const wchar_t kFunctionXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"300\" height=\"200\" wnd-drag=\"0\"><body>"
        L"<funcbtn name=\"fb.quote\" pos=\"10,10,130,40\" title=\"報價列表\" div=\"view_quote\" type=\"tab\""
        L" xml=\"dlg_none\"/></body></dlg>";
    // The cursor set belongs to the application, not to a dialog, so all three dialogs share it
    // and its load count.
    const CDragCursors& cursors = m_pApp->GetDragCursors();
    std::vector<CZeloDlg*> dialogs;
    for (int i = 0; i < 3; ++i) {
        auto* pDialog = dynamic_cast<CZeloDlg*>(DuiSystem::CreateDuiDialog(kFunctionXml, nullptr, L"drag", FALSE));
        ASSERT_NE(nullptr, pDialog) << "the application's builder makes every dialog";
        dialogs.push_back(pDialog);
    }
    EXPECT_EQ(0, cursors.GetLoadCount()) << "building a dialog decodes no drag cursor";

    for (CZeloDlg* pDialog : dialogs) {
        const HWND hWnd = pDialog->GetSafeHwnd();
        const CRect rc = pDialog->GetControl(L"fb.quote")->GetRect();
        // The drag starts with a press at the button's centre and moves down and right in three
        // steps, ending 60 right and 80 below. A plain move comes first so the press lands on the
        // button.
        const CPoint from = rc.CenterPoint();
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));   // the button under the mouse
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        for (int dx : { 20, 40, 60 })
            ::SendMessageW(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + dx, from.y + 80));
        EXPECT_TRUE(pDialog->IsDragging());
        ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(from.x + 60, from.y + 80));
        EXPECT_FALSE(pDialog->IsDragging());
    }
    // Three drags in three dialogs decoded the set only once.
    EXPECT_EQ(1, cursors.GetLoadCount()) << "one set of drag cursors for the whole run";
    ASSERT_TRUE(cursors.IsLoaded());
    EXPECT_NE(nullptr, dialogs[0]->GetDragCursor(L"報價列表")) << "the program's cursor resource";
    // Two titles that map to one resource share one cursor handle, even across dialogs.
    EXPECT_EQ(dialogs[0]->GetDragCursor(L"帳務"), dialogs[2]->GetDragCursor(L"證券帳務"));

    m_pApp->EndRun();
    EXPECT_FALSE(cursors.IsLoaded()) << "the end of the run destroys the cursors";
    // The load count is cumulative, so it stays at one after the set is destroyed.
    EXPECT_EQ(1, cursors.GetLoadCount());
}

// The modules are told of the main window once per build: Init the first time, then
// SetAppMainWnd after each rebuild, and Finish only when the program really ends.
TEST_F(AppControlsTest, MainWindowHandsItselfToTheQuoteModule)
{
    typedef const wchar_t* (*PFN_CALLS)();
    auto pfnCalls = reinterpret_cast<PFN_CALLS>(
        ::GetProcAddress(m_pApp->GetModuleHost().GetQuoteModule(), "FixtureCallLog"));
    ASSERT_NE(nullptr, pfnCalls);
    // The fixture's call log is read first, and each case's calls are appended to it, so only the
    // calls this test causes are checked.
    const std::wstring strBefore = pfnCalls();
    struct Case
    {
        BOOL bRebuilt;
        int nExitCode;
        const wchar_t* pszCalls;
    };
    const Case cases[] = {
        { FALSE, 1, L"Init;" },                        // first build, left for a mode switch
        { TRUE, CZeloMainDlg::ExitProgram, L"SetAppMainWnd;Finish;" },   // rebuilt, then closed
    };
    std::wstring strExpected = strBefore;
    for (const Case& c : cases) {
        auto* pMain = new CZeloMainDlg;
        // SetRebuilt chooses whether creating the window announces it with Init or with
        // SetAppMainWnd. The exit code decides, on removal, whether Finish is sent: exit code 1
        // sends none, and ExitProgram sends it.
        pMain->SetRebuilt(c.bRebuilt);
        // The application points at the new main window while it exists. The pointer is cleared
        // after removal so the application keeps no pointer to a removed dialog.
        m_pApp->m_pMainWnd = pMain;
        ASSERT_TRUE(pMain->CreateMainWindow());
        pMain->SetExitCode(c.nExitCode);
        DuiSystem::Instance()->RemoveDuiDialog(pMain);
        m_pApp->m_pMainWnd = nullptr;
        strExpected += c.pszCalls;
        EXPECT_EQ(strExpected, std::wstring(pfnCalls()));
    }
}
