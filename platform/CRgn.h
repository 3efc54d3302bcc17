#pragma once
// A region that owns its handle. After SetWindowRgn the system owns the region: Detach it.
#include "platform/CGdiObject.h"


// windowsx.h defines CopyRgn as a macro taking the handle; the member keeps MFC's name.
#ifdef CopyRgn
#undef CopyRgn
#endif

class PLATFORM_API CRgn : public CGdiObject
{
    DECLARE_DYNAMIC(CRgn)

public:
    // construction
    CRgn() = default;
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    static CRgn* FromHandle(HRGN hObject);

    // attributes
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;

    // operations
    // This region becomes the combination of the two (RGN_AND, RGN_OR, RGN_DIFF...);
    // the result is the region type, ERROR on failure.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    int CopyRgn(const CRgn* pRgnSrc);
    int OffsetRgn(int x, int y);
    void SetRectRgn(int x1, int y1, int x2, int y2);
};
