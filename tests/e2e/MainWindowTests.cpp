// The staged program signed in as a user signs in, once per view mode of the account:
// past the billboard to its main window, a picture of it, and out again through the close
// button and its question, leaving no process.
#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "platform/Win32.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The account the stand-in service answers for "demo" (its login answer's uid).
const wchar_t kUid[] = L"U20261212000001";
const wchar_t kAccount[] = L"demo";
const wchar_t kPassword[] = L"demo1234";

// Client points of the login dialog's controls (its template places them so).
const POINT kAccountEdit { 210, 210 };
const POINT kPasswordEdit { 190, 286 };
const POINT kLoginButton { 210, 386 };
// The close question: its OK button sits 68 px from the right, 28 px from the bottom.
const SIZE kFromQuestionCorner { 68, 28 };

struct ModeCase
{
    int nMode;
    const wchar_t* pszScreenshot;
    bool bMaximised;
};
const ModeCase kModes[] = {
    { 0, L"e2e_main_normal.png", true },
    { 1, L"e2e_main_single_line.png", true },
    { 2, L"e2e_main_lite.png", false },
};

// Client points of the normal main window: a split button of the toolbar, and the title
// bar's menu button, under which the main menu opens at the button's right edge less 75.
const POINT kSplitButton04 { 76 + 96 + 15, 39 + 13 };
const int kMenuButtonFromRight = 140;
const int kMenuButtonRightFromRight = 120;
// The main menu's items are 30 px high inside a 4 px frame; the second is the single-line mode.
const POINT kSingleLineItemInMenu { 60, 4 + 30 + 15 };

struct DialogSearch
{
    DWORD dwProcessId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<DialogSearch*>(lParam);
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    wchar_t szClass[64] {};
    ::GetClassNameW(hWnd, szClass, 64);
    if (dwProcessId == pSearch->dwProcessId && ::IsWindowVisible(hWnd) && lstrcmpW(szClass, L"#32770") == 0)
        pSearch->found.push_back(hWnd);
    return TRUE;
}

// The framework dialogs the program shows now (native message boxes included).
std::vector<HWND> VisibleDialogs(DWORD dwProcessId)
{
    DialogSearch search { dwProcessId, {} };
    ::EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

SIZE WindowSize(HWND hWnd)
{
    RECT rc {};
    ::GetWindowRect(hWnd, &rc);
    return SIZE { rc.right - rc.left, rc.bottom - rc.top };
}

// Each input waits a moment after it: the program runs in its own process and has to
// handle it before the next one means anything.
void ClickAt(HWND hWnd, POINT ptClient)
{
    TestInput::ClickAt(hWnd, ptClient);
    ::Sleep(300);
}

void PressKey(WORD wKey, int nTimes = 1)
{
    TestInput::PressKey(wKey, nTimes);
    ::Sleep(100);
}

void TypeText(const std::wstring& strText)
{
    TestInput::TypeText(strText);
    ::Sleep(200);
}

// A field may hold what an earlier run remembered: it is emptied before typing.
void TypeIntoField(HWND hDialog, POINT ptField, const std::wstring& strText)
{
    ClickAt(hDialog, ptField);
    PressKey(VK_END);
    PressKey(VK_BACK, 40);
    TypeText(strText);
}

void WriteViewMode(const std::wstring& strStage, int nMode)
{
    ::CreateDirectoryW((strStage + L"\\USER").c_str(), nullptr);
    ::CreateDirectoryW((strStage + L"\\USER\\SCR").c_str(), nullptr);
    const std::wstring strFile = strStage + L"\\USER\\SCR\\" + kUid + L"_dialog_mode.ini";
    ::WritePrivateProfileStringW(L"dialog", L"mode", std::to_wstring(nMode).c_str(), strFile.c_str());
}

// Waits for a state of the program's windows; fails when a native message box shows or
// the program ends first.
HWND WaitForDialog(ProgramTestKit::ProgramProcess& program, DWORD dwTimeout, const char* pszWhat,
    const std::function<bool(const std::vector<HWND>&, HWND&)>& fnReady)
{
    const DWORD dwStart = ::GetTickCount();
    DWORD dwExitCode = 0;
    while (::GetTickCount() - dwStart < dwTimeout) {
        if (HWND hBox = ProgramTestKit::FindVisibleWindow(program.GetId(), true)) {
            const std::wstring strText = ProgramTestKit::WindowText(hBox);
            ADD_FAILURE() << "waiting for " << pszWhat << ", the program shows a message box: "
                          << std::string(strText.begin(), strText.end());
            return nullptr;
        }
        if (program.WaitEnd(0, dwExitCode)) {
            ADD_FAILURE() << "waiting for " << pszWhat << ", the program ended with " << dwExitCode;
            return nullptr;
        }
        HWND hFound = nullptr;
        if (fnReady(VisibleDialogs(program.GetId()), hFound) && ProgramTestKit::IsPainted(hFound))
            return hFound;
        ::Sleep(100);
    }
    ADD_FAILURE() << "no " << pszWhat << " within " << dwTimeout / 1000 << " seconds";
    return nullptr;
}

// The main window stands alone once the billboard has closed (or a rebuilt one replaced it).
HWND WaitForMainWindow(ProgramTestKit::ProgramProcess& program, HWND hOther, bool bMaximised)
{
    const int nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    HWND hMain = WaitForDialog(program, 90000, "the main window", [&](const std::vector<HWND>& dialogs, HWND& hFound) {
        hFound = nullptr;
        if (dialogs.size() != 1 || dialogs.front() == hOther)
            return false;
        const SIZE size = WindowSize(dialogs.front());
        const bool bLooksRight = bMaximised ? size.cx >= nScreenWidth - 16 : (size.cx >= 300 && size.cx <= 480);
        hFound = bLooksRight ? dialogs.front() : nullptr;
        return bLooksRight;
    });
    if (hMain)
        ::Sleep(1500);   // the module views paint after the window
    return hMain;
}

// Signs in with real typing and waits past the billboard for the main window of the mode.
HWND SignInToMainWindow(ProgramTestKit::ProgramProcess& program, bool bMaximised)
{
    HWND hLogin = WaitForDialog(program, 60000, "the login dialog", [&](const std::vector<HWND>& dialogs, HWND& hFound) {
        hFound = dialogs.size() == 1 && program.HasLoadedModule(L"ZeloQuote.dll") ? dialogs.front() : nullptr;
        return hFound != nullptr;
    });
    if (!hLogin)
        return nullptr;
    ::Sleep(300);
    ::SetForegroundWindow(hLogin);
    TypeIntoField(hLogin, kAccountEdit, kAccount);
    TypeIntoField(hLogin, kPasswordEdit, kPassword);
    ClickAt(hLogin, kLoginButton);
    return WaitForMainWindow(program, hLogin, bMaximised);
}

// The close button asks first; its OK ends the program, which leaves no process.
void CloseByButton(ProgramTestKit::ProgramProcess& program, HWND hMain)
{
    RECT rcClient {};
    ::GetClientRect(hMain, &rcClient);
    ::SetForegroundWindow(hMain);
    ClickAt(hMain, POINT { rcClient.right - 20, 16 });
    HWND hQuestion = WaitForDialog(program, 20000, "the close question", [&](const std::vector<HWND>& dialogs, HWND& hFound) {
        hFound = nullptr;
        for (HWND hWnd : dialogs) {
            if (hWnd != hMain)
                hFound = hWnd;
        }
        return hFound != nullptr;
    });
    ASSERT_NE(hQuestion, nullptr);
    RECT rcQuestion {};
    ::GetClientRect(hQuestion, &rcQuestion);
    ClickAt(hQuestion, POINT { rcQuestion.right - kFromQuestionCorner.cx, rcQuestion.bottom - kFromQuestionCorner.cy });
    DWORD dwExitCode = 0;
    ASSERT_TRUE(program.WaitEnd(30000, dwExitCode)) << "the program did not end after the close was confirmed";
    EXPECT_EQ(0, ProgramTestKit::CountProcesses(L"Kestrava.exe")) << "a program process was left behind";
}

void RunMode(const std::wstring& strStage, const ModeCase& mode)
{
    StartupDriver::AcceptAgreement(strStage);
    WriteViewMode(strStage, mode.nMode);
    ProgramTestKit::ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program";
    HWND hMain = SignInToMainWindow(program, mode.bMaximised);
    ASSERT_NE(hMain, nullptr);
    EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hMain, mode.pszScreenshot));
    CloseByButton(program, hMain);
}

std::wstring SplitStateFile(const std::wstring& strStage)
{
    return strStage + L"\\USER\\SCR\\" + kUid + L"_toolbar_split.json";
}

int ReadViewMode(const std::wstring& strStage)
{
    const std::wstring strFile = strStage + L"\\USER\\SCR\\" + kUid + L"_dialog_mode.ini";
    return static_cast<int>(::GetPrivateProfileIntW(L"dialog", L"mode", -1, strFile.c_str()));
}

} // namespace

TEST(MainWindow, SignedInProgramShowsItsMainWindowInEachViewModeAndClosesLeavingNoProcess)
{
    const std::wstring strStage = TestFiles::StageFolder();
    ASSERT_FALSE(strStage.empty()) << "ZELO_STAGE is not set";
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE("view mode " + std::to_string(mode.nMode));
        RunMode(strStage, mode);
    }
}

TEST(MainWindow, SplitChosenOnTheToolbarAndModeChosenInTheMenuComeBackAtTheNextStart)
{
    const std::wstring strStage = TestFiles::StageFolder();
    ASSERT_FALSE(strStage.empty()) << "ZELO_STAGE is not set";
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    StartupDriver::AcceptAgreement(strStage);
    WriteViewMode(strStage, 0);
    ::DeleteFileW(SplitStateFile(strStage).c_str());
    {
        ProgramTestKit::ProgramProcess program;
        ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program";
        HWND hMain = SignInToMainWindow(program, true);
        ASSERT_NE(hMain, nullptr);

        // Four panes from the toolbar.
        ::SetForegroundWindow(hMain);
        ClickAt(hMain, kSplitButton04);
        ::Sleep(1500);
        EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hMain, L"e2e_main_split_04.png"));

        // The single-line mode from the main menu: the window is built again in that mode.
        RECT rcClient {};
        ::GetClientRect(hMain, &rcClient);
        ClickAt(hMain, POINT { rcClient.right - kMenuButtonFromRight, 16 });
        POINT ptMenu { rcClient.right - kMenuButtonRightFromRight - 75, 32 };
        ::ClientToScreen(hMain, &ptMenu);
        ::Sleep(500);
        ClickAt(::GetDesktopWindow(), POINT { ptMenu.x + kSingleLineItemInMenu.x, ptMenu.y + kSingleLineItemInMenu.y });
        HWND hRebuilt = WaitForMainWindow(program, hMain, true);
        ASSERT_NE(hRebuilt, nullptr) << "no main window in the single-line mode";
        EXPECT_EQ(1, ReadViewMode(strStage)) << "the chosen mode is kept for the account";
        EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hRebuilt, L"e2e_main_menu_single_line.png"));
        CloseByButton(program, hRebuilt);
    }
    const std::string strState = TestFiles::ReadFile(SplitStateFile(strStage));
    ASSERT_FALSE(strState.empty()) << "no split state was saved";
    EXPECT_NE(std::string::npos, strState.find("\"toolbar.split.04\"")) << strState;

    // The next start opens in the single-line mode with the four panes back.
    ProgramTestKit::ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program again";
    HWND hMain = SignInToMainWindow(program, true);
    ASSERT_NE(hMain, nullptr);
    EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hMain, L"e2e_main_split_restored.png"));
    CloseByButton(program, hMain);
    EXPECT_EQ(1, ReadViewMode(strStage));
    WriteViewMode(strStage, 0);
}
