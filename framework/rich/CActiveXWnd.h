#pragma once
#include "framework/rich/CWindowWnd.h"

class CActiveXCtrl;

// The child window a windowed control lives in, placed over the control's rectangle in the
// dialog. A click activates the control in place, focus makes it UI-active; the control
// paints its own window, so this one paints nothing.
class CActiveXWnd : public CWindowWnd
{
public:
    // construction
    explicit CActiveXWnd(CActiveXCtrl* pSite) : m_pSite(pSite) {}

    // operations
    HWND Init(HWND hWndParent);

    // overridables
    LPCTSTR GetWindowClassName() const override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void DoVerb(LONG iVerb);
    void PassFocusToControlWindow();

    // state
    CActiveXCtrl* m_pSite { nullptr };     // not owned: the site owns this window
};
