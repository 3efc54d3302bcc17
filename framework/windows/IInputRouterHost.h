#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include <vector>

class CControlBase;

// What a window tells the input router that it owns: where its controls lie and the few
// rules in which a dialog and a popup differ.
class IInputRouterHost
{
public:
    typedef std::vector<std::vector<CControlBase*>*> Layers;

    virtual ~IInputRouterHost() = default;

    // The control vectors that take the mouse, the wheel and keys, in routing order; a hover
    // control found in an earlier vector wins over one in a later vector.
    virtual Layers GetInputLayers() = 0;
    // Whether the controls of layer nLayer follow the mouse while the window does not track it.
    virtual BOOL MovesUntracked(size_t nLayer) = 0;
    // Whether pControl counts as the control under the point.
    virtual BOOL IsHoverCandidate(CControlBase* pControl, CPoint point) = 0;
    // Whether the hover control takes a button press at the point.
    virtual BOOL TakesPress(CControlBase* pControl, UINT nFlags, CPoint point) = 0;
    // Whether the hover control is given a button release (or a double click).
    virtual BOOL TakesRelease(CControlBase* pControl, BOOL bDoubleClick) = 0;
    // Makes the pressed control the focus control.
    virtual void FocusPressed(CControlBase* pControl) = 0;
    // The window whose input is routed; null before it exists.
    virtual HWND GetInputWindow() = 0;
    // Runs the window's own mouse-move handling, as a move of the mouse would.
    virtual void RouteMouseMove(UINT nFlags, CPoint point) = 0;
};
