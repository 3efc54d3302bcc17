#pragma once
// A pen that owns its handle.
#include "platform/CGdiObject.h"


class PLATFORM_API CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)

public:
    // construction
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    static CPen* FromHandle(HPEN hObject);

    // attributes
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }

};
