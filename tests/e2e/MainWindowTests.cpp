// The staged program signed in as a user signs in, once per view mode of the account:
// past the billboard to its main window, a picture of it, and out again through the close
// button and its question, leaving no process.
#include "StartupDriver.h"
#include "MessagePump.h"
#include "ProgramTestKit.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestInput.h"
#include "platform/Win32.h"
#include <gtest/gtest.h>
#include <algorithm>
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

// The program runs in its own process: after each input the test waits for what the input
// must bring about there (a field with the focus, its text, a window) before the next one.
bool WaitFor(const std::function<bool()>& fnDone, DWORD dwTimeout = 20000)
{
    return MessagePump::RunUntil(fnDone, dwTimeout);
}

int TextLength(HWND hEdit)
{
    DWORD_PTR nLength = 0;
    if (!::SendMessageTimeoutW(hEdit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &nLength))
        return -1;
    return static_cast<int>(nLength);
}

// A field may hold what an earlier run remembered: it is emptied before typing. A click on
// a field opens its native edit there, with the keyboard focus.
void TypeIntoField(HWND hDialog, POINT ptField, const std::wstring& strText)
{
    POINT ptScreen = ptField;
    ::ClientToScreen(hDialog, &ptScreen);
    HWND hEdit = nullptr;
    // Under a loaded machine Wine can drop a click that arrives while the program is still
    // settling its dialog; the user would click again, and so does the test (a second click
    // on a field that has taken it changes nothing).
    bool bFocused = false;
    for (int nClick = 0; nClick < 4 && !bFocused; ++nClick) {
        TestInput::ClickAt(hDialog, ptField);
        bFocused = WaitFor([&] {
            hEdit = ::WindowFromPoint(ptScreen);
            return hEdit && hEdit != hDialog && ProgramTestKit::FocusOfThread(hDialog) == hEdit;
        }, 5000);
    }
    if (!bFocused) {
        wchar_t szUnder[64] {}, szFocus[64] {};
        ::GetClassNameW(hEdit, szUnder, 64);
        ::GetClassNameW(ProgramTestKit::FocusOfThread(hDialog), szFocus, 64);
        TestImages::SaveScreenArea(hDialog, L"e2e_field_without_focus.png", 60);
        FAIL() << "the click on the field gave its edit no keyboard focus; under the click: "
               << std::string(szUnder, szUnder + wcslen(szUnder)) << ", focus: "
               << std::string(szFocus, szFocus + wcslen(szFocus)) << ", foreground is the dialog: "
               << (::GetForegroundWindow() == hDialog);
    }
    TestInput::PressKey(VK_END);
    TestInput::PressKey(VK_BACK, 40);
    ASSERT_TRUE(WaitFor([&] { return TextLength(hEdit) == 0; }))
        << "the field was not emptied: " << TextLength(hEdit) << " characters left";
    TestInput::TypeText(strText);
    ASSERT_TRUE(WaitFor([&] { return TextLength(hEdit) == static_cast<int>(strText.size()); }))
        << "the typed text did not reach the field";
}

// The window stands on the screen with everything inside it painted, the module views it
// must hold at least, and its picture settled.
// On failure it says which wait ran out.
::testing::AssertionResult WaitUntilShown(HWND hWnd, int nViews)
{
    const bool bShown = WaitFor([&] {
        return ProgramTestKit::CountVisibleChildren(hWnd) >= nViews && ProgramTestKit::IsPaintedWithChildren(hWnd);
    });
    if (!bShown) {
        return ::testing::AssertionFailure() << "after 20 seconds " << ProgramTestKit::CountVisibleChildren(hWnd)
                                             << " module view(s) of " << nViews << " stand, the window and its views "
                                             << (ProgramTestKit::IsPaintedWithChildren(hWnd) ? "painted" : "not all painted");
    }
    if (!ProgramTestKit::WaitForSettledPicture(hWnd, 20000))
        return ::testing::AssertionFailure() << "the views stand painted, but the picture did not settle within 20 seconds";
    return ::testing::AssertionSuccess();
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
    HWND hBox = nullptr;
    HWND hFound = nullptr;
    DWORD dwExitCode = 0;
    bool bEnded = false;
    WaitFor([&] {
        hBox = ProgramTestKit::FindVisibleWindow(program.GetId(), true);
        bEnded = program.WaitEnd(0, dwExitCode);
        HWND hReady = nullptr;
        if (fnReady(VisibleDialogs(program.GetId()), hReady) && ProgramTestKit::IsPainted(hReady))
            hFound = hReady;
        return hBox || bEnded || hFound;
    }, dwTimeout);
    if (hBox) {
        const std::wstring strText = ProgramTestKit::WindowText(hBox);
        ADD_FAILURE() << "waiting for " << pszWhat << ", the program shows a message box: "
                      << std::string(strText.begin(), strText.end());
        return nullptr;
    }
    if (bEnded) {
        ADD_FAILURE() << "waiting for " << pszWhat << ", the program ended with " << dwExitCode;
        return nullptr;
    }
    if (!hFound) {
        std::string strSeen;
        for (HWND hWnd : VisibleDialogs(program.GetId())) {
            const SIZE size = WindowSize(hWnd);
            strSeen += " [" + std::to_string(size.cx) + "x" + std::to_string(size.cy)
                + (ProgramTestKit::IsPainted(hWnd) ? ", painted]" : ", not painted]");
            TestImages::SaveScreenArea(hWnd, L"e2e_waiting_for_dialog.png", 0);
        }
        ADD_FAILURE() << "waited " << dwTimeout / 1000 << " seconds for " << pszWhat << "; the program shows"
                      << (strSeen.empty() ? std::string(" no dialog") : strSeen);
    }
    return hFound;
}

// The main window stands alone once the billboard has closed (or a rebuilt one replaced it),
// shown with the module views of its arrangement (nViews at least).
HWND WaitForMainWindow(ProgramTestKit::ProgramProcess& program, HWND hOther, bool bMaximised, int nViews = 1)
{
    const int nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    HWND hMain = WaitForDialog(program, 90000, "the main window", [&](const std::vector<HWND>& dialogs, HWND& hFound) {
        hFound = nullptr;
        if (dialogs.size() != 1 || dialogs.front() == hOther)
            return false;
        const SIZE size = WindowSize(dialogs.front());
        // The lite window is narrow and tall; the billboard over it is as narrow but wide, and
        // may stand alone for a moment before the main window shows.
        const bool bLooksRight = bMaximised ? size.cx >= nScreenWidth - 16
                                            : (size.cx >= 300 && size.cx <= 480 && size.cy > size.cx);
        hFound = bLooksRight ? dialogs.front() : nullptr;
        return bLooksRight;
    });
    // The module views come after the window, with its first layout.
    if (hMain) {
        const ::testing::AssertionResult shown = WaitUntilShown(hMain, nViews);
        if (!shown) {
            ADD_FAILURE() << "the main window did not show " << nViews << " module view(s), painted: " << shown.message();
            return nullptr;
        }
    }
    return hMain;
}

// The login dialog ends once the service has answered. A click that Wine dropped while
// the dialog was settling leaves it standing idle; the user would click again, and so does
// the test. A dialog busy with the service answers no message and is left to finish.
void ClickLoginButton(ProgramTestKit::ProgramProcess& program, HWND hLogin)
{
    for (int nClick = 0; nClick < 3; ++nClick) {
        ::SetForegroundWindow(hLogin);
        TestInput::ClickAt(hLogin, kLoginButton);
        const bool bGone = WaitFor([&] {
            DWORD dwExitCode = 0;
            return !::IsWindowVisible(hLogin) || ProgramTestKit::FindVisibleWindow(program.GetId(), true)
                || VisibleDialogs(program.GetId()).size() != 1 || program.WaitEnd(0, dwExitCode);
        }, 15000);
        DWORD_PTR nResult = 0;
        if (bGone || !::SendMessageTimeoutW(hLogin, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &nResult)
            || !::IsWindowVisible(hLogin))
            return;
    }
}

// Signs in with real typing and waits past the billboard for the main window of the mode.
HWND SignInToMainWindow(ProgramTestKit::ProgramProcess& program, bool bMaximised, int nViews = 1)
{
    // The module loads only once the update dialog is gone: the dialogs are looked at again
    // after the module is seen, since those listed before may hold the update dialog.
    HWND hLogin = WaitForDialog(program, 60000, "the login dialog", [&](const std::vector<HWND>&, HWND& hFound) {
        hFound = nullptr;
        if (!program.HasLoadedModule(L"ZeloQuote.dll"))
            return false;
        const std::vector<HWND> dialogs = VisibleDialogs(program.GetId());
        hFound = dialogs.size() == 1 ? dialogs.front() : nullptr;
        return hFound != nullptr;
    });
    if (!hLogin)
        return nullptr;
    // Input reaches the dialog only once it is the foreground window and shows on the screen.
    ::SetForegroundWindow(hLogin);
    if (!WaitFor([&] { return ::GetForegroundWindow() == hLogin; }) || !ProgramTestKit::WaitForSettledPicture(hLogin, 20000)) {
        ADD_FAILURE() << "the login dialog did not come to the front";
        return nullptr;
    }
    TypeIntoField(hLogin, kAccountEdit, kAccount);
    TypeIntoField(hLogin, kPasswordEdit, kPassword);
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    ClickLoginButton(program, hLogin);
    return WaitForMainWindow(program, hLogin, bMaximised, nViews);
}

// The close button asks first; its OK ends the program, which leaves no process.
void CloseByButton(ProgramTestKit::ProgramProcess& program, HWND hMain)
{
    RECT rcClient {};
    ::GetClientRect(hMain, &rcClient);
    ::SetForegroundWindow(hMain);
    TestInput::ClickAt(hMain, POINT { rcClient.right - 20, 16 });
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
    TestInput::ClickAt(hQuestion, POINT { rcQuestion.right - kFromQuestionCorner.cx, rcQuestion.bottom - kFromQuestionCorner.cy });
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

std::wstring UpdateNoteFile(const std::wstring& strStage)
{
    return strStage + L"\\USER\\UPDATE\\UpdateNote.ini";
}

std::wstring UseTimeValue(const std::wstring& strStage, const wchar_t* pszKey)
{
    wchar_t szValue[2048] {};
    ::GetPrivateProfileStringW(L"UseTime", pszKey, L"", szValue, 2048, UpdateNoteFile(strStage).c_str());
    return szValue;
}

// The whole [UseTime] section, "key=value" lines joined.
std::wstring UseTimeSection(const std::wstring& strStage)
{
    std::vector<wchar_t> buffer(65536);
    const DWORD nLength = ::GetPrivateProfileSectionW(L"UseTime", buffer.data(), static_cast<DWORD>(buffer.size()),
        UpdateNoteFile(strStage).c_str());
    std::wstring strSection(buffer.data(), nLength);
    std::replace(strSection.begin(), strSection.end(), L'\0', L'\n');
    return strSection;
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
        // A fatal failure stays set for the rest of the test, and the sign-in of every later
        // mode would take it for its own.
        if (HasFatalFailure())
            break;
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

        // The fourth arrangement from the toolbar: three panes, each with the view of its
        // selected function.
        ::SetForegroundWindow(hMain);
        TestInput::ClickAt(hMain, kSplitButton04);
        EXPECT_TRUE(WaitUntilShown(hMain, 3)) << "the three panes did not show their views";
        EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hMain, L"e2e_main_split_04.png"));

        // The single-line mode from the main menu: the window is built again in that mode.
        RECT rcClient {};
        ::GetClientRect(hMain, &rcClient);
        TestInput::ClickAt(hMain, POINT { rcClient.right - kMenuButtonFromRight, 16 });
        POINT ptMenu { rcClient.right - kMenuButtonRightFromRight - 75, 32 };
        ::ClientToScreen(hMain, &ptMenu);
        const POINT ptItem { ptMenu.x + kSingleLineItemInMenu.x, ptMenu.y + kSingleLineItemInMenu.y };
        HWND hMenu = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            hMenu = ::GetAncestor(::WindowFromPoint(ptItem), GA_ROOT);
            DWORD dwProcessId = 0;
            ::GetWindowThreadProcessId(hMenu, &dwProcessId);
            return hMenu && hMenu != hMain && dwProcessId == program.GetId();
        })) << "the main menu did not open";
        ASSERT_TRUE(ProgramTestKit::WaitForSettledPicture(hMenu, 20000)) << "the main menu did not show";
        TestInput::ClickAt(::GetDesktopWindow(), ptItem);
        HWND hRebuilt = WaitForMainWindow(program, hMain, true, 3);
        ASSERT_NE(hRebuilt, nullptr) << "no main window in the single-line mode";
        EXPECT_EQ(1, ReadViewMode(strStage)) << "the chosen mode is kept for the account";
        EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hRebuilt, L"e2e_main_menu_single_line.png"));
        CloseByButton(program, hRebuilt);
    }
    const std::string strState = TestFiles::ReadFile(SplitStateFile(strStage));
    ASSERT_FALSE(strState.empty()) << "no split state was saved";
    EXPECT_NE(std::string::npos, strState.find("\"toolbar.split.04\"")) << strState;

    // The next start opens in the single-line mode with the three panes back.
    ProgramTestKit::ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program again";
    HWND hMain = SignInToMainWindow(program, true, 3);
    ASSERT_NE(hMain, nullptr);
    EXPECT_TRUE(ProgramTestKit::SaveScreenshot(hMain, L"e2e_main_split_restored.png"));
    CloseByButton(program, hMain);
    EXPECT_EQ(1, ReadViewMode(strStage));
    WriteViewMode(strStage, 0);
}

namespace {

// The program records no login from 13:31 to 14:59, local time: a run signed in then opens no
// period of use.
bool InNoLoginHours()
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    return now.wHour == 14 || (now.wHour == 13 && now.wMinute > 30);
}

} // namespace

// A run ended hard right after its main window shows (Task Manager, a power cut), long before
// its first usage-time tick, leaves its period of use from the sign-in to the main window's
// showing, and the next run reports it. The next run's service refuses usage records (its
// "numericcode" answer), so that the reported period stays in the file to be read.
TEST(MainWindow, RunKilledRightAfterItsMainWindowShowsLeavesItsPeriodToTheNextRun)
{
    const std::wstring strStage = TestFiles::StageFolder();
    ASSERT_FALSE(strStage.empty()) << "ZELO_STAGE is not set";
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    StartupDriver::AcceptAgreement(strStage);
    WriteViewMode(strStage, 2);
    std::wstring strLogin, strEnd;
    const bool bNoLoginAtStart = InNoLoginHours();
    {
        ProgramTestKit::ProgramProcess program;
        ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program";
        ASSERT_NE(SignInToMainWindow(program, false), nullptr);
        ASSERT_TRUE(::TerminateProcess(program.GetHandle(), 1));
        DWORD dwExitCode = 0;
        ASSERT_TRUE(program.WaitEnd(30000, dwExitCode)) << "the killed program did not end";
        strLogin = UseTimeValue(strStage, L"LoginTime");
        strEnd = UseTimeValue(strStage, L"EndTime");
    }
    const bool bNoLoginAtEnd = InNoLoginHours();
    if (bNoLoginAtStart || bNoLoginAtEnd) {
        WriteViewMode(strStage, 0);
        if (bNoLoginAtStart && bNoLoginAtEnd)
            EXPECT_TRUE(strLogin.empty()) << "a login was recorded in the hours without one";
        GTEST_SKIP() << "signed in between 13:31 and 14:59, when no login is recorded: no period to leave";
    }
    ASSERT_FALSE(strLogin.empty()) << "the killed run recorded no login";
    // The billboard alone stands for a second before the main window shows.
    ASSERT_GT(strEnd, strLogin) << "the killed run kept no end after its login";

    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage, "numericcode"));
    ProgramTestKit::ProgramProcess program;
    ASSERT_TRUE(program.Start(strStage, L"")) << "cannot start the program again";
    HWND hMain = SignInToMainWindow(program, false);
    ASSERT_NE(hMain, nullptr);
    const std::wstring strPeriod = L"\"sdt\":\"" + strLogin + L"\",\"edt\":\"" + strEnd + L"\"";
    EXPECT_TRUE(WaitFor([&] { return UseTimeSection(strStage).find(strPeriod) != std::wstring::npos; }, 30000))
        << "the next run did not report the killed run's period";
    CloseByButton(program, hMain);
    EXPECT_TRUE(ProgramTestKit::PointAtStandIn(strStage));
    WriteViewMode(strStage, 0);
}
