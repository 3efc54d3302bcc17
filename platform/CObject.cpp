/*
 * Gives the root class a runtime record with no base getter, so every IsKindOf walk up the chain
 * ends here.
 */
#include "platform/CObject.h"

CRuntimeClass* CObject::GetThisClass()
{
    static CRuntimeClass s_runtimeClass("CObject", static_cast<int>(sizeof(CObject)), nullptr);
    return &s_runtimeClass;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
