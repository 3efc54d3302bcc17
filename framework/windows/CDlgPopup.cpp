#include "framework/windows/CDlgPopup.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/DuiAttributeTable.h"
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
const WCHAR kCloseButtonName[] = L"button.close";
const WCHAR kSkinPrefix[] = L"skin:";
const COLORREF kBorderColour = RGB(0, 147, 209);
const COLORREF kFillColour = RGB(255, 255, 255);
const int kModeImage = 0;
const int kModeFrame = 1;
const int kModeMid = 2;
// The frame picture's border without "framesize".
const int kFrameSize = 4;

} // namespace

// construction

// A popup is topmost and closes when it loses activation unless its element says otherwise.
CDlgPopup::CDlgPopup() : CDuiWindowAttributes(kFrameSize, TRUE, TRUE)
{
}

CDlgPopup::~CDlgPopup()
{
    *m_spAlive = false;
    m_bDeleting = TRUE;
    KillAllTimers();
    // Deleted while its window lives (by an owner, not by the window): the window goes
    // first, and PostNcDestroy then knows not to delete the object a second time.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    m_router.SetHover(nullptr);
    m_router.SetFocusQuietly(nullptr);
    m_controls.DeleteAll();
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
    return m_controls.Find(uID);
}

CControlBase* CDlgPopup::GetControlByName(CString strName)
{
    return m_controls.Find(strName);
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
    m_controls.Tick(m_spAlive);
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
    if (pControl->IsThisObject(DuiKit::kIdButtonClose, kCloseButtonName)) {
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
    const CRect rcInvalid = m_controls.RenewDrawnAfter(pControl, rcUpdate, 0, FALSE);
    if (m_hWnd)
        InvalidateRect(&rcInvalid, TRUE);
    return 0;
}

// The popup's own attributes, then those it shares with a dialog.
HRESULT CDlgPopup::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    typedef DuiAttributeTable<CDlgPopup> Table;
    static const Table table {
        Table::Method(L"bkmode", &CDlgPopup::OnAttributeBkMode),
        Table::Method(L"bkimg", &CDlgPopup::OnAttributeBkImage),
        Table::Number(L"bkalpha", &CDlgPopup::m_nBackAlpha, S_OK, &ReadNumber),
        Table::Number(L"translucent", &CDlgPopup::m_nTranslucent, S_OK, &ReadOpacity),
    };
    const HRESULT hrOwn = table.Set(*this, strName, strValue, bLoading);
    if (hrOwn != E_FAIL)
        return hrOwn;
    return SetWindowAttribute(strName, strValue, bLoading);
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
    m_controls.SetHWND(m_hWnd);
}

void CDlgPopup::LoadSubControls(CRect /*rcClient*/, DuiXmlRef pNode)
{
    m_controls.LoadChildren(pNode, [this](LPCTSTR lpszName) { return CreateControlByName(lpszName); }, TRUE);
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
    m_controls.Dispatch(uID, uMsg, wParam, lParam, m_spAlive);
    return 0;
}

BOOL CDlgPopup::OnCloseWindow()
{
    CloseWindow();
    return TRUE;
}

CControlBase* CDlgPopup::SetControlRect(CControlBase* pControl, CRect rc)
{
    return m_router.SetControlRect(pControl, rc);
}

CControlBase* CDlgPopup::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgPopup::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    return m_router.SetControlVisible(pControl, bVisible);
}

CControlBase* CDlgPopup::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgPopup::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    return m_router.SetControlDisable(pControl, bDisable);
}

CControlBase* CDlgPopup::SetControlDisable(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControl(uControlID), bDisable);
}

void CDlgPopup::ResetControlState()
{
    m_controls.SetUpdate(FALSE, 0);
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
    if (rcClient.IsRectEmpty() || !m_picture.Prepare(*pDC, rcClient.Size(), TRUE))
        return;
    const CRect rcComposed
        = m_picture.ComposeDirtyPart(rcClient, [this](CDC& dc, CRect rcBox) { ComposePart(dc, rcBox); });
    Present(rcComposed.IsRectEmpty() ? rcClient : rcComposed);
}

// The part is cleared first: a picture with per-pixel alpha must not be drawn over what lay
// there before. The background and the window's own drawing see the whole client area; the
// clipping keeps them to the part.
void CDlgPopup::ComposePart(CDC& dc, CRect rcBox)
{
    CRect rcClient(CPoint(0, 0), m_picture.GetSize());
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    ::PatBlt(dc.GetSafeHdc(), rcBox.left, rcBox.top, rcBox.Width(), rcBox.Height(), BLACKNESS);
    DrawBackground(dc, rcClient);
    DrawWindowContent(dc, rcClient);
    DrawWindowEx(dc, rcClient);
    m_controls.Draw(dc, rcBox);
}

// A layered window shows its picture as a whole; only the part that changed is handed over
// again when the system takes a dirty rectangle, else the whole picture is.
void CDlgPopup::Present(CRect rcDirty)
{
    const CSize size = m_picture.GetSize();
    CRect rcScreen(CPoint(0, 0), size);
    ClientToScreen(&rcScreen);
    ModifyStyleEx(0, WS_EX_LAYERED);
    POINT ptDest = { rcScreen.left, rcScreen.top };
    SIZE sizeWindow = { size.cx, size.cy };
    POINT ptSource = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, m_nTranslucent, AC_SRC_ALPHA };
    // Per-pixel alpha needs a picture; without one black is the see-through colour.
    DWORD dwFlags = 0;
    if (m_nBackAlpha != 0)
        dwFlags = m_pImage ? ULW_ALPHA : ULW_COLORKEY;
    CClientDC dcScreen(nullptr);
    HDC hPictureDC = m_picture.GetDC().GetSafeHdc();
    const RECT rcPart = rcDirty;
    UPDATELAYEREDWINDOWINFO info { sizeof(UPDATELAYEREDWINDOWINFO), dcScreen.GetSafeHdc(), &ptDest, &sizeWindow,
        hPictureDC, &ptSource, RGB(0, 0, 0), &blend, dwFlags, &rcPart };
    if (::UpdateLayeredWindowIndirect(m_hWnd, &info))
        return;
    ::UpdateLayeredWindow(m_hWnd, dcScreen.GetSafeHdc(), &ptDest, &sizeWindow, hPictureDC, &ptSource, RGB(0, 0, 0),
        &blend, dwFlags);
}

void CDlgPopup::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    m_picture.MarkDirty(lpRect);
    CWnd::InvalidateRect(lpRect, bErase);
}

void CDlgPopup::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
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

// A hook that asks for a repaint may have changed anything it draws: all is composed again.
void CDlgPopup::RepaintNow()
{
    if (!m_bWindowReady || !m_hWnd)
        return;
    m_picture.MarkDirty(nullptr);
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
        m_router.SetTracking(FALSE);
        m_router.LeaveHover();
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

// input: the router's rules for a popup

IInputRouterHost::Layers CDlgPopup::GetInputLayers()
{
    return Layers { &m_vecControl };
}

BOOL CDlgPopup::MovesUntracked(size_t /*nLayer*/)
{
    return FALSE;
}

BOOL CDlgPopup::IsHoverCandidate(CControlBase* pControl, CPoint point)
{
    return pControl->PtInRect(point) && pControl->IsResponse();
}

BOOL CDlgPopup::TakesPress(CControlBase* pControl, UINT nFlags, CPoint point)
{
    return pControl->IsControlVisible() && pControl->PtInRect(point) && pControl->OnCheckMouseResponse(nFlags, point);
}

BOOL CDlgPopup::TakesRelease(CControlBase* pControl, BOOL bDoubleClick)
{
    if (!pControl->IsControlVisible())
        return FALSE;
    return bDoubleClick ? pControl->IsResponse() : TRUE;
}

void CDlgPopup::FocusPressed(CControlBase* pControl)
{
    m_router.SetFocusQuietly(pControl);
}

HWND CDlgPopup::GetInputWindow()
{
    return m_hWnd;
}

void CDlgPopup::RouteMouseMove(UINT nFlags, CPoint point)
{
    OnMouseMove(nFlags, point);
}

// message handlers: input

// A move repaints what changed: a control whose look follows the mouse asks for its own
// rectangle (OnControlUpdate), and nothing else is composed again.
void CDlgPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.TrackMouse();
    if (m_router.MoveHover(nFlags, point, FALSE))
        return;
    m_router.MoveLayers(nFlags, point);
    if (!*alive)
        return;
    if (OnPopupMouseMove(point) && *alive)
        RepaintNow();
}

void CDlgPopup::OnMouseLeave()
{
    m_router.OnMouseLeave(FALSE);
}

void CDlgPopup::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

// The left and right buttons follow one pattern each for press, release and double click;
// only the control's handler and the popup's hook differ.
void CDlgPopup::RouteButtonDown(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl,
    PopupButtonHook pfnHook)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.DropFocusIfNotHover();
    if (!*alive)
        return;
    if (m_router.GetHover() && !m_router.GetHover()->IsControlVisible())
        m_router.SetHover(nullptr);
    m_router.PressHover(nFlags, point, pfnControl);
    if (!*alive)
        return;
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

void CDlgPopup::RouteButtonRelease(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl,
    PopupButtonHook pfnHook, BOOL bDoubleClick)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.ReleaseHover(nFlags, point, pfnControl, bDoubleClick);
    if (!*alive)
        return;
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
    RouteButtonRelease(nFlags, point, &CControlBase::OnLButtonUp, &CDlgPopup::OnPopupLButtonUp, FALSE);
}

void CDlgPopup::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    RouteButtonRelease(nFlags, point, &CControlBase::OnLButtonDblClk, &CDlgPopup::OnPopupLButtonDblClk, TRUE);
}

void CDlgPopup::OnRButtonDown(UINT nFlags, CPoint point)
{
    RouteButtonDown(nFlags, point, &CControlBase::OnRButtonDown, &CDlgPopup::OnPopupRButtonDown);
}

void CDlgPopup::OnRButtonUp(UINT nFlags, CPoint point)
{
    RouteButtonRelease(nFlags, point, &CControlBase::OnRButtonUp, &CDlgPopup::OnPopupRButtonUp, FALSE);
}

void CDlgPopup::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    RouteButtonRelease(nFlags, point, &CControlBase::OnRButtonDblClk, &CDlgPopup::OnPopupRButtonDblClk, TRUE);
}

BOOL CDlgPopup::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    return m_router.OnMouseWheel(zDelta, pt);
}

// Controls read the third argument of their key routers as the modifier state of the keys
// held (the encoding of shortcut keys), as the dialog hands it to them; only the popup's
// own hooks see the key message's flags.
BOOL CDlgPopup::RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_router.RouteKey(bDown, nChar, nRepCnt, CInputRouter::GetKeyModifiers()))
        return TRUE;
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
