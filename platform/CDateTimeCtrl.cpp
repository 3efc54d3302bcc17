/*
 * Wraps the common-control date and time picker. Each getter and setter sends one DTM_ message to
 * m_hWnd and casts the reply, so Create must have made the window first.
 */
#include "platform/CDateTimeCtrl.h"
#include <commctrl.h>

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

// construction

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The date classes are registered on every Create, so the picker class exists even if nothing
    // else has set up the common controls.
    INITCOMMONCONTROLSEX icc { sizeof(icc), ICC_DATE_CLASSES };
    ::InitCommonControlsEx(&icc);
    return CWnd::Create(DATETIMEPICK_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// attributes

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* pTime) const
{
    return static_cast<DWORD>(::SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTime)));
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTime)
{
    // A null pointer sends GDT_NONE, which leaves the picker showing no date. Any other pointer
    // sends GDT_VALID with that time.
    const WPARAM wFlag = pTime ? GDT_VALID : GDT_NONE;
    return static_cast<BOOL>(::SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, wFlag, reinterpret_cast<LPARAM>(pTime)));
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR lpszFormat)
{
    return static_cast<BOOL>(::SendMessageW(m_hWnd, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(lpszFormat)));
}
