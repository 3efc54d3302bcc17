/*
 * Drives the tab strip through mouse clicks, key presses and direct calls, then checks which item
 * is selected, which page is visible and what the dialog's recording handler was told. Open builds
 * a dialog with a RecordingHandler attached and returns the strip named "tabs"; TabNotes picks out
 * only the records that the strip itself sent. ItemCentre and CloseButtonCentre turn an item index
 * into client coordinates, following the geometry given in the XML. Tests that build several
 * dialogs destroy each one and clear m_pDialog themselves, so TearDown only cleans up the last
 * one.
 */
#include "PanelTestKit.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/DuiDefines.h"
#include <gtest/gtest.h>
#include <string>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// A 420 x 320 dialog whose strip "tabs" starts at (10, 10): items 80 wide and 30 high, each
// with a 12 x 12 close button 3 pixels from its right edge, 6 from its top. Each page holds
// a probe that reports the keys it gets.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"420\" height=\"320\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
    L"<tabctrl name=\"tabs\" pos=\"10,10,-10,-10\" tab-height=\"30\" item-width=\"80\" crtext=\"1F2933\""
    L"  img-tabbtn=\"dlgtest_pkg\\tabbtn.png\">"
    L" <tab name=\"quote\" title=\"Quote\" pos=\"0,30,-0,-0\"><probe name=\"probe.quote\" id=\"300\" pos=\"0,0,-0,-0\" duimsg=\"keydown\"/></tab>"
    L" <tab name=\"order\" title=\"Order\" pos=\"0,30,-0,-0\"><probe name=\"probe.order\" id=\"301\" pos=\"0,0,-0,-0\" duimsg=\"keydown\"/></tab>"
    L" <tab name=\"help\" title=\"Help\" outlink=\"1\" pos=\"0,30,-0,-0\"/>"
    L" <tab name=\"account\" title=\"Account\" pos=\"0,30,-0,-0\"/>"
    L"</tabctrl>"
    L"</body></dlg>";

CPoint ItemCentre(int nItem)
{
    return CPoint(10 + 80 * nItem + 30, 25);
}

CPoint CloseButtonCentre(int nItem)
{
    // The button's right edge is 3 pixels in from the item's right edge and its centre 6 further
    // left; for item 3 that is (321, 22).
    return CPoint(10 + 80 * nItem + 80 - 3 - 6, 10 + 6 + 6);
}

class TabCtrlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        // The 48 x 12 image holds four 12-pixel frames side by side, the first grey and the other
        // three red.
        DialogTestKit::WritePng(L"tabbtn.png", 48, 12, [](int x, int) { return x < 12 ? 0xFF9AA5B1u : 0xFFC62828u; });
    }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    CDuiTabCtrl* Open(const wchar_t* lpszXml = kDialogXml)
    {
        // The handler is returned through the pointer, so m_pHandler is only valid after Open has
        // run.
        m_pDialog = CreateDialogFromXml(lpszXml, &m_pHandler);
        if (!m_pDialog)
            return nullptr;
        m_hWnd = m_pDialog->GetSafeHwnd();
        return dynamic_cast<CDuiTabCtrl*>(m_pDialog->GetControl(CString(L"tabs")));
    }

    void ClickAt(CPoint point) { DialogTestKit::ClickAt(m_hWnd, point); }

    std::vector<Record> TabNotes(UINT uMsg) const
    {
        std::vector<Record> notes;
        // Of returns every record of one message; keeping only those named "tabs" drops notes from
        // the probes on the pages.
        for (const Record& record : m_pHandler->Of(uMsg)) {
            if (record.strName == L"tabs")
                notes.push_back(record);
        }
        return notes;
    }

    BOOL PageVisible(CDuiTabCtrl* pTabs, int nItem)
    {
        return pTabs->GetItem(nItem)->pControl->GetVisible();
    }

    CDlgBase* m_pDialog { nullptr };
    RecordingHandler* m_pHandler { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(TabCtrlTest, ClickSelectsTheItemShowsOnlyItsPageAndNotifies)
{
    CDuiTabCtrl* pTabs = Open();
    ASSERT_NE(pTabs, nullptr);
    ASSERT_EQ(pTabs->GetItemCount(), 4);
    EXPECT_EQ(pTabs->GetSelectItem(), 0);
    EXPECT_TRUE(PageVisible(pTabs, 0));
    EXPECT_FALSE(PageVisible(pTabs, 1));
    EXPECT_EQ(CString(pTabs->GetItem(1)->strText), L"Order") << "the title comes from the page";

    ClickAt(ItemCentre(1));
    EXPECT_EQ(pTabs->GetSelectItem(), 1);
    EXPECT_FALSE(PageVisible(pTabs, 0));
    EXPECT_TRUE(PageVisible(pTabs, 1));
    // The down note carries the index of the chosen item in wParam.
    const std::vector<Record> notes = TabNotes(DuiKit::kNotifyDown);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, 1u);

    // Selecting the selected item again does nothing at all.
    m_pHandler->m_records.clear();
    ClickAt(ItemCentre(1));
    EXPECT_TRUE(TabNotes(DuiKit::kNotifyDown).empty());
}

TEST_F(TabCtrlTest, KeysReachOnlyTheSelectedPage)
{
    CDuiTabCtrl* pTabs = Open();
    ASSERT_NE(pTabs, nullptr);
    ClickAt(ItemCentre(1));
    ASSERT_EQ(pTabs->GetSelectItem(), 1);
    m_pHandler->m_records.clear();
    // The probes report key-down notes, so finding only "probe.order" among them shows that the
    // hidden page's probe got nothing.
    DialogTestKit::PressKeys({ 'A' });
    const std::vector<Record> keys = m_pHandler->Of(DuiKit::kNotifyKeyDown);
    ASSERT_FALSE(keys.empty());
    for (const Record& record : keys)
        EXPECT_EQ(std::wstring(record.strName.GetString()), L"probe.order");
}

TEST_F(TabCtrlTest, OutlinkItemReportsTheClickButKeepsThePage)
{
    CDuiTabCtrl* pTabs = Open();
    ASSERT_NE(pTabs, nullptr);
    ClickAt(ItemCentre(2));
    const std::vector<Record> notes = TabNotes(DuiKit::kNotifyDown);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, 2u);
    // An outlink item sends the same down note as any other item, but the selection and the
    // visible page stay where they were.
    EXPECT_EQ(pTabs->GetSelectItem(), 0);
    EXPECT_TRUE(PageVisible(pTabs, 0));
}

TEST_F(TabCtrlTest, CloseButtonReportsItsItemWithoutSelecting)
{
    CDuiTabCtrl* pTabs = Open();
    ASSERT_NE(pTabs, nullptr);
    ClickAt(CloseButtonCentre(3));
    const std::vector<Record> closes = TabNotes(DuiKit::kNotifyPart);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].wParam, 3u);
    // After the button has been pressed and released the item keeps button state 2, and the
    // selection is unchanged.
    EXPECT_EQ(pTabs->GetItem(3)->nButtonState, 2);
    EXPECT_EQ(pTabs->GetSelectItem(), 0);
}

TEST_F(TabCtrlTest, DeletingTheSelectedLastItemMovesToTheLastItemAUserCanStandOn)
{
    CDuiTabCtrl* pTabs = Open();
    ASSERT_NE(pTabs, nullptr);
    ClickAt(ItemCentre(3));
    ASSERT_EQ(pTabs->GetSelectItem(), 3);
    EXPECT_TRUE(pTabs->DeleteItem(CString(L"account")));
    ASSERT_EQ(pTabs->GetItemCount(), 3);
    // With "account" gone, the items are quote, order and help; help is an outlink, so the
    // selection falls back to index 1, "order".
    EXPECT_EQ(pTabs->GetSelectItem(), 1) << "the outlink item is passed over";
    EXPECT_TRUE(PageVisible(pTabs, 1));
    EXPECT_EQ(pTabs->GetControl(CString(L"account")), nullptr) << "the page goes with its item";

    // Removing everything a user can stand on leaves no selection, and the strip stays sound.
    EXPECT_TRUE(pTabs->DeleteItem(1));
    EXPECT_TRUE(pTabs->DeleteItem(0));
    EXPECT_EQ(pTabs->GetSelectItem(), -1);
    EXPECT_TRUE(pTabs->DeleteItem(0));
    EXPECT_EQ(pTabs->GetItemCount(), 0);
    // Deleting from an empty strip, or deleting a name that isn't there, fails instead of touching
    // anything.
    EXPECT_FALSE(pTabs->DeleteItem(0));
    EXPECT_FALSE(pTabs->DeleteItem(CString(L"none")));
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    DialogTestKit::PumpQueued();
}

TEST_F(TabCtrlTest, ItemWidthsShareTheStripDownToTheMinimum)
{
    struct Case
    {
        int nWidth, nMin, nItems, nExpected;
    };
    const Case cases[] = {
        { 80, 40, 5, 60 }, { 80, 40, 10, 40 }, { 80, 40, 3, 80 }, { 80, 0, 10, 80 }, { 80, 40, 0, 80 },
    };
    for (const Case& c : cases) {
        std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           L"<dlg width=\"420\" height=\"200\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                           L"<tabctrl name=\"tabs\" pos=\"0,0,300,100\" tab-height=\"30\" item-width=\""
            + std::to_wstring(c.nWidth) + L"\" item-width-min=\"" + std::to_wstring(c.nMin) + L"\"/></body></dlg>";
        CDuiTabCtrl* pTabs = Open(xml.c_str());
        ASSERT_NE(pTabs, nullptr);
        for (int i = 0; i < c.nItems; ++i)
            pTabs->InsertItem(-1, i, CString(L"t") + std::to_wstring(i).c_str(), CString(L"T"), CString(), CString(),
                nullptr);
        pTabs->SetItemWidth(c.nWidth, c.nMin);
        EXPECT_EQ(pTabs->GetEffectiveItemWidth(), c.nExpected) << c.nItems << " items, minimum " << c.nMin;
        if (c.nItems > 1) {
            // The strip starts at x = 0, so item 1's left edge equals one item width.
            EXPECT_EQ(pTabs->GetItem(1)->rc.left, c.nExpected);
        }
        // Clearing the pointer stops TearDown from destroying the same dialog a second time.
        DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
    }
}

TEST_F(TabCtrlTest, ItemsWithoutAnyWidthKeepTheirOwnImageWidth)
{
    DialogTestKit::WritePng(L"tabimg.png", 150, 24, [](int, int) { return 0xFF0C8BCFu; });
    const wchar_t xml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          L"<dlg width=\"420\" height=\"200\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                          L"<tabctrl name=\"tabs\" pos=\"0,0,400,100\">"
                          L" <tab name=\"a\" image=\"dlgtest_pkg\\tabimg.png\" pos=\"0,24,-0,-0\"/>"
                          L" <tab name=\"b\" image=\"dlgtest_pkg\\tabimg.png\" pos=\"0,24,-0,-0\"/>"
                          L"</tabctrl></body></dlg>";
    CDuiTabCtrl* pTabs = Open(xml);
    ASSERT_NE(pTabs, nullptr);
    // Neither tab-height nor item-width is set, so both come from the item image: its 24-pixel
    // height becomes the strip height and its 150-pixel width gives 50-pixel items.
    EXPECT_EQ(pTabs->GetTabHeight(), 24) << "the strip takes the image's height";
    EXPECT_EQ(pTabs->GetItem(0)->rc.Width(), 50);
    EXPECT_EQ(pTabs->GetItem(1)->rc.left, 50);
}

TEST_F(TabCtrlTest, ItemsFromATabXmlFileAndDuplicateNamesSkipped)
{
    WritePackageFile(L"more_tabs.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<tabctrl><tab name=\"news\" title=\"News\" pos=\"0,30,-0,-0\"/><tab name=\"quote\" title=\"Again\"/></tabctrl>");
    const wchar_t xml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          L"<dlg width=\"420\" height=\"200\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                          L"<tabctrl name=\"tabs\" pos=\"0,0,400,150\" tab-height=\"30\" item-width=\"80\">"
                          L" <tab name=\"quote\" title=\"Quote\" pos=\"0,30,-0,-0\"/>"
                          L" <tab tabxml=\"dlgtest_pkg\\more_tabs.xml\"/>"
                          L" <tab name=\"order\" title=\"Order\" active=\"true\" pos=\"0,30,-0,-0\"/>"
                          L"</tabctrl></body></dlg>";
    CDuiTabCtrl* pTabs = Open(xml);
    ASSERT_NE(pTabs, nullptr);
    // The tabxml entry adds "news" at its own place in the list, but its "quote" is dropped
    // because that name is already in use, which leaves quote, news and order.
    ASSERT_EQ(pTabs->GetItemCount(), 3);
    EXPECT_EQ(pTabs->GetItemIndex(CString(L"news")), 1);
    // The title of the first "quote" is kept, not the "Again" from the duplicate.
    EXPECT_EQ(CString(pTabs->GetItem(0)->strText), L"Quote");
    EXPECT_EQ(pTabs->GetSelectItem(), 2) << "\"active\" selects the item";
    EXPECT_TRUE(PageVisible(pTabs, 2));
    EXPECT_FALSE(PageVisible(pTabs, 0));
}

TEST_F(TabCtrlTest, SlideStepsAndAnimateCountZeroOrBelowSlidesInOneStep)
{
    struct Case
    {
        int nCount, nSteps, nFirstOffset;
    };
    // The pages are 400 wide. A count of 10 moves 40 pixels per tick; a count of 0 or less makes
    // one jump of 400; a count of 1000 still moves one pixel per tick, so it takes 400 ticks.
    const Case cases[] = { { 10, 10, 40 }, { 0, 1, 400 }, { -3, 1, 400 }, { 1000, 400, 1 } };
    for (const Case& c : cases) {
        std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           L"<dlg width=\"420\" height=\"200\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                           L"<tabctrl name=\"tabs\" pos=\"0,0,400,150\" tab-height=\"30\" item-width=\"80\" animate=\"1\""
                           L" animate-count=\""
            + std::to_wstring(c.nCount) + L"\">"
                                          L"<tab name=\"a\" title=\"A\" pos=\"0,30,-0,-0\"/>"
                                          L"<tab name=\"b\" title=\"B\" pos=\"0,30,-0,-0\"/></tabctrl></body></dlg>";
        CDuiTabCtrl* pTabs = Open(xml.c_str());
        ASSERT_NE(pTabs, nullptr);
        pTabs->SetSelectItem(1);
        ASSERT_TRUE(pTabs->IsSliding());
        int nSteps = 0, nFirst = 0;
        // The 1000-tick limit stops the loop even if the slide never ends; the offset is read only
        // after the first tick.
        while (pTabs->IsSliding() && nSteps < 1000) {
            pTabs->OnControlTimer();
            if (++nSteps == 1)
                nFirst = pTabs->GetSlideOffset();
        }
        EXPECT_EQ(nSteps, c.nSteps) << "animate-count " << c.nCount;
        EXPECT_EQ(nFirst, c.nFirstOffset) << "animate-count " << c.nCount;
        EXPECT_FALSE(pTabs->OnControlTimer()) << "no slide runs any more";
        DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
    }
}

TEST_F(TabCtrlTest, SlidePaintsBothPagesWhileItRuns)
{
    const wchar_t xml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          L"<dlg width=\"420\" height=\"200\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                          L"<tabctrl name=\"tabs\" pos=\"0,0,400,150\" tab-height=\"30\" item-width=\"80\" animate=\"1\""
                          L" animate-count=\"4\">"
                          L"<tab name=\"a\" pos=\"0,30,-0,-0\"><probe id=\"400\" pos=\"0,0,-0,-0\"/></tab>"
                          L"<tab name=\"b\" pos=\"0,30,-0,-0\"><probe id=\"401\" pos=\"0,0,-0,-0\"/></tab>"
                          L"</tabctrl></body></dlg>";
    CDuiTabCtrl* pTabs = Open(xml);
    ASSERT_NE(pTabs, nullptr);
    pTabs->SetSelectItem(1);
    // With animate-count 4, each tick moves the 400-pixel pages 100 pixels.
    pTabs->OnControlTimer();   // offset 100: the old page shifted left, the new one entering
    ASSERT_TRUE(pTabs->IsSliding());
    DialogTestKit::Canvas canvas(420, 200, RGB(255, 255, 255));
    CDC dc;
    dc.Attach(canvas.GetDC());
    pTabs->Draw(dc, CRect(0, 0, 420, 200));
    dc.Detach();
    // Probe 400 (even id) paints red, probe 401 blue.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(50, 100), RGB(255, 0, 0), 40)) << DialogTestKit::Describe(canvas.Pixel(50, 100));
    // At offset 100 the old page still covers x = 0..300 and the new one covers 300..400, so x =
    // 50 shows the old page and x = 350 the new one.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(350, 100), RGB(0, 0, 255), 40)) << DialogTestKit::Describe(canvas.Pixel(350, 100));
    // Visibility already belongs to the new page while the slide is running, yet the old page is
    // still painted.
    EXPECT_TRUE(PageVisible(pTabs, 1));
    EXPECT_FALSE(PageVisible(pTabs, 0));
}

} // namespace
