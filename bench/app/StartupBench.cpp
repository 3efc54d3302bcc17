// Start-up of the program, side by side in one run:
//   login: process start to the login dialog's first paint (the quote module loaded), with
//     the time the update dialog is up (its paced ticks, which stay) told apart;
//   framework: the same program told to end right after the framework is up on the main
//     skin package (ZELO_BENCH_EXIT_AFTER_FRAMEWORK=1);
//   plain: a plain GDI+ window process of our own (bench-bin/base), the base of both the
//     start time and the peak working set.
// The stage is the build's when it holds the real skin packages and modules, else the
// test fixtures' copy. ZELO_BENCH_ROUNDS sets the rounds (5).
#include "BenchClock.h"
#include "platform/Win32.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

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
    double dSeconds = -1;         // to the first paint that counts (or to the end)
    double dFirstPainted = -1;    // the first window of the process painted
    double dFirstGone = -1;       // that window hidden or destroyed
    SIZE_T nPeakWorkingSet = 0;
};

BOOL CALLBACK PostToProcess(HWND hWnd, LPARAM lParam)
{
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    if (dwProcessId == static_cast<DWORD>(lParam))
        ::PostMessageW(hWnd, WM_USER + 5, IDCANCEL, 0);
    return TRUE;
}

// Starts the command and times it up to its first painted window (with the module when
// one is named), or up to its end when bToEnd; the process is then ended. On the way it
// notes when the process's first window was painted and when it went away (the program's
// update dialog).
Run TimeProcess(std::wstring strCommand, const std::wstring& strFolder, const wchar_t* pszModule, bool bToEnd)
{
    Run run;
    STARTUPINFOW si { sizeof(si) };
    PROCESS_INFORMATION pi {};
    const double dStart = BenchSeconds();
    if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, strFolder.c_str(), &si, &pi))
        return run;
    HWND hWnd = nullptr;
    HWND hFirst = nullptr;
    while (BenchSeconds() - dStart < 60) {
        if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            if (bToEnd)
                run.dSeconds = BenchSeconds() - dStart;
            break;
        }
        FoundWindow found { pi.dwProcessId, nullptr };
        ::EnumWindows(FindPainted, reinterpret_cast<LPARAM>(&found));
        const double dNow = BenchSeconds() - dStart;
        if (!hFirst && found.hWnd) {
            hFirst = found.hWnd;
            run.dFirstPainted = dNow;
        }
        if (hFirst && run.dFirstGone < 0 && !::IsWindowVisible(hFirst))
            run.dFirstGone = dNow;
        if (!bToEnd && found.hWnd && (!pszModule || HasModule(pi.hProcess, pszModule))) {
            run.dSeconds = dNow;
            hWnd = found.hWnd;
            break;
        }
        ::Sleep(2);
    }
    PROCESS_MEMORY_COUNTERS counters { sizeof(counters) };
    if (::GetProcessMemoryInfo(pi.hProcess, &counters, sizeof(counters)))
        run.nPeakWorkingSet = counters.PeakWorkingSetSize;
    // The program's dialogs end on WM_USER+5; the plain window on WM_CLOSE.
    if (hWnd && pszModule)
        ::EnumWindows(PostToProcess, static_cast<LPARAM>(pi.dwProcessId));
    else if (hWnd)
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 99);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return run;
}

void SetBenchExit(bool bOn)
{
    ::SetEnvironmentVariableW(L"ZELO_BENCH_EXIT_AFTER_FRAMEWORK", bOn ? L"1" : nullptr);
}

int Rounds()
{
    wchar_t szRounds[8] {};
    const int nRounds = ::GetEnvironmentVariableW(L"ZELO_BENCH_ROUNDS", szRounds, 8) > 0 ? _wtoi(szRounds) : 0;
    return nRounds > 0 ? nRounds : 5;
}

double MiB(SIZE_T nBytes)
{
    return nBytes / (1024.0 * 1024.0);
}

} // namespace

int wmain()
{
    const std::wstring strStage = ChooseStage();
    const std::wstring strProgram = L"\"" + strStage + L"\\Kestrava.exe\"";
    wchar_t szSelf[MAX_PATH] {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring strBase = szSelf;
    strBase = strBase.substr(0, strBase.rfind(L'\\')) + L"\\base\\bench_plain_gdiplus_window.exe";
    if (!Exists(strBase)) {
        wprintf(L"the plain GDI+ window program is missing: %ls\n", strBase.c_str());
        return 1;
    }
    strBase = L"\"" + strBase + L"\"";
    wprintf(L"stage: %ls\n", strStage.c_str());
    // The agreement note counts as accepted, so that the login dialog follows the modules.
    const std::wstring strNote = strStage + L"\\USER\\UPDATE\\UpdateNote.ini";
    ::WritePrivateProfileStringW(L"VerInfo", L"licenseCheck", L"1", strNote.c_str());
    ::WritePrivateProfileStringW(L"VerInfo", L"Evidence", L"同意風險預告書的時間 2026-12-01-09點00分00秒", strNote.c_str());

    // Best of the rounds for the times; the largest peak working set of each process.
    const int nRounds = Rounds();
    Run best, framework, plain;
    best.dSeconds = framework.dSeconds = plain.dSeconds = 1e9;
    SIZE_T nLoginPeak = 0, nPlainPeak = 0;
    for (int i = 0; i < nRounds; ++i) {
        SetBenchExit(false);
        const Run login = TimeProcess(strProgram, strStage, L"ZeloQuote.dll", false);
        SetBenchExit(true);
        const Run up = TimeProcess(strProgram, strStage, nullptr, true);
        SetBenchExit(false);
        const Run base = TimeProcess(strBase, strStage, nullptr, false);
        if (login.dSeconds < 0 || login.dFirstGone < 0 || up.dSeconds < 0 || base.dSeconds < 0) {
            wprintf(L"round %d failed (login %.3f, update dialog gone %.3f, framework %.3f, plain %.3f)\n", i,
                login.dSeconds, login.dFirstGone, up.dSeconds, base.dSeconds);
            return 1;
        }
        if (login.dSeconds < best.dSeconds)
            best = login;
        framework.dSeconds = std::min(framework.dSeconds, up.dSeconds);
        plain.dSeconds = std::min(plain.dSeconds, base.dSeconds);
        nLoginPeak = std::max(nLoginPeak, login.nPeakWorkingSet);
        nPlainPeak = std::max(nPlainPeak, base.nPeakWorkingSet);
    }
    // The update dialog's own pacing stays: against the stand-in's answers (two files and two
    // tree files) its sequence is 11 ticks of 500 ms (information, program, list, one per
    // file and the list's end, tree, one per tree file and the list's end, finish) and the
    // 1 s end tick. Everything else, the work inside those ticks included, is the rest.
    const double dPaced = 11 * 0.5 + 1.0;
    const double dRest = best.dSeconds - dPaced;
    wprintf(L"rounds: %d (best login run shown)\n", nRounds);
    wprintf(L"start to login dialog painted:           %8.1f ms\n", best.dSeconds * 1000);
    wprintf(L"  start to update dialog painted:        %8.1f ms\n", best.dFirstPainted * 1000);
    wprintf(L"  update dialog up:                      %8.1f ms\n", (best.dFirstGone - best.dFirstPainted) * 1000);
    wprintf(L"  update dialog gone to login painted:   %8.1f ms\n", (best.dSeconds - best.dFirstGone) * 1000);
    wprintf(L"paced (the update dialog's ticks):       %8.1f ms\n", dPaced * 1000);
    wprintf(L"the rest (login less paced):             %8.1f ms\n", dRest * 1000);
    wprintf(L"start to framework up on the main skin, then end: %8.1f ms\n", framework.dSeconds * 1000);
    wprintf(L"plain GDI+ window process, start to painted:      %8.1f ms\n", plain.dSeconds * 1000);
    wprintf(L"rest / plain GDI+ window: %.2f (target at most 10)\n", dRest / plain.dSeconds);
    wprintf(L"peak working set at the login dialog:    %8.1f MiB\n", MiB(nLoginPeak));
    wprintf(L"peak working set of the plain GDI+ window: %6.1f MiB\n", MiB(nPlainPeak));
    wprintf(L"login / plain GDI+ window working set: %.2f (target at most 2.5)\n",
        nPlainPeak ? static_cast<double>(nLoginPeak) / nPlainPeak : 0.0);
    return 0;
}
