/*
 * Wraps one tooltip window holding a single tool, kToolID, on the owner window. Set, Clear and
 * Relay do nothing until Create has made the window. Set replaces the tool each time and remembers
 * which control the tip belongs to.
 */
#include "framework/windows/CDlgTooltip.h"
#include "platform/CWinApp.h"

void CDlgTooltip::Create(HWND hWndOwner)
{
    if (m_hWnd)
        return;
    // Registers the tooltip window class before the window is created.
    INITCOMMONCONTROLSEX init { sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&init);
    m_hWndOwner = hWndOwner;
    m_hWnd = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWndOwner, nullptr, AfxGetInstanceHandle(),
        nullptr);
}

void CDlgTooltip::Set(UINT uCtrlID, const CString& strText, const RECT& rc, int nMaxWidth)
{
    if (!m_hWnd)
        return;
    // The old tool goes first, so an empty text leaves the tip deactivated, with no tool and
    // m_uCtrlID unchanged.
    DeleteTool();
    ::SendMessageW(m_hWnd, TTM_ACTIVATE, FALSE, 0);
    if (strText.IsEmpty())
        return;
    if (nMaxWidth >= 1)
        ::SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, nMaxWidth);
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = m_hWndOwner;
    info.uId = kToolID;
    // The tooltip subclasses the owner window to watch its mouse messages over rc.
    info.uFlags = TTF_SUBCLASS;
    info.rect = rc;
    info.lpszText = const_cast<LPWSTR>(strText.GetString());
    ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(m_hWnd, TTM_ACTIVATE, TRUE, 0);
    m_uCtrlID = uCtrlID;
}

void CDlgTooltip::Clear()
{
    if (m_hWnd)
        DeleteTool();
}

void CDlgTooltip::Relay(const MSG& msg)
{
    if (!m_hWnd)
        return;
    MSG relay = msg;
    ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

void CDlgTooltip::DeleteTool()
{
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = m_hWndOwner;
    info.uId = kToolID;
    ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}
