#pragma once
// A brush that owns its handle.
#include "platform/CGdiObject.h"


class PLATFORM_API CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)

public:
    // construction
    CBrush() = default;
    // A solid brush of the colour (no handle when the system refuses one).
    explicit CBrush(COLORREF crColor);
    BOOL CreateSolidBrush(COLORREF crColor);
    static CBrush* FromHandle(HBRUSH hObject);

    // attributes
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

};
