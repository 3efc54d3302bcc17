/*
 * Prepares the dialog test package for the grid tests and runs the framework around them.
 * StartFramework writes the resource table and the generated pictures, makes a new DuiSystem from
 * that table and puts two recorders in place of its shell calls; they count the calls and keep the
 * last file, and StopFramework takes them out again. Dialogs come from XML text and are pumped
 * until painted, and grids are looked up by name. NotifyRecorder keeps every notification it
 * receives. DrainActionTasks queues a marker task and pumps messages until that task comes back.
 */
#include "GridTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace GridTestKit
{

namespace {

// The id the marker task carries, so the marker handler can tell its own task from any other.
const UINT kMarkerID = 7001;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\grid.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"font\" name=\"f.title\" font=\"微軟正黑體\" size=\"13\" bold=\"true\"/>\n"
    "  <res type=\"img\" name=\"IDB_CHECK\" file=\"dlgtest_pkg\\check6.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_UP\" file=\"dlgtest_pkg\\up.png\"/>\n"
    "</root>\n";

struct ShellRecord
{
    int nCalls { 0 };
    CString strFile;
};
// Both recorders write it, and ShellCalls and LastShellFile read it; nothing here resets it, so
// the count keeps growing across framework starts.
ShellRecord g_shell;

HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR, LPCWSTR lpszFile, LPCWSTR, LPCWSTR, INT)
{
    ++g_shell.nCalls;
    g_shell.strFile = lpszFile;
    // A value above 32, which callers of ShellExecute read as success.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

BOOL WINAPI RecordShellExecuteEx(SHELLEXECUTEINFOW* pInfo)
{
    ++g_shell.nCalls;
    g_shell.strFile = pInfo->lpFile;
    // No process handle is handed back, so the caller has nothing to wait on or close.
    pInfo->hProcess = nullptr;
    return TRUE;
}

// Six 16 x 16 frames of a check box: unchecked, unchecked hover, checked, checked pressed,
// checked hover, disabled.
void WriteCheckStrip()
{
    const Gdiplus::ARGB borders[6] = { 0xFFA3AEB2, 0xFF0C8BCF, 0xFF0C8BCF, 0xFF0A6FA6, 0xFF3BA3DB, 0xFF5B6164 };
    DialogTestKit::WritePng(L"check6.png", 96, 16, [&](int x, int y) -> Gdiplus::ARGB {
        // Example: x = 37 is frame 2 at cx 5; y = 1 is an edge row, so that pixel takes
        // borders[2].
        const int nFrame = x / 16, cx = x % 16;
        const bool bEdge = cx == 1 || cx == 14 || y == 1 || y == 14;
        const bool bInside = cx > 1 && cx < 14 && y > 1 && y < 14;
        const bool bChecked = nFrame >= 2 && nFrame <= 4;
        // bEdge alone would also hold for cx 1 at y 0 or 15; the range check keeps the border to
        // the square from 1 to 14.
        if (bEdge && cx >= 1 && cx <= 14 && y >= 1 && y <= 14)
            return borders[nFrame];
        if (bInside)
            return bChecked ? 0xFF0C8BCFu : 0xFF1E242Bu;
        return 0x00000000u;
    });
}

// Eight 12 x 12 frames of a sort mark: frames 0-3 point down, 4-7 point up.
void WriteSortStrip()
{
    DialogTestKit::WritePng(L"sort8.png", 96, 12, [](int x, int y) -> Gdiplus::ARGB {
        const int nFrame = x / 12, cx = x % 12;
        // nRow counts from the wide end of the mark. Example: frame 5 at y 7 gives row 2, lit
        // where |cx - 6| <= 4, so cx runs from 2 to 10.
        const int nRow = nFrame >= 4 ? 9 - y : y - 2;
        const bool bOn = nRow >= 0 && nRow <= 6 && std::abs(cx - 6) <= 6 - nRow && y >= 2 && y <= 9;
        return bOn ? 0xFFD8DEE4u : 0x00000000u;
    });
}

void WriteIcon(const std::wstring& strName, Gdiplus::ARGB colour)
{
    DialogTestKit::WritePng(strName, 16, 16, [=](int x, int y) -> Gdiplus::ARGB {
        const double d = std::sqrt((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5));
        // Alpha is full up to distance 5.5 and falls to zero at 6.5, which smooths the edge; a
        // pixel at distance 6 gets 0.5, that is 128.
        const double a = std::max(0.0, std::min(1.0, 6.5 - d));
        return (static_cast<Gdiplus::ARGB>(std::lround(a * 255)) << 24) | (colour & 0x00FFFFFF);
    });
}

} // namespace

LONG NotifyRecorder::OnDuiMessage(UINT /*uID*/, CString /*strName*/, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_notifications.push_back({ uMsg, wParam, lParam });
    return 0;
}

std::vector<NotifyRecorder::Notification> NotifyRecorder::GridCodes() const
{
    std::vector<Notification> codes;
    for (const Notification& n : m_notifications) {
        // Only codes 1 to 4, 11 and 12 are kept, in the order they arrived.
        if ((n.uMsg >= 1 && n.uMsg <= 4) || n.uMsg == 11 || n.uMsg == 12)
            codes.push_back(n);
    }
    return codes;
}

void StartFramework()
{
    DialogTestKit::StartFramework();
    DuiSystem::Release();
    const std::wstring strFolder = DialogTestKit::PackageFolder();
    TestFiles::WriteFile(strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    WriteCheckStrip();
    WriteSortStrip();
    WriteIcon(L"up.png", 0xFFE53935);
    WriteIcon(L"down.png", 0xFF2E9E4F);
    WriteIcon(L"flat.png", 0xFFF2C94C);
    DialogTestKit::WriteSolidPng(L"colsep.png", 1, 8, 0xFF2C343D);
    DialogTestKit::WriteSolidPng(L"rowsep.png", 8, 1, 0xFF2C343D);
    DialogTestKit::WriteSolidPng(L"header.png", 8, 8, 0xFF1E242B);
    // Three 16 x 16 frames for the grid's own image strip: red, green, yellow.
    DialogTestKit::WritePng(L"strip3.png", 48, 16, [](int x, int) -> Gdiplus::ARGB {
        static const Gdiplus::ARGB colours[3] = { 0xFFE53935, 0xFF2E9E4F, 0xFFF2C94C };
        return colours[x / 16];
    });
    // The system is made only after every package file above is written, because it loads this
    // resource table.
    new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
    // From here on, shell calls from "link:" actions reach the recorders instead of the shell.
    DuiSystem::SetShellExecute(RecordShellExecute, RecordShellExecuteEx);
}

void StopFramework()
{
    // The real shell calls are put back before the framework stops.
    DuiSystem::SetShellExecute(nullptr, nullptr);
    DialogTestKit::StopFramework();
}

CDlgBase* OpenDialog(const wchar_t* pszXml)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(pszXml, nullptr, L"grid", FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    pDialog->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(pDialog->GetSafeHwnd());
    HWND hWnd = pDialog->GetSafeHwnd();
    // Waits at most 2000 ms for the window to be visible with nothing left to paint; the result
    // isn't checked, so a slow paint still returns the dialog.
    DialogTestKit::PumpUntil([hWnd] { return ::IsWindowVisible(hWnd) && !::GetUpdateRect(hWnd, nullptr, FALSE); }, 2000);
    return pDialog;
}

void DestroyDialog(CDlgBase* pDialog)
{
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DialogTestKit::Pump(50);
}

CDuiGridCtrl* FindGrid(CDlgBase* pDialog, const wchar_t* pszName)
{
    // Yields null when the control found is not a CDuiGridCtrl.
    return dynamic_cast<CDuiGridCtrl*>(pDialog->GetControl(CString(pszName)));
}

CString PackageFile(const wchar_t* pszName)
{
    return CString(L"dlgtest_pkg\\") + pszName;
}

int ShellCalls()
{
    return g_shell.nCalls;
}

CString LastShellFile()
{
    return g_shell.strFile;
}

// A marker queued behind everything else: once it is back, the tasks before it have run.
bool DrainActionTasks()
{
    class Marker : public CDuiHandler
    {
    public:
        LONG OnDuiMessage(UINT uID, CString, UINT, WPARAM, LPARAM) override
        {
            if (uID == kMarkerID)
                m_bBack = true;
            return 0;
        }
        bool m_bBack { false };
    };
    Marker* pMarker = new Marker;   // owned by DuiSystem once added
    DuiSystem::Instance()->AddDuiHandler(pMarker);
    // The marker goes in behind every task already queued, so its id coming back means those tasks
    // came back first.
    DuiSystem::Instance()->AddDuiActionTask(kMarkerID, 4, 0, 0, L"marker", CString(), nullptr);
    // Gives up after 5000 ms and then returns false.
    const bool bBack = DialogTestKit::PumpUntil([pMarker] { return pMarker->m_bBack; }, 5000);
    // The handler is removed whether or not the marker came back.
    DuiSystem::Instance()->RemoveDuiHandler(pMarker);
    return bBack;
}
}
