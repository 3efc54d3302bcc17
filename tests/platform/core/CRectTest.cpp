// Geometry: the rectangle operations the layout and hit testing rely on.
#include <gtest/gtest.h>
#include <climits>
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"

namespace
{

::testing::AssertionResult RectIs(const RECT& expected, const RECT& actual)
{
    // EqualRect compares all four coordinates; on a mismatch both rectangles are printed as
    // (left,top,right,bottom).
    if (::EqualRect(&expected, &actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "expected (" << expected.left << "," << expected.top << "," << expected.right << "," << expected.bottom
        << ") got (" << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom << ")";
}

} // namespace

TEST(CRect, IntersectionAndUnionCoverOverlapTouchAndDisjointCases)
{
    // Each case gives two rectangles, whether they overlap, their intersection (empty when they do
    // not) and their bounding union.
    struct Case { CRect rc1; CRect rc2; BOOL bIntersects; CRect intersection; CRect united; };
    const Case cases[] = {
        { CRect(0, 0, 10, 10), CRect(5, 5, 20, 20), TRUE, CRect(5, 5, 10, 10), CRect(0, 0, 20, 20) },
        { CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), TRUE, CRect(2, 2, 4, 4), CRect(0, 0, 10, 10) },
        { CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), FALSE, CRect(), CRect(0, 0, 20, 10) },   // edges touch
        { CRect(0, 0, 10, 10), CRect(30, 30, 40, 40), FALSE, CRect(), CRect(0, 0, 40, 40) },
        { CRect(0, 0, 10, 10), CRect(5, 5, 5, 8), FALSE, CRect(), CRect(0, 0, 10, 10) },       // an empty one
    };
    for (const Case& c : cases)
    {
        // The result starts non-empty, so a case without overlap shows that IntersectRect clears
        // it to (0,0,0,0) as well as answering FALSE.
        CRect rcResult(1, 1, 2, 2);
        EXPECT_EQ(c.bIntersects, rcResult.IntersectRect(c.rc1, c.rc2));
        EXPECT_TRUE(RectIs(c.intersection, rcResult));
        // The & and | operators, and their in-place forms below, must agree with IntersectRect and
        // UnionRect.
        EXPECT_TRUE(RectIs(c.intersection, c.rc1 & c.rc2));
        EXPECT_TRUE(RectIs(c.united, c.rc1 | c.rc2));
        CRect rcUnion;
        // UnionRect takes pointers; for the touching pair (0,0,10,10) and (10,0,20,10) it must
        // give the bounding box (0,0,20,10).
        rcUnion.UnionRect(&c.rc1, &c.rc2);
        EXPECT_TRUE(RectIs(c.united, rcUnion));
        CRect rcInPlace(c.rc1);
        rcInPlace &= c.rc2;
        EXPECT_TRUE(RectIs(c.intersection, rcInPlace));
        rcInPlace = c.rc1;
        rcInPlace |= c.rc2;
        EXPECT_TRUE(RectIs(c.united, rcInPlace));
    }
}

TEST(CRect, EmptyAndNullAreDifferent)
{
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
    // Empty means a width or height of zero or less, while null means all four fields are zero, so
    // (5,5,5,10) is empty but not null.
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 10).IsRectNull());
    // An inverted rectangle, with right before left, counts as empty.
    EXPECT_TRUE(CRect(10, 0, 0, 10).IsRectEmpty());
    CRect rc(10, 20, 0, 0);
    // NormalizeRect swaps edges so that left is at most right and top at most bottom: (10,20,0,0)
    // becomes (0,0,10,20).
    rc.NormalizeRect();
    EXPECT_TRUE(RectIs(CRect(0, 0, 10, 20), rc));
    EXPECT_FALSE(rc.IsRectEmpty());
    rc.SetRectEmpty();
    // SetRectEmpty zeroes all fields, which makes the rectangle null as well as empty.
    EXPECT_TRUE(rc.IsRectNull());
}

TEST(CRect, PointsOnTheRightAndBottomEdgesAreOutside)
{
    const CRect rc(0, 0, 10, 10);
    EXPECT_TRUE(rc.PtInRect(CPoint(0, 0)));
    // Right and bottom are exclusive: in (0,0,10,10) the last point inside is (9,9).
    EXPECT_TRUE(rc.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(rc.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(rc.PtInRect(CPoint(5, 10)));
    EXPECT_FALSE(rc.PtInRect(CPoint(-1, 5)));
}

TEST(CRect, InflateAndDeflateInEveryForm)
{
    CRect rc(10, 10, 20, 20);
    // InflateRect(2, 3) moves left and right out by 2 and top and bottom by 3: (10,10,20,20)
    // becomes (8,7,22,23).
    rc.InflateRect(2, 3);
    EXPECT_TRUE(RectIs(CRect(8, 7, 22, 23), rc));
    rc.DeflateRect(2, 3);
    EXPECT_TRUE(RectIs(CRect(10, 10, 20, 20), rc));
    rc.InflateRect(CSize(1, 1));
    EXPECT_TRUE(RectIs(CRect(9, 9, 21, 21), rc));
    rc.DeflateRect(CSize(1, 1));
    // The four-value form takes left, top, right and bottom amounts: (10,10,20,20) becomes
    // (9,8,23,24).
    rc.InflateRect(1, 2, 3, 4);
    EXPECT_TRUE(RectIs(CRect(9, 8, 23, 24), rc));
    rc.DeflateRect(CRect(1, 2, 3, 4));
    EXPECT_TRUE(RectIs(CRect(10, 10, 20, 20), rc));
    rc.InflateRect(CRect(1, 1, 1, 1));
    EXPECT_TRUE(RectIs(CRect(9, 9, 21, 21), rc));
    // Subtracting or adding a rectangle deflates or inflates a copy by its four fields and leaves
    // rc at (9,9,21,21).
    EXPECT_TRUE(RectIs(CRect(10, 10, 20, 20), rc - CRect(1, 1, 1, 1)));
    EXPECT_TRUE(RectIs(CRect(8, 8, 22, 22), rc + CRect(1, 1, 1, 1)));
}

TEST(CRect, OffsetsMoveWithoutResizing)
{
    CRect rc(0, 0, 10, 5);
    rc.OffsetRect(3, 4);
    EXPECT_TRUE(RectIs(CRect(3, 4, 13, 9), rc));
    // Adding a point and subtracting a size both offset: (3,4,13,9) goes to (4,5,14,10) and then
    // to (2,3,12,8).
    rc += CPoint(1, 1);
    rc -= CSize(2, 2);
    EXPECT_TRUE(RectIs(CRect(2, 3, 12, 8), rc));
    EXPECT_TRUE(RectIs(CRect(3, 3, 13, 8), rc + CSize(1, 0)));
    EXPECT_TRUE(RectIs(CRect(2, 2, 12, 7), rc - CPoint(0, 1)));
    EXPECT_EQ(10, rc.Width());
    EXPECT_EQ(5, rc.Height());
    EXPECT_EQ(CSize(10, 5), rc.Size());
    rc.MoveToXY(0, 0);
    EXPECT_TRUE(RectIs(CRect(0, 0, 10, 5), rc));
}

TEST(CRect, CornersAndCenterReadTheFields)
{
    // The point-and-size form sets right to left plus cx and bottom to top plus cy.
    CRect rc(CPoint(2, 3), CSize(10, 20));
    EXPECT_TRUE(RectIs(CRect(2, 3, 12, 23), rc));
    EXPECT_EQ(CPoint(2, 3), rc.TopLeft());
    EXPECT_EQ(CPoint(12, 23), rc.BottomRight());
    // The center is the midpoint: (2+12)/2 = 7 and (3+23)/2 = 13.
    EXPECT_EQ(CPoint(7, 13), rc.CenterPoint());
    // TopLeft returns a reference into the rectangle, so assigning to it moves only the top-left
    // corner.
    rc.TopLeft() = CPoint(0, 0);
    EXPECT_TRUE(RectIs(CRect(0, 0, 12, 23), rc));
    const CRect rcHuge(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
    // Adding left and right here would overflow an int, so this expected center requires a
    // computation that avoids that sum.
    EXPECT_EQ(CPoint(INT_MAX - 5, INT_MAX - 5), rcHuge.CenterPoint());
    // A CRect converts to a pointer to a RECT that reads its own fields.
    LPCRECT pRect = rcHuge;
    EXPECT_EQ(INT_MAX, pRect->right);
    EXPECT_TRUE(rc == CRect(0, 0, 12, 23));
    EXPECT_TRUE(rc != rcHuge);
}

TEST(CPoint, ArithmeticWithPointsAndSizes)
{
    CPoint pt(5, 6);
    // A point minus a point gives a size; a point minus a size gives a point.
    EXPECT_EQ(CSize(4, 4), pt - CPoint(1, 2));
    EXPECT_EQ(CPoint(6, 8), pt + CPoint(1, 2));
    EXPECT_EQ(CPoint(2, 3), pt - CSize(3, 3));
    EXPECT_EQ(CPoint(-5, -6), -pt);
    pt.Offset(1, 1);
    EXPECT_EQ(CPoint(6, 7), pt);
    // MAKELPARAM(-2, 3) stores -2 as the low word 0xFFFE; the CPoint constructor must sign-extend
    // it back to -2.
    EXPECT_EQ(CPoint(-2, 3), CPoint(MAKELPARAM(-2, 3)));   // mouse coordinates are signed
    EXPECT_EQ(CSize(3, 4), CSize(1, 1) + CSize(2, 3));
}
