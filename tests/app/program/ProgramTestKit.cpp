#include "ProgramTestKit.h"
#include "MessagePump.h"
#include "TestFiles.h"
#include "TestImages.h"
#include <tlhelp32.h>
#include <memory>
#include <vector>

namespace ProgramTestKit
{

std::wstring FixtureStageFolder()
{
    return TestFiles::ProgramFolder() + L"app-stage";
}

std::wstring FixtureModule(const wchar_t* pszName)
{
    return TestFiles::ProgramFolder() + pszName;
}

namespace {

// The stand-in's HTTPS port from its ports file, 0 when it is not running.
int StandInPort()
{
    // Takes the first "https" key, then the first colon after it, and converts the text after that
    // colon. For example, {"https": 8443, ...} gives atoi(" 8443, ...") = 8443, because atoi skips
    // leading blanks and stops at the comma. Text without the key, or without a colon after it,
    // gives 0.
    const std::string strPorts = TestFiles::ReadFile(TestFiles::FromHostPath(ZELO_STANDIN_PORTS));
    const size_t nKey = strPorts.find("\"https\"");
    if (nKey == std::string::npos)
        return 0;
    const size_t nColon = strPorts.find(':', nKey);
    return nColon == std::string::npos ? 0 : std::atoi(strPorts.c_str() + nColon + 1);
}

} // namespace

bool PointAtStandIn(const std::wstring& strStage, const std::string& strPath)
{
    const int nPort = StandInPort();
    if (nPort == 0)
        return false;
    const std::string strQrn = "[SYS]\r\nQRN=https://127.0.0.1:" + std::to_string(nPort)
        + (strPath.empty() ? std::string() : "/" + strPath) + "\r\n";
    TestFiles::WriteFile(strStage + L"\\SYS\\SET\\QRN.ini", strQrn);
    // A bundle the folder kept from an earlier run may name another CA than the one the
    // stand-in signs with now: it is replaced then, and kept when it trusts that CA.
    const std::wstring strBundle = strStage + L"\\curl-ca-bundle.crt";
    const std::wstring strTestsBundle = TestFiles::ProgramFolder() + L"curl-ca-bundle.crt";
    const std::string strCa = TestFiles::ReadFile(strTestsBundle);
    // Without the tests' bundle there is nothing to compare against, so the call fails even though
    // QRN.ini has already been written.
    if (strCa.empty())
        return false;
    // The stage bundle is kept when it contains the tests' CA text whole. Otherwise the copy
    // overwrites it, because FALSE allows an existing target.
    if (TestFiles::ReadFile(strBundle).find(strCa) == std::string::npos)
        return ::CopyFileW(strTestsBundle.c_str(), strBundle.c_str(), FALSE) != FALSE;
    return true;
}

ProgramProcess::~ProgramProcess()
{
    // A zero wait that times out means the copy still runs. It is ended with exit code 99 so that
    // no copy outlives its test. A ProgramProcess that was never started has a null handle and
    // closes nothing.
    if (m_pi.hProcess) {
        if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(m_pi.hProcess, 99);
        ::CloseHandle(m_pi.hProcess);
        ::CloseHandle(m_pi.hThread);
    }
}

bool ProgramProcess::Start(const std::wstring& strFolder, const std::wstring& strArguments)
{
    // The path is quoted so that a folder with spaces stays one token. Arguments follow after a
    // space only when there are any, e.g. "X" gives "\"<folder>\\Kestrava.exe\" X".
    std::wstring strCommand = L"\"" + strFolder + L"\\Kestrava.exe\"";
    if (!strArguments.empty())
        strCommand += L" " + strArguments;
    STARTUPINFOW si { sizeof(si) };
    const std::wstring strCurrent = TestFiles::ProgramFolder();
    // CreateProcessW may write into its command-line buffer, so it gets the string's own writable
    // characters rather than c_str().
    return ::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, strCurrent.c_str(),
        &si, &m_pi) != FALSE;
}

bool ProgramProcess::WaitEnd(DWORD dwTimeout, DWORD& dwExitCode)
{
    // With a time-out of 0 this only polls. dwExitCode is left untouched unless the process has
    // ended.
    if (::WaitForSingleObject(m_pi.hProcess, dwTimeout) != WAIT_OBJECT_0)
        return false;
    ::GetExitCodeProcess(m_pi.hProcess, &dwExitCode);
    return true;
}

bool ProgramProcess::HasLoadedModule(const wchar_t* pszModule) const
{
    // Takes a module snapshot of the started process and compares bare module names
    // case-insensitively. The loop stops at the first match.
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, m_pi.dwProcessId);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W entry { sizeof(entry) };
    bool bFound = false;
    for (BOOL bMore = ::Module32FirstW(hSnapshot, &entry); bMore && !bFound;
         bMore = ::Module32NextW(hSnapshot, &entry))
        bFound = lstrcmpiW(entry.szModule, pszModule) == 0;
    ::CloseHandle(hSnapshot);
    return bFound;
}

namespace {

// Carries the search through EnumWindows' LPARAM. hFound stays null when no window matches.
struct WindowSearch
{
    DWORD dwProcessId;
    bool bMessageBox;
    HWND hFound;
};

bool HasButtonChild(HWND hWnd)
{
    return ::FindWindowExW(hWnd, nullptr, L"Button", nullptr) != nullptr;
}

BOOL CALLBACK FindWindowOfProcess(HWND hWnd, LPARAM lParam)
{
    // Returning TRUE goes on to the next top-level window, and FALSE stops the enumeration at the
    // first match. "#32770" is the system dialog class.
    auto* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    wchar_t szClass[64] {};
    ::GetClassNameW(hWnd, szClass, 64);
    // Framework dialogs and message boxes are both dialog windows; only a message box
    // has buttons of its own.
    if (dwProcessId != pSearch->dwProcessId || !::IsWindowVisible(hWnd) || lstrcmpW(szClass, L"#32770") != 0
        || HasButtonChild(hWnd) != pSearch->bMessageBox)
        return TRUE;
    pSearch->hFound = hWnd;
    return FALSE;
}

} // namespace

HWND FindVisibleWindow(DWORD dwProcessId, bool bMessageBox)
{
    WindowSearch search { dwProcessId, bMessageBox, nullptr };
    ::EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// Joins the window's title and the text of each non-empty Static child with " | ", e.g. "Title |
// First line | Second line". Each text is read into 512 characters, so longer texts are cut.
std::wstring WindowText(HWND hWnd)
{
    wchar_t szText[512] {};
    ::GetWindowTextW(hWnd, szText, 512);
    std::wstring strText = szText;
    // A message box's text is its static child's.
    if (HWND hStatic = ::FindWindowExW(hWnd, nullptr, L"Static", nullptr)) {
        for (; hStatic; hStatic = ::FindWindowExW(hWnd, hStatic, L"Static", nullptr)) {
            wchar_t szStatic[512] {};
            ::GetWindowTextW(hStatic, szStatic, 512);
            if (szStatic[0])
                strText += std::wstring(L" | ") + szStatic;
        }
    }
    return strText;
}

bool IsPainted(HWND hWnd)
{
    // With a null rectangle, GetUpdateRect returns nonzero exactly when the window still has an
    // update region waiting to be painted.
    return ::IsWindowVisible(hWnd) && !::GetUpdateRect(hWnd, nullptr, FALSE);
}

namespace {

// Hidden windows are skipped, and TRUE keeps EnumChildWindows going through every descendant.
BOOL CALLBACK CollectVisibleChild(HWND hWnd, LPARAM lParam)
{
    if (::IsWindowVisible(hWnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

std::vector<HWND> VisibleChildren(HWND hWnd)
{
    std::vector<HWND> children;
    ::EnumChildWindows(hWnd, CollectVisibleChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

} // namespace

// The window itself is checked first. Then any visible descendant with a pending update makes the
// result false.
bool IsPaintedWithChildren(HWND hWnd)
{
    if (!IsPainted(hWnd))
        return false;
    for (HWND hChild : VisibleChildren(hWnd)) {
        if (::GetUpdateRect(hChild, nullptr, FALSE))
            return false;
    }
    return true;
}

int CountVisibleChildren(HWND hWnd)
{
    return static_cast<int>(VisibleChildren(hWnd).size());
}

HWND FocusOfThread(HWND hWnd)
{
    GUITHREADINFO info { sizeof(info) };
    // GetWindowThreadProcessId returns the thread id; the process id is not needed here, hence the
    // null.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

bool WaitForSettledPicture(HWND hWnd, DWORD dwTimeout)
{
    TestImages::ScreenAreaWatch watch(hWnd);
    // The watch is created before the pump starts, so it sees the window's area from the first
    // round on.
    return MessagePump::RunUntil([&watch] { return watch.Settled(); }, dwTimeout);
}

bool SaveScreenshot(HWND hWnd, const std::wstring& strName)
{
    return TestImages::SaveScreenArea(hWnd, strName);
}

int CountProcesses(const wchar_t* pszExeName)
{
    // A failed snapshot gives -1, which a caller expecting 0 can tell apart from "no such
    // process". Names are compared case-insensitively.
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32W entry { sizeof(entry) };
    int nCount = 0;
    for (BOOL bMore = ::Process32FirstW(hSnapshot, &entry); bMore; bMore = ::Process32NextW(hSnapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, pszExeName) == 0)
            ++nCount;
    ::CloseHandle(hSnapshot);
    return nCount;
}

} // namespace ProgramTestKit
