#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include "platform/Win32.h"
#include <gtest/gtest.h>

namespace StartupDriver
{

void AcceptAgreement(const std::wstring& strStage)
{
    ::CreateDirectoryW((strStage + L"\\USER").c_str(), nullptr);
    ::CreateDirectoryW((strStage + L"\\USER\\UPDATE").c_str(), nullptr);
    const std::wstring strNote = strStage + L"\\USER\\UPDATE\\UpdateNote.ini";
    ::DeleteFileW(strNote.c_str());
    ::WritePrivateProfileStringW(L"VerInfo", L"licenseCheck", L"1", strNote.c_str());
    ::WritePrivateProfileStringW(L"VerInfo", L"Evidence", L"同意風險預告書的時間 2026-12-01-09點00分00秒", strNote.c_str());
}

void RunToLoginAndCancel(const std::wstring& strStage, const std::wstring& strScreenshot)
{
    using namespace ProgramTestKit;
    AcceptAgreement(strStage);
    ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program";

    // The login dialog: the framework dialog shown once the quote module is loaded.
    HWND hLogin = nullptr;
    const DWORD dwStart = ::GetTickCount();
    DWORD dwExitCode = 0;
    while (!hLogin && ::GetTickCount() - dwStart < 60000) {
        if (HWND hBox = FindVisibleWindow(program.GetId(), true)) {
            const std::wstring strText = WindowText(hBox);
            ADD_FAILURE() << "the program shows a message box: " << std::string(strText.begin(), strText.end());
            return;
        }
        ASSERT_FALSE(program.WaitEnd(0, dwExitCode)) << "the program ended before its login, code " << dwExitCode;
        HWND hWnd = FindVisibleWindow(program.GetId(), false);
        if (hWnd && IsPainted(hWnd) && program.HasLoadedModule(L"ZeloQuote.dll"))
            hLogin = hWnd;
        else
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, hLogin) << "no login dialog within 60 seconds";
    ::Sleep(300);   // let the layered window's picture reach the screen for the screenshot
    EXPECT_TRUE(SaveScreenshot(hLogin, strScreenshot));

    // Cancel ends the login dialog, and with it the program.
    ::PostMessageW(hLogin, WM_USER + 5, IDCANCEL, 0);
    ASSERT_TRUE(program.WaitEnd(30000, dwExitCode)) << "the program did not end after the login was cancelled";
    EXPECT_EQ(0u, dwExitCode);
    EXPECT_EQ(0, CountProcesses(L"Kestrava.exe")) << "a program process was left behind";
}

} // namespace StartupDriver
