// The task thread as DuiSystem owns it: tasks come back to the main dialog's window, or,
// when there is none, run on the hand-over window; the main dialog's timers belong to the
// user-interface thread.
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/IBaseTask.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "MessagePump.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Task for the user-interface thread (third base argument TRUE) that counts its runs in
// m_nProcessed and reports its own deletion through the caller's counter, so a test can see when
// the last reference went.
class CountedTask final : public DuiKit::IBaseTask
{
public:
    explicit CountedTask(int& nDeleted) : IBaseTask(1, 0x10000, TRUE), m_nDeleted(nDeleted) {}
    ~CountedTask() override { ++m_nDeleted; }
    BOOL TaskProcess(CTaskRunner*) override
    {
        ++m_nProcessed;
        return TRUE;
    }

    int m_nProcessed = 0;

private:
    int& m_nDeleted;
};

} // namespace

TEST(DuiSystemTasks, NoMainDialogTakesNoTaskAndNoReference)
{
    DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"no_such_package\\resource.xml", 1116, 102, CString());
    int nDeleted = 0;
    CountedTask* pTask = new CountedTask(nDeleted);
    // The test takes the only reference it expects to exist; Release at the end must then return 0
    // and delete the task, which shows that a refused PostTaskToUI kept no reference of its own.
    pTask->AddRef();

    EXPECT_FALSE(pSystem->PostTaskToUI(pTask, nullptr));
    EXPECT_EQ(0, pTask->m_nProcessed);
    EXPECT_EQ(0, pTask->Release()) << "a reference was taken for a task that went nowhere";
    EXPECT_EQ(1, nDeleted);

    // Destruction stops the task thread and returns.
    DuiSystem::Release();
}

namespace {

// Records the thread of every event and the name of every named tick that reaches it.
class ThreadHandler final : public CDuiHandler
{
public:
    // Records the name with the id of the thread it arrived on, so a test can check both what was
    // delivered and where.
    LONG OnDuiMessage(UINT, CString strName, UINT, WPARAM, LPARAM) override
    {
        m_events.push_back({ strName, ::GetCurrentThreadId() });
        return 0;
    }
    void OnTimer(UINT, CString strTimerName) override { m_timerNames.push_back(strTimerName); }

    std::vector<std::pair<CString, DWORD>> m_events;
    std::vector<CString> m_timerNames;
};

std::wstring ProgramFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath(szPath);
    return strPath.substr(0, strPath.find_last_of(L'\\') + 1);
}

std::string ReadText(const std::wstring& strPath)
{
    // Opened in binary mode so the bytes come back as written; a missing file gives an empty
    // string, which fails every later search.
    std::ifstream in(strPath.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DuiSystem* NewSystemWithoutPackage()
{
    return new DuiSystem(nullptr, nullptr, 1028, L"no_such_package\\resource.xml", 1116, 102, CString());
}

} // namespace

TEST(DuiSystemTasks, UserInterfaceTaskRunsOnTheUserInterfaceThreadWithoutAMainDialog)
{
    DuiSystem* pSystem = NewSystemWithoutPackage();
    ThreadHandler* pHandler = new ThreadHandler;   // owned by DuiSystem
    pSystem->AddDuiHandler(pHandler);

    // The sender is joined before any message is pumped, so the task must wait on this thread's
    // queue rather than run on the sender, and RunUntil then gives it up to five seconds to
    // arrive.
    std::thread sender([pSystem] { pSystem->AddDuiActionTask(7, 4, 0, 0, L"early.sender", CString(), nullptr); });
    sender.join();
    ASSERT_TRUE(MessagePump::RunUntil([pHandler] { return !pHandler->m_events.empty(); }, 5000))
        << "a task that no main dialog could take was dropped";
    EXPECT_EQ(pHandler->m_events[0].first, L"early.sender");
    EXPECT_EQ(pHandler->m_events[0].second, ::GetCurrentThreadId()) << "the task ran off the user-interface thread";
    DuiSystem::Release();
}

TEST(DuiSystemTasks, MainTimerIsSetAndKilledOnlyOnTheUserInterfaceThread)
{
    // Template 102 matches the id passed to DuiSystem and to CreateDuiDialog, so a main dialog can
    // be made for the timer calls.
    CDialogTemplate::Register(102, CDialogTemplate());
    DuiSystem* pSystem = NewSystemWithoutPackage();
    const std::wstring strLog = ProgramFolder() + L"timers_thread_rule.log";
    ::DeleteFileW(strLog.c_str());
    // The log goes to a fresh file next to the program; each refused call must leave a line there,
    // which is checked at the end.
    CLogWriter::GetInstance()->SetOptions(strLog.c_str());
    CLogWriter::GetInstance()->SetLogLevel(1);
    CDlgBase* pMain = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"/>",
        nullptr, CString(), FALSE, 102, TRUE);
    ASSERT_NE(pMain, nullptr);
    ThreadHandler* pHandler = new ThreadHandler;
    pSystem->AddDuiHandler(pHandler);

    // Starts at 1 so a refused call, which returns 0, can be told apart from a call that never
    // wrote the value.
    UINT uFromOtherThread = 1;
    std::thread([&] { uFromOtherThread = pSystem->SetMainTimer(10, L"other", 1); }).join();
    EXPECT_EQ(uFromOtherThread, 0u) << "a timer was set off the user-interface thread";

    const UINT uTimerID = pSystem->SetMainTimer(10, L"WM_TIMER_SEC", 1);
    ASSERT_NE(uTimerID, 0u);
    // Both kills come from another thread and must be refused, so the timer set above keeps
    // ticking and the wait below sees at least two more ticks.
    std::thread([&] {
        pSystem->KillMainTimerByName(L"WM_TIMER_SEC");
        pSystem->KillMainTimer(uTimerID);
    }).join();
    EXPECT_TRUE(MessagePump::RunUntil([pHandler] { return pHandler->m_timerNames.size() >= 2; }, 5000))
        << "another thread's kill stopped the timer";
    for (const CString& strName : pHandler->m_timerNames)
        EXPECT_EQ(strName, L"WM_TIMER_SEC");
    // The real kill, made on the user-interface thread that set the timer.
    pSystem->KillMainTimer(uTimerID);

    const std::string strText = ReadText(strLog);
    // The trailing space in "KillMainTimer " keeps it from matching inside "KillMainTimerByName",
    // which begins with the same text.
    for (const char* pszOperation : { "SetMainTimer", "KillMainTimerByName", "KillMainTimer " })
        EXPECT_NE(strText.find(std::string("DuiSystem::") + pszOperation), std::string::npos)
            << pszOperation << ": the refusal left no log line";
    DuiSystem::Release();
    ::DeleteFileW(strLog.c_str());
}
