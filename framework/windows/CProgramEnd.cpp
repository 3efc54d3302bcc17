#include "framework/windows/CProgramEnd.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CWndShadow.h"
#include "platform/CDialog.h"
#include <utility>
#include <vector>

namespace {

// The main loop is the user-interface thread's, and that thread alone sets and reads these.
CDlgBase* g_pMain = nullptr;
std::function<bool()> g_fnEndsProgram;

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

// The system's dialog class: message boxes and common dialogs run their own loops in it.
bool IsSystemDialog(HWND hWnd)
{
    wchar_t szClass[8] {};
    return ::GetClassNameW(hWnd, szClass, 8) == 6 && lstrcmpW(szClass, L"#32770") == 0;
}

// A shadow hides and goes with the window it follows.
bool IsShadow(HWND hWnd)
{
    const HWND hOwner = ::GetWindow(hWnd, GW_OWNER);
    const CWndShadow* pShadow = hOwner ? CWndShadow::FromParent(hOwner) : nullptr;
    return pShadow && pShadow->GetShadowWnd() == hWnd;
}

void EndWindow(HWND hWnd)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (auto* pDialog = dynamic_cast<CDlgBase*>(pWnd)) {
        pDialog->PostEndDialogCancel();
    } else if (auto* pPlatformDialog = dynamic_cast<CDialog*>(pWnd)) {
        pPlatformDialog->EndDialog(IDCANCEL);
    } else if (IsSystemDialog(hWnd)) {
        // On the dialog's own thread, which this is: its loop ends at its next message.
        ::EndDialog(hWnd, IDCANCEL);
    } else if (::IsWindowVisible(hWnd) && !IsShadow(hWnd)) {
        ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
    }
}

} // namespace

void CProgramEnd::SetMainDialog(CDlgBase* pMain, std::function<bool()> fnEndsProgram)
{
    g_pMain = pMain;
    g_fnEndsProgram = pMain ? std::move(fnEndsProgram) : std::function<bool()>();
}

void CProgramEnd::OnDialogEnded(CDlgBase& dialog)
{
    if (&dialog != g_pMain || !g_fnEndsProgram || !g_fnEndsProgram())
        return;
    EndLoopsAbove(dialog.GetSafeHwnd());
}

void CProgramEnd::EndLoopsAbove(HWND hMain)
{
    // Collected first: closing a window may destroy others of the list.
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hWnd : windows) {
        if (hWnd != hMain && ::IsWindow(hWnd))
            EndWindow(hWnd);
    }
}
