/*
 * A windowless hyperlink control. It draws its four looks once, side by side, into a memory image,
 * and each paint copies the one that matches the current state. The mouse handlers switch between
 * normal, hover and pressed, but only over the measured title rectangle. A release over the title
 * after a press there opens the "href" address and then reports the click. SetAttribute adds the
 * four colour names and "href" to what the base class reads.
 */
#include "framework/controls/CLinkButton.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/DuiDefines.h"
#include <shellapi.h>

namespace {

// The memory image is four control widths wide. Frames 0 to 2 follow the state values below, and
// frame 3 takes the "crdisable" colour.
const int kFrames = 4;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDown = 2;

} // namespace

// construction

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
}

// CDuiObject overrides

BOOL CLinkButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"linkbtn") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CLinkButton::GetClassName()
{
    return L"linkbtn";
}

HRESULT CLinkButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The base class reads the attribute first, and only names it rejects are tried here, so this
    // class cannot take over a base attribute.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // A name's index is the frame that uses the colour. For example, "crpush" sets m_clrText[2],
    // which is the pressed frame.
    static const LPCTSTR colors[] = { L"crtext", L"crhover", L"crpush", L"crdisable" };
    for (int i = 0; i < kFrames; ++i) {
        if (strName == colors[i]) {
            ParseColor(m_clrText[i], strValue, m_clrText[i]);
            return PlainValueResult(*this, bLoading);
        }
    }
    if (strName == L"href") {
        // The value goes through ParseDuiString before it is stored as the link.
        ParseDuiString(strValue);
        m_strLink = strValue;
        return PlainValueResult(*this, bLoading);
    }
    // E_FAIL tells the caller that neither this class nor its base knows the name.
    return E_FAIL;
}

// operations

BOOL CLinkButton::IsOpenableAddress(const CString& strHref)
{
    return CDuiActionRunner::IsAddressOf(strHref, { L"http://", L"https://", L"mailto:" });
}

BOOL CLinkButton::ShellOpen(const CString& strHref)
{
    const HINSTANCE hResult = ::ShellExecuteW(nullptr, L"open", strHref.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns a value greater than 32 on success; values of 32 or less are error
    // codes.
    return reinterpret_cast<INT_PTR>(hResult) > 32;
}

// An address from the skin could name a program or a document; only links are opened.
void CLinkButton::OpenHref()
{
    // With no "href", a click only sends its notification.
    if (m_strLink.IsEmpty())
        return;
    if (!IsOpenableAddress(m_strLink)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CLinkButton refused to open \"%s\": not a web or mail address",
            m_strLink.GetString());
        return;
    }
    // ShellOpen is virtual, so a derived class can receive the address in place of the shell.
    ShellOpen(m_strLink);
}

// drawing

void CLinkButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    // A control with no area draws nothing and builds no memory image.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The frames are rebuilt when m_bUpdate is cleared or the size no longer matches. For example,
    // an 80x20 control needs a 320x20 image.
    if (!m_bUpdate || m_sizeMemDC != CSize(kFrames * nWidth, nHeight))
        DrawFrames(dc, nWidth, nHeight);
    // The state picks the source x. With 80 pixels of width, hover (state 1) copies from x = 80
    // and pressed from x = 160.
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, m_enButtonState * nWidth, 0, SRCCOPY);
}

void CLinkButton::DrawFrames(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kFrames * nWidth, nHeight);
    // Each frame first gets the background under the control, so the title is drawn over what the
    // parent painted.
    for (int i = 0; i < kFrames; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    if (m_strTitle.IsEmpty()) {
        // With no title the hit rectangle is empty, so PtInRect fails everywhere and the link
        // never hovers or presses.
        m_rcText.SetRectEmpty();
        return;
    }

    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::StringFormat format;
    PrepareTitleFormat(format);
    const CSize sizeTitle = MeasureTextSize(*pFont, &format, m_strTitle);
    const CPoint offset = CalcAlignOffset(nWidth, nHeight, sizeTitle.cx, sizeTitle.cy, HAlignFromFlag(m_uAlignment),
        VAlignFromFlag(m_uVAlignment));
    // The hit rectangle has the measured title size, starts at the control's left edge and sits at
    // the aligned vertical offset.
    m_rcText = CRect(m_rc.left, m_rc.top + offset.y, m_rc.left + sizeTitle.cx, m_rc.top + offset.y + sizeTitle.cy);

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    for (int i = 0; i < kFrames; ++i) {
        Gdiplus::SolidBrush brush(m_clrText[i]);
        // The clip keeps each frame's text from spilling into the next frame.
        graphics.SetClip(Gdiplus::Rect(i * nWidth, 0, nWidth, nHeight));
        const Gdiplus::RectF rcTitle(static_cast<Gdiplus::REAL>(i * nWidth), static_cast<Gdiplus::REAL>(offset.y),
            static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(sizeTitle.cy));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), pFont.get(), rcTitle, &format, &brush);
    }
    graphics.ResetClip();
}

// input

BOOL CLinkButton::ChangeState(int nState)
{
    // When the state is unchanged there is no redraw, and FALSE tells the caller nothing changed.
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

BOOL CLinkButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While the button is pressed, moves leave the pressed look in place until the release.
    if (m_bIsDisable || m_enButtonState == kStateDown)
        return FALSE;
    return ChangeState(m_rcText.PtInRect(point) ? kStateHover : kStateNormal);
}

BOOL CLinkButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // A press counts only on the title. The down notification is sent even if the state was
    // already pressed.
    if (m_bIsDisable || !m_rcText.PtInRect(point))
        return FALSE;
    const BOOL bChanged = ChangeState(kStateDown);
    SendMessage(DuiKit::kNotifyDown, 0, 0);
    return bChanged;
}

BOOL CLinkButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (!m_rcText.PtInRect(point))
        return ChangeState(kStateNormal);
    if (m_enButtonState != kStateDown)
        return FALSE;
    OpenHref();
    // The mouse is still over the title, so the look returns to hover rather than normal.
    ChangeState(kStateHover);
    // The click goes last: its handler may close the dialog that owns this link.
    SendMessage(DuiKit::kNotifyClick, 0, 0);
    return TRUE;
}
