#include "framework/rich/CDuiWkeView.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "tools/wke/common/WkeGeometry.h"
#include "tools/wke/host/CNavigationPolicy.h"
#include <imm.h>
#include <windowsx.h>
#include <string>

namespace {

const wchar_t kWindowClass[] = L"class::wkeWebView";

// The framework's module, found through an object that lives in it.
const char kModuleAnchor = 0;

HINSTANCE FrameworkInstance()
{
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&kModuleAnchor), &hModule);
    return hModule;
}

// The library's key flags: a repeated key, an extended key.
unsigned int KeyFlags(LPARAM lParam)
{
    unsigned int uFlags = 0;
    if (lParam & (1 << 30))
        uFlags |= 0x4000;
    if (lParam & (1 << 24))
        uFlags |= 0x100;
    return uFlags;
}

unsigned int MouseFlags(WPARAM wParam)
{
    return static_cast<unsigned int>(wParam) & (MK_CONTROL | MK_SHIFT | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
}

} // namespace

// construction

CDuiWkeView::CDuiWkeView(HWND hWnd, CDuiObject* pParent) : CDuiWkeView(hWnd, pParent, CWkeLoader::Shared())
{
}

CDuiWkeView::CDuiWkeView(HWND hWnd, CDuiObject* pParent, CWkeLoader& library)
    : CControlBase(hWnd, pParent), m_library(library)
{
    m_bTabStop = TRUE;
    if (m_library.Initialize())
        m_pApi = m_library.GetApi();
}

CDuiWkeView::~CDuiWkeView()
{
    *m_pAlive = false;
    HWND hWnd = m_hNativeWnd;
    m_hNativeWnd = nullptr;
    if (hWnd && ::IsWindow(hWnd)) {
        // The window must not call back into a control that is going away.
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hWnd);
    }
    if (m_pApi && m_view)
        m_pApi->DestroyWebView(m_view);
    m_view = nullptr;
}

// attributes

bool CDuiWkeView::IsNavigationAllowed(const CString& strUrl)
{
    const CNavigationPolicy policy(std::wstring(DuiSystem::GetExePath().GetString()));
    return policy.Allows(std::wstring(strUrl.GetString()));
}

// CDuiObject overrides

BOOL CDuiWkeView::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"wkeview") == 0 || wcscmp(lpszName, L"control") == 0))
        return TRUE;
    return FALSE;
}

LPCTSTR CDuiWkeView::GetClassName()
{
    return L"wkeview";
}

LPCTSTR CDuiWkeView::GetBaseClassName()
{
    return L"control";
}

HRESULT CDuiWkeView::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"delaycreate") {
        if (strValue.IsEmpty())
            return E_FAIL;
        const BOOL bWasDelayed = m_bDelayCreate;
        m_bDelayCreate = strValue == L"true" ? TRUE : FALSE;
        if (bWasDelayed && !m_bDelayCreate && !CallLibrary([&] { CreateView(); }))
            return S_OK;
        return LoadingResult(bLoading);
    }
    if (strName == L"url") {
        if (strValue.IsEmpty())
            return E_FAIL;
        m_strUrl = strValue;
        const std::shared_ptr<bool> pAlive = m_pAlive;
        Navigate(m_strUrl);
        return *pAlive ? LoadingResult(bLoading) : S_OK;
    }
    if (strName == L"html") {
        ParseDuiString(strValue);
        m_strHtml = strValue;
        return S_FALSE;
    }
    if (strName == L"transparent") {
        m_bTransparent = ParseBool(strValue);
        return S_OK;
    }
    return E_FAIL;
}

// CControlBase overrides

void CDuiWkeView::DrawControl(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    if (!rcMeet.IntersectRect(&rcUpdate, &m_rc) || !m_pApi || !m_view || !m_hNativeWnd || !::IsWindow(m_hNativeWnd))
        return;
    // The dialog's picture holds, under the control, what a transparent page shows through.
    if (m_bTransparent)
        m_render.SetBackground(dc.GetSafeHdc(), m_rc.left, m_rc.top);
    m_pApi->SetDirty(m_view, true);
    Render();
}

void CDuiWkeView::SetControlRect(CRect rc)
{
    m_rc = rc;
    if (!m_bCreated && !CallLibrary([&] { CreateView(); }))
        return;
    if (m_hNativeWnd && ::IsWindow(m_hNativeWnd))
        ::MoveWindow(m_hNativeWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

void CDuiWkeView::SetControlWndVisible(BOOL bIsVisible)
{
    if (m_hNativeWnd && ::IsWindow(m_hNativeWnd))
        ::ShowWindow(m_hNativeWnd, bIsVisible && IsControlVisible() ? SW_SHOW : SW_HIDE);
}

// Enter and Escape never reach the window (the dialog keeps them from the dialog manager),
// so the control hands them to the page itself.
BOOL CDuiWkeView::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nModifiers)
{
    if (!m_pApi || !m_view || nModifiers != 0 || (nChar != VK_RETURN && nChar != VK_ESCAPE) || !IsDialogFocus())
        return FALSE;
    if (CallLibrary([&] { m_pApi->FireKeyPressEvent(m_view, nChar, 0, false); }))
        Render();
    return TRUE;
}

// The dialog's animation tick (on the window's thread: the framework's timer delivers it there)
// paints a changing page.
BOOL CDuiWkeView::OnControlTimer()
{
    HWND hWnd = m_hNativeWnd;
    if (!m_bCreated || !hWnd || !IsControlVisible() || !::IsWindow(hWnd))
        return FALSE;
    ::SendMessageW(hWnd, WM_TIMER, 0, 0);
    return TRUE;
}

// operations

void CDuiWkeView::Navigate(CString strUrl)
{
    if (!m_pApi || !m_view)
        return;
    bool bAlive = true;
    if (strUrl.Find(L"file://") == 0) {
        CString strPath = strUrl.Mid(7);
        if (strPath.Find(L':') < 0) {
            DuiSystem* pSystem = DuiSystem::Instance();
            strPath = (pSystem ? pSystem->GetSkinPath() : DuiSystem::GetExePath()) + strPath;
        }
        bAlive = CallLibrary([&] { m_pApi->LoadFileW(m_view, strPath.GetString()); });
    } else {
        bAlive = CallLibrary([&] { m_pApi->LoadURLW(m_view, strUrl.GetString()); });
    }
    if (bAlive)
        Render();
}

void CDuiWkeView::LoadHtml(CString strHtml)
{
    if (!m_pApi || !m_view)
        return;
    if (CallLibrary([&] { m_pApi->LoadHTMLW(m_view, strHtml.GetString()); }))
        Render();
}

void CDuiWkeView::LoadFile(CString strPath)
{
    if (!m_pApi || !m_view)
        return;
    if (CallLibrary([&] { m_pApi->LoadFileW(m_view, strPath.GetString()); }))
        Render();
}

void CDuiWkeView::StopLoading()
{
    if (!m_pApi || !m_view)
        return;
    if (CallLibrary([&] { m_pApi->StopLoading(m_view); }))
        Render();
}

bool CDuiWkeView::CanGoBack()
{
    return m_pApi && m_view && m_pApi->CanGoBack(m_view);
}

bool CDuiWkeView::GoBack()
{
    if (!m_pApi || !m_view)
        return false;
    bool bDone = false;
    if (CallLibrary([&] { bDone = m_pApi->GoBack(m_view); }))
        Render();
    return bDone;
}

bool CDuiWkeView::CanGoForward()
{
    return m_pApi && m_view && m_pApi->CanGoForward(m_view);
}

bool CDuiWkeView::GoForward()
{
    if (!m_pApi || !m_view)
        return false;
    bool bDone = false;
    if (CallLibrary([&] { bDone = m_pApi->GoForward(m_view); }))
        Render();
    return bDone;
}

bool CDuiWkeView::Reload()
{
    if (m_pApi && m_view && CallLibrary([&] { m_pApi->Reload(m_view); }))
        Render();
    return true;
}

LRESULT CDuiWkeView::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const bool bInput = (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) || (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST)
        || uMsg == WM_CONTEXTMENU || uMsg == WM_IME_CHAR;
    // A control that takes no input drops it; the window's own upkeep (creation, painting)
    // goes on, or the window would neither be made nor stop asking to be painted.
    if (!m_bRresponse && bInput)
        return 0;
    if (!m_pApi || !m_view)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_SIZE:
        m_pApi->Resize(m_view, LOWORD(lParam), HIWORD(lParam));
        m_render.Resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC hDC = ::BeginPaint(hWnd, &ps);
        Render();
        m_render.Paint(hDC);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        if (!CallLibrary([&] { m_pApi->SetFocus(m_view); }))
            return 0;
        Render();
        if (CDlgBase* pDialog = GetDialog())
            pDialog->SetFocusControl(this);
        return 0;
    case WM_KILLFOCUS:
        if (CallLibrary([&] { m_pApi->KillFocus(m_view); }))
            Render();
        return 0;
    case WM_TIMER:
        Render();
        return 0;
    case WM_GETDLGCODE:
        // The page wants every key, the arrows and Enter among them.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_CONTEXTMENU: {
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        if (pt.x != -1 || pt.y != -1)
            ::ScreenToClient(hWnd, &pt);
        return AfterEvent([&] { return m_pApi->FireContextMenuEvent(m_view, pt.x, pt.y, MouseFlags(wParam)); }, hWnd,
            uMsg, wParam, lParam);
    }
    case WM_MOUSEWHEEL: {
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ::ScreenToClient(hWnd, &pt);
        const int nDelta = GET_WHEEL_DELTA_WPARAM(wParam);
        return AfterEvent([&] { return m_pApi->FireMouseWheelEvent(m_view, pt.x, pt.y, nDelta, MouseFlags(wParam)); },
            hWnd, uMsg, wParam, lParam);
    }
    case WM_KEYDOWN:
        OnKeyDownMessage(wParam, lParam);
        return 0;
    case WM_KEYUP:
        return AfterEvent(
            [&] { return m_pApi->FireKeyUpEvent(m_view, static_cast<unsigned int>(wParam), KeyFlags(lParam), false); },
            hWnd, uMsg, wParam, lParam);
    case WM_CHAR:
        return AfterEvent(
            [&] { return m_pApi->FireKeyPressEvent(m_view, static_cast<unsigned int>(wParam), KeyFlags(lParam), false); },
            hWnd, uMsg, wParam, lParam);
    case WM_IME_CHAR:
        // Never on to the default handling, which would send the character again as WM_CHAR.
        if (CallLibrary([&] { m_pApi->FireKeyPressEvent(m_view, static_cast<unsigned int>(wParam), KeyFlags(lParam), false); }))
            Render();
        return 0;
    case WM_IME_STARTCOMPOSITION:
        PlaceCandidateWindow(hWnd);
        // The composition window still shows what is being typed.
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    case WM_COMMAND:
        if (m_hWnd && ::IsWindow(m_hWnd))
            ::SendMessageW(m_hWnd, WM_COMMAND, wParam, lParam);
        return 0;
    default:
        break;
    }
    if (uMsg >= WM_MOUSEMOVE && uMsg <= WM_MBUTTONDBLCLK) {
        if (uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN || uMsg == WM_MBUTTONDOWN) {
            // Taking the focus tells the library, whose events may make the parent delete the control.
            if (!CallLibrary([&] { ::SetFocus(hWnd); }))
                return 0;
            ::SetCapture(hWnd);
        } else if ((uMsg == WM_LBUTTONUP || uMsg == WM_RBUTTONUP || uMsg == WM_MBUTTONUP) && ::GetCapture() == hWnd) {
            ::ReleaseCapture();
        }
        return AfterEvent(
            [&] { return m_pApi->FireMouseEvent(m_view, uMsg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam)); },
            hWnd, uMsg, wParam, lParam);
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// creation

bool CDuiWkeView::CreateView()
{
    if (m_bCreating || !m_pApi)
        return false;
    m_bCreating = TRUE;
    m_bCreated = FALSE;
    // One view for the control's life: a creation asked for again (delaycreate switched off
    // after the first placement) only makes a window that is missing.
    if (!m_view) {
        m_view = m_pApi->CreateWebView();
        if (!m_view) {
            m_bCreating = FALSE;
            return false;
        }
        m_pApi->SetTransparent(m_view, m_bTransparent ? true : false);
        m_pApi->OnTitleChanged(m_view, &CDuiWkeView::OnTitleChanged, this);
        m_pApi->OnURLChanged(m_view, &CDuiWkeView::OnURLChanged, this);
        m_pApi->OnNavigation(m_view, &CDuiWkeView::OnNavigation, this);
        m_pApi->OnPaintUpdated(m_view, &CDuiWkeView::OnPaintUpdated, this);
        m_pApi->OnConsoleMessage(m_view, &CDuiWkeView::OnConsoleMessage, this);
        m_pApi->OnDocumentReady(m_view, &CDuiWkeView::OnDocumentReady, this);
        m_pApi->OnLoadingFinish(m_view, &CDuiWkeView::OnLoadingFinish, this);
        const std::shared_ptr<bool> pAlive = m_pAlive;
        if (!m_strUrl.IsEmpty())
            Navigate(m_strUrl);
        else if (!m_strHtml.IsEmpty())
            LoadHtml(m_strHtml);
        if (!*pAlive)
            return false;
    }
    if (!m_hNativeWnd || !::IsWindow(m_hNativeWnd))
        CreateViewWindow();
    m_bCreated = TRUE;
    m_bCreating = FALSE;
    return true;
}

bool CDuiWkeView::CreateViewWindow()
{
    HINSTANCE hInstance = FrameworkInstance();
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CDuiWkeView::StaticWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    ::RegisterClassExW(&wc);  // fails harmlessly once the class is there

    RECT rcOwner {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &rcOwner);
    HWND hWnd = ::CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
        rcOwner.right - rcOwner.left, rcOwner.bottom - rcOwner.top, m_hWnd, nullptr, hInstance, this);
    if (!hWnd || !::IsWindow(hWnd))
        return false;
    if (m_hNativeWnd)
        ReleaseWindow();
    m_hNativeWnd = hWnd;
    // A control placed inside a hidden page must not show its window over what is shown.
    if (!IsControlVisible())
        ::ShowWindow(hWnd, SW_HIDE);
    // Nor take input under a disabled one.
    ::EnableWindow(hWnd, IsControlEnabled());
    m_pApi->SetHostWindow(m_view, hWnd);
    m_render.Init(hWnd);
    return true;
}

void CDuiWkeView::ReleaseWindow()
{
    HWND hWnd = m_hNativeWnd;
    m_hNativeWnd = nullptr;
    m_render.Reset();
    if (IsDialogFocus())
        GetDialog()->SetFocusControl(nullptr);
    if (hWnd && ::IsWindow(hWnd)) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hWnd);
    }
}

// painting

void CDuiWkeView::Render()
{
    if (m_pApi && m_view)
        m_render.Render(*m_pApi, m_view);
}

// input

LRESULT CDuiWkeView::AfterEvent(const std::function<bool()>& fire, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    bool bHandled = false;
    if (!CallLibrary([&] { bHandled = fire(); }))
        return 0;
    Render();
    return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The key goes to the page as it is; the character it types, if any, comes after it as
// WM_CHAR from the keyboard layout (the message loop translates the key), so a key that
// types nothing (an arrow, F5) gives the page no character.
void CDuiWkeView::OnKeyDownMessage(WPARAM wParam, LPARAM lParam)
{
    // A key the input method takes for its composition is its own; what it composes comes
    // as characters.
    if (wParam == VK_PROCESSKEY)
        return;
    if (CallLibrary([&] { m_pApi->FireKeyDownEvent(m_view, static_cast<unsigned int>(wParam), KeyFlags(lParam), false); }))
        Render();
}

void CDuiWkeView::PlaceCandidateWindow(HWND hWnd)
{
    // Whatever the library says, the caret lies within the window: its far edges are sums that hold.
    RECT client {};
    ::GetClientRect(hWnd, &client);
    const wkeRect caret = ClampToView(m_pApi->GetCaretRect(m_view), client.right, client.bottom);
    HIMC hIMC = ::ImmGetContext(hWnd);
    if (!hIMC)
        return;
    CANDIDATEFORM form {};
    form.dwIndex = 0;
    form.dwStyle = CFS_EXCLUDE;
    form.ptCurrentPos.x = caret.x;
    form.ptCurrentPos.y = caret.y + caret.h;
    form.rcArea.left = caret.x;
    form.rcArea.top = caret.y;
    form.rcArea.right = caret.x + caret.w;
    form.rcArea.bottom = caret.y + caret.h;
    ::ImmSetCandidateWindow(hIMC, &form);
    ::ImmReleaseContext(hWnd, hIMC);
}

CDlgBase* CDuiWkeView::GetDialog()
{
    return GetParentDialog(FALSE);
}

bool CDuiWkeView::IsDialogFocus()
{
    return IsFocusControl() ? true : false;
}

const wchar_t* CDuiWkeView::Text(wkeString string) const
{
    const wchar_t* pszText = (m_pApi && string) ? m_pApi->GetStringW(string) : nullptr;
    return pszText ? pszText : L"";
}

// the window's procedure

LRESULT CALLBACK CDuiWkeView::StaticWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE) {
        const CREATESTRUCTW* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    CDuiWkeView* pControl = reinterpret_cast<CDuiWkeView*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_DESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        // Destroyed from outside (with the dialog): the control forgets the window, and
        // the dialog forgets the control as its focus.
        if (pControl && pControl->m_hNativeWnd == hWnd) {
            pControl->m_hNativeWnd = nullptr;
            pControl->m_render.Reset();
            if (pControl->IsDialogFocus())
                pControl->GetDialog()->SetFocusControl(nullptr);
        }
        return 0;
    }
    if (!pControl)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // No exception may leave through the system's frames, which cannot unwind it.
    try {
        return pControl->WndProc(hWnd, uMsg, wParam, lParam);
    } catch (...) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"web view: message 0x%04X failed", uMsg);
        return 0;
    }
}

// the library's events, raised on the window's thread from inside its calls

void WKE_CALL CDuiWkeView::OnTitleChanged(wkeWebView /*view*/, void* param, wkeString title)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    pControl->SendMessage(DuiKit::kNotifyWebView, WkeViewNotify::kTitleChanged,
        reinterpret_cast<LPARAM>(pControl->Text(title)));
}

void WKE_CALL CDuiWkeView::OnURLChanged(wkeWebView /*view*/, void* param, wkeString url)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    const wchar_t* pszUrl = pControl->Text(url);
    pControl->m_strUrl = pszUrl;
    pControl->SendMessage(DuiKit::kNotifyWebView, WkeViewNotify::kURLChanged, reinterpret_cast<LPARAM>(pszUrl));
}

// Only web addresses and the program's own files are shown; a page must not lead the view
// to the rest of the disk or to other schemes.
bool WKE_CALL CDuiWkeView::OnNavigation(wkeWebView /*view*/, void* param, wkeNavigationType /*type*/, wkeString url)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    const wchar_t* pszUrl = pControl->Text(url);
    if (!IsNavigationAllowed(pszUrl)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"web view: navigation to \"%s\" refused", pszUrl);
        return false;
    }
    pControl->SendMessage(DuiKit::kNotifyWebView, WkeViewNotify::kNavigation, reinterpret_cast<LPARAM>(pszUrl));
    return true;
}

// The area is the view's own: its window is asked to paint it, from the picture the next
// render makes.
void WKE_CALL CDuiWkeView::OnPaintUpdated(wkeWebView /*view*/, void* param, HDC /*hdc*/, int x, int y, int cx, int cy)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    ++pControl->m_nPaintUpdates;
    wchar_t szLine[64] {};
    swprintf(szLine, 64, L"onBufUpdated %d\n", pControl->m_nPaintUpdates);
    ::OutputDebugStringW(szLine);
    if (HWND hWnd = pControl->m_hNativeWnd) {
        const RECT rc { x, y, x + cx, y + cy };
        ::InvalidateRect(hWnd, &rc, FALSE);
    }
}

void WKE_CALL CDuiWkeView::OnConsoleMessage(wkeWebView /*view*/, void* /*param*/, wkeConsoleLevel /*level*/,
    wkeString /*message*/, wkeString /*sourceName*/, unsigned int /*line*/)
{
}

void WKE_CALL CDuiWkeView::OnDocumentReady(wkeWebView /*view*/, void* param, void* value)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    pControl->SendMessage(DuiKit::kNotifyWebView, WkeViewNotify::kDocumentReady, reinterpret_cast<LPARAM>(value));
}

// The record lives until the parent has handled it, and no longer.
void WKE_CALL CDuiWkeView::OnLoadingFinish(wkeWebView /*view*/, void* param, wkeString url,
    wkeLoadingResult result, wkeString failedReason)
{
    CDuiWkeView* pControl = static_cast<CDuiWkeView*>(param);
    WkeLoadingFinished record { pControl->Text(url), result, pControl->Text(failedReason) };
    pControl->SendMessage(DuiKit::kNotifyWebView, WkeViewNotify::kLoadingFinished, reinterpret_cast<LPARAM>(&record));
}
