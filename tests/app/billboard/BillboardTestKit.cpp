/*
 * Writes a fixture skin into a scratch folder and starts the framework on it, and runs one dialog
 * modally while a thread timer plays a test step inside the modal loop. StartFramework releases
 * any earlier framework instance first, so each test begins on freshly written files. RunDialog
 * keeps the dialog, the step and the start time in file-level globals that OnTick reads every 30
 * ms, so only one RunDialog may be running at a time. The step runs once, on the first tick that
 * finds the window visible.
 */
#include "BillboardTestKit.h"
#include "TestFiles.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"

namespace BillboardTestKit
{
namespace {

// The resource list the framework is started on: a log file and level, and each dialog name the
// tests open mapped to its file in the billboard_skin scratch folder.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
    "<res type=\"cfg\" name=\"logfile\" value=\"billboard_skin\\billboard.log\"/>\r\n"
    "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_billborad\" file=\"billboard_skin\\dlg_billborad.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_quotesdetail\" file=\"billboard_skin\\dlg_quotesdetail.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_fo_quotesdetail\" file=\"billboard_skin\\dlg_fo_quotesdetail.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_main\" file=\"billboard_skin\\dlg_main.xml\"/>\r\n"
    "</root>\r\n";

// Line 4 is missing on purpose: its line is skipped, the others still show.
const char kBillboard[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"billboard\" width=\"480\" height=\"240\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"PatchNote.Line1\" pos=\"20,20,-20,44\"/>"
    "<text name=\"PatchNote.Line2\" pos=\"20,48,-20,72\"/>"
    "<text name=\"PatchNote.Line3\" pos=\"20,76,-20,100\"/>"
    "<text name=\"PatchNote.Line5\" pos=\"20,132,-20,156\"/>"
    "<text name=\"PatchNote.Line6\" pos=\"20,160,-20,184\"/>"
    "<text name=\"PatchNote.Line7\" pos=\"20,188,-20,212\"/>"
    "</body></dlg>";

// Placed where its XML puts it.
const char kQuotesDetail[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"quote\" width=\"300\" height=\"200\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"view_adstkref_stkID\" pos=\"10,10,-10,34\"/>"
    "</body></dlg>";

// Registered as dlg_fo_quotesdetail: a quote dialog without the view_adstkref_stkID text, so a
// test can check that the id is then shown nowhere.
const char kBareDetail[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"quote\" width=\"300\" height=\"200\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"detail.other\" pos=\"10,10,-10,34\"/>"
    "</body></dlg>";

const char kMain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"main\" width=\"400\" height=\"300\" crbk=\"F5F7FA\"><body></body></dlg>";

// State shared by RunDialog and OnTick; g_fnShown is the step still to play, and it is emptied
// once played.
std::function<void(CDlgBase*)> g_fnShown;
CDlgBase* g_pDialog = nullptr;
DWORD g_dwStart = 0;

// Called from the modal loop's own message dispatch, because the timer has no window.
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    // Ticks that come before the dialog is set or after its window is gone do nothing.
    if (!g_pDialog || !::IsWindow(g_pDialog->GetSafeHwnd()))
        return;
    if (g_fnShown && ::IsWindowVisible(g_pDialog->GetSafeHwnd())) {
        // The step is moved out and the global cleared before the call, so a step that pumps
        // messages and re-enters OnTick cannot play it twice.
        auto fnShown = std::move(g_fnShown);
        g_fnShown = nullptr;
        fnShown(g_pDialog);
    }
    // Unsigned subtraction keeps the elapsed time right across a tick-count wraparound; past 20 s
    // each tick posts end code 99 until the loop ends.
    if (::GetTickCount() - g_dwStart > 20000)
        g_pDialog->PostMessage(WM_USER + 5, 99, 0);
}

} // namespace

DuiSystem* StartFramework()
{
    DuiSystem::Release();
    // The folder is joined directly with file names below, so it must end in a separator.
    const std::wstring strSkin = TestFiles::MakeScratchFolder(L"billboard_skin");
    ::CreateDirectoryW((strSkin + L"xml").c_str(), nullptr);
    TestFiles::WriteFile(strSkin + L"xml\\resource.xml", kResource);
    TestFiles::WriteFile(strSkin + L"dlg_billborad.xml", kBillboard);
    TestFiles::WriteFile(strSkin + L"dlg_quotesdetail.xml", kQuotesDetail);
    TestFiles::WriteFile(strSkin + L"dlg_fo_quotesdetail.xml", kBareDetail);
    TestFiles::WriteFile(strSkin + L"dlg_main.xml", kMain);
    // An empty template under 102, the same number that is passed to DuiSystem below.
    CDialogTemplate::Register(102, CDialogTemplate());
    return new DuiSystem(nullptr, nullptr, 1028, L"billboard_skin\\xml\\resource.xml", 1116, 102, CString());
}

void StopFramework()
{
    DuiSystem::Release();
}

int RunDialog(LPCWSTR lpszTemplate, CDuiHandler* pHandler, const std::function<void(CDlgBase*)>& fnShown,
    const std::function<void(CDlgBase*)>& fnEnded)
{
    // RunDialog owns pHandler from the start, so it deletes it itself when the dialog cannot be
    // made.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(lpszTemplate, nullptr, CString(), TRUE, 0, TRUE);
    if (!pDialog) {
        delete pHandler;
        return -1;
    }
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    g_pDialog = pDialog;
    g_fnShown = fnShown;
    g_dwStart = ::GetTickCount();
    // 30 ms thread timer with no window; its id comes back from SetTimer and is needed to kill it.
    const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 30, OnTick);
    const int nResult = static_cast<int>(pDialog->DoModal());
    ::KillTimer(nullptr, uTimer);
    // Cleared after the loop so no stale dialog or step is left for the next run.
    g_pDialog = nullptr;
    g_fnShown = nullptr;
    // Runs before the removals below, so the handler's state can still be read.
    if (fnEnded)
        fnEnded(pDialog);
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
    return nResult;
}
}
