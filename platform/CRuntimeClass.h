#pragma once
// Class identity by name. Each class that declares itself dynamic gets one CRuntimeClass
// with its own name and a link to its base's, so code can ask "is this a CDlgPopup?" or
// print "CDlgBase" without depending on the compiler's decorated typeid names.
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

class CObject;

struct PLATFORM_API CRuntimeClass
{
    // construction
    CRuntimeClass(LPCSTR lpszClassName, int nObjectSize, CRuntimeClass* (*pfnGetBaseClass)());

    // attributes
    CRuntimeClass* GetBaseClass() const;

    // operations
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // state
    LPCSTR m_lpszClassName { nullptr };
    int m_nObjectSize { 0 };
    // The base is reached through a function so that a class's record never depends on
    // the order in which the modules' static objects are built.
    CRuntimeClass* (*m_pfnGetBaseClass)() { nullptr };
};

// In a class declaration: gives the class its own runtime record and GetRuntimeClass.
#define DECLARE_DYNAMIC(class_name) \
public: \
    static CRuntimeClass* GetThisClass(); \
    CRuntimeClass* GetRuntimeClass() const override;

// In the class's source file, naming the base class that declared itself dynamic.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    CRuntimeClass* class_name::GetThisClass() \
    { \
        static CRuntimeClass s_runtimeClass(#class_name, static_cast<int>(sizeof(class_name)), \
                                            &base_class_name::GetThisClass); \
        return &s_runtimeClass; \
    } \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
