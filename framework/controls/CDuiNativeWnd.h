#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"

class CWnd;

// A windowless control that stands for an ordinary child window made by someone else (a
// module's view, a common control): the window follows the control's rectangle and
// visibility (it shows only while the control and all its parents are visible, for every
// heir alike), and gets Enter and Escape. The control owns what is attached to it: it
// destroys the window and deletes its window object exactly once, and never touches a
// window that has already gone.
class DUIKIT_API CDuiNativeWnd : public CControlBase
{
public:
    // construction
    CDuiNativeWnd(HWND hWnd, CDuiObject* pParent);
    ~CDuiNativeWnd() override;

    // attributes
    CWnd* GetNativeWnd() const { return m_pNativeWnd; }
    HWND GetNativeHWnd() const { return m_hNativeWnd; }
    CString GetTitle() const { return m_strTitle; }
    BOOL IsDelayCreate() const { return m_bDelayCreate; }

    // operations
    bool SetNativeWnd(CWnd* pWnd);
    bool SetNativeHWnd(HWND hWnd);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bIsVisible) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;

protected:
    // The attached window while it still lives; null once it has gone.
    HWND LiveWindow() const;
    void ReleaseWindow();

    // state
    CWnd* m_pNativeWnd { nullptr };     // owned
    BOOL m_bCreated { FALSE };          // kept for derived controls
    CString m_strTitle;
    BOOL m_bDelayCreate { FALSE };
};
