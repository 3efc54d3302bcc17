#pragma once
#include "platform/CWnd.h"

class CDuiObject;

// The month calendar that a date field drops below itself: a standard Windows month
// calendar child of the field's dialog window. It tells its owner, through the owner's
// control messages, when a day was picked with the mouse.
class CMFCMonthCalCtrl : public CWnd
{
public:
    // Report codes: bring the calendar up again, and a day was picked.
    static const int kReportShow = 7;
    static const int kReportPick = 6;

    // construction
    CMFCMonthCalCtrl(UINT nOwnerID, CDuiObject* pOwner);
    ~CMFCMonthCalCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // attributes
    int GetReportCode() const { return m_nReportCode; }
    BOOL GetCurSel(SYSTEMTIME& date) const;
    BOOL SetCurSel(const SYSTEMTIME& date);
    void SetColor(int nRegion, COLORREF clr);

    // operations
    // Sends (owner id, code, owner id, address of the point) to the owner.
    void SendOwnerMessage(UINT uCode, int x, int y);

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL IsOnDay(CPoint point) const;
    void ReportPick(CPoint point);

    // state
    int m_nReportCode { kReportPick };
    UINT m_nOwnerID { 0 };
    CDuiObject* m_pOwner { nullptr };   // not owned
    BOOL m_bPressOnDay { FALSE };       // the left button went down on a day
};
