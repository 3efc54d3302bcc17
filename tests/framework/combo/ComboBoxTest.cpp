/*
 * Tests for the combo box, its popup list, the animated image and the select box, driven through a
 * real dialog built from kDialogXml with synthesized mouse and keyboard input. The suite starts
 * the framework once. Each test opens a fresh dialog in SetUp and removes it in TearDown, and
 * reaches its controls by name through GetControl. Popup lists are separate windows, so the tests
 * pump messages until a list appears or its window is gone, and they work out item points in the
 * list's own client coordinates. The last two tests build a select box with no dialog and start
 * and stop the framework themselves.
 */
#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "TestInput.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CPopupList.h"
#include "framework/controls/CSelectBox.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace ComboTestKit;
using DialogTestKit::Click;
using DialogTestKit::MoveTo;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

// The combo box lies on the dialog's bottom edge, so that its list opens below the dialog
// where nothing lies beneath it (under Wine a layered window over another window of the
// program lets that window take the mouse tracking).
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\">"
    L" <body>"
    L"  <combobox name=\"combo\" pos=\"20,268,220,300\" value=\"2317\" crtext=\"1F2933\" crhover=\"E3F1FA\""
    L"            del-image=\"skin:IDB_LIST_DEL\" head-image=\"dlgtest_pkg\\head2.png\">"
    L"   <item name=\"台積電\" desc=\"2330 半導體\" value=\"2330\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\up.png\"/>"
    L"   <item name=\"鴻海\" desc=\"2317 電子零組件\" value=\"2317\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\down.png\"/>"
    L"   <item name=\"聯發科\" desc=\"2454 半導體\" value=\"2454\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\up.png\"/>"
    L"   <item name=\"中華電\" desc=\"2412 通信網路\" value=\"2412\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\flat.png\"/>"
    L"  </combobox>"
    L"  <combobox name=\"plain\" pos=\"240,268,380,300\" list-height=\"60\">"
    L"   <item name=\"一\" value=\"1\"/><item name=\"二\" value=\"2\"/><item name=\"三\" value=\"3\"/>"
    L"   <item name=\"四\" value=\"4\"/><item name=\"五\" value=\"5\"/>"
    L"  </combobox>"
    L"  <animateimg name=\"spinner\" pos=\"300,20,308,26\" img-gif=\"dlgtest_pkg\\spinner.gif\" run=\"1\"/>"
    L"  <selectbox name=\"swatch\" pos=\"20,20,140,80\" col=\"4\" row=\"2\" crframe=\"D9DEE4\" crselect=\"0C8BCF\">"
    L"   <item color=\"E53935\"/><item color=\"2E9E4F\"/><item color=\"F2C94C\"/>"
    L"   <item color=\"0C8BCF\"/><item color=\"15191E\"/><item color=\"A3AEB2\"/>"
    L"  </selectbox>"
    L" </body>"
    L"</dlg>";

// Fixture shared by the dialog tests: m_pDialog and m_pCombo are set in SetUp and stay valid for
// the whole test body unless a test deletes the combo box itself.
class ComboBoxTest : public ::testing::Test
{
protected:
    // The framework is started once for the whole suite, not per test, so every test shares one
    // DuiSystem with the resources written by StartFramework.
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        // Each test gets a new dialog, so a value or item changed in one test never carries over
        // to the next.
        m_pDialog = OpenDialog(kDialogXml);
        ASSERT_NE(m_pDialog, nullptr);
        // dynamic_cast yields null if the control named "combo" is missing or is not a combo box,
        // and the ASSERT then stops the test before anything dereferences it.
        m_pCombo = dynamic_cast<CDuiComboBox*>(m_pDialog->GetControl(CString(L"combo")));
        ASSERT_NE(m_pCombo, nullptr);
    }

    void TearDown() override
    {
        // The check covers a SetUp that failed at OpenDialog, which leaves m_pDialog null.
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    // Opens the list with a click on the combo box's text.
    CPopupList* OpenList(CDuiComboBox* pCombo)
    {
        // GetRect is taken in the dialog's coordinates, so the click lands 20 pixels in from the
        // combo box's left edge at its vertical centre, on the text rather than on the side
        // button.
        const CRect rc = pCombo->GetRect();
        DialogTestKit::ClickAt(Dialog(), CPoint(rc.left + 20, rc.CenterPoint().y));
        // Waits up to one second; on a timeout the returned list may be null or not yet visible,
        // which callers check with ASSERT_NE.
        PumpUntil([pCombo] { return pCombo->GetPopupList() && pCombo->GetPopupList()->IsWindowVisible(); }, 1000);
        return pCombo->GetPopupList();
    }

    // The centre of an item in the list's client area, as it lies now.
    static CPoint ItemCentre(CPopupList* pList, int nItem)
    {
        // rcItem is in the list's content coordinates; taking away the scroll offset gives the
        // point in the visible client area, so an item scrolled down by 64 pixels is clicked 64
        // pixels higher.
        CPoint pt = pList->GetItemInfo(nItem)->rcItem.CenterPoint();
        pt.y -= pList->GetScrollOffset();
        return pt;
    }

    // Moves onto the item (its layout changes when it becomes current), then clicks it.
    void ClickItem(CPopupList* pList, int nItem)
    {
        // The centre is worked out again after the move because the hover can change the item's
        // layout; a click at the first centre could miss the item.
        HWND hList = pList->GetSafeHwnd();
        MoveTo(hList, ItemCentre(pList, nItem));
        Click(hList, ItemCentre(pList, nItem));
    }

    SkinDialog* m_pDialog { nullptr };
    CDuiComboBox* m_pCombo { nullptr };
};

} // namespace

// With value 2317 from the XML, the title is the second item's name; SetComboValue with a value no
// item has (9999) keeps that value but leaves the title empty.
TEST_F(ComboBoxTest, ValueFromXmlShowsItsItemAndSetComboValueFollows)
{
    EXPECT_EQ(m_pCombo->GetItemCount(), 4);
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2317"));
    EXPECT_EQ(m_pCombo->GetTitle(), CString(L"鴻海"));
    EXPECT_TRUE(m_pCombo->IsReadOnly());
    m_pCombo->SetComboValue(L"9999");
    EXPECT_EQ(m_pCombo->GetTitle(), CString());
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"9999"));
    m_pCombo->SetComboValue(L"2454");
    EXPECT_EQ(m_pCombo->GetTitle(), CString(L"聯發科"));

    // A value the dialog holds for the combo box goes through its value setter.
    m_pDialog->SetControlValue(L"combo", L"value", L"2412");
    // The value stored for the control takes effect only when ApplyControlValues runs.
    m_pDialog->ApplyControlValues();
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2412"));
    EXPECT_EQ(m_pCombo->GetTitle(), CString(L"中華電"));

    // Reversed, the list opens above: its top is the bottom less the object and list heights.
    m_pCombo->SetAttribute(L"isReverse", L"1", TRUE);
    m_pCombo->SetAttribute(L"object-height", L"32", TRUE);
    const CRect rc = m_pCombo->GetRect();
    // With an object height of 32 the expected list rectangle runs from rc.bottom - 32 to
    // rc.bottom, which for this combo box is 20,268,220,300.
    EXPECT_EQ(m_pCombo->GetListRect(), CRect(rc.left, rc.bottom - 32, rc.right, rc.bottom));
}

// Opens the list by mouse, checks its place and size, then chooses the third item and checks that
// the list closes and the combo box takes that item's value.
TEST_F(ComboBoxTest, ListOpensUnderTheComboSizedToItsItemsAndTakesAChoiceByMouse)
{
    CPopupList* pList = OpenList(m_pCombo);
    ASSERT_NE(pList, nullptr) << "the list did not open";
    EXPECT_EQ(pList->GetItemCount(), 4);
    // Value 2317 belongs to index 1, so the list opens with that item current.
    EXPECT_EQ(pList->GetCurrentItem(), 1) << "the current value's item is selected";
    CRect rcList, rcDialog;
    pList->GetWindowRect(&rcList);
    m_pDialog->GetWindowRect(&rcDialog);
    const CRect rcCombo = m_pCombo->GetRect();
    // The list's screen left edge is the dialog window's left plus the combo box's left, so the
    // list lines up under the combo box.
    EXPECT_EQ(rcList.left, rcDialog.left + rcCombo.left);
    EXPECT_EQ(rcList.Width(), rcCombo.Width());
    // 24 * 4 + 24 + 18 = 138 pixels for four items, less than any limit, so no scroll bar is
    // shown.
    EXPECT_EQ(rcList.Height(), 24 * 4 + 24 + 18) << "items with descriptions";
    EXPECT_FALSE(pList->IsScrollShown());

    HWND hList = pList->GetSafeHwnd();
    ClickItem(pList, 2);
    // A choice destroys the list window, so the wait is for the handle to stop being a window, up
    // to one second.
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
    EXPECT_FALSE(::IsWindow(hList)) << "the list closes after a choice";
    // The combo box drops its pointer to the list once it is gone.
    EXPECT_EQ(m_pCombo->GetPopupList(), nullptr);
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2454"));
    EXPECT_EQ(m_pCombo->GetTitle(), CString(L"聯發科"));
}

// Starting on item 1, three down arrows reach 2, then 3, and stay on 3; up goes back to 2, and
// Return chooses value 2454.
TEST_F(ComboBoxTest, KeysMoveTheCurrentItemReturnChoosesAndUpOnTheFirstCloses)
{
    CPopupList* pList = OpenList(m_pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    // The list window is brought to the front so that the synthesized keys go to it and not to the
    // dialog.
    ASSERT_TRUE(DialogTestKit::BringToFront(hList));
    DialogTestKit::PressKeys({ VK_DOWN });
    DialogTestKit::PressKeys({ VK_DOWN });
    DialogTestKit::PressKeys({ VK_DOWN });   // not past the last item
    EXPECT_EQ(pList->GetCurrentItem(), 3);
    DialogTestKit::PressKeys({ VK_UP });
    DialogTestKit::PressKeys({ VK_RETURN });
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2454"));
    EXPECT_EQ(m_pCombo->GetTitle(), CString(L"聯發科"));

    // The focused combo box opens its list on the down arrow.
    ASSERT_TRUE(DialogTestKit::BringToFront(Dialog()));
    // Focus is cleared first, so the next call sets the combo box as the focus control again.
    m_pDialog->SetFocusControl(nullptr);
    m_pDialog->SetFocusControl(m_pCombo);
    DialogTestKit::PressKeys({ VK_DOWN });
    PumpUntil([this] { return m_pCombo->GetPopupList() != nullptr; }, 1000);
    ASSERT_NE(m_pCombo->GetPopupList(), nullptr) << "the down arrow on the focused combo box opens the list";
    // The value is now 2454, so the reopened list makes index 2 current.
    EXPECT_EQ(m_pCombo->GetPopupList()->GetCurrentItem(), 2);
    hList = m_pCombo->GetPopupList()->GetSafeHwnd();
    m_pDialog->CloseDlgPopup();
    // The wait is longer here, up to five seconds, for the list closed by CloseDlgPopup.
    PumpUntil([hList] { return !::IsWindow(hList); }, 5000);

    // Value 2330 is the first item, so one up arrow on the reopened list has nowhere to go and
    // closes the list.
    m_pCombo->SetComboValue(L"2330");
    pList = OpenList(m_pCombo);
    ASSERT_NE(pList, nullptr);
    hList = pList->GetSafeHwnd();
    ASSERT_TRUE(DialogTestKit::BringToFront(hList));
    DialogTestKit::PressKeys({ VK_UP });
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
    EXPECT_FALSE(::IsWindow(hList)) << "up on the first item closes the list";
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2330")) << "without a choice";
}

// Presses the delete button of the hovered item, first releasing elsewhere and then clicking in
// place, and checks that only the second action removes the item.
TEST_F(ComboBoxTest, DeleteButtonOfTheItemUnderTheMouseRemovesIt)
{
    CPopupList* pList = OpenList(m_pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    // The mouse goes onto item 1 first; the delete rectangle belongs to the item under the mouse,
    // so before this move it could be empty.
    MoveTo(hList, ItemCentre(pList, 1));
    const CRect rcDelete = pList->GetDeleteRect();
    ASSERT_FALSE(rcDelete.IsRectEmpty());
    // A press on the button released elsewhere neither deletes nor chooses.
    MoveTo(hList, rcDelete.CenterPoint());
    // On the button the state is 1; the press raises it to 2, and the release away from it must
    // undo that without an action.
    EXPECT_EQ(pList->GetDeleteState(), 1);
    TestInput::Button(MOUSEEVENTF_LEFTDOWN);
    // PumpQueued processes the synthesized button event before the state is read.
    DialogTestKit::PumpQueued();
    EXPECT_EQ(pList->GetDeleteState(), 2);
    // The release is on the same row at x 20, off the button but still over item 1, and it neither
    // deletes nor chooses.
    MoveTo(hList, CPoint(20, rcDelete.CenterPoint().y));
    TestInput::Button(MOUSEEVENTF_LEFTUP);
    DialogTestKit::PumpQueued();
    ASSERT_TRUE(::IsWindow(hList));
    EXPECT_EQ(pList->GetItemCount(), 4);

    MoveTo(hList, ItemCentre(pList, 1));
    // Pressed again at once, where the first press was: the second press of a double click.
    Click(hList, pList->GetDeleteRect().CenterPoint());
    ASSERT_TRUE(::IsWindow(hList)) << "deleting keeps the list open";
    EXPECT_EQ(pList->GetItemCount(), 3);
    EXPECT_EQ(m_pCombo->GetItemCount(), 3);
    // Removing index 1 (2317) shifts 2454 down from index 2 to index 1.
    EXPECT_EQ(m_pCombo->GetItemInfo(1)->strValue, CString(L"2454"));
    EXPECT_EQ(m_pCombo->GetTitle(), CString()) << "the current value's item went";
    // The value stays 2317 even though no item carries it any more, which leaves the title empty.
    EXPECT_EQ(m_pCombo->GetComboValue(), CString(L"2317"));
    m_pDialog->CloseDlgPopup();
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
}

// The "plain" combo box has five items and a list height limit of 60 pixels, so its list needs a
// scroll bar.
TEST_F(ComboBoxTest, HeightLimitShowsTheScrollBarAndTheWheelScrolls)
{
    CDuiComboBox* pPlain = dynamic_cast<CDuiComboBox*>(m_pDialog->GetControl(CString(L"plain")));
    ASSERT_NE(pPlain, nullptr);
    // Value 5 makes the last item current, which forces the list to open scrolled.
    pPlain->SetComboValue(L"5");
    CPopupList* pList = OpenList(pPlain);
    ASSERT_NE(pList, nullptr);
    CRect rcClient;
    pList->GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.Height(), 60);
    // 24 * 5 + 4 = 124 pixels of content in a 60-pixel client area.
    EXPECT_EQ(pList->GetTotalHeight(), 24 * 5 + 4);
    ASSERT_TRUE(pList->IsScrollShown());
    // The combo box is 140 wide; the items end at 130 once the scroll bar is drawn.
    EXPECT_EQ(pList->GetItemInfo(0)->rcItem.right, 140 - 8 - 2) << "items narrow by the scroll bar";
    // The last item's value is current: it is scrolled to the bottom edge.
    EXPECT_EQ(pList->GetScrollOffset(), 124 - 60);
    HWND hList = pList->GetSafeHwnd();
    MoveTo(hList, CPoint(40, 30));
    // One wheel notch of 120 over the list; the scroll bar is then expected at position 4.
    DialogTestKit::Wheel(120);
    EXPECT_EQ(pList->GetScrollBar()->GetScrollCurrentPos(), 124 - 120);
    m_pDialog->CloseDlgPopup();
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
}

// Deletes the combo box while its list is open and checks that the list lets go of it and closes
// without reporting to it.
TEST_F(ComboBoxTest, ListOfAComboThatWentNeverReportsToIt)
{
    CPopupList* pList = OpenList(m_pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    // The dialog drops the combo box while its list is open (as a panel rebuilt by a handler).
    std::vector<CControlBase*>& controls = m_pDialog->GetControls();
    // The pointer is taken out of the dialog's controls before delete, so the dialog never keeps a
    // pointer to a deleted control.
    controls.erase(std::find(controls.begin(), controls.end(), m_pCombo));
    delete m_pCombo;
    // Nulling the member keeps later code in the test from touching the deleted combo box.
    m_pCombo = nullptr;
    // Deleting the combo box has already cleared the list's parent, so the list has no combo box
    // left to report a choice to.
    EXPECT_EQ(pList->GetParentObject(), nullptr);
    PumpUntil([hList] { return !::IsWindow(hList); }, 1000);
    EXPECT_FALSE(::IsWindow(hList)) << "the list closes with its combo box";
}

// The spinner GIF written by StartFramework has three frames, each with a delay of 3, so each
// frame lasts one timer tick.
TEST_F(ComboBoxTest, AnimatedGifPlaysOnTheDialogsAnimationTick)
{
    CDuiAnimateImage* pSpinner = dynamic_cast<CDuiAnimateImage*>(m_pDialog->GetControl(CString(L"spinner")));
    ASSERT_NE(pSpinner, nullptr);
    ASSERT_TRUE(pSpinner->IsGifMode());
    EXPECT_EQ(pSpinner->GetTimerCount(), 1);   // 30 ms frames: one tick each
    std::vector<int> seen;
    // Each value is recorded only when the frame index changes, so repeated reads of the same
    // frame add nothing; the wait ends after four distinct steps or two seconds.
    PumpUntil([&] {
        if (seen.empty() || seen.back() != pSpinner->GetIndex())
            seen.push_back(pSpinner->GetIndex());
        return seen.size() >= 4;
    }, 2000);
    ASSERT_GE(seen.size(), 4u) << "the animation did not advance on the tick";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3);
}

// Checks hover, selection and the message the select box sends, through the dialog with a
// recording handler.
TEST_F(ComboBoxTest, SelectBoxTintsTheCellUnderTheMouseAndReportsTheChosenColour)
{
    CSelectBox* pBox = dynamic_cast<CSelectBox*>(m_pDialog->GetControl(CString(L"swatch")));
    ASSERT_NE(pBox, nullptr);
    RecordingHandler* pHandler = new RecordingHandler;
    // The handler records every message the dialog's controls send, so the test can count the
    // select box's messages of type 1.
    DuiSystem::Instance()->RegisterDuiHandler(m_pDialog, pHandler, CString(), FALSE);
    EXPECT_EQ(pBox->GetColorCount(), 6);
    // 120 x 60, 4 x 2: cells of 30 x 30.
    MoveTo(Dialog(), CPoint(20 + 45, 20 + 15));
    EXPECT_EQ(pBox->GetHoverCell(), CPoint(1, 0));
    Click(Dialog(), CPoint(20 + 45, 20 + 15));
    EXPECT_EQ(pBox->GetSelectCell(), CPoint(1, 0));
    EXPECT_EQ(pBox->GetHoverCell(), CPoint(-1, -1)) << "the selected cell is not tinted";
    auto chosen = [pHandler] {
        int n = 0;
        for (const auto& record : pHandler->m_records)
            n += (record.strName == L"swatch" && record.uMsg == 1) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(chosen(), 1);
    const auto& record = pHandler->m_records.back();
    // The chosen cell (1,0) is index 1, whose colour is 2E9E4F, reported with a full alpha byte as
    // 0xFF2E9E4F.
    EXPECT_EQ(record.info[0], 1);
    EXPECT_EQ(static_cast<UINT32>(record.info[1]), 0xFF2E9E4Fu);

    // The same cell again, and a cell beyond the last colour, send nothing.
    Click(Dialog(), CPoint(20 + 45, 20 + 15));
    // Local point 105,45 is cell (3,1), index 1 * 4 + 3 = 7, past the six colours, so nothing is
    // sent.
    Click(Dialog(), CPoint(20 + 105, 20 + 45));
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(pBox->GetSelectCell(), CPoint(1, 0));
    // Local 15,45 is cell (0,1), index 4, colour 15191E, which is a new choice and sends the
    // second message.
    Click(Dialog(), CPoint(20 + 15, 20 + 45));
    EXPECT_EQ(chosen(), 2);
    EXPECT_EQ(static_cast<UINT32>(pHandler->m_records.back().info[1]), 0xFF15191Eu);
    // The handler is removed before the test ends, so it receives nothing while the dialog is torn
    // down in TearDown.
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
}

TEST(SelectBoxGeometry, CapacityAndCellsFollowColumnsAndRows)
{
    // The framework is started here because this test is not part of the fixture; the inner block
    // destroys the box before StopFramework runs.
    ComboTestKit::StartFramework();
    {
        CSelectBox box(nullptr, nullptr);
        box.SetAttribute(L"col", L"3", TRUE);
        box.SetAttribute(L"row", L"2", TRUE);
        box.SetRect(CRect(0, 0, 100, 60));
        // 100 x 60, 3 x 2: cells 33 x 30, the grid from x 0.
        box.OnControlMouseMove(0, CPoint(50, 40));
        EXPECT_EQ(box.GetHoverCell(), CPoint(1, 1));
        box.OnControlMouseMove(0, CPoint(99, 10));
        // The grid covers x 0 to 98 (3 * 33 = 99), so x 99 is in the one-pixel margin left over.
        EXPECT_EQ(box.GetHoverCell(), CPoint(-1, -1)) << "the centring margin is outside the grid";
        for (int i = 0; i < 7; ++i)
            box.AddImageItem(PackageFile(L"up.png"), -1);
        // Capacity is columns times rows, 3 * 2 = 6, so the seventh add is refused.
        EXPECT_EQ(box.GetImageCount(), 6);
        // An index of 6 is past the last cell and is refused; index 5 is the last cell and is
        // accepted.
        EXPECT_FALSE(box.AddImageItem(PackageFile(L"up.png"), 6));
        EXPECT_TRUE(box.AddImageItem(PackageFile(L"down.png"), 5));
        // Columns or rows of 0 would divide by zero: they count as 1.
        box.SetAttribute(L"col", L"0", TRUE);
        EXPECT_EQ(box.GetColumns(), 1);
    }
    ComboTestKit::StopFramework();
}

// Draws a 2 x 1 box of 20 x 20 cells onto a black canvas and reads pixels back to check the hover
// tint, the grid lines and the selection frame.
TEST(SelectBoxLooks, HoverTintsTheCellAndSelectionFramesIt)
{
    ComboTestKit::StartFramework();
    {
        CSelectBox box(nullptr, nullptr);
        box.SetAttribute(L"col", L"2", TRUE);
        box.SetAttribute(L"row", L"1", TRUE);
        box.SetAttribute(L"crframe", L"0,0,255", TRUE);
        box.SetAttribute(L"crselect", L"255,255,255", TRUE);
        box.SetRect(CRect(0, 0, 40, 20));
        DuiXmlDoc doc;
        ASSERT_TRUE(doc.load(L"<selectbox col=\"2\" row=\"1\"><item color=\"FF0000\"/><item color=\"00FF00\"/></selectbox>",
            pugi::parse_default));
        ASSERT_TRUE(box.Load(doc.child(L"selectbox")));
        // The canvas is one pixel wider and taller than the box, so the closing grid line at x 40
        // has pixels to land on.
        DialogTestKit::Canvas canvas(41, 21, RGB(0, 0, 0));
        box.OnControlMouseMove(0, CPoint(10, 10));
        box.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 41, 21));
        // The hovered red cell is expected near 128,0,0, within a tolerance of 4 per channel.
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(10, 10), RGB(128, 0, 0), 4)) << DialogTestKit::Describe(canvas.Pixel(10, 10));
        // The cell that is not hovered keeps its green exactly.
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(30, 10), RGB(0, 255, 0))) << DialogTestKit::Describe(canvas.Pixel(30, 10));
        // x 20 is the line between the two cells, drawn in the crframe colour 0,0,255.
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(20, 5), RGB(0, 0, 255))) << "grid line";
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(40, 5), RGB(0, 0, 255))) << "closing grid line";
        box.OnControlLButtonDown(0, CPoint(10, 10));
        box.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 41, 21));
        // The press selects cell 0; its frame uses crselect white, seen at x 1.
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(1, 10), RGB(255, 255, 255))) << "frame of the selected cell";
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(10, 10), RGB(255, 0, 0))) << "the selected cell is not tinted";
    }
    ComboTestKit::StopFramework();
}
