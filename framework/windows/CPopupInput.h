#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CInputRouter.h"
#include "framework/windows/IInputRouterHost.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include <memory>

class CControlBase;
class CControlHost;
class CDlgPopup;
class CPopupPicture;

// A popup window's mouse and keys: its input router, with a popup's rules (one layer of
// controls, a hover needs its "response" flag, the pressed control becomes the focus control
// without being told), then the popup's own input hooks; a hook that takes the input has the
// picture repainted at once.
//
// A control or an owner may delete the popup during any call: every handler notices it before
// touching the popup again. The handlers that return BOOL return TRUE when the window's
// default handling follows (never once the popup is gone).
class DUIKIT_API CPopupInput : private IInputRouterHost
{
public:
    // construction: spAlive turns false when the popup object is deleted
    CPopupInput(CDlgPopup& popup, CControlHost& controls, CPopupPicture& picture, const std::shared_ptr<bool>& spAlive)
        : m_popup(popup), m_controls(controls), m_picture(picture), m_spAlive(spAlive)
    {
    }
    CPopupInput(const CPopupInput&) = delete;
    CPopupInput& operator=(const CPopupInput&) = delete;

    // attributes
    CInputRouter& GetRouter() { return m_router; }
    const CInputRouter& GetRouter() const { return m_router; }

    // operations: the popup window's input messages
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    BOOL OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(short zDelta, CPoint point);
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The input side of a deactivation that leaves the popup open: the hover ends. FALSE
    // when the popup is gone.
    BOOL OnDeactivate();
    // WM_CANCELMODE: a press still held ends, without a click.
    void OnCancelMode();
    // The object goes: nothing is hovered or focused any more.
    void Forget();

private:
    using PopupButtonHook = BOOL (CDlgPopup::*)(CPoint);

    // The left and right buttons follow one pattern each for press, release and double click;
    // only the control's handler and the popup's hook differ.
    BOOL RouteButtonDown(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl, PopupButtonHook pfnHook);
    BOOL RouteButtonRelease(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl,
        PopupButtonHook pfnHook, BOOL bDoubleClick);
    BOOL RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags);

    // IInputRouterHost
    Layers GetInputLayers() override;
    BOOL MovesUntracked(size_t nLayer) override;
    BOOL IsHoverCandidate(CControlBase* pControl, CPoint point) override;
    BOOL TakesPress(CControlBase* pControl, UINT nFlags, CPoint point) override;
    BOOL TakesRelease(CControlBase* pControl, BOOL bDoubleClick) override;
    void FocusPressed(CControlBase* pControl) override;
    HWND GetInputWindow() override;
    void RouteMouseMove(UINT nFlags, CPoint point) override;

    CDlgPopup& m_popup;
    CControlHost& m_controls;
    CPopupPicture& m_picture;
    const std::shared_ptr<bool>& m_spAlive;
    CInputRouter m_router { *this };
};
