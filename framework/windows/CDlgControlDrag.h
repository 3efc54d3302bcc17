#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CStringT.h"
#include <vector>

class CControlBase;

// A control dragged across a dialog onto its layouts: pending from BeginControlDrag, active
// once the mouse has moved more than 3 pixels from the start point, ended by the release, or
// without a drop when the press ends otherwise or the control leaves the dialog.
class DUIKIT_API CDlgControlDrag
{
public:
    // attributes
    BOOL IsPending() const { return m_bPending; }
    BOOL IsActive() const { return m_bActive; }
    BOOL IsUnderway() const { return (m_bPending || m_bActive) && m_pControl != nullptr; }
    void SetStartPoint(CPoint point) { m_ptStart = point; }
    // Where an active drag is now (client coordinates); (-1, -1) while none is active.
    CPoint GetCurrentPoint() const { return m_ptCurrent; }
    CControlBase* GetControl() const { return m_pControl; }
    CString GetXmlTemplate() const { return m_strXmlTemplate; }
    CString GetSplitValue1() const { return m_strSplitValue1; }
    CString GetSplitValue2() const { return m_strSplitValue2; }
    HCURSOR GetEndCursor() const { return m_hEndCursor; }
    void SetEndCursor(HCURSOR hCursor) { m_hEndCursor = hCursor; }

    // operations
    void Begin(CControlBase* pControl, const CString& strXmlTemplate, const CString& strSplitValue1,
        const CString& strSplitValue2);
    // Follows the mouse: activates a pending drag past the threshold, records the point and
    // lets the body's "layout_full" controls follow it.
    void Track(UINT nFlags, CPoint point, const std::vector<CControlBase*>& bodyControls);
    // The dragged control is about to be deleted: the record no longer points at it, and so
    // never gives it out again; the drag is no longer underway.
    void LetGoOfControl() { m_pControl = nullptr; }
    // The drag is over: the flags, the point, the control and the split values are cleared.
    void Reset();

private:
    static const int kThreshold = 3;

    BOOL m_bPending { FALSE };
    BOOL m_bActive { FALSE };
    BOOL m_bJustStarted { FALSE };
    CPoint m_ptStart { 0, 0 };
    CPoint m_ptCurrent { -1, -1 };
    CControlBase* m_pControl { nullptr };
    CString m_strXmlTemplate;
    CString m_strSplitValue1;
    CString m_strSplitValue2;
    HCURSOR m_hEndCursor { nullptr };
};
