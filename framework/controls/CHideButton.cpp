/*
 * Draws a button whose tip text always shows, with a title after it that shows only while the
 * mouse is over the control. DrawFrames paints five frames into one memory strip, and DrawControl
 * copies out the frame GetShownFrame picks from the hover flag, the button state and the disabled
 * flag. DrawFrames also sets m_rcText, the title's rectangle, which the mouse handlers use to test
 * hits. That rectangle is only meaningful once the control has been drawn. A press on the title
 * sends kNotifyDown, and a release on the title after a press there sends kNotifyClick.
 */
#include "framework/controls/CHideButton.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/DuiDefines.h"

namespace {

// Frame 0 holds the text alone; frames 1 to 4 add the title in its normal, hover, pressed
// and disabled colour.
const int kFrames = 5;
const int kTitleColors = 4;
const int kFrameDisabled = 4;
const int kTitleGap = 10;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDown = 2;

} // namespace

// construction

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
}

// CDuiObject overrides

BOOL CHideButton::IsClass(LPCTSTR lpszName)
{
    // A null name is left to the base class.
    if (lpszName && wcscmp(lpszName, L"hidebtn") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CHideButton::GetClassName()
{
    return L"hidebtn";
}

HRESULT CHideButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Base attributes win; only names the base rejects are tried here.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // The order matches the frames: colour i is the title's colour in frame i + 1, so crtext
    // colours frame 1 and crdisable colours frame 4.
    static const LPCTSTR titleColors[] = { L"crtext", L"crhover", L"crpush", L"crdisable" };
    for (int i = 0; i < kTitleColors; ++i) {
        if (strName == titleColors[i]) {
            ParseColor(m_clrTitle[i], strValue, m_clrTitle[i]);
            return PlainValueResult(*this, bLoading);
        }
    }
    if (strName == L"crtip") {
        ParseColor(m_clrTip, strValue, m_clrTip);
        return PlainValueResult(*this, bLoading);
    }
    if (strName == L"text") {
        ParseDuiString(strValue);
        m_strTip = strValue;
        return PlainValueResult(*this, bLoading);
    }
    return E_FAIL;
}

// attributes

int CHideButton::GetShownFrame() const
{
    // Away from the control, frame 0 shows even when the control is disabled. Over it, hover (1)
    // shows frame 2, and a disabled control shows frame 4 whatever its state.
    if (!m_bOver)
        return 0;
    return m_bIsDisable ? kFrameDisabled : m_enButtonState + 1;
}

// drawing

void CHideButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The strip holds five frames side by side: a 40-pixel-wide button needs 200 pixels.
    if (!m_bUpdate || m_sizeMemDC != CSize(kFrames * nWidth, nHeight))
        DrawFrames(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, GetShownFrame() * nWidth, 0, SRCCOPY);
}

// Every frame at once; the frame shown is the state + 1 while the mouse is over the
// control (the disabled one for a disabled control), else the text alone.
void CHideButton::DrawFrames(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kFrames * nWidth, nHeight);
    for (int i = 0; i < kFrames; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::StringFormat format;
    format.SetAlignment(StringAlignmentOfHAlign(m_uAlignment));
    format.SetLineAlignment(StringAlignmentOfVAlign(m_uVAlignment));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // With no tip, the tip measures 0, so the title starts kTitleGap (10 pixels) from the left.
    const CSize sizeText = m_strTip.IsEmpty() ? CSize(0, 0) : MeasureTextSize(*pFont, &format, m_strTip);
    const CSize sizeTitle = MeasureTextSize(*pFont, &format, m_strTitle);
    // A tip 30 pixels wide puts the title at x = 40.
    const int nTitleX = sizeText.cx + kTitleGap;
    // The title's hit rectangle starts at the control's top and is as tall as the measured title,
    // however tall the control is.
    m_rcText = CRect(m_rc.left + nTitleX, m_rc.top, m_rc.left + nTitleX + sizeTitle.cx, m_rc.top + sizeTitle.cy);

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brushText(m_clrTip);
    for (int i = 0; i < kFrames; ++i) {
        const Gdiplus::REAL x = static_cast<Gdiplus::REAL>(i * nWidth);
        // The clip keeps each frame's text inside its own column so it cannot bleed into the next
        // frame.
        graphics.SetClip(Gdiplus::Rect(i * nWidth, 0, nWidth, nHeight));
        if (!m_strTip.IsEmpty()) {
            const Gdiplus::RectF rcText(x, 0.0f, static_cast<Gdiplus::REAL>(nTitleX),
                static_cast<Gdiplus::REAL>(sizeText.cy));
            graphics.DrawString(m_strTip.GetString(), m_strTip.GetLength(), pFont.get(), rcText, &format, &brushText);
        }
        // Frame 0 gets the tip alone; an empty title leaves every frame showing only the tip.
        if (i == 0 || m_strTitle.IsEmpty())
            continue;
        Gdiplus::SolidBrush brushTitle(m_clrTitle[i - 1]);
        const Gdiplus::RectF rcTitle(x + nTitleX, 0.0f, static_cast<Gdiplus::REAL>(nWidth - nTitleX),
            static_cast<Gdiplus::REAL>(sizeTitle.cy));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), pFont.get(), rcTitle, &format, &brushTitle);
    }
    graphics.ResetClip();
}

// input

BOOL CHideButton::ChangeState(int nState, BOOL bOver)
{
    // The state and the hover flag must both match for nothing to change.
    if (nState == m_enButtonState && bOver == m_bOver)
        return FALSE;
    m_enButtonState = nState;
    m_bOver = bOver;
    UpdateControl();
    return TRUE;
}

BOOL CHideButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While pressed, moves are ignored until the release.
    if (m_bIsDisable || m_enButtonState == kStateDown)
        return FALSE;
    const BOOL bOver = m_rc.PtInRect(point);
    // Over the control but not the title gives the normal state, which still shows frame 1 (the
    // title in its normal colour); only over the title does the hover colour show.
    return ChangeState((bOver && m_rcText.PtInRect(point)) ? kStateHover : kStateNormal, bOver);
}

BOOL CHideButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // Presses on the tip or on the empty space outside the title are not taken.
    if (m_bIsDisable || !m_rcText.PtInRect(point))
        return FALSE;
    const BOOL bChanged = ChangeState(kStateDown, TRUE);
    // kNotifyDown is sent even if the state was already pressed.
    SendMessage(DuiKit::kNotifyDown, 0, 0);
    return bChanged;
}

BOOL CHideButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // A release off the title sends no click; the hover flag stays set only if the mouse is still
    // inside the control.
    if (!m_rcText.PtInRect(point))
        return ChangeState(kStateNormal, m_bOver && m_rc.PtInRect(point));
    // Only a press that began on the title makes a click.
    const BOOL bClick = (m_enButtonState == kStateDown);
    const BOOL bChanged = ChangeState(kStateHover, TRUE);
    // The click goes last: its handler may close the dialog that owns this button.
    if (bClick)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return bChanged;
}
