#include "framework/windows/CPopupPicture.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/windows/CPopupBackground.h"
#include "platform/CClientDC.h"

void CPopupPicture::Draw(CDC& dc)
{
    if (!m_popup.IsWindowReady() || !m_popup.GetSafeHwnd())
        return;
    CRect rcClient;
    m_popup.GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty() || !m_picture.Prepare(dc, rcClient.Size(), TRUE))
        return;
    const CRect rcComposed
        = m_picture.ComposeDirtyPart(rcClient, [this](CDC& dcPart, CRect rcBox) { ComposePart(dcPart, rcBox); });
    Present(rcComposed.IsRectEmpty() ? rcClient : rcComposed);
}

void CPopupPicture::RepaintNow()
{
    if (!m_popup.IsWindowReady() || !m_popup.GetSafeHwnd())
        return;
    m_picture.MarkDirty(nullptr);
    CClientDC dc(&m_popup);
    Draw(dc);
}

// The part is cleared first: a picture with per-pixel alpha must not be drawn over what lay
// there before. The background and the window's own drawing see the whole client area; the
// clipping keeps them to the part.
void CPopupPicture::ComposePart(CDC& dc, CRect rcBox)
{
    CRect rcClient(CPoint(0, 0), m_picture.GetSize());
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    ::PatBlt(dc.GetSafeHdc(), rcBox.left, rcBox.top, rcBox.Width(), rcBox.Height(), BLACKNESS);
    m_background.Draw(dc, rcClient, m_popup.GetFrameSize(), m_popup.GetFrameCorners());
    m_popup.DrawWindowContent(dc, rcClient);
    m_popup.DrawWindowEx(dc, rcClient);
    m_popup.GetControlHost().Draw(dc, rcBox);
}

// A layered window shows its picture as a whole; only the part that changed is handed over
// again when the system takes a dirty rectangle, else the whole picture is.
void CPopupPicture::Present(CRect rcDirty)
{
    const CSize size = m_picture.GetSize();
    CRect rcScreen(CPoint(0, 0), size);
    m_popup.ClientToScreen(&rcScreen);
    m_popup.ModifyStyleEx(0, WS_EX_LAYERED);
    POINT ptDest = { rcScreen.left, rcScreen.top };
    SIZE sizeWindow = { size.cx, size.cy };
    POINT ptSource = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, m_background.GetTranslucent(), AC_SRC_ALPHA };
    const DWORD dwFlags = m_background.GetLayeredFlags();
    CClientDC dcScreen(nullptr);
    HDC hPictureDC = m_picture.GetDC().GetSafeHdc();
    const RECT rcPart = rcDirty;
    UPDATELAYEREDWINDOWINFO info { sizeof(UPDATELAYEREDWINDOWINFO), dcScreen.GetSafeHdc(), &ptDest, &sizeWindow,
        hPictureDC, &ptSource, RGB(0, 0, 0), &blend, dwFlags, &rcPart };
    if (::UpdateLayeredWindowIndirect(m_popup.GetSafeHwnd(), &info))
        return;
    ::UpdateLayeredWindow(m_popup.GetSafeHwnd(), dcScreen.GetSafeHdc(), &ptDest, &sizeWindow, hPictureDC, &ptSource,
        RGB(0, 0, 0), &blend, dwFlags);
}
