#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CStringT.h"

class CControlBase;

// Input reaches a windowless control in two steps. First the window: CInputRouter
// (framework/windows) turns the window's messages into calls on its top-level controls; it
// keeps the window's hover and focus control and its mouse tracking, and copes with the
// window going away under it. Then each control: this router takes an event that reached a
// control and passes it on to the child under the mouse (the control's current child, which
// keeps the moves while a button is held on it), or gives it to the control's own handler
// and its "duimsg" reports. A control has no window of its own: no tracking and no capture,
// but points that a scrolling container turns into content coordinates before its children
// are tested, and scroll bars (ids 1 and 2) that keep the point as it came.
//
// The router keeps no state: the current and hover child, the mouse-down flag and the report
// bits stay with the control, where derived controls read them. It is made on the stack by
// the control's routers, which stay the overridable entry points.
class CChildInputRouter
{
public:
    // What one mouse button is routed through: the child's routers, the control's own
    // handlers, and the "duimsg" flag and code of each report.
    struct Button;
    static const Button kLeft;
    static const Button kRight;

    // construction
    explicit CChildInputRouter(CControlBase& control) : m_control(control) {}

    // attributes
    // A control that is not shown and enabled up through its parents, or one that does not
    // take the mouse, takes no input at all, nor passes any to its children.
    BOOL IsGated() const;
    // The point in the coordinates of the control's content (after its scroll offsets).
    CPoint ContentPoint(CPoint point) const;
    // The point a child gets: a scroll bar the point as it came, any other child ptContent;
    // bVerticalBarOnly keeps the exception to the vertical bar (the right button's release).
    static CPoint ChildPoint(CControlBase* pChild, CPoint point, CPoint ptContent, BOOL bVerticalBarOnly);
    // Whether a child takes a button press at its point: it contains it and takes input
    // (it is not gated).
    static BOOL TakesPress(CControlBase* pChild, CPoint ptChild);
    // The topmost child that takes a press, or null.
    CControlBase* TopmostPressable(CPoint point, CPoint ptContent) const;

    // operations: the control's routers
    BOOL MouseMove(UINT nFlags, CPoint point);
    BOOL ButtonDown(const Button& button, UINT nFlags, CPoint point);
    BOOL ButtonUp(const Button& button, UINT nFlags, CPoint point);
    BOOL DoubleClick(const Button& button, UINT nFlags, CPoint point);
    // The wheel with its line count (OnScroll, bWithLines) or without (OnMouseScroll).
    BOOL Wheel(BOOL bWithLines, BOOL bVertical, UINT nFlags, CPoint point, UINT nLines);
    BOOL Key(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nModifiers);
    BOOL Timer();
    BOOL Focus(BOOL bFocus);
    BOOL CheckMouseLeave(UINT nFlags, CPoint point);
    BOOL DropFile(CPoint point, const CString& strFile);

    // operations: the last step of a press, for a container that finds its pressed child
    // and its mouse-down place in a way of its own (the panel). The current child gets the
    // press; without one the control takes it, reporting it when bReport.
    BOOL DeliverPress(const Button& button, UINT nFlags, CPoint point, CPoint ptContent, BOOL bReport);

    // operations: the one end of a left press that no release reaches. Every control from
    // this one down through its current children that still holds the button lets go of it
    // and is told (CControlBase::OnControlPressEnd), whether or not it takes input now; none
    // reports a click.
    static void EndPress(CControlBase& control);

private:
    void DragBy(CPoint point);
    // A report to the parent whose lParam is the address of the point.
    void ReportPoint(UINT uMsg, UINT nFlags, CPoint point);

    CControlBase& m_control;
};

struct CChildInputRouter::Button
{
    typedef BOOL (CControlBase::*Handler)(UINT, CPoint);
    Handler pfnDown;            // the child's routers
    Handler pfnUp;
    Handler pfnDblClk;
    Handler pfnOwnDown;         // the control's own handlers
    Handler pfnOwnUp;
    Handler pfnOwnDblClk;
    UINT uReportDown;           // the "duimsg" bits (CControlBase::kReport...)
    UINT uReportUp;
    UINT uReportDblClk;
    UINT uDown;
    UINT uUp;
    UINT uDblClk;
    // The left button holds the mouse on the pressed control (its moves follow the mouse
    // until the release) and makes it the dialog's focus control.
    BOOL bHoldsMouse;
    // The release keeps the point as it came for the vertical bar alone (right button).
    BOOL bUpVerticalBarOnly;
};
