#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

// The direction of the transparency ramp of the area and the rectangle.
const int kTransparentHorizontal = 0;
const int kTransparentVertical = 1;

// "horizontal" or "vertical" into nType (S_OK); any other word leaves it and gives E_FAIL.
inline HRESULT ParseTransparentType(const CString& strValue, int& nType)
{
    if (strValue == L"horizontal")
        nType = kTransparentHorizontal;
    else if (strValue == L"vertical")
        nType = kTransparentVertical;
    else
        return E_FAIL;
    return S_OK;
}
