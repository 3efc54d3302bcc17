/*
 * Windowless base control: ids, placement from "pos" strings, visibility and enabling inherited up
 * the chain of parent controls, painting into memory DCs, tab order, tooltips, and a rarely used
 * part made on first need. Each input overridable builds a CChildInputRouter on the stack, and
 * each notification builds a CControlNotifier. Both helpers read and write the state kept here:
 * the current child, the hover child, the mouse-down flag and the report bits. Host lookups walk
 * up the parent objects, passing over controls, to the dialog, popup or panel host that shows the
 * control. Changes to the picture either request a parent update or mark the dialog's kept picture
 * dirty.
 */
#include "framework/objects/CControlBase.h"
#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/CControlAttributeParser.h"
#include "framework/objects/CControlNotifier.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/DuiObjectTree.h"
#include "framework/objects/IDuiHostWnd.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/DuiDefines.h"
#include <algorithm>

namespace {

// Control ids: 1000, 1001 ... 20000, then 10000 again.
UINT g_uControlCounter = 1000;
// Once the counter has wrapped, ids from 10000 to 20000 are handed out again.
const UINT kControlIdLast = 20000;
const UINT kControlIdRestart = 10000;

UINT NextControlId()
{
    const UINT uID = g_uControlCounter;
    // Example: a counter of 20000 returns 20000 and moves to 10000; a counter of 19999 returns
    // 19999 and moves to 20000.
    g_uControlCounter = (g_uControlCounter >= kControlIdLast) ? kControlIdRestart : g_uControlCounter + 1;
    return uID;
}

// These tests go by the class name an object reports through IsClass, not by its C++ type.
bool IsControlObject(CDuiObject* pObject)
{
    return pObject && pObject->IsClass(L"control");
}

bool IsDialogObject(CDuiObject* pObject)
{
    return pObject && pObject->IsClass(L"dlg");
}

bool IsPopupObject(CDuiObject* pObject)
{
    return pObject && pObject->IsClass(L"popup");
}

// The window of one kind (a dialog, a popup) that shows a control with this host window and
// parent, if any.
template <class Host>
Host* HostWindowOf(HWND hWnd, CDuiObject* pParent, bool (*pfnIsHost)(CDuiObject*))
{
    // With a host window, the window object is looked up from that handle; without one, the walk
    // goes up from the parent.
    if (hWnd)
        return dynamic_cast<Host*>(CWnd::FromHandlePermanent(hWnd));
    CDuiObject* pHolder = DuiObjectTree::FindUp(pParent, [](CDuiObject* pObject) {
        return !IsControlObject(pObject);
    });
    // The first ancestor that is not a control is returned only when it is of the asked kind;
    // otherwise the result is null.
    return pfnIsHost(pHolder) ? static_cast<Host*>(pHolder) : nullptr;
}

CDlgBase* HostDialogOf(HWND hWnd, CDuiObject* pParent)
{
    return HostWindowOf<CDlgBase>(hWnd, pParent, &IsDialogObject);
}

CDlgPopup* HostPopupOf(HWND hWnd, CDuiObject* pParent)
{
    return HostWindowOf<CDlgPopup>(hWnd, pParent, &IsPopupObject);
}

// Shown and enabled is checked up through every parent control, not only the control's own flags.
bool IsTabCandidate(CControlBase* pControl)
{
    return pControl->IsShownAndEnabled() && pControl->IsTabStop();
}

// Depth-first search over both children and areas; the root itself counts as contained.
bool Contains(CControlBase* pRoot, CControlBase* pControl)
{
    if (pRoot == pControl)
        return true;
    for (CControlBase* pChild : pRoot->GetControls()) {
        if (Contains(pChild, pControl))
            return true;
    }
    for (CControlBase* pArea : pRoot->GetAreas()) {
        if (Contains(pArea, pControl))
            return true;
    }
    return false;
}

} // namespace

// construction

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent)
{
    m_uID = NextControlId();
    m_hWnd = hWnd;
    m_pParentDuiObject = pParent;
}

// This constructor takes the id as given and leaves the shared counter untouched.
CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bVisible, BOOL bDisabled,
    BOOL bResponse)
{
    m_uID = uID;
    m_hWnd = hWnd;
    m_pParentDuiObject = pParent;
    m_rc = rc;
    m_bIsVisible = bVisible;
    m_bIsDisable = bDisabled;
    m_bRresponse = bResponse;
}

CControlBase::~CControlBase()
{
    // A popup still open must not report to this control once it is gone.
    if (m_pRare)
        m_pRare->popup.ReleaseFrom(this);
    // Current and hover children are cleared before the children are deleted, so this control
    // keeps no pointer to a deleted child.
    m_pControl = nullptr;
    m_pHoverControl = nullptr;
    m_children.DeleteAll();
    // Releases the memory DC, restoring its old bitmap first; the second pair exists only with the
    // rare part.
    ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
    if (m_pRare)
        ReleaseMemDC(m_pRare->memDC2, m_pRare->memBitmap2, m_pRare->hOldMemBitmap2);
}

// CDuiObject overrides

BOOL CControlBase::IsClass(LPCTSTR lpszName)
{
    // A null name matches no class.
    return (lpszName && wcscmp(lpszName, L"control") == 0) ? TRUE : FALSE;
}

LPCTSTR CControlBase::GetClassName()
{
    return L"control";
}

HRESULT CControlBase::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The copies taken by this signature go on to the by-reference path, which derived classes
    // extend.
    return SetAttributeUncopied(strName, strValue, bLoading);
}

HRESULT CControlBase::SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // CDuiObject is asked first; the control's table is tried only when it fails, so a name both
    // of them know goes to CDuiObject.
    const HRESULT hr = CDuiObject::SetAttributeUncopied(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    return CControlAttributeParser::Set(*this, strName, strValue, bLoading);
}

void CControlBase::SetRect(CRect rc)
{
    // Both the old and the new place need repainting.
    CRect rcUpdate;
    // The union covers both the old and the new place. Example: moving (0,0,10,10) to (20,0,30,10)
    // repaints (0,0,30,10).
    rcUpdate.UnionRect(&m_rc, &rc);
    SetControlRect(rc);
    // A hidden control, or one without a parent, requests no repaint, though its rectangle still
    // changes.
    if (m_bIsVisible && m_pParentDuiObject)
        m_pParentDuiObject->OnControlUpdate(rcUpdate, TRUE, this);
}

// geometry

HRESULT CControlBase::OnAttributePosChange(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // The string is kept even when its item count is unusable, so OnPositionChange evaluates it
    // again later.
    m_strPos = strValue;
    DuiPosition pos;
    ParsePosition(strValue, pos);
    // Two items place the top-left corner and use the stored width and height; four items give all
    // edges. Any other count moves nothing.
    if (pos.nCount == 2 || pos.nCount == 4) {
        const CRect rc = PositionRect(pos, ReferenceRect(pos.nCount));
        // A four-item position that leaves no area keeps the control where it was.
        if (pos.nCount == 2 || (rc.right > rc.left && rc.bottom > rc.top))
            SetRect(rc);
    }
    return LoadingResult(bLoading);
}

CRect CControlBase::ReferenceRect(int nItems) const
{
    // Without a parent the reference is an empty rectangle at the origin.
    if (!m_pParentDuiObject)
        return CRect();
    if (nItems == 4) {
        // A four-item position prefers the parent's second rectangle when that one is not empty.
        const CRect rc2 = m_pParentDuiObject->GetRect2();
        if (!rc2.IsRectEmpty())
            return rc2;
    }
    return m_pParentDuiObject->GetRect();
}

CRect CControlBase::PositionRect(const DuiPosition& pos, const CRect& rcReference) const
{
    CRect rc;
    rc.left = EvaluatePositionItem(pos.items[0], rcReference.left, rcReference.right);
    rc.top = EvaluatePositionItem(pos.items[1], rcReference.top, rcReference.bottom);
    if (pos.nCount == 4) {
        rc.right = EvaluatePositionItem(pos.items[2], rcReference.left, rcReference.right);
        rc.bottom = EvaluatePositionItem(pos.items[3], rcReference.top, rcReference.bottom);
    } else {
        // A two-item position with no width set gives zero width. Example: left 10 with m_nWidth
        // 80 gives right 90; with m_nWidth 0, right stays 10.
        rc.right = m_nWidth != 0 ? rc.left + m_nWidth : rc.left;
        rc.bottom = m_nHeight != 0 ? rc.top + m_nHeight : rc.top;
    }
    return rc;
}

BOOL CControlBase::SetPositionWithParent(CRect rcParent)
{
    if (m_strPos.IsEmpty())
        return FALSE;
    DuiPosition pos;
    ParsePosition(m_strPos, pos);
    if (pos.nCount != 2 && pos.nCount != 4)
        return FALSE;
    // Evaluated against the caller's rectangle rather than ReferenceRect; a four-item result with
    // no area is applied here anyway.
    SetRect(PositionRect(pos, rcParent));
    return TRUE;
}

void CControlBase::OnPositionChange()
{
    // The control is placed against its parent's current rectangle first, so that its children,
    // placed next, see its new rectangle; the handler then hears the new width and height.
    if (!m_strPos.IsEmpty())
        OnAttributePosChange(m_strPos, FALSE);
    for (CControlBase* pControl : GetControls())
        pControl->OnPositionChange();
    CallDuiHandler(DuiKit::kNotifyPositionChange, m_rc.Width(), m_rc.Height());
}

// overridables: the tree and geometry

CDuiObject* CControlBase::GetParent()
{
    return m_pParentDuiObject;
}

void CControlBase::SetHWND(HWND hWnd)
{
    m_hWnd = hWnd;
    // Children are given the window as well, through the collection.
    m_children.SetHWND(hWnd);
}

void CControlBase::DrawControl(CDC& /*dc*/, CRect /*rcUpdate*/)
{
}

BOOL CControlBase::DrawSubControls(CDC& dc, CRect rcUpdate)
{
    for (CControlBase* pControl : GetControls()) {
        // IsControlVisible also checks the parent controls; Draw itself checks only the child's
        // own flag.
        if (pControl->IsControlVisible())
            pControl->Draw(dc, rcUpdate);
    }
    return TRUE;
}

BOOL CControlBase::HitTestSmallImage(CPoint /*point*/)
{
    return FALSE;
}

void CControlBase::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    // Each descendant gets the same flag and colour; only the flag is stored here.
    m_bUpdate = bUpdate;
    for (CControlBase* pControl : GetControls())
        pControl->SetUpdate(bUpdate, clr);
}

void CControlBase::SetControlRect(CRect rc)
{
    // Stores the rectangle with no repaint; SetRect adds the repaint around it.
    m_rc = rc;
}

void CControlBase::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    // A dialog keeps its composed picture, so it must hear of the change itself: a bare
    // invalidation of its window would only copy the old picture again.
    CDlgBase* pDialog = HostDialogOf(m_hWnd, m_pParentDuiObject);
    // A dialog without a window of its own falls through to the popup and window paths below.
    if (pDialog && pDialog->GetSafeHwnd()) {
        pDialog->InvalidateRect(lpRect, bErase);
        return;
    }
    // A popup keeps its composed picture the same way.
    if (CDlgPopup* pPopup = m_hWnd ? dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(m_hWnd)) : nullptr)
        pPopup->InvalidateRect(lpRect, bErase);
    else if (m_hWnd)
        ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CControlBase::SetControlVisible(BOOL bIsVisible)
{
    // The flag is stored first, so the computed visibility passed on already includes the change.
    m_bIsVisible = bIsVisible;
    // A native window shows only while its control does, up through its parents: the
    // control's own, and those of the controls below it.
    SetControlWndVisible(IsControlVisible());
}

BOOL CControlBase::IsControlVisible()
{
    // Visible only when this flag and that of each parent control are set; the walk stops at the
    // first parent that is not a control.
    if (!m_bIsVisible)
        return FALSE;
    if (IsControlObject(m_pParentDuiObject))
        return static_cast<CControlBase*>(m_pParentDuiObject)->IsControlVisible();
    return TRUE;
}

// A control with children of its own: the children's windows follow their own visibility,
// which includes this control's. A control with a window of its own overrides this.
void CControlBase::SetControlWndVisible(BOOL /*bIsVisible*/)
{
    // The parameter is unused here: each child computes its own visibility.
    ApplyVisibilityToChildWindows();
}

void CControlBase::ApplyVisibilityToChildWindows()
{
    // An "edit" child is always passed FALSE, whatever its visibility.
    for (CControlBase* pChild : GetControls())
        pChild->SetControlWndVisible(pChild->IsClass(L"edit") ? FALSE : pChild->IsControlVisible());
}

void CControlBase::SetControlDisable(BOOL bIsDisable)
{
    m_bIsDisable = bIsDisable;
    // A disabled control's native window takes no input either, nor do those below it.
    EnableNativeWindows();
}

BOOL CControlBase::PtInRect(CPoint point)
{
    // Only the control's own flag is checked, not its parents': a hidden control contains no
    // point.
    return m_bIsVisible ? m_rc.PtInRect(point) : FALSE;
}

BOOL CControlBase::SetWindowFocus()
{
    // The lookup passes through popups; without a dialog, or a dialog without a window, nothing
    // gets the focus.
    CDlgBase* pDialog = GetParentDialog(TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return FALSE;
    ::SetFocus(pDialog->GetSafeHwnd());
    return TRUE;
}

// overridables: input. The window calls the routers with its own coordinates; each passes
// the event to the child under the mouse or to the control's own handler (CChildInputRouter).

BOOL CControlBase::OnFocus(BOOL bFocus)
{
    return CChildInputRouter(*this).Focus(bFocus);
}

BOOL CControlBase::OnMouseMove(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).MouseMove(nFlags, point);
}

BOOL CControlBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).ButtonDown(CChildInputRouter::kLeft, nFlags, point);
}

BOOL CControlBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).ButtonUp(CChildInputRouter::kLeft, nFlags, point);
}

BOOL CControlBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).DoubleClick(CChildInputRouter::kLeft, nFlags, point);
}

BOOL CControlBase::OnScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    return CChildInputRouter(*this).Wheel(TRUE, bVertical, nFlags, point, nLines);
}

BOOL CControlBase::OnMouseScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    // The wheel without a line count passes zero lines.
    return CChildInputRouter(*this).Wheel(FALSE, bVertical, nFlags, point, 0);
}

BOOL CControlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    return CChildInputRouter(*this).Key(TRUE, nChar, nRepCnt, nModifiers);
}

BOOL CControlBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    return CChildInputRouter(*this).Key(FALSE, nChar, nRepCnt, nModifiers);
}

BOOL CControlBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).ButtonDown(CChildInputRouter::kRight, nFlags, point);
}

BOOL CControlBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).ButtonUp(CChildInputRouter::kRight, nFlags, point);
}

BOOL CControlBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).DoubleClick(CChildInputRouter::kRight, nFlags, point);
}

BOOL CControlBase::OnTimer()
{
    return CChildInputRouter(*this).Timer();
}

// No scroll offset by default: the content point equals the window point.
void CControlBase::AdjustPointForScroll(CPoint* /*pPoint*/)
{
}

// By default any point responds; derived controls narrow this down.
BOOL CControlBase::OnCheckMouseResponse(UINT /*nFlags*/, CPoint /*point*/)
{
    return TRUE;
}

BOOL CControlBase::OnControlMouseMove(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlSetCursor(UINT /*nFlags*/, CPoint point)
{
    // Without the rare part there is no cursor, and the cursor is left as the window sets it.
    const HCURSOR hCursor = m_pRare ? m_pRare->hCursor : nullptr;
    if (!hCursor || !m_rc.PtInRect(point))
        return FALSE;
    ::SetCursor(hCursor);
    return TRUE;
}

BOOL CControlBase::OnControlLButtonDown(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlLButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlLButtonDblClk(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlScroll(BOOL /*bVertical*/, UINT /*nFlags*/, CPoint /*point*/, UINT /*nLines*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlMouseScroll(BOOL /*bVertical*/, UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nModifiers)
{
    // A matching shortcut acts as a press: "down" is sent and then "click", and the key counts as
    // taken.
    if (!IsShortcut(nChar, nModifiers))
        return FALSE;
    SendMessage(DuiKit::kNotifyDown, 0, 0);
    SendMessage(DuiKit::kNotifyClick, 0, 0);
    return TRUE;
}

BOOL CControlBase::OnControlKeyUp(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nModifiers*/)
{
    return FALSE;
}

BOOL CControlBase::GetEventMsgByName(LPCTSTR lpszName)
{
    // The name goes to the notifier, which sets the matching report bit; its answer is returned as
    // is.
    return CControlNotifier(*this).EnableReport(lpszName);
}

BOOL CControlBase::OnControlRButtonDown(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlRButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnControlRButtonDblClk(UINT /*nFlags*/, CPoint /*point*/)
{
    return FALSE;
}

BOOL CControlBase::OnDropFile(CPoint point, CString strFile)
{
    return CChildInputRouter(*this).DropFile(point, strFile);
}

BOOL CControlBase::OnControlTimer()
{
    return FALSE;
}

BOOL CControlBase::OnCheckMouseLeave(UINT nFlags, CPoint point)
{
    return CChildInputRouter(*this).CheckMouseLeave(nFlags, point);
}

BOOL CControlBase::IsSplitToTabs()
{
    return FALSE;
}

BOOL CControlBase::SplitToTabs(CString /*strXmlTemplate*/, CString /*strText*/)
{
    return FALSE;
}

// By default only the children act, each through its own override.
void CControlBase::HideControlWnd()
{
    for (CControlBase* pControl : GetControls())
        pControl->HideControlWnd();
}

void CControlBase::ShowControlWnd()
{
    for (CControlBase* pControl : GetControls())
        pControl->ShowControlWnd();
}

LRESULT CControlBase::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CControlNotifier(*this).HandleMessage(uID, uMsg, wParam, lParam);
}

BOOL CControlBase::OnControlChar(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*lResult*/)
{
    return FALSE;
}

// Called by CChildInputRouter::EndPress after the mouse-down flag is cleared; by default nothing
// more is done.
void CControlBase::OnControlPressEnd()
{
}

// operations: the tree

void CControlBase::AddControl(CControlBase* pControl)
{
    // A null control is ignored.
    if (!pControl)
        return;
    // Appended last, so it is drawn last and found first by the reverse walk of TopmostPressable.
    GetControls().push_back(pControl);
    // Shown at the next paint of its place, as the dialog's kept picture does not have it yet.
    if (CDlgBase* pHost = HostDialogOf(m_hWnd, m_pParentDuiObject))
        pHost->MarkDirty(pControl->GetRect());
}

CControlBase* CControlBase::GetControl(UINT uID)
{
    return m_children.Find(uID);
}

CControlBase* CControlBase::GetControl(CString strName)
{
    return m_children.Find(strName);
}

CDlgBase* CControlBase::GetParentDialog(BOOL bThroughPopup)
{
    // The walk passes controls, and popups when asked to; anything else ends it.
    CDuiObject* pHolder = DuiObjectTree::FindUp(m_pParentDuiObject, [bThroughPopup](CDuiObject* pObject) {
        if (IsControlObject(pObject))
            return false;
        return !(bThroughPopup && IsPopupObject(pObject));
    });
    return IsDialogObject(pHolder) ? static_cast<CDlgBase*>(pHolder) : nullptr;
}

IDuiHostWnd* CControlBase::GetParentPanelHost()
{
    CDuiObject* pPanel = DuiObjectTree::FindUp(m_pParentDuiObject, [](CDuiObject* pObject) {
        CDuiPanel* pPanel = dynamic_cast<CDuiPanel*>(pObject);
        // Panels without a host are passed over; the first panel that has one ends the walk.
        return pPanel && pPanel->GetPanelHost();
    });
    return pPanel ? static_cast<CDuiPanel*>(pPanel)->GetPanelHost() : nullptr;
}

HWND CControlBase::GetParentHWND()
{
    // The dialog comes first, even through popups; then the panel host; otherwise null.
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        return pDialog->GetSafeHwnd();
    IDuiHostWnd* pHost = GetParentPanelHost();
    return pHost ? pHost->GetParentHWND() : nullptr;
}

void CControlBase::ClientToScreen(CPoint* pPoint)
{
    if (!pPoint)
        return;
    // With neither a dialog nor a panel host, the point is left unchanged.
    if (CDlgBase* pDialog = GetParentDialog(TRUE)) {
        ::ClientToScreen(pDialog->GetSafeHwnd(), pPoint);
        return;
    }
    if (IDuiHostWnd* pHost = GetParentPanelHost())
        pHost->ClientToScreen(pPoint);
}

BOOL CControlBase::IsFocusControl()
{
    // Popups are not passed here, so a control inside a popup is never reported as the dialog's
    // focus control.
    CDlgBase* pDialog = GetParentDialog(FALSE);
    return (pDialog && pDialog->GetFocusControl() == this) ? TRUE : FALSE;
}

BOOL CControlBase::RemoveControl(CControlBase* pControl)
{
    const std::vector<CControlBase*>& vecControls = GetControls();
    // Only a direct child is removed; for any other control nothing changes and FALSE is returned.
    if (!pControl || std::find(vecControls.begin(), vecControls.end(), pControl) == vecControls.end())
        return FALSE;
    // The dialog must not keep a focus control or a drag of a control that is about to be
    // deleted, nor this control a current or hover child.
    CDlgBase* pDialog = GetParentDialog(TRUE);
    // Contains checks the whole subtree, so a focused grandchild also loses the focus.
    if (pDialog && pDialog->GetFocusControl() && Contains(pControl, pDialog->GetFocusControl()))
        pDialog->SetFocusControl(nullptr);
    if (pDialog && pDialog->GetDraggedControl() && Contains(pControl, pDialog->GetDraggedControl()))
        pDialog->EndDragOfLeavingControl();
    if (m_pControl && Contains(pControl, m_pControl))
        m_pControl = nullptr;
    if (m_pHoverControl && Contains(pControl, m_pHoverControl))
        m_pHoverControl = nullptr;
    // The place it leaves shows what lies under it at the next paint there.
    if (CDlgBase* pHost = HostDialogOf(m_hWnd, m_pParentDuiObject))
        pHost->MarkDirty(pControl->GetRect());
    // The dirty place is marked while the control still exists; the collection's answer is
    // returned.
    return m_children.Remove(pControl);
}

void CControlBase::RemoveDuiHandlers()
{
    // Handlers are removed from the whole subtree, this control first.
    RemoveOwnHandler();
    for (CControlBase* pControl : GetControls())
        pControl->RemoveDuiHandlers();
}

void CControlBase::TestMainThread()
{
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        pDialog->TestMainThread();
}

BOOL CControlBase::DropControlAt(CPoint point, CString strXmlTemplate, CString strText)
{
    return m_children.DropControlAt(point, strXmlTemplate, strText);
}

// operations: state

void CControlBase::RequestParentUpdate(CRect rc, BOOL bUpdate)
{
    if (m_pParentDuiObject)
        m_pParentDuiObject->OnControlUpdate(rc, bUpdate, this);
}

void CControlBase::SetVisible(BOOL bIsVisible)
{
    // Unlike SetDisable, no check for an unchanged value: repaint and keyboard placement happen
    // every time.
    SetControlVisible(bIsVisible);
    // Also when hiding: the place the control leaves is repainted.
    RequestParentUpdate(m_rc, TRUE);
    PlaceKeyboardLater();
}

void CControlBase::SetDisable(BOOL bIsDisable)
{
    // An unchanged value does nothing: no repaint and no keyboard placement.
    if (m_bIsDisable == bIsDisable)
        return;
    // SetControlDisable is overridable, so the native windows are set again below even if an
    // override skips it.
    SetControlDisable(bIsDisable);
    // Whatever the control's own disabling does, the windows below it follow.
    EnableNativeWindows();
    if (m_bIsVisible)
        RequestParentUpdate(m_rc, TRUE);
    PlaceKeyboardLater();
}

BOOL CControlBase::IsControlEnabled()
{
    // Enabled only when this control and every parent control are enabled.
    if (m_bIsDisable)
        return FALSE;
    if (IsControlObject(m_pParentDuiObject))
        return static_cast<CControlBase*>(m_pParentDuiObject)->IsControlEnabled();
    return TRUE;
}

BOOL CControlBase::IsShownAndEnabled()
{
    return IsControlVisible() && IsControlEnabled();
}

void CControlBase::EnableNativeWindows()
{
    // The native window follows the inherited state, not only this control's flag.
    if (HWND hNative = GetFocusWindow())
        ::EnableWindow(hNative, IsControlEnabled());
    for (CControlBase* pChild : GetControls())
        pChild->EnableNativeWindows();
}

// The dialog or the popup that shows the control places the keyboard by the one rule once the
// change is done, whichever path made it.
void CControlBase::PlaceKeyboardLater()
{
    // When a dialog is found but has no window, no popup is tried and nothing is placed.
    if (CDlgBase* pDialog = HostDialogOf(m_hWnd, m_pParentDuiObject)) {
        if (pDialog->GetSafeHwnd())
            pDialog->PlaceKeyboardLater();
        return;
    }
    CDlgPopup* pPopup = HostPopupOf(m_hWnd, m_pParentDuiObject);
    if (pPopup && pPopup->GetSafeHwnd())
        pPopup->PlaceKeyboardLater();
}

void CControlBase::UpdateControl(BOOL bUpdate, BOOL bForce)
{
    // bForce requests a repaint even for a hidden control's place.
    if (m_bIsVisible || bForce)
        RequestParentUpdate(m_rc, bUpdate);
}

void CControlBase::UpdateFrame(CRect rcPart)
{
    // The frame part is passed with FALSE as the update flag.
    if (m_bIsVisible)
        RequestParentUpdate(rcPart, FALSE);
}

// operations: painting

void CControlBase::Draw(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    // The whole update rectangle goes on, not only its overlap; the control draws first, then its
    // areas, then its children on top.
    if (!m_bIsVisible || !rcMeet.IntersectRect(&m_rc, &rcUpdate))
        return;
    DrawControl(dc, rcUpdate);
    for (CControlBase* pArea : GetAreas())
        pArea->Draw(dc, rcUpdate);
    DrawSubControls(dc, rcUpdate);
}

void CControlBase::ReleaseMemDC(CDC& dc, CBitmap& bitmap, HGDIOBJ& hOldBitmap)
{
    // The old bitmap is selected back in before the DC is deleted; clearing it afterwards keeps it
    // from being selected twice.
    if (dc.GetSafeHdc()) {
        if (hOldBitmap)
            ::SelectObject(dc.GetSafeHdc(), hOldBitmap);
        dc.DeleteDC();
    }
    hOldBitmap = nullptr;
    bitmap.DeleteObject();
}

BOOL CControlBase::PrepareMemDC(CDC& dc, int nWidth, int nHeight)
{
    // The flag is set even when the existing image is reused.
    m_bUpdate = TRUE;
    // Reused only at the same size. Example: 100x40 followed by 100x40 reuses it, while 100x41
    // builds it again.
    if (m_memDC.GetSafeHdc() && m_memBitmap.GetSafeHandle() && m_sizeMemDC.cx == nWidth && m_sizeMemDC.cy == nHeight)
        return TRUE;
    ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
    // A memory image that could not be made (the GDI handles or memory run out) records no
    // size: a later paint, when handles may have been freed, makes it again.
    m_sizeMemDC = CSize(0, 0);
    if (!m_memDC.CreateCompatibleDC(&dc))
        return FALSE;
    if (!m_memBitmap.CreateCompatibleBitmap(&dc, nWidth, nHeight)) {
        ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
        return FALSE;
    }
    // The bitmap that was selected before is kept so that ReleaseMemDC can restore it.
    m_hOldMemBitmap = ::SelectObject(m_memDC.GetSafeHdc(), m_memBitmap.GetSafeHandle());
    m_sizeMemDC = CSize(nWidth, nHeight);
    return TRUE;
}

// operations: tab order

CControlBase* CControlBase::GetNextTabControl(CControlBase* pCurrent)
{
    // First pass: the next tab candidate after pCurrent among the direct children.
    bool bMet = false;
    for (CControlBase* pControl : GetControls()) {
        if (pControl == pCurrent) {
            bMet = true;
            continue;
        }
        if (bMet && IsTabCandidate(pControl))
            return pControl;
    }
    // Second pass: wrap around when pCurrent was a direct child, or start here when no current
    // child was set; otherwise search inside the current child.
    const bool bHadCurrent = m_pControl != nullptr;
    for (CControlBase* pControl : GetControls()) {
        // Side effect: a control without a current child makes its first child current.
        if (!m_pControl)
            m_pControl = pControl;
        // Example: children A, B and C, all candidates, with pCurrent C; the first pass finds
        // nothing after C, so this returns A.
        if (IsTabCandidate(pControl) && (bMet || !bHadCurrent))
            return pControl;
        // Only the current child is searched further down, and it is searched for the same
        // pCurrent.
        if (pControl == m_pControl) {
            if (CControlBase* pFound = pControl->GetNextTabControl(pCurrent))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::GetPrevTabControl(CControlBase* pCurrent)
{
    // The same search as GetNextTabControl, walking the children from last to first.
    const std::vector<CControlBase*>& vecControls = GetControls();
    bool bMet = false;
    for (auto it = vecControls.rbegin(); it != vecControls.rend(); ++it) {
        if (*it == pCurrent) {
            bMet = true;
            continue;
        }
        if (bMet && IsTabCandidate(*it))
            return *it;
    }
    const bool bHadCurrent = m_pControl != nullptr;
    for (auto it = vecControls.rbegin(); it != vecControls.rend(); ++it) {
        if (!m_pControl)
            m_pControl = *it;
        if (IsTabCandidate(*it) && (bMet || !bHadCurrent))
            return *it;
        if (*it == m_pControl) {
            if (CControlBase* pFound = (*it)->GetPrevTabControl(pCurrent))
                return pFound;
        }
    }
    return nullptr;
}

// operations: the popup this control opened

CDlgPopup* CControlBase::GetDlgPopup()
{
    // Without the rare part there is no popup.
    return m_pRare ? m_pRare->popup.Get() : nullptr;
}

void CControlBase::OpenDlgPopup(CDlgPopup* pPopup, CRect rc, UINT uMessageID, BOOL bShow)
{
    // The rectangle moves from the window's client coordinates to screen coordinates; without a
    // window it stays as given.
    if (m_hWnd)
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(&rc), 2);
    // Opening a popup creates the rare part if it is missing.
    RareState().popup.Open(pPopup, CWnd::FromHandle(m_hWnd), rc, uMessageID, bShow);
}

void CControlBase::CloseDlgPopup()
{
    if (m_pRare)
        m_pRare->popup.Close();
}

// operations: notifications (the road itself is CControlNotifier's)

LRESULT CControlBase::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CControlNotifier(*this).Send(uMsg, wParam, lParam);
}

LRESULT CControlBase::CallDuiHandler(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CControlNotifier(*this).CallHandler(uMsg, wParam, lParam);
}

void CControlBase::SetControlFocus(BOOL bFocus)
{
    // Goes through the overridable OnFocus, so derived controls see the change.
    OnFocus(bFocus);
}

// tooltips

void CControlBase::SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, BOOL bControlWidth, int nTipWidth)
{
    // A panel host gets a width rather than the flag: the control's own width when bControlWidth
    // is set, otherwise nTipWidth.
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        pDialog->SetTooltip(pControl, strTooltip, rc, bControlWidth, nTipWidth);
    else if (IDuiHostWnd* pHost = GetParentPanelHost())
        pHost->SetTooltip(pControl, strTooltip, rc, bControlWidth ? m_rc.Width() : nTipWidth);
}

void CControlBase::SetTooltipCtrlID(UINT uID)
{
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        pDialog->SetTooltipCtrlID(uID);
}

UINT CControlBase::GetTooltipCtrlID()
{
    CDlgBase* pDialog = GetParentDialog(TRUE);
    // Without a dialog the answer is 0.
    return pDialog ? pDialog->GetTooltipCtrlID() : 0;
}

void CControlBase::ClearTooltip()
{
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        pDialog->ClearTooltip();
    else if (IDuiHostWnd* pHost = GetParentPanelHost())
        pHost->ClearTooltip();
}

void CControlBase::SetTipText(CString strTooltip)
{
    // Clearing a tip the control never had leaves it without the rare part.
    if (m_pRare || !strTooltip.IsEmpty())
        RareState().strTooltip = strTooltip;
}

// the rarely used part

DuiControlRareState& CControlBase::RareState()
{
    // Made on first need and kept until the control is destroyed.
    if (!m_pRare)
        m_pRare.reset(new DuiControlRareState);
    return *m_pRare;
}

const DuiPosition& CControlBase::GetMenuPosition() const
{
    static const DuiPosition kNoPosition;
    // Without the rare part, a shared empty position is returned.
    return m_pRare ? m_pRare->posMenu : kNoPosition;
}

BOOL CControlBase::IsShortcut(UINT nChar, UINT nModifiers) const
{
    // A key of 0 means no shortcut.
    if (!m_pRare || m_pRare->nShortcutKey == 0)
        return FALSE;
    // Key and modifiers must both match exactly: a shortcut set with Ctrl does not fire on
    // Ctrl+Shift.
    return (nChar == m_pRare->nShortcutKey && nModifiers == m_pRare->nShortcutFlag) ? TRUE : FALSE;
}

void CControlBase::SetControlCursor(HCURSOR hCursor)
{
    // Clearing the cursor of a control that never had one does not create the rare part.
    if (m_pRare || hCursor)
        RareState().hCursor = hCursor;
}
