#include "PanelTestKit.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/skin/DuiXmlBuilder.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgFrame.h"
#include "framework/windows/CDlgPlacement.h"
#include "platform/CWnd.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// A dialog of 400 x 300 whose panel "list" (200 x 200 at (20, 20)) scrolls a virtual area
// of 1200 pixels holding thirty 40-pixel rows, probes with ids 100 to 129.
std::wstring ScrolledDialogXml(const wchar_t* lpszScroll)
{
    std::wostringstream xml;
    xml << L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        << L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
        << L"<div name=\"list\" pos=\"20,20,220,220\" scroll=\"" << lpszScroll << L"\" virtual-height=\"1200\""
        << L" img-scroll=\"dlgtest_pkg\\scrollv.png\">";
    for (int i = 0; i < 30; ++i)
        xml << L"<probe name=\"row" << i << L"\" id=\"" << (100 + i) << L"\" pos=\"0," << (40 * i) << L",-10,"
            << (40 * i + 40) << L"\"/>";
    xml << L"</div></body></dlg>";
    return xml.str();
}

class PanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    CDuiPanel* OpenScrolled(const wchar_t* lpszScroll = L"1")
    {
        m_strXml = ScrolledDialogXml(lpszScroll);
        m_pDialog = CreateDialogFromXml(m_strXml.c_str(), &m_pHandler);
        if (!m_pDialog)
            return nullptr;
        m_hWnd = m_pDialog->GetSafeHwnd();
        return dynamic_cast<CDuiPanel*>(m_pDialog->GetControl(CString(L"list")));
    }

    // Clicks the client point and tells which row the dialog's handler heard clicked.
    std::wstring ClickedRowAt(CPoint point)
    {
        m_pHandler->m_records.clear();
        // Never a double click with the click before.
        DialogTestKit::ClickAt(m_hWnd, point);
        const std::vector<Record> clicks = m_pHandler->Of(DuiKit::kNotifyClick);
        return clicks.empty() ? std::wstring(L"(none)") : std::wstring(clicks.back().strName.GetString());
    }

    // The row a client point shows now, from the panel's offset.
    static std::wstring RowAt(CDuiPanel* pPanel, int y)
    {
        return L"row" + std::to_wstring((y - 20 + pPanel->GetVirtualTop()) / 40);
    }

    std::wstring m_strXml;
    CDlgBase* m_pDialog { nullptr };
    RecordingHandler* m_pHandler { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(PanelTest, LoadsChildrenXmlFileAndHandlerWithTheBarsFirst)
{
    WritePackageFile(L"panel_part.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<div title=\"from file\"><probe name=\"filed\" pos=\"0,0,10,10\"/></div>");
    const wchar_t kXml[] =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"300\" height=\"200\"><body>"
        L" <div name=\"box\" pos=\"10,10,110,110\" handler=\"BoxHandler\" xml=\"dlgtest_pkg\\panel_part.xml\""
        L"  scroll-width=\"12\">"
        L"  <probe name=\"own\" pos=\"0,0,20,20\"/>"
        L"  <nosuch name=\"ghost\"/>"
        L" </div>"
        L"</body></dlg>";
    m_pDialog = CreateDialogFromXml(kXml, &m_pHandler);
    ASSERT_NE(m_pDialog, nullptr);
    auto* pPanel = dynamic_cast<CDuiPanel*>(m_pDialog->GetControl(CString(L"box")));
    ASSERT_NE(pPanel, nullptr);
    std::vector<CControlBase*>& children = pPanel->GetControls();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_TRUE(children[0]->IsClass(L"scrollv"));
    EXPECT_EQ(children[0]->GetID(), 1u);
    EXPECT_TRUE(children[1]->IsClass(L"scrollh"));
    EXPECT_EQ(children[1]->GetID(), 2u);
    EXPECT_EQ(children[2]->GetName(), CString(L"filed"));
    EXPECT_EQ(children[3]->GetName(), CString(L"own"));
    EXPECT_EQ(pPanel->GetTitle(), CString(L"from file"));
    EXPECT_EQ(pPanel->GetXmlFile(), CString(L"dlgtest_pkg\\panel_part.xml"));
    EXPECT_TRUE(pPanel->IsChildrenLoaded());
    // The bars lie along the right and the bottom edge, 12 pixels thick.
    EXPECT_EQ(children[0]->GetRect(), CRect(98, 10, 110, 110));
    EXPECT_EQ(children[1]->GetRect(), CRect(10, 98, 110, 110));
    // The handler is asked for once the children are there, and gets their events.
    auto* pDialog = static_cast<PanelDialog*>(m_pDialog);
    ASSERT_EQ(pDialog->m_handlerNames.size(), 1u);
    EXPECT_EQ(pDialog->m_handlerNames[0], CString(L"BoxHandler"));
    auto* pPanelHandler = dynamic_cast<RecordingHandler*>(pPanel->GetDuiHandler());
    ASSERT_NE(pPanelHandler, nullptr);
    DialogTestKit::Click(m_pDialog->GetSafeHwnd(), CPoint(15, 15));
    ASSERT_FALSE(pPanelHandler->Of(DuiKit::kNotifyClick).empty());
    EXPECT_EQ(pPanelHandler->Of(DuiKit::kNotifyClick).back().strName, CString(L"own"));
    EXPECT_TRUE(m_pHandler->Of(DuiKit::kNotifyClick).empty());

    EXPECT_FALSE(pPanel->LoadXmlFile(L"dlgtest_pkg\\no_such_panel.xml"));
    WritePackageFile(L"not_a_panel.xml", "<?xml version=\"1.0\"?><popup/>");
    EXPECT_FALSE(pPanel->LoadXmlFile(L"dlgtest_pkg\\not_a_panel.xml"));
    EXPECT_EQ(pPanel->SetAttribute(L"xml", L"", TRUE), E_FAIL);
    EXPECT_EQ(pPanel->SetAttribute(L"handler", L"", TRUE), E_FAIL);
    EXPECT_EQ(pPanel->SetAttribute(L"img-scroll", L"dlgtest_pkg\\missing.png", TRUE), E_FAIL);
}

// The wheel, the thumb, the arrows and the track scroll the virtual area, and the rows
// then answer the mouse at their scrolled places.
TEST_F(PanelTest, ScrollsByWheelThumbArrowsAndTrackAndHitsTheScrolledRows)
{
    CDuiPanel* pPanel = OpenScrolled();
    ASSERT_NE(pPanel, nullptr);
    CDuiScrollVertical* pBar = pPanel->GetScrollVertical();
    ASSERT_TRUE(pBar->GetVisible());
    EXPECT_FALSE(pPanel->GetScrollHorizontal()->GetVisible());
    EXPECT_EQ(pBar->GetScrollMaxRange(), 1200);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 30)), std::wstring(L"row0"));

    DialogTestKit::MoveTo(m_hWnd, CPoint(100, 100));
    DialogTestKit::Wheel(-120);
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 40);
    DialogTestKit::Wheel(-360);   // one row per turn, whatever its size
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 80);
    DialogTestKit::Wheel(120);
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 40);
    EXPECT_EQ(pPanel->GetVirtualTop(), 33);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 30)), RowAt(pPanel, 30));
    EXPECT_EQ(ClickedRowAt(CPoint(100, 210)), std::wstring(L"row5"));

    // The thumb: 100 pixels travel over the 200-pixel bar; half of it is half the range.
    const CRect rcThumb = pBar->GetThumbRect();
    Drag(m_hWnd, CPoint(216, rcThumb.top + 10), CPoint(216, 20 + 10 + 50));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 600);
    EXPECT_EQ(pPanel->GetVirtualTop(), 500);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 25)), std::wstring(L"row12"));

    // The track above the thumb pages back by one page (200 * 200 / 1200 = 33 pixels).
    DialogTestKit::Click(m_hWnd, CPoint(216, 25));
    EXPECT_EQ(pBar->GetThumbRect().top, 37);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 100)), RowAt(pPanel, 100));

    // Arrows, given to the panel's bar: a row per click.
    ASSERT_EQ(pBar->SetAttribute(L"downimg", L"dlgtest_pkg\\arrow_down.png", FALSE), S_OK);
    ASSERT_EQ(pBar->SetAttribute(L"upimg", L"dlgtest_pkg\\arrow_up.png", FALSE), S_OK);
    pBar->SetScrollCurrentPos(0);
    pPanel->UpdateControl(TRUE);
    DialogTestKit::Click(m_hWnd, CPoint(216, 210));
    DialogTestKit::Click(m_hWnd, CPoint(216, 210));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 80);
    DialogTestKit::Click(m_hWnd, CPoint(216, 25));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 40);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 150)), RowAt(pPanel, 150));
}

// A paint of the scrolled panel draws the rows its view shows, at their scrolled places,
// and no other row.
TEST_F(PanelTest, PaintsOnlyTheVisibleRowsAtTheirScrolledPlaces)
{
    CDuiPanel* pPanel = OpenScrolled();
    ASSERT_NE(pPanel, nullptr);
    pPanel->GetScrollVertical()->SetScrollCurrentPos(120);   // offset 100: rows 2 to 7 show
    ASSERT_EQ(pPanel->GetVirtualTop(), 100);
    std::vector<PaintProbe*> rows;
    for (int i = 0; i < 30; ++i) {
        CString strName;
        strName.Format(L"row%d", i);
        rows.push_back(dynamic_cast<PaintProbe*>(pPanel->GetControl(strName)));
        ASSERT_NE(rows.back(), nullptr);
        rows.back()->m_nDraws = 0;
    }
    DialogTestKit::Canvas canvas(400, 300, RGB(255, 255, 255));
    CDC dc;
    dc.AttachBorrowed(canvas.GetDC());
    pPanel->Draw(dc, CRect(0, 0, 400, 300));
    dc.Detach();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(rows[i]->m_nDraws, (i >= 2 && i <= 7) ? 1 : 0) << "row " << i;
    // Row 2 (id 102, red) stands at 20 + 80 - 100 = 0 .. 40 of the view: clipped to 20 .. 40.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(100, 30), RGB(255, 0, 0))) << DialogTestKit::Describe(canvas.Pixel(100, 30));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(100, 50), RGB(0, 0, 255))) << DialogTestKit::Describe(canvas.Pixel(100, 50));
    // Outside the panel nothing was drawn; the bar's thumb (blue cell) is at its place.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(100, 10), RGB(255, 255, 255)));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(100, 230), RGB(255, 255, 255)));
}

TEST_F(PanelTest, VirtualAreaWithoutScrollShowsTheBarButDoesNotMove)
{
    CDuiPanel* pPanel = OpenScrolled(L"0");
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->GetScrollVertical()->GetVisible());
    DialogTestKit::MoveTo(m_hWnd, CPoint(100, 100));
    DialogTestKit::Wheel(-120);
    EXPECT_EQ(pPanel->GetScrollVertical()->GetScrollCurrentPos(), 0);
    EXPECT_EQ(ClickedRowAt(CPoint(100, 30)), std::wstring(L"row0"));
}

// A split-tab page handler is told by its class name.
class SplitTabHandler : public RecordingHandler
{
public:
    LPCTSTR GetClassName() override { return CDuiPanel::kSplitTabHandlerClass; }
    void Reserved4(CString strValue) override { m_pages.push_back(strValue); }
    std::vector<CString> m_pages;
};

class SplitTest : public PanelTest
{
protected:
    CDuiPanel* OpenSplit(const wchar_t* lpszSwap)
    {
        m_strXml = std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\"><body>"
                                L"<div name=\"host\" pos=\"0,0,-0,-0\" swap=\"") + lpszSwap + L"\">"
            L"<probe name=\"old\" pos=\"0,0,10,10\"/></div></body></dlg>";
        m_pDialog = CreateDialogFromXml(m_strXml.c_str(), &m_pHandler);
        return m_pDialog ? dynamic_cast<CDuiPanel*>(m_pDialog->GetControl(CString(L"host"))) : nullptr;
    }
};

TEST_F(SplitTest, PanelWithoutSwapTakesTheNamedFileAndKeepsItsBars)
{
    WritePackageFile(L"split_view.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><div><probe name=\"fresh\" pos=\"0,0,10,10\"/></div>");
    CDuiPanel* pPanel = OpenSplit(L"0");
    ASSERT_NE(pPanel, nullptr);
    CControlBase* pBarV = pPanel->GetControls()[0];
    // A file that cannot be loaded leaves the content as it was.
    EXPECT_FALSE(pPanel->SplitToTabs(L"dlgtest_pkg\\no_such_view.xml", L"tab"));
    ASSERT_EQ(pPanel->GetControls().size(), 3u);
    EXPECT_EQ(pPanel->GetControls()[2]->GetName(), CString(L"old"));

    EXPECT_TRUE(pPanel->SplitToTabs(L"dlgtest_pkg\\split_view.xml", L"tab"));
    ASSERT_EQ(pPanel->GetControls().size(), 3u);
    EXPECT_EQ(pPanel->GetControls()[0], pBarV);
    EXPECT_EQ(pPanel->GetControls()[2]->GetName(), CString(L"fresh"));
}

// The title of the named file reaches the new XML as it stands: quotes and brackets are
// escaped by the XML writer, not pasted into the text.
TEST_F(SplitTest, ViewModeBuildsOneViewPanelUnderTheFilesEscapedTitle)
{
    WritePackageFile(L"split_title.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<div title=\"A &quot;B&quot; &lt;C&gt; &amp; \xe5\x88\x86\"><probe name=\"inner\" pos=\"0,0,10,10\"/></div>");
    CDuiPanel* pPanel = OpenSplit(L"1");
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->IsSplitToTabs());
    ASSERT_TRUE(pPanel->SplitToTabs(L"dlgtest_pkg\\split_title.xml", L"view"));
    EXPECT_EQ(pPanel->GetTitle(), CString(L"A \"B\" <C> & \u5206"));
    ASSERT_EQ(pPanel->GetControls().size(), 3u);
    auto* pView = dynamic_cast<CDuiPanel*>(pPanel->GetControls()[2]);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetName(), CString(L"split.view.panel"));
    EXPECT_EQ(pView->GetXmlFile(), CString(L"dlgtest_pkg\\split_title.xml"));
    EXPECT_NE(pView->GetControl(CString(L"inner")), nullptr);
    EXPECT_EQ(pView->GetRect(), pPanel->GetRect());
}

TEST_F(SplitTest, TabModeWritesTheTabViewAndHandsFurtherPagesToTheSplitTabHandler)
{
    DuiXmlBuilder builder;
    CDuiPanel::BuildSplitXml(builder, L"tab", L"Q\"<&>", L"dlgtest_pkg\\page.xml");
    const CString strText = builder.ToText();
    EXPECT_NE(strText.Find(L"<div title=\"\u5206\u9801\" pos=\"0,0,-0,-0\" handler=\"DuiHandlerSplitTab\">"), -1)
        << strText.GetString();
    EXPECT_NE(strText.Find(L"<functabctrl name=\"split.tab.controls\" tabbtnpos=\"-15,3\" font=\"bold\" item-width=\"87\""
                           L" tab-height=\"24\" crtext=\"FFFFFF\" crhover=\"FFFFFF\" crpush=\"FFFFFF\" animate=\"0\""
                           L" pos=\"0,0,-0,-0\" img-tabbtn=\"skin:IDB_TAB_ICON_CLOSE\">"), -1) << strText.GetString();
    EXPECT_NE(strText.Find(L"title=\"Q&quot;&lt;&amp;>\""), -1) << strText.GetString();
    EXPECT_NE(strText.Find(L"<div pos=\"1,1,-1,-1\" xml=\"dlgtest_pkg\\page.xml\" />"), -1) << strText.GetString();
    EXPECT_NE(strText.Find(L"<imgbtn name=\"split.tab.add.btn\" pos=\"90,2,109,21\" skin=\"IDB_TAB_ADD\""), -1);

    // The first split makes the page panel and asks the dialog for its handler; with a
    // split-tab handler on it, the next page goes to that handler and nothing is rebuilt.
    WritePackageFile(L"page.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><div title=\"P\"/>");
    CDuiPanel* pPanel = OpenSplit(L"true");
    ASSERT_NE(pPanel, nullptr);
    ASSERT_TRUE(pPanel->SplitToTabs(L"dlgtest_pkg\\page.xml", L"tab"));
    auto* pDialog = static_cast<PanelDialog*>(m_pDialog);
    ASSERT_EQ(pDialog->m_handlerNames.size(), 1u);
    EXPECT_EQ(pDialog->m_handlerNames[0], CString(L"DuiHandlerSplitTab"));
    ASSERT_EQ(pPanel->GetControls().size(), 3u);
    CControlBase* pPage = pPanel->GetControls()[2];
    ASSERT_TRUE(pPage->IsClass(L"div"));
    // A handler that only records, whatever its class, gets no page: the tab view is built anew.
    ASSERT_TRUE(pPanel->SplitToTabs(L"dlgtest_pkg\\page.xml", L"tab"));
    pPage = pPanel->GetControls()[2];
    pPage->RemoveDuiHandlers();
    SplitTabHandler* pSplitHandler = new SplitTabHandler;
    DuiSystem::RegisterDuiHandler(pPage, pSplitHandler, CString(), FALSE);
    ASSERT_TRUE(pPanel->SplitToTabs(L"dlgtest_pkg\\page.xml", L"tab"));
    ASSERT_EQ(pSplitHandler->m_pages.size(), 1u);
    EXPECT_EQ(pSplitHandler->m_pages[0], CString(L"dlgtest_pkg\\page.xml"));
    EXPECT_EQ(pPanel->GetControls()[2], pPage);
}

} // namespace

// A window placed with gravity 4 against a row of the scrolled panel opens above the row
// where the user sees it, not where the row would stand unscrolled.
TEST_F(PanelTest, GravityFourPlacesAboveTheRowAtItsScrolledPlace)
{
    CDuiPanel* pPanel = OpenScrolled();
    ASSERT_NE(pPanel, nullptr);
    pPanel->GetScrollVertical()->SetScrollCurrentPos(120);
    ASSERT_EQ(pPanel->GetVirtualTop(), 100);
    CControlBase* pRow = pPanel->GetControl(CString(L"row5"));
    ASSERT_NE(pRow, nullptr);
    const CRect rcRow = pRow->GetRect();
    EXPECT_EQ(CDlgPlacement::ScrolledRect(pRow, rcRow), CRect(rcRow.left, rcRow.top - 100, rcRow.right, rcRow.bottom - 100));
    EXPECT_EQ(CDlgPlacement::ScrolledRect(pPanel, pPanel->GetRect()), pPanel->GetRect()) << "a control of the dialog";

    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 7, 9, 50, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    CWnd wnd;
    wnd.AttachBorrowed(hWnd);
    CDlgPlacement::PlaceByGravity(wnd, 4, pRow);
    wnd.Detach();
    CRect rcPlaced;
    ::GetWindowRect(hWnd, &rcPlaced);
    ::DestroyWindow(hWnd);
    const CRect rcWork = CDlgFrame::WorkAreaOf(m_hWnd);
    const int nTop = rcRow.top - 100 - 30 + ((rcWork.left == 0 && rcWork.top == 0) ? 0 : rcWork.top);
    EXPECT_EQ(rcPlaced.TopLeft(), CPoint(7 + rcRow.left, nTop));
}

namespace {

// A panel that notes every repaint it asks of its window.
class CountingPanel : public CDuiPanel
{
public:
    CountingPanel(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent) {}
    void InvalidateRect(LPCRECT lpRect, BOOL bErase) override
    {
        m_asked.push_back(lpRect ? CRect(*lpRect) : CRect());
        CDuiPanel::InvalidateRect(lpRect, bErase);
    }
    std::vector<CRect> m_asked;
};

// Element "reachdiv": a panel whose hit test answers for its rectangle even while it is
// hidden, as a control with a hit test of its own may; only the rule of what takes input
// keeps a drop from it and from what lies in it.
class ReachingPanel : public CDuiPanel
{
public:
    ReachingPanel(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent) {}
    BOOL PtInRect(CPoint point) override { return m_rc.PtInRect(point); }
};

LPCTSTR ReachingPanelName()
{
    return L"reachdiv";
}

CControlBase* CreateReachingPanel(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"reachdiv") == 0 ? new ReachingPanel(hWnd, pParent) : nullptr;
}

// A control dragged onto the dialog is dropped where the mouse lets go of it: a panel that
// takes split views there gets it only while it is shown and enabled up through its parents.
TEST_F(SplitTest, ADropGoesOnlyToAPanelThatIsShownAndEnabled)
{
    DuiControlFactory* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = &ReachingPanelName;
    pFactory->pfnCreateControl = &CreateReachingPanel;
    DuiSystem::Instance()->AddControlFactory(pFactory);
    WritePackageFile(L"dropped_view.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><div><probe name=\"dropped\" pos=\"0,0,10,10\"/></div>");
    m_strXml =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"400\" height=\"200\"><body>"
        L"<div name=\"on\" pos=\"0,0,100,100\" swap=\"1\"/>"
        L"<div name=\"off\" pos=\"100,0,200,100\" swap=\"1\" disable=\"1\"/>"
        L"<div name=\"outer\" pos=\"200,0,300,100\" disable=\"1\"><div name=\"in.off\" pos=\"0,0,-0,-0\" swap=\"1\"/></div>"
        L"<reachdiv name=\"hidden\" pos=\"300,0,400,100\" swap=\"1\" show=\"0\"/>"
        L"<reachdiv name=\"veiled\" pos=\"0,100,100,200\" show=\"0\"><div name=\"in.hidden\" pos=\"0,0,-0,-0\" swap=\"1\"/></reachdiv>"
        L"</body></dlg>";
    m_pDialog = CreateDialogFromXml(m_strXml.c_str(), &m_pHandler);
    ASSERT_NE(m_pDialog, nullptr);
    const struct { const wchar_t* pszTarget; bool bTakes; } rows[] = {
        { L"off", false },          // disabled
        { L"in.off", false },       // in a disabled panel
        { L"hidden", false },       // hidden, its hit test answering all the same
        { L"in.hidden", false },    // in a hidden panel whose hit test answers
        { L"on", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(CStringA(row.pszTarget).GetString());
        CControlBase* pTarget = m_pDialog->GetControl(CString(row.pszTarget));
        ASSERT_NE(pTarget, nullptr);
        const CPoint point = pTarget->GetRect().CenterPoint();
        EXPECT_EQ(m_pDialog->DropControlAt(point, L"dlgtest_pkg\\dropped_view.xml", L"view") != FALSE, row.bTakes);
        EXPECT_EQ(pTarget->GetControl(CString(L"dropped")) != nullptr, row.bTakes);
    }
}

} // namespace

// Children that size and place themselves as they load ask the panel for a repaint at
// every step; the panel, shown in its window, asks the window once for the whole load, over
// itself and every child, also when it loads again. Once loaded, a child is heard at once.
TEST_F(PanelTest, LoadingChildrenAsksTheWindowForOneRepaintCoveringThemAll)
{
    ASSERT_NE(OpenScrolled(), nullptr);
    const wchar_t* const children[] = {
        L"<probe pos=\"10,10,30,30\"/><probe pos=\"40,40\" width=\"10\" height=\"10\"/>",
        L"<probe pos=\"150,150,250,260\"/>",
        L"<probe pos=\"0,0\" width=\"30\" height=\"30\"/><probe pos=\"0,300,20,330\"/>"
        L"<probe pos=\"5,5\" width=\"400\" height=\"5\"/>",
    };
    const CRect rcPanel(20, 20, 220, 220);
    for (const wchar_t* lpszChildren : children) {
        const std::wstring strXml = std::wstring(L"<div>") + lpszChildren + L"</div>";
        DuiXmlDoc doc;
        ASSERT_TRUE(doc.load(strXml.c_str(), pugi::parse_default));
        CountingPanel panel(m_hWnd, m_pDialog);
        panel.SetRect(rcPanel);
        for (int nLoad = 0; nLoad < 2; ++nLoad) {
            panel.m_asked.clear();
            ASSERT_TRUE(panel.Load(doc.child(L"div")));
            ASSERT_EQ(panel.m_asked.size(), 1u) << strXml << " load " << nLoad;
            CRect rcCovered;
            EXPECT_TRUE(rcCovered.IntersectRect(&panel.m_asked[0], &rcPanel) && rcCovered == rcPanel) << strXml;
            for (CControlBase* pChild : panel.GetControls()) {
                const CRect rcChild = pChild->GetRect();
                if (rcChild.IsRectEmpty() || !pChild->IsClass(L"control") || pChild->IsClass(L"scrollv")
                    || pChild->IsClass(L"scrollh"))
                    continue;
                EXPECT_TRUE(rcCovered.IntersectRect(&panel.m_asked[0], &rcChild) && rcCovered == rcChild)
                    << strXml << " child at " << rcChild.left << "," << rcChild.top;
            }
        }
        panel.m_asked.clear();
        panel.GetControls().back()->SetRect(CRect(30, 30, 40, 40));
        EXPECT_EQ(panel.m_asked.size(), 1u) << strXml;
    }
}
