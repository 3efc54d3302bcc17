#pragma once
#include "platform/Win32.h"

// The scripting object a page reaches as "window.external". It offers no method of its own:
// every name a page asks for is unknown and every call is refused, with each out-parameter
// written, so a page's script can neither guess its way into the host nor read garbage.
class CActiveXCommandHandler : public IDispatch
{
public:
    // construction
    CActiveXCommandHandler() = default;
    virtual ~CActiveXCommandHandler();
    CActiveXCommandHandler(const CActiveXCommandHandler&) = delete;
    CActiveXCommandHandler& operator=(const CActiveXCommandHandler&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    // state
    LONG m_dwRef { 0 };
    BSTR m_bstrLastName { nullptr };     // the last name a page asked for, for the log
};
