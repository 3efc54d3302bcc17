#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CControlBase;

// The road of a control's notifications: up to the parent (Send), from there back to the
// control's OnControlMessage (HandleMessage: a queued task, the action string, a reserved
// button, or the nearest handler), and on to the nearest registered handler (CallHandler).
// It also knows the "duimsg" names, the extra reports a control sends on request.
//
// Like the input router it keeps no state: it is made on the stack by the control's
// notification operations, which stay the entry points that derived controls call.
class CControlNotifier
{
public:
    // construction
    explicit CControlNotifier(CControlBase& control) : m_control(control) {}

    // operations
    // The parent's OnMessage with the control's id; a control without a parent sends nothing.
    LRESULT Send(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The control's own handler, else the nearest ancestor's, else every registered handler.
    LRESULT CallHandler(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // What a control does with a message addressed to it.
    LRESULT HandleMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The control's action string for an event of code uMsg; FALSE when it is no action.
    BOOL RunAction(UINT uMsg);
    // Sets the report flag of a "duimsg" name; FALSE for a name that is none.
    BOOL EnableReport(LPCTSTR lpszName);

private:
    CControlBase& m_control;
};
