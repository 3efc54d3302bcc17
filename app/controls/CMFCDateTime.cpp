/*
 * A read-only date field, built on the skin's edit control, that can open a month calendar below
 * its edit box. Its date comes from a "datetime" attribute, from a relative "value" mode read
 * again in OnInit, or from a day picked in the calendar. The calendar window is created lazily on
 * the first request, hidden rather than destroyed when it closes, and destroyed when the field
 * moves or is deleted. The field's title and the calendar's window text are kept in step: SetTitle
 * writes the text into the calendar, and closing or destroying the calendar copies its text back
 * into m_strTitle.
 */
#include "app/controls/CMFCDateTime.h"
#include "app/controls/CMFCMonthCalCtrl.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CEdit.h"
#include <commctrl.h>
#include <algorithm>
#include <cstdio>

namespace {

// The wParam values that OnControlMessage takes as a side part of the field rather than as a pick.
const WPARAM kPartSideButton = 1;
const WPARAM kPartText = 2;
// The calendar in the market views' colours. The month calendar writes the weekday names
// in the title's background colour on the month's, and the picked day in the month's
// background colour on a fill of the title's: each pair must read both ways.
const COLORREF kCalendarMonthBack = RGB(0x15, 0x19, 0x1E);
const COLORREF kCalendarDayText = RGB(0xD8, 0xDE, 0xE4);
const COLORREF kCalendarTitleBack = RGB(0x0C, 0x8B, 0xCF);
const COLORREF kCalendarTitleText = kCalendarMonthBack;
const COLORREF kCalendarTrailingText = RGB(0x9A, 0xA5, 0xB1);
// The length of one day in FILETIME's 100-nanosecond ticks: 86,400 s times 10,000,000 gives
// 864,000,000,000.
const LONGLONG kFileTimeDay = 24LL * 60 * 60 * 10000000;

} // namespace

// construction

CMFCDateTime::CMFCDateTime(HWND hWnd, CDuiObject* pParent) : CDuiEdit(hWnd, pParent)
{
    ::GetLocalTime(&m_date);
    m_bReadOnly = TRUE;
}

CMFCDateTime::~CMFCDateTime()
{
    DestroyCalendar();
}

// attributes

BOOL CMFCDateTime::IsCalendarOpen() const
{
    // True only while the calendar window exists and is visible; a hidden calendar kept for reuse
    // counts as closed.
    return m_pCalendar && ::IsWindow(m_pCalendar->GetSafeHwnd()) && ::IsWindowVisible(m_pCalendar->GetSafeHwnd());
}

CString CMFCDateTime::FormatDate(const SYSTEMTIME& date)
{
    CString strDate;
    // Month and day are zero-padded to two digits, while a year under 1000 is padded with spaces
    // to a width of four; month 3 and day 5 give "-03-05".
    strDate.Format(L"%4d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return strDate;
}

SYSTEMTIME CMFCDateTime::LocalDateShiftedBy(int nDays)
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    if (nDays == 0)
        return now;
    FILETIME ft {};
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    // A negative shift wraps around in the unsigned sum, which is the same as subtracting: nDays =
    // -1 takes 864,000,000,000 ticks off the current time. The time of day is kept.
    value.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(nDays) * kFileTimeDay);
    ft.dwLowDateTime = value.LowPart;
    ft.dwHighDateTime = value.HighPart;
    SYSTEMTIME shifted = now;
    ::FileTimeToSystemTime(&ft, &shifted);
    return shifted;
}

// CDuiObject overrides

BOOL CMFCDateTime::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"mfcdatetime") == 0 || wcscmp(lpszName, L"edit") == 0))
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CMFCDateTime::GetClassName()
{
    return L"mfcdatetime";
}

LPCTSTR CMFCDateTime::GetBaseClassName()
{
    return L"edit";
}

HRESULT CMFCDateTime::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The base edit attributes come first; "value" and "datetime" are only tried once the base has
    // rejected the name.
    const HRESULT hr = CDuiEdit::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"value") {
        static const LPCTSTR modes[] = { L"yestoday", L"now", L"tomorrow" };
        for (int i = 0; i < 3; ++i) {
            if (strValue == modes[i]) {
                // Relies on VALUE_YESTERDAY, the now mode and VALUE_TOMORROW following one another
                // in this order, so that index i maps to the right mode.
                m_nValueMode = VALUE_YESTERDAY + i;
                return S_OK;
            }
        }
        return E_FAIL;
    }
    if (strName == L"datetime")
        return OnAttributeDateTime(strValue, bLoading);
    return E_FAIL;
}

HRESULT CMFCDateTime::OnAttributeDateTime(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    // Fields that the text does not match stay 0, so a value with only the date part gives
    // midnight.
    swscanf(strValue.GetString(), L"%d-%d-%d %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute, &nSecond);
    m_date = SYSTEMTIME {};
    m_date.wYear = static_cast<WORD>(nYear);
    m_date.wMonth = static_cast<WORD>(nMonth);
    m_date.wDay = static_cast<WORD>(nDay);
    m_date.wHour = static_cast<WORD>(nHour);
    m_date.wMinute = static_cast<WORD>(nMinute);
    m_date.wSecond = static_cast<WORD>(nSecond);
    // Turning the value mode off keeps OnInit from replacing this fixed date with a relative one.
    m_bUseValueMode = FALSE;
    SetTitle(FormatDate(m_date));
    return LoadingResult(bLoading);
}

// "yestoday", "now" and "tomorrow" are read against the clock each time the field starts.
BOOL CMFCDateTime::OnInit()
{
    if (m_bUseValueMode) {
        if (m_nValueMode == VALUE_NONE)
            return TRUE;
        // VALUE_YESTERDAY gives -1, VALUE_TOMORROW gives +1, and any other mode gives 0, which
        // returns the current local time unshifted.
        const int nShift = m_nValueMode == VALUE_YESTERDAY ? -1 : (m_nValueMode == VALUE_TOMORROW ? 1 : 0);
        m_date = LocalDateShiftedBy(nShift);
    }
    SetTitle(FormatDate(m_date));
    return TRUE;
}

// CControlBase overrides

void CMFCDateTime::SetControlRect(CRect rc)
{
    CDuiEdit::SetControlRect(rc);
    const CRect rcEdit = EditWndRect();
    // The calendar starts 2 pixels below the edit, so it is m_nCalendarHeight minus 2 tall: with
    // an edit bottom of 30 and a height of 200, it spans 32 to 230.
    m_rcCalendar = CRect(rcEdit.left, rcEdit.bottom + 2, rcEdit.left + m_nCalendarWidth,
        rcEdit.bottom + m_nCalendarHeight);
    // The calendar is destroyed so that the next opening creates it at the new rectangle.
    DestroyCalendar();
}

// Showing the field restores its edit; the calendar opens only when the user asks for it.
void CMFCDateTime::SetControlWndVisible(BOOL bIsVisible)
{
    CDuiEdit::SetControlWndVisible(bIsVisible);
    if (!bIsVisible)
        CloseCalendar();
}

BOOL CMFCDateTime::OnFocus(BOOL bFocus)
{
    CDuiEdit::OnFocus(bFocus);
    // The result is read before CloseCalendar clears m_bCalendar, so it reflects the state from
    // before this focus change.
    const BOOL bResult = (m_bCalendar && !m_bPressInCalendar) ? FALSE : TRUE;
    // A drop-down closes when its field loses the focus to another control.
    if (!bFocus)
        CloseCalendar();
    m_bCalendar = TRUE;
    return bResult;
}

BOOL CMFCDateTime::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    // Recorded here for OnFocus, which uses it to tell a press inside the calendar's rectangle
    // from one elsewhere.
    m_bPressInCalendar = m_rcCalendar.PtInRect(point);
    return CDuiEdit::OnControlLButtonDown(nFlags, point);
}

LRESULT CMFCDateTime::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The base handles every message first; its result is returned whatever is done here.
    const LRESULT lResult = CDuiEdit::OnControlMessage(uID, uMsg, wParam, lParam);
    if (uMsg == static_cast<UINT>(CMFCMonthCalCtrl::kReportShow)) {
        if (CDlgBase* pDialog = GetParentDialog(TRUE))
            pDialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        BringUpCalendar();
    } else if (uMsg == static_cast<UINT>(CMFCMonthCalCtrl::kReportPick) && uID == m_uID) {
        // A pick carries the address of its point; a side part carries 1 or 2.
        if (wParam == m_uID && lParam != 0 && lParam != 1 && lParam != 2)
            OnDatePicked(*reinterpret_cast<const CPoint*>(lParam));
        else if (wParam == kPartSideButton || wParam == kPartText)
            BringUpCalendar();
    }
    return lResult;
}

void CMFCDateTime::SetTitle(CString strTitle)
{
    CDuiEdit::SetTitle(strTitle);
    // The calendar shows the same text as the field, and CopyCalendarText relies on this when it
    // reads the text back.
    if (m_pCalendar && ::IsWindow(m_pCalendar->GetSafeHwnd()))
        m_pCalendar->SetWindowText(strTitle);
}

// the calendar

BOOL CMFCDateTime::CreateCalendar()
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    // The unique_ptr frees the control when Create fails, and m_pCalendar stays empty, so the next
    // BringUpCalendar tries again.
    std::unique_ptr<CMFCMonthCalCtrl> pCalendar(new CMFCMonthCalCtrl(m_uID, this));
    const DWORD dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | MCS_NOTODAY | MCS_NOTODAYCIRCLE;
    if (!pCalendar->Create(dwStyle, m_rcCalendar, CWnd::FromHandle(m_hWnd), m_uID))
        return FALSE;
    pCalendar->SetColor(MCSC_TITLEBK, kCalendarTitleBack);
    pCalendar->SetColor(MCSC_MONTHBK, kCalendarMonthBack);
    pCalendar->SetColor(MCSC_TITLETEXT, kCalendarTitleText);
    pCalendar->SetColor(MCSC_TEXT, kCalendarDayText);
    pCalendar->SetColor(MCSC_TRAILINGTEXT, kCalendarTrailingText);
    // The calendar opens with the field's date selected.
    pCalendar->SetCurSel(m_date);
    pCalendar->SetWindowText(m_strTitle);
    m_pCalendar = std::move(pCalendar);
    // Must come after m_pCalendar is set, because FitCalendarToMonth reads the window through it.
    FitCalendarToMonth();
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

// A calendar smaller than one whole month (a larger system font) grows to show it all.
void CMFCDateTime::FitCalendarToMonth()
{
    HWND hCalendar = m_pCalendar->GetSafeHwnd();
    CRect rcMonth;
    if (!::SendMessageW(hCalendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&rcMonth)))
        return;
    CRect rcWindow, rcClient;
    ::GetWindowRect(hCalendar, &rcWindow);
    ::GetClientRect(hCalendar, &rcClient);
    // The smallest client area for one month plus the window's border and frame; for example, a
    // 180x160 month with 2 extra pixels each way needs 182x162, and a 200x150 rectangle becomes
    // 200x162. The calendar only grows, never shrinks.
    const int nWidth = std::max(m_rcCalendar.Width(), rcMonth.Width() + rcWindow.Width() - rcClient.Width());
    const int nHeight = std::max(m_rcCalendar.Height(), rcMonth.Height() + rcWindow.Height() - rcClient.Height());
    if (nWidth == m_rcCalendar.Width() && nHeight == m_rcCalendar.Height())
        return;
    m_rcCalendar.right = m_rcCalendar.left + nWidth;
    m_rcCalendar.bottom = m_rcCalendar.top + nHeight;
    ::MoveWindow(hCalendar, m_rcCalendar.left, m_rcCalendar.top, nWidth, nHeight, FALSE);
}

void CMFCDateTime::BringUpCalendar()
{
    // A field that is read-only or disabled never opens its calendar.
    if (m_bReadOnly || m_bIsDisable)
        return;
    if (!m_pCalendar && !CreateCalendar())
        return;
    HWND hCalendar = m_pCalendar->GetSafeHwnd();
    if (!::IsWindow(hCalendar))
        return;
    ::BringWindowToTop(hCalendar);
    ::SetWindowPos(hCalendar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    ::ShowWindow(hCalendar, SW_SHOW);
}

// The day picked inside the calendar becomes the field's date and text; the calendar then
// closes, as a drop-down does.
void CMFCDateTime::OnDatePicked(CPoint point)
{
    SYSTEMTIME picked {};
    // A pick only counts when its point lies in the calendar's rectangle and the calendar reports
    // a selection; in every case the calendar closes afterwards.
    if (m_pCalendar && m_rcCalendar.PtInRect(point) && m_pCalendar->GetCurSel(picked)) {
        // Only the day is kept, so the stored date has a time of midnight.
        picked.wHour = picked.wMinute = picked.wSecond = picked.wMilliseconds = 0;
        m_date = picked;
        m_bUseValueMode = FALSE;
        SetTitle(FormatDate(m_date));
        UpdateControl(TRUE);
    }
    CloseCalendar();
}

void CMFCDateTime::CopyCalendarText()
{
    if (m_pCalendar && ::IsWindow(m_pCalendar->GetSafeHwnd()))
        m_pCalendar->GetWindowText(m_strTitle);
}

void CMFCDateTime::CloseCalendar()
{
    // The text is copied before hiding the calendar, while its window still holds it.
    CopyCalendarText();
    if (m_pCalendar && ::IsWindow(m_pCalendar->GetSafeHwnd()))
        ::ShowWindow(m_pCalendar->GetSafeHwnd(), SW_HIDE);
    m_bCalendar = FALSE;
}

void CMFCDateTime::DestroyCalendar()
{
    // Copied before the reset, because the text is gone once the window is destroyed.
    CopyCalendarText();
    m_pCalendar.reset();
    m_bCalendar = FALSE;
}
