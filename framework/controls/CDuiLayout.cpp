/*
 * Places a splitter's panes and bars and lets the user drag the bars. Load turns each "layout-div"
 * child into a "div" panel with a size given either by a position item or by a dragged pixel size.
 * SetControlRect lays the panes one after another along the layout's axis, each followed by a bar
 * of the split width with a thumb centred on it; the last pane stretches to the far edge. The
 * mouse handlers hit-test the bars and pass the pointer's distance from the pane's start to
 * SetDivPos, which clamps and stores the size and places all panes again. m_nPlacements tells
 * OnPositionChange whether rereading its own position already placed the panes.
 */
#include "framework/controls/CDuiLayout.h"
#include "framework/DuiDefines.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/objects/DuiPosition.h"
#include "framework/runtime/DuiSystem.h"

namespace {

// Only the first item of the parsed position is used.
DuiPositionItem ParseItem(const CString& strValue)
{
    DuiPosition pos;
    ParsePosition(strValue, pos);
    return pos.items[0];
}

} // namespace

// construction

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(2);
}

CDuiLayout::~CDuiLayout()
{
    // The layout owns both images. OnAttributeLayoutImage deletes the old one when it replaces it.
    delete m_pImageSplit;
    delete m_pImageThumb;
}

// CDuiObject overrides

BOOL CDuiLayout::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"layout") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiLayout::GetClassName()
{
    return L"layout";
}

HRESULT CDuiLayout::OnAttributeLayoutImage(const CString& strValue, Gdiplus::Image*& pImage, CSize& size)
{
    Gdiplus::Image* pNew = nullptr;
    // A failed or empty load returns before anything is deleted, so the previous image and size
    // stay.
    if (strValue.IsEmpty() || !LoadControlImage(strValue, m_nImageEcm, pNew) || !pNew)
        return E_FAIL;
    delete pImage;
    pImage = pNew;
    size = CSize(static_cast<int>(pNew->GetWidth()), static_cast<int>(pNew->GetHeight()));
    UpdateControl(TRUE);
    return S_OK;
}

HRESULT CDuiLayout::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"layout-type") {
        if (strValue == L"horizontal")
            m_nLayoutType = LAYOUT_TYPE_HORIZONTAL;
        else if (strValue == L"vertical")
            m_nLayoutType = LAYOUT_TYPE_VERTICAL;
        else
            return E_FAIL;
        return S_OK;
    }
    if (strName == L"img-split")
        return OnAttributeLayoutImage(strValue, m_pImageSplit, m_sizeSplit);
    if (strName == L"img-thumb")
        return OnAttributeLayoutImage(strValue, m_pImageThumb, m_sizeThumb);
    if (strName == L"split-width") {
        // A split width of 0 is filled in from the split image at the next placement.
        m_nSplitWidth = _wtoi(strValue);
        return S_FALSE;
    }
    if (strName == L"split-imm") {
        m_bSplitImm = ParseBool(strValue);
        return S_OK;
    }
    return E_FAIL;
}

BOOL CDuiLayout::Load(DuiXmlRef pXmlElem)
{
    if (!CDuiObject::Load(pXmlElem))
        return FALSE;
    // Each div gets an entry even when its panel could not be created, so the entry indices follow
    // the document order; an entry without a panel still takes room but places no pane.
    for (DuiXmlRef div = pXmlElem.child(L"layout-div"); div; div = div.next_sibling(L"layout-div")) {
        LayoutDivInfo info;
        info.pos = ParseItem(div.attribute(L"div-pos").value());
        info.resetPos = ParseItem(div.attribute(L"reset_pos").value());
        info.nMinPos = _wtoi(div.attribute(L"min-pos").value());
        info.nMaxPos = _wtoi(div.attribute(L"max-pos").value());
        info.pControl = DuiSystem::CreateControlByName(L"div", m_hWnd, this);
        if (info.pControl) {
            GetControls().push_back(info.pControl);
            info.pControl->Load(div);
        }
        m_vecDivInfo.push_back(info);
    }
    // The panes are placed once, after all divs are read, so every size is resolved against the
    // full extent.
    SetControlRect(m_rc);
    m_bInit = TRUE;
    return TRUE;
}

// operations

int CDuiLayout::Extent() const
{
    // Vertical bars divide the width; horizontal bars divide the height.
    return m_nLayoutType == LAYOUT_TYPE_VERTICAL ? m_rc.Width() : m_rc.Height();
}

LayoutDivInfo* CDuiLayout::GetDiv(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetDivCount())
        return nullptr;
    return &m_vecDivInfo[nIndex];
}

int CDuiLayout::GetDivPos(LayoutDivInfo* pDivInfo)
{
    if (!pDivInfo)
        return 0;
    // A size set by dragging wins over the position item until it is reset to -1.
    if (pDivInfo->nPos != -1)
        return pDivInfo->nPos;
    return EvaluatePositionItem(pDivInfo->pos, 0, Extent());
}

int CDuiLayout::SetDivPos(int nIndex, int nPos)
{
    LayoutDivInfo* pDiv = GetDiv(nIndex);
    if (m_bIsDisable || !pDiv)
        return nPos;
    const int nExtent = Extent();
    int nSize = nPos;
    // The extent clamp is applied first, then min and max override it. Both compare against the
    // requested nPos, not the clamped one. Example: extent 300, min 50, max 200: a request of 250
    // gives 200, and a request of -10 first becomes 0, then 50.
    if (nPos > nExtent)
        nSize = nExtent;
    if (nPos < 0)
        nSize = 0;
    if (pDiv->nMinPos > 0 && nPos < pDiv->nMinPos)
        nSize = pDiv->nMinPos;
    if (pDiv->nMaxPos > 0 && nPos > pDiv->nMaxPos)
        nSize = pDiv->nMaxPos;
    pDiv->nPos = nSize;
    // A percentage pane keeps its proportion through later resizes; an empty layout has no
    // proportion to give, so the pane keeps its size instead.
    if (pDiv->pos.nKind == POS_KIND_PERCENT && nExtent > 0) {
        // Example: nSize 120 in an extent of 400 becomes 30 percent, measured from the near edge.
        // nPos goes back to -1, so GetDivPos evaluates the percentage again at each placement.
        pDiv->pos.fValue = static_cast<float>(static_cast<double>(nSize) * 100.0 / nExtent);
        pDiv->pos.bFromFar = false;
        pDiv->nPos = -1;
    }
    SetControlRect(m_rc);
    UpdateControl(TRUE);
    // Returns -1 for a percentage pane, and the pixel size otherwise.
    return pDiv->nPos;
}

void CDuiLayout::LayoutDivs()
{
    for (LayoutDivInfo& div : m_vecDivInfo) {
        // Restores the document's reset position and forgets any dragged size.
        div.pos = div.resetPos;
        div.nPos = -1;
        if (!div.pControl)
            continue;
        for (CControlBase* pChild : div.pControl->GetControls()) {
            // Recurses only into the direct children of each pane whose class name is exactly
            // "layout". Layouts nested deeper inside other containers are not reset.
            if (pChild->IsClass(L"layout") && wcscmp(pChild->GetClassName(), L"layout") == 0)
                static_cast<CDuiLayout*>(pChild)->LayoutDivs();
        }
    }
    SetControlRect(m_rc);
    UpdateControl(TRUE);
}

// CControlBase overrides

void CDuiLayout::SetControlRect(CRect rc)
{
    m_rc = rc;
    // Counted so that OnPositionChange can tell whether OnAttributePosChange already ran this
    // placement.
    ++m_nPlacements;
    const bool bVertical = m_nLayoutType == LAYOUT_TYPE_VERTICAL;
    if (m_nSplitWidth == 0)
        m_nSplitWidth = bVertical ? m_sizeSplit.cx : m_sizeSplit.cy;
    int nAt = bVertical ? rc.left : rc.top;
    for (int i = 0; i < GetDivCount(); ++i) {
        LayoutDivInfo& div = m_vecDivInfo[i];
        const int nSize = GetDivPos(&div);
        const bool bLast = i == GetDivCount() - 1;
        CRect rcPane;
        if (bVertical) {
            // The last pane runs to the far edge whatever its own size. Its bar rectangles are
            // still computed, but DrawControl never draws them.
            rcPane = CRect(nAt, rc.top, bLast ? rc.right : nAt + nSize, rc.bottom);
            div.rcSplit = CRect(nAt + nSize, rc.top, nAt + nSize + m_nSplitWidth, rc.bottom);
            // The thumb is centred across the bar: an 8-pixel bar with a 4-pixel thumb puts the
            // thumb 2 pixels in.
            const int x = nAt + nSize + (m_nSplitWidth - m_sizeThumb.cx) / 2;
            const int y = rc.top + (rc.Height() - m_sizeThumb.cy) / 2;
            div.rcThumb = CRect(x, y, x + m_sizeThumb.cx, y + m_sizeThumb.cy);
        } else {
            rcPane = CRect(rc.left, nAt, rc.right, bLast ? rc.bottom : nAt + nSize);
            div.rcSplit = CRect(rc.left, nAt + nSize, rc.right, nAt + nSize + m_nSplitWidth);
            const int x = rc.left + (rc.Width() - m_sizeThumb.cx) / 2;
            const int y = nAt + nSize + (m_nSplitWidth - m_sizeThumb.cy) / 2;
            div.rcThumb = CRect(x, y, x + m_sizeThumb.cx, y + m_sizeThumb.cy);
        }
        if (div.pControl) {
            div.pControl->SetRect(rcPane);
            div.pControl->OnPositionChange();
        }
        nAt += nSize + m_nSplitWidth;
    }
}

void CDuiLayout::OnPositionChange()
{
    // Placing the layout places every pane and walks the pane's subtree (SetControlRect).
    // Walking the panes again, as a plain control does with its children, would double the
    // work at every layout nested in a pane: exponential in the nesting depth.
    const UINT nPlaced = m_nPlacements;
    if (!m_strPos.IsEmpty())
        OnAttributePosChange(m_strPos, FALSE);
    // Unchanged count means the position was not reapplied, so the panes are placed here exactly
    // once.
    if (m_nPlacements == nPlaced)
        SetControlRect(m_rc);
    CallDuiHandler(DuiKit::kNotifyPositionChange, m_rc.Width(), m_rc.Height());
}

void CDuiLayout::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // While m_bUpdate is set, the memory DC from the last drawing is copied to the screen as it
    // is.
    if (!m_bUpdate) {
        PrepareMemDC(dc, nWidth, nHeight);
        m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // A bar is drawn after every pane but the last.
        for (int i = 0; i + 1 < GetDivCount(); ++i) {
            // Pane rectangles are in window coordinates, while the memory DC starts at the
            // control's top-left corner.
            const CRect rcSplit = m_vecDivInfo[i].rcSplit - m_rc.TopLeft();
            const CRect rcThumb = m_vecDivInfo[i].rcThumb - m_rc.TopLeft();
            if (m_pImageSplit)
                graphics.DrawImage(m_pImageSplit, Gdiplus::Rect(rcSplit.left, rcSplit.top, rcSplit.Width(),
                    rcSplit.Height()), 0, 0, m_sizeSplit.cx, m_sizeSplit.cy, Gdiplus::UnitPixel);
            if (m_pImageThumb)
                graphics.DrawImage(m_pImageThumb, Gdiplus::Rect(rcThumb.left, rcThumb.top, m_sizeThumb.cx,
                    m_sizeThumb.cy), 0, 0, m_sizeThumb.cx, m_sizeThumb.cy, Gdiplus::UnitPixel);
        }
    }
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
}

// dragging

int CDuiLayout::HitDiv(CPoint point, BOOL bThumbOnly) const
{
    for (int i = 0; i < GetDivCount(); ++i) {
        const LayoutDivInfo& div = m_vecDivInfo[i];
        // Returns the first div whose thumb, or (unless only thumbs are wanted) whose bar, holds
        // the point.
        if (div.rcThumb.PtInRect(point) || (!bThumbOnly && div.rcSplit.PtInRect(point)))
            return i;
    }
    return -1;
}

int CDuiLayout::SizeAt(int nIndex, CPoint point)
{
    const bool bVertical = m_nLayoutType == LAYOUT_TYPE_VERTICAL;
    int nStart = bVertical ? m_rc.left : m_rc.top;
    const LayoutDivInfo* pDiv = GetDiv(nIndex);
    if (pDiv && pDiv->pControl) {
        // Measuring from the pane's current start makes the resulting size equal the distance from
        // that start to the pointer.
        const CRect rcPane = pDiv->pControl->GetRect();
        nStart = bVertical ? rcPane.left : rcPane.top;
    }
    return (bVertical ? point.x : point.y) - nStart;
}

HCURSOR CDuiLayout::SizingCursor() const
{
    return ::LoadCursorW(nullptr, m_nLayoutType == LAYOUT_TYPE_VERTICAL ? IDC_SIZEWE : IDC_SIZENS);
}

BOOL CDuiLayout::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While dragging (state 2) the move is consumed: in live mode the pane follows the pointer,
    // otherwise the size waits for the release.
    if (m_enButtonState == 2) {
        if (m_bSplitImm && m_nHoverSplit != -1)
            SetDivPos(m_nHoverSplit, SizeAt(m_nHoverSplit, point));
        return TRUE;
    }
    // A press held elsewhere, not a bar drag (that returned above), leaves the hover state alone.
    if (m_bMouseDown)
        return FALSE;
    const int nOldState = m_enButtonState;
    const BOOL bOldHover = m_bHoverSplit;
    const int nSplit = HitDiv(point, FALSE);
    // HitDiv may match a thumb that sticks out past its bar, so the hover also requires the bar
    // itself. State 1 is set only when the pointer is over the thumb too.
    if (nSplit != -1 && m_vecDivInfo[nSplit].rcSplit.PtInRect(point)) {
        m_bHoverSplit = TRUE;
        m_enButtonState = m_vecDivInfo[nSplit].rcThumb.PtInRect(point) ? 1 : 0;
        SetControlCursor(SizingCursor());
    } else {
        m_bHoverSplit = FALSE;
        m_enButtonState = 0;
        SetControlCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
    // Repaints only when the hover state changed.
    if (nOldState != m_enButtonState || bOldHover != m_bHoverSplit)
        UpdateControl(FALSE);
    return FALSE;
}

BOOL CDuiLayout::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    const int nDiv = HitDiv(point, FALSE);
    if (nDiv == -1)
        return FALSE;
    m_nHoverSplit = nDiv;
    m_enButtonState = 2;
    const HCURSOR hCursor = SizingCursor();
    SetControlCursor(hCursor);
    ::SetCursor(hCursor);
    // A press moves the bar to the pointer at once, even in release mode.
    SetDivPos(nDiv, SizeAt(nDiv, point));
    return TRUE;
}

// The panes stay where the drag left them: a bar that follows only its release stays put.
void CDuiLayout::OnControlPressEnd()
{
    // The drag target is always cleared. The state is reset only when a drag was under way.
    m_nHoverSplit = -1;
    if (m_enButtonState != 2)
        return;
    m_enButtonState = 0;
    UpdateControl(FALSE);
}

BOOL CDuiLayout::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    const int nOldState = m_enButtonState;
    // After a release the state follows a bar-or-thumb hit, which is looser than the thumb-only
    // rule in OnControlMouseMove.
    m_enButtonState = HitDiv(point, FALSE) != -1 ? 1 : 0;
    const BOOL bWasDragging = m_nHoverSplit != -1;
    // In release mode this is the only place the dragged size is applied.
    if (!m_bSplitImm && bWasDragging)
        SetDivPos(m_nHoverSplit, SizeAt(m_nHoverSplit, point));
    m_nHoverSplit = -1;
    if (nOldState != m_enButtonState)
        UpdateControl(FALSE);
    // TRUE when a drag target was still set, that is, when OnControlPressEnd did not end the press
    // first.
    return bWasDragging;
}
