#pragma once
// What the module tests share: the staged module DLLs loaded by path, their exports by
// decorated name (the one list of names the tests use), and top-level test windows that
// take the progress texts over as the program's main window does.
#include "modules/ModuleInterface.h"
#include <string>
#include <vector>

namespace ModuleTestKit
{
// The decorated names, in the order the program resolves them.
namespace QuoteExport
{
extern const char SetQRNInfo[], SetDuiSystem[], Init[], Finish[], GetView[], GetPanelHandler[], DefWindowProc_[],
    OnTimer[], SetDlgBuilder[], IsMaxGroupNumber[], SaveLayoutSetting[], LoadLayoutSetting[], ControlFUZZYVIew[],
    GetAllStockProfile[], GetStockMarketType[], CreateDialog_[], SetSystemInfo[], SetAppMainWnd[];
}
namespace TradeExport
{
extern const char SetQRNInfo[], SetDuiSystem[], Init[], SetDlgWnd[], Finish[], SetDlgBuilder[], GetView[],
    GetPanelHandler[], DefWindowProc_[], SetAllStockProfile[], GetCAExpired[], GetDecrypt[], GetEncrypt[];
}
extern const std::vector<const char*> kQuoteExports;
extern const std::vector<const char*> kTradeExports;

// The stage's "SYS\DLL\" + file name, as a Windows path.
std::wstring StagedModulePath(const wchar_t* pszFile);

// One loaded module DLL; freed once when the object goes.
class Module
{
public:
    explicit Module(const wchar_t* pszFile);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    HMODULE Handle() const { return m_hModule; }
    template <typename T>
    T Get(const char* pszName) const
    {
        return reinterpret_cast<T>(::GetProcAddress(m_hModule, pszName));
    }

private:
    HMODULE m_hModule { nullptr };
};

// What reached a target window, in order: 0x4A3 with its text (taken over and freed, as
// the main window's handlers do) or 0x4AA.
struct Report
{
    UINT uMsg;
    std::wstring strText;
};

// A visible top-level window of the given size; records the module messages it receives.
class TargetWindow
{
public:
    TargetWindow(int nWidth = 320, int nHeight = 200);
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    CWnd* Wnd() const;
    void Destroy();
    const std::vector<Report>& Reports() const { return m_reports; }
    bool HasEnded() const;

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd { nullptr };
    std::vector<Report> m_reports;
};
}
