#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <gdiplus.h>

class CWndShadow;

// What a dialog's XML says about its drop shadow: a nine-grid image with its margins
// ("img-shadow", "shadow-wlt" ...), or else the size of a computed shadow ("shadow-size").
// It owns the image; the shadow window only draws it.
class DUIKIT_API CDlgShadowStyle
{
public:
    // construction
    CDlgShadowStyle() = default;
    ~CDlgShadowStyle();
    CDlgShadowStyle(const CDlgShadowStyle&) = delete;
    CDlgShadowStyle& operator=(const CDlgShadowStyle&) = delete;

    // attributes
    Gdiplus::Image* GetImage() const { return m_pImage; }
    // Whether the dialog has a shadow at all.
    BOOL IsWanted() const { return m_pImage != nullptr || m_nSize > 0; }

    // operations
    // "img-shadow": a "skin:" name, a file (with ".") or a resource number (PNG, then BMP).
    // The image held before goes first, and the shadow stops drawing it. FALSE when nothing
    // was loaded.
    BOOL LoadImage(const CString& strValue, int nImageEcm, CWndShadow& shadow);
    // The margins and the size; FALSE for a name that is not one of them.
    BOOL SetValue(const CString& strName, int nValue);
    // Makes the shadow window of the dialog window with these settings.
    void Apply(CWndShadow& shadow, HWND hWnd) const;

private:
    void ReleaseImage(CWndShadow& shadow);

    Gdiplus::Image* m_pImage { nullptr };   // owned
    int m_nImageWidth { 0 };
    int m_nImageHeight { 0 };
    int m_nWLT { 0 };
    int m_nHLT { 0 };
    int m_nWRB { 0 };
    int m_nHRB { 0 };
    int m_nSize { 0 };
};
