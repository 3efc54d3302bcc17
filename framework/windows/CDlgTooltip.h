#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"

// A dialog's tooltip: one common-controls tooltip window with one tool, and the id of the
// control whose tip it shows. The window is a child of the dialog's window in ownership and
// is destroyed with it.
class DUIKIT_API CDlgTooltip
{
public:
    // attributes
    HWND GetSafeHwnd() const { return m_hWnd; }
    UINT GetCtrlID() const { return m_uCtrlID; }
    void SetCtrlID(UINT uID) { m_uCtrlID = uID; }

    // operations
    void Create(HWND hWndOwner);
    // Shows the text over rc for the control uCtrlID; nMaxWidth > 0 limits the tip's width.
    // An empty text only takes the tip away.
    void Set(UINT uCtrlID, const CString& strText, const RECT& rc, int nMaxWidth);
    void Clear();
    // Mouse messages reach the tooltip through here, so that it knows when to show.
    void Relay(const MSG& msg);

private:
    void DeleteTool();

    static const UINT kToolID = 1;

    HWND m_hWnd { nullptr };        // destroyed with the dialog's window
    HWND m_hWndOwner { nullptr };
    UINT m_uCtrlID { 0 };
};
