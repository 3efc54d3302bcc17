#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CComposedPicture.h"
#include "platform/Win32.h"
#include "platform/CDC.h"
#include "platform/CRect.h"

class CDlgPopup;
class CPopupBackground;

// A popup window's picture: kept between paints, composed again only where it changed
// (background, the popup's own drawing, then its controls), and handed to the system as a
// layered window.
class DUIKIT_API CPopupPicture
{
public:
    // construction
    CPopupPicture(CDlgPopup& popup, const CPopupBackground& background) : m_popup(popup), m_background(background) {}
    CPopupPicture(const CPopupPicture&) = delete;
    CPopupPicture& operator=(const CPopupPicture&) = delete;

    // operations
    // Composes what changed since the last paint and shows the picture; nothing before the
    // window is ready.
    void Draw(CDC& dc);
    // Records new content: the next paint composes the part (null: all) again.
    void MarkDirty(LPCRECT lpRect) { m_picture.MarkDirty(lpRect); }
    // A hook that asks for a repaint may have changed anything it draws: all is composed
    // again and shown now.
    void RepaintNow();

private:
    void ComposePart(CDC& dc, CRect rcBox);
    void Present(CRect rcDirty);

    CDlgPopup& m_popup;
    const CPopupBackground& m_background;
    CComposedPicture m_picture;                    // the window as last composed
};
