#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

// The program's icon in the notification area, reporting to one window with the tray
// message. It owns its icon only when told so: an icon made from a file is destroyed with
// it, an icon loaded from the program's resources is a shared copy and never destroyed.
// User-interface thread only.
class DUIKIT_API CDuiTrayIcon
{
public:
    // construction
    CDuiTrayIcon() = default;
    ~CDuiTrayIcon();
    CDuiTrayIcon(const CDuiTrayIcon&) = delete;
    CDuiTrayIcon& operator=(const CDuiTrayIcon&) = delete;

    // attributes
    bool IsInUse() const { return m_data.cbSize != 0; }
    HICON GetIcon() const { return m_data.hIcon; }

    // operations
    // Removes an icon shown before, then shows this one with the tip (at most 127
    // characters). The shell is asked again after 100 ms, up to three more times, while
    // it refuses; returns the last answer.
    BOOL Add(HWND hWnd, HICON hIcon, bool bOwnIcon, const CString& strTip);
    // Takes the icon out of the notification area and destroys it when it is owned.
    void Remove();

private:
    // state
    NOTIFYICONDATAW m_data {};
    bool m_bOwnIcon { false };
};
