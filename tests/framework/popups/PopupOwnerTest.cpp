/*
 * Checks how a dialog or one of its controls owns a CDlgPopup it opens. The fixture gives each
 * test a fresh owner dialog with "opener" and "peer" probes and deletes it in TearDown, so the
 * owners' destructors run after their popups may already be gone. A popup that closes itself by
 * auto-close, its close button, its reserved id or an outside WM_CLOSE must be deleted, reported
 * to the owner once and forgotten by its opener, which then opens and closes another normally.
 * Further checks cover replacing an open popup, auto-close off, deleting the opener, and how
 * controls inside popups reach the dialog, its handler and their owner.
 */
#include "PopupTestKit.h"
#include "DialogTestKit.h"
#include <gtest/gtest.h>
#include <functional>

using namespace PopupTestKit;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

// The probe "button.close" takes the lower left, where CloseItself clicks (25, 45); probe 902
// takes the lower right and is the reserved control CloseButtonById uses.
const char kPopupXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<popup width=\"100\" height=\"60\">"
    " <probe name=\"item\" pos=\"0,0,-0,30\"/>"
    " <probe name=\"button.close\" pos=\"0,30,50,-0\"/>"
    " <probe name=\"byid\" id=\"902\" pos=\"50,30,-0,-0\"/>"
    "</popup>";

// With auto-close off the popup stays through deactivation, so it goes only when its opener closes
// it.
const char kStayingXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<popup width=\"100\" height=\"60\" autoclose=\"0\">"
    " <probe name=\"item\" pos=\"0,0,-0,-0\"/>"
    "</popup>";

// Where the popups open, in the dialog's client coordinates: beside the dialog, not over
// it. (Under Wine a layered window over another window of the program lets that window
// take its mouse tracking, so hover and clicks are tested where nothing lies beneath.)
const CRect kBesideDialog(420, 200, 520, 260);

// Who opened the popup: the dialog itself or one of its controls. Both keep it the same way.
enum class Opener { Dialog, Control };

// Ways a popup goes without its opener's CloseDlgPopup.
enum class SelfClose { AutoClose, CloseButtonClick, CloseButtonById, CloseFromOutside };

const char* OpenerName(Opener opener)
{
    return opener == Opener::Dialog ? "dialog" : "control";
}

const char* SelfCloseName(SelfClose way)
{
    switch (way) {
    case SelfClose::AutoClose: return "auto-close";
    case SelfClose::CloseButtonClick: return "close button clicked";
    case SelfClose::CloseButtonById: return "close button by id";
    // Every value not listed above is CloseFromOutside.
    default: return "WM_CLOSE from outside";
    }
}

class PopupOwnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        m_pDialog = CreateOwnerDialog();
        // A fatal failure here makes gtest skip the test body.
        ASSERT_NE(m_pDialog, nullptr);
        m_pOpener = ProbeOf(m_pDialog, L"opener");
        ASSERT_NE(m_pOpener, nullptr);
    }

    void TearDown() override
    {
        // The dialog's and the opener's destructors must not touch a popup that is gone.
        if (m_pDialog)
            DestroyOwnerDialog(m_pDialog);
        m_pDialog = nullptr;
    }

    void OpenBy(Opener opener, CDlgPopup* pPopup, CRect rc)
    {
        if (opener == Opener::Dialog)
            m_pDialog->OpenDlgPopup(pPopup, rc, kCloseMessage, TRUE);
        else
            m_pOpener->OpenDlgPopup(pPopup, rc, kCloseMessage, TRUE);
        // Showing can finish after the call returns, so this pumps until the window is visible.
        WaitShown(pPopup);
    }

    static void WaitShown(CDlgPopup* pPopup)
    {
        EXPECT_TRUE(PumpUntil([pPopup] { return ::IsWindow(pPopup->GetSafeHwnd()) && pPopup->IsWindowVisible(); }, 5000))
            << "the popup did not show";
    }

    CDlgPopup* OpenPopupOf(Opener opener)
    {
        // The tests expect null here after the popup has closed itself.
        return opener == Opener::Dialog ? m_pDialog->GetDlgPopup() : m_pOpener->GetDlgPopup();
    }

    void CloseBy(Opener opener)
    {
        if (opener == Opener::Dialog)
            m_pDialog->CloseDlgPopup();
        else
            m_pOpener->CloseDlgPopup();
    }

    // Closes the popup without its opener knowing, as a user or another window would.
    void CloseItself(SelfClose way, TestPopup* pPopup)
    {
        HWND hWnd = pPopup->GetSafeHwnd();
        switch (way) {
        case SelfClose::AutoClose:
            // A click on the dialog at (300, 250), away from the popup beside it, deactivates the
            // auto-closing popup.
            DialogTestKit::Click(m_pDialog->GetSafeHwnd(), CPoint(300, 250));
            break;
        case SelfClose::CloseButtonClick:
            DialogTestKit::Click(hWnd, CPoint(25, 45));
            break;
        case SelfClose::CloseButtonById:
            // Any report of the reserved control closes the popup, here a mouse-move report.
            pPopup->GetControl(902u)->SendMessage(7, 0, 0);
            break;
        case SelfClose::CloseFromOutside:
            ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
            break;
        }
        // The result is not checked here; callers assert that the window is gone.
        PumpUntil([hWnd] { return !::IsWindow(hWnd); }, 2000);
    }

    OwnerDialog* m_pDialog { nullptr };
    ProbeControl* m_pOpener { nullptr };
};

} // namespace

TEST_F(PopupOwnerTest, OpenerForgetsAPopupThatClosedItselfAndNeverTouchesItAgain)
{
    for (Opener opener : { Opener::Dialog, Opener::Control }) {
        for (SelfClose way : { SelfClose::AutoClose, SelfClose::CloseButtonClick, SelfClose::CloseButtonById,
                 SelfClose::CloseFromOutside }) {
            SCOPED_TRACE(std::string(OpenerName(opener)) + ", " + SelfCloseName(way));
            // Cleared each round so the size check counts only this round's close, across all 2 *
            // 4 combinations on one dialog.
            m_pDialog->m_closes.clear();
            ASSERT_TRUE(DialogTestKit::BringToFront(m_pDialog->GetSafeHwnd()));

            TestPopup* pFirst = LoadPopup(L"pop_owner.xml", kPopupXml);
            OpenBy(opener, pFirst, kBesideDialog);
            ASSERT_EQ(OpenPopupOf(opener), pFirst);
            HWND hFirst = pFirst->GetSafeHwnd();
            ASSERT_TRUE(::IsWindow(hFirst));
            // The dialog owns the window even when one of its controls opened the popup.
            EXPECT_EQ(::GetWindow(hFirst, GW_OWNER), m_pDialog->GetSafeHwnd());
            CRect rcWindow;
            ::GetWindowRect(hFirst, &rcWindow);
            CPoint ptExpected = kBesideDialog.TopLeft();
            ::ClientToScreen(m_pDialog->GetSafeHwnd(), &ptExpected);
            EXPECT_EQ(rcWindow.TopLeft(), ptExpected) << "the rectangle is given in client coordinates";

            CloseItself(way, pFirst);
            ASSERT_FALSE(::IsWindow(hFirst));
            ASSERT_TRUE(WasDeleted(pFirst)) << "the popup went with its window";
            // One close message for every way of closing; nPopupWindows of 1 shows it came before
            // the popup's window was gone.
            ASSERT_EQ(m_pDialog->m_closes.size(), 1u) << "the owner window heard of the close";
            EXPECT_EQ(m_pDialog->m_closes[0].wParam, 1u);
            EXPECT_EQ(m_pDialog->m_closes[0].lParam, 0);
            EXPECT_EQ(m_pDialog->m_closes[0].nPopupWindows, 1) << "while the popup was still there";

            // From here any use of the first popup's memory faults.
            EXPECT_EQ(OpenPopupOf(opener), nullptr);
            TestPopup* pSecond = LoadPopup(L"pop_owner.xml", kStayingXml);
            // The staying XML keeps the second popup until its opener's CloseBy closes it.
            OpenBy(opener, pSecond, CRect(20, 200, 120, 260));
            EXPECT_EQ(OpenPopupOf(opener), pSecond);
            HWND hSecond = pSecond->GetSafeHwnd();
            CloseBy(opener);
            EXPECT_EQ(OpenPopupOf(opener), nullptr);
            EXPECT_TRUE(PumpUntil([hSecond] { return !::IsWindow(hSecond); }, 2000)) << "closed by its opener";
            EXPECT_TRUE(WasDeleted(pSecond));
            // A second close with nothing open must do nothing.
            CloseBy(opener);   // nothing open: nothing happens
        }
    }
}

TEST_F(PopupOwnerTest, OpenersDestructorsLeaveAPopupThatClosedItselfAlone)
{
    TestPopup* pDialogs = LoadPopup(L"pop_owner.xml", kPopupXml);
    OpenBy(Opener::Dialog, pDialogs, CRect(20, 200, 120, 260));
    CloseItself(SelfClose::CloseFromOutside, pDialogs);
    ASSERT_TRUE(WasDeleted(pDialogs));

    // The peer opens its popup directly, since OpenBy only opens through the dialog or the opener.
    ProbeControl* pPeer = ProbeOf(m_pDialog, L"peer");
    TestPopup* pControls = LoadPopup(L"pop_owner.xml", kPopupXml);
    pPeer->OpenDlgPopup(pControls, CRect(150, 200, 250, 260), kCloseMessage, TRUE);
    WaitShown(pControls);
    CloseItself(SelfClose::CloseFromOutside, pControls);
    ASSERT_TRUE(WasDeleted(pControls));
    // TearDown deletes the dialog with both openers; neither may read the popups' memory.
}

TEST_F(PopupOwnerTest, OpeningASecondPopupClosesTheFirst)
{
    for (Opener opener : { Opener::Dialog, Opener::Control }) {
        SCOPED_TRACE(OpenerName(opener));
        // Both popups stay on deactivation, so the first can only go because the second opened.
        TestPopup* pFirst = LoadPopup(L"pop_owner.xml", kStayingXml);
        OpenBy(opener, pFirst, CRect(20, 200, 120, 260));
        HWND hFirst = pFirst->GetSafeHwnd();
        TestPopup* pSecond = LoadPopup(L"pop_owner.xml", kStayingXml);
        OpenBy(opener, pSecond, CRect(150, 200, 250, 260));
        // The first window goes after the call returns, so this pumps until it is gone.
        EXPECT_TRUE(PumpUntil([hFirst] { return !::IsWindow(hFirst); }, 2000));
        EXPECT_TRUE(WasDeleted(pFirst));
        EXPECT_EQ(OpenPopupOf(opener), pSecond);
        CloseBy(opener);
        EXPECT_TRUE(PumpUntil([pSecond] { return WasDeleted(pSecond); }, 5000));
    }
}

TEST_F(PopupOwnerTest, AutoCloseOffKeepsThePopupOnDeactivationAndDropsItsHover)
{
    TestPopup* pPopup = LoadPopup(L"pop_stay.xml", kStayingXml);
    m_pDialog->OpenDlgPopup(pPopup, kBesideDialog, kCloseMessage, TRUE);
    WaitShown(pPopup);
    HWND hWnd = pPopup->GetSafeHwnd();
    // (50, 30) lies on "item", which fills the whole staying popup, so it becomes the hover
    // control.
    DialogTestKit::MoveTo(hWnd, CPoint(50, 30));
    EXPECT_EQ(pPopup->GetHoverControl(), ProbeOf(pPopup, L"item"));
    ::SendMessageW(hWnd, WM_NCACTIVATE, FALSE, 0);
    // WM_NCACTIVATE FALSE stands for deactivation; the queue is pumped so any close it posted
    // would already have run.
    DialogTestKit::PumpQueued();
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_FALSE(WasDeleted(pPopup));
    EXPECT_EQ(pPopup->GetHoverControl(), nullptr);
    EXPECT_TRUE(m_pDialog->m_closes.empty());
    EXPECT_EQ(m_pDialog->GetDlgPopup(), pPopup);
    m_pDialog->CloseDlgPopup();
    EXPECT_TRUE(PumpUntil([hWnd] { return !::IsWindow(hWnd); }, 2000));
}

TEST_F(PopupOwnerTest, DeletingTheOpenerClosesItsPopupAndCutsItFromTheOwner)
{
    // The control is made outside the dialog's XML, so only this test deletes it.
    ProbeControl* pLoose = new ProbeControl(m_pDialog->GetSafeHwnd(), m_pDialog);
    pLoose->SetRect(CRect(200, 20, 300, 60));
    TestPopup* pPopup = LoadPopup(L"pop_stay.xml", kStayingXml);
    pPopup->SetParentObject(pLoose);
    pLoose->OpenDlgPopup(pPopup, CRect(200, 60, 300, 120), kCloseMessage, TRUE);
    WaitShown(pPopup);
    HWND hWnd = pPopup->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hWnd));
    // Deleting the opener cuts the popup's parent at once; its window goes later, so the test
    // pumps for it.
    delete pLoose;
    EXPECT_EQ(pPopup->GetParentObject(), nullptr) << "the popup no longer reports to the deleted control";
    // With no parent, SendMessageToParent returns 0, as for a popup with no owner.
    EXPECT_EQ(pPopup->SendMessageToParent(5, 0, 0), 0);
    EXPECT_TRUE(PumpUntil([hWnd] { return !::IsWindow(hWnd); }, 2000));
    EXPECT_TRUE(WasDeleted(pPopup));
}

TEST_F(PopupOwnerTest, ControlsInAPopupFindTheDialogOnlyThroughThePopup)
{
    TestPopup* pPopup = LoadPopup(L"pop_tree.xml", kStayingXml);
    TestPopup* pInner = LoadPopup(L"pop_tree.xml", kStayingXml);
    CControlBase* pItem = pPopup->GetControlByName(L"item");
    CControlBase* pInnerItem = pInner->GetControlByName(L"item");
    ASSERT_TRUE(pItem && pInnerItem);

    // TRUE searches through popups to the dialog; FALSE stops at the popup and finds none.
    EXPECT_EQ(pItem->GetParentDialog(TRUE), nullptr) << "no owner: no dialog";
    const struct { CDuiObject* pOwner; const char* pszWhat; } owners[] = {
        { m_pDialog, "owned by the dialog" },
        { m_pOpener, "owned by a control of the dialog" },
    };
    for (const auto& o : owners) {
        pPopup->SetParentObject(o.pOwner);
        EXPECT_EQ(pItem->GetParentDialog(TRUE), m_pDialog) << o.pszWhat;
        EXPECT_EQ(pItem->GetParentDialog(FALSE), nullptr) << o.pszWhat;
        EXPECT_FALSE(pItem->IsFocusControl()) << o.pszWhat;
    }
    // The outer popup's owner is still m_pOpener from the last round, so the chain is inner popup,
    // outer popup, opener, dialog.
    pInner->SetParentObject(pPopup);
    EXPECT_EQ(pInnerItem->GetParentDialog(TRUE), m_pDialog) << "through two popups";

    // The nearest handler is the dialog's, reached through both popups and the opener.
    RecordingHandler* pHandler = new RecordingHandler;
    DuiSystem::RegisterDuiHandler(m_pDialog, pHandler, CString(), FALSE);
    pInnerItem->CallDuiHandler(2, 0, 0);
    ASSERT_EQ(pHandler->m_records.size(), 1u);
    // The record carries the inner item's own id and name, not the popups'.
    EXPECT_EQ(pHandler->m_records[0].uID, pInnerItem->GetID());
    EXPECT_EQ(pHandler->m_records[0].strName, L"item");
    EXPECT_EQ(pHandler->m_records[0].uMsg, 2u);
    // The inner popup, whose owner is pPopup, goes first.
    delete pInner;
    delete pPopup;
}

TEST_F(PopupOwnerTest, SendMessageToParentReachesTheOwnerDialogControlOrPopup)
{
    TestPopup* pPopup = LoadPopup(L"pop_send.xml", kStayingXml);
    // The owner uses this id to pick the control that receives the message.
    pPopup->SetID(4242);
    ProbeControl* pPeer = ProbeOf(m_pDialog, L"peer");

    EXPECT_EQ(pPopup->SendMessageToParent(5, 11, 0), 0) << "no owner";

    pPopup->SetParentObject(m_pDialog);
    pPopup->SendMessageToParent(5, 12, 0);
    // The dialog passes it to the peer, recorded with the popup's id 4242, not to the opener.
    ASSERT_EQ(pPeer->m_messages.size(), 1u) << "the dialog hands it to its control with the popup's id";
    EXPECT_EQ(pPeer->m_messages[0].uID, 4242u);
    EXPECT_EQ(pPeer->m_messages[0].uMsg, 5u);
    EXPECT_EQ(pPeer->m_messages[0].wParam, 12u);

    pPopup->SetParentObject(m_pOpener);
    // A control owner receives the message itself.
    pPopup->SendMessageToParent(6, 13, 0);
    ASSERT_EQ(m_pOpener->m_messages.size(), 1u);
    EXPECT_EQ(m_pOpener->m_messages[0].uID, 4242u);
    EXPECT_EQ(m_pOpener->m_messages[0].uMsg, 6u);

    TestPopup* pOwnerPopup = LoadPopup(L"pop_send_owner.xml",
        "<popup autoclose=\"0\"><probe name=\"target\" id=\"4242\"/><probe name=\"other\" id=\"4243\"/></popup>");
    pPopup->SetParentObject(pOwnerPopup);
    pPopup->SendMessageToParent(7, 14, 0);
    ProbeControl* pTarget = ProbeOf(pOwnerPopup, L"target");
    ASSERT_EQ(pTarget->m_messages.size(), 1u) << "the owner popup hands it to its control with that id";
    EXPECT_EQ(pTarget->m_messages[0].wParam, 14u);
    // Only the control whose id matches, 4242, receives it; "other" with 4243 gets nothing.
    EXPECT_TRUE(ProbeOf(pOwnerPopup, L"other")->m_messages.empty());
    delete pPopup;
    delete pOwnerPopup;
}
