#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgFileDrop.h"
#include "framework/windows/CDlgPlacement.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/windows/DuiMessageBox.h"
#include "framework/runtime/CTaskRunner.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/controls/CDlgSkin.h"
#include "platform/CClientDC.h"
#include "platform/CWinApp.h"
#include "platform/CPaintDC.h"

IMPLEMENT_DYNAMIC(CDlgBase, CDialog)

namespace {

// The single-instance hand-over message; the same name gives the same number in every
// module, so the dialog's map needs no other initialisation.
const UINT g_uInterProcessMessage = ::RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");
const UINT g_uKeyboardPlacementMessage = CInputRouter::KeyboardPlacementMessage();
const UINT g_uHandOverDueMessage = CDlgHandOver::DueMessage();

} // namespace

BEGIN_MESSAGE_MAP(CDlgBase, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_NCCALCSIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_CLOSE()
    ON_WM_NCACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_MESSAGE(WM_PARENTNOTIFY, OnParentNotify)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_CHAR, OnCharMessage)
    ON_MESSAGE(WM_IME_CHAR, OnImeChar)
    ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_CAPTURECHANGED()
    ON_MESSAGE(WM_CANCELMODE, OnCancelModeMessage)
    ON_WM_DESTROY()
    ON_WM_DISPLAYCHANGE()
    ON_MESSAGE(DuiKit::kMsgUITask, OnUITask)
    ON_WM_DROPFILES()
    ON_MESSAGE(DuiKit::kMsgEndDialog, OnUserEndDialog)
    ON_MESSAGE(DuiKit::kMsgSkinPicture, OnSkinPicture)
    ON_MESSAGE(DuiKit::kMsgTrayIcon, OnTrayIcon)
    ON_REGISTERED_MESSAGE(g_uInterProcessMessage, OnInterProcessMessage)
    ON_REGISTERED_MESSAGE(g_uHandOverDueMessage, OnHandOverDue)
    ON_REGISTERED_MESSAGE(g_uKeyboardPlacementMessage, OnKeyboardPlacement)
END_MESSAGE_MAP()

namespace {

const UINT kAnimationPeriod = 30;

} // namespace

// construction

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent)
{
    m_dwThreadId = ::GetCurrentThreadId();
    m_icon.LoadFromSkinValue(DuiSystem::Instance()->GetSkin(L"IDB_TRAY_ICON"), AfxGetResourceHandle());
}

CDlgBase::~CDlgBase()
{
    *m_spAlive = false;
    KillAllTimers();
    // A popup still open must not report to this dialog once it is gone.
    m_popup.ReleaseFrom(this);
    if (GetSafeHwnd())
        DestroyWindow();
    m_icon.Release();
    m_background.Release();
    m_picture.Release();
    m_TitleFont.DeleteObject();
    m_input.GetRouter().SetHover(nullptr);
    m_input.GetRouter().SetFocusQuietly(nullptr);
    m_drag.Reset();
    CControlHost::DeleteAll(m_body.GetControls());
    CControlHost::DeleteAll(m_base.GetControls());
    CControlHost::DeleteAll(m_body.GetAreas());
    CControlHost::DeleteAll(m_base.GetAreas());
}

BOOL CDlgBase::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return CDialog::Create(nIDTemplate, pParentWnd);
}

// operations: XML and controls

void CDlgBase::SetControlValue(CString strControlName, CString strAttribute, CString strValue)
{
    m_attributes.SetControlValue(strControlName, strAttribute, strValue);
}

CString CDlgBase::GetControlValue(CString strControlName, CString strAttribute) const
{
    return m_attributes.GetControlValue(strControlName, strAttribute);
}

CControlBase* CDlgBase::GetControl(UINT uID)
{
    return m_body.Find(uID);
}

CControlBase* CDlgBase::GetControl(CString strName)
{
    return m_body.Find(strName);
}

CControlBase* CDlgBase::GetBaseControl(UINT uID)
{
    return m_base.FindDirect(uID);
}

CControlBase* CDlgBase::GetBaseControl(CString strName)
{
    return m_base.FindDirect(strName);
}

// A control added is shown at the next paint of its place, as the kept picture does not
// have it yet.
void CDlgBase::AddControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    m_body.Add(pControl);
    MarkDirty(pControl->GetRect());
}

void CDlgBase::AddBaseControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    m_base.Add(pControl);
    MarkDirty(pControl->GetRect());
}

// The controls loaded are shown at the next paint, as the kept picture has none of them yet.
void CDlgBase::LoadControlsFromXml(CRect /*rcClient*/, DuiXmlRef pXmlElem)
{
    m_base.LoadChildren(pXmlElem, ControlFactory(), FALSE);
    MarkDirty(nullptr);
}

void CDlgBase::InitUI(CRect rcClient, DuiXmlRef pNode)
{
    if (CControlBase* pFrame = m_attributes.CreateFramePicture(GetSafeHwnd(), this, rcClient))
        m_base.GetAreas().push_back(pFrame);
    m_body.LoadChildren(pNode, ControlFactory(), FALSE);
    MarkDirty(nullptr);
}

CControlHost::Factory CDlgBase::ControlFactory()
{
    return [this](LPCTSTR lpszName) { return DuiSystem::CreateControlByName(lpszName, GetSafeHwnd(), this); };
}

void CDlgBase::ApplyControlValues()
{
    m_attributes.ApplyControlValues(*this);
}

void CDlgBase::TestMainThread()
{
    if (::GetCurrentThreadId() != m_dwThreadId)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"TestMainThread failed");
}

// MFC overrides

BOOL CDlgBase::OnInitDialog()
{
    // What a dialog may host (controls, a module's windows) may count on COM.
    DuiSystem::EnsureComInitialised();
    CDialog::OnInitDialog();
    if (HICON hIcon = m_icon.GetSafeHandle()) {
        SetIcon(hIcon, TRUE);
        SetIcon(hIcon, FALSE);
    }

    DuiXmlDoc xmlDoc;
    DuiXmlRef root = m_attributes.LoadTemplate(*this, xmlDoc, m_strXmlFile, m_strXmlContent);
    SetWindowText(m_attributes.GetTitle());
    CreateTitleFont();
    m_attributes.SizeWindow();

    CRect rcClient;
    GetClientRect(&rcClient);
    if (root) {
        LoadControlsFromXml(rcClient, root.child(L"base"));
        InitUI(rcClient, root.child(L"body"));
        ApplyControlValues();
    }
    if (!m_attributes.IsAppWindow())
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    OnAttributeImageBk();
    CDlgPlacement::PlaceByGravity(*this, m_attributes.GetGravity(), GetParentObject());
    ShowWindow(SW_SHOW);
    // The drop shadow: drawn from the shadow image, else computed when a size is given.
    m_attributes.GetShadowStyle().Apply(m_WndShadow, GetSafeHwnd());
    m_uTimerAnimation = CTimer::SetTimer(kAnimationPeriod, CString(), 0);
    m_tooltip.Create(m_hWnd);
    m_bInit = TRUE;
    if (m_pDuiHandler)
        m_pDuiHandler->OnInit();
    // FALSE: the dialog manager would give the keyboard to the first child window (a web
    // view, a module's view) whatever control has the focus; the rule places it instead.
    m_input.GetRouter().PlaceKeyboardLater();
    return FALSE;
}

void CDlgBase::DoDataExchange(CDataExchange* /*pDX*/)
{
}

void CDlgBase::PostNcDestroy()
{
    // The owner deletes the dialog object, never its window.
}

void CDlgBase::CreateTitleFont()
{
    int nDpiX = 96, nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    LOGFONTW logFont {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfHeight = -(10 * nDpiY) / 72;
    logFont.lfWeight = 600;
    const CString strFace = DuiSystem::Instance()->GetDefaultFont(CString());
    wcsncpy_s(logFont.lfFaceName, LF_FACESIZE, strFace.GetString(), _TRUNCATE);
    m_TitleFont.DeleteObject();
    m_TitleFont.CreateFontIndirect(&logFont);
}

// CTimer overrides

// A timer that fires while the framework is released, or after, finds no handlers.
void CDlgBase::OnNamedTimer(UINT uTimerID, CString strTimerName)
{
    if (DuiSystem* pSystem = DuiSystem::Instance())
        pSystem->CallDuiHandlerTimer(uTimerID, strTimerName);
}

void CDlgBase::OnTimer(UINT uTimerID)
{
    if (uTimerID != m_uTimerAnimation)
        return;
    if (m_base.Tick(m_spAlive))
        m_body.Tick(m_spAlive);
}

// CDuiObject overrides

BOOL CDlgBase::IsClass(LPCTSTR lpszName)
{
    return (lpszName && wcscmp(lpszName, L"dlg") == 0) ? TRUE : FALSE;
}

LPCTSTR CDlgBase::GetClassName()
{
    return nullptr;
}

LPCTSTR CDlgBase::GetBaseClassName()
{
    return nullptr;
}

LRESULT CDlgBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (CControlBase* pBase = GetBaseControl(uID)) {
        m_systemButtons.OnNotify(*pBase, uID, uMsg, wParam, lParam, m_spAlive);
        return 0;
    }
    if (GetControl(uID))
        DispatchControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDlgBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    const COLORREF clrBK = m_background.GetColour();
    if (bUpdate)
        pControl->SetUpdate(FALSE, clrBK);
    // While every control is placed anew, each marks itself and the whole window is
    // invalidated once they all stand.
    if (m_bPlacingControls)
        return 0;
    CRect rcInvalid = rcUpdate;
    if (m_bInit) {
        const auto order = DrawingOrder();
        rcInvalid = CControlHost::RenewDrawnAfter(order.data(), order.size(), pControl, rcUpdate, clrBK, FALSE);
    }
    if (m_hWnd)
        InvalidateRect(&rcInvalid, TRUE);
    return 0;
}

HRESULT CDlgBase::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    return m_attributes.SetAttribute(strName, strValue, bLoading);
}

// overridables

CDuiObject* CDlgBase::GetParentObject()
{
    return m_pParentObject;
}

void CDlgBase::CreatePanelHandler(CControlBase* /*pPanel*/, CString /*strName*/)
{
}

CControlBase* CDlgBase::SetControlRect(CControlBase* pControl, CRect rc)
{
    return m_input.GetRouter().SetControlRect(pControl, rc);
}

CControlBase* CDlgBase::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    return m_input.GetRouter().SetControlVisible(pControl, bVisible);
}

CControlBase* CDlgBase::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    return m_input.GetRouter().SetControlDisable(pControl, bDisable);
}

CControlBase* CDlgBase::SetControlDisable(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControl(uControlID), bDisable);
}

void CDlgBase::OnWindowSize(CRect /*rcClient*/)
{
}

// Every body control with the id; a control deeper in the body when none has it.
LRESULT CDlgBase::DispatchControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_body.Dispatch(uID, uMsg, wParam, lParam, m_spAlive))
        return 0;
    if (CControlBase* pControl = GetControl(uID))
        pControl->OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

void CDlgBase::OnCloseWindow()
{
    m_lifetime.OnCloseWindow();
}

void CDlgBase::OnMinimize()
{
    ShowWindow(SW_MINIMIZE);
    ShowOwnedPopups(TRUE);
}

BOOL CDlgBase::OnMaximize()
{
    if (!IsZoomed()) {
        ShowWindow(SW_MAXIMIZE);
        return TRUE;
    }
    ShowWindow(SW_RESTORE);
    return FALSE;
}

void CDlgBase::OnSkin()
{
    CDlgSkin::Open(this);
}

void CDlgBase::SetMaxButtonState()
{
    m_systemButtons.UpdateMaxButton();
}

// operations: ending

void CDlgBase::PostEndDialogOK()
{
    m_lifetime.PostEnd(DuiKit::kEndOK);
}

void CDlgBase::PostEndDialogCancel()
{
    m_lifetime.PostEnd(DuiKit::kEndCancel);
}

void CDlgBase::PostEndDialogNo()
{
    m_lifetime.PostEnd(DuiKit::kEndNo);
}

void CDlgBase::ShowCloseCheckWindow(UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_lifetime.ShowCloseCheckWindow(uMsg);
}

int CDlgBase::DuiMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uStyle, int nWidth,
    int nHeight)
{
    return ::DuiMessageBox(pParent, lpszText, lpszCaption, uStyle, nWidth, nHeight);
}

CRect CDlgBase::PlaceTrayMenu(CRect rcMenu, int nScreenWidth)
{
    return CDlgTrayIcon::PlaceMenu(rcMenu, nScreenWidth);
}

// background

void CDlgBase::OnAttributeImageBk()
{
    const CDlgAttributes::Background background = m_attributes.ChooseBackground();
    if (background.kind == CDlgAttributes::Background::Colour)
        SetBackgroundColour(background.clr);
    else if (background.kind == CDlgAttributes::Background::Resource)
        SetBackgroundImage(background.uResource, L"PNG");
    else
        SetBackgroundImage(background.strFile);
}

void CDlgBase::SetBackgroundImage(UINT nResourceID, CString strType)
{
    CBitmap bitmap;
    CSize size;
    if (LoadBitmapFromResource(nResourceID, strType, bitmap, size))
        m_background.SetImageSize(size);
    DrawBackground(bitmap);
}

void CDlgBase::SetBackgroundImage(CString strFile)
{
    CBitmap bitmap;
    CSize size;
    if (strFile.IsEmpty() || !DuiSystem::Instance()->LoadBitmapFile(strFile, bitmap, size))
        return;
    m_background.SetImageSize(size);
    DrawBackground(bitmap);
}

void CDlgBase::SetBackgroundColour(COLORREF clr)
{
    m_background.SetColour(clr);
    UpdateControlsBackground();
}

void CDlgBase::DrawBackground(CBitmap& bitmap)
{
    CClientDC dcWindow(this);
    if (m_background.Prepare(bitmap, m_attributes.GetSize(), dcWindow))
        UpdateControlsBackground();
}

// painting

void CDlgBase::PaintUpdateRect(CDC& dc, CRect rcUpdate)
{
    m_background.Paint(dc, rcUpdate);
    DrawControl(dc, rcUpdate);
}

std::array<const std::vector<CControlBase*>*, 4> CDlgBase::DrawingOrder() const
{
    return { &m_body.GetAreas(), &m_base.GetAreas(), &m_body.GetControls(), &m_base.GetControls() };
}

void CDlgBase::DrawControl(CDC& dc, CRect rcUpdate)
{
    for (const std::vector<CControlBase*>* pList : DrawingOrder()) {
        for (CControlBase* pControl : *pList) {
            if (pControl)
                pControl->Draw(dc, rcUpdate);
        }
    }
}

void CDlgBase::UpdateControlsBackground()
{
    m_body.SetUpdate(FALSE, m_background.GetColour());
    m_base.SetUpdate(FALSE, m_background.GetColour());
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CDlgBase::SetupRegion(int* pCornerWidths, int nRows)
{
    m_frame.SetupRegion(*this, pCornerWidths, nRows);
}

void CDlgBase::SetTranslucent()
{
    CDlgFrame::ApplyTranslucent(*this, m_attributes.GetTranslucent(), m_attributes.GetTransparentColour());
}

// message handlers: window

int CDlgBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    m_attributes.ApplyResizeStyle();
    return CDialog::OnCreate(lpCreateStruct);
}

void CDlgBase::OnDestroy()
{
    CDialog::OnDestroy();
    KillAllTimers();
}

// Work of the task thread that must run on this thread (an action task, for instance). The
// message only names the task: it runs when the framework is handing over that task now, and
// anything else (another program can post this number too) is passed over without a word.
LRESULT CDlgBase::OnUITask(WPARAM wParam, LPARAM lParam)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    CTaskRunner* pRunner = nullptr;
    DuiKit::IBaseTask* pTask = pSystem ? pSystem->TakeTaskForUI(wParam, lParam, pRunner) : nullptr;
    if (!pTask)
        return 0;
    return CTaskRunner::RunPostedTask(pTask, pRunner);
}

// The end of the dialog that its reserved buttons and handlers ask for: 1 OK, 2 Cancel, any
// other code as it is.
LRESULT CDlgBase::OnUserEndDialog(WPARAM wParam, LPARAM /*lParam*/)
{
    m_lifetime.OnEndDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CDlgBase::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_lifetime.EnterMessage();
    const LRESULT lResult = CDialog::WindowProc(nMessage, wParam, lParam);
    if (*alive)
        m_lifetime.LeaveMessage();
    return lResult;
}

LRESULT CDlgBase::OnSkinPicture(WPARAM wParam, LPARAM lParam)
{
    m_skinChoice.OnSkinPicture(static_cast<UINT>(wParam), lParam);
    return 0;
}

// The tray icon's notification (lParam the mouse message); the main dialog receives it.
LRESULT CDlgBase::OnTrayIcon(WPARAM /*wParam*/, LPARAM lParam)
{
    m_trayIcon.OnNotify(*this, static_cast<UINT>(lParam));
    return 0;
}

// A second copy of the program hands its command line over (wParam its application id): the
// record is taken while the send is delivered, and the sender is answered before any handler
// runs.
LRESULT CDlgBase::OnInterProcessMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    return m_handOver.OnInterProcessMessage(wParam);
}

// A hand-over taken earlier reaches the handlers from the dialog's own loop (wParam its number).
LRESULT CDlgBase::OnHandOverDue(WPARAM wParam, LPARAM /*lParam*/)
{
    m_handOver.OnHandOverDue(wParam);
    return 0;
}

void CDlgBase::PreSubclassWindow()
{
    CDialog::PreSubclassWindow();
    if (CDlgFileDrop::IsEnabled())
        DragAcceptFiles(TRUE);
}

void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    CDlgFileDrop::OnDropFiles(*this, m_skinChoice, hDropInfo);
}

HCURSOR CDlgBase::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_icon.GetSafeHandle());
}

void CDlgBase::OnClose()
{
    OnCloseWindow();
}

void CDlgBase::OnPaint()
{
    CPaintDC dc(this);
    if (IsIconic())
        return;
    CRect rcUpdate = dc.m_ps.rcPaint;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcUpdate.IsRectEmpty() || rcClient.IsRectEmpty() || !m_picture.Prepare(dc, rcClient.Size(), FALSE))
        return;
    m_picture.ComposeDirtyPart(rcUpdate, [this](CDC& dcPicture, CRect rcBox) { PaintUpdateRect(dcPicture, rcBox); });
    dc.BitBlt(rcUpdate.left, rcUpdate.top, rcUpdate.Width(), rcUpdate.Height(), &m_picture.GetDC(), rcUpdate.left,
        rcUpdate.top, SRCCOPY);
}

void CDlgBase::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    MarkDirty(lpRect);
    // A hidden window is painted whole when it shows; asking the system for each control
    // of a dialog being built costs a round trip apiece.
    if (IsWindowVisible())
        CDialog::InvalidateRect(lpRect, bErase);
}

void CDlgBase::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CDlgBase::MarkDirty(LPCRECT lpRect)
{
    m_picture.MarkDirty(lpRect);
}

BOOL CDlgBase::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CDlgBase::OnNcPaint()
{
    m_frame.PaintFirstNonClient(*this);
}

void CDlgBase::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    const RECT rcProposed = lpncsp->rgrc[0];
    CDialog::OnNcCalcSize(bCalcValidRects, lpncsp);
    CDlgFrame::CalcClientRect(bCalcValidRects, lpncsp, rcProposed, m_attributes.IsResizable());
}

LRESULT CDlgBase::OnNcHitTest(CPoint point)
{
    if (!m_attributes.IsResizable())
        return HTCLIENT;
    ScreenToClient(&point);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    return m_frame.HitTest(point, rcWindow.Size());
}

BOOL CDlgBase::OnNcActivate(BOOL bActive)
{
    if (!bActive && m_attributes.IsAutoClose()) {
        PostEndDialogCancel();
        return TRUE;
    }
    if (m_input.OnActivate(bActive))
        InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialog::OnGetMinMaxInfo(lpMMI);
    CDlgFrame::LimitMinMaxInfo(m_hWnd, lpMMI, m_attributes.GetSize());
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialog::OnWindowPosChanging(lpwndpos);
    CDlgFrame::LimitWindowPos(m_hWnd, lpwndpos, m_attributes.GetSize());
}

void CDlgBase::OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen)
{
    if (!IsZoomed()) {
        CDialog::OnDisplayChange(nImageDepth, cxScreen, cyScreen);
        return;
    }
    const CRect rcWork = CDlgFrame::WorkAreaOf(m_hWnd);
    SetWindowPos(nullptr, 0, 0, rcWork.Width(), rcWork.Height(), SWP_NOMOVE | SWP_SHOWWINDOW);
}

void CDlgBase::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    const BOOL bMinimized = nType == SIZE_MINIMIZED;
    if (!bMinimized) {
        SetupRegion(nullptr, 0);
        const BOOL bZoomed = IsZoomed();
        m_frame.SetMaximized(bZoomed);
        SetTranslucent();
        if (!m_attributes.IsNineGridFrame()) {
            if (CControlBase* pFrame = GetBaseControl(DuiKit::kIdFramePicture))
                pFrame->SetVisible(!bZoomed);
        }
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    m_rc = rcClient;
    OnWindowSize(rcClient);
    SetMaxButtonState();
    if (!bMinimized)
        PlaceControls();
    InvalidateRect(nullptr, TRUE);
}

// Every control places itself anew; the control under the mouse is looked for once all
// stand in their new places, and the window is invalidated whole by the caller, so a resize
// costs one pass over the controls, not one per control.
void CDlgBase::PlaceControls()
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bPlacingControls = TRUE;
    for (std::vector<CControlBase*>* pList :
        { &m_base.GetAreas(), &m_base.GetControls(), &m_body.GetAreas(), &m_body.GetControls() }) {
        for (size_t i = 0; i < pList->size(); ++i) {
            (*pList)[i]->OnPositionChange();
            if (!*alive)
                return;
        }
    }
    m_bPlacingControls = FALSE;
    m_input.GetRouter().RecheckHover();
}

// message handlers: input

void CDlgBase::SetFocusControl(CControlBase* pControl)
{
    m_input.GetRouter().SetFocusControl(pControl);
}

// The dialog manager would pass the keyboard on to the first child window (a web view, a
// hosted control), or to the one that had it when the dialog was left, whatever control
// the user chose: the keyboard is placed by the rule of the input router instead.
void CDlgBase::OnSetFocus(CWnd* /*pOldWnd*/)
{
    m_input.GetRouter().PlaceKeyboard();
}

// Activated, the dialog manager would hand the keyboard back to the child window that had
// it when the dialog was left (and a web view given it makes itself the focus control
// again), though the focus control may have changed meanwhile: only the window's own
// activation runs, and the rule places the keyboard.
void CDlgBase::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    if (nState == WA_INACTIVE || bMinimized) {
        CDialog::OnActivate(nState, pWndOther, bMinimized);
        return;
    }
    const std::shared_ptr<bool> alive = m_spAlive;
    ::DefWindowProcW(m_hWnd, WM_ACTIVATE, MAKEWPARAM(nState, bMinimized),
        reinterpret_cast<LPARAM>(pWndOther ? pWndOther->GetSafeHwnd() : nullptr));
    if (*alive)
        m_input.GetRouter().PlaceKeyboard();
}

LRESULT CDlgBase::OnKeyboardPlacement(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_input.GetRouter().OnKeyboardPlacementDue();
    return 0;
}

// A press in a child window (a module's view, an ActiveX control) goes to that window alone,
// which may take the keyboard without telling anyone: its control becomes the focus control.
// A child window destroyed may have held the keyboard: the rule places it anew.
LRESULT CDlgBase::OnParentNotify(WPARAM wParam, LPARAM lParam)
{
    const UINT uEvent = LOWORD(wParam);
    if (uEvent == WM_DESTROY)
        m_input.GetRouter().PlaceKeyboardLater();
    if (uEvent == WM_LBUTTONDOWN || uEvent == WM_RBUTTONDOWN || uEvent == WM_MBUTTONDOWN) {
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ::ClientToScreen(m_hWnd, &pt);
        HWND hPressed = ::WindowFromPoint(pt);
        if (hPressed && hPressed != m_hWnd && ::IsChild(m_hWnd, hPressed))
            m_input.GetRouter().FocusWindowPressed(hPressed);
    }
    return Default();
}

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point)
{
    m_input.OnMouseMove(nFlags, point);
}

void CDlgBase::OnMouseLeave()
{
    m_input.OnMouseLeave();
}

void CDlgBase::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_input.OnLButtonDown(nFlags, point, m_attributes.IsWindowDrag()))
        Default();
}

void CDlgBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_input.OnLButtonUp(nFlags, point))
        Default();
}

void CDlgBase::OnCaptureChanged(CWnd* pWnd)
{
    m_input.OnCaptureChanged(pWnd ? pWnd->GetSafeHwnd() : nullptr);
}

// Windows' own handling follows (it ends a menu loop), unless the press's end closed the dialog.
LRESULT CDlgBase::OnCancelModeMessage(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_input.OnCancelMode();
    return *alive ? Default() : 0;
}

void CDlgBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_input.OnLButtonDblClk(nFlags, point))
        Default();
}

void CDlgBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonDown(nFlags, point))
        Default();
}

void CDlgBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonUp(nFlags, point))
        Default();
}

void CDlgBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_input.OnRButtonDblClk(nFlags, point))
        Default();
}

BOOL CDlgBase::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    return m_input.GetRouter().OnMouseWheel(zDelta, pt);
}

void CDlgBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Characters come after the keys, made by the keyboard layout or the input method, and go
// to the focus control alone.
LRESULT CDlgBase::OnCharMessage(WPARAM wParam, LPARAM lParam)
{
    return RouteChar(WM_CHAR, wParam, lParam);
}

LRESULT CDlgBase::OnImeChar(WPARAM wParam, LPARAM lParam)
{
    return RouteChar(WM_IME_CHAR, wParam, lParam);
}

LRESULT CDlgBase::OnImeStartComposition(WPARAM wParam, LPARAM lParam)
{
    return RouteChar(WM_IME_STARTCOMPOSITION, wParam, lParam);
}

LRESULT CDlgBase::RouteChar(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    LRESULT lResult = 0;
    if (m_input.GetRouter().RouteChar(uMsg, wParam, lParam, lResult) || !*alive)
        return lResult;
    // The message as it came: the control may have sent the window others meanwhile.
    return DefWindowProc(uMsg, wParam, lParam);
}

BOOL CDlgBase::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !m_hWnd)
        return FALSE;
    if (m_navigation.PreTranslate(*pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// tooltips

void CDlgBase::SetTooltip(CControlBase* pControl, CString strTooltip, CRect rect, BOOL bControlWidth, int nTipWidth)
{
    const int nMaxWidth = (bControlWidth && pControl) ? pControl->GetRect().Width() : nTipWidth;
    m_tooltip.Set(pControl ? pControl->GetID() : 0, strTooltip, rect, nMaxWidth);
}

void CDlgBase::ClearTooltip()
{
    m_tooltip.Clear();
}

// popups

CDlgPopup* CDlgBase::GetDlgPopup()
{
    return m_popup.Get();
}

void CDlgBase::OpenDlgPopup(CDlgPopup* pPopup, CRect rc, UINT uMessageID, BOOL bShow)
{
    if (m_hWnd)
        ClientToScreen(&rc);
    m_popup.Open(pPopup, this, rc, uMessageID, bShow);
}

void CDlgBase::CloseDlgPopup()
{
    if (!m_popup.IsRecorded())
        return;
    const std::shared_ptr<bool> alive = m_spAlive;
    m_input.GetRouter().DropFocusIfNotHover();
    if (!*alive)
        return;
    m_popup.Close();
}

// dragging

void CDlgBase::BeginControlDrag(CControlBase* pControl, CString strXmlTemplate, CString strSplitValue1,
    CString strSplitValue2)
{
    m_drag.Begin(pControl, strXmlTemplate, strSplitValue1, strSplitValue2);
}

BOOL CDlgBase::DropControlAt(CPoint point, CString strSplitValue1, CString strSplitValue2)
{
    return m_body.DropControlAt(point, strSplitValue1, strSplitValue2);
}

void CDlgBase::EndControlDrag()
{
    m_input.EndControlDrag();
}

void CDlgBase::FinishControlDrag()
{
    m_input.FinishControlDrag();
}

void CDlgBase::EndDragOfLeavingControl()
{
    m_input.AbandonControlDrag(TRUE);
}
