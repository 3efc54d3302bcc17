// The grid's records, its loading from XML, its attributes and the operations that need no
// input: the rules as tables of cases, and the safe forms of the records.
#include "GridTestKit.h"
#include "DialogTestKit.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/CGridLoader.h"
#include "framework/windows/CDlgBase.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace GridTestKit;

namespace {

// A 400 pixel wide grid (pos 10 to 410) with five columns and two rows. The first row has six
// items against five columns, so its last item and that item's button lie beyond the columns. The
// second row gives an empty check, a bare number as its image, a transparent black text colour and
// an empty back colour.
const wchar_t kLoadXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"500\" height=\"300\" crbk=\"15191E\" wnd-drag=\"0\">"
    L" <body>"
    L"  <gridctrl name=\"grid\" pos=\"10,10,410,210\" row-height=\"24\" header-height=\"28\" scroll-width=\"8\""
    L"            img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\" img-check=\"skin:IDB_CHECK\">"
    L"   <column title=\"代號\" width=\"80\" align=\"left\" valign=\"top\" crtext=\"E53935\"/>"
    L"   <column title=\"名稱\" width=\"120\" align=\"center\" valign=\"middle\"/>"
    L"   <column title=\"成交\" width=\"\" align=\"right\" valign=\"bottom\"/>"
    L"   <column title=\"量\" width=\"30\"/>"
    L"   <column title=\"備註\" align=\"justify\"/>"
    L"   <row id=\"2330\" check=\"1\" image=\"skin:IDB_UP\" right-img=\"2\" crtext=\"E53935\" crback=\"1E242B\">"
    L"    <item title=\"2330\" font-title=\"1\"/>"
    L"    <item title=\"台積電\" content=\"半導體\"/>"
    L"    <item title=\"1085\" content=\"ignored\" link=\"詳細\" linkaction=\"link:https://www.kestrava.com.tw/q/2330\"/>"
    L"    <item title=\"A\"><textbtn name=\"cell.button\" pos=\"2,2,26,20\" title=\"買\"/></item>"
    L"    <item title=\"B\"/>"
    L"    <item title=\"beyond\"><textbtn name=\"beyond.button\" pos=\"2,2,40,20\" title=\"賣\"/></item>"
    L"   </row>"
    L"   <row id=\"2317\" check=\"\" image=\"1\" crtext=\"0,0,0,0\" crback=\"\">"
    L"    <item title=\"2317\" image=\"dlgtest_pkg\\down.png\"/>"
    L"   </row>"
    L"  </gridctrl>"
    L" </body>"
    L"</dlg>";

// Starts the framework once for the suite and builds a fresh dialog from kLoadXml for each test,
// so rows inserted or attributes changed in one test never reach the next.
class GridLoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // An ASSERT failing here stops the test before its body runs, so every test body may use
    // m_pGrid without a null check.
    void SetUp() override
    {
        m_pDialog = OpenDialog(kLoadXml);
        ASSERT_NE(m_pDialog, nullptr);
        m_pGrid = FindGrid(m_pDialog, L"grid");
        ASSERT_NE(m_pGrid, nullptr) << "\"gridctrl\" makes a grid";
    }

    // OpenDialog may have returned null when SetUp failed, so the dialog is destroyed only when it
    // exists.
    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiGridCtrl* m_pGrid { nullptr };
};

} // namespace

// Widths come from the XML, and positions run left to right from x 0. A column with an empty width
// keeps nWidth -1 and fills to the control's right edge. A column with no width that already
// starts past the edge gets 100. An alignment that is missing or not understood ("justify") reads
// as 0xFFFF.
TEST_F(GridLoad, ColumnsTakeTheirWidthsAndAlignmentsFromXml)
{
    struct Case
    {
        int nColumn;
        const wchar_t* pszTitle;
        int nWidth;
        int nLeft, nRight;
        UINT uAlign, uVAlign;
    };
    // Control width 400: the third column (no width) takes the rest from x 200; the last
    // starts beyond the edge and takes 100.
    const Case cases[] = {
        { 0, L"代號", 80, 0, 80, 0x0000, 0x0000 },
        { 1, L"名稱", 120, 80, 200, 0x4000, 0x1000 },
        { 2, L"成交", -1, 200, 400, 0x8000, 0x2000 },
        { 3, L"量", 30, 400, 430, 0xFFFF, 0xFFFF },
        { 4, L"備註", -1, 430, 530, 0xFFFF, 0xFFFF },
    };
    // Five column elements give five columns, whatever their widths.
    ASSERT_EQ(m_pGrid->GetColumnCount(), 5);
    for (const Case& c : cases) {
        const GridColumnInfo* pColumn = m_pGrid->GetColumnInfo(c.nColumn);
        ASSERT_NE(pColumn, nullptr);
        EXPECT_EQ(pColumn->strTitle, CString(c.pszTitle)) << "column " << c.nColumn;
        EXPECT_EQ(pColumn->nWidth, c.nWidth) << "column " << c.nColumn;
        EXPECT_EQ(pColumn->rcHeader.left, c.nLeft) << "column " << c.nColumn;
        EXPECT_EQ(pColumn->rcHeader.right, c.nRight) << "column " << c.nColumn;
        EXPECT_EQ(pColumn->uAlignment, c.uAlign) << "column " << c.nColumn;
        EXPECT_EQ(pColumn->uVAlignment, c.uVAlign) << "column " << c.nColumn;
    }
    // The six digit hex crtext E53935 gains a full alpha of FF.
    EXPECT_EQ(m_pGrid->GetColumnInfo(0)->clrText.GetValue(), 0xFFE53935u);
    // 80 + 120 + 200 + 30 + 100 = 530, which passes the 400 pixel control, so a horizontal scroll
    // bar appears with its range set to that total.
    EXPECT_EQ(m_pGrid->GetTotalColumnWidth(), 530);
    EXPECT_TRUE(m_pGrid->GetScrollHorizontal()->GetVisible()) << "the columns pass the control's width";
    EXPECT_EQ(m_pGrid->GetScrollHorizontal()->GetScrollMaxRange(), 530);
}

// Checks how row and item attributes map onto the records, including the empty and transparent
// forms that mean "not given".
TEST_F(GridLoad, RowsAndItemsFollowTheElementRules)
{
    ASSERT_EQ(m_pGrid->GetRowCount(), 2);
    GridRowInfo* pRow = m_pGrid->GetRowInfo(0);
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->strId, CString(L"2330"));
    EXPECT_EQ(pRow->nCheck, 1);
    EXPECT_TRUE(pRow->pImage != nullptr) << "a skin: image is the skin's file";
    // The skin's image file is read for its size; a 16 by 16 result shows the file was actually
    // loaded.
    EXPECT_EQ(pRow->sizeImage, CSize(16, 16));
    EXPECT_EQ(pRow->nRightImageIndex, 2) << "a value without a dot is a frame index";
    EXPECT_EQ(pRow->sizeRightImage, CSize(16, 16)) << "the frame size of the control's strip";
    EXPECT_TRUE(pRow->bRowColor);
    EXPECT_TRUE(pRow->bRowBackColor);
    // The row spans the control's width minus the 8 pixel scroll-width (400 - 8 = 392) and one
    // row-height of 24.
    EXPECT_EQ(pRow->rcRow, CRect(0, 0, 400 - 8, 24));
    EXPECT_EQ(pRow->vecItems.size(), 5u) << "the item beyond the last column is not stored";

    struct ItemCase
    {
        int nItem;
        const wchar_t* pszTitle;
        const wchar_t* pszContent;
        const wchar_t* pszLink;
        BOOL bTitleFont;
    };
    // Item 0 sets font-title="1", so it alone uses the title font. Item 2 carries a link, so its
    // title and content stay empty.
    const ItemCase items[] = {
        { 0, L"2330", L"", L"", TRUE },
        { 1, L"台積電", L"半導體", L"", FALSE },
        { 2, L"", L"", L"詳細", FALSE },   // a link wins: neither title nor content is kept
        { 3, L"A", L"", L"", FALSE },
    };
    for (const ItemCase& c : items) {
        const GridItemInfo* pItem = m_pGrid->GetGridItemInfo(0, c.nItem);
        ASSERT_NE(pItem, nullptr) << "item " << c.nItem;
        EXPECT_EQ(pItem->strTitle, CString(c.pszTitle)) << "item " << c.nItem;
        EXPECT_EQ(pItem->strContent, CString(c.pszContent)) << "item " << c.nItem;
        EXPECT_EQ(pItem->strLink, CString(c.pszLink)) << "item " << c.nItem;
        EXPECT_EQ(pItem->bUseTitleFont, c.bTitleFont) << "item " << c.nItem;
    }
    // An item's rectangle takes its column's x range (200 to 400 for column 2) and its row's y
    // range.
    EXPECT_EQ(m_pGrid->GetGridItemInfo(0, 2)->rcItem, CRect(200, 0, 400, 24));
    // Index 5 is past the five stored items, so there is no record. Row 5 does not exist, so its
    // text is an empty string rather than a failure.
    EXPECT_EQ(m_pGrid->GetGridItemInfo(0, 5), nullptr);
    EXPECT_EQ(m_pGrid->GetSubItemText(0, 1), CString(L"台積電"));
    EXPECT_EQ(m_pGrid->GetSubItemText(5, 1), CString());

    // The item's control belongs to the cell and to the grid, hidden until drawn in view;
    // the control of the item beyond the columns was never made.
    const GridItemInfo* pCell = m_pGrid->GetGridItemInfo(0, 3);
    // The button is reachable through the grid by name and is the same object the cell holds.
    ASSERT_EQ(pCell->vecControl.size(), 1u);
    EXPECT_EQ(m_pGrid->GetControl(CString(L"cell.button")), pCell->vecControl[0]);
    EXPECT_EQ(m_pGrid->GetControl(CString(L"beyond.button")), nullptr);

    // The second row uses empty values, a bare index and a zero ARGB colour, each of which the
    // loader treats as absent or as an index.
    GridRowInfo* pSecond = m_pGrid->GetRowInfo(1);
    EXPECT_EQ(pSecond->nCheck, -1) << "an empty check is no check box";
    EXPECT_EQ(pSecond->nImageIndex, 1);
    EXPECT_FALSE(pSecond->bRowColor) << "transparent black counts as not given";
    EXPECT_FALSE(pSecond->bRowBackColor);
    EXPECT_TRUE(m_pGrid->GetGridItemInfo(1, 0)->pImage != nullptr);
    EXPECT_EQ(m_pGrid->GetGridItemInfo(1, 0)->sizeImage, CSize(16, 16));
}

// Each case starts with nIndex at 7 so the test can see that ResolveImage always writes the index.
// A skin: name becomes that skin's file. A path passes through unchanged. Digits become a frame
// index with no file. An empty value, or an unknown skin name, yields no file and -1.
TEST_F(GridLoad, ImageValuesResolveToFilesOrFrameIndexes)
{
    struct Case
    {
        const wchar_t* pszValue;
        const wchar_t* pszFile;
        int nIndex;
    };
    const Case cases[] = {
        { L"skin:IDB_UP", L"dlgtest_pkg\\up.png", -1 },
        { L"dlgtest_pkg\\flat.png", L"dlgtest_pkg\\flat.png", -1 },
        { L"2", L"", 2 },
        { L"", L"", -1 },
        { L"skin:NO_SUCH", L"", -1 },
    };
    for (const Case& c : cases) {
        CString strFile;
        int nIndex = 7;
        CGridLoader::ResolveImage(c.pszValue, strFile, nIndex);
        EXPECT_EQ(strFile, CString(c.pszFile)) << CW2A(c.pszValue).m_psz;
        EXPECT_EQ(nIndex, c.nIndex) << CW2A(c.pszValue).m_psz;
    }
}

// Passing TRUE means the attribute is being loaded. Most taken values then return S_FALSE, while
// the alignments and single-check return S_OK. A rejected value returns E_FAIL and, for the
// alignment and font, leaves the earlier setting as it was. A row height of 0 or below is raised
// to 1. The crtext form "255,229,57,53" reads as alpha, red, green, blue, giving the same
// 0xFFE53935 as the hex form.
TEST_F(GridLoad, AttributesFollowTheirTable)
{
    struct Case
    {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        HRESULT hrLoading;
        std::function<bool(CDuiGridCtrl&)> check;
    };
    // The cases run in order on one grid, so "centre" and "f.none" pass only because the case
    // before them set the value being kept. After the failed skin:NO_SUCH, the check image is
    // empty even though an earlier case had loaded one.
    const Case cases[] = {
        { L"valign-header", L"bottom", S_OK, [](CDuiGridCtrl& g) { return g.GetHeaderVAlignment() == 0x2000; } },
        { L"valign-header", L"centre", E_FAIL, [](CDuiGridCtrl& g) { return g.GetHeaderVAlignment() == 0x2000; } },
        { L"align-header", L"right", S_OK, [](CDuiGridCtrl& g) { return g.GetHeaderAlignment() == 0x8000; } },
        { L"font-title", L"f.title", S_FALSE, [](CDuiGridCtrl& g) { return g.GetTitleFontSize() == 13; } },
        { L"font-title", L"f.none", E_FAIL, [](CDuiGridCtrl& g) { return g.GetTitleFontSize() == 13; } },
        { L"font-title", L"", E_FAIL, [](CDuiGridCtrl& g) { return g.GetTitleFontSize() == 13; } },
        { L"crtext", L"255,229,57,53", S_FALSE, [](CDuiGridCtrl& g) { return g.GetTextColor().GetValue() == 0xFFE53935u; } },
        { L"header-height", L"30", S_FALSE, [](CDuiGridCtrl& g) { return g.GetHeaderHeight() == 30; } },
        { L"row-height", L"0", S_FALSE, [](CDuiGridCtrl& g) { return g.GetRowHeight() == 1; } },
        { L"row-height", L"-5", S_FALSE, [](CDuiGridCtrl& g) { return g.GetRowHeight() == 1; } },
        { L"row-height", L"22", S_FALSE, [](CDuiGridCtrl& g) { return g.GetRowHeight() == 22; } },
        { L"page-row-size", L"10", S_FALSE, [](CDuiGridCtrl& g) { return g.GetPageSize() == 10; } },
        { L"fixed-column-count", L"1", S_FALSE, [](CDuiGridCtrl& g) { return g.GetFixedColumnCount() == 1; } },
        { L"wrap", L"true", S_FALSE, [](CDuiGridCtrl&) { return true; } },
        { L"single-check", L"1", S_OK, [](CDuiGridCtrl& g) { return g.IsSingleCheck() == TRUE; } },
        { L"img-check", L"skin:IDB_CHECK", S_FALSE, [](CDuiGridCtrl& g) { return g.GetCheckImage().sizeFrame == CSize(16, 16); } },
        { L"img-header-sort", L"dlgtest_pkg\\sort8.png", S_FALSE, [](CDuiGridCtrl& g) { return g.GetSortImage().sizeFrame == CSize(12, 12); } },
        { L"img-check", L"skin:NO_SUCH", E_FAIL, [](CDuiGridCtrl& g) { return g.GetCheckImage().pImage == nullptr; } },
        { L"img-colsep", L"", E_FAIL, [](CDuiGridCtrl&) { return true; } },
        { L"no-such-attribute", L"1", E_FAIL, [](CDuiGridCtrl&) { return true; } },
    };
    // strCase names the attribute and value in each failure message, because the loop itself gives
    // no hint which case failed.
    for (const Case& c : cases) {
        const std::string strCase = std::string(CW2A(c.pszName).m_psz) + "=" + CW2A(c.pszValue).m_psz;
        EXPECT_EQ(m_pGrid->SetAttribute(c.pszName, c.pszValue, TRUE), c.hrLoading) << strCase;
        EXPECT_TRUE(c.check(*m_pGrid)) << strCase;
    }
    // Set by code after loading, a taken value is S_OK.
    EXPECT_EQ(m_pGrid->SetAttribute(L"font-title", L"f.title", FALSE), S_OK);
    // The grid reports "gridctrl" as its class and "div" as its base, and IsClass accepts the base
    // name.
    EXPECT_EQ(m_pGrid->GetClassName(), CString(L"gridctrl"));
    EXPECT_EQ(m_pGrid->GetBaseClassName(), CString(L"div"));
    EXPECT_TRUE(m_pGrid->IsClass(L"div"));
}

// Appending with -1 after the two XML rows gives index 2. Filling column 3 of a row that has only
// column 0 first adds empty filler items for columns 1 and 2.
TEST_F(GridLoad, SetSubItemFillsCellsUpToItsColumnAndIgnoresOutOfRange)
{
    const int nRow = m_pGrid->InsertRow(-1, L"2454");
    ASSERT_EQ(nRow, 2);
    m_pGrid->SetSubItem(nRow, 0, L"2454");
    m_pGrid->SetSubItem(nRow, 3, L"聯發科", L"半導體", TRUE, 1, Gdiplus::Color(0xFF2E9E4F));
    const GridRowInfo* pRow = m_pGrid->GetRowInfo(nRow);
    ASSERT_EQ(pRow->vecItems.size(), 4u) << "two filler cells before column 3";
    for (int i = 1; i <= 2; ++i) {
        const GridItemInfo& filler = pRow->vecItems[i];
        EXPECT_TRUE(filler.strTitle.IsEmpty());
        EXPECT_EQ(filler.nImageIndex, -1);
        EXPECT_EQ(filler.clrText.GetValue(), 0u);
        EXPECT_FALSE(filler.bUseTitleFont);
    }
    // Image index 1 takes the 16 by 16 frame size of the control's strip. Column 3 runs from x 400
    // to 430. Row 2 runs from y 2 × 24 = 48 to 72.
    EXPECT_EQ(pRow->vecItems[3].sizeImage, CSize(16, 16));
    EXPECT_EQ(pRow->vecItems[3].rcItem, CRect(400, 48, 430, 72));

    // Nothing happens outside the rows and columns.
    m_pGrid->SetSubItem(nRow, 5, L"x");
    m_pGrid->SetSubItem(9, 0, L"x");
    m_pGrid->SetSubItemLink(-1, 0, L"x");
    EXPECT_EQ(m_pGrid->GetRowInfo(nRow)->vecItems.size(), 4u);
    EXPECT_EQ(m_pGrid->GetRowInfo(9), nullptr);
    EXPECT_EQ(m_pGrid->GetGridItemInfo(nRow, -1), nullptr);

    // A row inserted before others goes there; the selected rows move down with theirs.
    EXPECT_EQ(m_pGrid->InsertRow(0, L"first"), 0);
    EXPECT_EQ(m_pGrid->GetRowInfo(3)->strId, CString(L"2454"));
    EXPECT_EQ(m_pGrid->GetRowInfo(0)->strId, CString(L"first"));
}

// Five rows are appended with subitem titles B, D, A, C, B and ids built from the title and the
// loop index. i % 2 checks the rows with odd indexes, idD1 and idC3, and leaves the rest at 0.
TEST_F(GridLoad, SortingMovesWholeRecordsAndTheSelectionFollowsThem)
{
    const wchar_t* const names[] = { L"B", L"D", L"A", L"C", L"B" };
    CDuiGridCtrl& g = *m_pGrid;
    const int nBase = g.GetRowCount();
    for (int i = 0; i < 5; ++i) {
        const int nRow = g.InsertRow(-1, CString(L"id") + names[i] + CString(std::to_wstring(i).c_str()), -1,
            Gdiplus::Color(0), CString(), -1, CString(), i % 2);
        g.SetSubItem(nRow, 1, names[i]);
    }
    // Column 9 does not exist, and the range from 3 to 3 holds no row to order, so both calls
    // report failure and reorder nothing.
    EXPECT_FALSE(g.SortTextItems(9, TRUE)) << "no such column";
    EXPECT_FALSE(g.SortTextItems(1, TRUE, 3, 3)) << "an empty range";

    // The rows of the old XML (titles 台積電 and none) take part too.
    ASSERT_TRUE(g.SortTextItems(1, TRUE, nBase, -1));
    // The two B rows keep their insertion order (idB0 before idB4) in both the ascending and the
    // descending pass, so equal titles are ordered stably.
    const wchar_t* const ascending[] = { L"idA2", L"idB0", L"idB4", L"idC3", L"idD1" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.GetRowInfo(nBase + i)->strId, CString(ascending[i])) << "ascending, place " << i;
    // The check box went with its record.
    EXPECT_EQ(g.GetRowInfo(nBase + 3)->nCheck, 1) << "idC3 was checked";
    EXPECT_EQ(g.GetRowInfo(nBase)->nCheck, 0) << "idA2 was not";

    ASSERT_TRUE(g.SortTextItems(1, FALSE, nBase, -1));
    const wchar_t* const descending[] = { L"idD1", L"idC3", L"idB0", L"idB4", L"idA2" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.GetRowInfo(nBase + i)->strId, CString(descending[i])) << "descending, place " << i;

    // A custom comparison: by the row's id length then text, through SortItems.
    ASSERT_TRUE(g.SortItems([](const GridItemInfo* a, const GridItemInfo* b) {
        const CString sa = a ? a->strTitle : CString();
        const CString sb = b ? b->strTitle : CString();
        return -sa.Compare(sb);
    }, 1, TRUE, nBase, -1));
    EXPECT_EQ(g.GetRowInfo(nBase)->strId, CString(L"idD1"));
    EXPECT_EQ(g.GetSubItemText(nBase + 4, 1), CString(L"A"));
}

// The row's image and the cell's image are owned through shared pointers. A raw pointer and a
// weak_ptr are kept to show that the same objects survive copies and moves of the records.
TEST_F(GridLoad, OwnImagesAreSharedByRecordCopiesAndReleasedWhenReplaced)
{
    CDuiGridCtrl& g = *m_pGrid;
    const int nRow = g.InsertRow(0, L"img", -1, Gdiplus::Color(0), PackageFile(L"flat.png"));
    g.SetSubItem(nRow, 0, L"x", CString(), FALSE, -1, Gdiplus::Color(0), PackageFile(L"up.png"));
    Gdiplus::Image* pRowImage = g.GetRowInfo(nRow)->pImage.get();
    std::weak_ptr<Gdiplus::Image> cellImage = g.GetGridItemInfo(nRow, 0)->pImage;
    ASSERT_NE(pRowImage, nullptr);
    ASSERT_FALSE(cellImage.expired());

    // The row list grows (its records are copied or moved) and is sorted: the images stay.
    for (int i = 0; i < 200; ++i)
        g.InsertRow(0, L"filler");
    const int nMoved = 200;
    ASSERT_EQ(g.GetRowInfo(nMoved)->strId, CString(L"img"));
    EXPECT_EQ(g.GetRowInfo(nMoved)->pImage.get(), pRowImage);
    EXPECT_EQ(g.GetRowInfo(nMoved)->pImage->GetWidth(), 16u) << "the image is still alive";
    ASSERT_TRUE(g.SortTextItems(0, FALSE));
    EXPECT_FALSE(cellImage.expired());

    // The cell gives its image up: the image goes.
    int nNow = -1;
    for (int r = 0; r < g.GetRowCount() && nNow < 0; ++r) {
        if (g.GetRowInfo(r)->strId == L"img")
            nNow = r;
    }
    ASSERT_GE(nNow, 0);
    // Replacing the cell without an image drops the last owner of up.png, so the weak_ptr expiring
    // shows no copy of the record still holds it.
    g.SetSubItem(nNow, 0, L"y");
    EXPECT_TRUE(cellImage.expired()) << "a replaced own image is released";
}

TEST_F(GridLoad, LinkActionsFromDataOpenOnlyWebAddresses)
{
    CDuiGridCtrl& g = *m_pGrid;
    const int nRow = g.InsertRow(-1, L"data");
    g.SetSubItemLink(nRow, 0, L"網頁", L"link:https://www.kestrava.com.tw/data");
    g.SetSubItemLink(nRow, 1, L"執行", L"run:calc.exe");
    g.SetSubItemLink(nRow, 2, L"本機", L"link:file:///c:/windows/notepad.exe");
    const int nBefore = ShellCalls();

    // The dialog hands a row press back to the grid (code 1 with its own id).
    g.OnControlMessage(g.GetID(), CDuiGridCtrl::kNotifyRowDown, nRow, 1);
    g.OnControlMessage(g.GetID(), CDuiGridCtrl::kNotifyRowDown, nRow, 2);
    // Actions run as queued tasks, so they are drained before the count is compared.
    ASSERT_TRUE(DrainActionTasks());
    EXPECT_EQ(ShellCalls(), nBefore) << "neither a command nor a local file runs from data";

    g.OnControlMessage(g.GetID(), CDuiGridCtrl::kNotifyRowDown, nRow, 0);
    ASSERT_TRUE(DrainActionTasks());
    EXPECT_EQ(ShellCalls(), nBefore + 1);
    // The link: prefix is removed and only the address is handed to the shell.
    EXPECT_EQ(LastShellFile(), CString(L"https://www.kestrava.com.tw/data"));

    // The skin's own action keeps its meaning.
    g.OnControlMessage(g.GetID(), CDuiGridCtrl::kNotifyRowDown, 0, 2);
    ASSERT_TRUE(DrainActionTasks());
    EXPECT_EQ(ShellCalls(), nBefore + 2);
    EXPECT_EQ(LastShellFile(), CString(L"https://www.kestrava.com.tw/q/2330"));
}

// A row height of 0 becomes 1. After CalcRowsPos, a full paint into an off-screen canvas must
// compute the visible rows without dividing by the row height.
TEST_F(GridLoad, PaintingWithRowHeightZeroNeverDividesByZero)
{
    CDuiGridCtrl& g = *m_pGrid;
    g.SetAttribute(L"row-height", L"0", FALSE);
    g.CalcRowsPos();
    EXPECT_EQ(g.GetRowHeight(), 1);
    CRect rcClient;
    m_pDialog->GetClientRect(&rcClient);
    DialogTestKit::Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(0, 0, 0));
    g.SetUpdate(FALSE);
    m_pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    // With two rows of height 1, both fit, so the view runs from row 0 to row 1 and row 1 can be
    // made visible.
    EXPECT_EQ(g.GetFirstViewRow(), 0);
    EXPECT_EQ(g.GetLastViewRow(), 1);
    EXPECT_TRUE(g.EnsureVisible(1, TRUE));
}

// sort-click lets a header release choose the sort column. A point at header height + 5 lies
// inside the first row, so it must not sort.
TEST_F(GridLoad, OnlyTheHeaderStripSortsSoAPressOnTheFirstRowNeverDoes)
{
    CDuiGridCtrl& g = *m_pGrid;
    g.SetAttribute(L"sort-click", L"1", FALSE);
    const CRect rc = g.GetRect();
    // The first row lies within a row height of the top; a release there is no header click.
    const CPoint ptFirstRow(rc.left + 100, rc.top + g.GetHeaderHeight() + 5);
    g.OnControlLButtonUp(0, ptFirstRow);
    EXPECT_EQ(g.GetSortColumn(), -1);
    // With a header height of 0 there is no header strip, so even a point 5 pixels from the top
    // counts as a row.
    g.SetAttribute(L"header-height", L"0", FALSE);
    g.OnControlLButtonUp(0, CPoint(rc.left + 100, rc.top + 5));
    EXPECT_EQ(g.GetSortColumn(), -1) << "a grid without a header never sorts by a click";
    g.SetAttribute(L"header-height", L"28", FALSE);
    // Restoring the 28 pixel header puts y + 5 inside it. x + 100 falls within column 1 (80 to
    // 200), so column 1 becomes the sort column.
    g.OnControlLButtonUp(0, CPoint(rc.left + 100, rc.top + 5));
    EXPECT_EQ(g.GetSortColumn(), 1) << "the header's title sorts";
}

// A grid, a list and a tree read their rows, columns and nodes themselves: none of those is
// offered to the control factory (which logged an error line for each, a line per row of a
// large table), while an element that is no part of theirs still is.
namespace {

// A function-local static, so the recorder callback and the test share one list. It outlives each
// test, which is why the test clears it before loading.
std::vector<std::wstring>& OfferedTags()
{
    static std::vector<std::wstring> tags;
    return tags;
}

// The tag under which the recording factory is added to the system.
LPCTSTR RecorderTag()
{
    return L"offered.tags.recorder";
}

// Records every tag the system offers and returns nullptr, so the factory never creates a control.
// A null tag is recorded as an empty string.
CControlBase* RecordOffer(LPCTSTR lpszTag, HWND, CDuiObject*)
{
    OfferedTags().push_back(lpszTag ? lpszTag : L"");
    return nullptr;
}

} // namespace

// Fifty rows go into both the grid and the list, and nested nodes go into the tree. Only the
// unknown <nosuchgridpart/> should reach the factory, while the grid still reads all fifty rows
// itself.
TEST_F(GridLoad, RowsColumnsAndNodesAreNoControlsAndAreNeverOfferedToTheFactory)
{
    DuiSystem::Instance()->AddControlFactory(new DuiControlFactory { RecorderTag, RecordOffer, nullptr });
    OfferedTags().clear();
    std::wstring strRows;
    for (int r = 0; r < 50; ++r)
        strRows += L"<row id=\"r" + std::to_wstring(r) + L"\" title=\"t\"><item title=\"x\"/></row>";
    const std::wstring strXml =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"500\" height=\"300\"><body>"
        L"<gridctrl name=\"g\" pos=\"0,0,200,100\"><column title=\"a\"/>" + strRows + L"<nosuchgridpart/></gridctrl>"
        L"<listctrl name=\"l\" pos=\"0,100,200,200\">" + strRows + L"</listctrl>"
        L"<treectrl name=\"t\" pos=\"200,0,400,200\"><column title=\"a\"/>"
        L"<node id=\"n1\"><item title=\"a\"/><node id=\"n2\"><item title=\"b\"/></node></node></treectrl>"
        L"</body></dlg>";
    CDlgBase* pDialog = OpenDialog(strXml.c_str());
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(FindGrid(pDialog, L"g")->GetRowCount(), 50) << "the rows are still read";
    DestroyDialog(pDialog);
    // The recorded list must be exactly one tag long, which shows that no row, column, item or
    // node was offered.
    EXPECT_EQ(OfferedTags(), std::vector<std::wstring> { L"nosuchgridpart" });
}
