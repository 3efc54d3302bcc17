#include "EndingTestKit.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include <gtest/gtest.h>

using namespace EndingTestKit;

namespace {

const wchar_t kPlainDialog[] = L"<?xml version=\"1.0\"?><dlg width=\"160\" height=\"90\"/>";
const wchar_t kTextDialog[] = L"<?xml version=\"1.0\"?><dlg width=\"160\" height=\"90\">"
                              L"<body><button name=\"body.text\" pos=\"5,5,100,25\"/></body></dlg>";
const UINT kMsgEndFromInside = WM_APP + 7;

int g_nProbeTicks = 0;

void CALLBACK CountProbeTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nProbeTicks;
}

// Pumps until a thread timer of the period has ticked nTicks times: by then a timer of that
// period still alive on this thread would have ticked too.
bool RunTimerTicks(UINT uPeriod, int nTicks)
{
    g_nProbeTicks = 0;
    const UINT_PTR uTimer = ::SetTimer(nullptr, 0, uPeriod, &CountProbeTick);
    const bool bTicked = MessagePump::RunUntil([nTicks] { return g_nProbeTicks >= nTicks; }, 10000);
    ::KillTimer(nullptr, uTimer);
    return bTicked;
}

// What the dialogs tell the test; it outlives them.
struct DialogNotes
{
    int nDeleted { 0 };
    int nDeletedAfterInnerEnd { -1 };
    BOOL bRegisteredAfterInnerEnd { FALSE };
    BOOL bControlsAfterInnerEnd { FALSE };
};

// The application's dialog as these tests see it: it counts its deletions, and on
// kMsgEndFromInside it ends itself synchronously and notes what it finds right afterwards,
// while its own message is still being handled.
class CountedDialog : public CDlgBase
{
public:
    CountedDialog(UINT nIDTemplate, CDlgBase* pParent, DialogNotes* pNotes) : CDlgBase(nIDTemplate, pParent), m_pNotes(pNotes) {}
    ~CountedDialog() override { ++m_pNotes->nDeleted; }

protected:
    LRESULT OnEndFromInside(WPARAM /*wParam*/, LPARAM /*lParam*/)
    {
        ::SendMessageW(m_hWnd, WM_USER + 5, 2, 0);
        m_pNotes->nDeletedAfterInnerEnd = m_pNotes->nDeleted;
        m_pNotes->bRegisteredAfterInnerEnd = DuiSystem::Instance()->GetDuiDialog(0) == this;
        m_pNotes->bControlsAfterInnerEnd = GetControl(L"body.text") != nullptr;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    DialogNotes* m_pNotes;
};

BEGIN_MESSAGE_MAP(CountedDialog, CDlgBase)
    ON_MESSAGE(kMsgEndFromInside, OnEndFromInside)
END_MESSAGE_MAP()

class CountingBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new CountedDialog(nIDTemplate, pParentDialog, &m_notes);
    }
    DialogNotes m_notes;
};

// Asks its dialog to end with the code as soon as the dialog is built.
class EndOnInit : public RecordingHandler
{
public:
    explicit EndOnInit(WPARAM nCode) : m_nCode(nCode) {}
    void OnInit() override
    {
        ::PostMessageW(static_cast<CDlgBase*>(GetDuiObject())->GetSafeHwnd(), WM_USER + 5, m_nCode, 0);
    }
    WPARAM m_nCode;
};

// Keeps its ticks and its end where the test still reads them once the handler has gone
// with its dialog.
class OutlivedHandler : public RecordingHandler
{
public:
    OutlivedHandler(int& nTicks, bool& bDeleted) : m_nTicksSeen(nTicks), m_bDeleted(bDeleted) {}
    ~OutlivedHandler() override { m_bDeleted = true; }
    void OnTimer(UINT uTimerID, CString strTimerName) override
    {
        RecordingHandler::OnTimer(uTimerID, strTimerName);
        ++m_nTicksSeen;
    }
    int& m_nTicksSeen;
    bool& m_bDeleted;
};

class DialogEndingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSystem = StartFramework("");
        DuiSystem::SetDialogBuilder(&m_builder);
    }
    void TearDown() override
    {
        StopFramework();
        DuiSystem::SetDialogBuilder(nullptr);
    }

    DuiSystem* m_pSystem { nullptr };
    CountingBuilder m_builder;
};

} // namespace

TEST_F(DialogEndingTest, EachEndCodeEndsAModalDialogWithThatResult)
{
    for (WPARAM nCode : { 1, 2, 6, 7 }) {
        CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kPlainDialog, nullptr, CString(), TRUE, IDD_DUI, TRUE);
        ASSERT_NE(pDialog, nullptr);
        EndOnInit* pHandler = new EndOnInit(nCode);
        DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
        EXPECT_EQ(pDialog->DoModal(), static_cast<INT_PTR>(nCode)) << "end code " << nCode;
        EXPECT_EQ(pHandler->m_nEndAsked, nCode == 1 ? 1 : 0) << "only OK asks the handler; code " << nCode;
        m_pSystem->RemoveDuiDialog(pDialog);
        m_pSystem->RemoveDuiHandler(pHandler);
    }
    EXPECT_EQ(m_builder.m_notes.nDeleted, 4);
}

// A handler that refuses OK keeps everything running; Cancel then ends the modeless dialog,
// which deletes itself and leaves the registry.
TEST_F(DialogEndingTest, RefusedOkKeepsAModelessDialogTickingAndCancelDeletesIt)
{
    EXPECT_EQ(DuiSystem::ShowDuiDialog(kPlainDialog, nullptr, L"modeless", FALSE), 0);
    CDlgBase* pDialog = m_pSystem->GetDuiDialog(0);
    ASSERT_NE(pDialog, nullptr);
    const HWND hWnd = pDialog->GetSafeHwnd();
    int nTicksSeen = 0;
    bool bHandlerDeleted = false;
    OutlivedHandler* pHandler = new OutlivedHandler(nTicksSeen, bHandlerDeleted);
    pHandler->m_bCanEnd = FALSE;
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    const UINT uTimer = pDialog->SetTimer(20, L"ending.tick", 1);
    ASSERT_NE(uTimer, 0u);
    ASSERT_TRUE(MessagePump::RunUntil([&] { return pHandler->m_nTicks >= 2; }, 3000)) << "the named timer never ticked";

    ::PostMessageW(hWnd, WM_USER + 5, 1, 0);
    ASSERT_TRUE(MessagePump::RunUntil([&] { return pHandler->m_nEndAsked == 1; }, 3000));
    MessagePump::RunQueued();
    EXPECT_EQ(m_builder.m_notes.nDeleted, 0) << "a dialog that stays open is not deleted";
    EXPECT_EQ(DialogCount(), 1);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_STREQ(pDialog->GetTimerName(uTimer).GetString(), L"ending.tick");
    const int nTicks = pHandler->m_nTicks;
    EXPECT_TRUE(MessagePump::RunUntil([&] { return pHandler->m_nTicks >= nTicks + 3; }, 3000)) << "the timer stopped on a refused OK";

    ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    ASSERT_TRUE(MessagePump::RunUntil([&] { return m_builder.m_notes.nDeleted == 1; }, 10000)) << "the ended modeless dialog was not deleted";
    EXPECT_EQ(DialogCount(), 0);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_TRUE(bHandlerDeleted) << "the handler registered for the ended dialog stayed behind";
    const int nTicksAtEnd = nTicksSeen;
    // A thread timer of the dialog's period ticks a few times: a live dialog timer would have too.
    EXPECT_TRUE(RunTimerTicks(20, 3));
    EXPECT_EQ(nTicksSeen, nTicksAtEnd) << "a tick reached the deleted dialog's handlers";
}

// WM_CLOSE without a close button changes nothing; a dialog that ends itself while one of
// its own messages is being handled stays alive until that message returns.
TEST_F(DialogEndingTest, ModelessDialogEndedFromInsideItsOwnMessageGoesWhenTheMessageReturns)
{
    DuiSystem::ShowDuiDialog(kTextDialog, nullptr, L"modeless", FALSE);
    CDlgBase* pDialog = m_pSystem->GetDuiDialog(0);
    ASSERT_NE(pDialog, nullptr);
    const HWND hWnd = pDialog->GetSafeHwnd();

    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
    MessagePump::RunQueued();
    EXPECT_TRUE(::IsWindowVisible(hWnd)) << "WM_CLOSE without a close button left the dialog open";
    EXPECT_EQ(DialogCount(), 1);

    ::SendMessageW(hWnd, kMsgEndFromInside, 0, 0);
    const DialogNotes& notes = m_builder.m_notes;
    EXPECT_EQ(notes.nDeletedAfterInnerEnd, 0) << "deleted while its own message was still being handled";
    EXPECT_TRUE(notes.bRegisteredAfterInnerEnd);
    EXPECT_TRUE(notes.bControlsAfterInnerEnd);
    EXPECT_EQ(notes.nDeleted, 1) << "not deleted once its message returned";
    EXPECT_EQ(DialogCount(), 0);
}

TEST_F(DialogEndingTest, TrayAndMessageBoxFailCleanlyWithoutTheirParts)
{
    EXPECT_FALSE(m_pSystem->InitTray()) << "no main dialog";
    EXPECT_EQ(CDlgBase::DuiMessageBox(nullptr, L"text", L"caption", MB_YESNO), 0) << "no \"dlg_msgbox\" template";
    EXPECT_EQ(m_builder.m_notes.nDeleted, 0);
}
