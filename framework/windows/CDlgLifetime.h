#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

class CControlBase;
class CDlgBase;

// How a dialog ends: the posted endings (WM_USER+5 with an end code), the close button and
// WM_CLOSE, the close check, the end itself (a handler may refuse OK), and the deletion of a
// dialog that DuiSystem::ShowDuiDialog opened modeless, once its outermost message has been
// handled, so that no caller further up the stack is left holding a deleted dialog.
class DUIKIT_API CDlgLifetime
{
public:
    // construction
    explicit CDlgLifetime(CDlgBase& dialog) : m_dialog(dialog) {}
    CDlgLifetime(const CDlgLifetime&) = delete;
    CDlgLifetime& operator=(const CDlgLifetime&) = delete;

    // attributes
    void SetAutoDelete(BOOL bAutoDelete) { m_bAutoDelete = bAutoDelete; }
    BOOL IsAutoDelete() const { return m_bAutoDelete; }

    // operations: endings
    // Posts WM_USER+5 with the end code to the dialog window, when it exists.
    void PostEnd(WPARAM nCode);
    // WM_USER+5: 1 OK (unless the handler refuses), 2 Cancel, any other code as it is. The
    // timers stop; a self-deleting dialog then goes when idle; the program's main dialog ending
    // for good ends the loops above it (CProgramEnd).
    void OnEndDialog(int nCode);
    // The close button reported uMsg: "hide-window" hides the dialog, "close-check-window"
    // tells the handler and asks the close check, anything else ends with Cancel on a click.
    void OnCloseButton(CControlBase& button, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // WM_CLOSE: as the close button's click would; without one, "compositequotes.close" is
    // clicked; with neither the dialog stays.
    void OnCloseWindow();
    // A click (code 2) asks "dlg_CloseWindow" first; its answer 1 ends the dialog with No.
    void ShowCloseCheckWindow(UINT uMsg);

    // operations: the dialog's messages
    // Around every message of the dialog: the outermost one to return deletes a dialog that
    // has ended and deletes itself. Leave is not called once the dialog is gone.
    void EnterMessage() { ++m_nMessageDepth; }
    void LeaveMessage();

private:
    CDlgBase& m_dialog;
    BOOL m_bAutoDelete { FALSE };          // opened modeless by DuiSystem::ShowDuiDialog
    int m_nMessageDepth { 0 };             // the dialog's messages being handled now
    BOOL m_bDeleteWhenIdle { FALSE };      // ended: it goes when the outermost message returns
};
