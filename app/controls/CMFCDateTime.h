#pragma once
#include "framework/controls/CDuiEdit.h"
#include <memory>

class CMFCMonthCalCtrl;

// A date field: an edit that shows a date as "yyyy-mm-dd" and drops a month calendar just
// below itself, whose pick comes back into the field and closes the calendar. It is
// read-only by default; such a field only shows its date and never opens the calendar.
class CMFCDateTime : public CDuiEdit
{
public:
    enum { VALUE_NONE = 0, VALUE_YESTERDAY = 1, VALUE_NOW = 2, VALUE_TOMORROW = 3 };

    // construction
    CMFCDateTime(HWND hWnd, CDuiObject* pParent);
    ~CMFCDateTime() override;

    // attributes
    SYSTEMTIME GetDate() const { return m_date; }
    int GetValueMode() const { return m_nValueMode; }
    CRect GetCalendarRect() const { return m_rcCalendar; }
    CMFCMonthCalCtrl* GetCalendar() const { return m_pCalendar.get(); }
    BOOL IsCalendarOpen() const;
    static CString FormatDate(const SYSTEMTIME& date);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL OnInit() override;

    // CControlBase overrides
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bIsVisible) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void SetTitle(CString strTitle) override;

private:
    HRESULT OnAttributeDateTime(const CString& strValue, BOOL bLoading);
    void BringUpCalendar();
    BOOL CreateCalendar();
    void FitCalendarToMonth();
    void OnDatePicked(CPoint point);
    void CloseCalendar();
    void DestroyCalendar();
    void CopyCalendarText();
    static SYSTEMTIME LocalDateShiftedBy(int nDays);

    // state
    CRect m_rcCalendar;                             // in the dialog's client coordinates
    std::unique_ptr<CMFCMonthCalCtrl> m_pCalendar;  // made on demand
    BOOL m_bCalendar { FALSE };
    SYSTEMTIME m_date {};
    int m_nValueMode { VALUE_NONE };
    int m_nCalendarHeight { 170 };
    int m_nCalendarWidth { 210 };
    BOOL m_bPressInCalendar { FALSE };
    BOOL m_bUseValueMode { TRUE };
};
