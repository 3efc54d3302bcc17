/*
 * Implements a vertical or horizontal scroll bar. The bar maps a position from 0 to its maximum
 * range onto a thumb that moves along a track between two arrow buttons. Range, page, row and
 * position come from attributes or setters, and each change goes through CalcThumbRect.
 * CalcThumbRect places the thumb and decides whether the bar shows at all. Dragging the thumb,
 * clicking the track or clicking an arrow moves it, and each move the user makes is sent out as a
 * kNotifyPosition message. Drawing is cached in a memory DC and uses cells of a strip image, or
 * flat colours when there is no image.
 */
#include "framework/objects/CDuiScroll.h"
#include "framework/controls/CImageButton.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"
#include <algorithm>

namespace {

// Arrow buttons: 1 up and 2 down on a vertical bar, 3 left and 4 right on a horizontal one.
const UINT kArrowUp = 1;
const UINT kArrowDown = 2;
const UINT kArrowLeft = 3;
const UINT kArrowRight = 4;
// An arrow image that is accepted sets each arrow's length along the bar to this many pixels.
const int kArrowSizeWithImage = 20;
// The thumb's own lower bound; a shorter track gives a shorter thumb.
const int kThumbFloor = 100;
// A thumb shorter than kThumbFloor is raised to the floor, but at least this much of the track is
// left free.
const int kThumbTrackMargin = 50;
// The thumb is never shorter than this, unless the whole track is shorter.
const int kThumbLeast = 8;
// The strip of the thumb image: cell 0 is the track, cells 1 to 3 the thumb's looks.
const int kCellsAcross = 4;
// Each cell is cut into three parts along the bar: a start cap, a stretched middle and an end cap.
const int kCellsAlong = 3;
// Thumb states: 0 normal, 1 hover, 2 dragging.
const int kStateDragging = 2;
const WCHAR kSkinPrefix[] = L"skin:";

// Flat looks for a bar without a thumb image: the track, then normal, hover and dragging.
const Gdiplus::ARGB kPlainCells[] = { 0x30A3AEB2, 0xFFC1C8CF, 0xFFA3AEB2, 0xFF8796A0 };

} // namespace

// construction

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent, BOOL bVertical) : CControlBaseFont(hWnd, pParent)
{
    // The orientation must be set before CreateArrowButtons, which picks the buttons' IDs from it.
    m_bVertical = bVertical;
    CreateArrowButtons();
}

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent, BOOL bVertical, UINT uID, CRect rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uID, rc, CString(), bIsVisible, FALSE, TRUE)
{
    m_bVertical = bVertical;
    CreateArrowButtons();
    // A rectangle is given here, so the thumb can be placed at once.
    CalcThumbRect();
}

CDuiScroll::~CDuiScroll() = default;

void CDuiScroll::CreateArrowButtons()
{
    const UINT uBack = m_bVertical ? kArrowUp : kArrowLeft;
    const UINT uForward = m_bVertical ? kArrowDown : kArrowRight;
    // Both buttons go into the bar's own child list; the bar also keeps pointers to them for
    // layout and for matching click IDs.
    m_pArrowBack = new CImageButton(m_hWnd, this, uBack, CRect(), TRUE, CString(), TRUE, FALSE);
    m_pArrowForward = new CImageButton(m_hWnd, this, uForward, CRect(), TRUE, CString(), TRUE, FALSE);
    GetControls().push_back(m_pArrowBack);
    GetControls().push_back(m_pArrowForward);
}

// CDuiObject overrides

BOOL CDuiScroll::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"scroll") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiScroll::GetClassName()
{
    return L"scroll";
}

LPCTSTR CDuiScroll::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiScroll::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Attributes of the base class are tried first; only names it rejects reach the bar's own
    // handling.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    const bool bNumber = strName == L"maxrange" || strName == L"curpos" || strName == L"pagerange"
        || strName == L"rowrange";
    if (bNumber) {
        // An empty number is refused rather than read as 0.
        if (strValue.IsEmpty())
            return E_FAIL;
        const int nValue = _wtoi(strValue);
        if (strName == L"maxrange")
            SetScrollMaxRange(nValue);
        else if (strName == L"curpos")
            SetScrollCurrentPos(nValue);
        else if (strName == L"pagerange")
            SetScrollPageRange(nValue);
        else
            SetScrollRowRange(nValue);
        return LoadingResult(bLoading);
    }
    // The arrow image names depend on the orientation, so a vertical bar rejects leftimg and
    // rightimg.
    if (strName == (m_bVertical ? L"upimg" : L"leftimg"))
        return OnAttributeArrowImage(m_pArrowBack, strValue, bLoading);
    if (strName == (m_bVertical ? L"downimg" : L"rightimg"))
        return OnAttributeArrowImage(m_pArrowForward, strValue, bLoading);
    return E_FAIL;
}

HRESULT CDuiScroll::OnAttributeArrowImage(CImageButton* pButton, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // A skin reference that resolves to nothing is refused, so the arrow length and layout stay as
    // they were.
    if (strValue.Find(kSkinPrefix) == 0 && DuiSystem::Instance()->GetSkin(strValue).IsEmpty())
        return E_FAIL;
    if (FAILED(pButton->SetAttribute(L"image", strValue, TRUE)))
        return E_FAIL;
    // A larger arrow shortens the track, so the thumb and both arrows are laid out again in the
    // same rectangle.
    m_nArrowLen = kArrowSizeWithImage;
    SetControlRect(m_rc);
    return LoadingResult(bLoading);
}

// An arrow button was clicked: one row back or forward.
LRESULT CDuiScroll::OnMessage(UINT uID, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (uMsg != DuiKit::kNotifyClick)
        return 0;
    // Clicks are told apart by the button IDs the bar created.
    if (m_pArrowBack && uID == m_pArrowBack->GetID())
        StepRows(-1);
    else if (m_pArrowForward && uID == m_pArrowForward->GetID())
        StepRows(1);
    return 0;
}

// The arrow buttons draw over the bar: their changes go on to the bar's parent, and the
// bar keeps its own face.
LRESULT CDuiScroll::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, 0);
    if (m_bIsVisible && m_pParentDuiObject)
        m_pParentDuiObject->OnControlUpdate(rcUpdate, FALSE, this);
    return 0;
}

// operations

BOOL CDuiScroll::SetScrollCurrentPos(int nCurrentPos)
{
    // The position is clamped to 0 through max(range, 0); a negative range leaves the position at
    // 0.
    m_nCurrentPos = std::max(0, std::min(nCurrentPos, std::max(m_nMaxRange, 0)));
    CalcThumbRect();
    return TRUE;
}

BOOL CDuiScroll::SetScrollMaxRange(int nMaxRange)
{
    m_nMaxRange = nMaxRange;
    // A page the bar worked out for itself is cleared, so CalcThumbRect works it out again for the
    // new range.
    if (m_bAutoCalcRange)
        m_nPageRange = 0;
    m_nCurrentPos = std::max(0, std::min(m_nCurrentPos, std::max(m_nMaxRange, 0)));
    CalcThumbRect();
    return TRUE;
}

BOOL CDuiScroll::SetScrollPageRange(int nPageRange)
{
    m_nPageRange = nPageRange;
    // A page set from outside turns off the automatic page until the next SetScrollPageRange.
    m_bAutoCalcRange = FALSE;
    CalcThumbRect();
    return TRUE;
}

BOOL CDuiScroll::SetScrollRowRange(int nRowRange)
{
    m_nRowRange = nRowRange;
    CalcThumbRect();
    return TRUE;
}

BOOL CDuiScroll::ScrollRow(int nRows)
{
    const int nOld = m_nCurrentPos;
    // The sum is done in 64 bits, so a large row range times many rows cannot wrap before it is
    // clamped.
    const long long nPos = static_cast<long long>(m_nCurrentPos) + static_cast<long long>(m_nRowRange) * nRows;
    m_nCurrentPos = static_cast<int>(std::max(0LL, std::min(nPos, static_cast<long long>(std::max(m_nMaxRange, 0)))));
    CalcThumbRect();
    // Returns whether the position moved, so StepRows neither repaints nor notifies when the bar
    // already sits at an end.
    return m_nCurrentPos != nOld;
}

void CDuiScroll::StepRows(int nRows)
{
    if (!ScrollRow(nRows))
        return;
    UpdateControl(TRUE);
    ReportPosition();
}

void CDuiScroll::ReportPosition()
{
    SendMessage(DuiKit::kNotifyPosition, static_cast<WPARAM>(m_nCurrentPos), 0);
}

// geometry

int CDuiScroll::TrackLength() const
{
    // The track is the bar's length less both arrows, and never less than 0.
    return std::max(0, BarEnd() - BarStart() - 2 * m_nArrowLen);
}

// The thumb follows the share of the range that one page shows, with a lower bound; it
// never exceeds the track, so that no position puts it outside.
int CDuiScroll::ThumbLength(int nTrack) const
{
    if (nTrack <= 0)
        return 0;
    double dShare = m_nMaxRange > 0 ? static_cast<double>(m_nPageRange) / m_nMaxRange : 1.0;
    dShare = std::max(0.0, std::min(dShare, 1.0));
    // Example: track 300, range 1000, page 200 gives 60, raised to 100. Track 120 gives 24, raised
    // to min(70, 100) = 70. Track 40 gives min(-10, 100) = -10 on the next line, and the final
    // clamp lifts that to 8.
    int nThumb = std::max(m_nArrowLen / 2, static_cast<int>(dShare * nTrack));
    if (nThumb < kThumbFloor)
        nThumb = std::min(nTrack - kThumbTrackMargin, kThumbFloor);
    return std::max(std::min(nTrack, kThumbLeast), std::min(nThumb, nTrack));
}

CRect CDuiScroll::SpanRect(int nStart, int nEnd) const
{
    if (m_bVertical)
        return CRect(m_rc.left, nStart, m_rc.right, nEnd);
    return CRect(nStart, m_rc.top, nEnd, m_rc.bottom);
}

int CDuiScroll::CalcThumbRect()
{
    const int nLength = BarEnd() - BarStart();
    if (m_nPageRange == 0) {
        // Example with a bar 200 long: a range of 5000 is more than ten lengths, so the page is
        // 500; a range of 1500 gives a page of 200.
        m_nPageRange = (m_nMaxRange > 10 * nLength) ? m_nMaxRange / 10 : nLength;
        m_bAutoCalcRange = TRUE;
    }
    const int nTrack = TrackLength();
    const int nThumb = ThumbLength(nTrack);
    const int nStart = BarStart() + m_nArrowLen;
    int nPos = nStart;
    // The position maps linearly onto the free room: position 250 of 1000, with track 300 and
    // thumb 100, starts the thumb 50 pixels past the first arrow.
    if (m_nMaxRange > 0 && nTrack > nThumb)
        nPos = nStart + static_cast<int>(static_cast<double>(m_nCurrentPos) / m_nMaxRange * (nTrack - nThumb));
    nPos = std::min(nPos, BarEnd() - m_nArrowLen / 2 - m_nArrowLen);
    nPos = std::max(nStart, std::min(nPos, nStart + nTrack - nThumb));
    m_rcBlock = SpanRect(nPos, nPos + nThumb);
    // The bar shows only when one page holds less than the whole range and the thumb has some
    // length.
    m_bShowScroll = (m_nPageRange < m_nMaxRange && nThumb > 0) ? TRUE : FALSE;
    return m_nCurrentPos;
}

void CDuiScroll::PlaceArrowButtons()
{
    // The arrows are shown or hidden together with the bar.
    const BOOL bShow = m_bShowScroll;
    const int nArrow = m_nArrowLen;
    const CRect rcBack = m_bVertical ? CRect(m_rc.left, m_rc.top, m_rc.right, m_rc.top + nArrow)
                                     : CRect(m_rc.left, m_rc.top, m_rc.left + nArrow, m_rc.bottom);
    const CRect rcForward = m_bVertical ? CRect(m_rc.left, m_rc.bottom - nArrow, m_rc.right, m_rc.bottom)
                                        : CRect(m_rc.right - nArrow, m_rc.top, m_rc.right, m_rc.bottom);
    m_pArrowBack->SetControlVisible(bShow);
    m_pArrowForward->SetControlVisible(bShow);
    m_pArrowBack->SetControlRect(rcBack);
    m_pArrowForward->SetControlRect(rcForward);
}

int CDuiScroll::MoveThumb(int nDelta)
{
    if (nDelta == 0)
        return 0;
    // The move is cut short so the thumb stays between the two arrows; a move that has no room
    // left returns 0 with no repaint or notice.
    if (nDelta < 0)
        nDelta = std::max(nDelta, BarStart() + m_nArrowLen - ThumbStart());
    else
        nDelta = std::min(nDelta, BarEnd() - m_nArrowLen - ThumbEnd());
    if (nDelta == 0)
        return 0;
    m_rcBlock.OffsetRect(m_bVertical ? 0 : nDelta, m_bVertical ? nDelta : 0);
    const int nTrack = TrackLength();
    const int nRoom = nTrack - ThumbLength(nTrack);
    int nPos = 0;
    if (nRoom > 0) {
        // The position is worked back from the thumb's offset: 100 pixels into 200 pixels of room
        // on a range of 1000 gives 500.
        const long long nMoved = ThumbStart() - BarStart() - m_nArrowLen;
        nPos = static_cast<int>(nMoved * std::max(m_nMaxRange, 0) / nRoom);
    }
    m_nCurrentPos = std::max(0, std::min(nPos, std::max(m_nMaxRange, 0)));
    UpdateControl(TRUE);
    ReportPosition();
    return nDelta;
}

// CControlBase overrides

void CDuiScroll::SetControlRect(CRect rc)
{
    m_rc = rc;
    // A page the bar computed for itself follows the bar's new length.
    if (m_bAutoCalcRange)
        m_nPageRange = 0;
    CalcThumbRect();
    PlaceArrowButtons();
}

BOOL CDuiScroll::SetImage(CString strImage)
{
    return TakeCellSize(CControlBaseFont::SetImage(strImage));
}

BOOL CDuiScroll::SetImage(UINT nResourceID, CString strType)
{
    return TakeCellSize(CControlBaseFont::SetImage(nResourceID, strType));
}

BOOL CDuiScroll::TakeCellSize(BOOL bLoaded)
{
    // The cell size is reset first, so a failed load leaves the bar drawing plain cells.
    m_sizeCell = CSize(0, 0);
    if (!bLoaded || !m_pImage)
        return FALSE;
    const int nWidth = static_cast<int>(m_pImage->GetWidth());
    const int nHeight = static_cast<int>(m_pImage->GetHeight());
    // A vertical strip holds four cells across and three parts down; a horizontal strip is the
    // same turned over. Example: a 32 by 48 vertical image gives 8 by 16 cells.
    m_sizeCell = m_bVertical ? CSize(nWidth / kCellsAcross, nHeight / kCellsAlong)
                             : CSize(nWidth / kCellsAlong, nHeight / kCellsAcross);
    return TRUE;
}

void CDuiScroll::SetThumbState(int nState)
{
    // An unchanged state causes no repaint.
    if (m_enButtonState == nState)
        return;
    m_enButtonState = nState;
    UpdateControl(TRUE);
}

BOOL CDuiScroll::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    if (m_enButtonState == kStateDragging && m_nDownPos >= 0) {
        // m_nDownPos moves by the distance MoveThumb reports, which is less than the pointer moved
        // when the thumb reaches an end.
        m_nDownPos += MoveThumb(AlongOf(point) - m_nDownPos);
        return TRUE;
    }
    // While a press made elsewhere is held, the hover look is not changed.
    if (m_bMouseDown)
        return FALSE;
    const BOOL bInside = m_rc.PtInRect(point);
    const int nState = (bInside && m_rcBlock.PtInRect(point)) ? 1 : 0;
    const bool bChanged = bInside != m_bHover || nState != m_enButtonState;
    m_bHover = bInside;
    m_enButtonState = nState;
    // A stale cached face is repainted even when the hover and thumb state have not changed.
    if (!bChanged && m_bUpdate)
        return FALSE;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiScroll::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    if (m_rcBlock.PtInRect(point)) {
        m_nDownPos = AlongOf(point);
        SetThumbState(kStateDragging);
        return TRUE;
    }
    if (!m_rc.PtInRect(point) || m_nMaxRange <= 0)
        return FALSE;
    // One page, in pixels of the track.
    int nPage = static_cast<int>(static_cast<long long>(TrackLength()) * std::max(m_nPageRange, 0) / m_nMaxRange);
    // A click before the thumb pages back; any other click in the bar pages forward.
    if (AlongOf(point) < ThumbStart())
        nPage = -nPage;
    MoveThumb(nPage);
    return TRUE;
}

BOOL CDuiScroll::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // The grab point is dropped even for a hidden or disabled bar, so a later move cannot resume
    // an old drag.
    m_nDownPos = -1;
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    SetThumbState(m_rcBlock.PtInRect(point) ? 1 : 0);
    return TRUE;
}

// The thumb stays where the last move put it; the next move gives it its hover look again.
void CDuiScroll::OnControlPressEnd()
{
    m_nDownPos = -1;
    if (m_enButtonState == kStateDragging)
        SetThumbState(0);
}

LRESULT CDuiScroll::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (lParam == 2 && uID >= kArrowUp && uID <= kArrowRight) {
        // An arrow message with lParam 2 moves the thumb m_nRowRange pixels along the track.
        MoveThumb((uID == kArrowUp || uID == kArrowLeft) ? -m_nRowRange : m_nRowRange);
        return 0;
    }
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}

// drawing

void CDuiScroll::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The face is built again only when the cache is stale or the bar has changed size; otherwise
    // the last image is copied out as it is.
    if (!m_bUpdate || m_sizeMemDC != CSize(nWidth, nHeight)) {
        PrepareMemDC(dc, nWidth, nHeight);
        // What is already under the bar is copied in first, so the translucent track and any
        // undrawn areas keep the background.
        m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        if (m_bShowScroll) {
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            // The translation lets the cells be drawn in the bar's own coordinates onto a memory
            // DC whose origin is the bar's corner.
            graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-m_rc.left), static_cast<Gdiplus::REAL>(-m_rc.top));
            // The track is drawn only while the pointer is over the bar.
            if (m_bHover)
                DrawCell(graphics, 0, SpanRect(BarStart() + m_nArrowLen, BarEnd() - m_nArrowLen));
            DrawCell(graphics, m_enButtonState + 1, m_rcBlock);
        }
    }
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
}

// A cell of the thumb image: its two caps at both ends, its middle stretched between.
void CDuiScroll::DrawCell(Gdiplus::Graphics& graphics, int nCell, const CRect& rcDest)
{
    if (rcDest.IsRectEmpty())
        return;
    if (!m_pImage || m_sizeCell.cx <= 0 || m_sizeCell.cy <= 0) {
        DrawPlainCell(graphics, nCell, rcDest);
        return;
    }
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const int nCellAlong = m_bVertical ? m_sizeCell.cy : m_sizeCell.cx;
    const int nLength = m_bVertical ? rcDest.Height() : rcDest.Width();
    // Caps take at most half the length each. Example: cells 16 along and a thumb 20 long give two
    // caps of 10; the empty middle is skipped.
    const int nCap = std::min(nCellAlong, nLength / 2);
    const int nFrom = m_bVertical ? rcDest.top : rcDest.left;
    const int nTo = m_bVertical ? rcDest.bottom : rcDest.right;
    const int aStarts[3] = { nFrom, nFrom + nCap, nTo - nCap };
    const int aEnds[3] = { nFrom + nCap, nTo - nCap, nTo };
    for (int nPart = 0; nPart < kCellsAlong; ++nPart) {
        if (aEnds[nPart] <= aStarts[nPart])
            continue;
        const CRect rcPart = m_bVertical ? CRect(rcDest.left, aStarts[nPart], rcDest.right, aEnds[nPart])
                                         : CRect(aStarts[nPart], rcDest.top, aEnds[nPart], rcDest.bottom);
        // On a vertical strip the column picks the cell and the row picks the part; a horizontal
        // strip swaps them.
        const int nSrcX = m_bVertical ? nCell * m_sizeCell.cx : nPart * m_sizeCell.cx;
        const int nSrcY = m_bVertical ? nPart * m_sizeCell.cy : nCell * m_sizeCell.cy;
        graphics.DrawImage(m_pImage, Gdiplus::Rect(rcPart.left, rcPart.top, rcPart.Width(), rcPart.Height()), nSrcX,
            nSrcY, m_sizeCell.cx, m_sizeCell.cy, Gdiplus::UnitPixel);
    }
}

void CDuiScroll::DrawPlainCell(Gdiplus::Graphics& graphics, int nCell, const CRect& rcDest)
{
    CRect rcFill = rcDest;
    // Thumb cells are inset one pixel on each side across the bar; the track fills its full width.
    if (nCell > 0)
        rcFill.DeflateRect(m_bVertical ? 1 : 0, m_bVertical ? 0 : 1);
    // The cell index is clamped to the four colours in the table.
    const Gdiplus::Color colour(kPlainCells[std::max(0, std::min(nCell, 3))]);
    Gdiplus::SolidBrush brush(colour);
    graphics.FillRectangle(&brush, static_cast<INT>(rcFill.left), static_cast<INT>(rcFill.top), rcFill.Width(), rcFill.Height());
}
