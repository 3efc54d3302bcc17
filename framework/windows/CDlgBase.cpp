#include "framework/windows/CDlgBase.h"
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
#include "platform/CWindowDC.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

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
    ON_MESSAGE(WM_USER + 3, OnUITask)
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_USER + 5, OnUserEndDialog)
    ON_MESSAGE(WM_USER + 1, OnSkinPicture)
    ON_MESSAGE(WM_USER + 4, OnTrayIcon)
    ON_REGISTERED_MESSAGE(g_uInterProcessMessage, OnInterProcessMessage)
END_MESSAGE_MAP()

namespace {

const UINT kFramePictureID = 903;
const UINT kCaptionID = 906;
const UINT kTooltipToolID = 1;
const UINT kMsgEndDialog = WM_USER + 5;
const UINT kCodeClick = 2;
const WPARAM kEndCodeOK = 1;
const WPARAM kEndCodeCancel = 2;
const WPARAM kEndCodeNo = 7;
const UINT kSkinPictureChosen = 1001;
const UINT kSkinFileWanted = 1002;
const UINT kTrayIconID = 800;
const UINT kTrayCodeDoubleClick = 1;
// The hand-over record that a second copy of the program leaves in shared memory.
const WCHAR kHandOverMapping[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
const DWORD kHandOverMappingSize = 41768;
const size_t kHandOverRecordSize = 20884;
const size_t kHandOverKeyChars = 128;
const size_t kHandOverIdOffset = 256;
const size_t kHandOverNameOffset = 260;
const size_t kHandOverNameChars = 64;
const size_t kHandOverCodeOffset = 388;
const size_t kHandOverWParamOffset = 392;
const size_t kHandOverCommandOffset = 400;
const size_t kHandOverCommandChars = 10240;
const UINT kHandlerLButtonDown = 22;
const UINT kHandlerMessage4CE = 23;
const UINT kHandlerOutsideWindow = 25;
const UINT kHandlerRButtonUp = 26;
const int kDragThreshold = 3;
const UINT kAnimationPeriod = 30;
const WCHAR kSkinPrefix[] = L"skin:";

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

CControlBase* FindDirect(const std::vector<CControlBase*>& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
    }
    return nullptr;
}

CControlBase* FindDirect(const std::vector<CControlBase*>& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
    }
    return nullptr;
}

struct HandleCloser
{
    void operator()(HANDLE hHandle) const { ::CloseHandle(hHandle); }
};
typedef std::unique_ptr<void, HandleCloser> ScopedHandle;

struct ViewUnmapper
{
    void operator()(void* pView) const { ::UnmapViewOfFile(pView); }
};
typedef std::unique_ptr<void, ViewUnmapper> ScopedView;

void DeleteAll(std::vector<CControlBase*>& controls)
{
    std::vector<CControlBase*> owned;
    owned.swap(controls);
    for (CControlBase* pControl : owned)
        delete pControl;
}

HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

} // namespace

// construction

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent)
{
    m_dwThreadId = ::GetCurrentThreadId();
    const CString strIcon = DuiSystem::Instance()->GetSkin(L"IDB_TRAY_ICON");
    if (strIcon.Find(L'.') >= 0)
        DuiSystem::Instance()->LoadIconFile(strIcon, m_hIcon);
    else if (!strIcon.IsEmpty())
        m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(_wtoi(strIcon)));
}

CDlgBase::~CDlgBase()
{
    *m_spAlive = false;
    KillAllTimers();
    // A popup still open must not report to this dialog once it is gone.
    m_popup.ReleaseFrom(this);
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    ReleaseBackground();
    ReleaseBackBuffer();
    m_TitleFont.DeleteObject();
    m_Rgn.DeleteObject();
    m_pControl = nullptr;
    m_pFocusControl = nullptr;
    m_pDragControl = nullptr;
    DeleteAll(m_vecControl);
    DeleteAll(m_vecBaseControl);
    DeleteAll(m_vecArea);
    DeleteAll(m_vecBaseArea);
    delete m_pImageShadow;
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
    if (CControlBase* pControl = FindIn(m_vecControl, uID))
        return pControl;
    return FindIn(m_vecArea, uID);
}

CControlBase* CDlgBase::GetControl(CString strName)
{
    if (CControlBase* pControl = FindIn(m_vecControl, strName))
        return pControl;
    return FindIn(m_vecArea, strName);
}

CControlBase* CDlgBase::GetBaseControl(UINT uID)
{
    if (CControlBase* pControl = FindDirect(m_vecBaseControl, uID))
        return pControl;
    return FindDirect(m_vecBaseArea, uID);
}

CControlBase* CDlgBase::GetBaseControl(CString strName)
{
    if (CControlBase* pControl = FindDirect(m_vecBaseControl, strName))
        return pControl;
    return FindDirect(m_vecBaseArea, strName);
}

void CDlgBase::AddControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    (pControl->IsClass(L"area") ? m_vecArea : m_vecControl).push_back(pControl);
    // Shown at the next paint of its place, as the kept picture does not have it yet.
    MarkDirty(pControl->GetRect());
}

void CDlgBase::AddBaseControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    (pControl->IsClass(L"area") ? m_vecBaseArea : m_vecBaseControl).push_back(pControl);
    // Shown at the next paint of its place, as the kept picture does not have it yet.
    MarkDirty(pControl->GetRect());
}

void CDlgBase::LoadControlsFromXml(CRect /*rcClient*/, DuiXmlRef pXmlElem)
{
    for (DuiXmlRef child = pXmlElem.first_child(); child; child = child.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(child.name(), GetSafeHwnd(), this);
        if (!pControl)
            continue;
        pControl->Load(child);
        AddBaseControl(pControl);
    }
}

void CDlgBase::InitUI(CRect rcClient, DuiXmlRef pNode)
{
    if (!m_strFramePicture.IsEmpty()) {
        CDuiPicture* pPicture = new CDuiPicture(GetSafeHwnd(), this, kFramePictureID, rcClient, TRUE);
        pPicture->SetAttribute(L"image", m_strFramePicture, TRUE);
        if (m_nFrameWLT != 0)
            pPicture->SetShowModeMid(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
        else
            pPicture->SetShowMode(3, m_nFrameSize);
        pPicture->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
        m_vecBaseArea.push_back(pPicture);
    }
    for (DuiXmlRef child = pNode.first_child(); child; child = child.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(child.name(), GetSafeHwnd(), this);
        if (!pControl)
            continue;
        pControl->Load(child);
        AddControl(pControl);
    }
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
    if (m_hIcon) {
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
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
    if (m_pImageShadow || m_nShadowSize > 0) {
        CWndShadow::Initialize(AfxGetInstanceHandle());
        m_WndShadow.Create(GetSafeHwnd());
        if (m_pImageShadow)
            m_WndShadow.SetShadowImage(m_pImageShadow, m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
        else
            m_WndShadow.SetSize(m_nShadowSize);
        m_WndShadow.SetPosition(0, 0);
    }
    m_uTimerAnimation = CTimer::SetTimer(kAnimationPeriod, CString(), 0);
    CreateTooltip();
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

CRect CDlgBase::WorkAreaOf(CRect* pMonitor) const
{
    MONITORINFO info {};
    info.cbSize = sizeof(info);
    HMONITOR hMonitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (!hMonitor || !::GetMonitorInfoW(hMonitor, &info)) {
        CRect rcWork;
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
        if (pMonitor)
            *pMonitor = rcWork;
        return rcWork;
    }
    if (pMonitor)
        *pMonitor = info.rcMonitor;
    return info.rcWork;
}

void CDlgBase::PlaceByGravity()
{
    if (m_nGravity == 0) {
        CenterWindow();
        return;
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    const CRect rcWork = WorkAreaOf();
    HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    CRect rcOwner = rcWork;
    if (hOwner)
        ::GetWindowRect(hOwner, &rcOwner);
    int x = rcWindow.left, y = rcWindow.top;
    if (m_nGravity == 1 || m_nGravity == 2) {
        x = rcOwner.left + (rcOwner.Width() - w) / 2;
        x = std::min(x, static_cast<int>(rcWork.right) - w);
        x = std::max(x, static_cast<int>(rcWork.left));
        y = (m_nGravity == 1 ? rcOwner.bottom : rcOwner.top) - h;
        y = std::max(y, static_cast<int>(rcWork.top));
    } else if (m_nGravity >= 3 && m_nGravity <= 6) {
        CDuiObject* pParent = GetParentObject();
        if (!pParent)
            return;
        CRect P = pParent->GetRect();
        const bool bOrigin = rcOwner.left == 0 && rcOwner.top == 0;
        if (m_nGravity == 6) {
            x = rcWindow.left + P.left;
            y = P.bottom;
        } else if (m_nGravity == 5) {
            x = rcWindow.left + P.right - w;
            y = bOrigin ? P.top - h : rcOwner.top + P.top - h;
        } else if (m_nGravity == 4) {
            // A control of a scrolled panel is moved by the panel's virtual offsets once
            // the framework has panels.
            x = rcWindow.left + P.left;
            y = bOrigin ? P.top - h : rcOwner.top + P.top - h;
        } else {
            x = rcWindow.left + P.left;
            y = bOrigin ? (P.top + P.bottom) / 2 - h / 2 : rcOwner.top + P.bottom - h / 2;
            if (y + h / 2 > rcWork.bottom)
                y = rcOwner.bottom - h;
        }
    } else {
        return;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgBase::CreateTooltip()
{
    if (m_hWndTooltip)
        return;
    INITCOMMONCONTROLSEX init { sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&init);
    m_hWndTooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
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
    // Areas have no animation.
    for (CControlBase* pControl : m_vecBaseControl)
        pControl->OnTimer();
    for (CControlBase* pControl : m_vecControl)
        pControl->OnTimer();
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
    CControlBase* pBase = FindDirect(m_vecBaseControl, uID);
    if (!pBase)
        pBase = FindDirect(m_vecBaseArea, uID);
    if (pBase) {
        if (pBase->IsThisObject(900, L"button.min")) {
            if (uMsg == kCodeClick)
                OnMinimize();
        } else if (pBase->IsThisObject(901, L"button.max")) {
            if (uMsg == kCodeClick)
                OnMaximize();
        } else if (pBase->IsThisObject(902, L"button.close")) {
            if (pBase->GetAction() == L"hide-window") {
                ShowWindow(SW_HIDE);
            } else if (pBase->GetAction() == L"close-check-window") {
                const std::shared_ptr<bool> alive = m_spAlive;
                if (m_pDuiHandler)
                    m_pDuiHandler->OnCloseCheckWindow();
                if (*alive)
                    ShowCloseCheckWindow(uMsg, wParam, lParam);
            } else if (uMsg == kCodeClick) {
                PostEndDialogCancel();
            }
        } else if (pBase->IsThisObject(904, L"button.skin")) {
            if (uMsg == kCodeClick)
                OnSkin();
        } else {
            std::vector<CControlBase*> targets;
            for (CControlBase* pControl : m_vecBaseControl) {
                if (pControl->GetID() == uID)
                    targets.push_back(pControl);
            }
            for (CControlBase* pControl : targets)
                pControl->OnControlMessage(uID, uMsg, wParam, lParam);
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
    if (bUpdate)
        pControl->SetUpdate(FALSE, m_clrBK);
    CRect rcInvalid = rcUpdate;
    if (m_bInit) {
        bool bAfter = false;
        for (const std::vector<CControlBase*>* pList : { &m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl }) {
            for (CControlBase* pOther : *pList) {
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
                pOther->SetUpdate(FALSE, m_clrBK);
                rcInvalid.UnionRect(&rcInvalid, &rcOther);
            }
        }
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
    else if (strName == L"shadow-wlt")
        m_nShadowWLT = ::StrToIntW(strValue);
    else if (strName == L"shadow-hlt")
        m_nShadowHLT = ::StrToIntW(strValue);
    else if (strName == L"shadow-wrb")
        m_nShadowWRB = ::StrToIntW(strValue);
    else if (strName == L"shadow-hrb")
        m_nShadowHRB = ::StrToIntW(strValue);
    else if (strName == L"shadow-size")
        m_nShadowSize = ::StrToIntW(strValue);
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
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    // The shadow draws this image without owning it: it must not keep the one deleted here.
    if (m_WndShadow.GetShadowImage() == m_pImageShadow)
        m_WndShadow.SetShadowImage(nullptr, 0, 0, 0, 0);
    delete m_pImageShadow;
    m_pImageShadow = nullptr;
    m_nShadowImageWidth = m_nShadowImageHeight = 0;
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') >= 0) {
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, pImage);
    } else {
        const UINT nID = static_cast<UINT>(_wtoi(strImage));
        bLoaded = LoadImageFromResource(nID, L"PNG", m_nImageEcm, pImage)
            || LoadImageFromResource(nID, L"BMP", m_nImageEcm, pImage);
    }
    if (!bLoaded || !pImage)
        return E_FAIL;
    m_pImageShadow = pImage;
    m_nShadowImageWidth = static_cast<int>(pImage->GetWidth());
    m_nShadowImageHeight = static_cast<int>(pImage->GetHeight());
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
    if (!pControl)
        return nullptr;
    pControl->SetRect(rc);
    RecheckHover();
    return pControl;
}

CControlBase* CDlgBase::SetControlRect(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControl(uControlID), rc);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    if (!pControl)
        return nullptr;
    pControl->SetVisible(bVisible);
    RecheckHover();
    return pControl;
}

CControlBase* CDlgBase::SetControlVisible(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControl(uControlID), bVisible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    if (!pControl)
        return nullptr;
    pControl->SetDisable(bDisable);
    RecheckHover();
    return pControl;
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
    // The list is taken first: a control's action may change the dialog's controls.
    std::vector<CControlBase*> targets;
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->GetID() == uID)
            targets.push_back(pControl);
    }
    if (targets.empty()) {
        if (CControlBase* pControl = GetControl(uID))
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
        pQuotesClose->SendMessage(kCodeClick, 0, 0);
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
    CControlBase* pButton = GetReservedBaseControl(901, L"button.max");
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
    for (const std::vector<CControlBase*>* pList : { &m_vecBaseControl, &m_vecBaseArea }) {
        for (CControlBase* pControl : *pList) {
            if (pControl->IsThisObject(uID, lpszName))
                return pControl;
        }
    }
    return nullptr;
}

// operations: ending

void CDlgBase::PostEndDialogOK()
{
    if (GetSafeHwnd())
        PostMessage(kMsgEndDialog, kEndCodeOK, 0);
}

void CDlgBase::PostEndDialogCancel()
{
    if (GetSafeHwnd())
        PostMessage(kMsgEndDialog, kEndCodeCancel, 0);
}

void CDlgBase::PostEndDialogNo()
{
    if (GetSafeHwnd())
        PostMessage(kMsgEndDialog, kEndCodeNo, 0);
}

void CDlgBase::ShowCloseCheckWindow(UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (uMsg != kCodeClick)
        return;
    // The question runs its own modal loop, in which anything may happen to this dialog.
    const std::shared_ptr<bool> alive = m_spAlive;
    const int nAnswer = DuiSystem::ShowDuiDialog(L"dlg_CloseWindow", nullptr, CString(), TRUE);
    if (*alive && nAnswer == 1)
        PostEndDialogNo();
}

int CDlgBase::DuiMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uStyle, int nWidth,
    int nHeight)
{
    return ::DuiMessageBox(pParent, lpszText, lpszCaption, uStyle, nWidth, nHeight);
}

CRect CDlgBase::PlaceTrayMenu(CRect rcMenu, int nScreenWidth)
{
    rcMenu.OffsetRect(0, -rcMenu.Height());
    if (rcMenu.right > nScreenWidth)
        rcMenu.OffsetRect(-rcMenu.Width(), 0);
    if (rcMenu.top < 0)
        rcMenu.OffsetRect(0, 10 - rcMenu.top);
    return rcMenu;
}

// background

void CDlgBase::ReleaseBackground()
{
    if (m_MemBKDC.GetSafeHdc()) {
        if (m_hOldMemBK)
            ::SelectObject(m_MemBKDC.GetSafeHdc(), m_hOldMemBK);
        m_MemBKDC.DeleteDC();
    }
    m_hOldMemBK = nullptr;
    m_MemBK.DeleteObject();
}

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
        m_clrBK = m_crlBack;
        m_bDrawImage = FALSE;
        UpdateControlsBackground();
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
                m_clrBK = clr;
                m_bDrawImage = FALSE;
                UpdateControlsBackground();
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
        m_sizeBKImage = size;
    DrawBackground(bitmap);
}

void CDlgBase::SetBackgroundImage(CString strFile)
{
    CBitmap bitmap;
    CSize size;
    if (strFile.IsEmpty() || !DuiSystem::Instance()->LoadBitmapFile(strFile, bitmap, size))
        return;
    m_sizeBKImage = size;
    DrawBackground(bitmap);
}

void CDlgBase::DrawBackground(CBitmap& bitmap)
{
    const int W = m_sizeBKImage.cx, H = m_sizeBKImage.cy;
    m_nOverRegioX = (m_nWidth - 2 <= W) ? 0 : std::min(W - 2, 100);
    m_nOverRegioY = (m_nHeight - 2 <= H) ? 0 : std::min(H - 2, 100);
    if (!bitmap.GetSafeHandle() || W <= 0 || H <= 0)
        return;
    m_bDrawImage = TRUE;
    ReleaseBackground();

    CClientDC dcWindow(this);
    CDC dcImage;
    dcImage.CreateCompatibleDC(&dcWindow);
    HGDIOBJ hOldImage = ::SelectObject(dcImage.GetSafeHdc(), bitmap.GetSafeHandle());
    COLORREF crAverage = m_clrBK;
    if (GetAverageColor(dcWindow, static_cast<HBITMAP>(bitmap.GetSafeHandle()), m_sizeBKImage, crAverage))
        m_clrBK = crAverage;

    m_MemBKDC.CreateCompatibleDC(&dcWindow);
    m_MemBK.CreateCompatibleBitmap(&dcWindow, W, H);
    m_hOldMemBK = ::SelectObject(m_MemBKDC.GetSafeHdc(), m_MemBK.GetSafeHandle());
    m_MemBKDC.FillSolidRect(0, 0, W, H, m_clrBK);

    const int fx = m_nOverRegioX, fy = m_nOverRegioY;
    if (fx > 0 && fy > 0) {
        const int m = std::min(fx, fy);
        m_MemBKDC.BitBlt(0, 0, W - m, H - m, &dcImage, 0, 0, SRCCOPY);
        DrawCornerAlphaTransition(m_MemBKDC, dcImage, 0, 0, W, H, m);
        DrawHorizontalAlphaTransition(m_MemBKDC, dcImage, CRect(W - m, 0, W, H - m), CPoint(W - m, 0), 0, 100);
        DrawVerticalAlphaTransition(m_MemBKDC, dcImage, CRect(0, H - m, W - m, H), CPoint(0, H - m), 0, 100);
    } else if (fx > 0) {
        m_MemBKDC.BitBlt(0, 0, W - fx, H, &dcImage, 0, 0, SRCCOPY);
        DrawHorizontalAlphaTransition(m_MemBKDC, dcImage, CRect(W - fx, 0, W, H), CPoint(W - fx, 0), 0, 100);
    } else if (fy > 0) {
        m_MemBKDC.BitBlt(0, 0, W, H - fy, &dcImage, 0, 0, SRCCOPY);
        DrawVerticalAlphaTransition(m_MemBKDC, dcImage, CRect(0, H - fy, W, H), CPoint(0, H - fy), 0, 100);
    } else {
        m_MemBKDC.BitBlt(0, 0, W, H, &dcImage, 0, 0, SRCCOPY);
    }
    ::SelectObject(dcImage.GetSafeHdc(), hOldImage);
    UpdateControlsBackground();
}

// painting

void CDlgBase::PaintUpdateRect(CDC& dc, CRect rcUpdate)
{
    // The prepared picture sits one pixel in from the corner; pixels beyond the picture
    // itself keep the background colour, and only those are filled.
    CRect rcCopy;
    if (m_bDrawImage && m_MemBKDC.GetSafeHdc()) {
        CRect rcImage(1, 1, m_sizeBKImage.cx + 1, m_sizeBKImage.cy + 1);
        rcImage.IntersectRect(&rcImage, CRect(0, 0, m_sizeBKImage.cx, m_sizeBKImage.cy));
        rcCopy.IntersectRect(&rcImage, &rcUpdate);
    }
    if (rcCopy.IsRectEmpty()) {
        dc.FillSolidRect(&rcUpdate, m_clrBK);
    } else {
        const RECT bands[] = {
            { rcUpdate.left, rcUpdate.top, rcUpdate.right, rcCopy.top },
            { rcUpdate.left, rcCopy.bottom, rcUpdate.right, rcUpdate.bottom },
            { rcUpdate.left, rcCopy.top, rcCopy.left, rcCopy.bottom },
            { rcCopy.right, rcCopy.top, rcUpdate.right, rcCopy.bottom },
        };
        for (const RECT& band : bands) {
            if (band.right > band.left && band.bottom > band.top)
                dc.FillSolidRect(&band, m_clrBK);
        }
        dc.BitBlt(rcCopy.left, rcCopy.top, rcCopy.Width(), rcCopy.Height(), &m_MemBKDC, rcCopy.left, rcCopy.top,
            SRCCOPY);
    }
    DrawControl(dc, rcUpdate);
}

void CDlgBase::DrawControl(CDC& dc, CRect rcUpdate)
{
    for (const std::vector<CControlBase*>* pList : { &m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl }) {
        for (CControlBase* pControl : *pList) {
            if (pControl)
                pControl->Draw(dc, rcUpdate);
        }
    }
}

void CDlgBase::UpdateControlsBackground()
{
    for (const std::vector<CControlBase*>* pList : { &m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl }) {
        for (CControlBase* pControl : *pList)
            pControl->SetUpdate(FALSE, m_clrBK);
    }
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CDlgBase::SetupRegion(int* pCornerWidths, int nRows)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, w, h);
    for (int i = 0; pCornerWidths && i < nRows; ++i) {
        const int c = pCornerWidths[i];
        if (c <= 0)
            continue;
        CRgn rgnCut;
        for (const RECT& rc : { RECT { 0, i, c, i + 1 }, RECT { w - c, i, w, i + 1 }, RECT { 0, h - 1 - i, c, h - i },
                 RECT { w - c, h - 1 - i, w, h - i } }) {
            rgnCut.DeleteObject();
            rgnCut.CreateRectRgnIndirect(&rc);
            rgn.CombineRgn(&rgn, &rgnCut, RGN_DIFF);
        }
    }
    // The window owns the region it is given; the dialog keeps its own copy.
    m_Rgn.DeleteObject();
    m_Rgn.CreateRectRgn(0, 0, 0, 0);
    m_Rgn.CopyRgn(&rgn);
    SetWindowRgn(static_cast<HRGN>(rgn.Detach()), TRUE);
}

void CDlgBase::SetTranslucent()
{
    if (m_nTranslucent != 255) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(0, static_cast<BYTE>(m_nTranslucent), LWA_ALPHA);
    } else if (m_clrTransparent != 0xFFFFFF) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_clrTransparent, 255, LWA_COLORKEY);
    }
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

// The skin chooser's answer: 1 closed, 1001 a picture or colour chosen (lParam points to
// the record {kind, colour 0x00RRGGBB, picture index}), 1002 a picture file wanted.
LRESULT CDlgBase::OnSkinPicture(WPARAM wParam, LPARAM lParam)
{
    const UINT uCode = static_cast<UINT>(wParam);
    if (uCode == kSkinPictureChosen) {
        const INT32* pRecord = reinterpret_cast<const INT32*>(lParam);
        if (!pRecord)
            return 0;
        if (pRecord[0] == 1) {
            const DWORD dwColour = static_cast<DWORD>(pRecord[1]);
            ApplySkinColour(RGB((dwColour >> 16) & 0xFF, (dwColour >> 8) & 0xFF, dwColour & 0xFF));
        } else if (pRecord[0] == 0) {
            CString strName;
            strName.Format(L"SKIN_PIC_%d", pRecord[2]);
            ApplySkinFile(DuiSystem::Instance()->GetSkin(strName));
        }
    } else if (uCode == kSkinFileWanted) {
        ChooseSkinFile();
    }
    return 0;
}

void CDlgBase::ApplySkinColour(COLORREF clrSkin)
{
    m_clrBK = clrSkin;
    m_bDrawImage = FALSE;
    UpdateControlsBackground();
    DuiSystem::Instance()->SetSkinWindow(1, 0, clrSkin, CString());
    DuiSystem::Instance()->BroadcastToDialogs();
}

// A picture that cannot be loaded leaves the background as it was; the choice is still
// stored and every dialog asked to apply it.
void CDlgBase::ApplySkinFile(const CString& strFile)
{
    SetBackgroundImage(strFile);
    DuiSystem::Instance()->SetSkinWindow(2, 0, 0, strFile);
    DuiSystem::Instance()->BroadcastToDialogs();
}

void CDlgBase::ChooseSkinFile()
{
    WCHAR szFile[MAX_PATH] = {};
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Open";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const std::shared_ptr<bool> alive = m_spAlive;
    const BOOL bChosen = ::GetOpenFileNameW(&ofn);
    if (!*alive || !bChosen)
        return;
    const CString strFile(szFile);
    if (IsSkinPictureFile(strFile))
        ApplySkinFile(strFile);
}

BOOL CDlgBase::IsSkinPictureFile(const CString& strPath)
{
    const CString strType = strPath.Right(3);
    return strType.CompareNoCase(L"bmp") == 0 || strType.CompareNoCase(L"jpg") == 0
        || strType.CompareNoCase(L"png") == 0;
}

// The tray icon's notification (lParam the mouse message); the main dialog receives it.
LRESULT CDlgBase::OnTrayIcon(WPARAM /*wParam*/, LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDOWN:
        DuiSystem::Instance()->AddDuiActionTask(kTrayIconID, kCodeClick, 0, 0, L"tray.icon", CString(), this);
        break;
    case WM_LBUTTONDBLCLK:
        if (DuiSystem::Instance()->GetConfig(L"trayDbClickMsg") == L"1")
            DuiSystem::Instance()->AddDuiActionTask(kTrayIconID, kTrayCodeDoubleClick, 0, 0, L"tray.icon", CString(),
                this);
        else
            BringToFront();
        break;
    case WM_RBUTTONUP:
        ShowTrayMenu();
        break;
    default:
        break;
    }
    return 0;
}

void CDlgBase::BringToFront()
{
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    BringWindowToTop();
}

// The tray menu ("menu_tray" unless the dialog was given its own) is a popup menu of the
// framework; until the framework has one, nothing is shown and FALSE tells so.
BOOL CDlgBase::ShowTrayMenu()
{
    const CString strMenu = m_strTrayMenuXml.IsEmpty() ? CString(L"menu_tray") : m_strTrayMenuXml;
    DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"Tray menu %s not available", strMenu.GetString());
    return FALSE;
}

// A second copy of the program hands its command line over (wParam its application id).
// Only this program's main dialog takes the record, and only with this program's key.
LRESULT CDlgBase::OnInterProcessMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (pSystem->GetDuiDialog(0) != this || wParam != pSystem->GetAppID())
        return 0;
    std::vector<BYTE> record(kHandOverRecordSize, 0);
    {
        const ScopedHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
            kHandOverMappingSize, kHandOverMapping));
        if (!mapping)
            return 0;
        const ScopedView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!view)
            return 0;
        std::memcpy(record.data(), view.get(), kHandOverRecordSize);
    }
    // The texts come from another process: each ends inside its own field, whatever was sent.
    WCHAR* pKey = reinterpret_cast<WCHAR*>(record.data());
    WCHAR* pName = reinterpret_cast<WCHAR*>(record.data() + kHandOverNameOffset);
    WCHAR* pCommand = reinterpret_cast<WCHAR*>(record.data() + kHandOverCommandOffset);
    pKey[kHandOverKeyChars - 1] = L'\0';
    pName[kHandOverNameChars - 1] = L'\0';
    pCommand[kHandOverCommandChars - 1] = L'\0';
    const CString strKey = pSystem->GetConfig(L"appMutex");
    if (strKey.IsEmpty() || strKey != pKey)
        return 0;
    INT32 nID = 0, nCode = 0, nWParam = 0;
    std::memcpy(&nID, record.data() + kHandOverIdOffset, sizeof(nID));
    std::memcpy(&nCode, record.data() + kHandOverCodeOffset, sizeof(nCode));
    std::memcpy(&nWParam, record.data() + kHandOverWParamOffset, sizeof(nWParam));
    pSystem->CallDuiHandler(static_cast<UINT>(nID), CString(pName), static_cast<UINT>(nCode),
        static_cast<WPARAM>(static_cast<UINT>(nWParam)), reinterpret_cast<LPARAM>(record.data()));
    return 1;
}

void CDlgBase::PreSubclassWindow()
{
    CDialog::PreSubclassWindow();
    if (DuiSystem::Instance()->GetConfig(L"enableDragFile") != L"0")
        DragAcceptFiles(TRUE);
}

// "enableDragFile": "0" refuses drops (the window never accepts them), "1" offers them to
// the control under the mouse only, "2" takes a picture as the background only, anything
// else offers each file to the control first and takes a picture otherwise.
void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    if (!hDropInfo)
        return;
    const CString strMode = DuiSystem::Instance()->GetConfig(L"enableDragFile");
    POINT ptDrop {};
    ::DragQueryPoint(hDropInfo, &ptDrop);
    const CPoint point(ptDrop);
    CRect rcClient;
    GetClientRect(&rcClient);
    const BOOL bToControl = rcClient.PtInRect(point) && m_pControl != nullptr;
    const std::shared_ptr<bool> alive = m_spAlive;
    const UINT nFiles = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nFiles && *alive; ++i) {
        const UINT nLength = ::DragQueryFileW(hDropInfo, i, nullptr, 0);
        std::vector<WCHAR> path(nLength + 1, L'\0');
        if (nLength == 0 || ::DragQueryFileW(hDropInfo, i, path.data(), nLength + 1) == 0)
            continue;
        const CString strPath(path.data());
        const DWORD dwAttributes = ::GetFileAttributesW(strPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (strMode != L"2" && bToControl && m_pControl && m_pControl->OnDropFile(point, strPath))
            continue;
        if (!*alive)
            break;
        if (strMode != L"1" && IsSkinPictureFile(strPath)) {
            ApplySkinFile(strPath);
            break;
        }
    }
    ::DragFinish(hDropInfo);
}

HCURSOR CDlgBase::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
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
    if (rcUpdate.IsRectEmpty() || rcClient.IsRectEmpty() || !PrepareBackBuffer(dc, rcClient.Size()))
        return;
    ComposeDirtyPart(rcUpdate);
    dc.BitBlt(rcUpdate.left, rcUpdate.top, rcUpdate.Width(), rcUpdate.Height(), &m_BackBufferDC, rcUpdate.left,
        rcUpdate.top, SRCCOPY);
}

// Brings the part of the update rectangle whose content changed up to date in the back
// buffer. Drawing is clipped to that part: a control that meets it paints its whole face,
// which elsewhere would cover later controls that are not drawn again.
void CDlgBase::ComposeDirtyPart(CRect rcUpdate)
{
    CRgn rgnCompose;
    if (!rgnCompose.CreateRectRgnIndirect(&rcUpdate))
        return;
    // Without a dirty region to go by, the whole update rectangle is composed.
    const int nKind = m_rgnDirty.GetSafeHandle() ? rgnCompose.CombineRgn(&rgnCompose, &m_rgnDirty, RGN_AND) : ERROR;
    if (nKind == NULLREGION)
        return;
    CRect rcCompose = rcUpdate;
    if (nKind == ERROR)
        rgnCompose.SetRectRgn(rcUpdate.left, rcUpdate.top, rcUpdate.right, rcUpdate.bottom);
    else
        rgnCompose.GetRgnBox(&rcCompose);
    // The meta region survives a control that selects a clip region of its own.
    const int nSaved = m_BackBufferDC.SaveDC();
    m_BackBufferDC.SelectClipRgn(&rgnCompose);
    ::SetMetaRgn(m_BackBufferDC.GetSafeHdc());
    PaintUpdateRect(m_BackBufferDC, rcCompose);
    m_BackBufferDC.RestoreDC(nSaved);
    m_rgnDirty.CombineRgn(&m_rgnDirty, &rgnCompose, RGN_DIFF);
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

// A null rectangle means the whole client area. Until the back buffer exists there is nothing
// to record: a new one is composed whole.
void CDlgBase::MarkDirty(LPCRECT lpRect)
{
    if (!m_BackBufferDC.GetSafeHdc())
        return;
    CRect rcDirty;
    if (lpRect)
        rcDirty = *lpRect;
    else if (m_hWnd)
        GetClientRect(&rcDirty);
    if (rcDirty.IsRectEmpty())
        return;
    if (!m_rgnDirty.GetSafeHandle()) {
        m_rgnDirty.CreateRectRgnIndirect(&rcDirty);
        return;
    }
    CRgn rgnAdd;
    if (rgnAdd.CreateRectRgnIndirect(&rcDirty))
        m_rgnDirty.CombineRgn(&m_rgnDirty, &rgnAdd, RGN_OR);
}

// The client-size picture of the dialog as last composed. It is kept between paints, so that
// a paint composes only what changed and an expose is one copy; a new one is composed whole.
BOOL CDlgBase::PrepareBackBuffer(CDC& dc, CSize size)
{
    if (m_BackBufferDC.GetSafeHdc() && m_sizeBackBuffer == size)
        return TRUE;
    ReleaseBackBuffer();
    const CRect rcAll(CPoint(0, 0), size);
    m_rgnDirty.DeleteObject();
    m_rgnDirty.CreateRectRgnIndirect(&rcAll);
    if (!m_BackBufferDC.CreateCompatibleDC(&dc))
        return FALSE;
    if (!m_BackBuffer.CreateCompatibleBitmap(&dc, size.cx, size.cy)) {
        m_BackBufferDC.DeleteDC();
        return FALSE;
    }
    m_hOldBackBuffer = ::SelectObject(m_BackBufferDC.GetSafeHdc(), m_BackBuffer.GetSafeHandle());
    m_sizeBackBuffer = size;
    return TRUE;
}

void CDlgBase::ReleaseBackBuffer()
{
    if (m_BackBufferDC.GetSafeHdc()) {
        if (m_hOldBackBuffer)
            ::SelectObject(m_BackBufferDC.GetSafeHdc(), m_hOldBackBuffer);
        m_BackBufferDC.DeleteDC();
    }
    m_hOldBackBuffer = nullptr;
    m_BackBuffer.DeleteObject();
    m_sizeBackBuffer = CSize(0, 0);
}

BOOL CDlgBase::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CDlgBase::OnNcPaint()
{
    if (m_nFirstNcPaint++ != 0)
        return;
    CRect rcWindow, rcClient;
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    if (rcWindow == rcClient)
        return;
    CWindowDC dc(this);
    dc.FillSolidRect(&rcWindow, RGB(0, 0, 0));
}

void CDlgBase::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    const RECT rcProposed = lpncsp->rgrc[0];
    CDialog::OnNcCalcSize(bCalcValidRects, lpncsp);
    if (bCalcValidRects && lpncsp->lppos) {
        const WINDOWPOS& pos = *lpncsp->lppos;
        CRect rc(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
        if (m_bResize)
            rc.DeflateRect(1, 1);
        lpncsp->rgrc[0] = rc;
    } else {
        lpncsp->rgrc[0] = rcProposed;
    }
}

LRESULT CDlgBase::OnNcHitTest(CPoint point)
{
    if (!m_bResize)
        return HTCLIENT;
    ScreenToClient(&point);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    const int bx = m_nFrameLeftRightSpace, by = m_nFrameTopBottomSpace;
    const int x = point.x, y = point.y;
    if (x < bx && y < by)
        return HTTOPLEFT;
    if (x <= bx && y >= h - by)
        return HTBOTTOMLEFT;
    if (x > w - bx && y < by)
        return HTTOPRIGHT;
    if (x >= w - bx && y >= h - by)
        return HTBOTTOMRIGHT;
    if (x < bx)
        return HTLEFT;
    if (x >= w - bx)
        return HTRIGHT;
    if (y < by)
        return HTTOP;
    if (y > h - by)
        return HTBOTTOM;
    return HTCLIENT;
}

BOOL CDlgBase::OnNcActivate(BOOL bActive)
{
    if (!bActive && m_bAutoClose) {
        PostMessage(kMsgEndDialog, 2, 0);
        return TRUE;
    }
    m_bNCActivate = bActive;
    if (!bActive) {
        m_bTracking = FALSE;
        m_bIsSetCapture = FALSE;
        m_bIsLButtonDblClk = FALSE;
        const std::shared_ptr<bool> alive = m_spAlive;
        if (m_bIsLButtonDown) {
            m_bIsLButtonDown = FALSE;
            if (m_pControl)
                m_pControl->OnLButtonUp(0, CPoint(-1, -1));
            if (!*alive)
                return TRUE;
            m_pControl = nullptr;
        } else {
            if (m_pControl)
                m_pControl->OnMouseMove(0, CPoint(-1, -1));
            if (!*alive)
                return TRUE;
            m_pControl = nullptr;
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
    lpMMI->ptMinTrackSize.x = m_nWidth;
    lpMMI->ptMinTrackSize.y = m_nHeight;
    CRect rcMonitor;
    const CRect rcWork = WorkAreaOf(&rcMonitor);
    lpMMI->ptMaxPosition.x = rcWork.left - rcMonitor.left;
    lpMMI->ptMaxPosition.y = rcWork.top - rcMonitor.top;
    lpMMI->ptMaxSize.x = rcWork.Width();
    lpMMI->ptMaxSize.y = rcWork.Height();
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialog::OnWindowPosChanging(lpwndpos);
    if (IsZoomed()) {
        const CRect rcWork = WorkAreaOf();
        lpwndpos->x = rcWork.left;
        lpwndpos->y = rcWork.top;
        lpwndpos->cx = rcWork.Width();
        lpwndpos->cy = rcWork.Height();
    }
    if ((lpwndpos->flags & SWP_NOSIZE) == 0) {
        lpwndpos->cx = std::max(lpwndpos->cx, m_nWidth);
        lpwndpos->cy = std::max(lpwndpos->cy, m_nHeight);
    }
}

void CDlgBase::OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen)
{
    if (!IsZoomed()) {
        CDialog::OnDisplayChange(nImageDepth, cxScreen, cyScreen);
        return;
    }
    const CRect rcWork = WorkAreaOf();
    SetWindowPos(nullptr, 0, 0, rcWork.Width(), rcWork.Height(), SWP_NOMOVE | SWP_SHOWWINDOW);
}

void CDlgBase::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    const BOOL bMinimized = nType == SIZE_MINIMIZED;
    if (!bMinimized) {
        SetupRegion(nullptr, 0);
        const BOOL bZoomed = IsZoomed();
        m_nFrameLeftRightSpace = m_nFrameTopBottomSpace = bZoomed ? 0 : 3;
        SetTranslucent();
        if (m_nFrameWLT == 0) {
            if (CControlBase* pFrame = GetBaseControl(kFramePictureID))
                pFrame->SetVisible(!bZoomed);
        }
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    m_rc = rcClient;
    OnWindowSize(rcClient);
    SetMaxButtonState();
    if (!bMinimized) {
        for (const std::vector<CControlBase*>* pList : { &m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl }) {
            for (size_t i = 0; i < pList->size(); ++i) {
                (*pList)[i]->OnPositionChange();
                RecheckHover();
            }
        }
    }
    InvalidateRect(nullptr, TRUE);
}

// message handlers: input

BOOL CDlgBase::IsResponsive(CControlBase* pControl)
{
    return pControl && pControl->IsControlVisible() && pControl->IsResponse();
}

BOOL CDlgBase::TakesPoint(CControlBase* pControl, UINT nFlags, CPoint point)
{
    return IsResponsive(pControl) && pControl->PtInRect(point) && pControl->OnCheckMouseResponse(nFlags, point);
}

BOOL CDlgBase::HoverCandidate(CControlBase* pControl, CPoint point)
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

void CDlgBase::RecheckHover()
{
    if (!m_hWnd)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    OnMouseMove(0, point);
}

void CDlgBase::CancelFocusIfNotHover()
{
    if (m_pFocusControl && m_pFocusControl != m_pControl) {
        CControlBase* pOld = m_pFocusControl;
        m_pFocusControl = nullptr;
        pOld->SetControlFocus(FALSE);
    }
}

void CDlgBase::SetFocusControl(CControlBase* pControl)
{
    if (pControl == m_pFocusControl)
        return;
    CControlBase* pOld = m_pFocusControl;
    m_pFocusControl = pControl;
    if (pOld)
        pOld->SetControlFocus(FALSE);
    if (pControl)
        pControl->SetControlFocus(TRUE);
}

void CDlgBase::TrackDrag(UINT nFlags, CPoint point)
{
    if (m_bDragPending && (std::abs(point.x - m_ptDragStart.x) > kDragThreshold
                              || std::abs(point.y - m_ptDragStart.y) > kDragThreshold)) {
        m_bDragging = TRUE;
        m_bDragStarted = TRUE;
        m_bDragPending = FALSE;
    }
    if (!m_bDragging) {
        m_ptDragCurrent = CPoint(-1, -1);
        return;
    }
    m_ptDragCurrent = point;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        if (pControl->GetName() != L"layout_full")
            continue;
        if (m_bDragStarted && pControl->GetRect().PtInRect(point)) {
            DuiSystem::Instance()->CallDuiHandler(0, L"visibleRect", 0, 0, 0);
            pControl->UpdateControl(TRUE, FALSE);
            m_bDragStarted = FALSE;
        }
        pControl->OnCheckMouseLeave(nFlags, point);
    }
}

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 1 };
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    if (m_pControl && m_bTracking) {
        if ((m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(nFlags, point)) || m_bIsLButtonDown)
            m_pControl->OnMouseMove(nFlags, point);
        if (!*alive)
            return;
    }
    TrackDrag(nFlags, point);
    if (!*alive || m_bIsLButtonDown)
        return;

    CControlBase* pHover = nullptr;
    BOOL bBaseHover = FALSE;
    if (m_bTracking) {
        for (CControlBase* pControl : std::vector<CControlBase*>(m_vecBaseControl)) {
            pControl->OnMouseMove(nFlags, point);
            if (!*alive)
                return;
            if (HoverCandidate(pControl, point)) {
                pHover = pControl;
                bBaseHover = TRUE;
            }
        }
    }
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        pControl->OnMouseMove(nFlags, point);
        if (!*alive)
            return;
        if (m_bTracking && !bBaseHover && HoverCandidate(pControl, point))
            pHover = pControl;
    }
    m_pControl = m_bTracking ? pHover : nullptr;
}

void CDlgBase::OnMouseLeave()
{
    m_bTracking = FALSE;
    if (m_bIsLButtonDown)
        return;
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl)
        m_pControl->OnMouseMove(0, CPoint(-1, -1));
    if (!!*alive)
        m_pControl = nullptr;
}

void CDlgBase::OnMouseHover(UINT /*nFlags*/, CPoint /*point*/)
{
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsLButtonDblClk = FALSE;
    CancelFocusIfNotHover();
    if (!*alive)
        return;
    BOOL bDragWindow = TRUE;
    const BOOL bWasCaptured = m_bIsSetCapture;
    if (TakesPoint(m_pControl, nFlags, point)) {
        m_bIsLButtonDown = TRUE;
        SetFocusControl(m_pControl);
        if (!*alive || !m_pControl)
            return;
        const BOOL bTaken = m_pControl->OnLButtonDown(nFlags, point);
        if (!*alive)
            return;
        if (!bWasCaptured && (!m_pControl || m_pControl->OnCheckMouseResponse(nFlags, point))) {
            SetCapture();
            m_bIsSetCapture = TRUE;
            return;
        }
        bDragWindow = !(bWasCaptured && bTaken);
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
    if (IsResponsive(m_pControl)) {
        const CRect rcBefore = m_pControl->GetRect();
        m_pControl->OnLButtonUp(nFlags, point);
        if (!*alive)
            return;
        if (!rcBefore.PtInRect(point))
            m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
    if ((m_bDragPending || m_bDragging) && m_pDragControl) {
        ::SetCursor(m_hDragEndCursor);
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
    if (IsResponsive(m_pControl)) {
        const CRect rcBefore = m_pControl->GetRect();
        m_pControl->OnLButtonDblClk(nFlags, point);
        if (!*alive)
            return;
        if (!rcBefore.PtInRect(point))
            m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
    CControlBase* pCaption = GetBaseControl(L"win.caption");
    if (!pCaption)
        pCaption = GetBaseControl(kCaptionID);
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
    CancelFocusIfNotHover();
    if (!*alive)
        return;
    if (TakesPoint(m_pControl, nFlags, point)) {
        m_bIsRButtonDown = TRUE;
        SetFocusControl(m_pControl);
        if (!*alive || !m_pControl)
            return;
        m_pControl->OnRButtonDown(nFlags, point);
        if (!*alive)
            return;
    }
    Default();
}

void CDlgBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsRButtonDown = FALSE;
    if (IsResponsive(m_pControl)) {
        const CRect rcBefore = m_pControl->GetRect();
        m_pControl->OnRButtonUp(nFlags, point);
        if (!*alive)
            return;
        if (!rcBefore.PtInRect(point))
            m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
    m_bIsRButtonDblClk = FALSE;
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bIsRButtonDblClk = TRUE;
    if (IsResponsive(m_pControl)) {
        const CRect rcBefore = m_pControl->GetRect();
        m_pControl->OnRButtonDblClk(nFlags, point);
        if (!*alive)
            return;
        if (!rcBefore.PtInRect(point))
            m_pControl = nullptr;
    } else {
        m_pControl = nullptr;
    }
    Default();
}

BOOL CDlgBase::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint pt)
{
    const short nNotches = static_cast<short>(zDelta / WHEEL_DELTA);
    const UINT nDirection = nNotches <= 0 ? 1 : 0;
    const UINT nAmount = static_cast<UINT>(nNotches < 0 ? -nNotches : nNotches);
    CPoint point = pt;
    ScreenToClient(&point);
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl && m_pControl->OnScroll(TRUE, nDirection, point, nAmount))
        return TRUE;
    if (!*alive)
        return TRUE;
    BOOL bTaken = FALSE;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecBaseControl)) {
        if (pControl->OnScroll(TRUE, nDirection, point, nAmount)) {
            bTaken = TRUE;
            break;
        }
        if (!*alive)
            return TRUE;
    }
    if (!*alive)
        return TRUE;
    for (CControlBase* pControl : std::vector<CControlBase*>(m_vecControl)) {
        if (pControl->OnScroll(TRUE, nDirection, point, nAmount)) {
            bTaken = TRUE;
            break;
        }
        if (!*alive)
            return TRUE;
    }
    return bTaken;
}

void CDlgBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

// keys

UINT CDlgBase::GetKeyModifiers()
{
    return CDuiObject::MakeKeyModifier(::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
        ::GetKeyState(VK_MENU) < 0);
}

BOOL CDlgBase::RouteKeyDown(UINT nChar, UINT nModifiers)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl && m_pControl->OnKeyDown(nChar, 1, nModifiers))
        return TRUE;
    if (!*alive)
        return TRUE;
    for (const std::vector<CControlBase*>* pList : { &m_vecBaseControl, &m_vecControl }) {
        for (CControlBase* pControl : std::vector<CControlBase*>(*pList)) {
            if (pControl->OnKeyDown(nChar, 1, nModifiers) || !*alive)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CDlgBase::RouteKeyUp(UINT nChar, UINT nModifiers)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pControl && m_pControl->OnKeyUp(nChar, 1, nModifiers))
        return TRUE;
    if (!*alive)
        return TRUE;
    for (const std::vector<CControlBase*>* pList : { &m_vecBaseControl, &m_vecControl }) {
        for (CControlBase* pControl : std::vector<CControlBase*>(*pList)) {
            if (pControl->OnKeyUp(nChar, 1, nModifiers) || !*alive)
                return TRUE;
        }
    }
    return FALSE;
}

CControlBase* CDlgBase::FindTabControl(BOOL bForward)
{
    auto qualifies = [](CControlBase* pControl) {
        return pControl->IsControlVisible() && !pControl->GetDisable() && pControl->IsTabStop();
    };
    std::vector<CControlBase*> order(m_vecControl);
    if (!bForward)
        std::reverse(order.begin(), order.end());
    auto itFocus = std::find(order.begin(), order.end(), m_pFocusControl);
    if (itFocus != order.end()) {
        for (auto it = itFocus + 1; it != order.end(); ++it) {
            if (qualifies(*it))
                return *it;
        }
    }
    if (!m_pFocusControl || itFocus != order.end()) {
        for (CControlBase* pControl : order) {
            if (qualifies(pControl))
                return pControl;
        }
        return nullptr;
    }
    // The focus lies inside a container: the container under the mouse continues the order.
    if (!m_pControl && !order.empty())
        m_pControl = order.front();
    if (!m_pControl)
        return nullptr;
    return bForward ? m_pControl->GetNextTabControl(m_pFocusControl) : m_pControl->GetPrevTabControl(m_pFocusControl);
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
            if (pNext != m_pFocusControl) {
                SetFocusControl(pNext);
                return TRUE;
            }
        }
        if (RouteKeyDown(nChar, nModifiers))
            return TRUE;
        // Enter and Esc never reach the dialog manager, which would end the dialog.
        if (nChar == VK_ESCAPE || nChar == VK_RETURN)
            return TRUE;
    } else if (nMessage == WM_KEYUP || nMessage == WM_SYSKEYUP) {
        if (RouteKeyUp(static_cast<UINT>(pMsg->wParam), GetKeyModifiers()))
            return TRUE;
    } else if (nMessage == WM_MOUSEMOVE || nMessage == WM_LBUTTONDOWN || nMessage == WM_LBUTTONUP) {
        if (m_hWndTooltip) {
            MSG relay = *pMsg;
            ::SendMessageW(m_hWndTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
        }
        if (nMessage == WM_LBUTTONDOWN)
            DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerLButtonDown, 0, 0);
    } else if (nMessage == 0x4CE) {
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerMessage4CE, pMsg->wParam, pMsg->lParam);
    } else if (nMessage == WM_RBUTTONUP) {
        DuiSystem::Instance()->CallDuiHandler(GetID(), GetName(), kHandlerRButtonUp, 0, 0);
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// tooltips

void CDlgBase::SetTooltip(CControlBase* pControl, CString strTooltip, CRect rect, BOOL bControlWidth, int nTipWidth)
{
    if (!m_hWndTooltip)
        return;
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = m_hWnd;
    info.uId = kTooltipToolID;
    ::SendMessageW(m_hWndTooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(m_hWndTooltip, TTM_ACTIVATE, FALSE, 0);
    if (strTooltip.IsEmpty())
        return;
    if (bControlWidth && pControl)
        ::SendMessageW(m_hWndTooltip, TTM_SETMAXTIPWIDTH, 0, pControl->GetRect().Width());
    else if (nTipWidth >= 1)
        ::SendMessageW(m_hWndTooltip, TTM_SETMAXTIPWIDTH, 0, nTipWidth);
    info.uFlags = TTF_SUBCLASS;
    info.rect = rect;
    info.lpszText = const_cast<LPWSTR>(strTooltip.GetString());
    ::SendMessageW(m_hWndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(m_hWndTooltip, TTM_ACTIVATE, TRUE, 0);
    m_uTooltipCtrlID = pControl ? pControl->GetID() : 0;
}

void CDlgBase::ClearTooltip()
{
    if (!m_hWndTooltip)
        return;
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = m_hWnd;
    info.uId = kTooltipToolID;
    ::SendMessageW(m_hWndTooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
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
    CancelFocusIfNotHover();
    if (!*alive)
        return;
    m_popup.Close();
}

// dragging

void CDlgBase::BeginControlDrag(CControlBase* pControl, CString strXmlTemplate, CString strSplitValue1,
    CString strSplitValue2)
{
    m_pDragControl = pControl;
    m_strDragXmlTemplate = strXmlTemplate;
    m_strDragSplitValue1 = strSplitValue1;
    m_strDragSplitValue2 = strSplitValue2;
    m_bDragPending = TRUE;
}

BOOL CDlgBase::DropControlAt(CPoint point, CString strSplitValue1, CString strSplitValue2)
{
    for (CControlBase* pControl : m_vecControl) {
        if (!pControl->PtInRect(point))
            continue;
        if (pControl->IsSplitToTabs())
            return pControl->SplitToTabs(strSplitValue1, strSplitValue2);
        return pControl->DropControlAt(point, strSplitValue1, strSplitValue2);
    }
    return FALSE;
}

void CDlgBase::EndControlDrag()
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!DropControlAt(m_ptDragCurrent, m_strDragSplitValue1, m_strDragSplitValue2)) {
        if (!*alive)
            return;
        if (!m_strDragXmlTemplate.IsEmpty())
            DuiSystem::ShowDuiDialog(m_strDragXmlTemplate, this, CString(), FALSE);
    }
    if (!*alive)
        return;
    if (m_pDragControl)
        m_pDragControl->SetRect(m_pDragControl->GetRect());
    m_bDragPending = m_bDragging = m_bDragStarted = FALSE;
    m_pDragControl = nullptr;
    m_strDragSplitValue1.Empty();
    m_strDragSplitValue2.Empty();
    for (CControlBase* pControl : m_vecControl) {
        pControl->ShowControlWnd();
        pControl->UpdateControl(TRUE, FALSE);
    }
}
