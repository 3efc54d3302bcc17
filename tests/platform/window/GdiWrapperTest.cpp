// GDI wrappers: drawing into a memory bitmap, selecting objects back, and releasing
// exactly the handles the wrappers own.
#include <gtest/gtest.h>
#include "tests/platform/window/WindowTestSupport.h"

namespace
{
// Can read 0 when GetGuiResources fails, which is why the ownership test compares counts only when
// its first reading is non-zero.
DWORD GdiObjectCount()
{
    return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
}

// Fills its whole client area blue in OnPaint and counts how often it was painted.
class CPaintingWnd : public CWnd
{
public:
    int m_nPaints { 0 };

protected:
    afx_msg void OnPaint()
    {
        // The paint test expects dc's destruction at the end of this scope to validate the update
        // region.
        CPaintDC dc(this);
        ++m_nPaints;
        CRect rcClient;
        GetClientRect(&rcClient);
        dc.FillSolidRect(&rcClient, RGB(0, 0, 255));
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST(GdiWrappers, DrawIntoAMemoryBitmapAndReadThePixelsBack)
{
    // A client DC for the null window is the screen DC, used only as the model for the compatible
    // DCs and bitmaps.
    CClientDC screen(nullptr);
    ASSERT_NE(nullptr, screen.GetSafeHdc());
    CDC memDC;
    ASSERT_TRUE(memDC.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
    BITMAP info {};
    ASSERT_EQ(static_cast<int>(sizeof(info)), bitmap.GetBitmap(&info));
    EXPECT_EQ(40, info.bmWidth);
    EXPECT_EQ(30, info.bmHeight);

    // A fresh memory DC holds a default bitmap; remembering it lets the test check SelectObject's
    // return value and put it back at the end.
    HGDIOBJ hDefaultBitmap = ::GetCurrentObject(memDC, OBJ_BITMAP);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    ASSERT_NE(nullptr, pOldBitmap);
    EXPECT_EQ(hDefaultBitmap, pOldBitmap->GetSafeHandle()) << "SelectObject returns what was selected before";

    memDC.SetBkColor(RGB(9, 9, 9));
    // Covers the whole 40 by 30 bitmap in red, so any pixel not drawn over later reads back as
    // red.
    memDC.FillSolidRect(0, 0, 40, 30, RGB(255, 0, 0));
    EXPECT_EQ(RGB(9, 9, 9), memDC.GetBkColor()) << "FillSolidRect leaves the background colour alone";

    CBrush green(RGB(0, 255, 0));
    CRect rcGreen(10, 10, 20, 20);
    // FillRect leaves out the right and bottom edges, so the green square covers 10 to 19 in both
    // directions and (15, 15) lies inside.
    memDC.FillRect(&rcGreen, &green);

    CPen bluePen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = memDC.SelectObject(&bluePen);
    memDC.MoveTo(0, 25);
    // The line runs along y 25 from x 0 up to but not including 40, so (30, 25) is blue and (30,
    // 26) is still red.
    memDC.LineTo(40, 25);
    // The pen is deselected before bluePen is destroyed at the end of the scope, since GDI does
    // not delete an object still selected into a DC.
    memDC.SelectObject(pOldPen);

    EXPECT_EQ(RGB(255, 0, 0), memDC.GetPixel(2, 2));
    EXPECT_EQ(RGB(0, 255, 0), memDC.GetPixel(15, 15));
    EXPECT_EQ(RGB(0, 0, 255), memDC.GetPixel(30, 25));
    EXPECT_EQ(RGB(255, 0, 0), memDC.GetPixel(30, 26));

    CDC copyDC;
    ASSERT_TRUE(copyDC.CreateCompatibleDC(&screen));
    CBitmap copy;
    ASSERT_TRUE(copy.CreateCompatibleBitmap(&screen, 40, 30));
    CBitmap* pCopyOld = copyDC.SelectObject(&copy);
    // Copies the whole bitmap, so the green square appears at the same place in the copy.
    EXPECT_TRUE(copyDC.BitBlt(0, 0, 40, 30, &memDC, 0, 0, SRCCOPY));
    EXPECT_EQ(RGB(0, 255, 0), copyDC.GetPixel(15, 15));
    // The bitmaps are declared after their DCs and so destroyed first; deselecting them here means
    // neither is still selected when it is deleted.
    copyDC.SelectObject(pCopyOld);
    memDC.SelectObject(pOldBitmap);
}

TEST(GdiWrappers, OwnedHandlesAreReleasedAndBorrowedOnesKept)
{
    // Read before any wrapper is made so the count afterwards can show nothing was left behind.
    const DWORD dwBefore = GdiObjectCount();
    HGDIOBJ hBrush = nullptr, hPen = nullptr, hFont = nullptr, hBitmap = nullptr, hRgn = nullptr;
    HDC hMemDC = nullptr;
    {
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(PS_DASH, 1, RGB(4, 5, 6)));
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(90, L"MS Shell Dlg"));
        LOGFONT lf {};
        EXPECT_EQ(static_cast<int>(sizeof(lf)), font.GetLogFont(&lf));
        EXPECT_LT(lf.lfHeight, 0) << "a point size becomes a character height";
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
        CRgn rgn;
        ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 5, 5));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // Selecting and restoring in reverse order leaves the DC holding its defaults, so each
        // wrapper can delete its object when the scope closes.
        CBitmap* pOld = dc.SelectObject(&bitmap);
        CFont* pOldFont = dc.SelectObject(&font);
        dc.SelectObject(pOldFont);
        dc.SelectObject(pOld);
        // The raw handles are kept past the scope so GetObjectType can show afterwards that each
        // was deleted.
        hBrush = brush.m_hObject;
        hPen = pen.m_hObject;
        hFont = font.m_hObject;
        hBitmap = bitmap.m_hObject;
        hRgn = rgn.m_hObject;
        hMemDC = dc.m_hDC;
        EXPECT_TRUE(brush.IsOwner());
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, ::GetObjectType(hBrush));
    EXPECT_EQ(0u, ::GetObjectType(hPen));
    EXPECT_EQ(0u, ::GetObjectType(hFont));
    EXPECT_EQ(0u, ::GetObjectType(hBitmap));
    EXPECT_EQ(0u, ::GetObjectType(hRgn));
    EXPECT_EQ(0u, ::GetObjectType(hMemDC));
    if (dwBefore != 0)
    {
        EXPECT_EQ(dwBefore, GdiObjectCount()) << "every GDI object the wrappers made is gone";
    }

    HBRUSH hBorrowed = ::CreateSolidBrush(RGB(7, 8, 9));
    {
        CBrush borrowed;
        // AttachBorrowed holds a handle without owning it: DeleteObject then only drops the handle
        // and returns FALSE.
        borrowed.AttachBorrowed(hBorrowed);
        EXPECT_FALSE(borrowed.IsOwner());
        EXPECT_FALSE(borrowed.DeleteObject()) << "a borrowed handle is only forgotten";
        // Attached again so the wrapper still holds it when the scope ends, showing the destructor
        // also leaves a borrowed handle alone.
        borrowed.AttachBorrowed(hBorrowed);
        CBrush* pTemp = CBrush::FromHandle(hBorrowed);
        ASSERT_NE(nullptr, pTemp);
        // FromHandle gives the same temporary wrapper for the same handle each time, and that
        // wrapper does not own it either.
        EXPECT_EQ(pTemp, CBrush::FromHandle(hBorrowed));
        EXPECT_FALSE(pTemp->IsOwner());
    }
    // Still a brush after both wrappers are gone, so the test deletes it itself.
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(hBorrowed));
    ::DeleteObject(hBorrowed);

    CBrush adopted;
    HBRUSH hAdopted = ::CreateSolidBrush(RGB(1, 1, 1));
    EXPECT_TRUE(adopted.Attach(hAdopted));
    // Attach fails while the wrapper already holds a handle, even the same one.
    EXPECT_FALSE(adopted.Attach(hAdopted)) << "a wrapper holds one handle";
    // Detach returns the handle without deleting it and leaves the wrapper empty, so its
    // destructor has nothing to delete.
    EXPECT_EQ(hAdopted, adopted.Detach());
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(hAdopted)) << "Detach hands the handle back";
    ::DeleteObject(hAdopted);
}

namespace
{
// Each leaked object of a Create would, over this many calls, pass any process's GDI
// object limit (at most 65,536 on Windows; Wine's handle table holds no more), so a leak
// shows even where the object count cannot be read.
const int kMoreCreatesThanGdiHandles = 70000;

// Runs one Create so the wrapper holds an object, then repeats Create more times than a process
// can hold GDI objects; every repeat must fail, and the held object must stay in place and alive.
template <class TWrapper, class TCreate>
void ExpectCreateOnAHeldWrapperFailsAndLeaksNothing(const char* pszName, TCreate fnCreate)
{
    TWrapper wrapper;
    ASSERT_TRUE(fnCreate(wrapper)) << pszName;
    const HGDIOBJ hHeld = wrapper.GetSafeHandle();
    const DWORD dwBefore = GdiObjectCount();
    int nAccepted = 0;
    for (int i = 0; i < kMoreCreatesThanGdiHandles; ++i)
        nAccepted += fnCreate(wrapper) ? 1 : 0;
    EXPECT_EQ(0, nAccepted) << pszName << ": a wrapper that holds an object accepted another";
    EXPECT_EQ(hHeld, wrapper.GetSafeHandle()) << pszName << ": the held object was replaced";
    EXPECT_NE(0u, ::GetObjectType(hHeld)) << pszName << ": the held object was deleted";
    EXPECT_EQ(dwBefore, GdiObjectCount()) << pszName << ": the GDI object count grew";
    TWrapper fresh;
    // If each failed Create leaked, 70,000 of them would exhaust the process's GDI objects and
    // this fresh Create would fail too; this check works even where the count reads 0.
    EXPECT_TRUE(fnCreate(fresh)) << pszName << ": the process ran out of GDI objects, so the failed Creates leaked";
}
} // namespace

TEST(GdiWrappers, CreateOnAWrapperThatHoldsAnObjectFailsAndLeaksNothing)
{
    // rc, lf and screen are captured by reference by the lambdas below, so they live until every
    // call is done.
    const RECT rc { 0, 0, 4, 4 };
    LOGFONT lf {};
    // A negative height asks for a character height of 12 logical units rather than a cell height.
    lf.lfHeight = -12;
    ::lstrcpynW(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    CClientDC screen(nullptr);
    ASSERT_NE(nullptr, screen.GetSafeHdc());

    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CBrush>("CreateSolidBrush",
        [](CBrush& brush) { return brush.CreateSolidBrush(RGB(1, 2, 3)); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CPen>("CreatePen",
        [](CPen& pen) { return pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CBitmap>("CreateBitmap",
        [](CBitmap& bitmap) { return bitmap.CreateBitmap(2, 2, 1, 32, nullptr); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CBitmap>("CreateCompatibleBitmap",
        [&](CBitmap& bitmap) { return bitmap.CreateCompatibleBitmap(&screen, 2, 2); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CFont>("CreateFontIndirect",
        [&](CFont& font) { return font.CreateFontIndirect(&lf); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CFont>("CreateFont",
        [](CFont& font) {
            return font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
        });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CFont>("CreatePointFont",
        [](CFont& font) { return font.CreatePointFont(90, L"MS Shell Dlg"); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CRgn>("CreateRectRgn",
        [](CRgn& rgn) { return rgn.CreateRectRgn(0, 0, 4, 4); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CRgn>("CreateRectRgnIndirect",
        [&](CRgn& rgn) { return rgn.CreateRectRgnIndirect(&rc); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CRgn>("CreateRoundRectRgn",
        [](CRgn& rgn) { return rgn.CreateRoundRectRgn(0, 0, 4, 4, 2, 2); });
    ExpectCreateOnAHeldWrapperFailsAndLeaksNothing<CRgn>("CreateEllipticRgn",
        [](CRgn& rgn) { return rgn.CreateEllipticRgn(0, 0, 4, 4); });
}

TEST(GdiWrappers, RegionsCombine)
{
    CRgn left, right, both;
    ASSERT_TRUE(left.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(right.CreateRectRgn(20, 0, 30, 10));
    // An empty region that only serves as the destination CombineRgn writes into.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The two squares do not touch, so their union is two rectangles and counts as complex; their
    // intersection further down is empty.
    EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&left, &right, RGN_OR));
    EXPECT_TRUE(both.PtInRegion(5, 5));
    EXPECT_TRUE(both.PtInRegion(CPoint(25, 5)));
    // x 15 lies in the gap between the squares.
    EXPECT_FALSE(both.PtInRegion(15, 5));
    CRect rcBox;
    both.GetRgnBox(&rcBox);
    EXPECT_EQ(CRect(0, 0, 30, 10), rcBox);
    EXPECT_EQ(NULLREGION, both.CombineRgn(&left, &right, RGN_AND));

    CRgn round;
    // The 20 by 20 corner ellipses round off each corner of the 40 by 40 square, so (0, 0) falls
    // outside.
    ASSERT_TRUE(round.CreateRoundRectRgn(0, 0, 40, 40, 20, 20));
    EXPECT_FALSE(round.PtInRegion(0, 0)) << "the corners are cut";
    EXPECT_TRUE(round.PtInRegion(20, 20));
    CRgn unset;
    // A wrapper that holds no region cannot take the result, so CombineRgn reports ERROR.
    EXPECT_EQ(ERROR, unset.CombineRgn(&left, &right, RGN_OR));
}

TEST(GdiWrappers, PaintDCValidatesTheUpdateRegion)
{
    CPaintingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd, L"paint", WS_POPUP | WS_VISIBLE));
    // Invalidate marks the whole client area and UpdateWindow sends WM_PAINT straight away, so
    // OnPaint has run before the checks.
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
    EXPECT_GE(wnd.m_nPaints, 1);
    EXPECT_FALSE(::GetUpdateRect(wnd.m_hWnd, nullptr, FALSE)) << "EndPaint must validate what was painted";
}

TEST(GdiWrappers, WindowDCsAreTemporaryAndReleased)
{
    CPaintingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd));
    CDC* pDC = wnd.GetDC();
    ASSERT_NE(nullptr, pDC);
    // GetDC returns a temporary wrapper that FromHandle maps back to the very same object.
    EXPECT_EQ(pDC, CDC::FromHandle(pDC->GetSafeHdc()));
    // ReleaseDC reports 1 when the DC was released.
    EXPECT_EQ(1, wnd.ReleaseDC(pDC));
    {
        // CWindowDC holds the whole window's DC only for this scope; the test checks that a handle
        // was obtained.
        CWindowDC windowDC(&wnd);
        EXPECT_NE(nullptr, windowDC.GetSafeHdc());
    }
}
