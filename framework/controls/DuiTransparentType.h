#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "framework/drawing/DuiDraw.h"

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

// The ramp of nType from dcSrc (at ptSrc) blended over rcDest of dcDest, nBegin to nEnd;
// an unknown type draws nothing.
inline void DrawTransparentRamp(int nType, CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc, int nBegin,
    int nEnd)
{
    if (nType == kTransparentHorizontal)
        DrawHorizontalAlphaTransition(dcDest, dcSrc, rcDest, ptSrc, nBegin, nEnd);
    else if (nType == kTransparentVertical)
        DrawVerticalAlphaTransition(dcDest, dcSrc, rcDest, ptSrc, nBegin, nEnd);
}
