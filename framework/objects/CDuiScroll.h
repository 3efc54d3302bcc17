#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

class CImageButton;

// The common base of the vertical and the horizontal scroll bar: a position in a range,
// a thumb whose length follows the visible page, two optional arrow buttons, dragging
// the thumb and paging by a press on the track. Every new position is reported to the
// parent as notification 5 (wParam the position). The two bars differ only in the
// direction along which these measures are taken.
class DUIKIT_API CDuiScroll : public CControlBaseFont
{
public:
    // construction
    CDuiScroll(HWND hWnd, CDuiObject* pParent, BOOL bVertical);
    CDuiScroll(HWND hWnd, CDuiObject* pParent, BOOL bVertical, UINT uID, CRect rc, BOOL bIsVisible = TRUE);
    ~CDuiScroll() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    // attributes
    BOOL IsVertical() const { return m_bVertical; }
    int GetScrollMaxRange() const { return m_nMaxRange; }
    int GetScrollCurrentPos() const { return m_nCurrentPos; }
    int GetScrollPageRange() const { return m_nPageRange; }
    int GetScrollRowRange() const { return m_nRowRange; }
    int GetArrowSize() const { return m_nArrowLen; }
    CRect GetThumbRect() const { return m_rcBlock; }
    int GetThumbState() const { return m_enButtonState; }
    BOOL IsThumbShown() const { return m_bShowScroll; }
    BOOL IsMouseInside() const { return m_bHover; }
    CImageButton* GetArrowButton(int nIndex) const { return (nIndex == 0) ? m_pArrowBack : m_pArrowForward; }

    // operations
    BOOL SetScrollCurrentPos(int nCurrentPos);
    BOOL SetScrollMaxRange(int nMaxRange);
    BOOL SetScrollPageRange(int nPageRange);
    BOOL SetScrollRowRange(int nRowRange);
    // Moves the position by n rows, kept inside the range; TRUE when it changed.
    BOOL ScrollRow(int nRows);

    // overridables, after those of CControlBaseFont
    // Moves the thumb by nDelta pixels along the bar, as far as the track allows; the
    // position follows and is reported. Returns the distance applied.
    virtual int MoveThumb(int nDelta);
    // Places the thumb for the page, the range and the position; returns the position.
    virtual int CalcThumbRect();

    // CControlBase and CControlBaseFont overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    void OnControlPressEnd() override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetImage(CString strImage) override;
    BOOL SetImage(UINT nResourceID, CString strType) override;

protected:
    // geometry along the bar
    int AlongOf(CPoint point) const { return m_bVertical ? point.y : point.x; }
    int BarStart() const { return m_bVertical ? m_rc.top : m_rc.left; }
    int BarEnd() const { return m_bVertical ? m_rc.bottom : m_rc.right; }
    int ThumbStart() const { return m_bVertical ? m_rcBlock.top : m_rcBlock.left; }
    int ThumbEnd() const { return m_bVertical ? m_rcBlock.bottom : m_rcBlock.right; }
    int TrackLength() const;
    int ThumbLength(int nTrack) const;
    CRect SpanRect(int nStart, int nEnd) const;
    void PlaceArrowButtons();
    void CreateArrowButtons();
    HRESULT OnAttributeArrowImage(CImageButton* pButton, const CString& strValue, BOOL bLoading);
    BOOL TakeCellSize(BOOL bLoaded);
    // one step of the arrows (or of the wheel): a row back or forward, reported
    void StepRows(int nRows);
    void ReportPosition();
    void SetThumbState(int nState);
    // drawing
    void DrawCell(Gdiplus::Graphics& graphics, int nCell, const CRect& rcDest);
    void DrawPlainCell(Gdiplus::Graphics& graphics, int nCell, const CRect& rcDest);

    // state
    BOOL m_bVertical { TRUE };
    int m_nMaxRange { 400 };
    int m_nCurrentPos { 0 };
    int m_nPageRange { 0 };
    int m_nRowRange { 40 };
    int m_nArrowLen { 0 };
    CRect m_rcBlock;
    int m_enButtonState { 0 };              // 0 normal, 1 hover, 2 dragging
    BOOL m_bHover { FALSE };
    BOOL m_bShowScroll { FALSE };
    BOOL m_bAutoCalcRange { FALSE };
    int m_nDownPos { -1 };
    CSize m_sizeCell { 0, 0 };              // one cell of the thumb image
    CImageButton* m_pArrowBack { nullptr };     // owned through the children
    CImageButton* m_pArrowForward { nullptr };
};
