#pragma once
#include "framework/rich/CWindowWnd.h"
#include <memory>

class CActiveXCtrl;

// The child window a windowed control lives in, placed over the control's rectangle in the
// dialog. A click activates the control in place, focus makes it UI-active; the control
// paints its own window, so this one paints nothing.
class CActiveXWnd : public CWindowWnd
{
public:
    // construction
    explicit CActiveXWnd(CActiveXCtrl* pSite) : m_pSite(pSite) {}
    ~CActiveXWnd() override { *m_pAlive = false; }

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
    // False when the control's answer to the verb deleted this window (its owner went away).
    bool DoVerb(LONG iVerb);
    void PassFocusToControlWindow();

    // state
    CActiveXCtrl* m_pSite { nullptr };     // not owned: the site owns this window
    std::shared_ptr<bool> m_pAlive { std::make_shared<bool>(true) };  // false once destroyed
};
