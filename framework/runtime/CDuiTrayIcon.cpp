#include "framework/runtime/CDuiTrayIcon.h"
#include "framework/DuiDefines.h"

namespace {

const UINT kTrayIconId = 1;
const int kAddRetries = 3;
const DWORD kAddRetryDelay = 100;

} // namespace

// construction

CDuiTrayIcon::~CDuiTrayIcon()
{
    Remove();
}

// operations

BOOL CDuiTrayIcon::Add(HWND hWnd, HICON hIcon, bool bOwnIcon, const CString& strTip)
{
    // An icon shown before goes first, so that the new one is added, not refused as a copy.
    Remove();
    // The structure's real size: the shell of every supported Windows takes it.
    m_data.cbSize = sizeof(NOTIFYICONDATAW);
    m_data.hWnd = hWnd;
    m_data.uID = kTrayIconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = DuiKit::kMsgTrayIcon;
    m_data.hIcon = hIcon;
    m_bOwnIcon = bOwnIcon && hIcon;
    wcsncpy_s(m_data.szTip, _countof(m_data.szTip), strTip.GetString(), _TRUNCATE);
    BOOL bAdded = ::Shell_NotifyIconW(NIM_ADD, &m_data);
    for (int nRetry = 0; bAdded != TRUE && nRetry < kAddRetries; ++nRetry) {
        ::Sleep(kAddRetryDelay);
        bAdded = ::Shell_NotifyIconW(NIM_ADD, &m_data);
    }
    return bAdded;
}

void CDuiTrayIcon::Remove()
{
    if (!IsInUse())
        return;
    ::Shell_NotifyIconW(NIM_DELETE, &m_data);
    if (m_bOwnIcon)
        ::DestroyIcon(m_data.hIcon);
    m_data = NOTIFYICONDATAW {};
    m_bOwnIcon = false;
}
