/*
 * A record holds a class's name, size and base-record getter. IsDerivedFrom walks from this record
 * up through each base until it finds a match or reaches a record with no base.
 */
#include "platform/CRuntimeClass.h"

CRuntimeClass::CRuntimeClass(LPCSTR lpszClassName, int nObjectSize, CRuntimeClass* (*pfnGetBaseClass)())
    : m_lpszClassName(lpszClassName), m_nObjectSize(nObjectSize), m_pfnGetBaseClass(pfnGetBaseClass)
{
}

CRuntimeClass* CRuntimeClass::GetBaseClass() const
{
    return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return FALSE;
    for (const CRuntimeClass* pClass = this; pClass; pClass = pClass->GetBaseClass())
    {
        // Records match by address, not by name.
        if (pClass == pBaseClass)
            return TRUE;
    }
    return FALSE;
}
