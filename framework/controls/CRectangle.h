#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"
#include <gdiplus.h>

// A filled rectangle with an optional (dashed) frame; a transparency ramp can fade the
// parent's background back in over it. Menus use it for their separator lines.
class DUIKIT_API CRectangle : public CControlBase
{
public:
    // construction
    CRectangle(HWND hWnd, CDuiObject* pParent);
    CRectangle(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, Gdiplus::ARGB clrFill, BOOL bIsVisible = TRUE);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetTransparentType() const { return m_nTransparentType; }
    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    int GetDashStyle() const { return m_nDashStyle; }
    Gdiplus::Color GetFillColor() const { return m_clr; }
    Gdiplus::Color GetFrameColor() const { return m_clrFrame; }

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;

protected:
    void DrawFace(CDC& dc, int nWidth, int nHeight);

    // state
    int m_nTransparentType { 1 };           // 0 horizontal, 1 vertical
    int m_nBeginTransparent { 100 };        // percent of the background laid back over it
    int m_nEndTransparent { 100 };
    int m_nFrameWidth { 1 };
    int m_nDashStyle { 0 };                 // Gdiplus::DashStyle
    Gdiplus::Color m_clr { 0xFEFFFFFF };
    Gdiplus::Color m_clrFrame { 0x00000000 };   // transparent: no frame until one is given
};
