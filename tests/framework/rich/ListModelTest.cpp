// The list's rows, its loading from XML, its attributes and the operations that need no
// real input: the rules as tables of cases, and the safe forms of the rows (images a copy
// owns, actions that come from data, a row height of 0).
#include "ListTestKit.h"
#include "DialogTestKit.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>

using namespace GridTestKit;
using namespace ListTestKit;

namespace {

// Four rows and one button, in the order the tests index them. "full" sets every row attribute.
// "bare" sets none. "skin" names its picture by a skin name, gives the right picture as a strip
// index, and gives a four-part colour of zeros. "lost" has an empty check and a file that does not
// exist. The trailing textbtn is not a "row", so it becomes one of the list's controls and not a
// fifth row.
const wchar_t kRows[] =
    L"<row id=\"full\" title=\"台積電 法說會\" content=\"第三季營收創新高\" time=\"09:30\" check=\"1\" image=\"1\""
    L" right-img=\"dlgtest_pkg\\up.png\" crtext=\"E53935\" crback=\"20,30,40\" link1=\"買進\""
    L" linkaction1=\"run:admin@dlgtest_pkg\\order.exe\" link2=\"走勢\" linkaction2=\"link:https://www.kestrava.com.tw/q/2330\"/>"
    L"<row id=\"bare\"/>"
    L"<row id=\"skin\" check=\"0\" image=\"skin:IDB_UP\" right-img=\"2\" crtext=\"0,0,0,0\"/>"
    L"<row id=\"lost\" check=\"\" image=\"dlgtest_pkg\\missing.png\"/>"
    L"<textbtn name=\"list.button\" pos=\"2,2,40,20\" title=\"更多\"/>";

// Adds one helper to the shared list fixture: pressing a row's link and counting the shell calls
// that the press causes.
class ListModel : public ListTest
{
protected:
    // A link of a row pressed through the list's own notification, then the tasks run.
    int PressLinkAndCountShellCalls(int nRow, int nLink)
    {
        // The count is taken before the press and subtracted after it. Shell calls made by earlier
        // cases in the same test therefore never add to this case's result.
        const int nBefore = ShellCalls();
        // The row-down notification carries the row in wParam and the link in lParam. The link
        // value 0 is the first link and 1 the second, as the link cases use them; -1 is a press
        // beside every link.
        m_pList->OnControlMessage(m_pList->GetID(), CDuiListCtrl::kNotifyRowDown, nRow, nLink);
        // A link's action runs as a queued task, so the shell is reached only once the tasks are
        // drained. The helper expects the drain to succeed.
        EXPECT_TRUE(DrainActionTasks());
        return ShellCalls() - nBefore;
    }
};

} // namespace

TEST_F(ListModel, RowElementsLoadEveryAttribute)
{
    // No extra list attributes; the rows are kRows, so the row indexes below follow its order.
    Open(L"", kRows);
    ASSERT_EQ(m_pList->GetItemCount(), 4) << "only \"row\" elements are rows";
    EXPECT_NE(m_pDialog->GetControl(CString(L"list.button")), nullptr) << "other children are the list's controls";
    // One row with content ("full") is enough to make the whole list two-line.
    EXPECT_FALSE(m_pList->IsSingleLine()) << "a row with content makes the list two-line";

    // Each case pairs a row id with the checks for that row. SCOPED_TRACE labels any failure with
    // the id.
    struct Case
    {
        const wchar_t* pszId;
        std::function<void(const ListRowInfo&)> check;
    };
    const Case cases[] = {
        { L"full", [](const ListRowInfo& row) {
             EXPECT_EQ(row.strTitle, CString(L"台積電 法說會"));
             EXPECT_EQ(row.strContent, CString(L"第三季營收創新高"));
             EXPECT_EQ(row.strTime, CString(L"09:30"));
             EXPECT_EQ(row.nCheck, 1);
             EXPECT_EQ(row.nImageIndex, 1);
             // image="1" is an index into the list's strip of three icons, so the row keeps no
             // picture of its own. Its size is the strip's frame.
             EXPECT_FALSE(row.pImage) << "an index draws a frame of the strip";
             EXPECT_EQ(row.sizeImage, CSize(16, 16)) << "the strip's frame size";
             ASSERT_TRUE(row.pRightImage);
             EXPECT_EQ(row.sizeRightImage, CSize(16, 16));
             EXPECT_TRUE(row.bRowColor);
             // A six-digit colour is read as hex RGB with full alpha: E53935 becomes 0xFFE53935.
             EXPECT_EQ(row.clrText.GetValue(), 0xFFE53935u);
             EXPECT_TRUE(row.bRowBackColor);
             // A comma colour is read as decimal: 20,30,40 gives 0x14, 0x1E, 0x28, which with full
             // alpha is 0xFF141E28.
             EXPECT_EQ(row.clrBack.GetValue(), 0xFF141E28u);
             EXPECT_EQ(row.strLink1, CString(L"買進"));
             EXPECT_EQ(row.strLinkAction2, CString(L"link:https://www.kestrava.com.tw/q/2330"));
             // These rows come from the skin XML, so their actions are marked as skin actions. The
             // link test relies on this flag to let a run: action through.
             EXPECT_TRUE(row.bSkinActions);
         } },
        { L"bare", [](const ListRowInfo& row) {
             // -1 is the "absent" value for the check, both picture indexes and the hovered link.
             // It is not a valid index.
             EXPECT_EQ(row.nCheck, -1);
             EXPECT_EQ(row.nImageIndex, -1);
             EXPECT_EQ(row.nRightImageIndex, -1);
             EXPECT_EQ(row.sizeImage, CSize(0, 0));
             EXPECT_FALSE(row.bRowColor);
             EXPECT_FALSE(row.bRowBackColor);
             EXPECT_EQ(row.nHoverLink, -1);
         } },
        { L"skin", [](const ListRowInfo& row) {
             EXPECT_EQ(row.nCheck, 0);
             // image="skin:IDB_UP" loads a picture the row owns, sized by that picture (16 x 16),
             // rather than a strip frame.
             ASSERT_TRUE(row.pImage) << "a skin name stands for its file";
             EXPECT_EQ(row.sizeImage, CSize(16, 16));
             EXPECT_EQ(row.nRightImageIndex, 2);
             // crtext="0,0,0,0" parses as four parts that are all zero, which the row treats as no
             // colour at all.
             EXPECT_FALSE(row.bRowColor) << "a colour of 0 is no colour";
         } },
        { L"lost", [](const ListRowInfo& row) {
             EXPECT_EQ(row.nCheck, -1) << "an empty check is no check box";
             EXPECT_FALSE(row.pImage);
             EXPECT_EQ(row.nImageIndex, -1);
             // A file that fails to load leaves both the picture and its size empty, with the
             // index still -1. The row is kept.
             EXPECT_EQ(row.sizeImage, CSize(0, 0)) << "a file that does not load gives no picture";
         } },
    };
    // Rows are checked by position, so case i must match the i-th row element of kRows.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(CW2A(cases[i].pszId).m_psz);
        const ListRowInfo* pRow = m_pList->GetItemInfo(i);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->strId, CString(cases[i].pszId));
        // Every row here is 50 pixels high and as wide as the list minus the 8-pixel scroll bar.
        // For row 2 ("skin") that gives (0, 100, 392, 150).
        EXPECT_EQ(pRow->rcRow, CRect(0, i * 50, kWidth - kScrollWidth, (i + 1) * 50));
        cases[i].check(*pRow);
    }
    // Indexes outside 0 to count-1 return null instead of a row.
    EXPECT_EQ(m_pList->GetItemInfo(-1), nullptr);
    EXPECT_EQ(m_pList->GetItemInfo(4), nullptr);
}

TEST_F(ListModel, AttributesAnswerAndKeepTheirValueOnFailure)
{
    // An empty list is enough; only the attributes are exercised.
    Open(L"", L"");
    struct Case
    {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        BOOL bLoading;
        HRESULT hr;
        std::function<bool(const CDuiListCtrl&)> holds;
    };
    // The cases run in order on one list, so each failing case checks the value left by the case
    // before it. The table also pins which accepted names answer S_OK and which answer S_FALSE. A
    // row height of 0 or below is raised to 1. For single-check, "true" and "2" switch it on but
    // "yes" does not. With bLoading FALSE, a check picture that fails to load leaves no check
    // picture, and the next case loads it again.
    const Case cases[] = {
        { L"row-height", L"36", TRUE, S_FALSE, [](const CDuiListCtrl& l) { return l.GetRowHeight() == 36; } },
        { L"row-height", L"0", TRUE, S_FALSE, [](const CDuiListCtrl& l) { return l.GetRowHeight() == 1; } },
        { L"row-height", L"-40", TRUE, S_FALSE, [](const CDuiListCtrl& l) { return l.GetRowHeight() == 1; } },
        { L"single-check", L"true", TRUE, S_OK, [](const CDuiListCtrl& l) { return l.IsSingleCheck() == TRUE; } },
        { L"single-check", L"yes", TRUE, S_OK, [](const CDuiListCtrl& l) { return l.IsSingleCheck() == FALSE; } },
        { L"single-check", L"2", FALSE, S_OK, [](const CDuiListCtrl& l) { return l.IsSingleCheck() == TRUE; } },
        { L"font-title", L"f.title", FALSE, S_OK, [](const CDuiListCtrl& l) { return l.GetTitleFontSize() == 13; } },
        { L"font-title", L"no.such.font", TRUE, E_FAIL, [](const CDuiListCtrl& l) { return l.GetTitleFontSize() == 13; } },
        { L"font-title", L"", TRUE, E_FAIL, [](const CDuiListCtrl& l) { return l.GetTitleFontSize() == 13; } },
        { L"img-sep", L"dlgtest_pkg\\rowsep.png", TRUE, S_FALSE,
            [](const CDuiListCtrl& l) { return l.GetSeparatorImage().sizeFrame == CSize(8, 1); } },
        { L"img-check", L"", TRUE, E_FAIL,
            [](const CDuiListCtrl& l) { return l.GetCheckImage().sizeFrame == CSize(16, 16); } },
        { L"img-check", L"skin:NO_SUCH_SKIN", TRUE, E_FAIL,
            [](const CDuiListCtrl& l) { return l.GetCheckImage().pImage != nullptr; } },
        { L"img-check", L"dlgtest_pkg\\missing.png", FALSE, E_FAIL,
            [](const CDuiListCtrl& l) { return l.GetCheckImage().pImage == nullptr; } },
        { L"img-check", L"skin:IDB_CHECK", FALSE, S_OK,
            [](const CDuiListCtrl& l) { return l.GetCheckImage().sizeFrame == CSize(16, 16); } },
        { L"crsep", L"2C343D", TRUE, S_FALSE, nullptr },
        { L"crrowhover", L"40,12,139,207", TRUE, S_FALSE, nullptr },
        { L"down-row", L"1", TRUE, S_FALSE, nullptr },
        { L"no-such-attribute", L"1", TRUE, E_FAIL, nullptr },
    };
    // Each case calls SetAttribute with its own bLoading flag and compares the HRESULT exactly.
    for (const Case& c : cases) {
        // The trace shows the pair as name=value, for example row-height=-40.
        SCOPED_TRACE(CW2A(c.pszName).m_psz + std::string("=") + CW2A(c.pszValue).m_psz);
        EXPECT_EQ(m_pList->SetAttribute(c.pszName, c.pszValue, c.bLoading), c.hr);
        // A null holds means only the return code matters for that attribute.
        if (c.holds) {
            EXPECT_TRUE(c.holds(*m_pList));
        }
    }
}

TEST_F(ListModel, InsertingPlacesRowsAndTheCurrentRowStaysWithItsRecord)
{
    // down-row="1" is passed as it stands. With no rows and so no content yet, the list starts
    // single-line.
    Open(L"down-row=\"1\"", L"");
    EXPECT_TRUE(m_pList->IsSingleLine());
    struct Case
    {
        int nItem;
        const wchar_t* pszId;
        int nIndex;
        const wchar_t* pszOrder;
    };
    // InsertItem returns the index where the row landed. A negative index or one at or beyond the
    // count appends: -1 on the empty list gives 0, and 99 or -7 give the current count. An index
    // inside the range pushes later rows down. pszOrder is the ids joined in row order after each
    // insert.
    const Case cases[] = {
        { -1, L"a", 0, L"a" },
        { 0, L"b", 0, L"ba" },
        { 2, L"c", 2, L"bac" },       // at the count: appended
        { 99, L"d", 3, L"bacd" },
        { 1, L"e", 1, L"beacd" },
        { -7, L"f", 5, L"beacdf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CW2A(c.pszId).m_psz);
        // Every row gets a title and nothing else, so the single-line layout holds through the
        // whole table.
        EXPECT_EQ(m_pList->InsertItem(c.nItem, c.pszId, L"標題"), c.nIndex);
        CString strOrder;
        for (int r = 0; r < m_pList->GetItemCount(); ++r)
            strOrder += m_pList->GetItemInfo(r)->strId;
        EXPECT_EQ(strOrder, CString(c.pszOrder));
    }
    EXPECT_TRUE(m_pList->IsSingleLine()) << "rows without content keep the list single-line";

    // The current row, a, moves down with its record when a row goes in above it.
    m_pList->OnControlKeyDown(VK_DOWN, 1, 0);
    // The key is sent before any click has given the list the focus, so no current row is chosen.
    EXPECT_EQ(m_pList->GetCurrentRow(), -1) << "the keys act only while the list has the focus";
    // Row rectangles are valid only after a paint. They are relative to the list, so the point
    // adds the list's offset (kLeft, kTop) to reach dialog coordinates.
    WaitPainted();
    const CRect rcRow2 = m_pList->GetItemInfo(2)->rcRow;
    const CPoint ptRow2(kLeft + 150, kTop + rcRow2.CenterPoint().y);
    // The move comes first so that the list sees the mouse over row 2 before the press. Row 2 is
    // "a" in the order "beacdf".
    m_pList->OnControlMouseMove(0, ptRow2);
    m_pList->OnControlLButtonDown(0, ptRow2);
    ASSERT_EQ(m_pList->GetCurrentRow(), 2);
    // Inserting "g" at 0 shifts "a" to index 3, and the current row follows it. Because "g" has
    // content, the list also turns two-line.
    m_pList->InsertItem(0, L"g", L"標題", L"內容");
    EXPECT_EQ(m_pList->GetCurrentRow(), 3);
    EXPECT_EQ(m_pList->GetItemInfo(3)->strId, CString(L"a"));
    EXPECT_FALSE(m_pList->IsSingleLine()) << "a row with content switches every row to two lines";
}

TEST_F(ListModel, ACopiedRowOwnsImagesOfItsOwn)
{
    Open(L"", L"");
    // The row gets a picture from up.png and a right picture from down.png, both loaded from the
    // package rather than taken from the strip.
    const int nRow = m_pList->InsertItem(-1, L"own", L"標題", CString(), CString(), -1, Gdiplus::Color(0),
        PackageFile(L"up.png"), -1, PackageFile(L"down.png"));
    const ListRowInfo* pOriginal = m_pList->GetItemInfo(nRow);
    ASSERT_TRUE(pOriginal->pImage);
    ASSERT_TRUE(pOriginal->pRightImage);

    // Copying a row copies its pictures: the copy's image pointers differ from the original's.
    ListRowInfo copy = *pOriginal;
    EXPECT_NE(copy.pImage.Get(), pOriginal->pImage.Get());
    EXPECT_NE(copy.pRightImage.Get(), pOriginal->pRightImage.Get());
    // Appended after the original, so at 1. The next insert at 0 then pushes both earlier rows
    // down.
    const int nFirst = m_pList->InsertItemInfo(-1, copy);
    const int nSecond = m_pList->InsertItemInfo(0, copy);
    // Three rows and the copy each give two pointers, eight in all. After sorting, adjacent_find
    // finds no equal neighbours only if all eight pictures are distinct.
    std::vector<const Gdiplus::Image*> images;
    for (int r = 0; r < m_pList->GetItemCount(); ++r) {
        images.push_back(m_pList->GetItemInfo(r)->pImage.Get());
        images.push_back(m_pList->GetItemInfo(r)->pRightImage.Get());
    }
    images.push_back(copy.pImage.Get());
    images.push_back(copy.pRightImage.Get());
    std::sort(images.begin(), images.end());
    EXPECT_EQ(std::adjacent_find(images.begin(), images.end()), images.end()) << "no picture is held twice";
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nSecond, 0);

    // Every row of the list goes with its window; the copy outside it still has its pictures.
    Close();
    // Closing destroyed the list and its rows. The copy's pictures must still be loaded: 16 wide,
    // with an Ok status.
    ASSERT_NE(copy.pImage.Get(), nullptr);
    EXPECT_EQ(copy.pImage.Get()->GetWidth(), 16u);
    EXPECT_EQ(copy.pImage.Get()->GetLastStatus(), Gdiplus::Ok);
    // Moving a row leaves the source's picture null and hands the pictures to the target.
    ListRowInfo moved = std::move(copy);
    EXPECT_EQ(copy.pImage.Get(), nullptr) << "a move hands the picture over";
    EXPECT_EQ(moved.pRightImage.Get()->GetHeight(), 16u);
}

TEST_F(ListModel, LinkActionsFromDataOpenOnlyWebAddresses)
{
    Open(L"", kRows);
    const CString strRun = L"run:admin@dlgtest_pkg\\order.exe";
    const CString strWeb = L"link:https://www.kestrava.com.tw/q/2317";
    // A row added through code has data actions, not skin ones. Its first link runs a program and
    // its second opens a web address.
    const int nData = m_pList->InsertItem(-1, L"data", L"鴻海", CString(), CString(), -1, Gdiplus::Color(0), CString(), -1,
        CString(), L"下單", strRun, L"走勢", strWeb);
    // A second data row whose only link opens a local file through a file address.
    const int nDataOther = m_pList->InsertItem(-1, L"data2", L"聯發科", CString(), CString(), -1, Gdiplus::Color(0),
        CString(), -1, CString(), L"開檔", L"link:file:///C:/windows/notepad.exe");
    struct Case
    {
        const char* pszWhat;
        int nRow;
        int nLink;
        int nShellCalls;
        const wchar_t* pszOpened;   // the shell's file, or null
    };
    // Row 0 is "full" from the skin. Its run: action and its web link each make one shell call.
    // For data rows only the web address is passed on, without its "link:" prefix. Row 1 ("bare")
    // has no links at all.
    const Case cases[] = {
        { "the skin's run: keeps its meaning", 0, 0, 1, nullptr },
        { "the skin's web link opens", 0, 1, 1, L"https://www.kestrava.com.tw/q/2330" },
        { "a run: from data is refused", nData, 0, 0, nullptr },
        { "a web link from data opens", nData, 1, 1, L"https://www.kestrava.com.tw/q/2317" },
        { "a file link from data is refused", nDataOther, 0, 0, nullptr },
        { "a row without actions does nothing", 1, 0, 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(PressLinkAndCountShellCalls(c.nRow, c.nLink), c.nShellCalls);
        if (c.pszOpened) {
            EXPECT_EQ(LastShellFile(), CString(c.pszOpened));
        }
    }
    // Link -1 stands for a press on the row away from every link; no action runs.
    EXPECT_EQ(PressLinkAndCountShellCalls(nData, -1), 0) << "a press beside the links runs nothing";
}

TEST_F(ListModel, ARowHeightOfZeroOrBelowNeverDividesByZero)
{
    // Both a zero and a negative height are tried. Each opens a fresh dialog with 40 plain rows.
    for (const wchar_t* pszHeight : { L"0", L"-20" }) {
        SCOPED_TRACE(CW2A(pszHeight).m_psz);
        Open(std::wstring(L"row-height=\"") + pszHeight + L"\" down-row=\"1\"", PlainRows(40));
        WaitPainted();
        // Either value is raised to a height of 1 pixel.
        EXPECT_EQ(m_pList->GetRowHeight(), 1);
        const CPoint pt(kLeft + 100, kTop + 5);
        // Each handler below maps a point or scroll step to a row using the row height, so all of
        // them run with the one-pixel rows.
        m_pList->OnControlMouseMove(0, pt);
        m_pList->OnControlLButtonDown(0, pt);
        m_pList->OnControlLButtonUp(0, pt);
        m_pList->OnControlLButtonDblClk(0, pt);
        m_pList->OnControlMouseScroll(TRUE, 1, pt);
        EXPECT_TRUE(m_pList->EnsureVisible(39, TRUE));
        WaitPainted();
        // The press was 5 pixels into the list, and at one pixel per row that is row 5 (5 / 1).
        // The later scroll and EnsureVisible do not move the current row.
        EXPECT_EQ(m_pList->GetCurrentRow(), 5) << "the rows are one pixel high";
        // EnsureVisible(39) brings the last of the 40 rows into view.
        EXPECT_EQ(m_pList->GetLastViewRow(), 39);
    }
}

TEST_F(ListModel, AnEmptyListIgnoresTheMouse)
{
    // A list with no rows; only the framework's default list attributes apply.
    Open(L"", L"");
    WaitPainted();
    const CPoint pt(kLeft + 100, kTop + 25);
    // Each handler returns FALSE because there is no row under the point to act on.
    EXPECT_FALSE(m_pList->OnControlMouseMove(0, pt));
    EXPECT_FALSE(m_pList->OnControlLButtonDown(0, pt));
    EXPECT_FALSE(m_pList->OnControlLButtonUp(0, pt));
    EXPECT_FALSE(m_pList->OnControlLButtonDblClk(0, pt));
    EXPECT_FALSE(m_pList->OnControlMouseScroll(TRUE, 1, pt));
    // No notification reached the recorder, and with nothing to scroll the scroll bar stays
    // hidden.
    EXPECT_TRUE(m_recorder.GridCodes().empty());
    EXPECT_FALSE(m_pList->GetScrollVertical()->GetVisible());
}
