#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/DuiPositionItem.h"
#include <gdiplus.h>
#include <vector>

// One pane of a splitter and the bar after it.
struct LayoutDivInfo
{
    DuiPositionItem pos;                // the pane's size ("div-pos")
    int nMinPos { 0 };                  // 0: none
    int nMaxPos { 0 };                  // 0: none
    int nPos { -1 };                    // the dragged size; -1 while "div-pos" gives it
    CControlBase* pControl { nullptr }; // the pane, a child of the layout
    CRect rcSplit;                      // the bar after the pane
    CRect rcThumb;                      // the grip centred on that bar
    DuiPositionItem resetPos;           // what LayoutDivs restores ("reset_pos")
};

// A splitter: panes stacked top to bottom ("horizontal" bars) or side by side ("vertical"
// bars), each a panel, with bars the user drags to resize the pane before the bar, live
// or on release, within the pane's "min-pos" and "max-pos".
class DUIKIT_API CDuiLayout : public CControlBaseFont
{
public:
    enum { LAYOUT_TYPE_HORIZONTAL = 0, LAYOUT_TYPE_VERTICAL = 1 };

    // construction
    CDuiLayout(HWND hWnd, CDuiObject* pParent);
    ~CDuiLayout() override;

    // attributes
    int GetDivCount() const { return static_cast<int>(m_vecDivInfo.size()); }
    int GetLayoutType() const { return m_nLayoutType; }
    int GetSplitWidth() const { return m_nSplitWidth; }
    int GetDrawState() const { return m_enButtonState; }

    // operations
    LayoutDivInfo* GetDiv(int nIndex);
    int GetDivPos(LayoutDivInfo* pDivInfo);
    int SetDivPos(int nIndex, int nPos);
    void LayoutDivs();

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void OnPositionChange() override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    void OnControlPressEnd() override;

protected:
    int Extent() const;
    int HitDiv(CPoint point, BOOL bThumbOnly) const;
    // The size a point gives the pane before the bar: measured from that pane's own start.
    int SizeAt(int nIndex, CPoint point);
    HCURSOR SizingCursor() const;
    HRESULT OnAttributeLayoutImage(const CString& strValue, Gdiplus::Image*& pImage, CSize& size);

    // state
    int m_nLayoutType { LAYOUT_TYPE_HORIZONTAL };
    std::vector<LayoutDivInfo> m_vecDivInfo;
    BOOL m_bInit { FALSE };
    int m_enButtonState { 0 };          // 0 normal, 1 over a thumb, 2 dragging
    BOOL m_bHoverSplit { FALSE };
    int m_nHoverSplit { -1 };           // the dragged div
    int m_nSplitWidth { 0 };
    BOOL m_bSplitImm { TRUE };
    Gdiplus::Image* m_pImageSplit { nullptr };
    CSize m_sizeSplit { 0, 0 };
    Gdiplus::Image* m_pImageThumb { nullptr };
    CSize m_sizeThumb { 0, 0 };
    UINT m_nPlacements { 0 };           // how often SetControlRect has placed the panes
};
