/*
 * Builds the environment the main handler's tests run in. StartProgram stops any earlier run and
 * can clear USER and SYS. It then writes a small skin under mh_skin, creates the application and
 * the framework, draws the images and loads the fixture quote module, whose exported call log
 * ModuleCalls reads. TestMainDlg keeps a fixed set of its own messages in m_posted instead of
 * handing them on. Responder drives modal loops from a thread timer until its step succeeds or a
 * timeout closes open boxes and dialogs. All state sits in file-scope globals shared by
 * StartProgram, StopProgram and the helpers, so one program runs at a time on the test thread.
 */
#include "MainHandlerTestKit.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestInput.h"
#include "app/CZeloApp.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "modules/common/ZeloOrderRecord.h"
#include "platform/CDialogTemplate.h"
#include "service/QRN.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <memory>

namespace MainHandlerTestKit
{
const wchar_t kUid[] = L"A123456789";

namespace {

// Owns the application object from StartProgram until StopProgram resets it.
std::unique_ptr<CZeloApp> g_pApp;
// The quote module's handle as the module host reports it; null while no program runs or when
// loading failed, and then ModuleCalls answers an empty string.
HMODULE g_hModule = nullptr;

// The resource index the framework is started on. Every file path is relative to the program
// folder and lies under mh_skin, the log file included, so the tree removal in WriteSkin also
// clears the previous run's log.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"mh_skin\\mainhandler.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n"
    "  <res type=\"cfg\" name=\"appMutex\" value=\"JXQ\"/>\n"
    "  <res type=\"str\" name=\"APP_NAME\" value=\"Kestrava\"/>\n"
    "  <res type=\"xml\" name=\"dlg_main\" file=\"mh_skin\\dlg_main.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_main_no_layout\" file=\"mh_skin\\dlg_main_no_layout.xml\"/>\n"
    // The lite mode's window, which a mode switch builds.
    "  <res type=\"xml\" name=\"dlg_main_lite\" file=\"mh_skin\\dlg_main_no_layout.xml\"/>\n"
    "  <res type=\"xml\" name=\"menu_main\" file=\"mh_skin\\menu_main.xml\"/>\n"
    "  <res type=\"xml\" name=\"layout_split_01\" file=\"mh_skin\\layout_split_01.xml\"/>\n"
    "  <res type=\"xml\" name=\"layout_split_02\" file=\"mh_skin\\layout_split_02.xml\"/>\n"
    "  <res type=\"xml\" name=\"layout_split_03\" file=\"mh_skin\\layout_split_03.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_saveCustomView\" file=\"mh_skin\\dlg_saveCustomView.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_loadCustomView\" file=\"mh_skin\\dlg_loadCustomView.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_msgbox\" file=\"mh_skin\\dlg_msgbox.xml\"/>\n"
    "  <res type=\"img\" name=\"IDB_BUTTON\" file=\"mh_skin\\button.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_SPLIT_CUSTOM\" file=\"mh_skin\\custom.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_PC_NAVI_ICON_STYLE01\" file=\"mh_skin\\style01.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_PC_NAVI_ICON_STYLE02\" file=\"mh_skin\\style02.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_PC_NAVI_ICON_STYLE03\" file=\"mh_skin\\style03.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_PC_NAVI_ICON_STYLE10\" file=\"mh_skin\\style10.png\"/>\n"
    "</root>\n";

// The split toolbar: four arrangements (the fourth has no template), reset, save, custom
// (disabled until a custom view exists) and a picture that is no button.
const char kToolbar[] =
    "    <div name=\"toolbar.split\" pos=\"0,30,-0,60\" crbk=\"2B3138\">\n"
    "      <button name=\"toolbar.split.01\" pos=\"10,3,60,27\" skin=\"IDB_BUTTON\" title=\"01\"/>\n"
    "      <button name=\"toolbar.split.02\" pos=\"70,3,120,27\" skin=\"IDB_BUTTON\" title=\"02\"/>\n"
    "      <button name=\"toolbar.split.03\" pos=\"130,3,180,27\" skin=\"IDB_BUTTON\" title=\"03\"/>\n"
    "      <button name=\"toolbar.split.04\" pos=\"190,3,240,27\" skin=\"IDB_BUTTON\" title=\"04\"/>\n"
    "      <button name=\"toolbar.split.reset\" pos=\"300,3,360,27\" skin=\"IDB_BUTTON\" title=\"reset\"/>\n"
    "      <button name=\"toolbar.split.save\" pos=\"370,3,430,27\" skin=\"IDB_BUTTON\" title=\"save\"/>\n"
    "      <button name=\"toolbar.split.custom\" pos=\"440,3,500,27\" skin=\"IDB_BUTTON\" title=\"custom\" disable=\"1\"/>\n"
    "    </div>\n";

// Shared by both main templates, so the order bar and its buttons exist whether or not the full
// layout does.
const char kStatusBar[] =
    "    <div name=\"order_bar\" pos=\"0,-60,-0,-30\" crbk=\"3B2A4D\"/>\n"
    "    <button name=\"statusbar_btn_order\" pos=\"10,-26,90,-4\" skin=\"IDB_BUTTON\" title=\"order\" duimsg=\"mouseldown\"/>\n"
    "    <button name=\"statusbar_btn_active\" pos=\"100,-26,180,-4\" skin=\"IDB_BUTTON\" title=\"active\"/>\n"
    "    <button name=\"order.main.close\" pos=\"190,-26,270,-4\" skin=\"IDB_BUTTON\" title=\"close\" duimsg=\"mouseldown\"/>\n";

// Builds the two main templates, which differ only in the layout_full panel; the single-line split
// button starts on the STYLE01 skin.
std::string MainDialogXml(bool bLayoutFull)
{
    // The dialog's own attributes and the menu button come first, then the body is assembled from
    // the shared toolbar and status bar strings.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<dlg name=\"dlg_main\" title=\"Kestrava\" width=\"760\" height=\"460\" crbk=\"1E242B\" appwin=\"0\" "
        "wnd-drag=\"0\">\n"
        "  <base>\n"
        "    <button name=\"button.menu\" pos=\"-180,3,-100,27\" skin=\"IDB_BUTTON\" title=\"menu\"/>\n"
        "  </base>\n"
        "  <body>\n")
        + kToolbar
        + "    <imgbtn name=\"dlg.split.btn\" pos=\"520,33,544,57\" skin=\"IDB_PC_NAVI_ICON_STYLE01\"/>\n"
        + (bLayoutFull ? "    <div name=\"layout_full\" pos=\"0,62,-0,-62\" crbk=\"141A20\"/>\n" : "")
        + kStatusBar + "  </body>\n</dlg>\n";
}

// An arrangement: a splitter whose first pane can be dragged and reset, and a marker that
// tells which arrangement is shown.
std::string SplitXml(int n)
{
    // Gives two digits only for n from 1 to 9; WriteSkin calls it with 1 to 3. For n = 2 this
    // names "split02.layout" and "split02.marker" and puts the left pane at 200, which is the
    // width the reset test expects.
    const std::string strN = "0" + std::to_string(n);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div>\n"
           "  <layout name=\"split" + strN + ".layout\" pos=\"0,0,-0,-0\" layout-type=\"vertical\" split-width=\"4\">\n"
           "    <layout-div name=\"left\" div-pos=\"" + std::to_string(100 * n) + "\" reset_pos=\"" + std::to_string(100 * n)
        + "\"/>\n"
           "    <layout-div name=\"right\" div-pos=\"0\"/>\n"
           "  </layout>\n"
           "  <text name=\"split" + strN + ".marker\" pos=\"10,10,200,30\" title=\"arrangement " + strN
        + "\" crtext=\"FFFFFF\"/>\n"
           "</div>\n";
}

// Menu items the handler reacts to by name: the three view modes and a split entry.
const char kMenuXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<menu item-height=\"26\" width=\"180\" left=\"10\">\n"
    "  <menuitem name=\"menuitem_mode.normal.mode\" title=\"一般模式\"/>\n"
    "  <menuitem name=\"menuitem_mode.single.line.mode\" title=\"單列模式\"/>\n"
    "  <menuitem name=\"menuitem_mode.lite.mode\" title=\"精簡模式\"/>\n"
    "  <menuitem name=\"menuitem_split.2\" title=\"分割 2\"/>\n"
    "</menu>\n";

// Holds only a cancel button, which the custom-view test presses to close the dialog.
const char kSaveViewXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<dlg name=\"dlg_saveCustomView\" title=\"save\" width=\"240\" height=\"120\" crbk=\"F5F7FA\" appwin=\"0\">\n"
    "  <body><button name=\"button.cancel\" pos=\"80,70,160,100\" skin=\"IDB_BUTTON\" title=\"close\"/></body>\n"
    "</dlg>\n";

// Like the save dialog, it holds only the cancel button the tests press.
const char kLoadViewXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<dlg name=\"dlg_loadCustomView\" title=\"load\" width=\"260\" height=\"120\" crbk=\"F5F7FA\" appwin=\"0\">\n"
    "  <body><button name=\"button.cancel\" pos=\"80,70,160,100\" skin=\"IDB_BUTTON\" title=\"close\"/></body>\n"
    "</dlg>\n";

// The dialog has no name; FindFrameworkBox finds it by its resource name "dlg_msgbox". Group
// msgbox.type.0 holds only OK, while msgbox.type.1 holds OK and cancel. PressFrameworkBoxButton
// picks whichever group is visible.
const char kMessageBoxXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<dlg title=\"訊息通知\" width=\"360\" height=\"180\" crbk=\"FFFFFF\" appwin=\"0\">\n"
    "  <body>\n"
    "    <text name=\"msgbox.title\" pos=\"10,8,-10,30\" crtext=\"1F3B57\"/>\n"
    "    <text name=\"msgbox.text\" pos=\"70,40,-20,120\" crtext=\"202020\"/>\n"
    "    <div name=\"msgbox.type.0\" pos=\"0,130,-0,-0\">\n"
    "      <button name=\"button.ok\" pos=\"|-40,8,|40,38\" skin=\"IDB_BUTTON\" title=\"確定\"/>\n"
    "    </div>\n"
    "    <div name=\"msgbox.type.1\" pos=\"0,130,-0,-0\">\n"
    "      <button name=\"button.ok\" pos=\"|-100,8,|-20,38\" skin=\"IDB_BUTTON\" title=\"確定\"/>\n"
    "      <button name=\"button.cancel\" pos=\"|20,8,|100,38\" skin=\"IDB_BUTTON\" title=\"取消\"/>\n"
    "    </div>\n"
    "  </body>\n</dlg>\n";

// A strip of nFrames frames of nWidth x nHeight, each a shade of the colour with a border.
void WriteStrip(const std::wstring& strName, int nWidth, int nHeight, int nFrames, Gdiplus::ARGB argb)
{
    // ASSERT_TRUE in a void helper ends only this helper, so the test records the failure and
    // carries on without the picture.
    ASSERT_TRUE(TestImages::WriteShadedStripPng(ProgramFolder() + L"mh_skin\\" + strName, nWidth, nHeight, nFrames, argb,
        20));
}

void WriteSkin()
{
    // Removing the whole tree first means no file from an earlier run survives a restart; the xml
    // subfolder receives resource.xml, the path DuiSystem is given.
    const std::wstring strSkin = ProgramFolder() + L"mh_skin\\";
    TestFiles::RemoveTree(ProgramFolder() + L"mh_skin");
    ::CreateDirectoryW(strSkin.c_str(), nullptr);
    ::CreateDirectoryW((strSkin + L"xml").c_str(), nullptr);
    TestFiles::WriteFile(strSkin + L"xml\\resource.xml", std::string(kResourceXml));
    TestFiles::WriteFile(strSkin + L"dlg_main.xml", MainDialogXml(true));
    TestFiles::WriteFile(strSkin + L"dlg_main_no_layout.xml", MainDialogXml(false));
    TestFiles::WriteFile(strSkin + L"menu_main.xml", std::string(kMenuXml));
    // Only arrangements 01 to 03 get a file, so toolbar.split.04 has nothing to load, which is the
    // failure one test relies on.
    for (int n = 1; n <= 3; ++n)
        TestFiles::WriteFile(strSkin + L"layout_split_0" + std::to_wstring(n) + L".xml", SplitXml(n));
    TestFiles::WriteFile(strSkin + L"dlg_saveCustomView.xml", std::string(kSaveViewXml));
    TestFiles::WriteFile(strSkin + L"dlg_loadCustomView.xml", std::string(kLoadViewXml));
    TestFiles::WriteFile(strSkin + L"dlg_msgbox.xml", std::string(kMessageBoxXml));
}

// The pictures need GDI+, which the framework starts.
void WriteImages()
{
    // Each strip has four frames; button and custom pictures differ in colour and size from the
    // style pictures.
    WriteStrip(L"button.png", 24, 24, 4, 0xFF3C8DD8);
    WriteStrip(L"custom.png", 20, 20, 4, 0xFFD8A03C);
    // Each style has its own frame width, so the picture a button shows tells its skin.
    WriteStrip(L"style01.png", 21, 24, 4, 0xFF3CD86A);
    // Frame widths 21, 22, 23 and 30 keep the four style skins apart.
    WriteStrip(L"style02.png", 22, 24, 4, 0xFF3CD86A);
    WriteStrip(L"style03.png", 23, 24, 4, 0xFF3CD86A);
    WriteStrip(L"style10.png", 30, 24, 4, 0xFF3CD86A);
}

// Every live Responder, in construction order; OnTick finds its instance here by timer id, because
// a thread timer callback receives no object pointer.
std::vector<Responder*> g_responders;

// A system box is a dialog window with the box's text control; the framework's dialogs
// are dialog windows too, but none of them is a box.
bool IsSystemBox(HWND hWnd)
{
    // Sixteen characters fit the dialog class name; a longer class name is cut short and then
    // never equals it.
    wchar_t szClass[16] {};
    ::GetClassNameW(hWnd, szClass, 16);
    return wcscmp(szClass, L"#32770") == 0 && ::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, 0xFFFF)
        && !dynamic_cast<CDlgBase*>(CWnd::FromHandlePermanent(hWnd));
}

BOOL CALLBACK FindBoxProc(HWND hWnd, LPARAM lParam)
{
    // Returning FALSE stops the enumeration, so only the first box found is reported.
    if (IsSystemBox(hWnd)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectWindowProc(HWND hWnd, LPARAM lParam)
{
    // Collects each top-level window of the thread without filtering; ThreadWindows filters
    // afterwards.
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

std::vector<HWND> ThreadWindows(bool (*pfnWanted)(HWND))
{
    // Copies first and filters after, so the predicate never runs inside the enumeration callback.
    std::vector<HWND> all;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindowProc, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> wanted;
    std::copy_if(all.begin(), all.end(), std::back_inserter(wanted), pfnWanted);
    return wanted;
}

} // namespace

std::wstring ProgramFolder()
{
    return TestFiles::ProgramFolder();
}

std::wstring ScreenFolder()
{
    return ProgramFolder() + L"USER\\SCR\\";
}

void StartProgram(bool bKeepFiles)
{
    // Stops any program still running, so a restart in the middle of a test replaces the old
    // application and framework instead of stacking a second one.
    StopProgram();
    // A restart keeps USER and SYS so that state saved before, such as the split file and custom
    // views, is read again.
    if (!bKeepFiles) {
        TestFiles::RemoveTree(ProgramFolder() + L"USER");
        TestFiles::RemoveTree(ProgramFolder() + L"SYS");
    }
    // The account id is set before the application and framework exist, so anything they build
    // from the account sees kUid.
    QRN::g_qrnInfo.uid = kUid;
    WriteSkin();
    // The dialog template is registered before the application, and the framework then receives
    // its id.
    CDialogTemplate::Register(CZeloApp::DialogTemplateId, CDialogTemplate());
    g_pApp.reset(new CZeloApp);
    // The framework object is not kept here; the code reaches it afterwards only through
    // DuiSystem's static Instance, SetDialogBuilder and Release.
    new DuiSystem(nullptr, g_pApp.get(), 1028, L"mh_skin\\xml\\resource.xml", CZeloApp::AppId,
        CZeloApp::DialogTemplateId, CString());
    DuiSystem::SetDialogBuilder(g_pApp.get());
    // Runs after the framework is constructed, because the comment on WriteImages says the
    // framework starts GDI+.
    WriteImages();
    g_pApp->GetModuleHost().SetQuoteFile((ProgramFolder() + L"MainHandlerQuote.dll").c_str());
    // On failure the assertion returns early, g_hModule stays null and every later module-call
    // check sees an empty log.
    ASSERT_TRUE(g_pApp->GetModuleHost().LoadQuoteModule()) << "the fixture quote module did not load";
    g_hModule = g_pApp->GetModuleHost().GetQuoteModule();
    // Starts the call log empty, so calls made while loading are not counted.
    ClearModuleCalls();
}

void StopProgram()
{
    // The framework goes before the application object it was built with, and the builder pointer
    // is cleared before that object is destroyed.
    DuiSystem::Release();
    DuiSystem::SetDialogBuilder(nullptr);
    g_pApp.reset();
    g_hModule = nullptr;
    // The log writer is released last, after everything that may still write a line.
    CLogWriter::Release();
}

CZeloApp* App()
{
    return g_pApp.get();
}

std::wstring ModuleCalls()
{
    typedef const wchar_t* (*PFN_LOG)();
    // The export is looked up on each call, so the function also works after a restart has loaded
    // the module again.
    auto pfnLog = g_hModule ? reinterpret_cast<PFN_LOG>(::GetProcAddress(g_hModule, "MainHandlerCallLog")) : nullptr;
    return pfnLog ? pfnLog() : L"";
}

void ClearModuleCalls()
{
    typedef void (*PFN_CLEAR)();
    // Does nothing when no module is loaded or it has no such export.
    if (auto pfnClear = g_hModule ? reinterpret_cast<PFN_CLEAR>(::GetProcAddress(g_hModule, "MainHandlerClearLog")) : nullptr)
        pfnClear();
}

LRESULT TestMainDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    // These five messages are recorded and answered with 0; every other message goes to the real
    // main dialog.
    case 0x4CF:
    case 0x4D0:
    case 0x4F7:
    case 0x4F8:
    case 0x4EC: {
        Posted posted { nMessage, wParam, lParam, {} };
        // For this message a nonzero wParam carries an order record. Its texts are copied into the
        // entry before the record is released, and the pointer is not used afterwards.
        if (nMessage == 0x4CF && wParam != 0) {
            auto* pRecord = reinterpret_cast<ZeloOrderRecord*>(wParam);
            posted.texts.assign(pRecord->texts, pRecord->texts + ZeloOrderRecord::TextCount);
            AdoptOrderRecord(pRecord);   // a record the handler did not hand over is ours too
            ReleaseOrderRecord(pRecord);
        }
        m_posted.push_back(posted);
        return 0;
    }
    default:
        return CZeloMainDlg::WindowProc(nMessage, wParam, lParam);
    }
}

// Template name and XML file are set before the dialog is added to the framework. The handler is
// registered before Create, so it is in place while the window builds its controls.
TestMainDlg* OpenMainWindow(CUseTime* pUseTime, const wchar_t* pszTemplate)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    auto* pMain = new TestMainDlg;
    pMain->SetTemplateName(pszTemplate);
    pMain->SetXmlFile(pSystem->GetXmlFile(pszTemplate));
    pSystem->AddDuiDialog(pMain);
    auto* pHandler = new CZeloMainHandler;
    pHandler->SetMainWindow(pMain);
    pHandler->SetUseTime(pUseTime);
    DuiSystem::RegisterDuiHandler(pMain, pHandler, CString(), FALSE);
    pMain->m_pTestHandler = pHandler;
    // On failure the test gets null and should stop with ASSERT_NE.
    if (!pMain->Create(CZeloApp::DialogTemplateId, nullptr))
        return nullptr;
    pMain->ShowWindow(SW_SHOW);
    // EXPECT, not ASSERT: a window that did not come to the front is still returned.
    EXPECT_TRUE(DialogTestKit::BringToFront(pMain->GetSafeHwnd())) << "the main window did not come to the front";
    return pMain;
}

CControlBase* Control(CDlgBase* pDialog, const wchar_t* pszName)
{
    // A null dialog gives a null control instead of a crash.
    return pDialog ? pDialog->GetControl(CString(pszName)) : nullptr;
}

CPoint ScreenCenter(CDlgBase* pDialog, CControlBase* pControl)
{
    // The control's rectangle is in the dialog's client coordinates; converting it gives the point
    // TestInput clicks on the real screen.
    CPoint pt = pControl->GetRect().CenterPoint();
    ::ClientToScreen(pDialog->GetSafeHwnd(), &pt);
    return pt;
}

void Press(CPoint ptScreen)
{
    TestInput::ClickAtScreen(ptScreen);
}

void Click(CDlgBase* pDialog, CControlBase* pControl)
{
    // On a null control the assertion ends the helper before the rectangle is read.
    ASSERT_NE(pControl, nullptr);
    DialogTestKit::ClickAt(pDialog->GetSafeHwnd(), pControl->GetRect().CenterPoint());
}

Responder::Responder(std::function<bool()> fnStep, DWORD dwTimeout)
    : m_fnStep(std::move(fnStep)), m_dwStart(::GetTickCount()), m_dwTimeout(dwTimeout)
{
    g_responders.push_back(this);
    // A timer with no window gets a fresh id from SetTimer, and OnTick matches that id; it fires
    // from any message loop on this thread, modal ones included.
    m_uTimer = ::SetTimer(nullptr, 0, 50, &Responder::OnTick);
}

Responder::~Responder()
{
    // The timer is killed before the entry leaves g_responders, so no tick finds a destroyed
    // instance.
    if (m_uTimer)
        ::KillTimer(nullptr, m_uTimer);
    g_responders.erase(std::remove(g_responders.begin(), g_responders.end(), this), g_responders.end());
}

void CALLBACK Responder::OnTick(HWND, UINT, UINT_PTR uTimer, DWORD)
{
    Responder* pThis = nullptr;
    // Looks the instance up by timer id; a tick of a timer that is no longer listed finds nothing
    // and returns.
    for (Responder* pResponder : g_responders) {
        if (pResponder->m_uTimer == uTimer)
            pThis = pResponder;
    }
    // m_bInStep blocks re-entry: a step that opens a modal loop pumps more timer ticks, which
    // would otherwise run the same step inside itself.
    if (!pThis || pThis->m_bDone || pThis->m_bInStep)
        return;
    pThis->m_bInStep = true;
    if (pThis->m_fnStep()) {
        pThis->m_bDone = true;
    } else if (::GetTickCount() - pThis->m_dwStart > pThis->m_dwTimeout) {
        // A timeout also sets Done, so a PumpUntil waiting on Done returns, and the test then
        // reports TimedOut.
        pThis->m_bDone = pThis->m_bTimedOut = true;
        // Boxes are cancelled by a posted message rather than a press, because the input may be
        // what failed.
        for (HWND hBox : SystemBoxes())
            ::PostMessageW(hBox, WM_COMMAND, IDCANCEL, 0);
        // Walks the framework's dialogs from index 1 upward and stops at the first index with no
        // dialog.
        for (int i = 1; CDlgBase* pDialog = DuiSystem::Instance()->GetDuiDialog(i); ++i)
            pDialog->PostMessage(WM_USER + 5, IDCANCEL, 0);
    }
    pThis->m_bInStep = false;
}

HWND FindSystemBox()
{
    // Stays null when the thread has no visible system box.
    HWND hBox = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBoxProc, reinterpret_cast<LPARAM>(&hBox));
    return hBox;
}

std::vector<HWND> SystemBoxes()
{
    return ThreadWindows(&IsSystemBox);
}

std::vector<HWND> VisibleThreadWindows()
{
    return ThreadWindows([](HWND hWnd) { return ::IsWindowVisible(hWnd) != FALSE; });
}

std::wstring SystemBoxText(HWND hBox)
{
    // Text longer than 511 characters is cut short; an absent text control leaves an empty string.
    wchar_t szText[512] {};
    ::GetDlgItemTextW(hBox, 0xFFFF, szText, 512);
    return szText;
}

void PressSystemBoxButton(HWND hBox, int nID)
{
    // GetWindowRect gives screen coordinates, so the centre goes to Press without conversion;
    // integer division rounds down, so left 100 and right 181 give 140.
    RECT rc {};
    ::GetWindowRect(::GetDlgItem(hBox, nID), &rc);
    Press(CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
}

CDlgBase* FindFrameworkBox()
{
    // The box counts only while its window exists and shows; a registered but hidden or destroyed
    // box gives null.
    CDlgBase* pBox = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_msgbox");
    return (pBox && ::IsWindow(pBox->GetSafeHwnd()) && ::IsWindowVisible(pBox->GetSafeHwnd())) ? pBox : nullptr;
}

std::wstring FrameworkBoxText(CDlgBase* pBox)
{
    // The cast reaches GetTitle; without a box or the text control the result is an empty string.
    auto* pText = pBox ? dynamic_cast<CControlBaseFont*>(pBox->GetControl(CString(L"msgbox.text"))) : nullptr;
    return pText ? std::wstring(pText->GetTitle().GetString()) : std::wstring();
}

void PressFrameworkBoxButton(CDlgBase* pBox, const wchar_t* pszButton)
{
    // Tries the groups msgbox.type.0 to msgbox.type.9 and presses the button in the first visible
    // group that holds it. Nothing happens when the box is null or no visible group has the
    // button.
    for (int nGroup = 0; pBox && nGroup < 10; ++nGroup) {
        CControlBase* pGroup = pBox->GetControl(CString(L"msgbox.type.") + CString(std::to_wstring(nGroup).c_str()));
        CControlBase* pButton = (pGroup && pGroup->IsControlVisible()) ? pGroup->GetControl(CString(pszButton)) : nullptr;
        if (pButton) {
            Press(ScreenCenter(pBox, pButton));
            return;
        }
    }
}

void EmptyLog()
{
    ::DeleteFileW(CLogWriter::GetInstance()->GetLogFile().GetString());
}

std::string LogText()
{
    return TestFiles::ReadFile(CLogWriter::GetInstance()->GetLogFile().GetString());
}

size_t CountOf(const std::string& strText, const std::string& strPart)
{
    size_t nCount = 0;
    // The next search starts one past the last hit, so overlapping hits count: "aa" in "aaaa"
    // gives 3. An empty part counts size plus one, such as 4 for "abc".
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

bool SaveScreenshot(HWND hWnd, const std::wstring& strName)
{
    // ".png" is appended here, so callers pass a bare name.
    return TestImages::SaveScreenArea(hWnd, strName + L".png");
}
}
