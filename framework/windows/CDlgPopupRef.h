#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CRect.h"
#include "platform/Win32.h"

class CDlgPopup;
class CDuiObject;
class CWnd;

// The popup that a control or dialog opened. A popup deletes itself with its window (when
// it loses activation, by its close button, by WM_CLOSE from anywhere), so the pointer is
// kept together with the window handle and handed out only while the window map still
// gives back that same object for the handle; otherwise it is forgotten unread.
class DUIKIT_API CDlgPopupRef
{
public:
    // operations
    // The open popup, or null once its window has gone.
    CDlgPopup* Get();
    // Whether a popup was recorded, alive or not; nothing is read through it.
    BOOL IsRecorded() const { return m_pPopup != nullptr; }
    // Creates pPopup's window at rc (screen coordinates), owned by pParent, records it and
    // shows it when bShow. A popup whose window could not be made is not touched again:
    // it may have gone with it.
    BOOL Open(CDlgPopup* pPopup, CWnd* pParent, CRect rc, UINT uMessageID, BOOL bShow);
    // Records a popup whose window another opener made (a dialog opens the drop-down list
    // of its combo box), so that this holder too forgets it once its window has gone.
    void Keep(CDlgPopup* pPopup);
    // Closes the open popup, if it still lives, and forgets it.
    void Close();
    // The opener goes: a live popup no longer reports to it, and closes.
    void ReleaseFrom(CDuiObject* pOpener);

private:
    void Forget();

    CDlgPopup* m_pPopup { nullptr };   // not owned
    HWND m_hWnd { nullptr };
};
