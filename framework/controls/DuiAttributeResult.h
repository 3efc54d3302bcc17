#pragma once
#include "framework/objects/CControlBase.h"

// The result of a plain attribute value: S_FALSE while the element loads; set later by
// code, the control is redrawn and the result is S_OK.
inline HRESULT PlainValueResult(CControlBase& control, BOOL bLoading)
{
    if (bLoading)
        return S_FALSE;
    control.UpdateControl(TRUE);
    return S_OK;
}
