/*
 * Tests how a control's rectangle comes from its "pos", "width" and "height" attributes against
 * the parent's rectangle, how DPI scaling changes it, how position items are parsed, and what a
 * position change reports. The fixture sets 96 DPI and a 400 x 300 parent. Place builds a fresh
 * control from a start rectangle, applies the attributes in the given order, and returns the
 * result, so a start rectangle of (1,2,3,4) left unchanged shows that the position was rejected.
 * ParsePosition and EvaluatePositionItem are also called directly.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/objects/DuiPosition.h"
#include "platform/CW2A.h"
#include <cwchar>
#include <string>

namespace {

class ControlGeometry : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // 96 DPI is the unscaled baseline. TearDown sets it back because one test switches to 144.
        DuiInitDpi(96, 96);
        m_parent.SetRect(CRect(0, 0, 400, 300));
    }
    void TearDown() override
    {
        DuiInitDpi(96, 96);
        ControlsTest::TearDown();
    }

    // A control under the parent, loaded from the attributes in document order.
    CRect Place(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes,
        CRect rcStart = CRect(1, 2, 3, 4))
    {
        // A new control under the parent for each call. It is destroyed on return, so no placement
        // carries over.
        CControlBase control(nullptr, &m_parent);
        control.SetControlRect(rcStart);
        for (const auto& attribute : attributes)
            control.SetAttribute(attribute.first, attribute.second, TRUE);
        return control.GetRect();
    }

    RecordingParent m_parent;
};

// Prints a rectangle as "(l,t)-(r,b)", so a failing comparison shows readable coordinates.
std::string Text(const CRect& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) + ","
        + std::to_string(rc.bottom) + ")";
}

} // namespace

TEST_F(ControlGeometry, PositionStringsPlaceControlsInTheParent)
{
    // Worked values for the 400 x 300 parent: "|-50" is 200-50=150 and "|20" is 150+20=170. "%25"
    // is 25% of 400=100 and "%10" is 10% of 300=30. "-10" from the far edge is 400-10=390.
    const struct { const wchar_t* pszPos; CRect rcExpected; } cases[] = {
        { L"0,0,-0,-0", CRect(0, 0, 400, 300) },
        { L"|-50,|-20,|50,|20", CRect(150, 130, 250, 170) },
        { L"%50,0,-0,-0", CRect(200, 0, 400, 300) },
        { L"10, 20, -10, -20", CRect(10, 20, 390, 280) },
        { L"%25,%10,%75,%90", CRect(100, 30, 300, 270) },
        { L"10,,-0,-0", CRect(10, 0, 400, 300) },           // a missing item reads 0
        { L"x,y,-z,-w", CRect(0, 0, 400, 300) },            // so does a non-numeric one
        { L"%1e30,0,-0,-0", CRect(1, 2, 3, 4) },            // capped at the right edge: no width, kept
    };
    for (const auto& test : cases) {
        const CRect rc = Place({ { L"pos", test.pszPos } });
        EXPECT_EQ(Text(rc), Text(test.rcExpected)) << "pos=" << CW2A(test.pszPos).operator LPSTR();
    }
}

TEST_F(ControlGeometry, TwoItemPositionUsesWidthAndHeight)
{
    // Two items give the top-left corner, and the width and height set the size: 10+100=110 and
    // 20+30=50.
    EXPECT_EQ(Text(Place({ { L"pos", L"10,20" }, { L"width", L"100" }, { L"height", L"30" } })),
        Text(CRect(10, 20, 110, 50)));
    // "pos" written first is still applied after the sizes when loaded from XML; applied
    // directly first, it places a control without a size.
    EXPECT_EQ(Text(Place({ { L"pos", L"-10,-10" } })), Text(CRect(390, 290, 390, 290)));
    // "%150" is capped at the right edge, 400. "|5" is 150+5=155. With no size set, both results
    // are empty rectangles that still take effect.
    EXPECT_EQ(Text(Place({ { L"pos", L"%150,|5" } })), Text(CRect(400, 155, 400, 155)));
}

TEST_F(ControlGeometry, PositionsAndSizesScaleWithTheDpi)
{
    DuiInitDpi(144, 144);
    // At 144 DPI the scale is 1.5: 10 becomes 15, 20 becomes 30, width 100 becomes 150 (right
    // 165), and height 30 becomes 45 (bottom 75).
    EXPECT_EQ(Text(Place({ { L"width", L"100" }, { L"height", L"30" }, { L"pos", L"10,20" } })),
        Text(CRect(15, 30, 165, 75)));
    // Centre offsets are not scaled; absolute ones are.
    EXPECT_EQ(Text(Place({ { L"pos", L"|-50,|-20,-10,-10" } })), Text(CRect(150, 130, 385, 285)));
    int nValue = 10;
    // Scales in place: 10 * 144/96 = 15.
    DuiDpiScale(nValue);
    EXPECT_EQ(nValue, 15);
}

TEST_F(ControlGeometry, UnusablePositionStringsLeaveTheRectangle)
{
    const CRect rcStart(1, 2, 3, 4);
    // Rejected cases: one item, three items, a zero-size result, all-empty items giving (0,0,0,0),
    // and a left edge of 30 past a right edge of 20.
    for (const wchar_t* pszPos : { L"10", L"10,20,30", L"5,5,5,5", L",,,", L"30,0,20,-0" })
        EXPECT_EQ(Text(Place({ { L"pos", pszPos } }, rcStart)), Text(rcStart)) << CW2A(pszPos).operator LPSTR();

    CControlBase control(nullptr, &m_parent);
    // For these names an empty value is refused with E_FAIL, not read as 0.
    for (const wchar_t* pszName : { L"pos", L"width", L"height", L"menupos", L"disable" })
        EXPECT_EQ(control.SetAttribute(pszName, L"", TRUE), E_FAIL) << CW2A(pszName).operator LPSTR();
    EXPECT_EQ(control.SetAttribute(L"pos", L"1,2", TRUE), TRUE);
    // The same valid position returns FALSE when the third argument is FALSE.
    EXPECT_EQ(control.SetAttribute(L"pos", L"1,2", FALSE), FALSE);
    EXPECT_EQ(control.SetAttribute(L"no-such-attribute", L"1", TRUE), E_FAIL);
}

TEST_F(ControlGeometry, FourItemChildrenUseTheParentsSecondRectangle)
{
    // The four-item child fills the second rectangle. The two-item child still lands at (5,5), not
    // at its corner (10,10).
    m_parent.SetRect2(CRect(10, 10, 110, 60));
    EXPECT_EQ(Text(Place({ { L"pos", L"0,0,-0,-0" } })), Text(CRect(10, 10, 110, 60)));
    EXPECT_EQ(Text(Place({ { L"width", L"5" }, { L"height", L"5" }, { L"pos", L"5,5" } })), Text(CRect(5, 5, 10, 10)));
}

TEST_F(ControlGeometry, PositionItemsParseKindFarEdgeAndValue)
{
    DuiPosition pos;
    // Leading spaces are skipped, "|-" is a centre offset counted from the far side, and "abc"
    // reads 0. Of the five items only four are counted.
    ParsePosition(L" |-1.5,%20, -7 ,abc,9", pos);
    ASSERT_EQ(pos.nCount, 4);
    EXPECT_EQ(pos.items[0].nKind, POS_KIND_CENTER);
    EXPECT_TRUE(pos.items[0].bFromFar);
    EXPECT_FLOAT_EQ(pos.items[0].fValue, 1.5f);
    EXPECT_EQ(pos.items[1].nKind, POS_KIND_PERCENT);
    EXPECT_FALSE(pos.items[1].bFromFar);
    EXPECT_EQ(pos.items[2].nKind, POS_KIND_ABSOLUTE);
    EXPECT_TRUE(pos.items[2].bFromFar);
    EXPECT_FLOAT_EQ(pos.items[2].fValue, 7.0f);
    EXPECT_FLOAT_EQ(pos.items[3].fValue, 0.0f);

    // Even an empty string yields one item.
    ParsePosition(L"", pos);
    EXPECT_EQ(pos.nCount, 1);
    EXPECT_EQ(EvaluatePositionItem(pos.items[0], 10, 10), 10);   // no extent, no division
}

TEST_F(ControlGeometry, PositionItemNumbersReadAsTheRuntimeReadsThem)
{
    // Each text is read as position items and compared with what wcstod makes of it. For example,
    // "12abc" reads 12, "1e3" reads 1000, "3.25" keeps its fraction, and "" or "abc" reads 0.
    const wchar_t* const texts[] = { L"2400", L"0", L"0012", L"7 ", L"7\t", L"999999999", L"1234567890123",
        L"12abc", L"5x", L"3.25", L"1e3", L"+5", L" 8", L"4 5", L"", L"abc" };
    for (const wchar_t* pszText : texts) {
        DuiPosition pos;
        // Builds "text,-text" to check the near form and the far form of the same number.
        ParsePosition((std::wstring(pszText) + L",-" + pszText).c_str(), pos);
        ASSERT_EQ(pos.nCount, 2) << pszText;
        const float fExpected = static_cast<float>(std::wcstod(pszText, nullptr));
        EXPECT_EQ(pos.items[0].fValue, fExpected) << pszText;
        EXPECT_EQ(pos.items[1].fValue, fExpected) << pszText;
        EXPECT_TRUE(pos.items[1].bFromFar) << pszText;
    }
}

TEST_F(ControlGeometry, SetPositionWithParentPlacesInTheGivenRectangle)
{
    CControlBase control(nullptr, &m_parent);
    // Fails before any position string has been set.
    EXPECT_FALSE(control.SetPositionWithParent(CRect(0, 0, 50, 50)));   // no position string yet
    control.SetAttribute(L"width", L"10", TRUE);
    control.SetAttribute(L"height", L"4", TRUE);
    control.SetPosStr(L"2,3");
    EXPECT_TRUE(control.SetPositionWithParent(CRect(100, 100, 200, 200)));
    // Placed in the given rectangle, not the parent's: 100+2=102, 100+3=103, 102+10=112,
    // 103+4=107.
    EXPECT_EQ(Text(control.GetRect()), Text(CRect(102, 103, 112, 107)));
    // Unlike "pos", no size test: an empty result is applied.
    control.SetPosStr(L"5,5,5,5");
    EXPECT_TRUE(control.SetPositionWithParent(CRect(0, 0, 50, 50)));
    EXPECT_EQ(Text(control.GetRect()), Text(CRect(5, 5, 5, 5)));
    control.SetPosStr(L"1,2,3");
    // Three items are still rejected here.
    EXPECT_FALSE(control.SetPositionWithParent(CRect(0, 0, 50, 50)));
}

TEST_F(ControlGeometry, SetRectRepaintsTheOldAndTheNewPlace)
{
    // Moving from (0,0,10,10) to (20,20,30,30) asks for one repaint of their union, (0,0,30,30),
    // named after this control.
    CControlBase control(nullptr, &m_parent, 5000, CRect(0, 0, 10, 10));
    control.SetRect(CRect(20, 20, 30, 30));
    ASSERT_EQ(m_parent.m_updates.size(), 1u);
    EXPECT_EQ(Text(m_parent.m_updates[0].rc), Text(CRect(0, 0, 30, 30)));
    EXPECT_TRUE(m_parent.m_updates[0].bUpdate);
    EXPECT_EQ(m_parent.m_updates[0].pControl, &control);

    control.SetControlVisible(FALSE);
    control.SetRect(CRect(0, 0, 5, 5));
    // The count is still 1 after the second move.
    EXPECT_EQ(m_parent.m_updates.size(), 1u) << "a hidden control asks for no repaint";
}

TEST_F(ControlGeometry, PositionChangeReplacesTheTreeAndTellsTheHandler)
{
    CControlBase panel(nullptr, &m_parent);
    panel.SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    auto* pChild = new CControlBase(nullptr, &panel);
    pChild->SetName(L"child");
    pChild->SetAttribute(L"pos", L"|-10,|-10,|10,|10", TRUE);
    panel.AddControl(pChild);
    RecordingHandler* pHandler = new RecordingHandler;
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(&m_parent, pHandler, CString(), FALSE));

    // The parent shrinks to 100 x 60. The panel ("0,0,-0,-0") follows it, and the child is
    // re-centred at 50-10=40 and 30-10=20, giving (40,20,60,40).
    m_parent.SetRect(CRect(0, 0, 100, 60));
    panel.OnPositionChange();
    EXPECT_EQ(Text(panel.GetRect()), Text(CRect(0, 0, 100, 60)));
    EXPECT_EQ(Text(pChild->GetRect()), Text(CRect(40, 20, 60, 40)));
    // Code 21 with the new size reaches the nearest handler, once for each control.
    ASSERT_EQ(pHandler->m_events.size(), 2u);
    // The child is reported first, then the panel. wParam carries the width (20, then 100) and
    // lParam the height (60 for the panel).
    EXPECT_EQ(pHandler->m_events[0].strName, L"child");
    EXPECT_EQ(pHandler->m_events[0].uMsg, 21u);
    EXPECT_EQ(pHandler->m_events[0].wParam, 20u);
    EXPECT_EQ(pHandler->m_events[1].uID, panel.GetID());
    EXPECT_EQ(pHandler->m_events[1].wParam, 100u);
    EXPECT_EQ(pHandler->m_events[1].lParam, 60);
}
