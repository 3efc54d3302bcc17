/*
 * Makes owned solid brushes, and per-thread temporary wrappers for borrowed handles.
 */
#include "platform/CBrush.h"
#include "platform/AfxThreadState.h"

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush(COLORREF crColor)
{
    // On failure the brush holds no handle.
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return CreateOwned([&] { return ::CreateSolidBrush(crColor); });
}

CBrush* CBrush::FromHandle(HBRUSH hObject)
{
    return AfxTempWrapper<CBrush>(hObject);
}
