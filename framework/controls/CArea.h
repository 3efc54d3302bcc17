#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"

// A colour laid over whatever the parent painted beneath it, its opacity running linearly
// across ("horizontal") or down ("vertical") the control. It takes no input.
class DUIKIT_API CArea : public CControlBase
{
public:
    // construction
    CArea(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetTransparentType() const { return m_nTransparentType; }
    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    COLORREF GetColor() const { return m_clr; }

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;

protected:
    void DrawFace(CDC& dc, int nWidth, int nHeight);

    // state
    int m_nTransparentType { 1 };       // 0 horizontal, 1 vertical
    int m_nBeginTransparent { 50 };     // percent
    int m_nEndTransparent { 50 };
    COLORREF m_clr { RGB(255, 255, 255) };
};
