#include "framework/windows/CDlgPopup.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/AfxMsgMap.h"
#include "platform/CBitmap.h"
#include "platform/CClientDC.h"
#include "platform/CPaintDC.h"
#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CDlgPopup, CWnd)

BEGIN_MESSAGE_MAP(CDlgPopup, CWnd)
    ON_WM_CREATE()
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_WM_NCACTIVATE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

const UINT kAnimationPeriod = 30;
const UINT kCloseButtonID = 902;
const WCHAR kCloseButtonName[] = L"button.close";
const WCHAR kSkinPrefix[] = L"skin:";
const COLORREF kBorderColour = RGB(0, 147, 209);
const COLORREF kFillColour = RGB(255, 255, 255);
const int kModeImage = 0;
const int kModeFrame = 1;
const int kModeMid = 2;

HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? S_FALSE : S_OK;
}

void DeleteAll(std::vector<CControlBase*>& controls)
{
    std::vector<CControlBase*> owned;
    owned.swap(controls);
    for (CControlBase* pControl : owned)
        delete pControl;
}

CControlBase* FindIn(const std::vector<CControlBase*>& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
        if (CControlBase* pFound = pControl->GetControl(uID))
            return pFound;
    }
    return nullptr;
}

CControlBase* FindIn(const std::vector<CControlBase*>& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
        if (CControlBase* pFound = pControl->GetControl(strName))
            return pFound;
    }
    return nullptr;
}

} // namespace

// construction

CDlgPopup::CDlgPopup() = default;

CDlgPopup::~CDlgPopup()
{
    *m_spAlive = false;
    m_bDeleting = TRUE;
    KillAllTimers();
    // Deleted while its window lives (by an owner, not by the window): the window goes
    // first, and PostNcDestroy then knows not to delete the object a second time.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    m_pControl = nullptr;
    m_pFocusControl = nullptr;
    DeleteAll(m_vecControl);
    DeleteAll(m_vecArea);
    delete m_pImage;
}

BOOL CDlgPopup::IsLivePopup(const CDlgPopup* pPopup, HWND hWnd)
{
    if (!pPopup || !hWnd || !::IsWindow(hWnd))
        return FALSE;
    // Only the live object of the window is looked at, never the remembered pointer.
    return dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hWnd)) == pPopup ? TRUE : FALSE;
}

// operations

BOOL CDlgPopup::LoadXmlFile(CString strFileName)
{
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strFileName))
        return FALSE;
    m_strXmlFile = strFileName;
    DuiXmlRef root = xmlDoc.child(L"popup");
    return root ? Load(root, TRUE) : FALSE;
}

CControlBase* CDlgPopup::CreateControlByName(LPCTSTR lpszName)
{
    return DuiSystem::CreateControlByName(lpszName, m_hWnd, this);
}

BOOL CDlgPopup::Create(CWnd* pParent, CRect rc, UINT uMessageID)
{
    if (m_hWnd)
        return FALSE;
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!lpszClass)
        return FALSE;
    m_uMessageID = uMessageID;
    m_nLeft = rc.left;
    m_nTop = rc.top;
    if (m_nWidth == 0 || m_nHeight == 0) {
        m_nWidth = rc.Width();
        m_nHeight = rc.Height();
    }
    DuiDpiScaleSize(m_nWidth, m_nHeight);
    const DWORD dwExStyle = WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0);
    HWND hWndOwner = pParent ? pParent->GetSafeHwnd() : nullptr;
    // A window whose creation fails part way deletes the object with it.
    const std::shared_ptr<bool> alive = m_spAlive;
    const BOOL bCreated = CreateEx(dwExStyle, lpszClass, L"", WS_POPUP, m_nLeft, m_nTop, m_nWidth, m_nHeight,
        hWndOwner, nullptr);
    if (!*alive)
        return FALSE;
    return (bCreated && ::IsWindow(m_hWnd)) ? TRUE : FALSE;
}

void CDlgPopup::CloseWindow()
{
    if (m_hWnd)
        PostMessage(WM_CLOSE, 0, 0);
    m_bInit = FALSE;
}

CControlBase* CDlgPopup::GetControl(UINT uID)
{
    if (CControlBase* pControl = FindIn(m_vecControl, uID))
        return pControl;
    return FindIn(m_vecArea, uID);
}

CControlBase* CDlgPopup::GetControlByName(CString strName)
{
    if (CControlBase* pControl = FindIn(m_vecControl, strName))
        return pControl;
    return FindIn(m_vecArea, strName);
}

BOOL CDlgPopup::SendParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hWndOwner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
    if (!hWndOwner)
        return FALSE;
    ::SendMessageW(hWndOwner, uMsg, wParam, lParam);
    return TRUE;
}

BOOL CDlgPopup::PostParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hWndOwner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
    if (!hWndOwner)
        return FALSE;
    return ::PostMessageW(hWndOwner, uMsg, wParam, lParam);
}

LRESULT CDlgPopup::SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDuiObject* pOwner = GetParentObject();
    if (!pOwner)
        return 0;
    if (pOwner->IsClass(L"dlg"))
        return static_cast<CDlgBase*>(pOwner)->DispatchControlMessage(m_uID, uMsg, wParam, lParam);
    if (pOwner->IsClass(L"popup"))
        return static_cast<CDlgPopup*>(pOwner)->OnControlMessage(m_uID, uMsg, wParam, lParam);
    if (pOwner->IsClass(L"control"))
        return static_cast<CControlBase*>(pOwner)->OnControlMessage(m_uID, uMsg, wParam, lParam);
    return 0;
}

// MFC overrides

void CDlgPopup::PostNcDestroy()
{
    // The popup belongs to its window: whoever opened it has only the window to close.
    if (!m_bDeleting)
        delete this;
}

// CTimer overrides

void CDlgPopup::OnTimer(UINT uTimerID)
{
    if (uTimerID != m_uTimerAnimation)
        return;
    // Areas have no animation.
    const std::shared_ptr<bool> alive = m_spAlive;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        pControl->OnTimer();
        if (!*alive)
            return;
    }
}

// CDuiObject overrides

BOOL CDlgPopup::IsClass(LPCTSTR lpszName)
{
    return (lpszName && wcscmp(lpszName, L"popup") == 0) ? TRUE : FALSE;
}

LPCTSTR CDlgPopup::GetClassName()
{
    return L"popup";
}

LRESULT CDlgPopup::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CControlBase* pControl = GetControl(uID);
    if (!pControl)
        return 0;
    if (pControl->IsThisObject(kCloseButtonID, kCloseButtonName)) {
        CloseWindow();
        return 0;
    }
    OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDlgPopup::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, 0);
    if (!m_bInit)
        return 0;
    // Controls after this one that overlap the place are drawn over it: they render anew.
    CRect rcInvalid = rcUpdate;
    bool bAfter = false;
    for (CControlBase* pOther : m_vecControl) {
        if (pOther == pControl) {
            bAfter = true;
            continue;
        }
        if (!bAfter || !pOther->IsControlVisible())
            continue;
        const CRect rcOther = pOther->GetRect();
        CRect rcMeet;
        if (!rcMeet.IntersectRect(&rcOther, &rcUpdate))
            continue;
        pOther->SetUpdate(FALSE, 0);
        rcInvalid.UnionRect(&rcInvalid, &rcOther);
    }
    if (m_hWnd)
        InvalidateRect(&rcInvalid, TRUE);
    return 0;
}

HRESULT CDlgPopup::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"bkmode")
        return OnAttributeBkMode(strValue, bLoading);
    if (strName == L"bkimg")
        return OnAttributeBkImage(strValue, bLoading);
    if (strName == L"bkalpha") {
        m_nBackAlpha = ::StrToIntW(strValue);
        return S_OK;
    }
    if (strName == L"translucent") {
        m_nTranslucent = static_cast<BYTE>(std::min(std::max(::StrToIntW(strValue), 0), 255));
        return S_OK;
    }
    if (strName == L"img-ecm") {
        m_nImageEcm = ::StrToIntW(strValue);
        return S_OK;
    }
    if (strName == L"width")
        m_nWidth = ::StrToIntW(strValue);
    else if (strName == L"height")
        m_nHeight = ::StrToIntW(strValue);
    else if (strName == L"framesize")
        m_nFrameSize = ::StrToIntW(strValue);
    else if (strName == L"width-lt")
        m_nFrameWLT = ::StrToIntW(strValue);
    else if (strName == L"height-lt")
        m_nFrameHLT = ::StrToIntW(strValue);
    else if (strName == L"width-rb")
        m_nFrameWRB = ::StrToIntW(strValue);
    else if (strName == L"height-rb")
        m_nFrameHRB = ::StrToIntW(strValue);
    else if (strName == L"autoclose")
        m_bAutoClose = ::StrToIntW(strValue);
    else if (strName == L"topmost")
        m_bTopMost = ::StrToIntW(strValue);
    else
        return E_FAIL;
    return S_FALSE;
}

HRESULT CDlgPopup::OnAttributeBkMode(const CString& strValue, BOOL bLoading)
{
    int nMode = -1;
    if (strValue == L"image")
        nMode = kModeImage;
    else if (strValue == L"frame")
        nMode = kModeFrame;
    else if (strValue == L"mid")
        nMode = kModeMid;
    if (nMode < 0)
        return E_FAIL;
    ApplyBkMode(nMode);
    return LoadingResult(bLoading);
}

HRESULT CDlgPopup::OnAttributeBkImage(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') < 0)
        bLoaded = LoadImageFromResource(static_cast<UINT>(_wtoi(strImage)), L"PNG", m_nImageEcm, pImage);
    else
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, pImage);
    // A picture that cannot be loaded leaves the one the popup has.
    if (!bLoaded || !pImage)
        return E_FAIL;
    delete m_pImage;
    m_pImage = pImage;
    m_nBackWidth = static_cast<int>(pImage->GetWidth());
    m_nBackHeight = static_cast<int>(pImage->GetHeight());
    if (m_bWindowReady && m_hWnd)
        Invalidate(TRUE);
    return LoadingResult(bLoading);
}

// An image background sizes the window to the picture, at the position it was given.
void CDlgPopup::ApplyBkMode(int nMode)
{
    if (nMode == kModeImage && m_pImage && m_hWnd) {
        SetWindowPos(nullptr, m_nLeft, m_nTop, m_nBackWidth, m_nBackHeight, SWP_SHOWWINDOW);
        m_nWidth = m_nBackWidth;
        m_nHeight = m_nBackHeight;
    }
    m_enBackMode = nMode;
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CDlgPopup::Load(DuiXmlRef pXmlElem)
{
    return Load(pXmlElem, TRUE);
}

// overridables

BOOL CDlgPopup::Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls)
{
    if (!CDuiObject::Load(pXmlElem))
        return FALSE;
    if (!bLoadSubControls)
        return TRUE;
    m_rc = CRect(0, 0, m_nWidth, m_nHeight);
    if (pXmlElem)
        LoadSubControls(m_rc, pXmlElem);
    if (m_pDuiHandler)
        m_pDuiHandler->OnInit();
    return TRUE;
}

CDuiObject* CDlgPopup::GetParentObject()
{
    return m_pParentObject;
}

void CDlgPopup::InitUI(CRect /*rcClient*/)
{
    for (CControlBase* pControl : m_vecControl)
        pControl->SetHWND(m_hWnd);
    for (CControlBase* pArea : m_vecArea)
        pArea->SetHWND(m_hWnd);
}

void CDlgPopup::LoadSubControls(CRect /*rcClient*/, DuiXmlRef pNode)
{
    for (DuiXmlRef child = pNode.first_child(); child; child = child.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(child.name(), m_hWnd, this);
        if (!pControl)
            continue;
        if (!pControl->Load(child)) {
            delete pControl;
            continue;
        }
        (pControl->IsClass(L"area") ? m_vecArea : m_vecControl).push_back(pControl);
    }
    m_bInit = TRUE;
}

void CDlgPopup::DrawWindowContent(CDC& /*dc*/, CRect /*rcClient*/)
{
}

void CDlgPopup::DrawWindowEx(CDC& /*dc*/, CRect /*rcClient*/)
{
}

BOOL CDlgPopup::OnPopupMouseMove(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupLButtonDown(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupLButtonUp(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupLButtonDblClk(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupRButtonDown(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupRButtonUp(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupRButtonDblClk(CPoint /*point*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupKeyDown(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    return FALSE;
}

BOOL CDlgPopup::OnPopupKeyUp(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    return FALSE;
}

LRESULT CDlgPopup::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The list is taken first: a control's action may change the popup or close it.
    std::vector<CControlBase*> targets;
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->GetID() == uID)
            targets.push_back(pControl);
    }
    const std::shared_ptr<bool> alive = m_spAlive;
    for (CControlBase* pControl : targets) {
        pControl->OnControlMessage(uID, uMsg, wParam, lParam);
        if (!*alive)
            break;
    }
    return 0;
}

BOOL CDlgPopup::OnCloseWindow()
{
    CloseWindow();
    return TRUE;
}

CControlBase* CDlgPopup::SetControlRect(CControlBase* pControl, CRect rc)
{
    if (!pControl)
        return nullptr;
    pControl->SetRect(rc);
    RecheckHover();
    return pControl;
}

CControlBase* CDlgPopup::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgPopup::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    if (!pControl)
        return nullptr;
    pControl->SetVisible(bVisible);
    RecheckHover();
    return pControl;
}

CControlBase* CDlgPopup::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgPopup::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    if (!pControl)
        return nullptr;
    pControl->SetDisable(bDisable);
    RecheckHover();
    return pControl;
}

CControlBase* CDlgPopup::SetControlDisable(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControl(uControlID), bDisable);
}

void CDlgPopup::ResetControlState()
{
    for (CControlBase* pArea : m_vecArea)
        pArea->SetUpdate(FALSE, 0);
    for (CControlBase* pControl : m_vecControl)
        pControl->SetUpdate(FALSE, 0);
    if (m_hWnd)
        Invalidate(TRUE);
}

// painting

void CDlgPopup::DrawWindow(CDC* pDC)
{
    if (!m_bWindowReady || !pDC || !m_hWnd)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;
    CBitmap bitmap;
    if (!bitmap.Attach(CreateDibSection32(rcClient)))
        return;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    HGDIOBJ hOldBitmap = ::SelectObject(memDC.GetSafeHdc(), bitmap.GetSafeHandle());
    ::SetBkMode(memDC.GetSafeHdc(), TRANSPARENT);

    DrawBackground(memDC, rcClient);
    DrawWindowContent(memDC, rcClient);
    DrawWindowEx(memDC, rcClient);
    for (CControlBase* pArea : m_vecArea)
        pArea->Draw(memDC, rcClient);
    for (CControlBase* pControl : m_vecControl)
        pControl->Draw(memDC, rcClient);

    CRect rcScreen = rcClient;
    ClientToScreen(&rcScreen);
    ModifyStyleEx(0, WS_EX_LAYERED);
    POINT ptDest = { rcScreen.left, rcScreen.top };
    SIZE size = { rcClient.Width(), rcClient.Height() };
    POINT ptSource = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, m_nTranslucent, AC_SRC_ALPHA };
    // Per-pixel alpha needs a picture; without one black is the see-through colour.
    DWORD dwFlags = 0;
    if (m_nBackAlpha != 0)
        dwFlags = m_pImage ? ULW_ALPHA : ULW_COLORKEY;
    CClientDC dcScreen(nullptr);
    ::UpdateLayeredWindow(m_hWnd, dcScreen.GetSafeHdc(), &ptDest, &size, memDC.GetSafeHdc(), &ptSource, RGB(0, 0, 0),
        &blend, dwFlags);
    ::SelectObject(memDC.GetSafeHdc(), hOldBitmap);
}

void CDlgPopup::DrawBackground(CDC& dc, const CRect& rcClient)
{
    if (!m_pImage) {
        dc.FillSolidRect(&rcClient, kBorderColour);
        CRect rcInside = rcClient;
        rcInside.DeflateRect(1, 1);
        dc.FillSolidRect(&rcInside, kFillColour);
        return;
    }
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    if (m_enBackMode == kModeFrame) {
        DrawImageFrame(graphics, m_pImage, rcClient, 0, 0, m_nBackWidth, m_nBackHeight, m_nFrameSize);
    } else if (m_enBackMode == kModeMid) {
        DrawImageFrameEx(graphics, m_pImage, rcClient, 0, 0, m_nBackWidth, m_nBackHeight, m_nFrameWLT, m_nFrameHLT,
            m_nFrameWRB, m_nFrameHRB);
    } else {
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_nBackWidth, m_nBackHeight), 0, 0, m_nBackWidth,
            m_nBackHeight, Gdiplus::UnitPixel);
    }
}

void CDlgPopup::RepaintNow()
{
    if (!m_bWindowReady || !m_hWnd)
        return;
    CClientDC dc(this);
    DrawWindow(&dc);
}

// message handlers: window

int CDlgPopup::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
    ApplyBkMode(m_enBackMode);
    m_bWindowReady = TRUE;
    CRect rcClient;
    GetClientRect(&rcClient);
    InitUI(rcClient);
    m_uTimerAnimation = CTimer::SetTimer(kAnimationPeriod, CString(), 0);
    m_bInit = TRUE;
    return 1;
}

void CDlgPopup::OnNcCalcSize(BOOL /*bCalcValidRects*/, NCCALCSIZE_PARAMS* /*lpncsp*/)
{
    // The proposed rectangle stays as it is: the whole window is client area.
}

LRESULT CDlgPopup::OnNcHitTest(CPoint /*point*/)
{
    return HTCLIENT;
}

BOOL CDlgPopup::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

BOOL CDlgPopup::OnNcActivate(BOOL bActive)
{
    if (!bActive && m_bAutoClose) {
        OnCloseWindow();
        return TRUE;
    }
    if (!bActive) {
        const std::shared_ptr<bool> alive = m_spAlive;
        m_bTracking = FALSE;
        LeaveHover();
        if (!*alive)
            return TRUE;
    }
    Invalidate(TRUE);
    return TRUE;
}

void CDlgPopup::OnClose()
{
    // Sent, not posted: the owner reacts while the popup is still there.
    const std::shared_ptr<bool> alive = m_spAlive;
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner)
        ::SendMessageW(hWndOwner, m_uMessageID, 1, 0);
    if (!*alive || !m_hWnd)
        return;
    Default();
}

void CDlgPopup::OnPaint()
{
    CPaintDC dc(this);
    DrawWindow(&dc);
}

void CDlgPopup::OnDestroy()
{
    CWnd::OnDestroy();
    KillAllTimers();
}

// message handlers: input

void CDlgPopup::RecheckHover()
{
    if (!m_hWnd)
        return;
    // The handler works in client coordinates.
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    OnMouseMove(0, point);
}

void CDlgPopup::LeaveHover()
{
    CControlBase* pHover = m_pControl;
    m_pControl = nullptr;
    if (pHover)
        pHover->OnMouseMove(0, CPoint(-1, -1));
}

void CDlgPopup::MoveFocusFromHover()
{
    if (m_pFocusControl && m_pFocusControl != m_pControl) {
        CControlBase* pOld = m_pFocusControl;
        m_pFocusControl = nullptr;
        pOld->SetControlFocus(FALSE);
    }
}

void CDlgPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 1 };
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    if (m_pControl && m_bTracking && m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(nFlags, point)) {
        m_pControl->OnMouseMove(nFlags, point);
        if (!*alive)
            return;
        ResetControlState();
        return;
    }
    CControlBase* pHover = nullptr;
    if (m_bTracking) {
        for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
            pControl->OnMouseMove(nFlags, point);
            if (!*alive)
                return;
            if (pControl->PtInRect(point) && pControl->IsResponse())
                pHover = pControl;
        }
    }
    m_pControl = pHover;
    if (OnPopupMouseMove(point)) {
        if (!*alive)
            return;
        RepaintNow();
    }
    if (*alive)
        ResetControlState();
}

void CDlgPopup::OnMouseLeave()
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bTracking = FALSE;
    LeaveHover();
    if (*alive)
        ResetControlState();
}

void CDlgPopup::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

// The left and right buttons follow one pattern each for press, release and double click;
// only the control's handler and the popup's hook differ.
void CDlgPopup::RouteButtonDown(UINT nFlags, CPoint point, ControlButtonHandler pfnControl, PopupButtonHook pfnHook)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    MoveFocusFromHover();
    if (!*alive)
        return;
    if (m_pControl) {
        if (!m_pControl->IsControlVisible()) {
            m_pControl = nullptr;
        } else if (m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(nFlags, point)) {
            m_pFocusControl = m_pControl;
            (m_pControl->*pfnControl)(nFlags, point);
            if (!*alive)
                return;
        }
    }
    if ((this->*pfnHook)(point)) {
        if (*alive)
            RepaintNow();
        return;
    }
    if (!*alive)
        return;
    ResetControlState();
    Default();
}

void CDlgPopup::RouteButtonUp(UINT nFlags, CPoint point, ControlButtonHandler pfnControl, PopupButtonHook pfnHook)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl) {
        if (m_pControl->IsControlVisible()) {
            CControlBase* pHover = m_pControl;
            (pHover->*pfnControl)(nFlags, point);
            if (!*alive)
                return;
            if (m_pControl == pHover && !pHover->GetRect().PtInRect(point))
                m_pControl = nullptr;
        } else {
            m_pControl = nullptr;
        }
    }
    FinishButtonRoute(point, pfnHook, alive);
}

void CDlgPopup::RouteButtonDblClk(UINT nFlags, CPoint point, ControlButtonHandler pfnControl, PopupButtonHook pfnHook)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl && m_pControl->IsControlVisible() && m_pControl->IsResponse()) {
        CControlBase* pHover = m_pControl;
        (pHover->*pfnControl)(nFlags, point);
        if (!*alive)
            return;
        if (m_pControl == pHover && !pHover->GetRect().PtInRect(point))
            m_pControl = nullptr;
    }
    FinishButtonRoute(point, pfnHook, alive);
}

void CDlgPopup::FinishButtonRoute(CPoint point, PopupButtonHook pfnHook, const std::shared_ptr<bool>& alive)
{
    if ((this->*pfnHook)(point) && *alive)
        RepaintNow();
    if (!*alive)
        return;
    ResetControlState();
    Default();
}

void CDlgPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    RouteButtonDown(nFlags, point, &CControlBase::OnLButtonDown, &CDlgPopup::OnPopupLButtonDown);
}

void CDlgPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    RouteButtonUp(nFlags, point, &CControlBase::OnLButtonUp, &CDlgPopup::OnPopupLButtonUp);
}

void CDlgPopup::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    RouteButtonDblClk(nFlags, point, &CControlBase::OnLButtonDblClk, &CDlgPopup::OnPopupLButtonDblClk);
}

void CDlgPopup::OnRButtonDown(UINT nFlags, CPoint point)
{
    RouteButtonDown(nFlags, point, &CControlBase::OnRButtonDown, &CDlgPopup::OnPopupRButtonDown);
}

void CDlgPopup::OnRButtonUp(UINT nFlags, CPoint point)
{
    RouteButtonUp(nFlags, point, &CControlBase::OnRButtonUp, &CDlgPopup::OnPopupRButtonUp);
}

void CDlgPopup::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    RouteButtonDblClk(nFlags, point, &CControlBase::OnRButtonDblClk, &CDlgPopup::OnPopupRButtonDblClk);
}

BOOL CDlgPopup::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    const int nNotches = zDelta / WHEEL_DELTA;
    const UINT nDirection = nNotches <= 0 ? 1 : 0;
    const UINT nCount = static_cast<UINT>(std::abs(nNotches));
    CPoint point = pt;
    ScreenToClient(&point);
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl && m_pControl->OnScroll(TRUE, nDirection, point, nCount))
        return TRUE;
    if (!*alive)
        return TRUE;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        if (pControl->OnScroll(TRUE, nDirection, point, nCount) || !*alive)
            return TRUE;
    }
    return FALSE;
}

// Controls read the third argument of their key routers as the modifier state of the keys
// held (the encoding of shortcut keys), as the dialog hands it to them; only the popup's
// own hooks see the key message's flags.
BOOL CDlgPopup::RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    const UINT nModifiers = CDlgBase::GetKeyModifiers();
    auto route = [bDown, nChar, nRepCnt, nModifiers](CControlBase* pControl) {
        return bDown ? pControl->OnKeyDown(nChar, nRepCnt, nModifiers) : pControl->OnKeyUp(nChar, nRepCnt, nModifiers);
    };
    if (m_pControl && route(m_pControl))
        return TRUE;
    if (!*alive)
        return TRUE;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        if (route(pControl) || !*alive)
            return TRUE;
    }
    const BOOL bTaken = bDown ? OnPopupKeyDown(nChar, nRepCnt, nFlags) : OnPopupKeyUp(nChar, nRepCnt, nFlags);
    return (bTaken || !*alive) ? TRUE : FALSE;
}

void CDlgPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!RouteKey(TRUE, nChar, nRepCnt, nFlags))
        Default();
}

void CDlgPopup::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!RouteKey(FALSE, nChar, nRepCnt, nFlags))
        Default();
}
