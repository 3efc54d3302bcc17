/*
 * Serves a hosted control as its in-place frame: it answers with the dialog's window, offers no
 * tool space and ignores menus, status text and modeless changes. Each call that needs the dialog
 * goes through the held site to its current owner, so once Detach has cleared that owner,
 * GetWindow answers E_UNEXPECTED. The frame counts its own references from one and holds both the
 * site and the last active object until the count reaches zero.
 */
#include "framework/rich/CActiveXFrameWnd.h"
#include "framework/rich/CActiveXCtrl.h"
#include "framework/rich/CDuiActiveX.h"

// construction

CActiveXFrameWnd::CActiveXFrameWnd(CActiveXCtrl* pSite) : m_pSite(pSite)
{
    // This reference keeps the site alive, so GetOwner can still be called after the owner has let
    // the site go.
    if (m_pSite)
        m_pSite->AddRef();
}

CActiveXFrameWnd::~CActiveXFrameWnd()
{
    if (m_pActiveObject)
        m_pActiveObject->Release();
    if (m_pSite)
        m_pSite->Release();
}

// IUnknown

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IOleWindow && riid != IID_IOleInPlaceUIWindow &&
        riid != IID_IOleInPlaceFrame)
        return E_NOINTERFACE;
    *ppvObject = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef()
{
    return ++m_dwRef;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release()
{
    const ULONG dwRef = --m_dwRef;
    if (dwRef == 0)
        delete this;
    return dwRef;
}

// IOleWindow

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    if (!pOwner)
        return E_UNEXPECTED;
    *phwnd = pOwner->GetParentHWND();
    // A missing parent window fails the call instead of handing the control a null frame window.
    return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL /*fEnterMode*/)
{
    return S_OK;
}

// IOleInPlaceUIWindow

STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT /*lprectBorder*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS /*pborderwidths*/)
{
    // No border space is ever offered for the control's toolbars.
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS /*pborderwidths*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR /*pszObjName*/)
{
    // The new reference is taken before the old one is dropped, so setting the same object again
    // does not free it.
    if (pActiveObject)
        pActiveObject->AddRef();
    if (m_pActiveObject)
        m_pActiveObject->Release();
    m_pActiveObject = pActiveObject;
    return S_OK;
}

// IOleInPlaceFrame

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU /*hmenuShared*/, LPOLEMENUGROUPWIDTHS /*lpMenuWidths*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU /*hmenuShared*/, HOLEMENU /*holemenu*/, HWND /*hwndActiveObject*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU /*hmenuShared*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR /*pszStatusText*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL /*fEnable*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG /*lpmsg*/, WORD /*wID*/)
{
    // S_FALSE: the frame never uses a keystroke as one of its accelerators.
    return S_FALSE;
}
