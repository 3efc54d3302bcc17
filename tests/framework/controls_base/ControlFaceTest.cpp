/*
 * Tests how a control keeps its drawn face in a memory bitmap, which controls a draw reaches, and
 * when a control asks its parent for a repaint. FaceControl counts every DrawControl call and
 * every fill of its memory DC, so a test can tell a fresh paint from a plain copy. Target gives a
 * 100 x 100, 32-bit DIB selected into a memory DC, and the tests read its pixels back. Each test
 * builds controls, calls Draw with an update rectangle, then checks the counters, the bitmap
 * handle and the pixels.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "platform/CBitmap.h"

namespace {

// A control that paints its face into its memory bitmap only while its update flag is
// clear, and otherwise copies the kept face: the way every drawn control caches itself.
class FaceControl : public CControlBase
{
public:
    FaceControl(CDuiObject* pParent, CRect rc, COLORREF crFace)
        : CControlBase(nullptr, pParent, 3000, rc), m_crFace(crFace)
    {
    }

    // Runs on each draw that reaches this control. The first test expects the second draw to copy
    // only, so the drawing path sets m_bUpdate after a paint, and only SetUpdate(FALSE) brings
    // back a fill.
    void DrawControl(CDC& dc, CRect /*rcUpdate*/) override
    {
        ++m_nDraws;
        const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
        if (!m_bUpdate) {
            // The tests expect PrepareMemDC to keep the same bitmap when the size is unchanged and
            // to make a new one of the new size after a resize.
            PrepareMemDC(dc, nWidth, nHeight);
            ++m_nFaces;
            m_memDC.FillSolidRect(0, 0, nWidth, nHeight, m_crFace);
        }
        // The copy runs on every draw, painted or not. For the rectangle (10,10,30,20) it covers
        // pixel (15,15) but not (5,5), which keeps the target's black.
        dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
    }

    // Gives the memory bitmap's handle, so a test can compare it across draws or read its size.
    HGDIOBJ FaceBitmap() const { return m_memBitmap.GetSafeHandle(); }

    COLORREF m_crFace;
    int m_nDraws { 0 };
    int m_nFaces { 0 };
};

// A 100 x 100 screen-compatible memory target.
class Target
{
public:
    Target()
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.Attach(CreateDib());
        // Keeps the object that was selected before, so the destructor can select it back before
        // m_bitmap is destroyed.
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
        // Black background: a pixel that no control covers reads RGB(0, 0, 0).
        m_dc.FillSolidRect(0, 0, 100, 100, RGB(0, 0, 0));
    }
    ~Target()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
    }
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y); }

private:
    static HBITMAP CreateDib()
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 100;
        // A positive height makes a bottom-up DIB, but GetPixel still takes top-down device
        // coordinates.
        info.bmiHeader.biHeight = 100;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    }

    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld { nullptr };
};

} // namespace

typedef ControlsTest ControlFace;

TEST_F(ControlFace, FaceIsPaintedOnceAndCopiedUntilTheUpdateFlagIsCleared)
{
    RecordingParent window;
    Target target;
    FaceControl control(&window, CRect(10, 10, 30, 20), RGB(255, 0, 0));
    control.Draw(target.DC(), CRect(0, 0, 100, 100));
    control.Draw(target.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(control.m_nDraws, 2);
    EXPECT_EQ(control.m_nFaces, 1) << "the second draw only copies";
    EXPECT_EQ(target.Pixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(5, 5), RGB(0, 0, 0));

    // The dialog clears the flag when its background changes: the next draw repaints.
    const HGDIOBJ hFace = control.FaceBitmap();
    // Changing the colour alone is not enough: without the cleared flag the next draw would copy
    // the old red face.
    control.m_crFace = RGB(0, 0, 255);
    control.SetUpdate(FALSE);
    control.Draw(target.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(control.m_nFaces, 2);
    // The size is still 20 x 10, so the kept bitmap is reused, not replaced.
    EXPECT_EQ(control.FaceBitmap(), hFace) << "a face of the same size reuses its bitmap";
    EXPECT_EQ(target.Pixel(15, 15), RGB(0, 0, 255));
}

TEST_F(ControlFace, ResizedFaceGetsANewBitmap)
{
    Target target;
    FaceControl control(nullptr, CRect(0, 0, 10, 10), RGB(0, 255, 0));
    control.Draw(target.DC(), CRect(0, 0, 100, 100));
    // The control grows from 10 x 10 to 40 x 40. Pixel (35,35) lies outside the old face, so green
    // there proves it was painted at the new size.
    control.SetControlRect(CRect(0, 0, 40, 40));
    control.SetUpdate(FALSE);
    control.Draw(target.DC(), CRect(0, 0, 100, 100));
    BITMAP info {};
    ASSERT_TRUE(::GetObjectW(control.FaceBitmap(), sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 40);
    EXPECT_EQ(target.Pixel(35, 35), RGB(0, 255, 0));
}

TEST_F(ControlFace, DrawSkipsControlsOutsideTheUpdateAndHiddenSubtrees)
{
    Target target;
    FaceControl root(nullptr, CRect(0, 0, 100, 100), RGB(9, 9, 9));
    auto* pLeft = new FaceControl(&root, CRect(0, 0, 50, 50), RGB(1, 1, 1));
    auto* pRight = new FaceControl(&root, CRect(50, 50, 100, 100), RGB(2, 2, 2));
    auto* pUnderLeft = new FaceControl(pLeft, CRect(0, 0, 10, 10), RGB(3, 3, 3));
    root.AddControl(pLeft);
    root.AddControl(pRight);
    pLeft->AddControl(pUnderLeft);

    // The update rectangle (60,60,70,70) meets the root and the right child only. The left child
    // and its subtree lie wholly outside it.
    root.Draw(target.DC(), CRect(60, 60, 70, 70));
    EXPECT_EQ(root.m_nDraws, 1);
    EXPECT_EQ(pLeft->m_nDraws, 0) << "outside the update rectangle";
    EXPECT_EQ(pUnderLeft->m_nDraws, 0);
    EXPECT_EQ(pRight->m_nDraws, 1);

    // Hiding the left child also keeps its child from drawing, although the child's own flag is
    // never touched.
    pLeft->SetControlVisible(FALSE);
    root.Draw(target.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(pLeft->m_nDraws, 0);
    EXPECT_EQ(pUnderLeft->m_nDraws, 0) << "a hidden control hides its subtree";
    EXPECT_EQ(pRight->m_nDraws, 2);
    // The right child is drawn after the root, so at (75,75) its colour is on top of the root's
    // RGB(9, 9, 9).
    EXPECT_EQ(target.Pixel(75, 75), RGB(2, 2, 2)) << "later children lie on top";
}

TEST_F(ControlFace, UpdateControlAsksTheParentUnlessHidden)
{
    RecordingParent window;
    CControlBase control(nullptr, &window, 600, CRect(1, 1, 5, 5));
    // Visible: the request reaches the parent. The next call, made while hidden, is dropped, and
    // the forced one after it goes through.
    control.UpdateControl(TRUE);
    control.SetControlVisible(FALSE);
    control.UpdateControl(TRUE);
    control.UpdateControl(FALSE, TRUE);
    ASSERT_EQ(window.m_updates.size(), 2u);
    EXPECT_TRUE(window.m_updates[0].bUpdate);
    EXPECT_FALSE(window.m_updates[1].bUpdate) << "forced while hidden";
}
