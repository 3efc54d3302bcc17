/*
 * The page picker's popup: drawing lays out the track, its ticks and labels and the thumb, and
 * stores the track and thumb rectangles that the mouse handlers then measure against. Every page
 * change goes through GoToPage, which clamps the page, stores it and notifies the parent at once.
 * Dragging starts with a press on the thumb, follows each move while it lasts and ends on release
 * or when the mouse leaves. The wheel steps one page at a time.
 */
#include "framework/rich/CPopupPageNum.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/CBrush.h"
#include <algorithm>
#include <cmath>

namespace {

const COLORREF kFrame = RGB(112, 112, 112);
const COLORREF kBack = RGB(31, 31, 31);
const COLORREF kThumb = RGB(0, 128, 192);
const COLORREF kThumbDragging = RGB(0, 160, 255);
const int kTrackMargin = 35;
const int kThumbRadius = 15;
// At most this many steps between labels, so long page counts get spaced labels.
const int kMaxLabelSteps = 13;

// A selected GDI object put back when the scope ends.
class SelectedObject
{
public:
    // The old object is put back in the destructor; declared after the pen or font it selects, it
    // is destroyed first, so the object is deselected before it is deleted.
    SelectedObject(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hOld(::SelectObject(hDC, hObject)) {}
    ~SelectedObject() { ::SelectObject(m_hDC, m_hOld); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

void DrawLabel(HDC hDC, int x, int y, int nPage)
{
    wchar_t szText[16];
    // swprintf returns the number of characters written, which TextOutW takes as its length.
    const int nLength = swprintf(szText, 16, L"%d", nPage);
    ::TextOutW(hDC, x, y, szText, nLength);
}

} // namespace

IMPLEMENT_DYNAMIC(CPopupPageNum, CDlgPopup)

BEGIN_MESSAGE_MAP(CPopupPageNum, CDlgPopup)
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// construction

CPopupPageNum::CPopupPageNum() = default;

CPopupPageNum::~CPopupPageNum() = default;

// attributes

int CPopupPageNum::PageFromX(int x) const
{
    // With one page or fewer, or left of the track, the answer is page 1; right of it, the last
    // page.
    if (m_nPageCount <= 1 || x < m_rcTrack.left)
        return 1;
    if (x > m_rcTrack.right)
        return m_nPageCount;
    // Pixels per page step. With a track 200 wide and 5 pages the step is 50; x 120 past the left
    // gives 2.4, rounded to 2, so page 3.
    const double dStep = static_cast<double>(m_rcTrack.right - m_rcTrack.left) / (m_nPageCount - 1);
    if (dStep <= 0)
        return 1;
    return static_cast<int>(std::lround((x - m_rcTrack.left) / dStep)) + 1;
}

std::vector<int> CPopupPageNum::LabelPages(int nPageCount)
{
    std::vector<int> pages;
    if (nPageCount <= 1)
        return pages;
    pages.push_back(1);
    // With 30 pages the step is ceil(29 / 13) = 3, giving labels 1, 4, 7, and so on up to 28, then
    // 30. With 2 pages the loop adds nothing: labels 1 and 2.
    const int nStep = static_cast<int>(std::ceil(static_cast<double>(nPageCount - 1) / kMaxLabelSteps));
    for (int k = nStep; k + 1 < nPageCount; k += nStep)
        pages.push_back(k + 1);
    pages.push_back(nPageCount);
    return pages;
}

// CDlgPopup overrides

void CPopupPageNum::DrawWindowContent(CDC& dc, CRect rcClient)
{
    HDC hDC = dc.GetSafeHdc();
    dc.FillSolidRect(&rcClient, kFrame);
    CRect rcInner = rcClient;
    rcInner.DeflateRect(1, 1);
    dc.FillSolidRect(&rcInner, kBack);

    CPen penTrack(PS_SOLID, 3, kFrame);
    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    SelectedObject selectPen(hDC, penTrack.GetSafeHandle());
    SelectedObject selectFont(hDC, font.GetSafeHandle());
    const int x1 = rcClient.left + kTrackMargin;
    const int x2 = rcClient.right - kTrackMargin;
    const int y = (rcClient.top + rcClient.bottom) / 2;
    ::MoveToEx(hDC, x1, y, nullptr);
    ::LineTo(hDC, x2, y);
    // The track is a line of no height, used for its ends and its y. The thumb is cleared so a
    // thumb that is not drawn is never hit.
    m_rcTrack = CRect(x1, y, x2, y);
    m_rcThumb = CRect();
    if (m_nPageCount <= 1)
        return;

    const int nWidth = x2 - x1;
    CPen penTick(PS_SOLID, 2, kFrame);
    SelectedObject selectTick(hDC, penTick.GetSafeHandle());
    const UINT uOldAlign = ::SetTextAlign(hDC, TA_CENTER);
    const int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF clrOld = ::SetTextColor(hDC, kFrame);
    for (int nPage : LabelPages(m_nPageCount)) {
        // Ticks sit at the same proportional places as the thumb, which PageFromX rounds back to a
        // page.
        const int x = x1 + static_cast<int>(static_cast<double>(nPage - 1) / (m_nPageCount - 1) * nWidth);
        ::MoveToEx(hDC, x, y - 2, nullptr);
        ::LineTo(hDC, x, y + 3);
        DrawLabel(hDC, x, rcClient.bottom - 16, nPage);
    }
    // A thumb is drawn only for a current page within the count.
    if (m_nCurrentPage > 0 && m_nCurrentPage <= m_nPageCount) {
        const int xThumb = x1 + static_cast<int>(static_cast<double>(m_nCurrentPage - 1) / (m_nPageCount - 1) * nWidth);
        const COLORREF clrThumb = m_bDragging ? kThumbDragging : kThumb;
        CPen penThumb(PS_SOLID, 1, clrThumb);
        CBrush brushThumb(clrThumb);
        SelectedObject selectThumbPen(hDC, penThumb.GetSafeHandle());
        SelectedObject selectThumbBrush(hDC, brushThumb.GetSafeHandle());
        // A circle 30 across centred on the current page.
        m_rcThumb = CRect(xThumb - kThumbRadius, y - kThumbRadius, xThumb + kThumbRadius, y + kThumbRadius);
        ::Ellipse(hDC, m_rcThumb.left, m_rcThumb.top, m_rcThumb.right, m_rcThumb.bottom);
        ::SetTextColor(hDC, RGB(255, 255, 255));
        DrawLabel(hDC, xThumb, y - 7, m_nCurrentPage);
    }
    ::SetTextColor(hDC, clrOld);
    ::SetBkMode(hDC, nOldMode);
    ::SetTextAlign(hDC, uOldAlign);
}

BOOL CPopupPageNum::GoToPage(int nPage)
{
    // Clamped to 1 and the count; with no pages every request becomes 1.
    nPage = std::max(1, std::min(nPage, m_nPageCount));
    // No change means no notification, and FALSE tells the caller nothing moved.
    if (nPage == m_nCurrentPage)
        return FALSE;
    m_nCurrentPage = nPage;
    SendMessageToParent(CDuiGridCtrl::kNotifyPageNumber, static_cast<WPARAM>(nPage), 0);
    return TRUE;
}

BOOL CPopupPageNum::OnPopupMouseMove(CPoint point)
{
    // Moves act only during a drag.
    if (!m_bDragging)
        return FALSE;
    return GoToPage(PageFromX(point.x));
}

BOOL CPopupPageNum::OnPopupLButtonDown(CPoint point)
{
    // A press on the thumb only starts the drag; a press anywhere else jumps to the page under it.
    if (m_rcThumb.PtInRect(point)) {
        m_bDragging = TRUE;
        return TRUE;
    }
    return GoToPage(PageFromX(point.x));
}

BOOL CPopupPageNum::OnPopupLButtonUp(CPoint /*point*/)
{
    if (!m_bDragging)
        return FALSE;
    m_bDragging = FALSE;
    return TRUE;
}

// message handlers

void CPopupPageNum::OnMouseLeave()
{
    CDlgPopup::OnMouseLeave();
    // Leaving ends a drag and redraws, so the thumb loses its drag colour.
    if (m_bDragging) {
        m_bDragging = FALSE;
        Invalidate(TRUE);
    }
}

BOOL CPopupPageNum::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    // Wheel up goes back a page, down goes forward; the wheel is always consumed.
    if (GoToPage(zDelta > 0 ? m_nCurrentPage - 1 : m_nCurrentPage + 1))
        Invalidate(TRUE);
    return TRUE;
}
