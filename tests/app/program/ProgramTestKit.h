#pragma once
// Helpers of the program tests: the staged program folders, a started copy of the
// program, its windows, and a picture of the screen.
#include "platform/Win32.h"
#include <string>

namespace ProgramTestKit
{
// The copy of the staged program that runs on the fixture skins and modules.
std::wstring FixtureStageFolder();
// The fixture module DLLs beside the test programs.
std::wstring FixtureModule(const wchar_t* pszName);
// Points a program folder at the running stand-in service: its SYS\SET\QRN.ini names the
// stand-in (followed by "/" and the path's behaviour words or answer set, when given), and a
// folder whose CA bundle does not trust the stand-in's CA gets the tests' one.
// False when the stand-in is not running.
bool PointAtStandIn(const std::wstring& strStage, const std::string& strPath = std::string());

// A started copy of the program; the destructor ends it when it still runs.
class ProgramProcess
{
public:
    ProgramProcess() = default;
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts "<folder>\Kestrava.exe" with the arguments, in the current folder (not the
    // program's, which the program must not rely on).
    bool Start(const std::wstring& strFolder, const std::wstring& strArguments);
    DWORD GetId() const { return m_pi.dwProcessId; }
    HANDLE GetHandle() const { return m_pi.hProcess; }
    // True when it ended within the time-out; the exit code then in dwExitCode.
    bool WaitEnd(DWORD dwTimeout, DWORD& dwExitCode);
    bool HasLoadedModule(const wchar_t* pszModule) const;

private:
    PROCESS_INFORMATION m_pi {};
};

// A visible top-level window of the process, or null.
HWND FindVisibleWindow(DWORD dwProcessId, bool bMessageBox);
std::wstring WindowText(HWND hWnd);
// True when the window has no pending repaint (its first paint has run).
bool IsPainted(HWND hWnd);
// True when the window and every visible window inside it have no pending repaint.
bool IsPaintedWithChildren(HWND hWnd);
// The visible windows inside the window (a module's views, a native edit), at any depth.
int CountVisibleChildren(HWND hWnd);
// The window that has the keyboard focus in the window's thread, or null.
HWND FocusOfThread(HWND hWnd);
// True once the window's picture is on the screen and has settled (see
// TestImages::ScreenAreaWatch), within the time-out.
bool WaitForSettledPicture(HWND hWnd, DWORD dwTimeout);
// Saves the window's place on the screen as a PNG under tests-bin\screens.
bool SaveScreenshot(HWND hWnd, const std::wstring& strName);
// Counts the running processes whose program file has this name.
int CountProcesses(const wchar_t* pszExeName);
}
