/*
 * Supplies what the module DLL tests share: the decorated export names of both modules and their
 * lists, the path a module is loaded from, a wrapper that loads a DLL and frees it, and a popup
 * window that records what a module sends it. Module loads through StagedModulePath and frees the
 * handle on destruction. TargetWindow registers its class, then passes itself through
 * CreateWindowExW so that WndProc can find the object from the window handle. WndProc appends each
 * 0x4A3 text and each 0x4AA end to m_reports, and HasEnded and Reports read that list back in
 * arrival order.
 */
#include "ModuleTestKit.h"
#include "TestFiles.h"
#include "platform/CWnd.h"
#include <gtest/gtest.h>

namespace ModuleTestKit
{
namespace QuoteExport
{
// Each name is the full MSVC-decorated symbol, and GetProcAddress must be given exactly this
// string; the plain name of the same function does not resolve.
const char SetQRNInfo[] = "?ZeloDlg_SetQRNInfo@@YAHAAU_QRN@QRN@@AAU_checkConnect@checkconnect@@@Z";
const char SetDuiSystem[] = "?ZeloDlg_SetDuiSystem@@YAXPAVDuiSystem@@I@Z";
const char Init[] = "?ZeloDlg_Init@@YAXPAVCWnd@@@Z";
const char Finish[] = "?ZeloDlg_Finish@@YAXPAVCWnd@@@Z";
const char GetView[] = "?ZeloDlg_GetView@@YAPAVCWnd@@PAV1@PB_W1@Z";
const char GetPanelHandler[] = "?ZeloDlg_GetPanelHandler@@YAPAVCDuiHandler@@PAVCControlBase@@PB_W@Z";
const char DefWindowProc_[] = "?ZeloDlg_DefWindowProc@@YAHIIJ@Z";
const char OnTimer[] = "?ZeloDlg_OnTimer@@YAXI@Z";
const char SetDlgBuilder[] = "?ZeloDlg_SetDlgBuilder@@YAXPAVIDuiDialogBuilder@@@Z";
const char IsMaxGroupNumber[] = "?ZeloDlg_IsMaxGroupNumber@@YA_NH@Z";
const char SaveLayoutSetting[] = "?ZeloDlg_SaveLayoutSetting@@YA_NPAVCDuiPanel@@@Z";
const char LoadLayoutSetting[] = "?ZeloDlg_LoadLayoutSetting@@YA_NPAVCDuiPanel@@@Z";
const char ControlFUZZYVIew[] = "?ZeloDlg_ControlFUZZYVIew@@YAXPAVCDuiEdit@@HH@Z";
const char GetAllStockProfile[] = "?ZeloDlg_GetAllStockProfile@@YAPAXXZ";
const char GetStockMarketType[] =
    "?ZeloDlg_GetStockMarketType@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@V12@@Z";
const char CreateDialog_[] = "?ZeloDlg_CreateDialog@@YAHIIJ@Z";
const char SetSystemInfo[] = "?ZeloDlg_SetSystemInfo@@YAXU_systemInfo@zelosystem@@@Z";
const char SetAppMainWnd[] = "?ZeloDlg_SetAppMainWnd@@YAXPAVCWnd@@@Z";
}

namespace TradeExport
{
const char SetQRNInfo[] = "?Harbex_SetQRNInfo@@YAHAAU_QRN@QRN@@@Z";
const char SetDuiSystem[] = "?Harbex_SetDuiSystem@@YAXPAVDuiSystem@@I@Z";
const char Init[] = "?Harbex_Init@@YAXPAVCWnd@@@Z";
const char SetDlgWnd[] = "?Harbex_SetDlgWnd@@YAXPAVCWnd@@@Z";
const char Finish[] = "?Harbex_Finish@@YAXPAVCWnd@@@Z";
const char SetDlgBuilder[] = "?Harbex_SetDlgBuilder@@YAXPAVIDuiDialogBuilder@@@Z";
const char GetView[] = "?Harbex_GetView@@YAPAVCWnd@@PAV1@PB_W1@Z";
const char GetPanelHandler[] = "?Harbex_GetPanelHandler@@YAPAVCDuiHandler@@PAVCControlBase@@PB_W@Z";
const char DefWindowProc_[] = "?Harbex_DefWindowProc@@YAHIIJ@Z";
const char SetAllStockProfile[] = "?Harbex_SetAllStockProfile@@YAXPAX@Z";
const char GetCAExpired[] = "?Harbex_GetCAExpired@@YAHXZ";
const char GetDecrypt[] =
    "?Harbex_GetDecrypt@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@PB_W@Z";
const char GetEncrypt[] =
    "?Harbex_GetEncrypt@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@PB_W@Z";
}

// The export test walks this list, checks that it has 18 entries and looks up every name in the
// loaded quote module.
const std::vector<const char*> kQuoteExports = {
    QuoteExport::SetQRNInfo, QuoteExport::SetDuiSystem, QuoteExport::Init, QuoteExport::Finish,
    QuoteExport::GetView, QuoteExport::GetPanelHandler, QuoteExport::DefWindowProc_, QuoteExport::OnTimer,
    QuoteExport::SetDlgBuilder, QuoteExport::IsMaxGroupNumber, QuoteExport::SaveLayoutSetting,
    QuoteExport::LoadLayoutSetting, QuoteExport::ControlFUZZYVIew, QuoteExport::GetAllStockProfile,
    QuoteExport::GetStockMarketType, QuoteExport::CreateDialog_, QuoteExport::SetSystemInfo,
    QuoteExport::SetAppMainWnd,
};

// The trade module's counterpart, which the same test expects to have 13 entries.
const std::vector<const char*> kTradeExports = {
    TradeExport::SetQRNInfo, TradeExport::SetDuiSystem, TradeExport::Init, TradeExport::SetDlgWnd,
    TradeExport::Finish, TradeExport::SetDlgBuilder, TradeExport::GetView, TradeExport::GetPanelHandler,
    TradeExport::DefWindowProc_, TradeExport::SetAllStockProfile, TradeExport::GetCAExpired,
    TradeExport::GetDecrypt, TradeExport::GetEncrypt,
};

std::wstring StagedModulePath(const wchar_t* pszFile)
{
    const std::wstring strStage = TestFiles::StageFolder();
    return strStage.empty() ? std::wstring(pszFile) : strStage + L"\\SYS\\DLL\\" + pszFile;
}

// Module

Module::Module(const wchar_t* pszFile) : m_hModule(::LoadLibraryW(StagedModulePath(pszFile).c_str()))
{
}

// The handle is null when the load failed, so FreeLibrary is only called for a module that really
// loaded.
Module::~Module()
{
    if (m_hModule)
        ::FreeLibrary(m_hModule);
}

// TargetWindow

namespace {
const wchar_t kTargetClass[] = L"ModuleTestTarget";
}

// Every TargetWindow shares one window class, registered by whichever target is created first.
TargetWindow::TargetWindow(int nWidth, int nHeight)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = &TargetWindow::WndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kTargetClass;
    wc.hbrBackground = ::CreateSolidBrush(RGB(0x15, 0x19, 0x1E));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // RegisterClassW fails once the class exists, and the class keeps the first brush, so the
    // brush made for this call is deleted rather than leaked.
    if (!::RegisterClassW(&wc))
        ::DeleteObject(wc.hbrBackground);   // registered by an earlier window
    // Passing this as the creation parameter lets WndProc store the object pointer when
    // WM_NCCREATE arrives, before any report can reach the window.
    m_hWnd = ::CreateWindowExW(0, kTargetClass, L"模組測試", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
        nWidth, nHeight, nullptr, nullptr, wc.hInstance, this);
}

TargetWindow::~TargetWindow()
{
    Destroy();
}

// Gives the modules the CWnd they expect in their exports, wrapping the handle this object owns.
CWnd* TargetWindow::Wnd() const
{
    return CWnd::FromHandle(m_hWnd);
}

// Clearing the handle makes a second Destroy, and the destructor after an explicit Destroy, do
// nothing.
void TargetWindow::Destroy()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// The end counts as soon as any 0x4AA has been recorded, wherever it falls in the list.
bool TargetWindow::HasEnded() const
{
    for (const Report& report : m_reports)
        if (report.uMsg == 0x4AA)
            return true;
    return false;
}

LRESULT CALLBACK TargetWindow::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Messages that come before WM_NCCREATE find no object in GWLP_USERDATA and go straight to
    // DefWindowProcW.
    if (uMsg == WM_NCCREATE) {
        auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    auto* pThis = reinterpret_cast<TargetWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    // A 0x4A3 report carries a CStringW allocated on the heap in wParam; its text is copied into
    // the list, then the string is deleted, and a null wParam is recorded as an empty text.
    if (pThis && uMsg == 0x4A3) {
        // The text is the receiver's from here on.
        auto* pText = reinterpret_cast<CStringW*>(wParam);
        pThis->m_reports.push_back({ uMsg, pText ? std::wstring(pText->GetString()) : std::wstring() });
        delete pText;
        return 1;
    }
    if (pThis && uMsg == 0x4AA) {
        pThis->m_reports.push_back({ uMsg, std::wstring() });
        return 1;
    }
    // Clearing the stored pointer at WM_NCDESTROY stops any later message from reaching a
    // TargetWindow that may already be gone.
    if (uMsg == WM_NCDESTROY)
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
}
