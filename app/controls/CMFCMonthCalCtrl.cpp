/*
 * Wraps the standard Windows month calendar as a child window and turns mouse picks into reports
 * to the object that owns it. Create registers the date classes, makes the window and sets the
 * report code to kReportShow. WindowProc keeps double clicks and mouse moves from the control and
 * notes on button-down whether the press hit a day. On button-up, once the control has taken the
 * click, it maps the point into the parent's client area and sends kReportPick to the owner
 * through SendOwnerMessage.
 */
#include "app/controls/CMFCMonthCalCtrl.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include <commctrl.h>
#include <cstddef>

namespace {

void RegisterCalendarClass()
{
    // The class must be registered before CWnd::Create can find MONTHCAL_CLASSW, so this runs on
    // each Create.
    INITCOMMONCONTROLSEX init { sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES };
    ::InitCommonControlsEx(&init);
}

CPoint PointOf(LPARAM lParam)
{
    // The casts to short keep points left of or above the window negative: a low word of 0xFFFF
    // gives -1, not 65535.
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

} // namespace

// construction

CMFCMonthCalCtrl::CMFCMonthCalCtrl(UINT nOwnerID, CDuiObject* pOwner) : m_nOwnerID(nOwnerID), m_pOwner(pOwner)
{
}

CMFCMonthCalCtrl::~CMFCMonthCalCtrl()
{
    // With the owner cleared, SendOwnerMessage returns at once, so nothing reaches the owner while
    // the window is torn down.
    m_pOwner = nullptr;
    if (::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CMFCMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    RegisterCalendarClass();
    // WS_CHILD is always added, so the calendar is a child of pParentWnd whatever style the caller
    // passes.
    if (!CWnd::Create(MONTHCAL_CLASSW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    // The code stays at its initial kReportPick when creation fails or never happens.
    m_nReportCode = kReportShow;
    return TRUE;
}

// attributes

BOOL CMFCMonthCalCtrl::GetCurSel(SYSTEMTIME& date) const
{
    return ::SendMessageW(m_hWnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&date)) != 0;
}

BOOL CMFCMonthCalCtrl::SetCurSel(const SYSTEMTIME& date)
{
    return ::SendMessageW(m_hWnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&date)) != 0;
}

void CMFCMonthCalCtrl::SetColor(int nRegion, COLORREF clr)
{
    ::SendMessageW(m_hWnd, MCM_SETCOLOR, static_cast<WPARAM>(nRegion), static_cast<LPARAM>(clr));
}

// operations

void CMFCMonthCalCtrl::SendOwnerMessage(UINT uCode, int x, int y)
{
    if (!m_pOwner)
        return;
    CPoint point(x, y);
    // The point lives on this stack frame, so the owner must read it during the call and not keep
    // its address.
    const LPARAM lParam = reinterpret_cast<LPARAM>(&point);
    // A dialog owner gets the message through DispatchControlMessage and a control owner through
    // OnControlMessage; an owner of any other class gets nothing.
    if (m_pOwner->IsClass(L"dlg"))
        static_cast<CDlgBase*>(m_pOwner)->DispatchControlMessage(m_nOwnerID, uCode, m_nOwnerID, lParam);
    else if (m_pOwner->IsClass(L"control"))
        static_cast<CControlBase*>(m_pOwner)->OnControlMessage(m_nOwnerID, uCode, m_nOwnerID, lParam);
}

// window procedure

BOOL CMFCMonthCalCtrl::IsOnDay(CPoint point) const
{
    MCHITTESTINFO hit {};
    // The first form of the record is the one every version of the control reads.
    hit.cbSize = offsetof(MCHITTESTINFO, st) + sizeof(SYSTEMTIME);
    hit.pt = point;
    ::SendMessageW(m_hWnd, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // Every bit of MCHT_CALENDARDATE must be set in the hit code for the press to count as a day.
    return (hit.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE;
}

// The owner hears of a pick at a point of its dialog's client area inside the calendar.
void CMFCMonthCalCtrl::ReportPick(CPoint point)
{
    // A calendar whose client area starts at (100, 200) in the dialog turns a click at (10, 20)
    // into (110, 220).
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent)
        ::MapWindowPoints(m_hWnd, hParent, &point, 1);
    SendOwnerMessage(kReportPick, point.x, point.y);
}

LRESULT CMFCMonthCalCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    // Returning 0 without calling the default procedure keeps these messages from the control.
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        return 0;
    case WM_LBUTTONDOWN:
        // The press is only recorded; the break still passes it on to the control.
        m_bPressOnDay = IsOnDay(PointOf(lParam));
        break;
    case WM_LBUTTONUP: {
        // The control takes the click first, so its selection is the picked day.
        const LRESULT lResult = CWnd::WindowProc(nMessage, wParam, lParam);
        // A release reports only after a press on a day, and the flag is cleared first, so one
        // press gives at most one report.
        if (m_bPressOnDay) {
            m_bPressOnDay = FALSE;
            ReportPick(PointOf(lParam));
        }
        return lResult;
    }
    default:
        break;
    }
    return CWnd::WindowProc(nMessage, wParam, lParam);
}
