/*
 * Shows a grid of col by row cells filled in order with colours or images, lets the mouse hover
 * one cell and click to select it, and notifies with the chosen index and colour. Drawing keeps
 * three stacked copies of the grid in one memory picture: plain, tinted and framed. DrawControl
 * copies the plain copy, then the selected cell from the framed copy and the hovered cell from the
 * tinted one. The mouse handlers only move the hover and selection cells and ask for a redraw.
 */
#include "framework/controls/CSelectBox.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/DuiDefines.h"

namespace {

const WCHAR kSkinPrefix[] = L"skin:";
const int kPictureFrameWidth = 2;
const int kColourFrameWidth = 1;

// The grid needs at least one column and one row: both are divisors of the cell size.
int AtLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

} // namespace

// construction

CSelectBox::CSelectBox(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
}

CSelectBox::~CSelectBox() = default;

// CDuiObject overrides

BOOL CSelectBox::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"selectbox") == 0)
        return TRUE;
    return CControlBase::IsClass(lpszName);
}

LPCTSTR CSelectBox::GetClassName()
{
    return L"selectbox";
}

void CSelectBox::ParseColorValue(Gdiplus::Color& clr, const CString& strValue)
{
    // Values with a comma go to ParseColor, which keeps the current colour if parsing fails;
    // others are read as a hex string.
    if (strValue.Find(L',') >= 0)
        CDuiObject::ParseColor(clr, strValue, clr);
    else
        CDuiObject::HexStringToColor(clr, strValue);
}

HRESULT CSelectBox::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"image")
        m_bImage = ::StrToIntW(strValue) != 0;
    else if (strName == L"crframe")
        ParseColorValue(m_clrFrame, strValue);
    else if (strName == L"crhover")
        ParseColorValue(m_clrHover, strValue);
    else if (strName == L"crselect")
        ParseColorValue(m_clrSelectFrame, strValue);
    else if (strName == L"col")
        m_nXCount = AtLeastOne(::StrToIntW(strValue));
    else if (strName == L"row")
        m_nYCount = AtLeastOne(::StrToIntW(strValue));
    else
        return E_FAIL;
    return S_FALSE;
}

BOOL CSelectBox::Load(DuiXmlRef pXmlElem)
{
    if (!CControlBase::Load(pXmlElem))
        return FALSE;
    for (DuiXmlRef item = pXmlElem.child(L"item"); item; item = item.next_sibling(L"item")) {
        CString strImage = item.attribute(L"image").value();
        const CString strColor = item.attribute(L"color").value();
        if (!strImage.IsEmpty()) {
            if (strImage.Find(kSkinPrefix) == 0)
                strImage = DuiSystem::Instance()->GetSkin(strImage);
            // After skin resolution a value with no dot is a resource ID, tried as PNG and then
            // BMP; one with a dot is a file.
            if (strImage.Find(L'.') < 0) {
                const UINT nID = static_cast<UINT>(_wtoi(strImage));
                if (!AddImageItem(nID, L"PNG", -1))
                    AddImageItem(nID, L"BMP", -1);
            } else {
                AddImageItem(strImage, -1);
            }
            // Any image item switches the box to image mode, whether or not its image loaded.
            m_bImage = TRUE;
        } else if (!strColor.IsEmpty()) {
            // Colours past Capacity() are dropped; an unparsable colour becomes opaque black.
            if (GetColorCount() < Capacity()) {
                Gdiplus::Color clr;
                CDuiObject::ParseColor(clr, strColor, Gdiplus::Color(0xFF000000));
                m_vecColor.push_back(clr.GetValue());
            }
            UpdateControl(TRUE);
        }
    }
    return TRUE;
}

// operations

BOOL CSelectBox::AddImageItem(UINT nResourceID, CString strType, int nIndex)
{
    // nIndex -1 appends and is refused once the list is at Capacity(); 0 to count - 1 replaces
    // that slot; anything else fails before any loading.
    if (nIndex >= GetImageCount() || nIndex < -1 || (nIndex == -1 && GetImageCount() >= Capacity()))
        return FALSE;
    if (nIndex >= 0)
        m_vecImage[nIndex].reset();
    Gdiplus::Image* pImage = nullptr;
    LoadImageFromResource(nResourceID, strType, m_nImageEcm, pImage);
    return PlaceImage(pImage, nIndex);
}

BOOL CSelectBox::AddImageItem(CString strFile, int nIndex)
{
    if (nIndex >= GetImageCount() || nIndex < -1 || (nIndex == -1 && GetImageCount() >= Capacity()))
        return FALSE;
    if (nIndex >= 0)
        m_vecImage[nIndex].reset();
    Gdiplus::Image* pImage = nullptr;
    DuiSystem::Instance()->LoadImageFile(strFile, m_nImageEcm, pImage);
    return PlaceImage(pImage, nIndex);
}

BOOL CSelectBox::PlaceImage(Gdiplus::Image* pImage, int nIndex)
{
    if (!pImage)
        return FALSE;
    // The image's own size is kept as the source rectangle, so drawing scales the whole image into
    // its cell.
    const CSize size(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    if (nIndex >= 0) {
        m_vecImage[nIndex].reset(pImage);
        m_vecImageSize[nIndex] = size;
    } else {
        m_vecImage.emplace_back(pImage);
        m_vecImageSize.push_back(size);
    }
    UpdateControl(TRUE);
    return TRUE;
}

// geometry

CSelectBox::Grid CSelectBox::GetGrid() const
{
    Grid grid;
    const int w = m_rc.Width(), h = m_rc.Height();
    // Cells divide the control evenly and the leftover is split to centre the grid: a 100 by 50
    // control with 3 columns and 4 rows gives 33 by 12 cells, offset by (100 - 99) / 2 = 0 and (50
    // - 48) / 2 = 1.
    grid.cw = w / m_nXCount;
    grid.ch = h / m_nYCount;
    grid.ox = (w - m_nXCount * grid.cw) / 2;
    grid.oy = (h - m_nYCount * grid.ch) / 2;
    return grid;
}

// drawing

void CSelectBox::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int w = m_rc.Width(), h = m_rc.Height();
    if (w <= 0 || h <= 0)
        return;
    const Grid grid = GetGrid();
    // Unless m_bUpdate is set, the three bands are redrawn; otherwise the existing memory picture
    // is reused.
    if (!m_bUpdate)
        DrawBands(dc, w, h, grid);
    // The extra column and row carry the closing grid lines.
    dc.BitBlt(m_rc.left, m_rc.top, w + 1, h + 1, &m_memDC, 0, 0, SRCCOPY);
    // The selected cell comes from the framed band and the hovered one from the tinted band.
    if (m_nXSelect != -1 && m_nYSelect != -1)
        CopyCell(dc, grid, m_nXSelect, m_nYSelect, 2);
    if (m_nXHover != -1 && m_nYHover != -1)
        CopyCell(dc, grid, m_nXHover, m_nYHover, 1);
}

// Band 0 the plain grid, band 1 every item tinted, band 2 every cell framed; each band is
// one pixel wider and higher than the control for the closing grid lines.
void CSelectBox::DrawBands(CDC& dc, int w, int h, const Grid& grid)
{
    const int bw = w + 1, bh = h + 1;
    // The memory picture holds three bands of bh rows stacked; band 0 starts as a copy of what is
    // on screen under the control, so the grid is drawn over that background.
    PrepareMemDC(dc, bw, 3 * bh);
    m_memDC.BitBlt(0, 0, bw, bh, &dc, m_rc.left, m_rc.top, SRCCOPY);
    DrawPlainBand(grid);
    // The plain band is finished (its graphics object gone) before GDI copies it.
    m_memDC.BitBlt(0, bh, bw, bh, &m_memDC, 0, 0, SRCCOPY);
    m_memDC.BitBlt(0, 2 * bh, bw, bh, &m_memDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    Gdiplus::SolidBrush tint(m_clrHover);
    // Only cells holding items get the tint, while every cell of the grid gets a frame.
    for (int i = 0; i < ItemCount(); ++i)
        graphics.FillRectangle(&tint, CellRect(grid, i, bh));
    // Frames are 2 pixels wide around images and 1 around colours, drawn p pixels inside the
    // cell's top-left corner.
    const int p = m_bImage ? kPictureFrameWidth : kColourFrameWidth;
    Gdiplus::Pen pen(m_clrSelectFrame, static_cast<Gdiplus::REAL>(p));
    for (int r = 0; r < m_nYCount; ++r) {
        for (int c = 0; c < m_nXCount; ++c)
            graphics.DrawRectangle(&pen, grid.ox + p + c * grid.cw, 2 * bh + grid.oy + p + r * grid.ch,
                grid.cw - p - 1, grid.ch - p - 1);
    }
}

void CSelectBox::DrawPlainBand(const Grid& grid)
{
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    Gdiplus::Pen pen(m_clrFrame, 1.0f);
    const int gw = m_nXCount * grid.cw, gh = m_nYCount * grid.ch;
    // Lines run from 0 to the count inclusive, closing the grid on the right and bottom; the last
    // lies at ox + gw, which can reach the control's width, hence the extra column and row in each
    // band.
    for (int r = 0; r <= m_nYCount; ++r)
        graphics.DrawLine(&pen, grid.ox, grid.oy + r * grid.ch, grid.ox + gw, grid.oy + r * grid.ch);
    for (int c = 0; c <= m_nXCount; ++c)
        graphics.DrawLine(&pen, grid.ox + c * grid.cw, grid.oy, grid.ox + c * grid.cw, grid.oy + gh);
    for (int i = 0; i < ItemCount(); ++i) {
        // In image mode slots without an image are skipped; in colour mode each item fills its
        // cell.
        if (m_bImage) {
            if (m_vecImage[i])
                graphics.DrawImage(m_vecImage[i].get(), CellRect(grid, i, 0), 0, 0, m_vecImageSize[i].cx,
                    m_vecImageSize[i].cy, Gdiplus::UnitPixel);
        } else {
            Gdiplus::SolidBrush brush { Gdiplus::Color(m_vecColor[i]) };
            graphics.FillRectangle(&brush, CellRect(grid, i, 0));
        }
    }
}

// The inside of item i's cell in the band that starts at nBandTop.
Gdiplus::Rect CSelectBox::CellRect(const Grid& grid, int i, int nBandTop) const
{
    // Items fill the grid row by row: with 3 columns, item 4 is column 1 of row 1. The rectangle
    // starts one pixel past the grid line and is one pixel smaller, so the lines stay visible.
    const int c = i % m_nXCount, r = i / m_nXCount;
    return Gdiplus::Rect(grid.ox + 1 + c * grid.cw, nBandTop + grid.oy + 1 + r * grid.ch, grid.cw - 1, grid.ch - 1);
}

void CSelectBox::CopyCell(CDC& dc, const Grid& grid, int nColumn, int nRow, int nBand)
{
    const int x = grid.ox + nColumn * grid.cw, y = grid.oy + nRow * grid.ch;
    // The source is the same cell position in band nBand, which starts nBand * (height + 1) rows
    // down.
    dc.BitBlt(m_rc.left + x, m_rc.top + y, grid.cw, grid.ch, &m_memDC, x, nBand * (m_rc.Height() + 1) + y, SRCCOPY);
}

// input

BOOL CSelectBox::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    const Grid grid = GetGrid();
    const CRect rcGrid(m_rc.left + grid.ox, m_rc.top + grid.oy, m_rc.left + grid.ox + m_nXCount * grid.cw,
        m_rc.top + grid.oy + m_nYCount * grid.ch);
    int nX = -1, nY = -1;
    // The size check covers a control with fewer pixels than columns or rows, where cells are 0
    // wide or high.
    if (grid.cw > 0 && grid.ch > 0 && rcGrid.PtInRect(point)) {
        nX = (point.x - rcGrid.left) / grid.cw;
        nY = (point.y - rcGrid.top) / grid.ch;
        // The selected cell never shows as hovered; pointing at it clears the hover.
        if (nX == m_nXSelect && nY == m_nYSelect)
            nX = nY = -1;
    }
    // An unchanged hover returns FALSE and asks for no redraw.
    if (nX == m_nXHover && nY == m_nYHover)
        return FALSE;
    m_nXHover = nX;
    m_nYHover = nY;
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CSelectBox::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    if (m_nXHover == -1 || m_nYHover == -1)
        return FALSE;
    // The click acts on the hovered cell rather than on point, so a move onto the cell must come
    // first; the index is row-major as in CellRect.
    const int nIndex = m_nYHover * m_nXCount + m_nXHover;
    // A colour cell beyond the last colour holds nothing to choose.
    if (!m_bImage && nIndex >= GetColorCount())
        return FALSE;
    m_nXSelect = m_nXHover;
    m_nYSelect = m_nYHover;
    // The hover is cleared so the new selection shows framed rather than tinted.
    m_nXHover = m_nYHover = -1;
    SelectBoxItemInfo info {};
    // Image mode stores the index and reports type 0 with black; colour mode stores the colour and
    // reports type 1 with it.
    if (m_bImage) {
        m_nSelectIndex = nIndex;
        info.nType = 0;
        info.clr = 0xFF000000;
        info.nIndex = nIndex;
    } else {
        m_clrSelect = Gdiplus::Color(m_vecColor[nIndex]);
        info.nType = 1;
        info.clr = m_vecColor[nIndex];
        info.nIndex = nIndex;
    }
    UpdateControl(FALSE);
    // The notification carries a pointer to info, a local that lives only until this call returns.
    SendMessage(DuiKit::kNotifyDown, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}
