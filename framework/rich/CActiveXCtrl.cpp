/*
 * Acts as the OLE site for one embedded control on behalf of m_pOwner. Through one reference count
 * it serves as client site, in-place site (windowed and windowless), control site, container,
 * object-with-site and document-host UI handler. OnInPlaceActivateEx locks the control running
 * when it can, takes its in-place object, and then either creates a child window or marks the site
 * windowless. OnInPlaceDeactivateEx and Detach undo those steps. ControlRect gives dialog
 * coordinates when windowless and the site window's own coordinates when windowed. Most windowless
 * calls first check that the owner is visible and return its S_FALSE unchanged while it is hidden.
 */
#include "framework/rich/CActiveXCtrl.h"
#include "framework/rich/CActiveXCommandHandler.h"
#include "framework/rich/CActiveXEnum.h"
#include "framework/rich/CActiveXFrameWnd.h"
#include "framework/rich/CActiveXWnd.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/windows/CDlgBase.h"
#include <wrl/client.h>
#include <new>

using Microsoft::WRL::ComPtr;

// construction

CActiveXCtrl::~CActiveXCtrl()
{
    // Detach releases every reference, lock, capture, window and table the site still holds, so
    // destroying the site without an earlier Detach leaks nothing.
    Detach();
}

void CActiveXCtrl::Detach()
{
    // Each step checks its own pointer and clears it, so Detach may run twice, once explicitly and
    // once from the destructor.
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    UnlockRunning();
    SetViewObject(nullptr);
    if (m_pUnkSite) {
        m_pUnkSite->Release();
        m_pUnkSite = nullptr;
    }
    // The capture check and DestroyActiveXWnd run before m_pOwner is cleared, because both need
    // the owner's window. Cleared first, GetOwnerWindow would return null and the capture would
    // stay.
    if (m_bCaptured && ::GetCapture() == GetOwnerWindow())
        ::ReleaseCapture();
    DestroyActiveXWnd();
    if (m_hAccel) {
        ::DestroyAcceleratorTable(m_hAccel);
        m_hAccel = nullptr;
    }
    m_bInPlaceActive = m_bUIActive = m_bFocused = m_bCaptured = false;
    // Cleared last; from here on most site calls answer E_UNEXPECTED.
    m_pOwner = nullptr;
}

// Only a control that runs on its own (IRunnableObject) is locked running: for any other,
// the lock would be COM's external lock, whose stub keeps a reference to the control that
// nothing hands back while the process lives.
void CActiveXCtrl::LockRunning(IOleObject* pControl)
{
    // A lock already held makes a second activation a no-op, so the site never holds two locks.
    if (m_pRunningLocked || !pControl)
        return;
    IRunnableObject* pRunnable = nullptr;
    if (FAILED(pControl->QueryInterface(IID_PPV_ARGS(&pRunnable))))
        return;
    // Only a successful lock keeps the reference from QueryInterface; a failed one hands it
    // straight back.
    if (SUCCEEDED(pRunnable->LockRunning(TRUE, FALSE)))
        m_pRunningLocked = pRunnable;
    else
        pRunnable->Release();
}

void CActiveXCtrl::UnlockRunning()
{
    if (!m_pRunningLocked)
        return;
    // The last-unlock-closes flag is TRUE, so dropping the lock may close the control, and the
    // reference is released after that.
    m_pRunningLocked->LockRunning(FALSE, TRUE);
    m_pRunningLocked->Release();
    m_pRunningLocked = nullptr;
}

// attributes

void CActiveXCtrl::SetViewObject(IViewObject* pViewObject)
{
    // AddRef comes before Release, so passing in the pointer already held never drops its count to
    // zero in between.
    if (pViewObject)
        pViewObject->AddRef();
    if (m_pViewObject)
        m_pViewObject->Release();
    m_pViewObject = pViewObject;
}

HWND CActiveXCtrl::GetOwnerWindow() const
{
    if (!m_pOwner)
        return nullptr;
    // A windowless control draws into the dialog's window. A windowed one uses its own site
    // window, which is null until CreateActiveXWnd runs.
    if (m_bWindowless)
        return m_pOwner->GetParentHWND();
    return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

RECT CActiveXCtrl::ControlRect() const
{
    // Example: owner rect (100,50,300,150) stays as is when windowless. When windowed it becomes
    // (0,0,200,100), because the site window itself already sits at (100,50).
    CRect rc = m_pOwner ? m_pOwner->GetRect() : CRect();
    if (!m_bWindowless)
        rc.OffsetRect(-rc.left, -rc.top);
    return rc;
}

HRESULT CActiveXCtrl::CheckOwnerVisible() const
{
    // Callers test for hr != S_OK, so a hidden owner's S_FALSE is passed back as their answer.
    if (!m_pOwner)
        return E_UNEXPECTED;
    return m_pOwner->IsControlVisible() ? S_OK : S_FALSE;
}

// The window of a windowed control, a child of the dialog over the control's rectangle.
HRESULT CActiveXCtrl::CreateActiveXWnd()
{
    // Calling it again while a window exists does nothing, so GetWindow and activation may both
    // ask for the window.
    if (m_pWindow)
        return S_OK;
    if (!m_pOwner)
        return E_UNEXPECTED;
    m_pWindow = new (std::nothrow) CActiveXWnd(this);
    if (!m_pWindow)
        return E_OUTOFMEMORY;
    if (!m_pWindow->Init(m_pOwner->GetParentHWND())) {
        // If the last error is zero, HRESULT_FROM_WIN32 gives S_OK, which is why a non-failing
        // code is replaced with E_FAIL below.
        const HRESULT hr = HRESULT_FROM_WIN32(::GetLastError());
        delete m_pWindow;
        m_pWindow = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The window covers the owner's rectangle in the dialog, which is why ControlRect shifts it to
    // origin for the windowed case.
    const CRect rc = m_pOwner->GetRect();
    ::MoveWindow(m_pWindow->GetHWND(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    // A control made inside a hidden page must not show over the page in front.
    if (!m_pOwner->IsControlVisible())
        ::ShowWindow(m_pWindow->GetHWND(), SW_HIDE);
    // The owner records the handle, and DestroyActiveXWnd clears it before the window goes, so the
    // owner never holds a destroyed handle.
    m_pOwner->SetNativeWindow(m_pWindow->GetHWND());
    // Nor take input under a disabled one.
    m_pOwner->EnableNativeWindows();
    return S_OK;
}

void CActiveXCtrl::DestroyActiveXWnd()
{
    if (!m_pWindow)
        return;
    // The owner is told first, then the window is destroyed, then the wrapper is deleted.
    if (m_pOwner)
        m_pOwner->SetNativeWindow(nullptr);
    if (HWND hWnd = m_pWindow->GetHWND())
        ::DestroyWindow(hWnd);
    delete m_pWindow;
    m_pWindow = nullptr;
}

// IUnknown

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // IUnknown and every in-place-site interface come from the same base, so repeated queries for
    // IUnknown always give the same pointer.
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
        riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
        *ppvObject = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (riid == IID_IOleClientSite)
        *ppvObject = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleControlSite)
        *ppvObject = static_cast<IOleControlSite*>(this);
    else if (riid == IID_IOleContainer || riid == IID_IParseDisplayName)
        *ppvObject = static_cast<IOleContainer*>(this);
    else if (riid == IID_IObjectWithSite)
        *ppvObject = static_cast<IObjectWithSite*>(this);
    else if (riid == IID_IDocHostUIHandler)
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    if (!*ppvObject)
        return E_NOINTERFACE;
    // The reference is taken on the pointer handed out, and the caller must release it.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef()
{
    return ++m_dwRef;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::Release()
{
    // Reaching zero deletes the site, and the destructor then runs Detach.
    const ULONG dwRef = --m_dwRef;
    if (dwRef == 0)
        delete this;
    return dwRef;
}

// IOleClientSite

STDMETHODIMP CActiveXCtrl::SaveObject()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD /*dwAssign*/, DWORD /*dwWhichMoniker*/, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** ppContainer)
{
    if (!ppContainer)
        return E_POINTER;
    *ppContainer = nullptr;
    // The site's own container is preferred; failing that, this object answers as its own
    // container.
    if (m_pUnkSite && SUCCEEDED(m_pUnkSite->QueryInterface(IID_PPV_ARGS(ppContainer))))
        return S_OK;
    return QueryInterface(IID_PPV_ARGS(ppContainer));
}

STDMETHODIMP CActiveXCtrl::ShowObject()
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    // Draws the control's current face at once through the view object. With no view object set,
    // the DC is only taken and returned.
    HWND hWnd = GetOwnerWindow();
    HDC hDC = hWnd ? ::GetDC(hWnd) : nullptr;
    if (!hDC)
        return E_FAIL;
    if (m_pViewObject) {
        RECTL rcBounds;
        const RECT rc = ControlRect();
        rcBounds = { rc.left, rc.top, rc.right, rc.bottom };
        // lindex -1 asks for the whole content, drawn into the rectangle ControlRect gives for
        // this mode.
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &rcBounds, &rcBounds, nullptr, 0);
    }
    ::ReleaseDC(hWnd, hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL /*fShow*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// IOleWindow

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    // Also while hidden: a control on a page not shown is activated all the same, in its
    // hidden window, and shows with the page.
    if (!m_pOwner)
        return E_UNEXPECTED;
    // A windowed control gets its window the first time it asks. A windowless one is given the
    // dialog's window.
    if (!m_bWindowless && !m_pWindow) {
        const HRESULT hr = CreateActiveXWnd();
        if (FAILED(hr))
            return hr;
    }
    *phwnd = GetOwnerWindow();
    return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL /*fEnterMode*/)
{
    return S_OK;
}

// IOleInPlaceSite

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate()
{
    return OnInPlaceActivateEx(nullptr, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate()
{
    m_bUIActive = true;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
    LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    // The frame info is optional; the other four outputs are required.
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
        return E_POINTER;
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    if (!m_pOwner)
        return E_UNEXPECTED;
    *lprcPosRect = *lprcClipRect = ControlRect();
    *ppFrame = new (std::nothrow) CActiveXFrameWnd(this);
    if (!*ppFrame)
        return E_OUTOFMEMORY;
    if (lpFrameInfo) {
        // The table is made once, with a single zeroed entry, and is reused until Detach destroys
        // it. If creation fails, the count reported is zero.
        if (!m_hAccel) {
            ACCEL accel {};
            m_hAccel = ::CreateAcceleratorTableW(&accel, 1);
        }
        lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        lpFrameInfo->fMDIApp = FALSE;
        // The frame window is the dialog's window even when the control has its own site window.
        lpFrameInfo->hwndFrame = m_pOwner->GetParentHWND();
        lpFrameInfo->haccel = m_hAccel;
        lpFrameInfo->cAccelEntries = m_hAccel ? 1 : 0;
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE /*scrollExtant*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL /*fUndoable*/)
{
    m_bUIActive = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate()
{
    return OnInPlaceDeactivateEx(TRUE);
}

STDMETHODIMP CActiveXCtrl::DiscardUndoState()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT /*lprcPosRect*/)
{
    return E_NOTIMPL;
}

// IOleInPlaceSiteEx

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD dwFlags)
{
    if (pfNoRedraw)
        *pfNoRedraw = FALSE;
    ComPtr<IOleObject> pControl;
    // With no owner, or an owner that cannot give an IOleObject, activation is refused before
    // anything is locked or created.
    if (!m_pOwner || FAILED(m_pOwner->GetControl(IID_PPV_ARGS(&pControl))))
        return E_UNEXPECTED;
    LockRunning(pControl.Get());

    // A previous in-place object is dropped, so activating again never holds two.
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    HRESULT hr = S_OK;
    // Example: with ACTIVATE_WINDOWLESS, rects go out in dialog coordinates and no window exists.
    // Without it, a window is created and the rects start at origin.
    if (dwFlags & ACTIVATE_WINDOWLESS) {
        // Drawn into the dialog: a site window asked for earlier would only cover it.
        m_bWindowless = true;
        DestroyActiveXWnd();
        // The pointer is queried as the windowless interface and stored through its
        // IOleInPlaceObject base.
        IOleInPlaceObjectWindowless* pWindowless = nullptr;
        hr = m_pOwner->GetControl(IID_PPV_ARGS(&pWindowless));
        m_pInPlaceObject = pWindowless;
    } else {
        m_bWindowless = false;
        hr = m_pOwner->GetControl(IID_PPV_ARGS(&m_pInPlaceObject));
        if (SUCCEEDED(hr))
            hr = CreateActiveXWnd();
    }
    // The same rectangle is passed as both position and clip.
    if (SUCCEEDED(hr) && m_pInPlaceObject) {
        const RECT rc = ControlRect();
        hr = m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    // The flag reflects the whole sequence. On failure, whatever was already locked or created
    // stays until deactivation or Detach.
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL /*fNoRedraw*/)
{
    // Undoes activation: in-place object, then running lock, then window.
    m_bInPlaceActive = false;
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    UnlockRunning();
    DestroyActiveXWnd();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate()
{
    return S_OK;
}

// IOleInPlaceSiteWindowless

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetCapture()
{
    // While hidden, S_FALSE is returned, which the control reads as not captured.
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    return m_bCaptured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL fCapture)
{
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    HWND hWnd = GetOwnerWindow();
    if (!hWnd)
        return E_FAIL;
    // Capture is taken on the owner window. On release it is given up only if that window still
    // holds it.
    m_bCaptured = fCapture != FALSE;
    if (m_bCaptured)
        ::SetCapture(hWnd);
    else if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus()
{
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    return m_bFocused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL fFocus)
{
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    // Only gaining focus is passed to the owner; losing it just clears the flag.
    if (fFocus)
        m_pOwner->OnFocus(fFocus);
    m_bFocused = fFocus != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT /*pRect*/, DWORD grfFlags, HDC* phDC)
{
    if (!phDC)
        return E_POINTER;
    *phDC = nullptr;
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    HWND hWnd = GetOwnerWindow();
    *phDC = hWnd ? ::GetDC(hWnd) : nullptr;
    if (!*phDC)
        return E_FAIL;
    // The background request fills the control's rectangle with the system window colour, using
    // the colour-index-plus-one brush convention.
    if (grfFlags & OLEDC_PAINTBKGND) {
        const RECT rc = ControlRect();
        ::FillRect(*phDC, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC hDC)
{
    // The DC is given back even while hidden: it was taken from the window all the same.
    if (!m_pOwner)
        return E_UNEXPECTED;
    // The window handle may be null here once the window is gone, and the DC is handed to
    // ReleaseDC all the same.
    if (!hDC)
        return E_INVALIDARG;
    ::ReleaseDC(GetOwnerWindow(), hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT /*pRect*/, BOOL /*fErase*/)
{
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    if (!GetOwnerWindow())
        return E_FAIL;
    // The whole control is redrawn whatever rectangle was given.
    m_pOwner->UpdateControl(TRUE);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN hRGN, BOOL fErase)
{
    const HRESULT hr = CheckOwnerVisible();
    if (hr != S_OK)
        return hr;
    if (m_bWindowless) {
        // The region is the control's, in the dialog: the control's face is drawn again.
        m_pOwner->UpdateControl(TRUE);
        return S_OK;
    }
    HWND hWnd = GetOwnerWindow();
    // A windowed control's region is in its own window's coordinates, so it is passed to that
    // window.
    return hWnd && ::InvalidateRgn(hWnd, hRGN, fErase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT /*dx*/, INT /*dy*/, LPCRECT /*pRectScroll*/, LPCRECT /*pRectClip*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT /*prc*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    if (!plResult)
        return E_POINTER;
    *plResult = 0;
    if (!m_pOwner)
        return E_UNEXPECTED;
    HWND hWnd = GetOwnerWindow();
    if (!hWnd)
        return E_FAIL;
    *plResult = ::DefWindowProcW(hWnd, msg, wParam, lParam);
    return S_OK;
}

// IOleControlSite

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL /*fLock*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp)
{
    if (!ppDisp)
        return E_POINTER;
    *ppDisp = nullptr;
    if (!m_pOwner)
        return E_UNEXPECTED;
    const HRESULT hr = m_pOwner->GetControl(IID_PPV_ARGS(ppDisp));
    // E_PENDING becomes E_UNEXPECTED; every other result is passed through.
    return hr == E_PENDING ? E_UNEXPECTED : hr;
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL* /*pPtlHimetric*/, POINTF* /*pPtfContainer*/, DWORD /*dwFlags*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG* /*pMsg*/, DWORD /*grfModifiers*/)
{
    // S_FALSE tells the control the key was not handled here.
    return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL fGotFocus)
{
    m_bFocused = fGotFocus != FALSE;
    // The keyboard went into the control's window (a click there): the dialog's focus
    // follows, so that the control that had it stops taking keys.
    if (fGotFocus && m_pOwner) {
        // Focus moves only when the owner lies inside a dialog.
        if (CDlgBase* pDialog = m_pOwner->GetParentDialog(FALSE))
            pDialog->SetFocusControl(m_pOwner);
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame()
{
    return E_NOTIMPL;
}

// IObjectWithSite

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* pUnkSite)
{
    // The same AddRef-then-Release order as SetViewObject, for the same reason.
    if (pUnkSite)
        pUnkSite->AddRef();
    if (m_pUnkSite)
        m_pUnkSite->Release();
    m_pUnkSite = pUnkSite;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** ppvSite)
{
    if (!ppvSite)
        return E_POINTER;
    *ppvSite = nullptr;
    if (!m_pUnkSite)
        return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, ppvSite);
}

// IOleContainer

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx* /*pbc*/, LPOLESTR /*pszDisplayName*/, ULONG* pchEaten,
    IMoniker** ppmkOut)
{
    if (pchEaten)
        *pchEaten = 0;
    if (ppmkOut)
        *ppmkOut = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD /*grfFlags*/, IEnumUnknown** ppenum)
{
    if (!ppenum)
        return E_POINTER;
    *ppenum = nullptr;
    if (!m_pOwner)
        return E_UNEXPECTED;
    ComPtr<IOleObject> pControl;
    // The result is not checked, so the enumerator may be given a null control.
    m_pOwner->GetControl(IID_PPV_ARGS(&pControl));
    *ppenum = new (std::nothrow) CActiveXEnum(pControl.Get());
    return *ppenum ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL fLock)
{
    // The lock is only recorded; nothing else reads it in this class.
    m_bLocked = fLock != FALSE;
    return S_OK;
}

// IDocHostUIHandler

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD /*dwID*/, POINT* /*ppt*/, IUnknown* /*pcmdtReserved*/,
    IDispatch* /*pdispReserved*/)
{
    if (!m_pOwner)
        return E_NOTIMPL;
    // S_OK tells the browser the menu was handled, so none shows; S_FALSE lets its default menu
    // appear.
    return m_pOwner->IsShowContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    // Ored in, so flags the browser already set are kept.
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    if (m_pOwner && !m_pOwner->IsShowScroll())
        pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowUI(DWORD /*dwID*/, IOleInPlaceActiveObject* /*pActiveObject*/,
    IOleCommandTarget* /*pCommandTarget*/, IOleInPlaceFrame* /*pFrame*/, IOleInPlaceUIWindow* /*pDoc*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::UpdateUI()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::EnableModeless(BOOL /*fEnable*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(BOOL /*fActivate*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(BOOL /*fActivate*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT /*prcBorder*/, IOleInPlaceUIWindow* /*pUIWindow*/, BOOL /*fRameWindow*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG /*lpMsg*/, const GUID* /*pguidCmdGroup*/, DWORD /*nCmdID*/)
{
    // S_FALSE lets the browser process the key itself.
    return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR* pchKey, DWORD /*dw*/)
{
    if (pchKey)
        *pchKey = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget* /*pDropTarget*/, IDropTarget** ppDropTarget)
{
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch** ppDispatch)
{
    if (!ppDispatch)
        return E_POINTER;
    *ppDispatch = nullptr;
    // Each call makes a new handler. The query raises its count from zero to one and gives that
    // reference to the caller.
    CActiveXCommandHandler* pHandler = new (std::nothrow) CActiveXCommandHandler;
    if (!pHandler)
        return E_OUTOFMEMORY;
    return pHandler->QueryInterface(IID_PPV_ARGS(ppDispatch));
}

STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD /*dwTranslate*/, LPWSTR /*pchURLIn*/, LPWSTR* ppchURLOut)
{
    if (ppchURLOut)
        *ppchURLOut = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject* /*pDO*/, IDataObject** ppDORet)
{
    if (ppDORet)
        *ppDORet = nullptr;
    return E_NOTIMPL;
}
