#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

// What a select box reports with a choice (notification 1, lParam its address, valid
// during the call): kind 0 a picture (its index), kind 1 a colour (ARGB).
struct SelectBoxItemInfo
{
    INT32 nType;
    UINT32 clr;
    INT32 nIndex;
};

// A grid chooser ("selectbox"): columns by rows of equal cells showing pictures or colour
// swatches. The cell under the mouse is tinted, a click selects a cell, frames it and
// tells the parent which item was chosen. The three looks of every cell are drawn once
// into three bands; hover and selection only copy cells from them.
class DUIKIT_API CSelectBox : public CControlBase
{
public:
    // construction
    CSelectBox(HWND hWnd, CDuiObject* pParent);
    ~CSelectBox() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // attributes
    BOOL IsImageKind() const { return m_bImage; }
    int GetColumns() const { return m_nXCount; }
    int GetRows() const { return m_nYCount; }
    int GetImageCount() const { return static_cast<int>(m_vecImage.size()); }
    int GetColorCount() const { return static_cast<int>(m_vecColor.size()); }
    CPoint GetHoverCell() const { return CPoint(m_nXHover, m_nYHover); }
    CPoint GetSelectCell() const { return CPoint(m_nXSelect, m_nYSelect); }
    int GetSelectIndex() const { return m_nSelectIndex; }
    Gdiplus::ARGB GetSelectColor() const { return m_clrSelect.GetValue(); }

    // operations
    // One picture item: replaces the picture at nIndex, or appends one with -1 while the
    // grid has room. FALSE when nothing was loaded or there is no such place.
    BOOL AddImageItem(UINT nResourceID, CString strType, int nIndex);
    BOOL AddImageItem(CString strFile, int nIndex);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;

protected:
    struct Grid
    {
        int cw { 0 };
        int ch { 0 };
        int ox { 0 };
        int oy { 0 };
    };
    Grid GetGrid() const;
    int Capacity() const { return m_nXCount * m_nYCount; }
    int ItemCount() const { return m_bImage ? GetImageCount() : GetColorCount(); }
    BOOL PlaceImage(Gdiplus::Image* pImage, int nIndex);
    void DrawBands(CDC& dc, int nWidth, int nHeight, const Grid& grid);
    void DrawPlainBand(const Grid& grid);
    Gdiplus::Rect CellRect(const Grid& grid, int i, int nBandTop) const;
    void CopyCell(CDC& dc, const Grid& grid, int nColumn, int nRow, int nBand);
    static void ParseColorValue(Gdiplus::Color& clr, const CString& strValue);

    // state
    BOOL m_bImage { FALSE };
    std::vector<std::unique_ptr<Gdiplus::Image>> m_vecImage;
    std::vector<CSize> m_vecImageSize;
    std::vector<Gdiplus::ARGB> m_vecColor;
    int m_nXCount { 1 };
    int m_nYCount { 1 };
    Gdiplus::Color m_clrFrame { 0xFE000000 };
    Gdiplus::Color m_clrHover { 0x80000000 };
    Gdiplus::Color m_clrSelectFrame { 0xFEFFFFFF };
    int m_nXHover { -1 };
    int m_nYHover { -1 };
    int m_nXSelect { -1 };
    int m_nYSelect { -1 };
    int m_nSelectIndex { -1 };
    Gdiplus::Color m_clrSelect { 0 };
};
