#pragma once
#include "platform/CStringT.h"

// The description of one attribute that an object accepts.
struct DuiObjectAttributeInfo
{
    CString strName;
    UINT nType { 0 };
    UINT nFlags { 0 };
    UINT nReserved1 { 0 };
    UINT nReserved2 { 0 };
};
