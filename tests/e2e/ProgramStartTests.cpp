// Starts the staged program, waits for its main window and asks it to close.
#include "platform/Win32.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::wstring StageFolder()
{
    wchar_t value[MAX_PATH] {};
    if (::GetEnvironmentVariableW(L"ZELO_STAGE", value, MAX_PATH) == 0)
        return L"";
    // The test harness passes the Unix path; Wine maps the root as drive Z:.
    std::wstring path = L"Z:";
    path += value;
    for (auto& ch : path)
        if (ch == L'/')
            ch = L'\\';
    return path;
}

struct FoundWindow { DWORD pid; HWND hwnd; };

BOOL CALLBACK FindVisibleTopLevel(HWND hwnd, LPARAM lParam)
{
    auto* found = reinterpret_cast<FoundWindow*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->pid && ::IsWindowVisible(hwnd)) {
        found->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
        FoundWindow found { pid, nullptr };
        ::EnumWindows(FindVisibleTopLevel, reinterpret_cast<LPARAM>(&found));
        if (found.hwnd)
            return found.hwnd;
        ::Sleep(100);
    }
    return nullptr;
}

} // namespace

TEST(ProgramStart, ShowsMainWindowAndEndsWhenClosed)
{
    const std::wstring stage = StageFolder();
    ASSERT_FALSE(stage.empty()) << "ZELO_STAGE is not set";
    std::wstring command = L"\"" + stage + L"\\Kestrava.exe\"";

    STARTUPINFOW si { sizeof(si) };
    PROCESS_INFORMATION pi {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
        stage.c_str(), &si, &pi)) << "cannot start " << ::GetLastError();

    HWND main = WaitForMainWindow(pi.dwProcessId, 30000);
    EXPECT_NE(nullptr, main) << "no window within 30 seconds";
    if (main)
        ::PostMessageW(main, WM_CLOSE, 0, 0);

    const DWORD wait = ::WaitForSingleObject(pi.hProcess, 30000);
    if (wait != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 99);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(pi.hProcess, &exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    EXPECT_EQ(WAIT_OBJECT_0, wait) << "the program did not end after WM_CLOSE";
    EXPECT_EQ(0u, exitCode);
}
