#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/IInputRouterHost.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include <memory>

class CControlBase;

// Turns a window's mouse, wheel and key input into calls on its windowless controls: the
// hover control under the mouse, the focus control, mouse tracking, and the order in which
// controls are offered an event. Dialogs and popups each own one and add what only they do
// (capture, window drag, repaint hooks) around it.
//
// A control may destroy the window, and with it the router, during any call: every routine
// stops as soon as that happens, and the window asks IsAlive with the token it took before.
class DUIKIT_API CInputRouter
{
public:
    typedef BOOL (CControlBase::*ButtonHandler)(UINT, CPoint);

    // construction
    explicit CInputRouter(IInputRouterHost& host);
    ~CInputRouter();
    CInputRouter(const CInputRouter&) = delete;
    CInputRouter& operator=(const CInputRouter&) = delete;

    // attributes
    CControlBase* GetHover() const { return m_pHover; }
    void SetHover(CControlBase* pControl) { m_pHover = pControl; }
    CControlBase* GetFocus() const { return m_pFocus; }
    BOOL IsTracking() const { return m_bTracking; }
    void SetTracking(BOOL bTracking) { m_bTracking = bTracking; }
    std::shared_ptr<bool> GetAliveToken() const { return m_spAlive; }
    static BOOL IsAlive(const std::shared_ptr<bool>& token) { return token && *token; }

    // operations: mouse
    // Asks Windows for the leave and hover messages once; the result is the tracking state.
    BOOL TrackMouse();
    // Gives the move to the hover control alone when it takes the point (or while bHeld, a
    // button held on it). TRUE when the hover control got it.
    BOOL MoveHover(UINT nFlags, CPoint point, BOOL bHeld);
    // Gives the move to the controls of every layer and finds the new hover control.
    void MoveLayers(UINT nFlags, CPoint point);
    // The hover control is told the mouse has gone (a move to (-1, -1)) and is forgotten.
    void LeaveHover();
    // Before a press: a hover control that is gone, or was looked up at another point, is
    // looked up again where the press is. Between the move to a point and the press there
    // the hover can be lost (a window deactivated, controls rearranged and the hover looked
    // up at the cursor); the press then still reaches the control under it.
    void FindHoverForPress(UINT nFlags, CPoint point);
    // A press: the focus leaves a control that is not the hover control; a hover control that
    // takes the press becomes the focus control and gets it. TRUE when the hover control got
    // it; pbTaken (optional) receives the control's answer.
    BOOL PressHover(UINT nFlags, CPoint point, ButtonHandler pfnHandler, BOOL* pbTaken = nullptr);
    // A release or double click: a hover control that takes it gets it and stays the hover
    // control only while the point lies in the rectangle it had before the call. One that
    // does not is forgotten; a release still reaches its router, which ends the press.
    void ReleaseHover(UINT nFlags, CPoint point, ButtonHandler pfnHandler, BOOL bDoubleClick);
    // Every left press still held by a control of the window ends, without a click: its
    // controls are told (CChildInputRouter::EndPress). The window calls it after a left
    // release, whichever control that release reached (the pressed one may have lost the
    // hover), and when the press ends without a release: the capture lost, modes cancelled.
    void EndPresses();
    // The wheel: the hover control first, then the controls of each layer until one of that
    // layer takes it. TRUE when any control took it.
    BOOL RouteWheel(short zDelta, CPoint ptClient);
    // The window's wheel message, whose point is on the screen.
    BOOL OnMouseWheel(short zDelta, CPoint ptScreen);
    // The mouse left the window: tracking ends, and the hover control is told and forgotten
    // unless a button is held on it.
    void OnMouseLeave(BOOL bButtonHeld);
    // The window looks again for the control under the mouse: its mouse-move handling runs at
    // the cursor, with no button.
    void RecheckHover();
    // A key: the hover control first, then every control in layer order until one takes it.
    BOOL RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nModifiers);
    // A character (WM_CHAR, WM_IME_CHAR, WM_IME_STARTCOMPOSITION): the focus control alone,
    // where the caret is, while it is visible and enabled. TRUE, with lResult, when it took it.
    BOOL RouteChar(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // The modifier state of the keys held now, in the encoding of shortcut keys: the third
    // argument that controls read in their key routers.
    static UINT GetKeyModifiers();

    // operations: a control of the window changes its place, visibility or state; the window
    // then looks again for the control under the mouse. The control, or null for none.
    CControlBase* SetControlRect(CControlBase* pControl, CRect rc);
    CControlBase* SetControlVisible(CControlBase* pControl, BOOL bVisible);
    CControlBase* SetControlDisable(CControlBase* pControl, BOOL bDisable);

    // operations: focus
    // The focus control changes, each side told (SetControlFocus); then the keyboard is
    // placed (PlaceKeyboard), also when the control stays the same.
    void SetFocusControl(CControlBase* pControl);
    // The focus control is forgotten without telling it.
    void SetFocusQuietly(CControlBase* pControl) { m_pFocus = pControl; }
    // A focus control that is not the hover control loses the focus.
    void DropFocusIfNotHover();
    // A button went down in a child window of this window, which the window itself never
    // sees: the control hosting that window becomes the focus control, as if pressed.
    void FocusWindowPressed(HWND hPressed);

    // operations: the keyboard
    // Where the keyboard is, after any click, change of the focus control or activation: in
    // the window of the focus control, which is its own native window (GetFocusWindow) while
    // that window shows and takes input and the control is shown and enabled up through its
    // parents (CControlBase::IsShownAndEnabled), else this window. A keyboard in another
    // program or in another top-level window of this one is left there.
    void PlaceKeyboard();
    // A control of the window was shown, hidden, enabled or disabled, by whatever path: the
    // keyboard is placed once the change is done, from the window's message queue, so that
    // a change made inside another routine (a click handler, a panel's children one by one)
    // is never placed halfway; every change before then is placed by one placement.
    void PlaceKeyboardLater();
    // The window got the message that PlaceKeyboardLater posted: the keyboard is placed,
    // unless the window that has it may keep it (KeyboardMustMove).
    void OnKeyboardPlacementDue();
    // The window message that carries a placement asked for later.
    static UINT KeyboardPlacementMessage();

private:
    // The control, in the layers or below them, whose native window is hWnd or holds it.
    CControlBase* FindControlHosting(HWND hWnd);
    // Whether a change must take the keyboard from the window that has it.
    bool KeyboardMustMove();

    IInputRouterHost& m_host;
    CControlBase* m_pHover { nullptr };
    CControlBase* m_pFocus { nullptr };
    BOOL m_bTracking { FALSE };
    // Set while PlaceKeyboard moves the keyboard: a hosted window that hands its focus back
    // to this window at once brings PlaceKeyboard here again, which then leaves it be.
    bool m_bPlacingKeyboard { false };
    // A placement is posted and not yet done.
    bool m_bPlacementPosted { false };
    // False once the router is destroyed with its window.
    std::shared_ptr<bool> m_spAlive { std::make_shared<bool>(true) };
};
