// The tree under the display: real mouse and keys on a shown dialog. Opening and closing
// nodes by their glyph, a double click and the keys; hover and selection; check boxes hit
// where they are drawn; link actions from the skin and from data; the wheel and the thumb;
// bringing a deep node into view; and a picture of a full tree saved for a person to see.
#include "GridTestKit.h"
#include "TreeTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <string>

using namespace GridTestKit;
using namespace TreeTestKit;
using DialogTestKit::Click;
using DialogTestKit::ClickAt;
using DialogTestKit::MoveTo;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;
typedef NotifyRecorder::Notification Code;

namespace {

const int kRow = 24;

// Ids in order: 1 市場 > 2 上市 (no items) > 3 半導體 (closed) > 4 台積電, 5 聯發科; 6 上櫃;
// 7 自選 (a top-level leaf with a check box and a link from the skin); then the plain
// top-level rows 8 onwards, the last of which (id 8 + nExtra - 1) holds a closed chain of
// three levels below it.
std::wstring Body(int nExtra)
{
    std::wstring body =
        L"<column title=\"名稱\" width=\"220\"/><column title=\"連結\" width=\"-1\"/>"
        L"<node id=\"市場\"><item title=\"市場\"/>"
        L" <node id=\"上市\" image=\"0\">"
        L"  <node id=\"半導體\" collapse=\"1\"><item title=\"半導體\"/>"
        L"   <node id=\"台積電\" check=\"0\"><item title=\"台積電\"/><item link=\"走勢\" linkaction=\"link:https://www.kestrava.com.tw/chart/2330\"/></node>"
        L"   <node id=\"聯發科\"><item title=\"聯發科\"/></node>"
        L"  </node>"
        L" </node>"
        L" <node id=\"上櫃\"><item title=\"上櫃\"/></node>"
        L"</node>"
        L"<node id=\"自選\" check=\"0\"><item title=\"自選\"/><item link=\"設定\" linkaction=\"run:admin@C:\\tools\\watch.exe\"/></node>";
    for (int i = 0; i < nExtra; ++i) {
        const std::wstring strName = L"行" + std::to_wstring(i);
        body += L"<node id=\"" + strName + L"\"><item title=\"" + strName + L"\"/>";
        if (i == nExtra - 1)
            body += L"<node id=\"深1\" collapse=\"1\"><item title=\"深1\"/><node id=\"深2\" collapse=\"1\"><item title=\"深2\"/>"
                    L"<node id=\"深3\"><item title=\"深3\"/></node></node></node>";
        body += L"</node>";
    }
    return body;
}

class TreeDisplay : public ::testing::Test
{
protected:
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

    void Open(const std::wstring& strAttributes, int nExtra)
    {
        m_pDialog = OpenDialog(TreeDialogXml(L"row-height=\"24\" header-height=\"24\" img-toggle=\"dlgtest_pkg\\toggle6.png\" "
                                             L"img-check=\"skin:IDB_CHECK\" img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\" "
                                             L"bk-transparent=\"0\" crtext=\"D8DEE4\" valign=\"middle\" "
                + strAttributes,
            Body(nExtra)).c_str());
        ASSERT_NE(m_pDialog, nullptr);
        m_pTree = FindTree(m_pDialog);
        ASSERT_NE(m_pTree, nullptr);
        m_pTree->RegisterHandler(&m_recorder);
        WaitPainted();
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    void WaitPainted()
    {
        HWND hWnd = Dialog();
        PumpUntil([hWnd] { return !::GetUpdateRect(hWnd, nullptr, FALSE); }, 2000);
    }

    // A point in the band of a node's row, x from the tree's left edge.
    CPoint RowPoint(UINT nId, int x)
    {
        const TreeNode* pNode = m_pTree->GetNodeInfo(nId);
        return CPoint(kLeft + x, kTop + pNode->rcRow.top + kRow / 2 - m_pTree->GetVirtualTopOffset());
    }

    CPoint GlyphPoint(UINT nId) { return RowPoint(nId, m_pTree->GetNodeLevel(nId) * kToggle + kToggle / 2); }

    BOOL IsHidden(UINT nId) { return m_pTree->GetNodeInfo(nId)->bHide; }

    void DoubleClick(CPoint pt)
    {
        MoveTo(Dialog(), pt);
        Pump(::GetDoubleClickTime() + 50);   // no earlier click pairs with this one
        for (int i = 0; i < 2; ++i) {
            TestInput::Button(MOUSEEVENTF_LEFTDOWN);
            TestInput::Button(MOUSEEVENTF_LEFTUP);
        }
        PumpUntil([this] {
            for (const Code& c : m_recorder.GridCodes()) {
                if (c.uMsg == CDuiTreeCtrl::kNotifyNodeDblClick)
                    return true;
            }
            return false;
        }, 2000);
        WaitPainted();
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiTreeCtrl* m_pTree { nullptr };
    NotifyRecorder m_recorder;
};

} // namespace

TEST_F(TreeDisplay, NodesOpenAndCloseByTheirGlyphADoubleClickAndTheKeys)
{
    Open(L"down-row=\"1\"", 3);
    ASSERT_TRUE(IsHidden(4));

    // The glyph: a press and release on it opens the node, another closes it; no code is sent.
    ClickAt(Dialog(), GlyphPoint(3));
    EXPECT_FALSE(IsHidden(4));
    EXPECT_FALSE(IsHidden(5));
    ClickAt(Dialog(), GlyphPoint(3));
    EXPECT_TRUE(IsHidden(4));
    EXPECT_TRUE(m_recorder.GridCodes().empty());

    // A double click on a row beside its glyph and items reports it and opens or closes it.
    DoubleClick(RowPoint(2, 200));
    EXPECT_TRUE(IsHidden(3)) << "上市 closed";
    EXPECT_EQ(m_recorder.GridCodes().back(), (Code { CDuiTreeCtrl::kNotifyNodeDblClick, 2, static_cast<LPARAM>(-1) }));
    m_recorder.Clear();
    DoubleClick(RowPoint(2, 200));
    EXPECT_FALSE(IsHidden(3)) << "上市 open again";

    // The keys: a press on 上市 (a row without items) makes it current; Down moves onto
    // 半導體, Right opens it, Left closes it, and Down onto its hidden child opens the way.
    Pump(::GetDoubleClickTime() + 50);
    ClickAt(Dialog(), RowPoint(2, 200));
    ASSERT_EQ(m_pTree->GetCurrentRow(), 1);
    DialogTestKit::PressKeys({ VK_DOWN });
    EXPECT_EQ(m_pTree->GetCurrentRow(), 2);
    DialogTestKit::PressKeys({ VK_RIGHT });
    EXPECT_FALSE(IsHidden(4));
    DialogTestKit::PressKeys({ VK_LEFT });
    EXPECT_TRUE(IsHidden(4));
    DialogTestKit::PressKeys({ VK_DOWN });
    EXPECT_EQ(m_pTree->GetCurrentRow(), 3);
    EXPECT_FALSE(IsHidden(4)) << "the current row is never left inside a closed node";
    // Up on the first row and Down on the last change nothing.
    for (int i = 0; i < 5; ++i)
        TestInput::PressKey(VK_UP);
    PumpUntil([this] { return m_pTree->GetCurrentRow() == 0; }, 2000);
    DialogTestKit::PressKeys({ VK_UP });
    EXPECT_EQ(m_pTree->GetCurrentRow(), 0);
}

TEST_F(TreeDisplay, HoverFollowsTheMouseAndPressesSelectAndReport)
{
    Open(L"down-row=\"1\"", 3);
    MoveTo(Dialog(), RowPoint(7, 100));
    EXPECT_EQ(m_pTree->GetHoverRow(), 6);
    EXPECT_EQ(m_pTree->GetNodeInfo(7)->nHoverItem, 0);
    MoveTo(Dialog(), RowPoint(7, 300));
    EXPECT_EQ(m_pTree->GetNodeInfo(7)->nHoverItem, 1);
    MoveTo(Dialog(), CPoint(kLeft + 100, 325));
    EXPECT_EQ(m_pTree->GetHoverRow(), -1) << "outside the control";

    // A press on a row with items leaves the selection: the release opens or closes it.
    ClickAt(Dialog(), RowPoint(1, 100));
    EXPECT_EQ(m_pTree->GetCurrentRow(), -1);
    EXPECT_TRUE(IsHidden(2)) << "a click on 市場's item closed it";
    EXPECT_TRUE(m_recorder.GridCodes().empty());
    ClickAt(Dialog(), RowPoint(1, 100));
    EXPECT_FALSE(IsHidden(2));

    // A press on a row without items selects it and reports item -1; the right button too.
    ClickAt(Dialog(), RowPoint(2, 200));
    EXPECT_EQ(m_pTree->GetCurrentRow(), 1);
    EXPECT_EQ(m_pTree->GetHoverRow(), -1) << "the current row is never the hover row";
    MoveTo(Dialog(), RowPoint(2, 210));
    EXPECT_EQ(m_pTree->GetHoverRow(), -1);
    EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 1, 2, -1 } }));
}

TEST_F(TreeDisplay, CheckBoxesAreHitWhereTheyAreDrawn)
{
    Open(L"", 3);
    struct Case
    {
        UINT nId;     // a top-level leaf, and a leaf three levels down
    };
    m_pTree->ExpandNode(4, TRUE);
    WaitPainted();
    for (const Case& c : { Case { 7 }, Case { 4 } }) {
        SCOPED_TRACE(c.nId);
        const TreeNode* pNode = m_pTree->GetNodeInfo(c.nId);
        // The box is drawn after the row's toggle slot (a top-level leaf has one too).
        const int nLevel = m_pTree->GetNodeLevel(c.nId);
        const int xBox = (nLevel == 0 ? kToggle : nLevel * kToggle) + kCheck / 2;
        const CPoint ptBox(kLeft + xBox, kTop + pNode->rcCheck.top + kCheck / 2 - m_pTree->GetVirtualTopOffset());
        m_recorder.Clear();
        ClickAt(Dialog(), ptBox);
        EXPECT_EQ(m_recorder.GridCodes(), (std::vector<Code> { { 4, c.nId, 1 } }));
        WaitPainted();
        auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0, 0, 0));
        ASSERT_TRUE(pCanvas);
        EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(ptBox.x, ptBox.y), RGB(0x0C, 0x8B, 0xCF)))
            << "the checked box is drawn under the click: " << DialogTestKit::Describe(pCanvas->Pixel(ptBox.x, ptBox.y));
        ClickAt(Dialog(), ptBox);
        EXPECT_EQ(m_recorder.GridCodes().back(), (Code { 4, c.nId, 0 }));
        EXPECT_EQ(m_pTree->GetNodeInfo(c.nId)->nCheck, 0);
    }
}

TEST_F(TreeDisplay, LinksFromTheSkinKeepTheirActionAndLinksFromDataOnlyOpenWebAddresses)
{
    Open(L"down-row=\"1\"", 3);
    m_pTree->ExpandNode(4, TRUE);
    m_pTree->SetSubItemLink(5, 1, L"資料", L"run:admin@C:\\tools\\watch.exe");
    m_pTree->SetSubItemLink(6, 1, L"網址", L"link:https://www.kestrava.com.tw/otc");
    WaitPainted();
    struct Case
    {
        UINT nId;
        const wchar_t* pszOpened;   // null: refused
    };
    const Case cases[] = {
        { 4, L"https://www.kestrava.com.tw/chart/2330" },   // from the skin
        { 5, nullptr },                                      // from data, not a web address
        { 6, L"https://www.kestrava.com.tw/otc" },          // from data, a web address
        { 7, L"watch.exe" },                                // from the skin, run as it says
    };
    // A link runs on a press on the current row: 上市 is selected by a press, the keys walk on.
    ClickAt(Dialog(), RowPoint(2, 200));
    ASSERT_EQ(m_pTree->GetCurrentRow(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        while (m_pTree->GetCurrentRow() < m_pTree->GetNodeIndex(c.nId)) {
            const int nBefore = m_pTree->GetCurrentRow();
            TestInput::PressKey(VK_DOWN);
            PumpUntil([&] { return m_pTree->GetCurrentRow() != nBefore; }, 2000);
        }
        WaitPainted();
        m_recorder.Clear();
        const int nCalls = ShellCalls();
        ClickAt(Dialog(), RowPoint(c.nId, 300));
        ASSERT_FALSE(m_recorder.GridCodes().empty());
        EXPECT_EQ(m_recorder.GridCodes().front(), (Code { 1, c.nId, 1 }));
        ASSERT_TRUE(DrainActionTasks());
        if (c.pszOpened) {
            EXPECT_EQ(ShellCalls(), nCalls + 1);
            EXPECT_GE(LastShellFile().Find(c.pszOpened), 0) << static_cast<LPSTR>(CW2A(LastShellFile().GetString()));
        } else {
            EXPECT_EQ(ShellCalls(), nCalls);
        }
    }
}

TEST_F(TreeDisplay, TheWheelAndTheThumbScrollAndADeepNodeIsBroughtIntoView)
{
    Open(L"", 30);
    EXPECT_TRUE(m_pTree->GetScrollVertical()->GetVisible());
    MoveTo(Dialog(), RowPoint(7, 100));
    DialogTestKit::Wheel(-WHEEL_DELTA * 3);
    PumpUntil([this] { return m_pTree->GetScrollVertical()->GetScrollCurrentPos() > 0; }, 2000);
    WaitPainted();
    EXPECT_EQ(m_pTree->GetScrollVertical()->GetScrollCurrentPos(), 3 * kRow);
    EXPECT_GT(m_pTree->GetFirstViewRow(), 0);

    const CRect rcThumb = m_pTree->GetScrollVertical()->GetThumbRect();
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), rcThumb.CenterPoint() + CPoint(0, 100));
    WaitPainted();
    EXPECT_GT(m_pTree->GetFirstViewRow(), 10) << "the thumb dragged down shows later rows";

    // Back at the top, the deepest node, two closed levels down at the end, is opened and
    // scrolled to; a click on its row reaches it.
    m_pTree->GetScrollVertical()->SetScrollCurrentPos(0);
    m_pTree->UpdateControl(TRUE);
    WaitPainted();
    const UINT nDeep = static_cast<UINT>(m_pTree->GetNodeCount());
    ASSERT_TRUE(IsHidden(nDeep));
    EXPECT_TRUE(m_pTree->EnsureVisible(nDeep));
    WaitPainted();
    EXPECT_FALSE(IsHidden(nDeep));
    const TreeNode* pDeep = m_pTree->GetNodeInfo(nDeep);
    EXPECT_GE(pDeep->rcRow.top, m_pTree->GetVirtualTopOffset());
    EXPECT_LE(pDeep->rcRow.bottom, m_pTree->GetVirtualTopOffset() + 300);
    MoveTo(Dialog(), RowPoint(nDeep, 200));
    EXPECT_EQ(m_pTree->GetHoverRow(), m_pTree->GetNodeIndex(nDeep));

    // A tree whose rows all fit leaves the wheel alone.
    DestroyDialog(m_pDialog);
    m_pDialog = nullptr;
    Open(L"", 1);
    EXPECT_FALSE(m_pTree->OnControlMouseScroll(TRUE, 1, RowPoint(1, 10)));
    EXPECT_EQ(m_pTree->GetScrollVertical()->GetScrollCurrentPos(), 0);
}

TEST_F(TreeDisplay, AFullTreeIsWrittenToAPng)
{
    m_pDialog = OpenDialog(TreeDialogXml(
        L"row-height=\"26\" header-height=\"34\" img-toggle=\"dlgtest_pkg\\toggle6.png\" img-check=\"skin:IDB_CHECK\" "
        L"img-collapse=\"dlgtest_pkg\\collapse8.png\" img-sep=\"dlgtest_pkg\\rowsep.png\" img-count=\"3\" "
        L"image=\"dlgtest_pkg\\strip3.png\" bk-transparent=\"0\" crtext=\"D8DEE4\" crtitle=\"F2C94C\" crhover=\"FFFFFF\" "
        L"crpush=\"4FC3F7\" crrowhover=\"40,12,139,207\" crrowcurrent=\"90,12,139,207\" font-title=\"f.title\" down-row=\"1\"",
        L"<column title=\"名稱\" width=\"190\"/><column title=\"價\" width=\"90\"/><column title=\"\" width=\"-1\"/>"
        L"<node id=\"市場\" image=\"dlgtest_pkg\\up.png\"><item title=\"台灣市場\" font-title=\"1\"/><item collapse=\"1\"/>"
        L" <node id=\"上市\" check=\"1\" image=\"1\"><item title=\"上市\" content=\"集中市場\"/><item title=\"17,325\"/>"
        L"  <node id=\"半導體\" check=\"0\" crback=\"1E242B\"><item title=\"半導體類股\"/><item link=\"詳細\" linkaction=\"link:https://www.kestrava.com.tw\"/>"
        L"   <node id=\"台積電\" check=\"1\" right-img=\"dlgtest_pkg\\down.png\"><item title=\"台積電 2330 晶圓代工龍頭\"/><item title=\"1,085\" crtext=\"E53935\"/>"
        L"    <item title=\"\"><textbtn name=\"buy\" pos=\"2,3,52,-3\" title=\"買進\"/></item></node>"
        L"   <node id=\"聯發科\" check=\"0\" image=\"2\"><item title=\"聯發科\"/><item title=\"1,240\"/></node>"
        L"  </node>"
        L" </node>"
        L" <node id=\"上櫃\" collapse=\"1\"><item title=\"上櫃\"/><item collapse=\"1\"/><node id=\"x\"><item title=\"x\"/></node></node>"
        L"</node>"
        L"<node id=\"自選\" check=\"0\"><item title=\"自選股\" font-title=\"1\"/><item link=\"編輯\" linkaction=\"link:https://www.kestrava.com.tw\"/></node>")
                               .c_str());
    ASSERT_NE(m_pDialog, nullptr);
    m_pTree = FindTree(m_pDialog);
    ASSERT_NE(m_pTree, nullptr);
    WaitPainted();
    EXPECT_EQ(m_pTree->GetNodeLevel(4), 3) << "four levels";
    // Rows with items are selected by the keys: 上市 becomes the current row.
    m_pDialog->SetFocusControl(m_pTree);
    m_pTree->OnControlKeyDown(VK_DOWN, 1, 0);
    m_pTree->OnControlKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(m_pTree->GetCurrentRow(), 1);
    MoveTo(Dialog(), RowPoint(5, 100));
    WaitPainted();
    CControlBase* pButton = m_pDialog->GetControl(CString(L"buy"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(pButton->GetVisible()) << "the hosted control of a row in view is shown";
    EXPECT_TRUE(m_pTree->GetItemInfo(4, 0)->bNeedTitleTip) << "the long name is cut";
    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(0x15, 0x19, 0x1E));
    ASSERT_TRUE(pCanvas);
    // The current row (上市) lies under the stronger blue, the hover row (聯發科) under the
    // lighter one, a plain row (市場) under none: sampled in the empty last column.
    const auto fillOf = [&](UINT nId) {
        const TreeNode* pNode = m_pTree->GetNodeInfo(nId);
        return pCanvas->Pixel(kLeft + 320, kTop + pNode->rcRow.top + 3 - m_pTree->GetVirtualTopOffset());
    };
    const COLORREF crCurrent = fillOf(2), crHover = fillOf(5), crPlain = fillOf(1);
    EXPECT_GT(GetBValue(crCurrent), GetBValue(crHover) + 10) << DialogTestKit::Describe(crCurrent) << " "
                                                           << DialogTestKit::Describe(crHover);
    EXPECT_GT(GetBValue(crHover), GetBValue(crPlain) + 10) << DialogTestKit::Describe(crHover) << " "
                                                         << DialogTestKit::Describe(crPlain);
    pCanvas->SaveScreenshot(L"tree_control.png");
}
