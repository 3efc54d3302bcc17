#include "framework/rich/CActiveXEnum.h"

// construction

CActiveXEnum::CActiveXEnum(IOleObject* pControl) : m_pControl(pControl)
{
    if (m_pControl)
        m_pControl->AddRef();
}

CActiveXEnum::~CActiveXEnum()
{
    if (m_pControl)
        m_pControl->Release();
}

// IUnknown

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumUnknown)
        return E_NOINTERFACE;
    *ppvObject = static_cast<IEnumUnknown*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef()
{
    return ++m_dwRef;
}

STDMETHODIMP_(ULONG) CActiveXEnum::Release()
{
    const ULONG dwRef = --m_dwRef;
    if (dwRef == 0)
        delete this;
    return dwRef;
}

// IEnumUnknown

STDMETHODIMP CActiveXEnum::Next(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched)
{
    if (pceltFetched)
        *pceltFetched = 0;
    if (!rgelt || celt == 0)
        return celt == 0 ? S_OK : E_POINTER;
    // The position stops past the one object: calls beyond it never wrap it round.
    if (m_nPos >= 1 || !m_pControl) {
        m_nPos = 1;
        return S_FALSE;
    }
    m_nPos = 1;
    rgelt[0] = m_pControl;
    rgelt[0]->AddRef();
    if (pceltFetched)
        *pceltFetched = 1;
    return celt == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG celt)
{
    // Any skip that reaches the one object passes it; a count near 2^32 must not wrap the
    // position back to the start.
    if (celt > 0)
        m_nPos = 1;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset()
{
    m_nPos = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown** /*ppenum*/)
{
    return E_NOTIMPL;
}
