#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/controls/CDuiBarImage.h"

// A bar showing a value between 0 and a maximum: a back image over the whole control, a
// fore image over the value's share, an optional value text. In run mode it steps itself
// on the dialog's animation tick, starting again at 0, as a busy indicator.
class DUIKIT_API CDuiProgress : public CControlBaseFont
{
public:
    // construction
    CDuiProgress(HWND hWnd, CDuiObject* pParent);
    ~CDuiProgress() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetProgress() const { return m_nProgress; }
    int GetMaxProgress() const { return m_nMaxProgress; }
    int GetTimerCount() const { return m_nTimerCount; }
    int GetHeadLength() const { return m_nHeadLength; }
    BOOL IsRunning() const { return m_bRunTime; }
    BOOL IsShowText() const { return m_bShowText; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    CSize GetImageBackSize() const { return m_imageBack.GetSize(); }
    CSize GetImageForeSize() const { return m_imageFore.GetSize(); }
    // The width the value fills now (0 when the maximum or the width is 0).
    int GetFillWidth() const;

    // operations
    BOOL SetImageBack(CString strImage);
    BOOL SetImageBack(UINT nResourceID, CString strType);
    BOOL SetImageFore(CString strImage);
    BOOL SetImageFore(UINT nResourceID, CString strType);
    HRESULT OnAttributeImageBack(const CString& strValue, BOOL bLoading);
    // Also the loader of the splitter's "img-split".
    HRESULT OnAttributeImageFore(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeRun(const CString& strValue, BOOL bLoading);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

protected:
    void DrawFace(CDC& dc, int nWidth, int nHeight);

    // state
    int m_nProgress { 0 };
    int m_nMaxProgress { 100 };
    int m_nCount { 0 };                 // ticks since the last step
    int m_nTimerCount { 3 };            // ticks per step
    int m_nHeadLength { 0 };
    Gdiplus::Color m_clrText { 0xFE808080 };
    BOOL m_bShowText { FALSE };
    CDuiBarImage m_imageBack;
    CDuiBarImage m_imageFore;
};
