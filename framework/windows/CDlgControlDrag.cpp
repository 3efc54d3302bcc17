/*
 * Keeps the state of one control drag across a dialog. Begin records the control, template and
 * split values as pending. Track promotes a pending drag to active once the mouse passes the
 * threshold, then follows the mouse. Reset clears the drag once it is over.
 */
#include "framework/windows/CDlgControlDrag.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include <cstdlib>

// Begin sets neither the start point nor the active flag, so Track measures from the point last
// given to SetStartPoint.
void CDlgControlDrag::Begin(CControlBase* pControl, const CString& strXmlTemplate, const CString& strSplitValue1,
    const CString& strSplitValue2)
{
    m_pControl = pControl;
    m_strXmlTemplate = strXmlTemplate;
    m_strSplitValue1 = strSplitValue1;
    m_strSplitValue2 = strSplitValue2;
    m_bPending = TRUE;
}

void CDlgControlDrag::Track(UINT nFlags, CPoint point, const std::vector<CControlBase*>& bodyControls)
{
    // Example: with the start at (100,100), a move to (103,100) stays pending, and a move to
    // (104,100) makes the drag active.
    if (m_bPending && (std::abs(point.x - m_ptStart.x) > kThreshold || std::abs(point.y - m_ptStart.y) > kThreshold)) {
        m_bActive = TRUE;
        m_bJustStarted = TRUE;
        m_bPending = FALSE;
    }
    if (!m_bActive) {
        m_ptCurrent = CPoint(-1, -1);
        return;
    }
    m_ptCurrent = point;
    // A copy is iterated, so that a change to the body's vector during the calls does not disturb
    // the loop.
    for (CControlBase* pControl : std::vector<CControlBase*>(bodyControls)) {
        if (pControl->GetName() != L"layout_full")
            continue;
        // The handler is told and the layout redrawn only on the first active move that lands
        // inside it, since the flag is cleared then.
        if (m_bJustStarted && pControl->GetRect().PtInRect(point)) {
            if (DuiSystem* pSystem = DuiSystem::Instance())
                pSystem->CallDuiHandler(0, L"visibleRect", 0, 0, 0);
            pControl->UpdateControl(TRUE, FALSE);
            m_bJustStarted = FALSE;
        }
        pControl->OnCheckMouseLeave(nFlags, point);
    }
}

void CDlgControlDrag::Reset()
{
    // The template, the start point and the end cursor survive a Reset.
    m_bPending = m_bActive = m_bJustStarted = FALSE;
    // A panel asks for the point while it paints: the last one must not outlive the drag.
    m_ptCurrent = CPoint(-1, -1);
    m_pControl = nullptr;
    m_strSplitValue1.Empty();
    m_strSplitValue2.Empty();
}
