// The tree's records, its loading from XML, the order of its nodes, the row layout, its
// attributes and operations that need no input: the rules as tables of cases, and the safe
// forms (no cycle, an empty tree, a row height of 0 or below).
#include "GridTestKit.h"
#include "TreeTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace GridTestKit;
using namespace TreeTestKit;

namespace {

// A: check box, items, children A1 (no items) with A1a, and A2 (collapsed) with A2a and
// its child A2a1; B a top-level leaf with an empty check box; C collapsed with C1.
const wchar_t kBody[] =
    L"<column title=\"名稱\" width=\"200\"/>"
    L"<column title=\"價\" width=\"-1\"/>"
    L"<node id=\"A\" check=\"0\" crtext=\"E53935\" crback=\"1E242B\" image=\"1\">"
    L" <item title=\"A\" font-title=\"1\"/><item title=\"A 價\" content=\"第二行\"/>"
    L" <item title=\"beyond\"><textbtn name=\"beyond.button\" pos=\"2,2,40,20\" title=\"賣\"/></item>"
    L" <node id=\"A1\">"
    L"  <node id=\"A1a\" check=\"1\"><item title=\"x\"/><item link=\"詳細\" linkaction=\"open:dlg\"/></node>"
    L" </node>"
    L" <node id=\"A2\" collapse=\"1\"><item title=\"A2\"><textbtn name=\"a2.button\" pos=\"2,2,40,20\" title=\"買\"/></item>"
    L"  <node id=\"A2a\"><item title=\"y\"/><node id=\"A2a1\"/></node>"
    L" </node>"
    L"</node>"
    L"<node id=\"B\" check=\"0\"/>"
    L"<node id=\"C\" collapse=\"1\"><node id=\"C1\"/></node>";

const char* const kNames[] = { "A", "A1", "A1a", "A2", "A2a", "A2a1", "B", "C", "C1" };

// Each test opens one tree dialog through Open, which keeps the dialog in m_pDialog and the tree
// inside it in m_pTree; TearDown destroys whatever dialog is still open, so a test that reopens in
// a loop leaves nothing behind.
class TreeModel : public ::testing::Test
{
protected:
    // The framework has to be running before WriteTreeImages can put the toggle and collapse
    // strips into the dialog test package, and every test in the suite then shares that one
    // framework and those pictures.
    static void SetUpTestSuite()
    {
        StartFramework();
        WriteTreeImages();
    }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    // The old dialog is destroyed before the new one is made, so a table of cases can call Open
    // once per case and each case starts from a tree with no nodes and ids counting from 1 again.
    void Open(const std::wstring& strAttributes, const std::wstring& strBody)
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        // TreeDialogXml puts strAttributes inside the treectrl tag and strBody between its tags,
        // so the columns and nodes given here become the tree's own children.
        m_pDialog = OpenDialog(TreeDialogXml(strAttributes, strBody).c_str());
        ASSERT_NE(m_pDialog, nullptr);
        m_pTree = FindTree(m_pDialog);
        ASSERT_NE(m_pTree, nullptr) << "\"treectrl\" makes a tree";
    }

    void OpenFixture()
    {
        // These numbers feed every expected rectangle below: rows without items are 24 high, rows
        // with items take the header height of 30, and the tree control is 400 wide with an
        // 8-pixel scroll bar.
        Open(L"row-height=\"24\" header-height=\"30\" img-toggle=\"dlgtest_pkg\\toggle6.png\" "
             L"img-check=\"skin:IDB_CHECK\" img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\"",
            kBody);
    }

    // The names of the nodes in vector order.
    std::vector<std::string> Order()
    {
        // Each wide character is narrowed one by one through the iterator-range constructor, which
        // keeps the ASCII ids used in these tests readable when gtest prints them.
        std::vector<std::string> names;
        for (int i = 0; i < m_pTree->GetNodeCount(); ++i) {
            const CString& strName = m_pTree->GetNodeAt(i)->strId;
            names.push_back(std::string(strName.GetString(), strName.GetString() + strName.GetLength()));
        }
        return names;
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiTreeCtrl* m_pTree { nullptr };
};

// Only strId is set and every other field keeps its default, so InsertNode decides the id, the
// parent link and the row of the new node.
TreeNode Named(const wchar_t* pszName)
{
    TreeNode node;
    node.strId = pszName;
    return node;
}

} // namespace

// The fixture has 9 nodes loaded in document order, so node i+1 sits at vector index i and
// kNames[id - 1] names it.
TEST_F(TreeModel, LoadedNodesKeepTreeOrderLevelsHiddenFlagsAndRowPlaces)
{
    OpenFixture();
    struct Case
    {
        UINT nId;
        int nLevel;
        BOOL bHidden;
        int nTop, nBottom;     // the row's band (a hidden row keeps the one it last had)
        BOOL bChildren;
    };
    // Rows with items take the header height (30), rows without the row height (24).
    const Case cases[] = {
        { 1, 0, FALSE, 0, 30, TRUE },     // A
        { 2, 1, FALSE, 30, 54, TRUE },    // A1
        { 3, 2, FALSE, 54, 84, FALSE },   // A1a
        { 4, 1, FALSE, 84, 114, TRUE },   // A2, collapsed
        { 5, 2, TRUE, 0, 0, TRUE },       // A2a, under a collapsed parent
        { 6, 3, TRUE, 0, 0, FALSE },      // A2a1, whose own parent is open
        { 7, 0, FALSE, 114, 138, FALSE }, // B
        { 8, 0, FALSE, 138, 162, TRUE },  // C, collapsed
        { 9, 1, TRUE, 0, 0, FALSE },      // C1
    };
    ASSERT_EQ(m_pTree->GetNodeCount(), 9);
    EXPECT_EQ(Order(), std::vector<std::string>(std::begin(kNames), std::end(kNames)));
    for (const Case& c : cases) {
        const TreeNode* pNode = m_pTree->GetNodeInfo(c.nId);
        ASSERT_NE(pNode, nullptr);
        SCOPED_TRACE(kNames[c.nId - 1]);
        // Ids are handed out 1, 2, 3 in load order, and the vector keeps the tree's pre-order, so
        // each index is the id less 1.
        EXPECT_EQ(m_pTree->GetNodeIndex(c.nId), static_cast<int>(c.nId) - 1);
        EXPECT_EQ(m_pTree->GetNodeLevel(c.nId), c.nLevel);
        EXPECT_EQ(pNode->bHide, c.bHidden);
        EXPECT_EQ(m_pTree->HaveChildNode(c.nId), c.bChildren);
        // A hidden row keeps its old band, which a freshly loaded tree never set, so its rectangle
        // is not checked.
        if (c.bHidden)
            continue;
        // 392 is the control's 400-pixel width less the 8-pixel scroll-width set in TreeDialogXml.
        EXPECT_EQ(pNode->rcRow, CRect(0, c.nTop, 392, c.nBottom)) << "the row is the control's width less the bar";
        for (const TreeItem& item : pNode->vecItems) {
            EXPECT_EQ(item.rcItem.top, c.nTop);
            EXPECT_EQ(item.rcItem.bottom, c.nBottom);
        }
    }
    // Six rows are shown (A, A1, A1a, A2, B and C), and their heights 30+24+30+30+24+24 add up to
    // the 162 of content.
    EXPECT_EQ(m_pTree->GetDisplayedRows(), 6);
    EXPECT_EQ(m_pTree->GetContentHeight(), 162);
    // GetLastChildIndex returns the vector index of the last node in the subtree, and -1 for a
    // node such as B that has no children.
    EXPECT_EQ(m_pTree->GetLastChildIndex(1), 5) << "A's subtree ends with A2a1";
    EXPECT_EQ(m_pTree->GetLastChildIndex(7), -1);
    // An unknown id gives level 0 and index -1. Id 0 is the "no parent" value that InsertNode
    // takes, so no node carries it.
    EXPECT_EQ(m_pTree->GetNodeLevel(99), 0);
    EXPECT_EQ(m_pTree->GetNodeIndex(99), -1);
    EXPECT_EQ(m_pTree->GetNodeInfo(0), nullptr);

    // Opening A2 shows A2a, whose own open state shows A2a1; closing A hides all below it.
    m_pTree->ExpandNode(4, TRUE);
    EXPECT_FALSE(m_pTree->GetNodeInfo(5)->bHide);
    EXPECT_FALSE(m_pTree->GetNodeInfo(6)->bHide);
    // With A2 open, A2a takes 114 to 144 because it has an item, and A2a1 takes the next 24
    // pixels, 144 to 168.
    EXPECT_EQ(m_pTree->GetNodeInfo(6)->rcRow, CRect(0, 144, 392, 168));
    // Writing bCollapse straight into the record changes no hidden flags by itself;
    // RefreshNodeRows has to run before they follow it.
    m_pTree->GetNodeInfo(5)->bCollapse = TRUE;
    m_pTree->RefreshNodeRows();
    EXPECT_TRUE(m_pTree->GetNodeInfo(6)->bHide) << "a collapsed child hides its own children";
    m_pTree->ExpandNode(1, FALSE);
    for (UINT nId = 2; nId <= 6; ++nId)
        EXPECT_TRUE(m_pTree->GetNodeInfo(nId)->bHide) << kNames[nId - 1];
    // Only A, B and C stay shown.
    EXPECT_EQ(m_pTree->GetDisplayedRows(), 3);
    // A leaf has nothing to collapse; expanding a hidden leaf opens its ancestors.
    m_pTree->ExpandNode(6, TRUE);
    EXPECT_FALSE(m_pTree->GetNodeInfo(6)->bCollapse);
    EXPECT_FALSE(m_pTree->GetNodeInfo(6)->bHide);
    // Expanding A2a1 opened A and A2a, which were closed before, so every node except C1 under the
    // still collapsed C is shown: 8 rows.
    EXPECT_EQ(m_pTree->GetDisplayedRows(), 8);
}

TEST_F(TreeModel, ItemsChecksAndImagesAreReadAsTheXmlGivesThem)
{
    OpenFixture();
    const TreeNode* pA = m_pTree->GetNodeInfo(1);
    EXPECT_EQ(pA->nCheck, 0) << "check=\"0\" is an empty box";
    EXPECT_EQ(m_pTree->GetNodeInfo(2)->nCheck, -1) << "no check attribute, no box";
    EXPECT_EQ(pA->nImageIndex, 1);
    EXPECT_TRUE(pA->bRowColor);
    // The six-digit crtext is read as an opaque ARGB colour, so E53935 becomes 0xFFE53935.
    EXPECT_EQ(pA->clrText.GetValue(), 0xFFE53935u);
    EXPECT_TRUE(pA->bRowBackColor);
    EXPECT_FALSE(m_pTree->GetNodeInfo(2)->bRowColor);

    // There are only two columns, so A's third item and the button it holds are never kept.
    ASSERT_EQ(pA->vecItems.size(), 2u) << "the item beyond the columns is dropped";
    EXPECT_EQ(m_pDialog->GetControl(CString(L"beyond.button")), nullptr) << "with its controls";
    EXPECT_TRUE(pA->vecItems[0].bUseTitleFont);
    EXPECT_EQ(pA->vecItems[1].More().strContent, CString(L"第二行"));
    // Column 0 of a node with children starts after its toggle slot; the -1 column fills the rest.
    EXPECT_EQ(pA->vecItems[0].rcItem.left, kToggle);
    // Column 1 starts where the 200-wide column 0 ends and, given width -1, runs to the 400 total.
    EXPECT_EQ(pA->vecItems[1].rcItem.left, 200);
    EXPECT_EQ(pA->vecItems[1].rcItem.right, 400);
    EXPECT_EQ(m_pTree->GetColumnInfo(1)->rcColumn, CRect(200, 0, 400, 30));
    EXPECT_EQ(m_pTree->GetTotalColumnWidth(), 400);

    // Node 3 is A1a; its item 1 carries the link and its action.
    const TreeItem* pLink = m_pTree->GetItemInfo(3, 1);
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->More().strLink, CString(L"詳細"));
    EXPECT_TRUE(pLink->bSkinAction) << "an action from the skin keeps its meaning";
    // Setting the same link and action at run time still clears bSkinAction: the flag depends on
    // where the action came from, not on its text.
    m_pTree->SetSubItemLink(3, 1, L"詳細", L"open:dlg");
    EXPECT_FALSE(m_pTree->GetItemInfo(3, 1)->bSkinAction) << "one given at run time is data";

    // A row's hosted control shows once the row is drawn, and hides with its subtree.
    CControlBase* pButton = m_pDialog->GetControl(CString(L"a2.button"));
    ASSERT_NE(pButton, nullptr);
    ASSERT_EQ(m_pTree->GetItemInfo(4, 0)->More().vecControl.size(), 1u);
    EXPECT_TRUE(pButton->GetVisible());
    // The button's place follows A2's row top of 84, the tree's top kTop, and the 2 at the top of
    // its own pos attribute.
    EXPECT_EQ(pButton->GetRect().top, kTop + 84 + 1 + 2);
    m_pTree->ExpandNode(1, FALSE);
    EXPECT_FALSE(pButton->GetVisible());
}

TEST_F(TreeModel, CheckBoxesAreLaidOutWhereTheyAreDrawn)
{
    OpenFixture();
    struct Case
    {
        UINT nId;
        CRect rcCheck;
    };
    // Row heights 30 and 24 centre a 16-pixel box (it is more than half the row): 8 and 5
    // down. A node with children and a top-level leaf both have a toggle slot before it.
    const Case cases[] = {
        { 1, CRect(kToggle, 8, kToggle + kCheck, 24) },                 // A, level 0, children
        { 3, CRect(2 * kToggle, 62, 2 * kToggle + kCheck, 78) },         // A1a, level 2 leaf
        { 7, CRect(kToggle, 119, kToggle + kCheck, 135) },               // B, top-level leaf
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_pTree->GetNodeInfo(c.nId)->rcCheck, c.rcCheck) << kNames[c.nId - 1];
}

TEST_F(TreeModel, InsertedNodesGoAfterTheirParentsSubtreeWhateverTheOrderTheyCome)
{
    struct Case
    {
        const char* pszName;
        // A parent name is looked up among the nodes inserted earlier in the same case, so every
        // case lists a parent before its children.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> nodes;   // (name, parent name or "")
        std::vector<std::string> order;
    };
    // Trace of the first case: D's parent A already has child B, so D goes after A's subtree (A,
    // B) and before C, which gives A B D C.
    const Case cases[] = {
        { "a child after a later top-level node",
            { { L"A", L"" }, { L"B", L"A" }, { L"C", L"" }, { L"D", L"A" } }, { "A", "B", "D", "C" } },
        { "breadth first",
            { { L"R1", L"" }, { L"R2", L"" }, { L"R1a", L"R1" }, { L"R2a", L"R2" }, { L"R1b", L"R1" },
                { L"R1a-x", L"R1a" }, { L"R2a-x", L"R2a" } },
            { "R1", "R1a", "R1a-x", "R1b", "R2", "R2a", "R2a-x" } },
        { "depth first", { { L"P", L"" }, { L"Q", L"P" }, { L"R", L"Q" }, { L"S", L"P" }, { L"T", L"" } },
            { "P", "Q", "R", "S", "T" } },
        { "under a deep node after a top-level one",
            { { L"P", L"" }, { L"Q", L"P" }, { L"R", L"Q" }, { L"T", L"" }, { L"R2", L"R" }, { L"Q2", L"P" } },
            { "P", "Q", "R", "R2", "Q2", "T" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh dialog per case, so ids start at 1 and the map's size after each insert equals
        // the id just handed out.
        Open(L"row-height=\"20\" header-height=\"20\"", L"<column title=\"名稱\" width=\"-1\"/>");
        std::map<std::wstring, UINT> ids;
        for (const auto& entry : c.nodes) {
            const UINT nParent = *entry.second ? ids.at(entry.second) : 0;
            ids[entry.first] = m_pTree->InsertNode(nParent, Named(entry.first));
            EXPECT_EQ(ids[entry.first], static_cast<UINT>(ids.size())) << "ids count from 1";
        }
        EXPECT_EQ(Order(), c.order);
        for (int i = 0; i < m_pTree->GetNodeCount(); ++i) {
            const TreeNode* pNode = m_pTree->GetNodeAt(i);
            EXPECT_EQ(m_pTree->GetNodeIndex(pNode->nId), i);
            // Every row is 20 pixels because row-height and header-height are both 20, so the row
            // at index i starts at 20*i.
            EXPECT_EQ(pNode->rcRow.top, 20 * i) << "rows follow the order";
        }
    }
}

TEST_F(TreeModel, TheSelectionStaysOnItsNodeWhenNodesGoBeforeIt)
{
    // All three nodes are top-level, in the order A, B, C.
    Open(L"row-height=\"20\" header-height=\"20\" down-row=\"1\"", L"<column title=\"名稱\" width=\"-1\"/>");
    const UINT nA = m_pTree->InsertNode(0, Named(L"A"));
    const UINT nB = m_pTree->InsertNode(0, Named(L"B"));
    const UINT nC = m_pTree->InsertNode(0, Named(L"C"));
    m_pDialog->SetFocusControl(m_pTree);
    // Starting from no current row, three presses reach rows 0, 1 and 2, which is C.
    for (int i = 0; i < 3; ++i)
        m_pTree->OnControlKeyDown(VK_DOWN, 1, 0);
    ASSERT_EQ(m_pTree->GetCurrentRow(), 2);
    // Children of A go before B and C, twice, the second time while the vector waits.
    m_pTree->InsertNode(nA, Named(L"A1"));
    m_pTree->InsertNode(nA, Named(L"A2"));
    EXPECT_EQ(m_pTree->GetCurrentRow(), m_pTree->GetNodeIndex(nC));
    // A1 and A2 go in at indexes 1 and 2, which moves B to 3 and C to 4, and the current row
    // follows C to 4.
    EXPECT_EQ(m_pTree->GetCurrentRow(), 4);
    EXPECT_EQ(m_pTree->GetNodeIndex(nB), 3);
    m_pTree->OnControlKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(m_pTree->GetNodeAt(m_pTree->GetCurrentRow())->nId, nB) << "the keys go on from the node";
}

TEST_F(TreeModel, NoNodeCanBecomeItsOwnAncestor)
{
    Open(L"row-height=\"20\" header-height=\"20\"", L"<column title=\"名稱\" width=\"-1\"/>");
    // A parent id that does not exist yet: the node is a top-level node, and the id the
    // counter hands out later does not make it a child of anyone.
    const UINT nX = m_pTree->InsertNode(5, Named(L"X"));
    EXPECT_EQ(nX, 1u);
    EXPECT_EQ(m_pTree->GetNodeInfo(nX)->nParentId, 0u);
    EXPECT_EQ(m_pTree->GetNodeLevel(nX), 0);
    for (int i = 0; i < 3; ++i)
        m_pTree->InsertNode(0, Named(L"T"));
    // Y gets id 5, the number X was once given as a parent, but X's parent stays 0, so X does not
    // become Y's child.
    const UINT nY = m_pTree->InsertNode(nX, Named(L"Y"));
    ASSERT_EQ(nY, 5u);
    EXPECT_EQ(m_pTree->GetNodeLevel(nX), 0);
    EXPECT_EQ(m_pTree->GetNodeLevel(nY), 1);
    EXPECT_FALSE(m_pTree->HaveChildNode(nY));
    EXPECT_EQ(Order(), (std::vector<std::string> { "X", "Y", "T", "T", "T" }));

    // A caller that points a record at its own descendant moves nothing: the walks end.
    m_pTree->GetNodeInfo(nX)->nParentId = nY;
    m_pTree->GetNodeInfo(nX)->bCollapse = TRUE;
    m_pTree->ExpandNode(nY, TRUE);
    EXPECT_TRUE(m_pTree->EnsureVisible(nY));
    m_pTree->RefreshNodeRows();
    EXPECT_EQ(m_pTree->GetNodeLevel(nX), 0);
    EXPECT_FALSE(m_pTree->GetNodeInfo(nX)->bCollapse) << "expanding Y opened its parent X";
    // X's subtree still ends at Y, index 1, and all five rows are shown.
    EXPECT_EQ(m_pTree->GetLastChildIndex(nX), 1);
    EXPECT_EQ(m_pTree->GetDisplayedRows(), 5);
}

TEST_F(TreeModel, AnEmptyTreeDrawsNothingAndTouchesNoRow)
{
    Open(L"row-height=\"20\" header-height=\"20\" down-row=\"1\" crrowhover=\"FF0000\"",
        L"<column title=\"名稱\" width=\"-1\"/>");
    EXPECT_EQ(m_pTree->GetDisplayedRows(), 0);
    EXPECT_EQ(m_pTree->GetContentHeight(), 0);
    EXPECT_FALSE(m_pTree->GetScrollVertical()->GetVisible());
    EXPECT_EQ(m_pTree->GetScrollVertical()->GetScrollMaxRange(), 0);
    // This point lies inside the tree, 50 pixels from its left and 10 from its top, where a first
    // row would be if there were one.
    const CPoint pt(kLeft + 50, kTop + 10);
    EXPECT_FALSE(m_pTree->OnControlMouseMove(0, pt));
    EXPECT_FALSE(m_pTree->OnControlLButtonDown(0, pt));
    EXPECT_FALSE(m_pTree->OnControlLButtonUp(0, pt));
    EXPECT_FALSE(m_pTree->OnControlLButtonDblClk(0, pt));
    EXPECT_FALSE(m_pTree->OnControlRButtonDown(0, pt));
    EXPECT_FALSE(m_pTree->OnControlMouseScroll(TRUE, 1, pt));
    m_pTree->SetWindowFocus();
    // With no rows the key moves nothing, and the current row stays at -1.
    m_pTree->OnControlKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(m_pTree->GetCurrentRow(), -1);
    EXPECT_FALSE(m_pTree->EnsureVisible(1));
    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0, 0, 0));
    ASSERT_TRUE(pCanvas);
    // The pixel under the pointer is the dialog's crbk from TreeDialogXml, so neither a row nor
    // the red crrowhover was painted there.
    EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(pt.x, pt.y), RGB(0x15, 0x19, 0x1E)))
        << DialogTestKit::Describe(pCanvas->Pixel(pt.x, pt.y));
}

TEST_F(TreeModel, ARowHeightOfZeroOrBelowNeverDividesByZero)
{
    struct Case
    {
        const wchar_t* pszAttributes;
    };
    const Case cases[] = {
        { L"row-height=\"0\" header-height=\"0\"" },
        { L"row-height=\"-5\" header-height=\"30\"" },
        { L"row-height=\"0\" header-height=\"-3\"" },
    };
    // 40 nodes alternate between one with an item (even i) and one without (odd i), so both the
    // header height and the row height are used.
    std::wstring strBody = L"<column title=\"名稱\" width=\"-1\"/>";
    for (int i = 0; i < 40; ++i)
        strBody += i % 2 ? L"<node id=\"n\"/>" : L"<node id=\"i\"><item title=\"項\"/></node>";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.pszAttributes)));
        Open(std::wstring(c.pszAttributes) + L" down-row=\"1\"", strBody);
        EXPECT_EQ(m_pTree->GetDisplayedRows(), 40);
        // The tops strictly increase only if every row gets a positive height even though 0 or a
        // negative value was given.
        for (int i = 1; i < 40; ++i)
            EXPECT_GT(m_pTree->GetNodeAt(i)->rcRow.top, m_pTree->GetNodeAt(i - 1)->rcRow.top) << "rows do not pile up";
        // Id 40 is the last node; scrolling to it, wheeling, hovering and painting all divide by a
        // row height somewhere.
        EXPECT_TRUE(m_pTree->EnsureVisible(40));
        m_pTree->OnControlMouseScroll(TRUE, 1, CPoint(kLeft + 5, kTop + 5));
        m_pTree->OnControlMouseMove(0, CPoint(kLeft + 5, kTop + 5));
        auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0, 0, 0));
        EXPECT_TRUE(pCanvas);
    }
}

TEST_F(TreeModel, SetSubItemFillsTheItemsBeforeItAndRefusesWhatHasNoPlace)
{
    Open(L"row-height=\"24\" header-height=\"30\" img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\"",
        L"<column title=\"a\" width=\"100\"/><column title=\"b\" width=\"100\"/>");
    const UINT nId = m_pTree->InsertNode(0, Named(L"n"));
    // Setting item 1 on a node that has no items first makes an item 0, then item 1 with image
    // index 2.
    EXPECT_TRUE(m_pTree->SetSubItem(nId, 1, L"第二", CString(), TRUE, 2));
    const TreeNode* pNode = m_pTree->GetNodeInfo(nId);
    ASSERT_EQ(pNode->vecItems.size(), 2u);
    EXPECT_EQ(pNode->vecItems[0].nImageIndex, -1);
    EXPECT_TRUE(pNode->vecItems[0].strTitle.IsEmpty());
    EXPECT_TRUE(pNode->vecItems[0].bUseTitleFont) << "the filler takes the flag of the call that made it";
    EXPECT_EQ(pNode->vecItems[1].nImageWidth, 16) << "an index takes the strip's frame size";
    // Item 1 lies in the second 100-wide column, and the row now has an item, so it is 30 high.
    EXPECT_EQ(pNode->vecItems[1].rcItem, CRect(100, 0, 200, 30));
    EXPECT_EQ(pNode->rcRow.Height(), 30) << "a node with items takes the header height";
    struct Refused
    {
        UINT nId;
        int nItem;
    };
    // Each call refuses an unknown id 99, a negative item and item 2, which is past the two
    // columns.
    for (const Refused& r : { Refused { 99, 0 }, Refused { nId, -1 }, Refused { nId, 2 } }) {
        EXPECT_FALSE(m_pTree->SetSubItem(r.nId, r.nItem, L"x")) << r.nId << "," << r.nItem;
        EXPECT_FALSE(m_pTree->SetSubItemLink(r.nId, r.nItem, L"x"));
        EXPECT_FALSE(m_pTree->SetSubItemCollapse(r.nId, r.nItem));
    }
    EXPECT_TRUE(m_pTree->SetSubItemCollapse(nId, 0, PackageFile(L"collapse8.png"), 8));
    // collapse8.png is 96 pixels wide and the call says 8 frames, so one frame is 12.
    EXPECT_EQ(m_pTree->GetItemInfo(nId, 0)->nImageWidth, 12) << "one frame of the item's own strip";
    // An item past the node's items yields null rather than a record.
    EXPECT_EQ(m_pTree->GetItemInfo(nId, 5), nullptr);
}

// A collapse item with a glyph strip of its own and no "img-count" holds six frames: it is
// drawn one frame at a time as the glyph, never as one picture squeezed beside the text.
TEST_F(TreeModel, ACollapseItemsOwnStripWithoutACountHoldsSixFrames)
{
    Open(L"row-height=\"24\" header-height=\"30\"",
        L"<column title=\"a\" width=\"100\"/>"
        L"<node id=\"n\"><item collapse=\"1\" title=\"n\" image=\"dlgtest_pkg\\collapse8.png\"/></node>"
        L"<node id=\"m\"><item collapse=\"1\" title=\"m\" image=\"dlgtest_pkg\\collapse8.png\" img-count=\"8\"/></node>");
    const struct
    {
        int nIndex;
        int nCount;
        int nFrameWidth;
    } cases[] = { { 0, 6, 96 / 6 }, { 1, 8, 12 } };
    for (const auto& c : cases) {
        const TreeNode* pNode = m_pTree->GetNodeAt(c.nIndex);
        ASSERT_NE(pNode, nullptr);
        const TreeItem* pItem = m_pTree->GetItemInfo(pNode->nId, 0);
        ASSERT_NE(pItem, nullptr);
        EXPECT_TRUE(pItem->bCollapse);
        EXPECT_EQ(pItem->More().nImageCount, c.nCount) << "node " << c.nIndex;
        EXPECT_EQ(pItem->nImageWidth, c.nFrameWidth) << "node " << c.nIndex;
    }
    // A count of 0 passed to the call falls back to the same 6 frames as a missing attribute.
    m_pTree->SetSubItemCollapse(m_pTree->GetNodeAt(1)->nId, 0, PackageFile(L"collapse8.png"), 0);
    EXPECT_EQ(m_pTree->GetItemInfo(m_pTree->GetNodeAt(1)->nId, 0)->More().nImageCount, 6) << "0 given by a call";
}

TEST_F(TreeModel, AttributesAreTakenOrRefused)
{
    // An empty tree with no attributes, so each SetAttribute below starts from the defaults.
    Open(L"", L"");
    struct Case
    {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        HRESULT hr;
    };
    // Plain values return S_FALSE and pictures or fonts that load return S_OK; an empty value, a
    // missing file, an unknown skin name or font, or an unknown attribute return E_FAIL.
    const Case cases[] = {
        { L"row-height", L"24", S_FALSE }, { L"header-height", L"30", S_FALSE }, { L"left-pos", L"8", S_FALSE },
        { L"wrap", L"1", S_FALSE }, { L"down-row", L"1", S_FALSE }, { L"bk-transparent", L"0", S_FALSE },
        { L"grid-tip", L"0", S_FALSE }, { L"crtext", L"D8DEE4", S_FALSE }, { L"crrowhover", L"40,12,139,207", S_FALSE },
        { L"img-check", L"skin:IDB_CHECK", S_OK }, { L"img-toggle", L"dlgtest_pkg\\toggle6.png", S_OK },
        { L"img-collapse", L"dlgtest_pkg\\collapse8.png", S_OK }, { L"img-sep", L"dlgtest_pkg\\rowsep.png", S_OK },
        { L"img-check", L"", E_FAIL }, { L"img-sep", L"dlgtest_pkg\\missing.png", E_FAIL },
        { L"img-sep", L"skin:NO_SUCH", E_FAIL }, { L"font-title", L"f.title", S_OK }, { L"font-title", L"", E_FAIL },
        { L"font-title", L"no.such.font", E_FAIL }, { L"no-such-attribute", L"1", E_FAIL },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_pTree->SetAttribute(c.pszName, c.pszValue, FALSE), c.hr) << c.pszName << "=" << c.pszValue;
    EXPECT_EQ(m_pTree->GetRowHeight(), 24);
    // The toggle strip is 6 frames of 16 in 96 pixels, the collapse strip 8 frames of 12 in 96
    // pixels.
    EXPECT_EQ(m_pTree->GetToggleImage().sizeFrame, CSize(16, 16));
    EXPECT_EQ(m_pTree->GetCollapseImage().sizeFrame, CSize(12, 12));
    EXPECT_EQ(m_pTree->GetCheckImage().sizeFrame, CSize(16, 16));
    EXPECT_EQ(m_pTree->GetTitleFontSize(), 13);
    EXPECT_EQ(m_pTree->GetTextColor().GetValue(), 0xFFD8DEE4u);
    // The tree answers to its own class name and to that of its base.
    EXPECT_TRUE(m_pTree->IsClass(L"treectrl"));
    EXPECT_TRUE(m_pTree->IsClass(L"div"));
    EXPECT_STREQ(m_pTree->GetClassName(), L"treectrl");
    EXPECT_STREQ(m_pTree->GetBaseClassName(), L"div");
}
