#include "framework/rich/CWebBrowserCtrl.h"
#include "framework/rich/CDuiWebBrowserCtrl.h"
#include <exdisp.h>
#include <exdispid.h>

namespace {

// The argument of an event by its place in the event's own order (DISPPARAMS holds them
// last first); null when the event came with fewer.
VARIANTARG* EventArgument(DISPPARAMS* pDispParams, UINT nIndex)
{
    if (!pDispParams || !pDispParams->rgvarg || nIndex >= pDispParams->cArgs)
        return nullptr;
    return &pDispParams->rgvarg[pDispParams->cArgs - 1 - nIndex];
}

// Sets a by-reference Boolean "Cancel" argument, when it is one.
void SetCancel(VARIANTARG* pArg)
{
    if (pArg && pArg->vt == (VT_BYREF | VT_BOOL) && pArg->pboolVal)
        *pArg->pboolVal = VARIANT_TRUE;
}

// The text of a by-reference variant argument (a URL), empty when it is not text.
CString ArgumentText(VARIANTARG* pArg)
{
    if (!pArg)
        return CString();
    VARIANT* pValue = pArg->vt == (VT_BYREF | VT_VARIANT) ? pArg->pvarVal : pArg;
    if (!pValue)
        return CString();
    VARIANT text;
    ::VariantInit(&text);
    CString strText;
    if (SUCCEEDED(::VariantChangeType(&text, pValue, 0, VT_BSTR)) && text.bstrVal)
        strText = text.bstrVal;
    ::VariantClear(&text);
    return strText;
}

} // namespace

// IUnknown

STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (SUCCEEDED(CActiveXCtrl::QueryInterface(riid, ppvObject)))
        return S_OK;
    if (riid != DIID_DWebBrowserEvents2 && riid != IID_IDispatch)
        return E_NOINTERFACE;
    *ppvObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CWebBrowserCtrl::AddRef()
{
    return CActiveXCtrl::AddRef();
}

STDMETHODIMP_(ULONG) CWebBrowserCtrl::Release()
{
    return CActiveXCtrl::Release();
}

// IDispatch

STDMETHODIMP CWebBrowserCtrl::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserCtrl::GetIDsOfNames(REFIID /*riid*/, LPOLESTR* /*rgszNames*/, UINT cNames, LCID /*lcid*/,
    DISPID* rgDispId)
{
    for (UINT i = 0; rgDispId && i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    return E_NOTIMPL;
}

void CWebBrowserCtrl::ApplyRefusals(DISPID dispIdMember, DISPPARAMS* pDispParams)
{
    switch (dispIdMember) {
    case DISPID_BEFORENAVIGATE2:
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        if (!CDuiWebBrowserCtrl::IsNavigationAllowed(ArgumentText(EventArgument(pDispParams, 1))))
            SetCancel(EventArgument(pDispParams, 6));
        break;
    case DISPID_NEWWINDOW2:
        // (ppDisp, Cancel)
        SetCancel(EventArgument(pDispParams, 1));
        break;
    case DISPID_NEWWINDOW3:
        // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        SetCancel(EventArgument(pDispParams, 1));
        break;
    case DISPID_FILEDOWNLOAD: {
        // (ActiveDocument, Cancel): a document the browser shows itself is no download.
        VARIANTARG* pActiveDocument = EventArgument(pDispParams, 0);
        const bool bDocument = pActiveDocument && pActiveDocument->vt == VT_BOOL && pActiveDocument->boolVal;
        if (!bDocument)
            SetCancel(EventArgument(pDispParams, 1));
        break;
    }
    default:
        break;
    }
}

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID dispIdMember, REFIID /*riid*/, LCID /*lcid*/, WORD /*wFlags*/,
    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* /*pExcepInfo*/, UINT* /*puArgErr*/)
{
    ApplyRefusals(dispIdMember, pDispParams);
    CDuiWebBrowserCtrl* pBrowser = dynamic_cast<CDuiWebBrowserCtrl*>(m_pOwner);
    if (pBrowser && pBrowser->IsEventsToParent())
        return static_cast<HRESULT>(pBrowser->SendMessage(static_cast<UINT>(dispIdMember),
            reinterpret_cast<WPARAM>(pDispParams), reinterpret_cast<LPARAM>(pVarResult)));
    switch (dispIdMember) {
    case DISPID_STATUSTEXTCHANGE:
    case DISPID_DOWNLOADCOMPLETE:
    case DISPID_COMMANDSTATECHANGE:
    case DISPID_DOWNLOADBEGIN:
    case DISPID_PROGRESSCHANGE:
    case DISPID_TITLECHANGE:
    case DISPID_PROPERTYCHANGE:
    case DISPID_BEFORENAVIGATE2:
    case DISPID_NEWWINDOW2:
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_ONQUIT:
    case DISPID_DOCUMENTCOMPLETE:
    case DISPID_FILEDOWNLOAD:
    case DISPID_NEWWINDOW3:
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}
