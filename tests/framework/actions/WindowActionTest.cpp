// Actions on dialogs: "dlg:" and "win:" open a template through the registry, and
// "close-window:" and "show-window:" act on a registered dialog found by its name.
#include "ActionTestSupport.h"

namespace {

// Every test starts with two registered dialogs, "main" and "target", so the dialog counts checked
// below include these two.
class WindowActions : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        m_pMain = CreateDialogWindow(L"main");
        m_pTarget = CreateDialogWindow(L"target");
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the tests may
        // use both pointers without checks.
        ASSERT_NE(m_pMain, nullptr);
        ASSERT_NE(m_pTarget, nullptr);
        ASSERT_TRUE(::IsWindow(m_pTarget->GetSafeHwnd()));
    }

    ActionDialog* m_pMain { nullptr };
    ActionDialog* m_pTarget { nullptr };
};

} // namespace

TEST_F(WindowActions, CloseWindowEndsOnlyTheNamedDialogWithCancel)
{
    // A dialog without a name must not answer to an empty one.
    ActionDialog* pUnnamed = CreateDialogWindow(CString());
    ASSERT_NE(pUnnamed, nullptr);

    // None of these four calls may end anything: an unknown name, an empty name (the unnamed
    // dialog must not match it), the target with argument 3 in place of the default, and the
    // action name written with different capitals.
    Execute(L"close-window:nobody");
    Execute(L"close-window:");
    Execute(L"close-window:target", 3);
    Execute(L"Close-Window:target");
    // Any close that had been queued runs here, so an empty m_endCodes really means no dialog was
    // ended.
    MessagePump::RunQueued();
    EXPECT_TRUE(m_pTarget->m_endCodes.empty());
    EXPECT_TRUE(pUnnamed->m_endCodes.empty());
    EXPECT_TRUE(m_pMain->m_endCodes.empty());

    Execute(L"close-window:target");
    // The end arrives through the message queue, so the test pumps until the target records an end
    // code, with 2000 as the limit.
    ASSERT_TRUE(MessagePump::RunUntil([this] { return !m_pTarget->m_endCodes.empty(); }, 2000));
    // A single end with code 2, which is IDCANCEL in Windows.
    EXPECT_EQ(m_pTarget->m_endCodes, std::vector<WPARAM>({ 2 }));
    EXPECT_TRUE(m_pMain->m_endCodes.empty());
    EXPECT_EQ(DialogCount(), 3) << "ending is the dialog's own business";
}

TEST_F(WindowActions, ShowWindowBringsTheNamedDialogBack)
{
    // Each pass starts the target in one state, hidden or minimized. It first checks that an
    // unknown name and argument 4 leave that state as it was, and then that the plain call makes
    // the target visible and not iconic.
    for (int nHow : { SW_HIDE, SW_MINIMIZE }) {
        m_pTarget->ShowWindow(nHow);
        Execute(L"show-window:nobody");
        Execute(L"show-window:target", 4);
        EXPECT_TRUE(nHow == SW_HIDE ? !m_pTarget->IsWindowVisible() : m_pTarget->IsIconic())
            << "shown without a click on the action";

        Execute(L"show-window:target");
        EXPECT_TRUE(m_pTarget->IsWindowVisible());
        EXPECT_FALSE(m_pTarget->IsIconic());
    }
}

TEST_F(WindowActions, DialogActionRunsTheTemplateModallyUnderTheSender)
{
    m_builder.m_nAnswer = 1;
    // Counting from nBefore keeps the checks free of any dialogs the builder had already made
    // during setup.
    const size_t nBefore = m_builder.m_created.size();

    Execute(L"dlg:", 2, m_pMain);
    Execute(L"dlg:dlg_child", 3, m_pMain);
    Execute(L"dlg:no_such_template", 2, m_pMain);
    EXPECT_EQ(m_builder.m_created.size(), nBefore) << "a dialog was made without a click or a template";

    Execute(L"dlg:dlg_child", 2, m_pMain);
    ASSERT_EQ(m_builder.m_created.size(), nBefore + 1);
    EXPECT_EQ(m_builder.m_created.back().pParentDialog, m_pMain);
    EXPECT_EQ(m_builder.m_nDeleted, 1) << "the modal dialog is deleted once it has ended";
    // Back to the fixture's two dialogs, because the modal child was deleted once it ended.
    EXPECT_EQ(DialogCount(), 2);
}

TEST_F(WindowActions, WindowActionLeavesAModelessDialogOpen)
{
    const size_t nBefore = m_builder.m_created.size();
    // The same template as the modal case, but made modeless: it stays open and visible under
    // m_pMain, and nothing is deleted.
    Execute(L"win:dlg_child", 2, m_pMain);
    ASSERT_EQ(m_builder.m_created.size(), nBefore + 1);
    ActionDialog* pWindow = m_builder.m_created.back().pDialog;
    EXPECT_TRUE(::IsWindow(pWindow->GetSafeHwnd()));
    EXPECT_TRUE(pWindow->IsWindowVisible());
    EXPECT_EQ(pWindow->m_pParentDialog, m_pMain);
    EXPECT_EQ(DialogCount(), 3) << "the modeless dialog stays registered until it ends";
    EXPECT_EQ(m_builder.m_nDeleted, 0);
}
