/*
 * Tests the control tree built on CControlBase: id allocation, constructor flags, visibility
 * inherited from ancestors, repaint requests on changes, lookup by name and id, removal and
 * destruction with the deletions they cause, finding the parent dialog, tab order, and passing a
 * window handle down the tree. CountedControl adds one to a caller's counter when it is destroyed
 * and can answer as class "area". AddChild creates one under a parent and adds it there, and the
 * tests then leave its deletion to the tree.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/windows/CDlgBase.h"

namespace {

// Counts its own destruction, so that tests see who deleted what.
class CountedControl : public CControlBase
{
public:
    CountedControl(CDuiObject* pParent, int* pDeleted, CString strName = CString())
        : CControlBase(nullptr, pParent), m_pDeleted(pDeleted)
    {
        SetName(strName);
    }
    ~CountedControl() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }
    // Answers TRUE for "area" only while m_bArea is set. Every other name is passed to the base
    // class.
    BOOL IsClass(LPCTSTR lpszName) override
    {
        if (m_bArea && lpszName && wcscmp(lpszName, L"area") == 0)
            return TRUE;
        return CControlBase::IsClass(lpszName);
    }

    int* m_pDeleted { nullptr };
    bool m_bArea { false };
};

CountedControl* AddChild(CControlBase& parent, CString strName, int* pDeleted = nullptr)
{
    auto* pChild = new CountedControl(&parent, pDeleted, strName);
    parent.AddControl(pChild);
    return pChild;
}

} // namespace

typedef ControlsTest ControlTree;

TEST_F(ControlTree, ControlIdsRestartAtTenThousandAfterTwentyThousand)
{
    UINT uPrevious = 0;
    // Each control lives for one pass, yet ids keep rising. Once the previous id is 20000, the
    // next one must be 10000.
    for (int i = 0; i < 20001; ++i) {
        CControlBase control(nullptr, nullptr);
        if (uPrevious == 20000) {
            EXPECT_EQ(control.GetID(), 10000u);
            return;
        }
        if (uPrevious != 0) {
            ASSERT_EQ(control.GetID(), uPrevious + 1);
        }
        uPrevious = control.GetID();
    }
    FAIL() << "the id 20000 never came";
}

TEST_F(ControlTree, LongConstructorKeepsTheGivenIdAndFlags)
{
    // The test expects this call to give id 77, not visible, disabled, and not responding.
    CControlBase control(nullptr, nullptr, 77, CRect(1, 2, 3, 4), FALSE, TRUE, FALSE);
    EXPECT_EQ(control.GetID(), 77u);
    EXPECT_FALSE(control.GetVisible());
    EXPECT_TRUE(control.GetDisable());
    EXPECT_FALSE(control.IsResponse());
    CControlBase id(nullptr, nullptr);
    // A non-numeric "id" value gives id 0.
    id.SetAttribute(L"id", L"abc", TRUE);
    EXPECT_EQ(id.GetID(), 0u);
}

TEST_F(ControlTree, HiddenAncestorHidesTheWholeSubtree)
{
    RecordingParent window;
    CControlBase panel(nullptr, &window);
    CControlBase* pInner = AddChild(panel, L"inner");
    CControlBase* pLeaf = AddChild(*pInner, L"leaf");
    EXPECT_TRUE(pLeaf->IsControlVisible());

    // Hiding the panel hides its whole subtree. Each control's own flag is left unchanged, and one
    // repaint is requested.
    panel.SetVisible(FALSE);
    EXPECT_FALSE(pLeaf->IsControlVisible());
    EXPECT_TRUE(pLeaf->GetVisible()) << "the leaf's own flag stays";
    ASSERT_EQ(window.m_updates.size(), 1u) << "hiding repaints the place the panel leaves";

    panel.SetVisible(TRUE);
    pInner->SetAttribute(L"show", L"false", TRUE);
    EXPECT_FALSE(pLeaf->IsControlVisible());
    pInner->SetAttribute(L"show", L"true", TRUE);
    EXPECT_TRUE(pLeaf->IsControlVisible());
}

TEST_F(ControlTree, DisableAsksForARepaintOnlyWhenItChanges)
{
    RecordingParent window;
    CControlBase control(nullptr, &window, 500, CRect(0, 0, 10, 10));
    // Setting the state the control already has requests no repaint.
    control.SetDisable(FALSE);
    EXPECT_TRUE(window.m_updates.empty());
    control.SetDisable(TRUE);
    EXPECT_TRUE(control.GetDisable());
    EXPECT_EQ(window.m_updates.size(), 1u);
    EXPECT_EQ(control.SetAttribute(L"disable", L"0", TRUE), TRUE);
    EXPECT_FALSE(control.GetDisable());
}

TEST_F(ControlTree, GetControlSearchesDepthFirstChildrenBeforeAreas)
{
    CControlBase root(nullptr, nullptr);
    CControlBase* pFirst = AddChild(root, L"first");
    CControlBase* pDeep = AddChild(*pFirst, L"twin");
    CControlBase* pSecond = AddChild(root, L"twin");
    // Added to the areas list rather than as a child. Lookup reaches areas only after all children
    // have been searched.
    auto* pArea = new CountedControl(&root, nullptr, L"area");
    root.GetAreas().push_back(pArea);
    CControlBase* pInArea = AddChild(*pArea, L"inarea");

    // The search is depth-first: the grandchild named "twin" is found before the root's second
    // child of the same name.
    EXPECT_EQ(root.GetControl(CString(L"twin")), pDeep) << "the first child's subtree comes first";
    EXPECT_EQ(root.GetControl(pSecond->GetID()), pSecond);
    EXPECT_EQ(root.GetControl(CString(L"inarea")), pInArea);
    EXPECT_EQ(root.GetControl(CString(L"missing")), nullptr);
    // Only descendants are searched, so the root's own id finds nothing.
    EXPECT_EQ(root.GetControl(root.GetID()), nullptr) << "the control itself is not tested";
}

TEST_F(ControlTree, RemoveControlDeletesAChildAndClearsTheDialogFocus)
{
    int nDeleted = 0;
    CDlgBase dialog(102);
    auto* pPanel = new CountedControl(&dialog, &nDeleted, L"panel");
    dialog.AddControl(pPanel);
    CControlBase* pChild = AddChild(*pPanel, L"child", &nDeleted);
    CControlBase* pGrandChild = AddChild(*pChild, L"grandchild", &nDeleted);
    dialog.SetFocusControl(pGrandChild);
    EXPECT_EQ(pGrandChild->GetParentDialog(), &dialog);
    EXPECT_TRUE(pGrandChild->IsFocusControl());

    CControlBase stranger(nullptr, nullptr);
    // A control that is not its child is refused and left untouched.
    EXPECT_FALSE(pPanel->RemoveControl(&stranger));
    EXPECT_TRUE(pPanel->RemoveControl(pChild));
    // Removing a child deletes its subtree, here 2 controls, while the panel itself survives.
    EXPECT_EQ(nDeleted, 2) << "the child and its own child";
    EXPECT_EQ(dialog.GetFocusControl(), nullptr) << "no focus is left on a deleted control";
    EXPECT_EQ(dialog.GetControl(CString(L"child")), nullptr);
    EXPECT_EQ(dialog.GetControl(CString(L"panel")), pPanel);
}

TEST_F(ControlTree, ParentDialogIsFoundOnlyThroughControls)
{
    CDlgBase dialog(102);
    auto* pPanel = new CControlBase(nullptr, &dialog);
    dialog.AddControl(pPanel);
    CControlBase* pLeaf = AddChild(*pPanel, L"leaf");
    EXPECT_EQ(pLeaf->GetParentDialog(TRUE), &dialog);
    EXPECT_EQ(pLeaf->GetParentDialog(FALSE), &dialog);
    // The dialog was never given a window, so no handle is found.
    EXPECT_EQ(pLeaf->GetParentHWND(), nullptr) << "the dialog has no window yet";

    RecordingParent plain;
    CControlBase orphan(nullptr, &plain);
    EXPECT_EQ(orphan.GetParentDialog(), nullptr);
    EXPECT_FALSE(orphan.IsFocusControl());
    EXPECT_FALSE(orphan.SetWindowFocus());
}

TEST_F(ControlTree, TabOrderSkipsHiddenDisabledAndNonStopsAndWraps)
{
    CControlBase root(nullptr, nullptr);
    CControlBase* pA = AddChild(root, L"a");
    CControlBase* pHidden = AddChild(root, L"hidden");
    CControlBase* pDisabled = AddChild(root, L"disabled");
    CControlBase* pNoStop = AddChild(root, L"nostop");
    CControlBase* pB = AddChild(root, L"b");
    // "nostop" gets no tab stop. "hidden" and "disabled" have one but are made unusable next, so
    // only a and b are stops.
    for (CControlBase* pControl : { pA, pHidden, pDisabled, pB })
        pControl->SetAttribute(L"tabstop", L"1", TRUE);
    pHidden->SetControlVisible(FALSE);
    pDisabled->SetControlDisable(TRUE);
    (void)pNoStop;

    // Both directions skip the hidden, disabled and non-stop controls, and both wrap: after b
    // comes a, and before a comes b.
    EXPECT_EQ(root.GetNextTabControl(pA), pB);
    EXPECT_EQ(root.GetNextTabControl(pB), pA) << "after the last stop comes the first";
    EXPECT_EQ(root.GetPrevTabControl(pB), pA);
    EXPECT_EQ(root.GetPrevTabControl(pA), pB);
}

TEST_F(ControlTree, DestructionDeletesChildrenAndAreas)
{
    int nDeleted = 0;
    {
        // At the end of the scope the root deletes its child, that child's own child, and its
        // area: three deletions.
        CControlBase root(nullptr, nullptr);
        CControlBase* pChild = AddChild(root, L"child", &nDeleted);
        AddChild(*pChild, L"grandchild", &nDeleted);
        root.GetAreas().push_back(new CountedControl(&root, &nDeleted, L"area"));
    }
    EXPECT_EQ(nDeleted, 3);
}

TEST_F(ControlTree, SetHwndReachesTheWholeSubtree)
{
    CControlBase root(nullptr, nullptr);
    CControlBase* pLeaf = AddChild(*AddChild(root, L"child"), L"leaf");
    // The handle is only compared, never used to reach a window.
    const HWND hWnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    root.SetHWND(hWnd);
    EXPECT_EQ(pLeaf->GetHWND(), hWnd);
}
