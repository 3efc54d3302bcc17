#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgFileDrop.h"
#include "framework/windows/CDlgPlacement.h"
#include "framework/windows/CHandOverRecord.h"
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
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CDuiPicture.h"
#include "framework/controls/CDlgSkin.h"
#include "platform/CClientDC.h"
#include "platform/CWinApp.h"
#include "platform/CPaintDC.h"
#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CDlgBase, CDialog)

namespace {

// The single-instance hand-over message; the same name gives the same number in every
// module, so the dialog's map needs no other initialisation.
const UINT g_uInterProcessMessage = ::RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");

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
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_DESTROY()
    ON_WM_DISPLAYCHANGE()
    ON_MESSAGE(DuiKit::kMsgUITask, OnUITask)
    ON_WM_DROPFILES()
    ON_MESSAGE(DuiKit::kMsgEndDialog, OnUserEndDialog)
    ON_MESSAGE(DuiKit::kMsgSkinPicture, OnSkinPicture)
    ON_MESSAGE(DuiKit::kMsgTrayIcon, OnTrayIcon)
    ON_REGISTERED_MESSAGE(g_uInterProcessMessage, OnInterProcessMessage)
END_MESSAGE_MAP()

namespace {

// Codes the dialog itself sends to the handlers.
const UINT kHandlerLButtonDown = 22;
const UINT kHandlerMessage4CE = 23;
const UINT kHandlerOutsideWindow = 25;
const UINT kHandlerRButtonUp = 26;
// A message of the application's modules that the handlers hear of.
const UINT kMsgModuleNotice = 0x4CE;
const UINT kAnimationPeriod = 30;
const WCHAR kSkinPrefix[] = L"skin:";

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
    m_router.SetHover(nullptr);
    m_router.SetFocusQuietly(nullptr);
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
    m_vecControlValue.push_back(ControlValue { strControlName, strAttribute, strValue });
}

CString CDlgBase::GetControlValue(CString strControlName, CString strAttribute) const
{
    CString strValue;
    for (const ControlValue& value : m_vecControlValue) {
        if (value.strName == strControlName && value.strAttribute == strAttribute)
            strValue = value.strValue;
    }
    return strValue;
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

CControlHost::Factory CDlgBase::ControlFactory()
{
    return [this](LPCTSTR lpszName) { return DuiSystem::CreateControlByName(lpszName, GetSafeHwnd(), this); };
}

void CDlgBase::InitUI(CRect rcClient, DuiXmlRef pNode)
{
    if (!m_strFramePicture.IsEmpty()) {
        CDuiPicture* pPicture = new CDuiPicture(GetSafeHwnd(), this, DuiKit::kIdFramePicture, rcClient, TRUE);
        pPicture->SetAttribute(L"image", m_strFramePicture, TRUE);
        if (m_nFrameWLT != 0)
            pPicture->SetShowModeMid(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
        else
            pPicture->SetShowMode(3, m_nFrameSize);
        pPicture->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
        m_base.GetAreas().push_back(pPicture);
    }
    m_body.LoadChildren(pNode, ControlFactory(), FALSE);
    MarkDirty(nullptr);
}

void CDlgBase::ApplyControlValues()
{
    for (const ControlValue& value : m_vecControlValue) {
        if (value.strName.IsEmpty())
            continue;
        CControlBase* pControl = GetControl(value.strName);
        if (!pControl)
            pControl = GetBaseControl(value.strName);
        if (!pControl)
            continue;
        if (value.strAttribute == L"show") {
            pControl->SetVisible(_wtoi(value.strValue));
        } else if (value.strAttribute == L"title") {
            if (pControl->IsClass(L"controlfont"))
                static_cast<CControlBaseFont*>(pControl)->SetControlTitle(value.strValue);
        } else if (value.strAttribute == L"value" && pControl->IsClass(L"combobox")) {
            static_cast<CDuiComboBox*>(pControl)->SetComboValue(value.strValue);
        } else {
            pControl->SetAttribute(value.strAttribute, value.strValue, TRUE);
        }
    }
}

void CDlgBase::SetDialogSize()
{
    for (const ControlValue& value : m_vecControlValue) {
        if (!value.strName.IsEmpty())
            continue;
        if (value.strAttribute == L"width") {
            m_nWidth = _wtoi(value.strValue);
            m_rc = CRect(0, 0, m_nWidth, m_nHeight);
        } else if (value.strAttribute == L"height") {
            m_nHeight = _wtoi(value.strValue);
            m_rc = CRect(0, 0, m_nWidth, m_nHeight);
        } else {
            SetAttribute(value.strAttribute, value.strValue, TRUE);
        }
    }
}

void CDlgBase::TestMainThread()
{
    if (::GetCurrentThreadId() != m_dwThreadId)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"TestMainThread failed");
}

// MFC overrides

BOOL CDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (HICON hIcon = m_icon.GetSafeHandle()) {
        SetIcon(hIcon, TRUE);
        SetIcon(hIcon, FALSE);
    }

    DuiXmlDoc xmlDoc;
    DuiXmlRef root;
    BOOL bLoaded = !m_strXmlFile.IsEmpty() && DuiSystem::Instance()->LoadXmlFile(xmlDoc, m_strXmlFile);
    if (!bLoaded && !m_strXmlContent.IsEmpty())
        bLoaded = static_cast<bool>(xmlDoc.load(m_strXmlContent.GetString(), pugi::parse_default));
    if (bLoaded) {
        root = xmlDoc.child(L"dlg");
        if (root) {
            Load(root);
            m_rc = CRect(0, 0, m_nWidth, m_nHeight);
        }
    }
    SetDialogSize();
    SetWindowText(m_strTitle);
    CreateTitleFont();

    DuiDpiScaleSize(m_nWidth, m_nHeight);
    SetWindowPos(m_bTopMost ? &wndTopMost : &wndTop, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_HIDEWINDOW);

    CRect rcClient;
    GetClientRect(&rcClient);
    if (root) {
        LoadControlsFromXml(rcClient, root.child(L"base"));
        InitUI(rcClient, root.child(L"body"));
        ApplyControlValues();
    }
    if (m_bAppWin == 0)
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    OnAttributeImageBk();
    PlaceByGravity();
    ShowWindow(SW_SHOW);
    // The drop shadow: drawn from the shadow image, else computed when a size is given.
    m_shadowStyle.Apply(m_WndShadow, GetSafeHwnd());
    m_uTimerAnimation = CTimer::SetTimer(kAnimationPeriod, CString(), 0);
    m_tooltip.Create(m_hWnd);
    m_bInit = TRUE;
    if (m_pDuiHandler)
        m_pDuiHandler->OnInit();
    return TRUE;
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

void CDlgBase::PlaceByGravity()
{
    CDlgPlacement::PlaceByGravity(*this, m_nGravity, GetParentObject());
}

// CTimer overrides

void CDlgBase::OnNamedTimer(UINT uTimerID, CString strTimerName)
{
    DuiSystem::Instance()->CallDuiHandlerTimer(uTimerID, strTimerName);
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
    CControlBase* pBase = GetBaseControl(uID);
    if (pBase) {
        if (pBase->IsThisObject(DuiKit::kIdButtonMin, L"button.min")) {
            if (uMsg == DuiKit::kNotifyClick)
                OnMinimize();
        } else if (pBase->IsThisObject(DuiKit::kIdButtonMax, L"button.max")) {
            if (uMsg == DuiKit::kNotifyClick)
                OnMaximize();
        } else if (pBase->IsThisObject(DuiKit::kIdButtonClose, L"button.close")) {
            if (pBase->GetAction() == L"hide-window") {
                ShowWindow(SW_HIDE);
            } else if (pBase->GetAction() == L"close-check-window") {
                const std::shared_ptr<bool> alive = m_spAlive;
                if (m_pDuiHandler)
                    m_pDuiHandler->OnCloseCheckWindow();
                if (*alive)
                    ShowCloseCheckWindow(uMsg, wParam, lParam);
            } else if (uMsg == DuiKit::kNotifyClick) {
                PostEndDialogCancel();
            }
        } else if (pBase->IsThisObject(DuiKit::kIdButtonSkin, L"button.skin")) {
            if (uMsg == DuiKit::kNotifyClick)
                OnSkin();
        } else {
            m_base.Dispatch(uID, uMsg, wParam, lParam, m_spAlive);
        }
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

    if (strName == L"appwin")
        m_bAppWin = ::StrToIntW(strValue);
    else if (strName == L"title") {
        ParseDuiString(strValue);
        m_strTitle = strValue;
    } else if (strName == L"width")
        m_nWidth = ::StrToIntW(strValue);
    else if (strName == L"height")
        m_nHeight = ::StrToIntW(strValue);
    else if (strName == L"resize")
        return OnAttributeResize(strValue, bLoading);
    else if (strName == L"frame") {
        ParseDuiString(strValue);
        m_strFramePicture = strValue;
    } else if (strName == L"framesize")
        m_nFrameSize = ::StrToIntW(strValue);
    else if (strName == L"width-lt")
        m_nFrameWLT = ::StrToIntW(strValue);
    else if (strName == L"height-lt")
        m_nFrameHLT = ::StrToIntW(strValue);
    else if (strName == L"width-rb")
        m_nFrameWRB = ::StrToIntW(strValue);
    else if (strName == L"height-rb")
        m_nFrameHRB = ::StrToIntW(strValue);
    else if (strName == L"bkimg") {
        ParseDuiString(strValue);
        m_strBkImg = strValue;
    } else if (strName == L"crbk")
        m_crlBack = HexStringToRGB(strValue);
    else if (strName == L"crtransparent")
        m_clrTransparent = HexStringToRGB(strValue);
    else if (strName == L"img-ecm") {
        m_nImageEcm = ::StrToIntW(strValue);
        return S_OK;
    } else if (strName == L"translucent")
        m_nTranslucent = std::min(std::max(::StrToIntW(strValue), 0), 255);
    else if (strName == L"img-shadow")
        return OnAttributeImageShadow(strValue, bLoading);
    else if (m_shadowStyle.SetValue(strName, ::StrToIntW(strValue)))
        return 1;
    else if (strName == L"topmost")
        m_bTopMost = ::StrToIntW(strValue);
    else if (strName == L"wnd-drag")
        m_bWndDrag = ::StrToIntW(strValue);
    else if (strName == L"gravity")
        m_nGravity = ::StrToIntW(strValue);
    else if (strName == L"autoclose")
        m_bAutoClose = ::StrToIntW(strValue);
    else
        return E_FAIL;
    return 1;
}

HRESULT CDlgBase::OnAttributeResize(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    m_bResize = ::StrToIntW(strValue);
    ApplyResizeStyle();
    return LoadingResult(bLoading);
}

void CDlgBase::ApplyResizeStyle()
{
    if (!m_hWnd)
        return;
    DWORD dwStyle = GetStyle() & ~WS_CAPTION;
    dwStyle |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | 0x8;
    if (m_bResize == 0)
        dwStyle &= ~WS_THICKFRAME;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle));
}

HRESULT CDlgBase::OnAttributeImageShadow(const CString& strValue, BOOL bLoading)
{
    if (!m_shadowStyle.LoadImage(strValue, m_nImageEcm, m_WndShadow))
        return E_FAIL;
    return LoadingResult(bLoading);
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
    return m_router.SetControlRect(pControl, rc);
}

CControlBase* CDlgBase::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    return m_router.SetControlVisible(pControl, bVisible);
}

CControlBase* CDlgBase::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    return m_router.SetControlDisable(pControl, bDisable);
}

CControlBase* CDlgBase::SetControlDisable(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControl(uControlID), bDisable);
}

void CDlgBase::OnWindowSize(CRect /*rcClient*/)
{
}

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
    CControlBase* pClose = GetBaseControl(L"button.close");
    if (pClose) {
        if (pClose->GetAction() == L"hide-window")
            ShowWindow(SW_HIDE);
        else
            PostEndDialogCancel();
        return;
    }
    if (CControlBase* pQuotesClose = GetBaseControl(L"compositequotes.close"))
        pQuotesClose->SendMessage(DuiKit::kNotifyClick, 0, 0);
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

// The maximize button shows what a click would do: restore while the window is maximized,
// maximize otherwise. The window's state decides, so repeated size changes while maximized
// keep the restore look.
void CDlgBase::SetMaxButtonState()
{
    CControlBase* pButton = GetReservedBaseControl(DuiKit::kIdButtonMax, L"button.max");
    if (!pButton)
        return;
    if (IsZoomed() && !pButton->GetSkin2().IsEmpty()) {
        ShowMaxButtonSkin(pButton, L"還原", pButton->GetSkin2());
        pButton->SetImgChange(0);
    } else if (!pButton->GetSkin1().IsEmpty()) {
        ShowMaxButtonSkin(pButton, L"最大化", pButton->GetSkin1());
        pButton->SetImgChange(1);
    }
}

void CDlgBase::ShowMaxButtonSkin(CControlBase* pButton, LPCTSTR lpszTip, const CString& strSkin)
{
    pButton->SetTipText(lpszTip);
    if (pButton->IsClass(L"controlfont")) {
        CControlBaseFont* pFontButton = static_cast<CControlBaseFont*>(pButton);
        pFontButton->SetImageCount(4);
        pFontButton->OnAttributeSkin(strSkin, FALSE);
    }
    pButton->UpdateControl(TRUE);
}

CControlBase* CDlgBase::GetReservedBaseControl(UINT uID, LPCTSTR lpszName)
{
    return m_base.FindThis(uID, lpszName);
}

// operations: ending

void CDlgBase::PostEndDialogOK()
{
    if (GetSafeHwnd())
        PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
}

void CDlgBase::PostEndDialogCancel()
{
    if (GetSafeHwnd())
        PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndCancel, 0);
}

void CDlgBase::PostEndDialogNo()
{
    if (GetSafeHwnd())
        PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndNo, 0);
}

void CDlgBase::ShowCloseCheckWindow(UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (uMsg != DuiKit::kNotifyClick)
        return;
    // The question runs its own modal loop, in which anything may happen to this dialog.
    const std::shared_ptr<bool> alive = m_spAlive;
    const int nAnswer = DuiSystem::ShowDuiDialog(L"dlg_CloseWindow", nullptr, CString(), TRUE);
    if (*alive && nAnswer == static_cast<int>(DuiKit::kEndOK))
        PostEndDialogNo();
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
    CString strImage = m_strBkImg;
    if (!strImage.IsEmpty()) {
        if (strImage.Find(kSkinPrefix) == 0)
            strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.Find(L'.') >= 0) {
            SetBackgroundImage(strImage);
            return;
        }
        const UINT nID = static_cast<UINT>(_wtoi(strImage));
        if (nID != 0) {
            SetBackgroundImage(nID, L"PNG");
            return;
        }
    } else if (m_crlBack != 0) {
        SetBackgroundColour(m_crlBack);
        return;
    } else {
        int nType = -1;
        UINT uResource = 0;
        COLORREF clr = 0;
        CString strFile;
        if (DuiSystem::Instance()->GetSkinWindow(&nType, &uResource, &clr, &strFile)) {
            if (nType == 0 && uResource != 0) {
                SetBackgroundImage(uResource, L"PNG");
                return;
            }
            if (nType == 1) {
                SetBackgroundColour(clr);
                return;
            }
            if (nType == 2) {
                SetBackgroundImage(strFile);
                return;
            }
        }
    }
    SetBackgroundImage(DuiSystem::Instance()->GetSkin(L"SKIN_PIC_0"));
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
    if (m_background.Prepare(bitmap, CSize(m_nWidth, m_nHeight), dcWindow))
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
    CDlgFrame::ApplyTranslucent(*this, m_nTranslucent, m_clrTransparent);
}

// message handlers: window

int CDlgBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    ApplyResizeStyle();
    return CDialog::OnCreate(lpCreateStruct);
}

void CDlgBase::OnDestroy()
{
    CDialog::OnDestroy();
    KillAllTimers();
}

// Work of the task thread that must run on this thread (an action task, for instance).
LRESULT CDlgBase::OnUITask(WPARAM wParam, LPARAM lParam)
{
    auto* pTask = reinterpret_cast<DuiKit::IBaseTask*>(wParam);
    if (!pTask)
        return 0;
    return CTaskRunner::RunPostedTask(pTask, reinterpret_cast<CTaskRunner*>(lParam));
}

// The end of the dialog that its reserved buttons and handlers ask for: 1 OK, 2 Cancel, any
// other code as it is. A handler that refuses OK keeps its dialog just as it was: open,
// registered and with its timers running. A dialog that ends stops its timers, and one
// opened modeless by DuiSystem::ShowDuiDialog then deletes itself.
LRESULT CDlgBase::OnUserEndDialog(WPARAM wParam, LPARAM /*lParam*/)
{
    if (m_bDeleteWhenIdle)
        return 0;
    const std::shared_ptr<bool> alive = m_spAlive;
    const int nCode = static_cast<int>(wParam);
    if (nCode == IDOK && m_pDuiHandler && !m_pDuiHandler->CanEndDialog())
        return 0;
    if (!*alive)
        return 0;
    KillAllTimers();
    if (nCode == IDOK)
        OnOK();
    else if (nCode == IDCANCEL)
        OnCancel();
    else
        EndDialog(nCode);
    // Callers further up the stack may still hold the dialog: it goes when its outermost
    // message returns (WindowProc), and until then it stays registered.
    if (*alive && m_bAutoDelete)
        m_bDeleteWhenIdle = TRUE;
    return 0;
}

LRESULT CDlgBase::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    ++m_nMessageDepth;
    const LRESULT lResult = CDialog::WindowProc(nMessage, wParam, lParam);
    if (!*alive)
        return lResult;
    if (--m_nMessageDepth == 0 && m_bDeleteWhenIdle) {
        // Deleting destroys the window, whose last messages come through here again.
        m_bDeleteWhenIdle = FALSE;
        DuiSystem::Instance()->RemoveDuiDialog(this);
    }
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

// A second copy of the program hands its command line over (wParam its application id).
// Only this program's main dialog takes the record, and only with this program's key.
LRESULT CDlgBase::OnInterProcessMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (pSystem->GetDuiDialog(0) != this || wParam != pSystem->GetAppID())
        return 0;
    CHandOverRecord record;
    if (!record.Read(pSystem->GetAppID()))
        return 0;
    const CString strKey = pSystem->GetConfig(L"appMutex");
    if (strKey.IsEmpty() || strKey != record.GetKey())
        return 0;
    pSystem->CallDuiHandler(record.GetID(), record.GetName(), record.GetCode(), record.GetWParam(),
        record.GetRecordAddress());
    return 1;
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
    CDlgFrame::CalcClientRect(bCalcValidRects, lpncsp, rcProposed, m_bResize);
}

LRESULT CDlgBase::OnNcHitTest(CPoint point)
{
    if (!m_bResize)
        return HTCLIENT;
    ScreenToClient(&point);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    return m_frame.HitTest(point, rcWindow.Size());
}

BOOL CDlgBase::OnNcActivate(BOOL bActive)
{
    if (!bActive && m_bAutoClose) {
        PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndCancel, 0);
        return TRUE;
    }
    m_bNCActivate = bActive;
    if (!bActive) {
        m_router.SetTracking(FALSE);
        m_bIsSetCapture = FALSE;
        m_bIsLButtonDblClk = FALSE;
        const std::shared_ptr<bool> alive = m_spAlive;
        if (m_bIsLButtonDown) {
            m_bIsLButtonDown = FALSE;
            if (CControlBase* pHover = m_router.GetHover())
                pHover->OnLButtonUp(0, CPoint(-1, -1));
            if (!*alive)
                return TRUE;
            m_router.SetHover(nullptr);
        } else {
            m_router.LeaveHover();
            if (!*alive)
                return TRUE;
            NotifyOutsideOnDeactivate();
            if (!*alive)
                return TRUE;
        }
    }
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CDlgBase::NotifyOutsideOnDeactivate()
{
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CPoint ptClient = ptCursor;
    ScreenToClient(&ptClient);
    const BOOL bInDialog = m_rc.PtInRect(ptClient);
    HWND hParent = ::GetParent(m_hWnd);
    BOOL bOutside = !bInDialog;
    if (hParent) {
        CRect rcParent;
        ::GetClientRect(hParent, &rcParent);
        CPoint ptParent = ptCursor;
        ::ScreenToClient(hParent, &ptParent);
        bOutside = !bInDialog && !rcParent.PtInRect(ptParent);
    }
    if (bOutside)
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerLButtonDown, 0, 0);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (!rcWindow.PtInRect(ptCursor))
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerOutsideWindow, 0, 0);
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialog::OnGetMinMaxInfo(lpMMI);
    CDlgFrame::LimitMinMaxInfo(m_hWnd, lpMMI, CSize(m_nWidth, m_nHeight));
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialog::OnWindowPosChanging(lpwndpos);
    CDlgFrame::LimitWindowPos(m_hWnd, lpwndpos, CSize(m_nWidth, m_nHeight));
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
        if (m_nFrameWLT == 0) {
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
    m_router.RecheckHover();
}

// input: the router's rules for a dialog

IInputRouterHost::Layers CDlgBase::GetInputLayers()
{
    return Layers { &m_base.GetControls(), &m_body.GetControls() };
}

BOOL CDlgBase::MovesUntracked(size_t nLayer)
{
    return nLayer == 1;
}

BOOL CDlgBase::IsResponsive(CControlBase* pControl)
{
    return pControl && pControl->IsControlVisible() && pControl->IsResponse();
}

BOOL CDlgBase::IsHoverCandidate(CControlBase* pControl, CPoint point)
{
    if (!IsResponsive(pControl) || !pControl->PtInRect(point))
        return FALSE;
    if (pControl->GetName() != L"systembar.pannel" || !pControl->IsClass(L"div"))
        return TRUE;
    // The system bar takes the mouse only over its buttons, not over its empty right part.
    CRect rc = pControl->GetRect();
    LONG nRight = 0;
    for (CControlBase* pChild : pControl->GetControls()) {
        if (pChild->IsClass(L"textbtn"))
            nRight = std::max(nRight, pChild->GetRect().right);
    }
    rc.right = nRight;
    return rc.PtInRect(point);
}

BOOL CDlgBase::TakesPress(CControlBase* pControl, UINT nFlags, CPoint point)
{
    return IsResponsive(pControl) && pControl->PtInRect(point) && pControl->OnCheckMouseResponse(nFlags, point);
}

BOOL CDlgBase::TakesRelease(CControlBase* pControl, BOOL /*bDoubleClick*/)
{
    return IsResponsive(pControl);
}

void CDlgBase::FocusPressed(CControlBase* pControl)
{
    SetFocusControl(pControl);
}

HWND CDlgBase::GetInputWindow()
{
    return m_hWnd;
}

// The dialog's own handler: a derived dialog's additions to it are not run again.
void CDlgBase::RouteMouseMove(UINT nFlags, CPoint point)
{
    CDlgBase::OnMouseMove(nFlags, point);
}

// message handlers: input

void CDlgBase::SetFocusControl(CControlBase* pControl)
{
    m_router.SetFocusControl(pControl);
}

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.TrackMouse();
    m_router.MoveHover(nFlags, point, m_bIsLButtonDown);
    if (!*alive)
        return;
    m_drag.Track(nFlags, point, m_body.GetControls());
    if (!*alive || m_bIsLButtonDown)
        return;
    m_router.MoveLayers(nFlags, point);
}

void CDlgBase::OnMouseLeave()
{
    m_router.OnMouseLeave(m_bIsLButtonDown);
}

void CDlgBase::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsLButtonDblClk = FALSE;
    BOOL bDragWindow = TRUE;
    const BOOL bWasCaptured = m_bIsSetCapture;
    // The flag is up before the control hears of the press: a move it causes is its own.
    const BOOL bHoverTakes = TakesPress(m_router.GetHover(), nFlags, point);
    if (bHoverTakes)
        m_bIsLButtonDown = TRUE;
    BOOL bTaken = FALSE;
    const BOOL bPressed = m_router.PressHover(nFlags, point, &CControlBase::OnLButtonDown, &bTaken);
    if (!*alive)
        return;
    if (bPressed) {
        CControlBase* pHover = m_router.GetHover();
        if (!bWasCaptured && (!pHover || pHover->OnCheckMouseResponse(nFlags, point))) {
            SetCapture();
            m_bIsSetCapture = TRUE;
            return;
        }
        bDragWindow = !(bWasCaptured && bTaken);
    } else if (bHoverTakes) {
        // The focus change took the control away before it got the press.
        return;
    }
    if (bDragWindow && m_bWndDrag) {
        // Windows moves the window as if its caption were pressed; it reads a screen point.
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
    }
    Default();
}

void CDlgBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_bIsSetCapture) {
        ::ReleaseCapture();
        if (!*alive)
            return;
        m_bIsSetCapture = FALSE;
    }
    m_bIsLButtonDown = FALSE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnLButtonUp, FALSE);
    if (!*alive)
        return;
    if (m_drag.IsUnderway()) {
        ::SetCursor(m_drag.GetEndCursor());
        EndControlDrag();
        if (!*alive)
            return;
    }
    m_bIsLButtonDblClk = FALSE;
    Default();
}

void CDlgBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsLButtonDblClk = TRUE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnLButtonDblClk, TRUE);
    if (!*alive)
        return;
    CControlBase* pCaption = GetBaseControl(L"win.caption");
    if (!pCaption)
        pCaption = GetBaseControl(DuiKit::kIdCaption);
    if (pCaption && pCaption->PtInRect(point)) {
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
    }
    Default();
}

void CDlgBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsRButtonDblClk = FALSE;
    const BOOL bHoverTakes = TakesPress(m_router.GetHover(), nFlags, point);
    if (bHoverTakes)
        m_bIsRButtonDown = TRUE;
    const BOOL bPressed = m_router.PressHover(nFlags, point, &CControlBase::OnRButtonDown);
    if (!*alive || (bHoverTakes && !bPressed))
        return;
    Default();
}

void CDlgBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsRButtonDown = FALSE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnRButtonUp, FALSE);
    if (!*alive)
        return;
    m_bIsRButtonDblClk = FALSE;
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsRButtonDblClk = TRUE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnRButtonDblClk, TRUE);
    if (!*alive)
        return;
    Default();
}

BOOL CDlgBase::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    return m_router.OnMouseWheel(zDelta, pt);
}

void CDlgBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

// keys

CControlBase* CDlgBase::FindTabControl(BOOL bForward)
{
    auto qualifies = [](CControlBase* pControl) {
        return pControl->IsControlVisible() && !pControl->GetDisable() && pControl->IsTabStop();
    };
    CControlBase* pFocus = m_router.GetFocus();
    std::vector<CControlBase*> order(m_body.GetControls());
    if (!bForward)
        std::reverse(order.begin(), order.end());
    auto itFocus = std::find(order.begin(), order.end(), pFocus);
    if (itFocus != order.end()) {
        for (auto it = itFocus + 1; it != order.end(); ++it) {
            if (qualifies(*it))
                return *it;
        }
    }
    if (!pFocus || itFocus != order.end()) {
        for (CControlBase* pControl : order) {
            if (qualifies(pControl))
                return pControl;
        }
        return nullptr;
    }
    // The focus lies inside a container: the container under the mouse continues the order.
    if (!m_router.GetHover() && !order.empty())
        m_router.SetHover(order.front());
    CControlBase* pHover = m_router.GetHover();
    if (!pHover)
        return nullptr;
    return bForward ? pHover->GetNextTabControl(pFocus) : pHover->GetPrevTabControl(pFocus);
}

BOOL CDlgBase::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !m_hWnd)
        return FALSE;
    const UINT nMessage = pMsg->message;
    if (nMessage == WM_KEYDOWN || nMessage == WM_SYSKEYDOWN) {
        const UINT nModifiers = GetKeyModifiers();
        const UINT nChar = static_cast<UINT>(pMsg->wParam);
        if (nChar == VK_TAB && (nModifiers == 0 || nModifiers == VK_SHIFT)) {
            CControlBase* pNext = FindTabControl(nModifiers == 0);
            if (pNext != m_router.GetFocus()) {
                SetFocusControl(pNext);
                return TRUE;
            }
        }
        if (m_router.RouteKey(TRUE, nChar, 1, nModifiers))
            return TRUE;
        // Enter and Esc never reach the dialog manager, which would end the dialog.
        if (nChar == VK_ESCAPE || nChar == VK_RETURN)
            return TRUE;
    } else if (nMessage == WM_KEYUP || nMessage == WM_SYSKEYUP) {
        if (m_router.RouteKey(FALSE, static_cast<UINT>(pMsg->wParam), 1, GetKeyModifiers()))
            return TRUE;
    } else if (nMessage == WM_MOUSEMOVE || nMessage == WM_LBUTTONDOWN || nMessage == WM_LBUTTONUP) {
        m_tooltip.Relay(*pMsg);
        if (nMessage == WM_LBUTTONDOWN)
            DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerLButtonDown, 0, 0);
    } else if (nMessage == kMsgModuleNotice) {
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerMessage4CE, pMsg->wParam, pMsg->lParam);
    } else if (nMessage == WM_RBUTTONUP) {
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerRButtonUp, 0, 0);
    }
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
    m_router.DropFocusIfNotHover();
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
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!DropControlAt(m_drag.GetCurrentPoint(), m_drag.GetSplitValue1(), m_drag.GetSplitValue2())) {
        if (!*alive)
            return;
        const CString strXmlTemplate = m_drag.GetXmlTemplate();
        if (!strXmlTemplate.IsEmpty())
            DuiSystem::ShowDuiDialog(strXmlTemplate, this, CString(), FALSE);
    }
    if (!*alive)
        return;
    FinishControlDrag();
}

void CDlgBase::FinishControlDrag()
{
    if (CControlBase* pDragged = m_drag.GetControl())
        pDragged->SetRect(pDragged->GetRect());
    m_drag.Reset();
    for (CControlBase* pControl : m_body.GetControls()) {
        pControl->ShowControlWnd();
        pControl->UpdateControl(TRUE, FALSE);
    }
}
