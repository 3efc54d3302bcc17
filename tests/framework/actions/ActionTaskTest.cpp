// Action tasks: queued from any thread, handed back to the user-interface thread, routed
// to the sender's handler only while the sender still exists, and released in every case.
#include "ActionTestSupport.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiActionTask.h"
#include "framework/runtime/CTaskRunner.h"
#include <thread>

namespace {

// Tasks carrying this id and the sender's name are routed to the sender control while it exists.
const UINT kSenderID = 5001;

// Counts its TaskProcess calls and its own deletion into the test's integers, so those integers
// must outlive the task. Otherwise it is an action task with code 2, no owner and the name
// "counted".
class CountedActionTask final : public CDuiActionTask
{
public:
    CountedActionTask(CString strAction, int& nProcessed, int& nDeleted)
        : CDuiActionTask(kSenderID, 2, 0, 0, L"counted", strAction, nullptr)
        , m_nProcessed(nProcessed)
        , m_nDeleted(nDeleted)
    {
    }
    ~CountedActionTask() override { ++m_nDeleted; }
    BOOL TaskProcess(CTaskRunner* pManager) override
    {
        ++m_nProcessed;
        // The base does the real work, so counting changes nothing else.
        return CDuiActionTask::TaskProcess(pManager);
    }

private:
    int& m_nProcessed;
    int& m_nDeleted;
};

class ActionTasks : public ActionTest
{
protected:
    // A sender in the main dialog with a handler of its own (owned here, not registered),
    // and a registered handler that only the last resort reaches.
    void SetUp() override
    {
        ActionTest::SetUp();
        m_pMain = CreateDialogWindow(L"main");
        ASSERT_NE(m_pMain, nullptr);
        m_pSender = new CControlBase(m_pMain->GetSafeHwnd(), m_pMain);
        m_pSender->SetID(kSenderID);
        m_pSender->SetName(L"main.sender");
        m_pMain->AddControl(m_pSender);
        m_pSender->RegisterHandler(&m_senderHandler);
        // Registered with DuiSystem, which owns it from here on.
        m_pEveryHandler = new RecordingHandler;
        m_pSystem->AddDuiHandler(m_pEveryHandler);
    }

    ActionDialog* m_pMain { nullptr };
    CControlBase* m_pSender { nullptr };
    RecordingHandler m_senderHandler;
    RecordingHandler* m_pEveryHandler { nullptr };   // owned by DuiSystem
};

} // namespace

TEST_F(ActionTasks, ActionTaskIsQueuedForTheUserInterfaceThreadAfterOrdinaryWork)
{
    // Made only so its properties can be read. Code 3, wParam 7 and lParam 8 never run.
    CDuiActionTask task(kSenderID, 3, 7, 8, L"main.sender", L"dlg:x", m_pMain);
    EXPECT_EQ(task.GetType(), 1);
    EXPECT_EQ(task.GetPriority(), 0x10000) << "actions run after the framework's more urgent work";
    EXPECT_TRUE(task.IsUIThreadTask());
    EXPECT_EQ(task.GetParentObject(), static_cast<CDuiObject*>(m_pMain));
    EXPECT_EQ(task.GetControlID(), kSenderID);
}

TEST_F(ActionTasks, TasksQueuedOnAnotherThreadRunOnTheUserInterfaceThreadInOrder)
{
    // Queued from a second thread. No control in the main dialog has id kSenderID + 100 or the
    // name "gone.sender", and the events come to the registered handler.
    std::thread sender([this] {
        for (UINT uMsg : { 4u, 5u, 6u })
            m_pSystem->AddDuiActionTask(kSenderID + 100, uMsg, uMsg * 10, uMsg * 100, L"gone.sender", CString(), nullptr);
    });
    // Joined before pumping, so all three tasks are already queued when the wait starts.
    sender.join();

    ASSERT_TRUE(MessagePump::RunUntil([this] { return m_pEveryHandler->CallsFrom(L"gone.sender").size() == 3; }, 5000))
        << "queued events never came back to this thread";
    const std::vector<RecordingHandler::Call> calls = m_pEveryHandler->CallsFrom(L"gone.sender");
    for (size_t i = 0; i < 3; ++i) {
        const RecordingHandler::Call& call = calls[i];
        // Codes 4, 5 and 6 return in that order. wParam is ten times the code and lParam a hundred
        // times, so code 5 carries 50 and 500.
        EXPECT_EQ(call.uMsg, 4 + i) << "tasks of one priority run in the order they came";
        EXPECT_EQ(call.uID, kSenderID + 100);
        EXPECT_EQ(call.strName, L"gone.sender");
        EXPECT_EQ(call.wParam, static_cast<WPARAM>(call.uMsg * 10));
        EXPECT_EQ(call.lParam, static_cast<LPARAM>(call.uMsg * 100));
        EXPECT_EQ(call.dwThreadId, ::GetCurrentThreadId()) << "an action ran off the user-interface thread";
    }
}

TEST_F(ActionTasks, QueuedActionStringRunsThroughTheMainDialog)
{
    ActionDialog* pTarget = CreateDialogWindow(L"target");
    ASSERT_NE(pTarget, nullptr);
    std::thread sender([this] {
        // Owned by the main dialog and queued from another thread.
        m_pSystem->AddDuiActionTask(kSenderID, 2, 0, 0, L"main.sender", L"close-window:target", m_pMain);
    });
    sender.join();

    // The target ends once, with code 2, and neither handler sees the event.
    ASSERT_TRUE(MessagePump::RunUntil([pTarget] { return !pTarget->m_endCodes.empty(); }, 5000));
    EXPECT_EQ(pTarget->m_endCodes, std::vector<WPARAM>({ 2 }));
    EXPECT_TRUE(m_senderHandler.CallsFrom(L"main.sender").empty()) << "an event with an action never reaches a handler";
    EXPECT_TRUE(m_pEveryHandler->CallsFrom(L"main.sender").empty());
}

TEST_F(ActionTasks, EmptyActionTakesTheSendersRouteOnlyWhileTheSenderExists)
{
    // A live dialog that the registry does not hold: nothing guarantees that what it holds
    // is still there when the task runs, so its sender counts as gone.
    CDlgBase* pUnlisted = DuiSystem::CreateDuiDialog(L"dlg_child", nullptr, CString(), TRUE, 0, FALSE);
    ASSERT_NE(pUnlisted, nullptr);

    struct Case
    {
        const char* pszWhat;
        CDuiObject* pParent;
        size_t nSenderCalls;
        size_t nEveryCalls;
    } cases[] = {
        { "owner is the registered dialog", m_pMain, 1, 0 },
        { "owner is the sender itself", m_pSender, 1, 0 },
        { "no owner", nullptr, 0, 1 },
        { "owner is not registered", pUnlisted, 0, 1 },
    };
    // With the main dialog or the sender as owner, the sender's own handler gets the event. With
    // no owner or an unregistered one, only the registered handler gets it.
    for (const Case& c : cases) {
        m_senderHandler.m_calls.clear();
        m_pEveryHandler->m_calls.clear();
        // The task lives on the stack and runs through ExecuteAction, and the calls are read right
        // after it returns. Code 4, wParam 1, lParam 2.
        CDuiActionTask task(kSenderID, 4, 1, 2, L"main.sender", CString(), c.pParent);
        m_pSystem->ExecuteAction(&task);
        const std::vector<RecordingHandler::Call> senderCalls = m_senderHandler.CallsFrom(L"main.sender");
        EXPECT_EQ(senderCalls.size(), c.nSenderCalls) << c.pszWhat;
        EXPECT_EQ(m_pEveryHandler->CallsFrom(L"main.sender").size(), c.nEveryCalls) << c.pszWhat;
        if (!senderCalls.empty()) {
            EXPECT_EQ(senderCalls[0].uID, kSenderID);
            EXPECT_EQ(senderCalls[0].uMsg, 4u);
        }
    }
    delete pUnlisted;
}

TEST_F(ActionTasks, RemovedOwnerIsNeverUsed)
{
    // The owner is deleted while its task waits; the task must still find its way by
    // pointer comparison alone and reach every handler.
    ActionDialog* pOwner = CreateDialogWindow(L"owner");
    ASSERT_NE(pOwner, nullptr);
    // Only the pointer value is kept. After the removal below, the test relies on it never being
    // followed.
    CDuiObject* pGone = pOwner;
    m_pSystem->AddDuiActionTask(kSenderID, 4, 0, 0, L"owner.sender", CString(), pGone);
    // Removed before any message is pumped, so the task is still waiting when its owner goes.
    m_pSystem->RemoveDuiDialog(pOwner);

    EXPECT_TRUE(MessagePump::RunUntil([this] { return !m_pEveryHandler->CallsFrom(L"owner.sender").empty(); }, 5000))
        << "the event of a removed owner's sender went nowhere";
    // With the owner gone, the sender's handler is passed over and the registered handler gets the
    // event.
    EXPECT_TRUE(m_senderHandler.m_calls.empty());
}

TEST_F(ActionTasks, TaskIsReleasedWhetherOrNotAWindowTakesIt)
{
    struct Case
    {
        const char* pszWhat;
        bool bMainWindow;
        int nProcessed;
    } cases[] = {
        { "the main dialog takes it", true, 1 },
        { "the main dialog's window is gone", false, 0 },
    };
    // The case that destroys the main window runs second, because the window is not made again.
    for (const Case& c : cases) {
        if (!c.bMainWindow)
            m_pMain->DestroyWindow();
        int nProcessed = 0;
        int nDeleted = 0;
        {
            // The runner's thread hands each task to PostTaskToUI for the user-interface thread.
            CTaskRunner runner([this](DuiKit::IBaseTask* pTask, CTaskRunner* pRunner) {
                return m_pSystem->PostTaskToUI(pTask, pRunner);
            });
            ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
            runner.AddTask(new CountedActionTask(L"show-window:main", nProcessed, nDeleted));
            // Deletion shows the task was released. The wait gives up after 5000 milliseconds.
            EXPECT_TRUE(MessagePump::RunUntil([&nDeleted] { return nDeleted == 1; }, 5000)) << c.pszWhat << ": the task leaked";
            // The runner has its own scope, so it is stopped and destroyed before the counts are
            // checked.
            runner.Stop(INFINITE);
        }
        // Only a live main window processes the task. Without one, the task is deleted
        // unprocessed.
        EXPECT_EQ(nProcessed, c.nProcessed) << c.pszWhat;
        EXPECT_EQ(nDeleted, 1) << c.pszWhat;
    }

    // No dialog at all.
    m_pSystem->DeleteAllDialogsAndHandlers();
    int nProcessed = 0;
    int nDeleted = 0;
    CTaskRunner runner([this](DuiKit::IBaseTask* pTask, CTaskRunner* pRunner) {
        return m_pSystem->PostTaskToUI(pTask, pRunner);
    });
    ASSERT_TRUE(runner.Start(THREAD_PRIORITY_NORMAL));
    runner.AddTask(new CountedActionTask(L"show-window:main", nProcessed, nDeleted));
    EXPECT_TRUE(MessagePump::RunUntil([&nDeleted] { return nDeleted == 1; }, 5000)) << "no dialog: the task leaked";
    runner.Stop(INFINITE);
    // Deleted yet never processed, since no window remains to take it.
    EXPECT_EQ(nProcessed, 0);
}
