/*
 * Implements the popup base: loading from a "popup" XML element, creating the window, handling its
 * messages and changing its controls. Each job is handed to one member part. Create records the
 * position and size and has CPopupLifetime make the window. OnCreate then restyles the window,
 * fits it to an image background, gives the controls the window handle and starts the animation
 * timer. Mouse and key messages go to CPopupInput, which says whether default processing still
 * runs, and every InvalidateRect marks the CPopupPicture dirty before painting. m_spAlive is
 * shared with the parts so that a call that may destroy the popup can be checked afterwards.
 */
#include "framework/windows/CDlgPopup.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/AfxMsgMap.h"
#include "platform/CPaintDC.h"

IMPLEMENT_DYNAMIC(CDlgPopup, CWnd)

namespace {

// Registered during static initialisation, because ON_REGISTERED_MESSAGE in the map below reads it
// as a variable.
const UINT g_uKeyboardPlacementMessage = CInputRouter::KeyboardPlacementMessage();

} // namespace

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
    ON_MESSAGE(WM_CANCELMODE, OnCancelModeMessage)
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(g_uKeyboardPlacementMessage, OnKeyboardPlacement)
END_MESSAGE_MAP()

namespace {

// Period handed to CTimer::SetTimer for the timer whose ticks drive m_controls.Tick.
const UINT kAnimationPeriod = 30;
// Together with DuiKit::kIdButtonClose, this name marks a control as the close button in
// OnMessage.
const WCHAR kCloseButtonName[] = L"button.close";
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
    // Order matters here. The lifetime part learns of the deletion first. The timers stop so that
    // no tick reaches the controls, the input part drops what it holds, and only then are the
    // controls deleted.
    m_lifetime.OnObjectDeleted();
    KillAllTimers();
    m_input.Forget();
    m_controls.DeleteAll();
}

BOOL CDlgPopup::IsLivePopup(const CDlgPopup* pPopup, HWND hWnd)
{
    return CPopupLifetime::IsLive(pPopup, hWnd);
}

// operations

BOOL CDlgPopup::LoadXmlFile(CString strFileName)
{
    DuiXmlDoc xmlDoc;
    // On a failed load, m_strXmlFile keeps its old value. It is recorded even when the file has no
    // "popup" root.
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strFileName))
        return FALSE;
    m_strXmlFile = strFileName;
    DuiXmlRef root = xmlDoc.child(L"popup");
    return root ? Load(root, TRUE) : FALSE;
}

CControlBase* CDlgPopup::CreateControlByName(LPCTSTR lpszName)
{
    // The controls get the popup's window handle, which is still null when this runs before
    // Create.
    return DuiSystem::CreateControlByName(lpszName, m_hWnd, this);
}

BOOL CDlgPopup::Create(CWnd* pParent, CRect rc, UINT uMessageID)
{
    // A popup makes its window only once; a second Create fails and changes nothing.
    if (m_hWnd)
        return FALSE;
    m_uMessageID = uMessageID;
    m_nLeft = rc.left;
    m_nTop = rc.top;
    // A size from the XML wins over rc's size unless either side is zero, and then both sides come
    // from rc. Example: width 200 with height 0 takes rc's width and height.
    if (m_nWidth == 0 || m_nHeight == 0) {
        m_nWidth = rc.Width();
        m_nHeight = rc.Height();
    }
    // The stored size is scaled for DPI in place and becomes the created size; the position is not
    // scaled.
    DuiDpiScaleSize(m_nWidth, m_nHeight);
    return m_lifetime.CreatePopupWindow(pParent ? pParent->GetSafeHwnd() : nullptr, CPoint(m_nLeft, m_nTop),
        CSize(m_nWidth, m_nHeight), m_bTopMost);
}

void CDlgPopup::CloseWindow()
{
    // The close is posted, not sent. m_bInit drops at once, so IsOpen reports closed while
    // WM_CLOSE still waits in the queue.
    m_lifetime.PostClose();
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
    return m_lifetime.SendToOwnerWindow(uMsg, wParam, lParam);
}

BOOL CDlgPopup::PostParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return m_lifetime.PostToOwnerWindow(uMsg, wParam, lParam);
}

LRESULT CDlgPopup::SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CPopupLifetime::ReportToOwnerObject(GetParentObject(), m_uID, uMsg, wParam, lParam);
}

// MFC overrides

void CDlgPopup::PostNcDestroy()
{
    // The popup belongs to its window: whoever opened it has only the window to close.
    if (m_lifetime.IsOwnedByWindow())
        delete this;
}

// CTimer overrides

void CDlgPopup::OnTimer(UINT uTimerID)
{
    // Only the animation timer is handled here; other timer ids are ignored.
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
    // A message from an unknown id is dropped. The close button, matched by id or name, closes the
    // popup and goes no further. Every other message reaches OnControlMessage, which derived
    // popups override.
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
    // The control's update request is cleared even before the popup is open.
    if (bUpdate)
        pControl->SetUpdate(FALSE, 0);
    // Nothing is composed or invalidated until the controls are loaded or the window is created.
    if (!m_bInit)
        return 0;
    // Controls after this one that overlap the place are drawn over it: they render anew.
    const CRect rcInvalid = m_controls.RenewDrawnAfter(pControl, rcUpdate, 0, FALSE);
    if (m_hWnd)
        InvalidateRect(&rcInvalid, TRUE);
    return 0;
}

// The popup's own attributes (its background), then those it shares with a dialog.
HRESULT CDlgPopup::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // CDuiObject tries the attribute first. Only when it fails does the background try, and only
    // E_FAIL from the background passes the name on to the window attributes.
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    CPopupBackground::Change change = CPopupBackground::ChangeNone;
    const HRESULT hrOwn = m_background.SetAttribute(strName, strValue, bLoading, change);
    // A change of mode resizes the window to the image. A new image only repaints, and only after
    // OnCreate has run.
    if (change == CPopupBackground::ChangeMode)
        FitToBackground();
    else if (change == CPopupBackground::ChangeImage && m_bWindowReady && m_hWnd)
        Invalidate(TRUE);
    if (hrOwn != E_FAIL)
        return hrOwn;
    return SetWindowAttribute(strName, strValue, bLoading);
}

void CDlgPopup::FitToBackground()
{
    // This needs image mode, a loaded image and a window. The window keeps its left and top and
    // takes the image's size into m_nWidth and m_nHeight; SWP_SHOWWINDOW also shows it.
    if (m_background.IsImageMode() && m_background.HasImage() && m_hWnd) {
        const CSize size = m_background.GetImageSize();
        SetWindowPos(nullptr, m_nLeft, m_nTop, size.cx, size.cy, SWP_SHOWWINDOW);
        m_nWidth = size.cx;
        m_nHeight = size.cy;
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CDlgPopup::Load(DuiXmlRef pXmlElem)
{
    // The one-argument Load always loads the child controls too.
    return Load(pXmlElem, TRUE);
}

// overridables

BOOL CDlgPopup::Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls)
{
    if (!CDuiObject::Load(pXmlElem))
        return FALSE;
    if (!bLoadSubControls)
        return TRUE;
    // Children are laid out in a rectangle at the origin with the popup's current size, so the
    // width and height must be known before the children load.
    m_rc = CRect(0, 0, m_nWidth, m_nHeight);
    if (pXmlElem)
        LoadSubControls(m_rc, pXmlElem);
    // The handler is initialised only once the children exist.
    if (m_pDuiHandler)
        m_pDuiHandler->OnInit();
    return TRUE;
}

CDuiObject* CDlgPopup::GetParentObject()
{
    return m_lifetime.GetOwnerObject();
}

void CDlgPopup::InitUI(CRect /*rcClient*/)
{
    m_controls.SetHWND(m_hWnd);
}

void CDlgPopup::LoadSubControls(CRect /*rcClient*/, DuiXmlRef pNode)
{
    // The children are created through this popup's CreateControlByName. m_bInit is then set, so
    // that later updates from the controls are composed.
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
    // The default handling passes the message to the controls along with the alive flag.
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
    // Changes of position, visibility and enablement go through the input router. The id overloads
    // below look the control up first and pass null on for an unknown id.
    return m_input.GetRouter().SetControlRect(pControl, rc);
}

CControlBase* CDlgPopup::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgPopup::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    return m_input.GetRouter().SetControlVisible(pControl, bVisible);
}

CControlBase* CDlgPopup::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgPopup::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    return m_input.GetRouter().SetControlDisable(pControl, bDisable);
}

CControlBase* CDlgPopup::SetControlDisable(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControl(uControlID), bDisable);
}

void CDlgPopup::ResetControlState()
{
    // This clears the update requests of all controls and repaints the whole window.
    m_controls.SetUpdate(FALSE, 0);
    if (m_hWnd)
        Invalidate(TRUE);
}

// painting

void CDlgPopup::DrawWindow(CDC* pDC)
{
    if (pDC)
        m_picture.Draw(*pDC);
}

void CDlgPopup::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    // The picture is marked dirty before the system invalidation, so the WM_PAINT that follows
    // composes that area. Invalidate passes null for the whole window.
    m_picture.MarkDirty(lpRect);
    CWnd::InvalidateRect(lpRect, bErase);
}

void CDlgPopup::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

// message handlers: window

LRESULT CDlgPopup::OnKeyboardPlacement(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_input.GetRouter().OnKeyboardPlacementDue();
    return 0;
}

int CDlgPopup::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The caption is removed, and clipping, the system menu and a thick frame are added. The
    // extended style is replaced outright by WS_EX_TOOLWINDOW, which keeps the popup off the
    // taskbar.
    ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
    // The window is fitted to the background before m_bWindowReady is set. Image changes made
    // through SetAttribute start repainting only after this point.
    FitToBackground();
    m_bWindowReady = TRUE;
    CRect rcClient;
    GetClientRect(&rcClient);
    InitUI(rcClient);
    // The animation timer starts only once the window exists; OnDestroy and the destructor stop
    // it.
    m_uTimerAnimation = CTimer::SetTimer(kAnimationPeriod, CString(), 0);
    m_bInit = TRUE;
    // Any value other than -1 lets creation continue.
    return 1;
}

void CDlgPopup::OnNcCalcSize(BOOL /*bCalcValidRects*/, NCCALCSIZE_PARAMS* /*lpncsp*/)
{
    // The proposed rectangle stays as it is: the whole window is client area.
}

LRESULT CDlgPopup::OnNcHitTest(CPoint /*point*/)
{
    // Every point counts as client area, so the system never moves or sizes the popup by its
    // edges.
    return HTCLIENT;
}

BOOL CDlgPopup::OnEraseBkgnd(CDC* /*pDC*/)
{
    // The system never erases the background; all painting happens in OnPaint through DrawWindow.
    return TRUE;
}

BOOL CDlgPopup::OnNcActivate(BOOL bActive)
{
    // With auto-close, losing activation closes the popup. Otherwise the input part may decline
    // the repaint. Returning TRUE lets the change of activation go ahead in every case.
    if (!bActive && m_bAutoClose) {
        OnCloseWindow();
        return TRUE;
    }
    if (!bActive && !m_input.OnDeactivate())
        return TRUE;
    Invalidate(TRUE);
    return TRUE;
}

void CDlgPopup::OnClose()
{
    // The lifetime part reports m_uMessageID to the owner and decides whether default processing,
    // which destroys the window, runs.
    if (m_lifetime.OnClose(m_uMessageID))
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
    // Timers stop here as well as in the destructor, so no tick arrives between the window's
    // destruction and the object's deletion.
    KillAllTimers();
}

// message handlers: input

void CDlgPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    m_input.OnMouseMove(nFlags, point);
}

void CDlgPopup::OnMouseLeave()
{
    m_input.OnMouseLeave();
}

void CDlgPopup::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

void CDlgPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Each input handler asks CPopupInput whether the default processing should still run
    // afterwards.
    if (m_input.OnLButtonDown(nFlags, point))
        Default();
}

void CDlgPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_input.OnLButtonUp(nFlags, point))
        Default();
}

LRESULT CDlgPopup::OnCancelModeMessage(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The alive flag is copied first. If cancelling the press destroys the popup, the copy
    // survives, reads false, and Default is skipped.
    const std::shared_ptr<bool> alive = m_spAlive;
    m_input.OnCancelMode();
    return *alive ? Default() : 0;
}

void CDlgPopup::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_input.OnLButtonDblClk(nFlags, point))
        Default();
}

void CDlgPopup::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonDown(nFlags, point))
        Default();
}

void CDlgPopup::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonUp(nFlags, point))
        Default();
}

void CDlgPopup::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonDblClk(nFlags, point))
        Default();
}

BOOL CDlgPopup::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    // The wheel result goes back to the system unchanged, telling it whether the popup used the
    // message.
    return m_input.OnMouseWheel(zDelta, pt);
}

void CDlgPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_input.OnKeyDown(nChar, nRepCnt, nFlags))
        Default();
}

void CDlgPopup::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_input.OnKeyUp(nChar, nRepCnt, nFlags))
        Default();
}
