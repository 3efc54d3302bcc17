/*
 * Creates fonts through CGdiObject::CreateOwned, so a CFont that already holds a font refuses
 * another and nothing is made. FromHandle wraps a foreign handle as a temporary CFont.
 */
#include "platform/CFont.h"
#include "platform/AfxThreadState.h"
#include "platform/CDC.h"

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (!lpLogFont)
        return FALSE;
    // A null LOGFONT fails before any GDI call.
    return CreateOwned([&] { return ::CreateFontIndirectW(lpLogFont); });
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return CreateOwned([&] {
        return ::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                             nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename);
    });
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        ::lstrcpynW(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    // A screen DC is fetched only when no pDC is given, and it is released before the font is
    // created.
    HDC hScreen = pDC ? nullptr : ::GetDC(nullptr);
    HDC hDC = pDC ? pDC->GetSafeHdc() : hScreen;
    // Tenths of a point to pixels of the device, rounded, as a character height.
    const int nDpi = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 96;
    // For example, 90 tenths (9 points) at 96 dpi gives MulDiv(90, 96, 720) = 12, so lfHeight is
    // -12. A negative height asks GDI for a character height rather than a cell height.
    lf.lfHeight = -::MulDiv(nPointSize, nDpi, 720);
    if (hScreen)
        ::ReleaseDC(nullptr, hScreen);
    return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT hObject)
{
    return AfxTempWrapper<CFont>(hObject);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    return GetObject(sizeof(LOGFONT), pLogFont);
}
