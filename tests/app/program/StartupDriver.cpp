#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include "MessagePump.h"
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
    AcceptAgreement(strStage);
    ProgramTestKit::ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program";
    DriveToLoginAndCancel(program, strScreenshot);
}

void DriveToLoginAndCancel(ProgramTestKit::ProgramProcess& program, const std::wstring& strScreenshot)
{
    using namespace ProgramTestKit;

    // The login dialog: the framework dialog shown once the quote module is loaded; the
    // wait stops at a message box or at the program's end.
    HWND hLogin = nullptr;
    HWND hBox = nullptr;
    DWORD dwExitCode = 0;
    bool bEnded = false;
    MessagePump::RunUntil([&] {
        hBox = FindVisibleWindow(program.GetId(), true);
        bEnded = program.WaitEnd(0, dwExitCode);
        // The module loads only once the update dialog is gone, so a dialog looked for after
        // the module is seen is the login's; looked for before, it may be the update dialog
        // in its last moment.
        if (program.HasLoadedModule(L"ZeloQuote.dll")) {
            HWND hWnd = FindVisibleWindow(program.GetId(), false);
            if (hWnd && IsPainted(hWnd))
                hLogin = hWnd;
        }
        return hBox || bEnded || hLogin;
    }, 60000);
    if (hBox) {
        const std::wstring strText = WindowText(hBox);
        FAIL() << "the program shows a message box: " << std::string(strText.begin(), strText.end());
    }
    ASSERT_FALSE(bEnded) << "the program ended before its login, code " << dwExitCode;
    ASSERT_NE(nullptr, hLogin) << "no login dialog within 60 seconds";
    // The layered window's picture reaches the screen after its paint, through the display.
    EXPECT_TRUE(WaitForSettledPicture(hLogin, 10000)) << "the login dialog's picture did not settle on the screen";
    if (!strScreenshot.empty()) {
        EXPECT_TRUE(SaveScreenshot(hLogin, strScreenshot));
    }

    // Cancel ends the login dialog, and with it the program.
    ::PostMessageW(hLogin, WM_USER + 5, IDCANCEL, 0);
    ASSERT_TRUE(program.WaitEnd(30000, dwExitCode)) << "the program did not end after the login was cancelled";
    EXPECT_EQ(0u, dwExitCode);
    EXPECT_EQ(0, CountProcesses(L"Kestrava.exe")) << "a program process was left behind";
}

} // namespace StartupDriver
