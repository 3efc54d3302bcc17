#include "StandardTestKit.h"
#include "framework/controls/CDuiImageString.h"
#include "platform/CW2A.h"

using namespace StandardTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

const COLORREF kPaper = RGB(255, 255, 255);

// Cell k of the digit strip, one colour each.
COLORREF CellColor(int k)
{
    return RGB(20 * k, 200 - 20 * k, 60);
}

class ImageString : public StandardControlsTest
{
protected:
    static void SetUpTestSuite()
    {
        StandardControlsTest::SetUpTestSuite();
        // Ten 10 x 12 cells.
        DialogTestKit::WritePng(L"digits.png", 100, 12, [](int x, int) {
            const COLORREF cr = CellColor(x / 10);
            return Gdiplus::Color(255, GetRValue(cr), GetGValue(cr), GetBValue(cr)).GetValue();
        });
    }

    // The colour in the middle of each of the first nCells cells of a row drawn at (0, 0).
    static std::vector<COLORREF> Row(const wchar_t* lpszTitle, const wchar_t* lpszMask, const wchar_t* lpszAlign,
        int nCells, bool bImage = true)
    {
        Canvas canvas(200, 30, kPaper);
        RoutingParent parent;
        CDuiImageString string(nullptr, &parent);
        if (bImage) {
            EXPECT_EQ(string.SetAttribute(L"image", L"dlgtest_pkg\\digits.png", TRUE), S_FALSE);
        }
        EXPECT_EQ(string.SetAttribute(L"mask", lpszMask, TRUE), S_FALSE);
        string.SetAttribute(L"title", lpszTitle, TRUE);
        if (lpszAlign)
            string.SetAttribute(L"align", lpszAlign, TRUE);
        string.SetRect(CRect(0, 0, 80, 12));
        DrawOn(string, canvas);
        std::vector<COLORREF> cells;
        for (int i = 0; i < nCells; ++i)
            cells.push_back(canvas.Pixel(10 * i + 5, 6));
        return cells;
    }
};

TEST_F(ImageString, EachCharacterIsDrawnAsItsCellAndUnknownOnesLeaveAGap)
{
    struct Case { const wchar_t* lpszTitle; const wchar_t* lpszMask; const wchar_t* lpszAlign; std::vector<COLORREF> cells; };
    const Case cases[] = {
        { L"2024", L"0123456789", nullptr, { CellColor(2), CellColor(0), CellColor(2), CellColor(4), kPaper } },
        { L"1.5", L"0123456789", nullptr, { CellColor(1), kPaper, CellColor(5) } },
        // A repeated mask character uses its first cell.
        { L"0", L"0123456780", nullptr, { CellColor(0) } },
        // Right-aligned and wider than the control: the overflow on the left is cut off.
        { L"123456789", L"0123456789", L"right", { CellColor(2), CellColor(3), CellColor(4) } },
        { L"12", L"0123456789", L"center", { kPaper, kPaper, kPaper, CellColor(1), CellColor(2), kPaper } },
    };
    for (const Case& c : cases) {
        const std::vector<COLORREF> cells = Row(c.lpszTitle, c.lpszMask, c.lpszAlign, static_cast<int>(c.cells.size()));
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(Near(cells[i], c.cells[i], 4)) << CW2A(c.lpszTitle) << " cell " << i << ": " << Describe(cells[i]);
        }
    }
    // Right-aligned "123456789" in 80 pixels starts at -10: the last cell ends at 80.
    const std::vector<COLORREF> cells = Row(L"123456789", L"0123456789", L"right", 8);
    EXPECT_TRUE(Near(cells[7], CellColor(9), 4)) << Describe(cells[7]);
}

TEST_F(ImageString, MissingImageOrCellsDrawNothing)
{
    // No image at all, and a mask with more characters than the strip has pixels.
    for (const std::vector<COLORREF>& cells : { Row(L"2024", L"0123456789", nullptr, 4, false),
             Row(L"2024", std::wstring(150, L'0').append(L"24").c_str(), nullptr, 4) }) {
        for (COLORREF cr : cells)
            EXPECT_EQ(cr, kPaper) << Describe(cr);
    }
}

TEST_F(ImageString, MaskSetsTheCellsAndAnEmptyMaskIsRefused)
{
    RoutingParent parent;
    CDuiImageString string(nullptr, &parent);
    EXPECT_EQ(string.GetTitle(), CString(L"0"));
    EXPECT_EQ(string.SetAttribute(L"mask", L"", TRUE), E_FAIL);
    // The image may come after the mask: its cells follow the mask's length either way.
    EXPECT_EQ(string.SetAttribute(L"mask", L"0123456789", FALSE), S_OK);
    EXPECT_EQ(string.SetAttribute(L"image", L"dlgtest_pkg\\digits.png", TRUE), S_FALSE);
    EXPECT_EQ(string.GetCellSize(), CSize(10, 12));
    string.SetAttribute(L"title", L"9x", TRUE);
    EXPECT_EQ(string.GetMaskIndex(0), 9);
    EXPECT_EQ(string.GetMaskIndex(1), -1);
    EXPECT_EQ(string.GetMaskIndex(2), -1);
    EXPECT_STREQ(string.GetClassName(), L"imgstr");
    EXPECT_TRUE(string.IsClass(L"controlfont"));
}

} // namespace
