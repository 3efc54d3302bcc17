/*
 * Implements an IDispatch with no members, whose lifetime is set by an interlocked count that
 * deletes the object when it reaches zero. QueryInterface answers only IUnknown and IDispatch,
 * with one pointer. Type information is reported as absent. Each name lookup returns unknown, logs
 * the first name and keeps a copy of it. Invoke clears whatever result, exception and
 * argument-error outputs it is given before refusing the call.
 */
#include "framework/rich/CActiveXCommandHandler.h"
#include "framework/runtime/DuiSystem.h"

// construction

CActiveXCommandHandler::~CActiveXCommandHandler()
{
    ::SysFreeString(m_bstrLastName);
}

// IUnknown

STDMETHODIMP CActiveXCommandHandler::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IDispatch && riid != IID_IUnknown)
        return E_NOINTERFACE;
    *ppvObject = static_cast<IDispatch*>(this);
    // A new handler starts at zero, so the first successful query brings it to one, and that
    // reference belongs to the caller.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_dwRef));
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::Release()
{
    const LONG dwRef = ::InterlockedDecrement(&m_dwRef);
    // The count returned is read from the decrement, not from the member, because after delete the
    // member is gone.
    if (dwRef == 0)
        delete this;
    return static_cast<ULONG>(dwRef);
}

// IDispatch

STDMETHODIMP CActiveXCommandHandler::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP CActiveXCommandHandler::GetIDsOfNames(REFIID /*riid*/, LPOLESTR* rgszNames, UINT cNames, LCID /*lcid*/,
    DISPID* rgDispId)
{
    if (!rgDispId || (cNames > 0 && !rgszNames))
        return E_POINTER;
    // Every slot is filled even though only the first name is logged, so the caller never reads an
    // unset ID.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (cNames > 0 && rgszNames[0]) {
        ::SysFreeString(m_bstrLastName);
        m_bstrLastName = ::SysAllocString(rgszNames[0]);
        DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"A page asked the host for the unknown name %s", rgszNames[0]);
    }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP CActiveXCommandHandler::Invoke(DISPID /*dispIdMember*/, REFIID /*riid*/, LCID /*lcid*/, WORD /*wFlags*/,
    DISPPARAMS* /*pDispParams*/, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (pVarResult)
        ::VariantInit(pVarResult);
    if (pExcepInfo)
        ::ZeroMemory(pExcepInfo, sizeof(*pExcepInfo));
    if (puArgErr)
        *puArgErr = 0;
    return DISP_E_MEMBERNOTFOUND;
}
