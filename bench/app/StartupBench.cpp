// Start-up of the program, side by side in one run:
//   login: process start to the login dialog's first paint (the quote module loaded);
//   framework: the same program told to end right after the framework is up on the main
//     skin package (ZELO_BENCH_EXIT_AFTER_FRAMEWORK=1), i.e. Wine, the loader and the
//     framework's own start, which the login figure includes;
//   plain: this program started again to show one plain window, Wine's cost of any process
//     with a window.
// The stage is the build's when it holds the real skin packages and modules, else the
// test fixtures' copy. The peak working set is the program's at its login dialog.
#include "BenchClock.h"
#include "platform/Win32.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const wchar_t kPlainSwitch[] = L"--plain-window";

std::wstring WinePath(std::string strUnix)
{
    std::wstring strPath = L"Z:";
    strPath += std::wstring(strUnix.begin(), strUnix.end());
    std::replace(strPath.begin(), strPath.end(), L'/', L'\\');
    return strPath;
}

bool Exists(const std::wstring& strPath)
{
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ChooseStage()
{
    char szStage[MAX_PATH] {};
    if (::GetEnvironmentVariableA("ZELO_STAGE", szStage, MAX_PATH) > 0) {
        const std::wstring strStage = WinePath(szStage);
        if (Exists(strStage + L"\\SYS\\SET\\Zelo.ui") && Exists(strStage + L"\\SYS\\DLL\\ZeloQuote.dll"))
            return strStage;
    }
    return WinePath(ZELO_FIXTURE_STAGE);
}

struct FoundWindow
{
    DWORD dwProcessId;
    HWND hWnd;
};

BOOL CALLBACK FindPainted(HWND hWnd, LPARAM lParam)
{
    auto* pFound = reinterpret_cast<FoundWindow*>(lParam);
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (dwProcessId != pFound->dwProcessId || !::IsWindowVisible(hWnd) || ::GetUpdateRect(hWnd, nullptr, FALSE))
        return TRUE;
    pFound->hWnd = hWnd;
    return FALSE;
}

bool HasModule(HANDLE hProcess, const wchar_t* pszName)
{
    HMODULE modules[512];
    DWORD cbNeeded = 0;
    if (!::EnumProcessModules(hProcess, modules, sizeof(modules), &cbNeeded))
        return false;
    for (DWORD i = 0; i < std::min<DWORD>(cbNeeded / sizeof(HMODULE), 512); ++i) {
        wchar_t szName[MAX_PATH] {};
        ::GetModuleBaseNameW(hProcess, modules[i], szName, MAX_PATH);
        if (lstrcmpiW(szName, pszName) == 0)
            return true;
    }
    return false;
}

struct Run
{
    double dSeconds = -1;
    SIZE_T nPeakWorkingSet = 0;
};

// Starts the command and times it up to its first painted window (with the module when
// one is named), or up to its end when bToEnd; the process is then ended.
Run TimeProcess(std::wstring strCommand, const std::wstring& strFolder, const wchar_t* pszModule, bool bToEnd)
{
    Run run;
    STARTUPINFOW si { sizeof(si) };
    PROCESS_INFORMATION pi {};
    const double dStart = BenchSeconds();
    if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, strFolder.c_str(), &si, &pi))
        return run;
    HWND hWnd = nullptr;
    while (BenchSeconds() - dStart < 60) {
        if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            if (bToEnd)
                run.dSeconds = BenchSeconds() - dStart;
            break;
        }
        if (!bToEnd) {
            FoundWindow found { pi.dwProcessId, nullptr };
            ::EnumWindows(FindPainted, reinterpret_cast<LPARAM>(&found));
            if (found.hWnd && (!pszModule || HasModule(pi.hProcess, pszModule))) {
                run.dSeconds = BenchSeconds() - dStart;
                hWnd = found.hWnd;
                break;
            }
        }
        ::Sleep(2);
    }
    PROCESS_MEMORY_COUNTERS counters { sizeof(counters) };
    if (::GetProcessMemoryInfo(pi.hProcess, &counters, sizeof(counters)))
        run.nPeakWorkingSet = counters.PeakWorkingSetSize;
    if (hWnd)
        ::PostMessageW(hWnd, pszModule ? WM_USER + 5 : WM_CLOSE, IDCANCEL, 0);
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 99);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return run;
}

LRESULT CALLBACK PlainProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        ::FillRect(hDC, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    if (nMessage == WM_CLOSE) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

int RunPlainWindow()
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchPlainWindow";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"plain", WS_POPUP | WS_VISIBLE, 100, 100, 400, 260, nullptr,
        nullptr, wc.hInstance, nullptr);
    MSG msg;
    while (hWnd && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}

void SetBenchExit(bool bOn)
{
    ::SetEnvironmentVariableW(L"ZELO_BENCH_EXIT_AFTER_FRAMEWORK", bOn ? L"1" : nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && lstrcmpW(argv[1], kPlainSwitch) == 0)
        return RunPlainWindow();

    const std::wstring strStage = ChooseStage();
    const std::wstring strProgram = L"\"" + strStage + L"\\Kestrava.exe\"";
    wchar_t szSelf[MAX_PATH] {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    const std::wstring strPlain = L"\"" + std::wstring(szSelf) + L"\" " + kPlainSwitch;
    wprintf(L"stage: %ls\n", strStage.c_str());
    // The agreement note counts as accepted, so that the login dialog follows the modules.
    const std::wstring strNote = strStage + L"\\USER\\UPDATE\\UpdateNote.ini";
    ::WritePrivateProfileStringW(L"VerInfo", L"licenseCheck", L"1", strNote.c_str());
    ::WritePrivateProfileStringW(L"VerInfo", L"Evidence", L"同意風險預告書的時間 2026-12-01-09點00分00秒", strNote.c_str());

    const int kRounds = 5;
    double dLogin = 1e9, dFramework = 1e9, dPlain = 1e9;
    SIZE_T nPeak = 0;
    for (int i = 0; i < kRounds; ++i) {
        SetBenchExit(false);
        const Run login = TimeProcess(strProgram, strStage, L"ZeloQuote.dll", false);
        SetBenchExit(true);
        const Run framework = TimeProcess(strProgram, strStage, nullptr, true);
        SetBenchExit(false);
        const Run plain = TimeProcess(strPlain, strStage, nullptr, false);
        if (login.dSeconds < 0 || framework.dSeconds < 0 || plain.dSeconds < 0) {
            wprintf(L"round %d failed (login %.3f, framework %.3f, plain %.3f)\n", i, login.dSeconds,
                framework.dSeconds, plain.dSeconds);
            return 1;
        }
        dLogin = std::min(dLogin, login.dSeconds);
        dFramework = std::min(dFramework, framework.dSeconds);
        dPlain = std::min(dPlain, plain.dSeconds);
        nPeak = std::max(nPeak, login.nPeakWorkingSet);
    }
    wprintf(L"start to login dialog painted:          %7.1f ms\n", dLogin * 1000);
    wprintf(L"start to framework up, then end:        %7.1f ms\n", dFramework * 1000);
    wprintf(L"plain window process, start to painted: %7.1f ms\n", dPlain * 1000);
    wprintf(L"login / framework: %.2f   login / plain window: %.2f\n", dLogin / dFramework, dLogin / dPlain);
    wprintf(L"peak working set at the login dialog:   %7.1f MiB\n", nPeak / (1024.0 * 1024.0));
    return 0;
}
