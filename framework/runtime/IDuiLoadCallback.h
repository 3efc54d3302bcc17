#pragma once
#include "platform/CStringT.h"

// The application's receiver of the "api" entries of "resource.xml" that the framework
// does not know itself (the module file names).
class IDuiLoadCallback
{
public:
    virtual ~IDuiLoadCallback() = default;
    virtual void OnLoadValue(CString strName, CString strFile) = 0;
};
