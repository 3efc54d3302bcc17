/*
 * Each create call hands the Win32 creation function to CreateOwned, and FromHandle wraps a handle
 * the pen did not create through AfxTempWrapper.
 */
#include "platform/CPen.h"
#include "platform/AfxThreadState.h"

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return CreateOwned([&] { return ::CreatePen(nPenStyle, nWidth, crColor); });
}

CPen* CPen::FromHandle(HPEN hObject)
{
    return AfxTempWrapper<CPen>(hObject);
}
