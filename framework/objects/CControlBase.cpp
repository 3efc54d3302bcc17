#include "framework/objects/CControlBase.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/IDuiHostWnd.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/DuiDefines.h"
#include <algorithm>

namespace {

// Control ids: 1000, 1001 ... 20000, then 10000 again.
UINT g_uControlCounter = 1000;
const UINT kControlIdLast = 20000;
const UINT kControlIdRestart = 10000;

UINT NextControlId()
{
    const UINT uID = g_uControlCounter;
    g_uControlCounter = (g_uControlCounter >= kControlIdLast) ? kControlIdRestart : g_uControlCounter + 1;
    return uID;
}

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

// The dialog whose window shows a control with this host window and parent, if any.
CDlgBase* HostDialogOf(HWND hWnd, CDuiObject* pParent)
{
    if (hWnd)
        return dynamic_cast<CDlgBase*>(CWnd::FromHandlePermanent(hWnd));
    CDuiObject* pObject = pParent;
    while (IsControlObject(pObject))
        pObject = static_cast<CControlBase*>(pObject)->GetParent();
    return IsDialogObject(pObject) ? static_cast<CDlgBase*>(pObject) : nullptr;
}

bool IsTabCandidate(CControlBase* pControl)
{
    return pControl->IsControlVisible() && !pControl->GetDisable() && pControl->IsTabStop();
}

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

LPCTSTR CursorOfName(const CString& strName)
{
    static const struct { LPCTSTR lpszName; LPCTSTR lpszCursor; } cursors[] = {
        { L"arrow", IDC_ARROW }, { L"wait", IDC_WAIT }, { L"cross", IDC_CROSS }, { L"sizewe", IDC_SIZEWE },
        { L"sizens", IDC_SIZENS }, { L"hand", IDC_HAND }, { L"help", IDC_HELP },
    };
    for (const auto& cursor : cursors) {
        if (strName == cursor.lpszName)
            return cursor.lpszCursor;
    }
    return nullptr;
}

} // namespace

// construction

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent)
{
    m_uID = NextControlId();
    m_hWnd = hWnd;
    m_pParentDuiObject = pParent;
}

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
    m_popup.ReleaseFrom(this);
    m_pControl = nullptr;
    m_pHoverControl = nullptr;
    m_children.DeleteAll();
    ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
    ReleaseMemDC(m_memDC2, m_memBitmap2, m_hOldMemBitmap2);
}

// CDuiObject overrides

BOOL CControlBase::IsClass(LPCTSTR lpszName)
{
    return (lpszName && wcscmp(lpszName, L"control") == 0) ? TRUE : FALSE;
}

LPCTSTR CControlBase::GetClassName()
{
    return L"control";
}

HRESULT CControlBase::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"show")
        m_bIsVisible = ParseBool(strValue);
    else if (strName == L"response")
        m_bRresponse = ParseBool(strValue);
    else if (strName == L"tabstop")
        m_bTabStop = ParseBool(strValue);
    else if (strName == L"drag")
        m_bDragEnable = ParseBool(strValue);
    else if (strName == L"dropfile")
        m_bDropFileEnable = ParseBool(strValue);
    else if (strName == L"disable")
        return OnAttributeDisable(strValue, bLoading);
    else if (strName == L"pos")
        return OnAttributePosChange(strValue, bLoading);
    else if (strName == L"width")
        return OnAttributeWidth(strValue, bLoading);
    else if (strName == L"height")
        return OnAttributeHeight(strValue, bLoading);
    else if (strName == L"menupos")
        return OnAttributeMenuPos(strValue, bLoading);
    else if (strName == L"action") {
        ParseDuiString(strValue);
        m_strAction = strValue;
        return S_FALSE;
    } else if (strName == L"taskmsg")
        m_bTaskMsg = _wtoi(strValue);
    else if (strName == L"img-ecm")
        m_nImageEcm = _wtoi(strValue);
    else if (strName == L"tip") {
        ParseDuiString(strValue);
        m_strTooltip = strValue;
        return S_FALSE;
    } else if (strName == L"tip-width")
        m_nTipWidth = _wtoi(strValue);
    else if (strName == L"shortcut")
        return OnAttributeShortcut(strValue, bLoading);
    else if (strName == L"cursor")
        return OnAttributeCursor(strValue, bLoading);
    else if (strName == L"duimsg")
        return OnAttributeDuiMsg(strValue, bLoading);
    else if (strName == L"img-change") {
        m_nImgChange = _wtoi(strValue);
        return S_FALSE;
    } else if (strName == L"skin1" || strName == L"skin2") {
        ParseDuiString(strValue);
        (strName == L"skin1" ? m_strSkin1 : m_strSkin2) = strValue;
        return S_FALSE;
    } else
        return E_FAIL;
    return S_OK;
}

void CControlBase::SetRect(CRect rc)
{
    // Both the old and the new place need repainting.
    CRect rcUpdate;
    rcUpdate.UnionRect(&m_rc, &rc);
    SetControlRect(rc);
    if (m_bIsVisible && m_pParentDuiObject)
        m_pParentDuiObject->OnControlUpdate(rcUpdate, TRUE, this);
}

// attribute handlers

HRESULT CControlBase::OnAttributePosChange(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    m_strPos = strValue;
    DuiPosition pos;
    ParsePosition(strValue, pos);
    if (pos.nCount == 2 || pos.nCount == 4) {
        const CRect rc = PositionRect(pos, ReferenceRect(pos.nCount));
        // A four-item position that leaves no area keeps the control where it was.
        if (pos.nCount == 2 || (rc.right > rc.left && rc.bottom > rc.top))
            SetRect(rc);
    }
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeWidth(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nWidth = _wtoi(strValue);
    DuiDpiScale(nWidth);
    m_nWidth = nWidth;
    CRect rc = m_rc;
    rc.right = rc.left + m_nWidth;
    SetRect(rc);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeHeight(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nHeight = _wtoi(strValue);
    DuiDpiScale(nHeight);
    m_nHeight = nHeight;
    CRect rc = m_rc;
    rc.bottom = rc.top + m_nHeight;
    SetRect(rc);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeMenuPos(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    ParsePosition(strValue, m_posMenu);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeDisable(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    SetControlDisable(ParseBool(strValue));
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeShortcut(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    ParseKeyCode(strValue, m_nShortcutKey, m_nShortcutFlag);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeCursor(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // System cursors are shared: they are never destroyed.
    if (LPCTSTR lpszCursor = CursorOfName(strValue))
        m_hCursor = ::LoadCursorW(nullptr, lpszCursor);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::OnAttributeDuiMsg(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nStart = 0;
    for (CString strName = strValue.Tokenize(L"|", nStart); nStart >= 0; strName = strValue.Tokenize(L"|", nStart))
        GetEventMsgByName(strName);
    return LoadingResult(bLoading);
}

// geometry

CRect CControlBase::ReferenceRect(int nItems) const
{
    if (!m_pParentDuiObject)
        return CRect();
    if (nItems == 4) {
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
    SetRect(PositionRect(pos, rcParent));
    return TRUE;
}

void CControlBase::OnPositionChange()
{
    if (!m_strPos.IsEmpty())
        OnAttributePosChange(m_strPos, FALSE);
    for (CControlBase* pControl : m_vecControl)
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
    m_children.SetHWND(hWnd);
}

void CControlBase::DrawControl(CDC& /*dc*/, CRect /*rcUpdate*/)
{
}

BOOL CControlBase::DrawSubControls(CDC& dc, CRect rcUpdate)
{
    for (CControlBase* pControl : m_vecControl) {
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
    m_bUpdate = bUpdate;
    for (CControlBase* pControl : m_vecControl)
        pControl->SetUpdate(bUpdate, clr);
}

void CControlBase::SetControlRect(CRect rc)
{
    m_rc = rc;
}

void CControlBase::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    // A dialog keeps its composed picture, so it must hear of the change itself: a bare
    // invalidation of its window would only copy the old picture again.
    CDlgBase* pDialog = HostDialogOf(m_hWnd, m_pParentDuiObject);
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
    m_bIsVisible = bIsVisible;
}

BOOL CControlBase::IsControlVisible()
{
    if (!m_bIsVisible)
        return FALSE;
    if (IsControlObject(m_pParentDuiObject))
        return static_cast<CControlBase*>(m_pParentDuiObject)->IsControlVisible();
    return TRUE;
}

void CControlBase::SetControlWndVisible(BOOL /*bIsVisible*/)
{
}

void CControlBase::SetControlDisable(BOOL bIsDisable)
{
    m_bIsDisable = bIsDisable;
}

BOOL CControlBase::PtInRect(CPoint point)
{
    return m_bIsVisible ? m_rc.PtInRect(point) : FALSE;
}

BOOL CControlBase::SetWindowFocus()
{
    CDlgBase* pDialog = GetParentDialog(TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return FALSE;
    ::SetFocus(pDialog->GetSafeHwnd());
    return TRUE;
}














BOOL CControlBase::OnTimer()
{
    BOOL bTaken = OnControlTimer();
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->OnTimer())
            bTaken = TRUE;
    }
    return bTaken;
}

void CControlBase::AdjustPointForScroll(CPoint* /*pPoint*/)
{
}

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
    if (!m_hCursor || !m_rc.PtInRect(point))
        return FALSE;
    ::SetCursor(m_hCursor);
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
    if (m_nShortcutKey == 0 || nChar != m_nShortcutKey || nModifiers != m_nShortcutFlag)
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
    const struct { LPCTSTR lpszName; BOOL CControlBase::*pFlag; } events[] = {
        { L"mousemove", &CControlBase::m_bDuiMsgMouseMove }, { L"mouseldown", &CControlBase::m_bDuiMsgMouseLDown },
        { L"mouselup", &CControlBase::m_bDuiMsgMouseLUp }, { L"mouseldblclk", &CControlBase::m_bDuiMsgMouseLDblClk },
        { L"mouserdown", &CControlBase::m_bDuiMsgMouseRDown }, { L"mouserup", &CControlBase::m_bDuiMsgMouseRUp },
        { L"mouserdblclk", &CControlBase::m_bDuiMsgMouseRDblClk }, { L"keydown", &CControlBase::m_bDuiMsgKeyDown },
        { L"keyup", &CControlBase::m_bDuiMsgKeyUp }, { L"focuschange", &CControlBase::m_bDuiMsgFocusChange },
        { L"controldrag", &CControlBase::m_bDuiMsgControlDrag },
    };
    if (!lpszName)
        return FALSE;
    for (const auto& event : events) {
        if (wcscmp(lpszName, event.lpszName) == 0) {
            this->*event.pFlag = TRUE;
            return TRUE;
        }
    }
    return FALSE;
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


BOOL CControlBase::OnControlTimer()
{
    return FALSE;
}


BOOL CControlBase::IsSplitToTabs()
{
    return FALSE;
}

BOOL CControlBase::SplitToTabs(CString /*strXmlTemplate*/, CString /*strText*/)
{
    return FALSE;
}

void CControlBase::HideControlWnd()
{
    for (CControlBase* pControl : m_vecControl)
        pControl->HideControlWnd();
}

void CControlBase::ShowControlWnd()
{
    for (CControlBase* pControl : m_vecControl)
        pControl->ShowControlWnd();
}


// operations: the tree

void CControlBase::AddControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    m_vecControl.push_back(pControl);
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
    CDuiObject* pObject = m_pParentDuiObject;
    while (pObject) {
        if (IsDialogObject(pObject))
            return static_cast<CDlgBase*>(pObject);
        if (IsPopupObject(pObject)) {
            if (!bThroughPopup)
                return nullptr;
            pObject = static_cast<CDlgPopup*>(pObject)->GetParentObject();
            continue;
        }
        if (!IsControlObject(pObject))
            return nullptr;
        pObject = static_cast<CControlBase*>(pObject)->GetParent();
    }
    return nullptr;
}

IDuiHostWnd* CControlBase::GetParentPanelHost()
{
    CDuiObject* pObject = m_pParentDuiObject;
    while (pObject) {
        if (IsDialogObject(pObject)) {
            pObject = static_cast<CDlgBase*>(pObject)->GetParentObject();
            continue;
        }
        if (IsPopupObject(pObject)) {
            pObject = static_cast<CDlgPopup*>(pObject)->GetParentObject();
            continue;
        }
        if (!IsControlObject(pObject))
            return nullptr;
        if (CDuiPanel* pPanel = dynamic_cast<CDuiPanel*>(pObject)) {
            if (pPanel->GetPanelHost())
                return pPanel->GetPanelHost();
        }
        pObject = static_cast<CControlBase*>(pObject)->GetParent();
    }
    return nullptr;
}

HWND CControlBase::GetParentHWND()
{
    if (CDlgBase* pDialog = GetParentDialog(TRUE))
        return pDialog->GetSafeHwnd();
    IDuiHostWnd* pHost = GetParentPanelHost();
    return pHost ? pHost->GetParentHWND() : nullptr;
}

void CControlBase::ClientToScreen(CPoint* pPoint)
{
    if (!pPoint)
        return;
    if (CDlgBase* pDialog = GetParentDialog(TRUE)) {
        ::ClientToScreen(pDialog->GetSafeHwnd(), pPoint);
        return;
    }
    if (IDuiHostWnd* pHost = GetParentPanelHost())
        pHost->ClientToScreen(pPoint);
}

BOOL CControlBase::IsFocusControl()
{
    CDlgBase* pDialog = GetParentDialog(FALSE);
    return (pDialog && pDialog->GetFocusControl() == this) ? TRUE : FALSE;
}

BOOL CControlBase::RemoveControl(CControlBase* pControl)
{
    if (!pControl || std::find(m_vecControl.begin(), m_vecControl.end(), pControl) == m_vecControl.end())
        return FALSE;
    // The dialog must not keep a focus control that is about to be deleted, nor this
    // control a current or hover child.
    CDlgBase* pDialog = GetParentDialog(TRUE);
    if (pDialog && pDialog->GetFocusControl() && Contains(pControl, pDialog->GetFocusControl()))
        pDialog->SetFocusControl(nullptr);
    if (m_pControl && Contains(pControl, m_pControl))
        m_pControl = nullptr;
    if (m_pHoverControl && Contains(pControl, m_pHoverControl))
        m_pHoverControl = nullptr;
    // The place it leaves shows what lies under it at the next paint there.
    if (CDlgBase* pHost = HostDialogOf(m_hWnd, m_pParentDuiObject))
        pHost->MarkDirty(pControl->GetRect());
    return m_children.Remove(pControl);
}

void CControlBase::RemoveDuiHandlers()
{
    if (m_pDuiHandler) {
        CDuiHandler* pHandler = m_pDuiHandler;
        m_pDuiHandler = nullptr;
        DuiSystem::Instance()->RemoveDuiHandler(pHandler);
    }
    for (CControlBase* pControl : m_vecControl)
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
    SetControlVisible(bIsVisible);
    // Also when hiding: the place the control leaves is repainted.
    RequestParentUpdate(m_rc, TRUE);
}

void CControlBase::SetDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    SetControlDisable(bIsDisable);
    if (m_bIsVisible)
        RequestParentUpdate(m_rc, TRUE);
}

void CControlBase::UpdateControl(BOOL bUpdate, BOOL bForce)
{
    if (m_bIsVisible || bForce)
        RequestParentUpdate(m_rc, bUpdate);
}

// operations: painting

void CControlBase::Draw(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    if (!m_bIsVisible || !rcMeet.IntersectRect(&m_rc, &rcUpdate))
        return;
    DrawControl(dc, rcUpdate);
    for (CControlBase* pArea : m_vecArea)
        pArea->Draw(dc, rcUpdate);
    DrawSubControls(dc, rcUpdate);
}

void CControlBase::ReleaseMemDC(CDC& dc, CBitmap& bitmap, HGDIOBJ& hOldBitmap)
{
    if (dc.GetSafeHdc()) {
        if (hOldBitmap)
            ::SelectObject(dc.GetSafeHdc(), hOldBitmap);
        dc.DeleteDC();
    }
    hOldBitmap = nullptr;
    bitmap.DeleteObject();
}

void CControlBase::PrepareMemDC(CDC& dc, int nWidth, int nHeight)
{
    m_bUpdate = TRUE;
    if (m_memDC.GetSafeHdc() && m_sizeMemDC.cx == nWidth && m_sizeMemDC.cy == nHeight)
        return;
    m_sizeMemDC = CSize(nWidth, nHeight);
    ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
    if (!m_memDC.CreateCompatibleDC(&dc))
        return;
    if (m_memBitmap.CreateCompatibleBitmap(&dc, nWidth, nHeight))
        m_hOldMemBitmap = ::SelectObject(m_memDC.GetSafeHdc(), m_memBitmap.GetSafeHandle());
}

// operations: tab order

CControlBase* CControlBase::GetNextTabControl(CControlBase* pCurrent)
{
    bool bMet = false;
    for (CControlBase* pControl : m_vecControl) {
        if (pControl == pCurrent) {
            bMet = true;
            continue;
        }
        if (bMet && IsTabCandidate(pControl))
            return pControl;
    }
    const bool bHadCurrent = m_pControl != nullptr;
    for (CControlBase* pControl : m_vecControl) {
        if (!m_pControl)
            m_pControl = pControl;
        if (IsTabCandidate(pControl) && (bMet || !bHadCurrent))
            return pControl;
        if (pControl == m_pControl) {
            if (CControlBase* pFound = pControl->GetNextTabControl(pCurrent))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::GetPrevTabControl(CControlBase* pCurrent)
{
    bool bMet = false;
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        if (*it == pCurrent) {
            bMet = true;
            continue;
        }
        if (bMet && IsTabCandidate(*it))
            return *it;
    }
    const bool bHadCurrent = m_pControl != nullptr;
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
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
    return m_popup.Get();
}

void CControlBase::OpenDlgPopup(CDlgPopup* pPopup, CRect rc, UINT uMessageID, BOOL bShow)
{
    if (m_hWnd)
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(&rc), 2);
    m_popup.Open(pPopup, CWnd::FromHandle(m_hWnd), rc, uMessageID, bShow);
}

void CControlBase::CloseDlgPopup()
{
    m_popup.Close();
}

// operations: notifications

LRESULT CControlBase::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!m_pParentDuiObject)
        return 0;
    return m_pParentDuiObject->OnMessage(m_uID, uMsg, wParam, lParam);
}

LRESULT CControlBase::CallDuiHandler(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pDuiHandler)
        return m_pDuiHandler->OnDuiMessage(m_uID, m_strName, uMsg, wParam, lParam);
    CDuiObject* pObject = m_pParentDuiObject;
    while (pObject) {
        if (CDuiHandler* pHandler = pObject->GetDuiHandler())
            return pHandler->OnDuiMessage(m_uID, m_strName, uMsg, wParam, lParam);
        if (IsDialogObject(pObject))
            pObject = static_cast<CDlgBase*>(pObject)->GetParentObject();
        else if (IsPopupObject(pObject))
            pObject = static_cast<CDlgPopup*>(pObject)->GetParentObject();
        else if (IsControlObject(pObject))
            pObject = static_cast<CControlBase*>(pObject)->GetParent();
        else
            break;
    }
    DuiSystem::Instance()->CallDuiHandler(m_uID, m_strName, uMsg, wParam, lParam);
    return 0;
}

void CControlBase::SetControlFocus(BOOL bFocus)
{
    OnFocus(bFocus);
}

// overridables: input. The window calls the routers with its own coordinates; each router
// passes the event to the child under the mouse or to the control's own handler, unless the
// control is hidden or does not take the mouse.

namespace {

// A windowless tree without a host window still routes; a host window that is gone does not.
bool WindowAlive(CControlBase* pControl)
{
    HWND hWnd = pControl->GetHWND();
    return !hWnd || ::IsWindow(hWnd);
}

bool TakesPress(CControlBase* pChild, CPoint point)
{
    return pChild->PtInRect(point) && pChild->IsControlVisible() && !pChild->GetDisable() && pChild->IsResponse();
}

} // namespace

// The scroll bars of a scrolling container lie outside its scrolled content: they get the
// point as it came; everything else gets the point in content coordinates.
CPoint CControlBase::ChildPoint(CControlBase* pChild, CPoint point, CPoint ptAdjusted, BOOL bVerticalBarOnly)
{
    const UINT uID = pChild->GetID();
    if (uID == DuiKit::kIdScrollVertical || (!bVerticalBarOnly && uID == DuiKit::kIdScrollHorizontal))
        return point;
    return ptAdjusted;
}

BOOL CControlBase::IsInputGated()
{
    return !m_bIsVisible || !m_bRresponse;
}

BOOL CControlBase::OnFocus(BOOL bFocus)
{
    if (m_bDuiMsgFocusChange)
        SendMessage(DuiKit::kNotifyFocus, bFocus, 0);
    if (!bFocus) {
        for (CControlBase* pControl : m_vecControl)
            pControl->OnFocus(FALSE);
    }
    return FALSE;
}

BOOL CControlBase::OnMouseMove(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);

    if (m_pControl && WindowAlive(m_pControl)) {
        const CPoint ptChild = ChildPoint(m_pControl, point, pt, FALSE);
        if ((m_pControl->PtInRect(ptChild) && m_pControl->OnCheckMouseResponse(nFlags, ptChild)) || m_bMouseDown)
            return m_pControl->OnMouseMove(nFlags, ptChild);
    }
    m_pControl = nullptr;

    if (!m_strTooltip.IsEmpty() && m_rc.PtInRect(point) && OnCheckMouseResponse(nFlags, pt)
        && GetTooltipCtrlID() != m_uID) {
        SetTooltip(this, m_strTooltip, m_rc, FALSE, m_nTipWidth);
        SetTooltipCtrlID(m_uID);
    }
    OnControlSetCursor(nFlags, pt);
    BOOL bResult = OnControlMouseMove(nFlags, pt);

    if (m_bDragEnable && m_bMouseDown && m_pParentDuiObject && m_pParentDuiObject->GetRect().PtInRect(point))
        DragBy(pt);

    if (m_bDuiMsgMouseMove) {
        if (!m_rc.PtInRect(point)) {
            if (m_nMouseOutside == 0) {
                m_nMouseOutside = 1;
                SendMessage(DuiKit::kNotifyMouseLeave, nFlags, reinterpret_cast<LPARAM>(&pt));
            }
        } else {
            m_nMouseOutside = 0;
            SendMessage(DuiKit::kNotifyMouseMove, nFlags, reinterpret_cast<LPARAM>(&pt));
        }
    }

    if (!m_bMouseDown) {
        for (CControlBase* pChild : m_vecControl) {
            const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
            if (pChild->OnMouseMove(nFlags, ptChild) && pChild->PtInRect(ptChild)) {
                m_pControl = pChild;
                bResult = TRUE;
            }
        }
    }
    return bResult;
}

void CControlBase::DragBy(CPoint point)
{
    CPoint offset(point.x - m_ptLastMouseDown.x, point.y - m_ptLastMouseDown.y);
    CRect rc = m_rc;
    rc.OffsetRect(offset);
    SetRect(rc);
    m_ptLastMouseDown = point;
    if (m_bDuiMsgControlDrag)
        SendMessage(DuiKit::kNotifyDrag, reinterpret_cast<WPARAM>(&offset), reinterpret_cast<LPARAM>(&point));
    if (m_bIsVisible)
        RequestParentUpdate(m_rc, TRUE);
}

BOOL CControlBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    m_bMouseDown = m_rc.PtInRect(point);
    if (m_bMouseDown)
        m_ptLastMouseDown = pt;
    FindPressedChild(point, pt);
    if (m_pControl)
        return m_pControl->OnLButtonDown(nFlags, ChildPoint(m_pControl, point, pt, FALSE)) > 0;
    if (CDlgBase* pDialog = GetParentDialog(FALSE))
        pDialog->SetFocusControl(this);
    if (m_bDuiMsgMouseLDown && m_rc.PtInRect(point))
        SendMessage(DuiKit::kNotifyLButtonDown, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlLButtonDown(nFlags, pt);
}

void CControlBase::FindPressedChild(CPoint point, CPoint ptAdjusted)
{
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        if (TakesPress(*it, ChildPoint(*it, point, ptAdjusted, FALSE))) {
            m_pControl = *it;
            return;
        }
    }
}

BOOL CControlBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    m_bMouseDown = FALSE;
    if (m_pControl)
        return m_pControl->OnLButtonUp(nFlags, ChildPoint(m_pControl, point, pt, FALSE)) > 0;
    if (m_bDuiMsgMouseLUp)
        SendMessage(DuiKit::kNotifyLButtonUp, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlLButtonUp(nFlags, pt);
}

BOOL CControlBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    m_bMouseDown = FALSE;
    if (m_pControl) {
        CControlBase* pChild = m_pControl;
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        BOOL bTaken = pChild->OnLButtonDblClk(nFlags, ptChild);
        if (!bTaken && !pChild->m_bDblClk)
            bTaken = pChild->OnLButtonDown(nFlags, ptChild);
        return bTaken;
    }
    if (!m_bDblClk)
        return OnControlLButtonDown(nFlags, pt);
    if (m_bDuiMsgMouseLDblClk && m_rc.PtInRect(point))
        SendMessage(DuiKit::kNotifyDblClick, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlLButtonDblClk(nFlags, pt);
}

BOOL CControlBase::OnScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    if (m_pControl) {
        const CPoint ptChild = ChildPoint(m_pControl, point, pt, FALSE);
        if (m_pControl->PtInRect(ptChild) && m_pControl->OnCheckMouseResponse(nFlags, ptChild)
            && m_pControl->OnScroll(bVertical, nFlags, ptChild, nLines))
            return TRUE;
    }
    if (!m_rc.PtInRect(point))
        return FALSE;
    if (OnControlScroll(bVertical, nFlags, pt, nLines))
        return TRUE;
    for (CControlBase* pChild : m_vecControl) {
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        if (pChild->PtInRect(ptChild) && pChild->OnScroll(bVertical, nFlags, ptChild, nLines))
            return TRUE;
    }
    return FALSE;
}

BOOL CControlBase::OnMouseScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    if (m_pControl) {
        const CPoint ptChild = ChildPoint(m_pControl, point, pt, FALSE);
        if (m_pControl->PtInRect(ptChild) && m_pControl->OnCheckMouseResponse(nFlags, ptChild)
            && m_pControl->OnMouseScroll(bVertical, nFlags, ptChild))
            return TRUE;
    }
    if (!m_rc.PtInRect(point))
        return FALSE;
    if (OnControlMouseScroll(bVertical, nFlags, pt))
        return TRUE;
    for (CControlBase* pChild : m_vecControl) {
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        if (pChild->PtInRect(ptChild) && pChild->OnMouseScroll(bVertical, nFlags, ptChild))
            return TRUE;
    }
    return FALSE;
}

BOOL CControlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    if (IsInputGated())
        return FALSE;
    if (m_pControl && m_pControl->OnKeyDown(nChar, nRepCnt, nModifiers))
        return TRUE;
    BOOL bTaken = OnControlKeyDown(nChar, nRepCnt, nModifiers);
    for (size_t i = 0; !bTaken && i < m_vecControl.size(); ++i)
        bTaken = m_vecControl[i]->OnKeyDown(nChar, nRepCnt, nModifiers);
    if (m_bDuiMsgKeyDown) {
        SendMessage(DuiKit::kNotifyKeyDown, nChar, nModifiers);
        return TRUE;
    }
    return bTaken;
}

BOOL CControlBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    if (IsInputGated())
        return FALSE;
    if (m_pControl && m_pControl->OnKeyUp(nChar, nRepCnt, nModifiers))
        return TRUE;
    BOOL bTaken = OnControlKeyUp(nChar, nRepCnt, nModifiers);
    for (size_t i = 0; !bTaken && i < m_vecControl.size(); ++i)
        bTaken = m_vecControl[i]->OnKeyUp(nChar, nRepCnt, nModifiers);
    if (m_bDuiMsgKeyUp)
        SendMessage(DuiKit::kNotifyKeyUp, nChar, nModifiers);
    return bTaken;
}

BOOL CControlBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    m_bMouseDown = FALSE;
    FindPressedChild(point, pt);
    if (m_pControl)
        return m_pControl->OnRButtonDown(nFlags, ChildPoint(m_pControl, point, pt, FALSE)) > 0;
    if (m_bDuiMsgMouseRDown && m_rc.PtInRect(point))
        SendMessage(DuiKit::kNotifyRButtonDown, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlRButtonDown(nFlags, pt);
}

BOOL CControlBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    if (m_pControl)
        return m_pControl->OnRButtonUp(nFlags, ChildPoint(m_pControl, point, pt, TRUE)) > 0;
    if (m_bDuiMsgMouseRUp)
        SendMessage(DuiKit::kNotifyRButtonUp, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlRButtonUp(nFlags, pt);
}

BOOL CControlBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    CPoint pt = point;
    AdjustPointForScroll(&pt);
    m_bMouseDown = FALSE;
    if (m_pControl) {
        CControlBase* pChild = m_pControl;
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        BOOL bTaken = pChild->OnRButtonDblClk(nFlags, ptChild);
        if (!bTaken && !pChild->m_bDblClk)
            bTaken = pChild->OnRButtonDown(nFlags, ptChild);
        return bTaken;
    }
    if (!m_bDblClk)
        return OnControlRButtonDown(nFlags, pt);
    if (m_bDuiMsgMouseRDblClk && m_rc.PtInRect(point))
        SendMessage(DuiKit::kNotifyRDblClick, nFlags, reinterpret_cast<LPARAM>(&pt));
    return OnControlRButtonDblClk(nFlags, pt);
}

BOOL CControlBase::OnCheckMouseLeave(UINT nFlags, CPoint point)
{
    if (IsInputGated())
        return FALSE;
    const BOOL bHadHover = m_pHoverControl != nullptr;
    if (m_pHoverControl && WindowAlive(m_pHoverControl)) {
        m_pHoverControl->OnCheckMouseLeave(nFlags, point);
        if (m_pHoverControl->PtInRect(point))
            return TRUE;
    }
    m_pHoverControl = nullptr;
    for (CControlBase* pChild : m_vecControl) {
        if (pChild->PtInRect(point)) {
            pChild->OnCheckMouseLeave(nFlags, point);
            m_pHoverControl = pChild;
        }
    }
    return (m_pHoverControl || bHadHover || !m_vecControl.empty()) ? TRUE : FALSE;
}

BOOL CControlBase::OnDropFile(CPoint point, CString strFile)
{
    if (IsInputGated())
        return FALSE;
    if (m_pControl && m_pControl->PtInRect(point))
        return m_pControl->OnDropFile(point, strFile);
    if (!m_rc.PtInRect(point) || !m_bDropFileEnable)
        return FALSE;
    SendMessage(DuiKit::kNotifyDropFile, reinterpret_cast<WPARAM>(&point),
        reinterpret_cast<LPARAM>(strFile.GetString()));
    return TRUE;
}

// A control's message: its action string runs, a reserved button ends its dialog, anything
// else goes to the nearest handler.
LRESULT CControlBase::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_bTaskMsg != 0) {
        DuiSystem::Instance()->AddDuiActionTask(uID, uMsg, wParam, lParam, m_strName, m_strAction,
            GetParentDialog(TRUE));
        return 0;
    }
    if (RunAction(uMsg))
        return 0;
    static const struct { UINT uID; LPCTSTR lpszName; WPARAM nCode; } reserved[] = {
        { DuiKit::kIdButtonOK, L"button.ok", DuiKit::kEndOK },
        { DuiKit::kIdButtonCancel, L"button.cancel", DuiKit::kEndCancel },
        { DuiKit::kIdButtonYes, L"button.yes", DuiKit::kEndYes },
        { DuiKit::kIdButtonNo, L"button.no", DuiKit::kEndNo },
    };
    for (const auto& button : reserved) {
        if (!IsThisObject(button.uID, button.lpszName))
            continue;
        CDlgBase* pDialog = GetParentDialog(TRUE);
        if (uMsg == DuiKit::kNotifyClick && pDialog && pDialog->GetSafeHwnd())
            pDialog->PostMessage(DuiKit::kMsgEndDialog, button.nCode, 0);
        return 0;
    }
    return CallDuiHandler(uMsg, wParam, lParam);
}

// The action string, read by the interpreter that queued actions use as well.
BOOL CControlBase::RunAction(UINT uMsg)
{
    return CDuiActionRunner::Run(m_strAction, uMsg, GetParentDialog(TRUE), this);
}

// tooltips

void CControlBase::SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, BOOL bControlWidth, int nTipWidth)
{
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
    m_strTooltip = strTooltip;
}
