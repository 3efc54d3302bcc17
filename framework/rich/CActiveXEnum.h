#pragma once
#include "platform/Win32.h"

// The objects of the container as a hosted control enumerates them: the control alone.
class CActiveXEnum : public IEnumUnknown
{
public:
    // construction
    explicit CActiveXEnum(IOleObject* pControl);
    virtual ~CActiveXEnum();
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IEnumUnknown
    STDMETHOD(Next)(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** ppenum) override;

private:
    // state
    LONG m_nPos { 0 };
    ULONG m_dwRef { 1 };
    IOleObject* m_pControl { nullptr };     // counted
};
