// A second copy's command line in its box, and the boxes the exit answer meets: the hand-over
// answers its sender at once and shows one box at a time from the main window's own loop, and
// the exit answer ends the program's main loop whatever box is open over the main window.
#include "MainHandlerTestKit.h"
#include "ForgedMessages.h"
#include "app/CZeloApp.h"
#include "app/CZeloMainDlg.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CHandOverRecord.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

using namespace MainHandlerTestKit;

namespace {

const wchar_t kCommandBoxText[] = L"執行了Command Line參數:";

// A second copy's hand-over of the command line, as the program builds it.
ForgedMessages::HandOver SecondCopysHandOver(HWND hMain, const wchar_t* pszCommand)
{
    const UINT uApp = DuiSystem::Instance()->GetAppID();
    CHandOverRecord record;
    record.Build(L"JXQ", 0, uApp, 1, pszCommand);
    const auto* pRecord = reinterpret_cast<const unsigned char*>(record.GetRecordAddress());
    return { hMain, DuiSystem::GetApplicationMessage(), uApp, CHandOverRecord::MappingName(uApp).GetString(),
        ForgedMessages::kHandOverBlockSize,
        std::vector<unsigned char>(pRecord, pRecord + ForgedMessages::kHandOverRecordSize) };
}

// The block a second copy leaves, made here for a hand-over sent from this process.
class LocalHandOver
{
public:
    explicit LocalHandOver(const wchar_t* pszCommand)
    {
        const UINT uApp = DuiSystem::Instance()->GetAppID();
        m_hBlock = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
            ForgedMessages::kHandOverBlockSize, CHandOverRecord::MappingName(uApp).GetString());
        void* pView = m_hBlock ? ::MapViewOfFile(m_hBlock, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
        if (pView) {
            CHandOverRecord record;
            record.Build(L"JXQ", 0, uApp, 1, pszCommand);
            std::memcpy(pView, reinterpret_cast<const void*>(record.GetRecordAddress()),
                ForgedMessages::kHandOverRecordSize);
            ::UnmapViewOfFile(pView);
        }
    }
    ~LocalHandOver()
    {
        if (m_hBlock)
            ::CloseHandle(m_hBlock);
    }
    // Sends the hand-over message to the main window; its answer.
    LRESULT Send(HWND hMain) const
    {
        return ::SendMessageW(hMain, DuiSystem::GetApplicationMessage(), DuiSystem::Instance()->GetAppID(), 0);
    }

private:
    HANDLE m_hBlock { nullptr };
};

class MainHandlerHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartProgram();
        m_pMain = OpenMainWindow(&m_useTime);
        ASSERT_NE(m_pMain, nullptr);
    }
    void TearDown() override { StopProgram(); }

    CUseTime m_useTime;
    TestMainDlg* m_pMain { nullptr };
};

} // namespace

// The first copy's send is answered before its box is closed, and a second copy that hands over
// while the box is open is answered too, and opens no second box: a line says it was not shown.
TEST_F(MainHandlerHandOverTest, OneCommandLineBoxAtATimeAndEverySendIsAnsweredWhileItIsOpen)
{
    const HWND hMain = m_pMain->GetSafeHwnd();
    EmptyLog();
    ForgedMessages::HandOverRun first;
    ForgedMessages::HandOverRun second;
    ASSERT_TRUE(first.Start({ SecondCopysHandOver(hMain, L"--stock 2330") }));
    std::set<HWND> boxes;
    size_t nMostOpen = 0;
    bool bSecondStarted = false;
    bool bFirstAnsweredWithBoxOpen = false;
    bool bSecondAnsweredWithBoxOpen = false;
    const auto notShown = [] { return LogText().find("while its box is open is not shown") != std::string::npos; };
    // Keeps the box open until both copies have their answers, and the second one's line is there.
    Responder responder([&] {
        const std::vector<HWND> open = SystemBoxes();
        boxes.insert(open.begin(), open.end());
        nMostOpen = std::max(nMostOpen, open.size());
        if (open.empty())
            return false;
        if (!bSecondStarted) {
            if (!first.HasEnded())
                return false;
            bFirstAnsweredWithBoxOpen = true;
            bSecondStarted = second.Start({ SecondCopysHandOver(hMain, L"--stock 2317") });
            return !bSecondStarted;
        }
        if (!second.HasEnded() || !notShown())
            return false;
        bSecondAnsweredWithBoxOpen = true;
        PressSystemBoxButton(open.front(), IDOK);
        return true;
    }, 90000);
    PumpUntil([&] { return responder.Done() && SystemBoxes().empty(); }, 120000);

    EXPECT_FALSE(responder.TimedOut()) << "the box was not open once with both sends answered";
    EXPECT_TRUE(bFirstAnsweredWithBoxOpen);
    EXPECT_TRUE(bSecondAnsweredWithBoxOpen);
    std::string strOutput;
    EXPECT_TRUE(first.Passed(strOutput)) << "the first copy's send was not answered: " << strOutput;
    EXPECT_TRUE(second.Passed(strOutput)) << "the second copy's send was not answered: " << strOutput;
    EXPECT_EQ(boxes.size(), 1u) << "a second box opened";
    EXPECT_EQ(nMostOpen, 1u);
    EXPECT_EQ(CountOf(LogText(), "while its box is open is not shown"), 1u) << LogText();
}

namespace {

// The program's main loop as the application runs it, on the fixture skin.
class MainLoopEndTest : public ::testing::Test
{
protected:
    void SetUp() override { StartProgram(); }
    void TearDown() override { StopProgram(); }

    static CDlgBase* MainWindow()
    {
        CDlgBase* pMain = DuiSystem::Instance() ? DuiSystem::Instance()->GetDuiDialog(0) : nullptr;
        return pMain && ::IsWindowVisible(pMain->GetSafeHwnd()) ? pMain : nullptr;
    }
    // The close question's yes, which ends the main window (exit code 3: the program's end).
    static void AnswerExit(CDlgBase* pMain) { pMain->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndNo, 0); }
};

// Each opens a box over the main window from inside its loop, as a message to the main window
// does (the command line's box opens once the main window's loop takes the hand-over).
void OpenCommandLineBox(CDlgBase* pMain)
{
    const LocalHandOver handOver(L"--stock 2330");
    handOver.Send(pMain->GetSafeHwnd());
}

void OpenFrameworkBox(CDlgBase* /*pMain*/)
{
    CDlgBase::DuiMessageBox(nullptr, L"模組錯誤", L"訊息通知", MB_ICONERROR);
}

void OpenSystemBox(CDlgBase* /*pMain*/)
{
    ::MessageBoxW(nullptr, L"模組訊息", L"", MB_ICONINFORMATION);
}

bool ASystemBoxShows()
{
    return !SystemBoxes().empty();
}

bool AFrameworkBoxShows()
{
    return FindFrameworkBox() != nullptr;
}

} // namespace

// The exit answer ends the main loop whatever box is open over the main window then: each box
// ends with it, the application's loop returns with the program's exit, and no window of the
// program is left on the screen. Without that, the program would wait, its main window gone,
// for someone to answer a box.
TEST_F(MainLoopEndTest, TheExitAnswerEndsTheMainLoopWhateverBoxIsOpen)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<void (*)(CDlgBase*)> open;   // each over the one before
        std::vector<bool (*)()> shows;           // that each box shows
    };
    const Case cases[] = {
        { "a second copy's command line", { OpenCommandLineBox }, { ASystemBoxShows } },
        { "a module's error box", { OpenFrameworkBox }, { AFrameworkBoxShows } },
        { "a system message box", { OpenSystemBox }, { ASystemBoxShows } },
        { "a framework box over a system box", { OpenSystemBox, OpenFrameworkBox }, { ASystemBoxShows, AFrameworkBoxShows } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        StartProgram();
        size_t nOpened = 0;
        bool bExitAnswered = false;
        // Each box opens from its own step, so that the steps after it still run in its loop.
        std::vector<std::unique_ptr<Responder>> openers;
        for (size_t i = 0; i < c.open.size(); ++i) {
            openers.emplace_back(new Responder([&, i] {
                CDlgBase* pMain = MainWindow();
                if (!pMain || nOpened != i || (i > 0 && !c.shows[i - 1]()))
                    return false;
                ++nOpened;
                c.open[i](pMain);
                return true;
            }, 120000));
        }
        Responder exitAnswer([&] {
            CDlgBase* pMain = MainWindow();
            if (!pMain || nOpened != c.open.size() || !c.shows.back()())
                return false;
            bExitAnswered = true;
            AnswerExit(pMain);
            return true;
        }, 120000);
        // Ends every box once the time is out, so that a loop that did not end is reported.
        Responder stop([] { return false; }, 60000);
        App()->RunMainDialog();

        EXPECT_TRUE(bExitAnswered);
        for (const auto& pOpener : openers)
            EXPECT_TRUE(pOpener->Done()) << "a box is still open under the main loop";
        EXPECT_FALSE(stop.TimedOut()) << "the main loop did not end until its boxes were ended from outside";
        auto* pMain = dynamic_cast<CZeloMainDlg*>(App()->m_pMainWnd);
        ASSERT_NE(pMain, nullptr);
        EXPECT_EQ(pMain->GetExitCode(), CZeloMainDlg::ExitProgram);
        EXPECT_TRUE(VisibleThreadWindows().empty()) << VisibleThreadWindows().size() << " windows still show";
        EXPECT_TRUE(SystemBoxes().empty());
        EXPECT_EQ(FindFrameworkBox(), nullptr);
    }
}

// A switch of the view mode ends the main loop too, but it is no exit: a box open then waits for
// its answer, and the window is built again in the mode chosen once it has one.
TEST_F(MainLoopEndTest, AModeSwitchLeavesTheBoxToItsAnswerAndRebuildsTheWindow)
{
    HWND hFirstMain = nullptr;
    bool bSwitched = false;
    bool bBoxStayed = false;
    Responder opener([&] {
        CDlgBase* pMain = MainWindow();
        if (!pMain || hFirstMain)
            return false;
        hFirstMain = pMain->GetSafeHwnd();
        OpenSystemBox(pMain);
        return true;
    }, 120000);
    Responder modeSwitch([&] {
        CDlgBase* pMain = MainWindow();
        const std::vector<HWND> boxes = SystemBoxes();
        if (!bSwitched) {
            if (!pMain || boxes.empty())
                return false;
            // As the main menu's lite item does.
            static_cast<CZeloMainDlg*>(pMain)->SetExitCode(2);
            pMain->PostMessage(DuiKit::kMsgEndDialog, IDOK, 0);
            bSwitched = true;
            return false;
        }
        if (::IsWindowVisible(hFirstMain))
            return false;
        // The first window has ended: the box is still there for its answer.
        bBoxStayed = !boxes.empty();
        if (!boxes.empty())
            PressSystemBoxButton(boxes.front(), IDOK);
        return true;
    }, 120000);
    Responder exitAnswer([&] {
        CDlgBase* pMain = MainWindow();
        if (!pMain || !hFirstMain || pMain->GetSafeHwnd() == hFirstMain || !SystemBoxes().empty())
            return false;
        AnswerExit(pMain);
        return true;
    }, 120000);
    Responder stop([] { return false; }, 90000);
    App()->RunMainDialog();

    EXPECT_FALSE(stop.TimedOut());
    EXPECT_TRUE(bSwitched);
    EXPECT_TRUE(bBoxStayed) << "the mode switch ended the box";
    EXPECT_TRUE(exitAnswer.Done()) << "the window was not built again";
    auto* pMain = dynamic_cast<CZeloMainDlg*>(App()->m_pMainWnd);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetTemplateName(), CString(L"dlg_main_lite"));
    EXPECT_EQ(pMain->GetExitCode(), CZeloMainDlg::ExitProgram);
}
