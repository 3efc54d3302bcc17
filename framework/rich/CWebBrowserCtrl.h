#pragma once
#include "framework/rich/CActiveXCtrl.h"

// The site of a web browser: also the sink of its events. Downloads and new windows are
// refused, and so is any navigation but to a web address or a file under the program's
// folder, whether or not the events also go to the parent.
class CWebBrowserCtrl : public CActiveXCtrl, public IDispatch
{
public:
    // construction
    CWebBrowserCtrl() = default;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDispatch (DWebBrowserEvents2)
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    // The refusals the site makes on its own, before any parent sees the event.
    void ApplyRefusals(DISPID dispIdMember, DISPPARAMS* pDispParams);
};
