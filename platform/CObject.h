#pragma once
// Root of the platform layer's classes: a virtual destructor and class identity by name.
#include "platform/CRuntimeClass.h"

class PLATFORM_API CObject
{
public:
    // construction
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;

    // attributes
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
};
