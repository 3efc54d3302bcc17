#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/controls/CDuiBarImage.h"

// A horizontal value slider: a bar, a filled part that follows the value, a thumb that
// can be dragged and an optional value text. The value follows the mouse's x position
// from 0 to the maximum; every change is reported to the parent as 5 (wParam the value).
class DUIKIT_API CDuiSlider : public CControlBaseFont
{
public:
    // construction
    CDuiSlider(HWND hWnd, CDuiObject* pParent);
    ~CDuiSlider() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetValue() const { return m_nValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetSliderState() const { return m_enButtonState; }
    BOOL IsHover() const { return m_bHover; }
    CRect GetThumbRect() const { return m_rcThumb; }
    int GetSliderHeight() const { return m_nSliderHeight; }
    int GetThumbWidth() const { return m_nThumbWidth; }
    int GetThumbHeight() const { return m_nThumbHeight; }
    int GetThumbTop() const { return m_nThumbTop; }
    int GetHeadLength() const { return m_nHeadLength; }
    BOOL IsShowText() const { return m_bShowText; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    CSize GetImageBackSize() const { return m_imageBack.GetSize(); }
    CSize GetImageForeSize() const { return m_imageFore.GetSize(); }
    // One of the thumb image's four cells.
    CSize GetImageThumbSize() const;

    // operations
    int SetValueFromPoint(int x, int y);
    BOOL SetImageBack(CString strImage);
    BOOL SetImageBack(UINT nResourceID, CString strType);
    BOOL SetImageFore(CString strImage);
    BOOL SetImageFore(UINT nResourceID, CString strType);
    BOOL SetImageThumb(CString strImage);
    BOOL SetImageThumb(UINT nResourceID, CString strType);
    HRESULT OnAttributeImageBack(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeImageFore(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeImageThumb(const CString& strValue, BOOL bLoading);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    void OnControlPressEnd() override;

protected:
    void CalcThumbRect();
    void DrawBands(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeBand(int nState);

    // state
    int m_enButtonState { 0 };          // 0 normal, 1 over the thumb, 2 dragging: the band shown
    BOOL m_bHover { FALSE };
    int m_nValue { 0 };
    int m_nMaxValue { 100 };
    int m_nSliderHeight { 0 };          // 0: the control's height less the thumb top
    int m_nThumbWidth { 0 };            // 0: one cell of the thumb image
    int m_nThumbHeight { 0 };           // 0: the thumb image's height
    int m_nThumbTop { 0 };
    int m_nHeadLength { 0 };
    CRect m_rcThumb;                    // in the window's coordinates
    Gdiplus::Color m_clrText { 0xFE808080 };
    BOOL m_bShowText { FALSE };
    CDuiBarImage m_imageBack;
    CDuiBarImage m_imageFore;
    CDuiBarImage m_imageThumb;
};
