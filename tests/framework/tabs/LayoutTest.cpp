/*
 * Checks how the splitter control places its panes and bars from pixel and percentage positions,
 * how dragging a bar with the mouse resizes panes within their limits, and how LayoutDivs restores
 * reset positions. Each test builds a dialog from XML through the fixture's Open, which finds the
 * layout named "split" and keeps the dialog's window for the mouse helpers. TearDown destroys
 * whatever dialog Open created, so each test starts from a fresh dialog.
 */
#include "PanelTestKit.h"
#include "framework/controls/CDuiLayout.h"
#include <gtest/gtest.h>
#include <string>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// A 420 x 420 dialog whose splitter "split" covers (10, 10) to (410, 410): bars 4 thick.
std::wstring DialogXml(const std::wstring& strLayoutAttributes, const std::wstring& strDivs)
{
    // Negative values in pos count back from the right and bottom edges, so "-10" in a 420-pixel
    // dialog gives the 410 stated above; the extra layout attributes and the divs are spliced in
    // as raw XML.
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           L"<dlg width=\"420\" height=\"420\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
           L"<layout name=\"split\" pos=\"10,10,-10,-10\" split-width=\"4\" "
        + strLayoutAttributes + L">" + strDivs + L"</layout></body></dlg>";
}

// The top pane starts at 30% of the height, a drag can hold it only between 40 and 250 pixels, and
// reset_pos sends it back to 30%; the bottom pane's "0" lets it take whatever is left, down to the
// layout's bottom edge.
const wchar_t kTwoPanes[] = L"<layout-div name=\"top\" div-pos=\"%30\" max-pos=\"250\" min-pos=\"40\" reset_pos=\"%30\"/>"
                            L"<layout-div name=\"bottom\" div-pos=\"0\"/>";

class LayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    // Returns null when the dialog can't be built or when "split" is missing or is not a
    // CDuiLayout, so every test asserts on the result before using it.
    CDuiLayout* Open(const std::wstring& strXml)
    {
        m_strXml = strXml;
        m_pDialog = CreateDialogFromXml(m_strXml.c_str());
        if (!m_pDialog)
            return nullptr;
        m_hWnd = m_pDialog->GetSafeHwnd();
        return dynamic_cast<CDuiLayout*>(m_pDialog->GetControl(CString(L"split")));
    }

    CRect Pane(CDuiLayout* pLayout, int i) { return pLayout->GetDiv(i)->pControl->GetRect(); }

    std::wstring m_strXml;
    CDlgBase* m_pDialog { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(LayoutTest, PercentagePaneAndBarArePlacedFromTheLayoutsHeight)
{
    CDuiLayout* pLayout = Open(DialogXml(L"", kTwoPanes));
    ASSERT_NE(pLayout, nullptr);
    ASSERT_EQ(pLayout->GetDivCount(), 2);
    // 30% of the 400-pixel height is 120, so the top pane runs from 10 to 130, the 4-pixel bar
    // fills 130 to 134, and the bottom pane takes 134 to 410.
    EXPECT_EQ(Pane(pLayout, 0), CRect(10, 10, 410, 130));
    EXPECT_EQ(pLayout->GetDiv(0)->rcSplit, CRect(10, 130, 410, 134));
    EXPECT_EQ(Pane(pLayout, 1), CRect(10, 134, 410, 410));
}

TEST_F(LayoutTest, DraggingTheBarStaysWithinItsLimitsAndWritesThePercentageBack)
{
    CDuiLayout* pLayout = Open(DialogXml(L"", kTwoPanes));
    ASSERT_NE(pLayout, nullptr);
    // The press lands in the middle of the 130..134 bar; releasing at 310 asks for a 300-pixel
    // pane, which max-pos cuts to 250, stored as 250 / 400 = 62.5%.
    Drag(m_hWnd, CPoint(200, 132), CPoint(200, 10 + 300));
    EXPECT_EQ(Pane(pLayout, 0).Height(), 250) << "\"max-pos\" wins";
    EXPECT_FLOAT_EQ(pLayout->GetDiv(0)->pos.fValue, 62.5f);
    EXPECT_EQ(pLayout->GetDiv(0)->nPos, -1) << "the size lives on as a percentage";
    // With the pane at 250 pixels, the bar fills 260 to 264, so the bottom pane starts at 264.
    EXPECT_EQ(Pane(pLayout, 1).top, 10 + 254);

    // 262 is the middle of the moved bar; dragging above the layout's top would give a size of -5,
    // which min-pos raises to 40, or 10% of 400.
    Drag(m_hWnd, CPoint(200, 10 + 252), CPoint(200, 5));
    EXPECT_EQ(Pane(pLayout, 0).Height(), 40) << "\"min-pos\" wins over the top edge";
    EXPECT_FLOAT_EQ(pLayout->GetDiv(0)->pos.fValue, 10.0f);

    // LayoutDivs lays the panes out again from reset_pos, so the pane goes back to 30% of 400 =
    // 120, whatever the drag had stored.
    pLayout->LayoutDivs();
    EXPECT_EQ(Pane(pLayout, 0).Height(), 120) << "reset_pos comes back";
}

TEST_F(LayoutTest, ALaterBarMeasuresFromTheStartOfItsOwnPane)
{
    CDuiLayout* pLayout = Open(DialogXml(L"",
        L"<layout-div div-pos=\"100\"/><layout-div div-pos=\"100\"/><layout-div div-pos=\"0\"/>"));
    ASSERT_NE(pLayout, nullptr);
    // The first pane fills 10..110 and the first bar 110..114; the second pane fills 114..214,
    // which puts the second bar at 214..218.
    ASSERT_EQ(pLayout->GetDiv(1)->rcSplit, CRect(10, 214, 410, 218));
    // The new size is the cursor's position minus the top of the pane's own area: 264 - 114 = 150.
    // Adding the 48-pixel drag distance to 100 would give 148 instead.
    Drag(m_hWnd, CPoint(200, 216), CPoint(200, 264));
    EXPECT_EQ(Pane(pLayout, 0).Height(), 100) << "the first pane stays";
    EXPECT_EQ(Pane(pLayout, 1).Height(), 150);
    EXPECT_EQ(Pane(pLayout, 2).top, 10 + 100 + 4 + 150 + 4);
}

TEST_F(LayoutTest, WithoutSplitImmThePanesChangeOnRelease)
{
    CDuiLayout* pLayout = Open(DialogXml(L"split-imm=\"0\"", kTwoPanes));
    ASSERT_NE(pLayout, nullptr);
    Press(m_hWnd, CPoint(200, 132));
    const int nPressed = Pane(pLayout, 0).Height();
    DialogTestKit::MoveTo(m_hWnd, CPoint(200, 180));
    DialogTestKit::MoveTo(m_hWnd, CPoint(200, 200));
    EXPECT_EQ(Pane(pLayout, 0).Height(), nPressed) << "nothing moves while dragging";
    Release(m_hWnd, CPoint(200, 200));
    // On release the size is taken from the release point: 200 - 10 = 190.
    EXPECT_EQ(Pane(pLayout, 0).Height(), 190);
}

TEST_F(LayoutTest, AnEmptyLayoutNeverDividesByItsExtent)
{
    // "10,10,410,10" gives the layout zero height, so no percentage can be worked out from a pixel
    // size.
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       L"<dlg width=\"420\" height=\"420\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                       L"<layout name=\"split\" pos=\"10,10,410,10\" split-width=\"4\">"
                       L"<layout-div div-pos=\"%30\"/><layout-div div-pos=\"0\"/></layout></body></dlg>";
    CDuiLayout* pLayout = Open(xml);
    ASSERT_NE(pLayout, nullptr);
    // With no height to measure against, the call yields 0 and leaves the stored 30% untouched.
    EXPECT_EQ(pLayout->SetDivPos(0, 50), 0);
    EXPECT_FLOAT_EQ(pLayout->GetDiv(0)->pos.fValue, 30.0f) << "the percentage is kept";
    EXPECT_EQ(pLayout->SetDivPos(5, 50), 50) << "an index out of range changes nothing";
}

TEST_F(LayoutTest, NestedLayoutsAreResetToo)
{
    // layout-type "vertical" places the panes side by side, so div-pos sets a width here; the
    // inner layout keeps the default and stacks its panes by height.
    CDuiLayout* pLayout = Open(DialogXml(L"layout-type=\"vertical\"",
        L"<layout-div div-pos=\"100\" reset_pos=\"100\">"
        L" <layout name=\"inner\" pos=\"0,0,-0,-0\" split-width=\"4\"><layout-div div-pos=\"50\" reset_pos=\"80\"/>"
        L"  <layout-div div-pos=\"0\"/></layout>"
        L"</layout-div><layout-div div-pos=\"0\"/>"));
    ASSERT_NE(pLayout, nullptr);
    CDuiLayout* pInner = dynamic_cast<CDuiLayout*>(m_pDialog->GetControl(CString(L"inner")));
    ASSERT_NE(pInner, nullptr);
    EXPECT_EQ(Pane(pLayout, 0), CRect(10, 10, 110, 410));
    EXPECT_EQ(Pane(pInner, 0).Height(), 50);
    // SetDivPos changes only the current position; reset_pos still holds 100.
    pLayout->SetDivPos(0, 150);
    EXPECT_EQ(Pane(pLayout, 0).Width(), 150);
    // The reset reaches down into the inner layout as well, so its first pane moves from 50 to its
    // reset_pos of 80.
    pLayout->LayoutDivs();
    EXPECT_EQ(Pane(pLayout, 0).Width(), 100);
    EXPECT_EQ(Pane(pInner, 0).Height(), 80);
}

} // namespace
