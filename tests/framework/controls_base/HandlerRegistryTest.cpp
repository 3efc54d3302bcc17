/*
 * Tests how DuiSystem lists, attaches, calls and deletes handlers. Each test starts from a listed
 * dialog holding a "panel" control with a "Login.btn.Login" button inside it, and uses
 * RecordingHandler objects that record inits, events and timers and count their deletion into a
 * given int, so ownership is checked by counting. A handler may be listed, attached to one object,
 * both or neither. Events walk from a control up to the nearest attached handler, or go to every
 * listed handler when there is none, and removing a dialog or the system must delete each listed
 * handler that served it exactly once. TrackedHandler and ReportingControl check that no control
 * reaches a freed handler while its dialog is torn down.
 */
#include "MessagePump.h"
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/windows/CDlgBase.h"
#include "framework/objects/CDuiPanel.h"
#include <algorithm>
#include <vector>

namespace {

class HandlerRegistry : public ControlsTest
{
protected:
    // The dialog is listed and, being the first, is also the main dialog that SetMainTimer needs.
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_pDialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, TRUE);
        m_pPanel = new CControlBase(nullptr, m_pDialog);
        m_pPanel->SetName(L"panel");
        m_pDialog->AddControl(m_pPanel);
        m_pButton = new CControlBase(nullptr, m_pPanel);
        m_pButton->SetName(L"Login.btn.Login");
        m_pPanel->AddControl(m_pButton);
    }

    CDlgBase* m_pDialog { nullptr };
    CControlBase* m_pPanel { nullptr };
    CControlBase* m_pButton { nullptr };
    // Shared deletion count for handlers built with it; tests that need a count per handler use
    // their own ints.
    int m_nDeleted { 0 };
};

} // namespace

TEST_F(HandlerRegistry, RegisteredHandlerIsAttachedInitialisedAndListedOnce)
{
    auto* pHandler = new RecordingHandler(&m_nDeleted);
    // Registration by control name attaches the handler to the panel, points it back at the panel
    // and initialises it once; from there the handler finds controls by name and dialogs by
    // control id, and an id no control has gives null.
    EXPECT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, pHandler, L"panel", TRUE));
    EXPECT_EQ(m_pPanel->GetDuiHandler(), pHandler);
    EXPECT_EQ(pHandler->GetDuiObject(), m_pPanel);
    EXPECT_EQ(pHandler->m_nInits, 1);
    EXPECT_EQ(pHandler->GetControl(L"Login.btn.Login"), m_pButton);
    EXPECT_EQ(pHandler->GetControlDialog(m_pButton->GetID()), m_pDialog);
    EXPECT_EQ(pHandler->GetControlDialog(4000000u), nullptr);

    // Adding a handler that is already listed must not list it twice: one CallDuiHandler gives one
    // event.
    m_pSystem->AddDuiHandler(pHandler);
    // A null dialog or a null handler is refused.
    EXPECT_FALSE(DuiSystem::RegisterDuiHandler(nullptr, pHandler, CString(), FALSE));
    EXPECT_FALSE(DuiSystem::RegisterDuiHandler(m_pDialog, nullptr, CString(), FALSE));
    m_pSystem->CallDuiHandler(1, L"x", 2, 0, 0);
    EXPECT_EQ(pHandler->m_events.size(), 1u) << "listed once, called once";
}

TEST_F(HandlerRegistry, UnknownControlNameKeepsTheHandlerListedButUnattached)
{
    auto* pHandler = new RecordingHandler(&m_nDeleted);
    // A name that matches no control fails the registration, yet the handler stays listed: neither
    // attached nor initialised, it still gets the named timers.
    EXPECT_FALSE(DuiSystem::RegisterDuiHandler(m_pDialog, pHandler, L"no.such.control", TRUE));
    EXPECT_EQ(pHandler->GetDuiObject(), nullptr);
    EXPECT_EQ(pHandler->m_nInits, 0);
    m_pSystem->CallDuiHandlerTimer(3, L"CDuiHandlerLogin.End");
    ASSERT_EQ(pHandler->m_timers.size(), 1u) << "it still hears every named timer";
    EXPECT_EQ(pHandler->m_timers[0].second, L"CDuiHandlerLogin.End");
}

TEST_F(HandlerRegistry, ControlEventsReachTheNearestHandler)
{
    auto* pDialogHandler = new RecordingHandler(&m_nDeleted);
    auto* pPanelHandler = new RecordingHandler(&m_nDeleted);
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, pDialogHandler, CString(), FALSE));
    // One handler on the dialog itself (empty name) and one on the panel that holds the button.
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, pPanelHandler, L"panel", FALSE));
    pPanelHandler->m_nAnswer = 42;

    // The button has no handler of its own, so the walk stops at the panel's, whose answer 42
    // becomes the return value, and the dialog's handler sees nothing.
    EXPECT_EQ(m_pButton->OnControlMessage(m_pButton->GetID(), 2, 7, 8), 42);
    ASSERT_EQ(pPanelHandler->m_events.size(), 1u);
    EXPECT_EQ(pPanelHandler->m_events[0].uID, m_pButton->GetID()) << "with the control's own id and name";
    EXPECT_EQ(pPanelHandler->m_events[0].strName, L"Login.btn.Login");
    EXPECT_EQ(pPanelHandler->m_events[0].uMsg, 2u);
    EXPECT_EQ(pPanelHandler->m_events[0].wParam, 7u);
    EXPECT_EQ(pPanelHandler->m_events[0].lParam, 8);
    EXPECT_TRUE(pDialogHandler->m_events.empty());

    // Without the panel's handler the walk goes on to the dialog's.
    m_pPanel->RemoveDuiHandlers();
    // RemoveDuiHandlers deletes the panel's handler, which the registration had also listed.
    EXPECT_EQ(m_nDeleted, 1);
    EXPECT_EQ(m_pPanel->GetDuiHandler(), nullptr);
    m_pButton->CallDuiHandler(9, 0, 0);
    ASSERT_EQ(pDialogHandler->m_events.size(), 1u);
    EXPECT_EQ(pDialogHandler->m_events[0].uMsg, 9u);
}

TEST_F(HandlerRegistry, ControlWithoutAnyHandlerAboveReachesEveryHandler)
{
    auto* pFirst = new RecordingHandler(&m_nDeleted);
    auto* pSecond = new RecordingHandler(&m_nDeleted);
    m_pSystem->AddDuiHandler(pFirst);
    m_pSystem->AddDuiHandler(pSecond);
    // The stray control's chain of parents holds no handler, so the event is sent to every listed
    // handler, each with the control's name.
    RecordingParent plain;
    CControlBase stray(nullptr, &plain);
    stray.SetName(L"stray");
    stray.CallDuiHandler(5, 1, 2);
    ASSERT_EQ(pFirst->m_events.size(), 1u);
    ASSERT_EQ(pSecond->m_events.size(), 1u);
    EXPECT_EQ(pSecond->m_events[0].strName, L"stray");
}

TEST_F(HandlerRegistry, RemoveDeletesOnlyListedHandlers)
{
    auto* pListed = new RecordingHandler(&m_nDeleted);
    m_pSystem->AddDuiHandler(pListed);
    // A handler that was never listed is refused by RemoveDuiHandler and left to its owner; here
    // it lives on the stack.
    RecordingHandler unlisted(&m_nDeleted);
    EXPECT_FALSE(m_pSystem->RemoveDuiHandler(&unlisted));
    EXPECT_EQ(m_nDeleted, 0);
    EXPECT_TRUE(m_pSystem->RemoveDuiHandler(pListed));
    EXPECT_EQ(m_nDeleted, 1);

    m_pSystem->AddDuiHandler(new RecordingHandler(&m_nDeleted));
    // DeleteAllDialogsAndHandlers deletes the remaining listed handler and the fixture's dialog;
    // m_pDialog is cleared so nothing uses it afterwards.
    m_pSystem->DeleteAllDialogsAndHandlers();
    EXPECT_EQ(m_nDeleted, 2);
    EXPECT_EQ(m_pSystem->GetDuiDialog(0), nullptr) << "the dialogs went too";
    m_pDialog = nullptr;
}

TEST_F(HandlerRegistry, SkinWindowAsksTheFirstHandler)
{
    // With no handler listed the call returns 0; once one is listed its answer is returned, here
    // 5.
    EXPECT_EQ(m_pSystem->SetSkinWindow(1, 0, RGB(1, 2, 3), CString()), 0) << "no handler";
    auto* pHandler = new RecordingHandler(&m_nDeleted);
    m_pSystem->AddDuiHandler(pHandler);
    pHandler->m_nAnswer = 5;
    EXPECT_EQ(m_pSystem->SetSkinWindow(1, 0, RGB(1, 2, 3), CString()), 5);
    // Kind 9 returns 1 without any event, as the single recorded event below shows.
    EXPECT_EQ(m_pSystem->SetSkinWindow(9, 0, 0, CString()), 1) << "an unknown kind calls nobody";
    ASSERT_EQ(pHandler->m_events.size(), 1u);
    EXPECT_EQ(pHandler->m_events[0].uID, 905u);
    EXPECT_EQ(pHandler->m_events[0].strName, L"skin.wnd");
    EXPECT_EQ(pHandler->m_events[0].uMsg, 3u);
    EXPECT_EQ(pHandler->m_events[0].lParam, static_cast<LPARAM>(RGB(1, 2, 3)));

    int nType = 7;
    UINT uResource = 0;
    COLORREF clr = 0;
    CString strFile;
    pHandler->m_nAnswer = 1;
    // nType holds 7, a kind that is no background, so the call returns 0 even though the handler
    // answered 1 to message 1.
    EXPECT_EQ(m_pSystem->GetSkinWindow(&nType, &uResource, &clr, &strFile), 0) << "kind 7 is no background";
    EXPECT_EQ(pHandler->m_events.back().uMsg, 1u);
}

TEST_F(HandlerRegistry, NamedTimersOfTheMainDialogReachEveryHandler)
{
    auto* pFirst = new RecordingHandler(&m_nDeleted);
    auto* pSecond = new RecordingHandler(&m_nDeleted);
    m_pSystem->AddDuiHandler(pFirst);
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, pSecond, L"panel", FALSE));

    // SetMainTimer returns 0 when it sets no timer, as the end of this test shows, so a nonzero id
    // means the timer is running.
    const UINT uTimerID = m_pSystem->SetMainTimer(10, L"WM_TIMER_SEC", 1);
    ASSERT_NE(uTimerID, 0u);
    // Ticks come through the message loop, so messages are pumped until both handlers have one or
    // 5000 ms pass; the timer is killed before the asserts, so a failure leaves no timer running.
    MessagePump::RunUntil([&] { return !pFirst->m_timers.empty() && !pSecond->m_timers.empty(); }, 5000);
    m_pSystem->KillMainTimerByName(L"WM_TIMER_SEC");
    ASSERT_FALSE(pFirst->m_timers.empty()) << "no tick arrived within 5 s";
    ASSERT_FALSE(pSecond->m_timers.empty());
    EXPECT_EQ(pFirst->m_timers[0].first, uTimerID);
    EXPECT_EQ(pSecond->m_timers[0].second, L"WM_TIMER_SEC");

    // Once the main dialog is removed there is none left, and SetMainTimer returns 0.
    m_pSystem->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    EXPECT_EQ(m_pSystem->SetMainTimer(10, L"late", 1), 0u) << "no main dialog, no timer";
    m_pSystem->KillMainTimerByName(L"late");
}

// A dialog that goes takes along the handlers that served it (its own and its controls'),
// each deleted exactly once, also under a panel that drops its own handler when it goes;
// the handlers of other dialogs, the ones without an owner and those the registry never
// held stay where they are.
TEST_F(HandlerRegistry, RemovingADialogDeletesTheHandlersRegisteredForItOnce)
{
    // A div panel created by control name inside the fixture's panel, which puts a panel's handler
    // under the dialog that is removed.
    CDuiPanel* pDiv = static_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", nullptr, m_pPanel));
    ASSERT_NE(pDiv, nullptr);
    pDiv->SetName(L"inner.div");
    m_pPanel->AddControl(pDiv);
    CDlgBase* pOther = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, TRUE);
    ASSERT_NE(pOther, nullptr);

    enum { kDialog, kControl, kPanel, kOtherDialog, kNoOwner, kCount };
    int deleted[kCount] = {};
    RecordingHandler* handlers[kCount];
    // Each handler counts into its own slot, so the expectations can tell them apart.
    for (int i = 0; i < kCount; ++i)
        handlers[i] = new RecordingHandler(&deleted[i]);
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kDialog], CString(), FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kControl], L"Login.btn.Login", FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kPanel], L"inner.div", FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pOther, handlers[kOtherDialog], CString(), FALSE));
    m_pSystem->AddDuiHandler(handlers[kNoOwner]);
    // Attached but never listed: the caller owns it, so the registry leaves it alone.
    int nUnlistedDeleted = 0;
    RecordingHandler unlisted(&nUnlistedDeleted);
    // This handler lives on the stack, so deleting it along with the panel would free stack
    // memory; its count has to stay 0.
    m_pPanel->RegisterHandler(&unlisted);

    // Removal deletes the three handlers that served m_pDialog and keeps the other dialog's and
    // the unowned one listed.
    m_pSystem->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    EXPECT_EQ(m_pSystem->GetDialogRegistry().GetDialog(0), pOther) << "the other dialog is the only one left";
    EXPECT_EQ(m_pSystem->GetDialogRegistry().GetDialog(1), nullptr);
    const struct
    {
        int nWhich;
        int nDeleted;
        const char* pszWhat;
    } expected[] = {
        { kDialog, 1, "the dialog's own handler" },
        { kControl, 1, "a handler registered for a control of the dialog" },
        { kPanel, 1, "a panel's handler (the panel drops it too)" },
        { kOtherDialog, 0, "another dialog's handler" },
        { kNoOwner, 0, "a handler without an owner" },
    };
    for (const auto& e : expected)
        EXPECT_EQ(deleted[e.nWhich], e.nDeleted) << e.pszWhat;
    EXPECT_EQ(nUnlistedDeleted, 0) << "a handler the registry never held";

    // Only the handlers that are still listed hear this call.
    m_pSystem->CallDuiHandler(1, L"after", 2, 0, 0);
    EXPECT_EQ(handlers[kOtherDialog]->m_events.size(), 1u) << "the other dialog's handler is still listed";
    EXPECT_EQ(handlers[kNoOwner]->m_events.size(), 1u);

    m_pSystem->RemoveDuiDialog(pOther);
    // After both removals and the final clean-up every slot must read exactly 1, so no handler was
    // deleted twice.
    m_pSystem->DeleteAllDialogsAndHandlers();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(deleted[i], 1) << "handler " << i << " deleted exactly once in all";
}

// The controls of the dialog's base (title bar, system buttons) and their children serve the
// dialog as its body does: their handlers go with it.
TEST_F(HandlerRegistry, RemovingADialogDeletesTheHandlersOfItsBaseControls)
{
    CControlBase* pTitleBar = new CControlBase(nullptr, m_pDialog);
    pTitleBar->SetName(L"title.bar");
    m_pDialog->AddBaseControl(pTitleBar);
    CControlBase* pClose = new CControlBase(nullptr, pTitleBar);
    pClose->SetName(L"button.close");
    pTitleBar->AddControl(pClose);
    int nTitleBarDeleted = 0;
    int nCloseDeleted = 0;
    // Handlers registered directly on a base control and on its child, with no control name.
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pTitleBar, new RecordingHandler(&nTitleBarDeleted), CString(), FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pClose, new RecordingHandler(&nCloseDeleted), CString(), FALSE));

    m_pSystem->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    EXPECT_EQ(nTitleBarDeleted, 1) << "the handler of a base control";
    EXPECT_EQ(nCloseDeleted, 1) << "the handler of a base control's child";
    // A second clean-up must not delete them again.
    m_pSystem->DeleteAllDialogsAndHandlers();
    EXPECT_EQ(nTitleBarDeleted, 1) << "deleted once in all";
    EXPECT_EQ(nCloseDeleted, 1);
}

namespace {

// The handlers of one test that are not yet deleted.
std::vector<CDuiHandler*>& LiveHandlers()
{
    // A function-local static, so TrackedHandler and ReportingControl share one list across both
    // passes of the loop test.
    static std::vector<CDuiHandler*> live;
    return live;
}

class TrackedHandler : public RecordingHandler
{
public:
    // Each TrackedHandler is in the list from construction to destruction, and the destructor
    // removes exactly its own entry.
    TrackedHandler() { LiveHandlers().push_back(this); }
    ~TrackedHandler() override
    {
        LiveHandlers().erase(std::find(LiveHandlers().begin(), LiveHandlers().end(), this));
    }
};

// A control that reports while it is deleted with its dialog, as a control does that reports
// the deactivation its window's destruction brings: it writes down whether the road of its
// report would lead to a handler that is gone.
class ReportingControl : public CControlBase
{
public:
    ReportingControl(CDuiObject* pParent, int* pFreedMet) : CControlBase(nullptr, pParent), m_pFreedMet(pFreedMet) {}
    ~ReportingControl() override
    {
        // Walks from this control up through each parent control, counting every attached handler
        // that is no longer live; the walk ends after checking the first object that is not a
        // CControlBase, such as the dialog.
        CDuiObject* pObject = this;
        while (pObject) {
            CDuiHandler* pHandler = pObject->GetDuiHandler();
            if (pHandler && std::find(LiveHandlers().begin(), LiveHandlers().end(), pHandler) == LiveHandlers().end())
                ++*m_pFreedMet;
            CControlBase* pControl = dynamic_cast<CControlBase*>(pObject);
            pObject = pControl ? pControl->GetParent() : nullptr;
        }
    }

private:
    int* m_pFreedMet;
};

} // namespace

TEST_F(HandlerRegistry, ControlsReportingWhileTheirDialogGoesMeetNoFreedHandler)
{
    const struct
    {
        bool bDestroySystem;
        const char* pszWhat;
    } cases[] = {
        { false, "all dialogs and handlers deleted" },
        { true, "the framework destroyed" },
    };
    for (const auto& c : cases) {
        // The second pass needs a fresh fixture; SetUp begins with DuiSystem::Release, so calling
        // it again is allowed.
        if (!m_pDialog)
            SetUp();
        int nFreedMet = 0;
        // The reporter sits in the panel, so its destructor runs while the dialog tears the panel
        // down, with handlers on itself, on the panel and on the dialog above.
        auto* pReporter = new ReportingControl(m_pPanel, &nFreedMet);
        pReporter->SetName(L"reporter");
        m_pPanel->AddControl(pReporter);
        ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, new TrackedHandler, L"reporter", FALSE));
        ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, new TrackedHandler, L"panel", FALSE));
        ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, new TrackedHandler, CString(), FALSE));

        if (c.bDestroySystem) {
            DuiSystem::Release();
            m_pSystem = nullptr;
        } else {
            m_pSystem->DeleteAllDialogsAndHandlers();
        }
        m_pDialog = nullptr;
        // Both ways of tearing down must let the reporter walk its parents without meeting a freed
        // handler, and must still delete all three tracked handlers.
        EXPECT_EQ(nFreedMet, 0) << c.pszWhat;
        EXPECT_TRUE(LiveHandlers().empty()) << c.pszWhat << ": every handler is deleted";
    }
}

// A listed handler whose object goes without the registry (a popup deletes itself with its
// window) is told so: the registry never reaches through it into the freed object, and still
// deletes the handler once.
TEST_F(HandlerRegistry, AHandlerWhoseObjectIsGoneIsNeverReachedThroughIt)
{
    int nDeleted = 0;
    // pShortLived names m_pDialog as parent but is never added to it, so the test deletes it
    // directly, outside the registry.
    auto* pHandler = new RecordingHandler(&nDeleted);
    auto* pShortLived = new CControlBase(nullptr, m_pDialog);
    pShortLived->RegisterHandler(pHandler);
    m_pSystem->AddDuiHandler(pHandler);
    ASSERT_EQ(pHandler->GetDuiObject(), pShortLived);

    delete pShortLived;
    // Deleting the object clears the handler's pointer to it.
    EXPECT_EQ(pHandler->GetDuiObject(), nullptr) << "the handler still points at its freed object";
    m_pSystem->CallDuiHandler(1, L"after", 2, 0, 0);
    EXPECT_EQ(pHandler->m_events.size(), 1u) << "still listed until the framework lets go of its handlers";
    m_pSystem->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    // The handler is deleted once, by the final clean-up.
    m_pSystem->DeleteAllDialogsAndHandlers();
    EXPECT_EQ(nDeleted, 1);
}

// A handler that another takes the place of, on the dialog or on a control of it, no longer
// has an object, but it still serves that dialog: it goes with the dialog, once. One given its
// place back goes with its object as ever, and another dialog's stays until that dialog goes.
TEST_F(HandlerRegistry, ADisplacedHandlerIsRemovedWithItsDialog)
{
    CDlgBase* pOther = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, TRUE);
    ASSERT_NE(pOther, nullptr);
    enum { kOnDialog, kOnControl, kGivenBack, kOtherDialog, kCount };
    int deleted[kCount] = {};
    RecordingHandler* handlers[kCount];
    for (int i = 0; i < kCount; ++i)
        handlers[i] = new RecordingHandler(&deleted[i]);
    // One count for the three handlers that take others' places: two on m_pDialog and one on
    // pOther.
    int nTakersDeleted = 0;
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kOnDialog], CString(), FALSE));
    // A second handler registered on the same dialog displaces the first, whose object then
    // becomes null.
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, new RecordingHandler(&nTakersDeleted), CString(), FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kOnControl], L"Login.btn.Login", FALSE));
    ASSERT_TRUE(
        DuiSystem::RegisterDuiHandler(m_pDialog, new RecordingHandler(&nTakersDeleted), L"Login.btn.Login", FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_pDialog, handlers[kGivenBack], L"panel", FALSE));
    // A stack handler takes the panel's place and is detached again before kGivenBack is
    // registered back; detaching it keeps the panel from deleting a stack object.
    RecordingHandler passing;
    m_pPanel->RegisterHandler(&passing);
    m_pPanel->DetachHandler(&passing);
    m_pPanel->RegisterHandler(handlers[kGivenBack]);
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pOther, handlers[kOtherDialog], CString(), FALSE));
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(pOther, new RecordingHandler(&nTakersDeleted), CString(), FALSE));
    ASSERT_EQ(handlers[kOnDialog]->GetDuiObject(), nullptr) << "displaced, it is told its object went";

    m_pSystem->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    const struct
    {
        int nWhich;
        int nDeleted;
        const char* pszWhat;
    } expected[] = {
        { kOnDialog, 1, "a handler displaced on the dialog" },
        { kOnControl, 1, "a handler displaced on a control of the dialog" },
        { kGivenBack, 1, "a handler given its place back" },
        { kOtherDialog, 0, "a handler displaced on another dialog" },
    };
    for (const auto& e : expected)
        EXPECT_EQ(deleted[e.nWhich], e.nDeleted) << e.pszWhat;
    // The two takers on m_pDialog went with it, and the one on pOther stays until pOther goes,
    // which brings the count to 3.
    EXPECT_EQ(nTakersDeleted, 2) << "the handlers that took their places";
    m_pSystem->CallDuiHandler(1, L"after", 2, 0, 0);
    EXPECT_EQ(handlers[kOtherDialog]->m_events.size(), 1u) << "the other dialog's is still listed";

    m_pSystem->RemoveDuiDialog(pOther);
    EXPECT_EQ(deleted[kOtherDialog], 1) << "it goes with its own dialog";
    m_pSystem->DeleteAllDialogsAndHandlers();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(deleted[i], 1) << "handler " << i << " deleted exactly once in all";
    EXPECT_EQ(nTakersDeleted, 3);
}
