// The two roads of an action string: the control runs it at once ("taskmsg" 0), or queues
// it for the task thread, which hands it back to the user-interface thread ("taskmsg" 1).
// Every word of the vocabulary must give the same result on both.
#include "ActionTestSupport.h"
#include "MessagePump.h"
#include "framework/objects/CControlBase.h"
#include "platform/CW2A.h"

namespace {

// The marker's id differs from the sender's. Its handler calls are picked out by the name
// "marker".
const UINT kSenderID = 5001;
const UINT kMarkerID = 5002;

// What the replacement shell functions saw. Run resets it at the start of every case.
struct ShellRecord
{
    int nCalls { 0 };
    CString strVerb;
    CString strFile;
};
ShellRecord g_shell;

// Installed through DuiSystem::SetShellExecute, it records the call and launches nothing. It
// returns a value above 32, which callers of ShellExecute read as success.
HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR lpszVerb, LPCWSTR lpszFile, LPCWSTR, LPCWSTR, INT)
{
    ++g_shell.nCalls;
    g_shell.strVerb = lpszVerb;
    g_shell.strFile = lpszFile;
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// The ShellExecuteEx counterpart. hProcess is left null, so the caller gets no process handle.
BOOL WINAPI RecordShellExecuteEx(SHELLEXECUTEINFOW* pInfo)
{
    ++g_shell.nCalls;
    g_shell.strVerb = pInfo->lpVerb;
    g_shell.strFile = pInfo->lpFile;
    pInfo->hProcess = nullptr;
    return TRUE;
}

// What an event with an action string left behind.
struct Outcome
{
    // A default Outcome is the result where nothing happened. The helpers further down each set
    // one or two fields.
    size_t nDialogsMade { 0 };
    bool bMadeUnderMain { false };
    // End codes the target received, in order.
    std::vector<WPARAM> targetEnds;
    bool bTargetShown { false };
    int nShellCalls { 0 };
    CString strShellVerb;
    size_t nHandlerCalls { 0 };
    std::vector<WPARAM> mainEnds;

    // Every field is compared, so a case that also did something unexpected fails.
    bool operator==(const Outcome& other) const
    {
        return nDialogsMade == other.nDialogsMade && bMadeUnderMain == other.bMadeUnderMain
            && targetEnds == other.targetEnds && bTargetShown == other.bTargetShown
            && nShellCalls == other.nShellCalls && strShellVerb == other.strShellVerb
            && nHandlerCalls == other.nHandlerCalls && mainEnds == other.mainEnds;
    }
};

// Lets gtest print an Outcome when EXPECT_EQ fails. Of the end codes, only the count and the first
// code are shown.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    out << "{dialogs made " << outcome.nDialogsMade << (outcome.bMadeUnderMain ? " under main" : "")
        << ", target ends " << outcome.targetEnds.size() << (outcome.targetEnds.empty() ? 0 : outcome.targetEnds[0])
        << ", target shown " << outcome.bTargetShown << ", shell calls " << outcome.nShellCalls << " "
        << CW2A(outcome.strShellVerb).m_psz << ", handler calls " << outcome.nHandlerCalls << ", main ends "
        << outcome.mainEnds.size() << "}";
    return out;
}

enum class Road { Direct, Queued };

class ActionRoads : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        m_builder.m_nAnswer = 1;   // a modal dialog ends itself as soon as it is up
        m_pMain = CreateDialogWindow(L"main");
        ASSERT_NE(m_pMain, nullptr);
        m_pSender = new CControlBase(m_pMain->GetSafeHwnd(), m_pMain);
        m_pSender->SetID(kSenderID);
        m_pSender->SetName(L"main.sender");
        m_pMain->AddControl(m_pSender);
        m_pSender->RegisterHandler(&m_senderHandler);
        m_pEveryHandler = new RecordingHandler;
        m_pSystem->AddDuiHandler(m_pEveryHandler);
        // Link and run words reach the recorders, so no browser or program starts.
        DuiSystem::SetShellExecute(RecordShellExecute, RecordShellExecuteEx);
    }

    // A fresh hidden dialog named "target" beside the main one, for the window words.
    void MakeTarget()
    {
        // The previous target is removed, so each Run starts with a hidden target that has no end
        // codes.
        if (m_pTarget)
            m_pSystem->RemoveDuiDialog(m_pTarget);
        m_pTarget = CreateDialogWindow(L"target");
        ASSERT_NE(m_pTarget, nullptr);
        m_pTarget->ShowWindow(SW_HIDE);
    }

    // Every dialog but the main one and the target goes, so that each case starts alike.
    void RemoveMadeDialogs()
    {
        // Goes backwards, because removing a dialog shifts the indices that follow it.
        for (int i = DialogCount() - 1; i >= 0; --i) {
            CDlgBase* pDialog = m_pSystem->GetDuiDialog(i);
            if (pDialog != m_pMain && pDialog != m_pTarget)
                m_pSystem->RemoveDuiDialog(pDialog);
        }
    }

    // Resets every record and gives the sender the road and the action. It then sends the event
    // code uMsg and waits until a marker task queued behind it has come back. Both roads are
    // therefore measured at the same point.
    Outcome Run(Road road, const CString& strAction, UINT uMsg)
    {
        MakeTarget();
        m_pMain->m_endCodes.clear();
        m_senderHandler.m_calls.clear();
        m_pEveryHandler->m_calls.clear();
        g_shell = ShellRecord();
        // The dialogs made by this case are the builder's count afterwards minus this one.
        const size_t nMadeBefore = m_builder.m_created.size();

        m_pSender->SetAttribute(L"taskmsg", road == Road::Queued ? L"1" : L"0", FALSE);
        m_pSender->SetAttribute(L"action", strAction, FALSE);
        m_pSender->SendMessage(uMsg, 0, 0);
        // A marker queued behind the event: once it is back, the event has run; what the
        // event posted is delivered by the messages pumped after it.
        m_pSystem->AddDuiActionTask(kMarkerID, 4, 0, 0, L"marker", CString(), nullptr);
        EXPECT_TRUE(MessagePump::RunUntil([this] { return !m_pEveryHandler->CallsFrom(L"marker").empty(); }, 5000))
            << "the task thread never handed the marker back";
        MessagePump::RunPending();

        Outcome outcome;
        outcome.nDialogsMade = m_builder.m_created.size() - nMadeBefore;
        // Only the parent of the most recently made dialog is checked.
        outcome.bMadeUnderMain = outcome.nDialogsMade > 0 && m_builder.m_created.back().pParentDialog == m_pMain;
        outcome.targetEnds = m_pTarget->m_endCodes;
        outcome.bTargetShown = m_pTarget->IsWindowVisible() != FALSE;
        outcome.nShellCalls = g_shell.nCalls;
        outcome.strShellVerb = g_shell.strVerb;
        // Both handlers count, so an event that reached both gives 2.
        outcome.nHandlerCalls = m_senderHandler.CallsFrom(L"main.sender").size()
            + m_pEveryHandler->CallsFrom(L"main.sender").size();
        outcome.mainEnds = m_pMain->m_endCodes;
        // Done before returning, so the next Run finds only the main dialog and a target.
        RemoveMadeDialogs();
        return outcome;
    }

    ActionDialog* m_pMain { nullptr };
    ActionDialog* m_pTarget { nullptr };
    CControlBase* m_pSender { nullptr };
    RecordingHandler m_senderHandler;
    RecordingHandler* m_pEveryHandler { nullptr };   // owned by DuiSystem
};

// Expected result of a dialog word: one dialog, made with the main dialog as its parent.
Outcome MadeDialog()
{
    Outcome outcome;
    outcome.nDialogsMade = 1;
    outcome.bMadeUnderMain = true;
    return outcome;
}

Outcome Shell(const wchar_t* pszVerb)
{
    Outcome outcome;
    outcome.nShellCalls = 1;
    outcome.strShellVerb = pszVerb;
    return outcome;
}

// Expected result of close-window: the target ended once, with nCode.
Outcome TargetEnded(WPARAM nCode)
{
    Outcome outcome;
    outcome.targetEnds = { nCode };
    return outcome;
}

Outcome TargetShown()
{
    Outcome outcome;
    outcome.bTargetShown = true;
    return outcome;
}

Outcome ReachedHandler()
{
    Outcome outcome;
    outcome.nHandlerCalls = 1;
    return outcome;
}

} // namespace

// In these cases only code 2 sets a word off. Other codes, an unknown window name and an empty
// argument all leave the default Outcome.
TEST_F(ActionRoads, EveryActionWordGivesTheSameResultOnBothRoads)
{
    const Outcome nothing;
    const struct Case
    {
        const wchar_t* pszAction;
        UINT uMsg;
        Outcome expected;
    } cases[] = {
        { L"dlg:dlg_child", 2, MadeDialog() },
        { L"dlg:dlg_child", 3, nothing },
        { L"dlg:", 2, nothing },
        { L"win:dlg_child", 2, MadeDialog() },
        { L"win:dlg_child", 1, nothing },
        { L"link:http://example.com/", 2, Shell(L"open") },
        { L"link:http://example.com/", 3, nothing },
        { L"link:", 2, nothing },
        { L"run:admin@{platpath}ArgsEcho.exe|x", 2, Shell(L"runas") },
        { L"run:admin@{platpath}ArgsEcho.exe|x", 1, nothing },
        { L"run:", 2, nothing },
        { L"close-window:target", 2, TargetEnded(2) },
        { L"close-window:target", 3, nothing },
        { L"close-window:nobody", 2, nothing },
        { L"close-window:", 2, nothing },
        { L"show-window:target", 2, TargetShown() },
        { L"show-window:target", 7, nothing },
        { L"show-window:nobody", 2, nothing },
        { L"popup:anything", 2, nothing },
        { L"popup:anything", 7, nothing },
        { L"menu:menu_main", 2, nothing },
        { L"menu:menu_main", 1, nothing },
    };
    for (const Case& c : cases) {
        // Each Run makes its own target and clears the records, so the queued run sees nothing the
        // direct run left behind.
        const Outcome direct = Run(Road::Direct, c.pszAction, c.uMsg);
        const Outcome queued = Run(Road::Queued, c.pszAction, c.uMsg);
        const std::string strWhat = std::string(CW2A(c.pszAction).m_psz) + " code " + std::to_string(c.uMsg);
        EXPECT_EQ(direct, c.expected) << strWhat << " run by the control";
        EXPECT_EQ(queued, c.expected) << strWhat << " run from the queue";
    }
}

TEST_F(ActionRoads, TextThatIsNoActionGoesToTheHandlerOrIsDroppedFromTheQueue)
{
    // The control's own road routes such an event on; the queue takes an empty text to the
    // handlers and drops an unknown one, as an action that does nothing.
    const Outcome nothing;
    // Words match only as written. Upper case or a leading space makes the text no action, the
    // same as the unknown word open.
    const struct Case
    {
        const wchar_t* pszAction;
        Outcome direct;
        Outcome queued;
    } cases[] = {
        { L"", ReachedHandler(), ReachedHandler() },
        { L"DLG:dlg_child", ReachedHandler(), nothing },
        { L"open:dlg_child", ReachedHandler(), nothing },
        { L" dlg:dlg_child", ReachedHandler(), nothing },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(Road::Direct, c.pszAction, 2), c.direct) << CW2A(c.pszAction).m_psz;
        EXPECT_EQ(Run(Road::Queued, c.pszAction, 2), c.queued) << CW2A(c.pszAction).m_psz;
    }
}
