/*
 * Checks CArea and CRectangle by drawing each onto a Canvas and reading pixels back, and by
 * setting attributes and reading the getters. Each test builds its control on a RoutingParent,
 * sets attributes and a rect, then paints it with DrawOn; the rect must be set before drawing
 * since it bounds what is painted. Area ramps are drawn over black and read as grey levels, so a
 * column's red value is its blend. The last test creates both controls by tag through the
 * DuiSystem factory.
 */
#include "StandardTestKit.h"
#include "framework/controls/CArea.h"
#include "framework/controls/CRectangle.h"
#include "framework/runtime/DuiSystem.h"
#include <memory>

using namespace StandardTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

// Alias so these tests are reported under AreaRectangle while sharing the StandardControlsTest
// set-up.
typedef StandardControlsTest AreaRectangle;

// White over black shows the alpha of each column as its grey level.
int GreyAt(const Canvas& canvas, int x, int y)
{
    // Reads only the red channel; for a grey the three channels are equal, so one is enough.
    return GetRValue(canvas.Pixel(x, y));
}

TEST_F(AreaRectangle, AreaLaysItsColourOverTheBackgroundAlongItsRamp)
{
    // Each case gives the three ramp attributes, or nulls to keep the defaults, and the grey
    // expected at chosen columns of a 100-pixel-wide area.
    struct Case { const wchar_t* lpszType; const wchar_t* lpszBegin; const wchar_t* lpszEnd; std::vector<std::pair<int, int>> greys; };
    // Worked through the truncating rule: column 1 of the 0-to-100 ramp gives 255 - 2.55 = 252.45,
    // kept as 252, and column 99 gives 2.55, kept as 2; reversed, column 2 gives 5.1, kept as 5,
    // and column 97 gives 247.35, kept as 247.
    const Case cases[] = {
        // Defaults: half opacity everywhere.
        { nullptr, nullptr, nullptr, { { 0, 127 }, { 50, 127 }, { 99, 127 } } },
        // 255 - 2.55 i, truncated; the end value is never reached.
        { L"horizontal", L"0", L"100", { { 0, 255 }, { 1, 252 }, { 2, 249 }, { 99, 2 } } },
        { L"horizontal", L"100", L"0", { { 0, 0 }, { 1, 2 }, { 2, 5 }, { 97, 247 }, { 98, 249 }, { 99, 252 } } },
    };
    for (const Case& c : cases) {
        Canvas canvas(120, 30, RGB(0, 0, 0));
        RoutingParent parent;
        CArea area(nullptr, &parent);
        // Only a case with a direction sets the ramp. The test expects S_OK for the direction but
        // S_FALSE for the two ends.
        if (c.lpszType) {
            EXPECT_EQ(area.SetAttribute(L"transparent-type", c.lpszType, TRUE), S_OK);
            EXPECT_EQ(area.SetAttribute(L"begin-transparent", c.lpszBegin, TRUE), S_FALSE);
            EXPECT_EQ(area.SetAttribute(L"end-transparent", c.lpszEnd, TRUE), S_FALSE);
        }
        // A width of 100 makes the ramp step 2.55 per column; the canvas is 120 wide, so column
        // 110 lies outside the area.
        area.SetRect(CRect(0, 0, 100, 20));
        DrawOn(area, canvas);
        // The tolerance of 1 allows for rounding in the blend beyond the truncation the cases
        // already show.
        for (const auto& column : c.greys)
            EXPECT_NEAR(GreyAt(canvas, column.first, 10), column.second, 1) << "column " << column.first;
        EXPECT_EQ(canvas.Pixel(110, 10), RGB(0, 0, 0)) << "nothing is drawn outside the area";
    }
}

TEST_F(AreaRectangle, AreaOfNoSizeOrUnknownDirectionBlendsNothing)
{
    Canvas canvas(60, 30, RGB(0, 0, 0));
    RoutingParent parent;
    CArea flat(nullptr, &parent);
    flat.SetAttribute(L"transparent-type", L"horizontal", TRUE);
    // Left equals right, so the area is zero pixels wide and column 10 of the black canvas must
    // stay black.
    flat.SetRect(CRect(10, 0, 10, 20));
    DrawOn(flat, canvas);
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(0, 0, 0));

    CArea area(nullptr, &parent);
    // A fresh area is used, so the type read on the next line is the default, 1.
    EXPECT_EQ(area.SetAttribute(L"transparent-type", L"diagonal", TRUE), E_FAIL);
    EXPECT_EQ(area.GetTransparentType(), 1) << "a refused direction leaves the old one";
    // A six-digit hex colour is read as red, green, blue in that order: FF8000 gives RGB(255, 128,
    // 0).
    EXPECT_EQ(area.SetAttribute(L"color", L"FF8000", TRUE), S_FALSE);
    EXPECT_EQ(area.GetColor(), RGB(255, 128, 0));
    EXPECT_EQ(area.SetAttribute(L"begin-transparent", L"abc", TRUE), S_FALSE);
    EXPECT_EQ(area.GetBeginTransparent(), 0) << "not a number reads as 0";
    // crframe is a CRectangle attribute; CArea answers E_FAIL for it.
    EXPECT_EQ(area.SetAttribute(L"crframe", L"FF8000", TRUE), E_FAIL);
}

TEST_F(AreaRectangle, RectangleAttributesAnswerAsTheirTableSays)
{
    RoutingParent parent;
    CRectangle rect(nullptr, &parent);
    EXPECT_EQ(rect.GetFrameColor().GetValue(), 0x00000000u) << "no visible frame until one is given";
    // Fill and frame colours are GDI+ ARGB values with alpha in the top byte; the default frame's
    // alpha of 0 is what hides it.
    EXPECT_EQ(rect.GetFillColor().GetValue(), 0xFEFFFFFFu);
    // Colours, widths and ramp ends are expected to answer S_FALSE, accepted words S_OK, and an
    // unknown word or an attribute the rectangle lacks E_FAIL.
    const struct { const wchar_t* lpszName; const wchar_t* lpszValue; HRESULT hr; } cases[] = {
        { L"color", L"0,0,255", S_FALSE }, { L"crframe", L"FF0000", S_FALSE }, { L"frame-width", L"3", S_FALSE },
        { L"dashstyle", L"custom", S_OK }, { L"dashstyle", L"wavy", E_FAIL }, { L"transparent-type", L"horizontal", S_OK },
        { L"transparent-type", L"up", E_FAIL }, { L"begin-transparent", L"40", S_FALSE }, { L"end-transparent", L"60", S_FALSE },
        { L"mask", L"x", E_FAIL },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.SetAttribute(c.lpszName, c.lpszValue, TRUE), c.hr) << "attribute";
    // A refused value leaves the accepted one in place: dashstyle stays custom, read as 5, after
    // wavy, and transparent-type stays horizontal, read as 0, after up. The colour "0,0,255"
    // becomes 0xFF0000FF, with blue in the lowest byte and full alpha.
    EXPECT_EQ(rect.GetFillColor().GetValue(), 0xFF0000FFu);
    EXPECT_EQ(rect.GetFrameColor().GetValue(), 0xFFFF0000u);
    EXPECT_EQ(rect.GetDashStyle(), 5);
    EXPECT_EQ(rect.GetTransparentType(), 0);
    EXPECT_EQ(rect.GetFrameWidth(), 3);
    // The class checks show CRectangle answers to rect and control but is not taken for an area.
    EXPECT_TRUE(rect.IsClass(L"rect") && rect.IsClass(L"control") && !rect.IsClass(L"area"));
    EXPECT_STREQ(rect.GetClassName(), L"rect");

    // The menu's separator line: its own colour, and deaf to the mouse.
    CRectangle line(nullptr, &parent, static_cast<UINT>(-1), CRect(), 0xFEE3E5E6, TRUE);
    // The extra constructor arguments give the ID, the rect, the fill and a flag; with that flag
    // the control does not respond to the mouse, and the frame width here is 1.
    EXPECT_EQ(line.GetFillColor().GetValue(), 0xFEE3E5E6u);
    EXPECT_EQ(line.GetID(), static_cast<UINT>(-1));
    EXPECT_FALSE(line.IsResponse());
    EXPECT_EQ(line.GetFrameWidth(), 1);
}

TEST_F(AreaRectangle, RectangleDrawsItsFrameInsideTheFrameWidth)
{
    Canvas canvas(80, 60, RGB(255, 255, 255));
    RoutingParent parent;
    // The rect 10,10 to 60,50 is 50 by 40. A width-3 pen centred on control x 3 and 47 and y 3
    // covers canvas x 13 and 57 and y 13, while canvas (10, 10) lies outside the pen and shows the
    // fill.
    CRectangle rect(nullptr, &parent);
    rect.SetAttribute(L"color", L"0,0,255", TRUE);
    rect.SetAttribute(L"crframe", L"FF0000", TRUE);
    rect.SetAttribute(L"frame-width", L"3", TRUE);
    rect.SetRect(CRect(10, 10, 60, 50));
    DrawOn(rect, canvas);
    // The pen of width 3 runs along (3, 3) .. (47, 37) of the control.
    const struct { int x, y; COLORREF cr; const char* lpszWhat; } pixels[] = {
        { 10, 10, RGB(0, 0, 255), "corner outside the frame: fill" },
        { 13, 30, RGB(255, 0, 0), "left frame" },
        { 35, 13, RGB(255, 0, 0), "top frame" },
        { 57, 30, RGB(255, 0, 0), "right frame" },
        { 35, 30, RGB(0, 0, 255), "inside" },
        { 65, 30, RGB(255, 255, 255), "outside the control" },
    };
    // A tolerance of 8 allows for anti-aliasing at the pen's edges; Describe prints the actual
    // pixel on failure.
    for (const auto& p : pixels)
        EXPECT_TRUE(Near(canvas.Pixel(p.x, p.y), p.cr, 8)) << p.lpszWhat << ": " << Describe(canvas.Pixel(p.x, p.y));

    // Only a colour: a plain fill, no frame to see.
    Canvas plain(40, 40, RGB(255, 255, 255));
    // Without crframe the frame colour keeps alpha 0, so even corner and edge pixels show the
    // fill.
    CRectangle fill(nullptr, &parent);
    fill.SetAttribute(L"color", L"00C000", TRUE);
    fill.SetRect(CRect(0, 0, 30, 30));
    DrawOn(fill, plain);
    for (CPoint pt : { CPoint(0, 0), CPoint(1, 15), CPoint(15, 15), CPoint(29, 29) })
        EXPECT_TRUE(Near(plain.Pixel(pt.x, pt.y), RGB(0, 192, 0), 8)) << Describe(plain.Pixel(pt.x, pt.y));
}

TEST_F(AreaRectangle, RectangleFadesTheBackgroundBackInAlongItsRamp)
{
    Canvas canvas(120, 30, RGB(0, 0, 0));
    RoutingParent parent;
    CRectangle rect(nullptr, &parent);
    // The same 0-to-100 horizontal ramp as the area's second case gives the opposite result. For
    // CRectangle, the value at a column is how much of the rectangle shows, so column 0 stays
    // black and column 99 is nearly white. A frame width of 0 keeps edge columns free of any
    // frame.
    rect.SetAttribute(L"color", L"FFFFFF", TRUE);
    rect.SetAttribute(L"frame-width", L"0", TRUE);
    rect.SetAttribute(L"transparent-type", L"horizontal", TRUE);
    rect.SetAttribute(L"begin-transparent", L"0", TRUE);
    rect.SetAttribute(L"end-transparent", L"100", TRUE);
    rect.SetRect(CRect(0, 0, 100, 20));
    DrawOn(rect, canvas);
    EXPECT_LE(GreyAt(canvas, 0, 10), 2) << "transparency 0: the background covers the rectangle";
    EXPECT_GE(GreyAt(canvas, 99, 10), 250) << "towards 100: the rectangle shows";
}

TEST_F(AreaRectangle, FactoryCreatesBothByTheirTags)
{
    // The factory returns an owned object that unique_ptr frees at the end of the test; both
    // parents are passed as nullptr here.
    std::unique_ptr<CControlBase> pArea(DuiSystem::CreateControlByName(L"area", nullptr, nullptr));
    std::unique_ptr<CControlBase> pRect(DuiSystem::CreateControlByName(L"rect", nullptr, nullptr));
    ASSERT_TRUE(pArea && pRect);
    EXPECT_NE(dynamic_cast<CArea*>(pArea.get()), nullptr);
    EXPECT_NE(dynamic_cast<CRectangle*>(pRect.get()), nullptr);
    EXPECT_STREQ(pArea->GetClassName(), L"area");
}

} // namespace
