// The walk up from an object to what holds it, and the container a control sits in.
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/objects/CControlHost.h"
#include "framework/objects/DuiObjectTree.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include <memory>
#include <vector>

namespace {

// Each test gets a fresh chain of dialog, panel and button, with every control added to its
// parent's container, so the walks and the sibling table start from a known tree.
class ObjectTree : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_pDialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, TRUE);
        // An ASSERT in SetUp ends the setup early, which leaves the control pointers below null if
        // the dialog is not made.
        ASSERT_NE(m_pDialog, nullptr);
        m_pPanel = new CControlBase(nullptr, m_pDialog);
        // Adding the panel is what places it in the dialog's body host, the host the sibling table
        // expects for it.
        m_pDialog->AddControl(m_pPanel);
        m_pButton = new CControlBase(nullptr, m_pPanel);
        // In the same way, the button sits in the panel's child host.
        m_pPanel->AddControl(m_pButton);
    }

    CDlgBase* m_pDialog { nullptr };
    CControlBase* m_pPanel { nullptr };
    CControlBase* m_pButton { nullptr };
};

} // namespace

// A control of a popup opened from a button reaches the button, its panel and the dialog.
TEST_F(ObjectTree, TheWalkGoesThroughControlsPopupsAndDialogsInOrder)
{
    std::unique_ptr<CDlgPopup> popup(new CDlgPopup);
    // The button becomes the popup's holder, so a walk from the popup crosses back into the
    // dialog's controls.
    popup->SetParentObject(m_pButton);
    CControlBase item(nullptr, popup.get());

    std::vector<CDuiObject*> visited;
    // The predicate records each object it is given and stops at the first one of class "dlg";
    // FindUp returns that object.
    CDuiObject* pFound = DuiObjectTree::FindUp(&item, [&](CDuiObject* pObject) {
        visited.push_back(pObject);
        return pObject->IsClass(L"dlg") != FALSE;
    });
    EXPECT_EQ(pFound, m_pDialog);
    // The start object comes first, then each holder in turn up to the match.
    const std::vector<CDuiObject*> expected { &item, popup.get(), m_pButton, m_pPanel, m_pDialog };
    EXPECT_EQ(visited, expected);

    RecordingParent plain;
    // RecordingParent derives only from CDuiObject; it is neither a control, a popup nor a dialog.
    EXPECT_EQ(DuiObjectTree::GetHolder(&plain), nullptr) << "an object of no known kind is held by nothing";
    EXPECT_EQ(DuiObjectTree::GetHolder(nullptr), nullptr);
}

// Two popups that name each other as their opener: every walk up ends, finding nothing, and a
// control's event still reaches the handlers that hear everything.
TEST_F(ObjectTree, AChainOfHoldersThatLoopsEndsTheWalk)
{
    std::unique_ptr<CDlgPopup> first(new CDlgPopup);
    std::unique_ptr<CDlgPopup> second(new CDlgPopup);
    // Each popup now holds the other, so following holders from either one never reaches a dialog.
    first->SetParentObject(second.get());
    second->SetParentObject(first.get());
    CControlBase item(nullptr, first.get());
    item.SetName(L"looped.item");

    int nSteps = 0;
    // The predicate never returns true, so only the depth limit can end this walk.
    EXPECT_EQ(DuiObjectTree::FindUp(&item, [&](CDuiObject*) { return ++nSteps == 0; }), nullptr);
    const int nMaxDepth = DuiObjectTree::kMaxDepth;
    // One predicate call per level: the walk stops after exactly kMaxDepth objects.
    EXPECT_EQ(nSteps, nMaxDepth);
    EXPECT_EQ(CDuiMenu::FindMenuFrom(&item), nullptr);
    EXPECT_EQ(item.GetParentPanelHost(), nullptr);

    int nDeleted = 0;
    auto* pHandler = new RecordingHandler(&nDeleted);
    m_pSystem->AddDuiHandler(pHandler);
    item.CallDuiHandler(7, 0, 0);
    // The event reaches the handler added to the system exactly once, despite the loop above the
    // control.
    ASSERT_EQ(pHandler->m_events.size(), 1u);
    EXPECT_EQ(pHandler->m_events[0].strName, L"looped.item");
}

TEST_F(ObjectTree, AControlsSiblingsAreTheMembersOfTheContainerThatHoldsIt)
{
    CControlBase* pTitleBar = new CControlBase(nullptr, m_pDialog);
    m_pDialog->AddBaseControl(pTitleBar);
    std::unique_ptr<CDlgPopup> popup(new CDlgPopup);
    CControlBase* pItem = new CControlBase(nullptr, popup.get());
    popup->GetControlHost().Add(pItem);
    // The stray control names the panel as its parent but is never added to the panel's child
    // host, so the parent pointer alone does not give it a host.
    CControlBase stray(nullptr, m_pPanel);
    CControlBase orphan(nullptr, nullptr);

    const struct
    {
        const char* pszWhat;
        CControlBase* pControl;
        CControlHost* pExpected;
    } cases[] = {
        { "a control of the dialog's body", m_pPanel, &m_pDialog->GetBodyHost() },
        { "a control of the dialog's base", pTitleBar, &m_pDialog->GetBaseHost() },
        { "a child of a control", m_pButton, &m_pPanel->GetChildHost() },
        { "a control of a popup", pItem, &popup->GetControlHost() },
        { "a control its parent does not hold", &stray, nullptr },
        { "a control without a parent", &orphan, nullptr },
    };
    // The case text labels any failing row.
    for (const auto& c : cases)
        EXPECT_EQ(DuiObjectTree::GetSiblingHost(c.pControl), c.pExpected) << c.pszWhat;
}
