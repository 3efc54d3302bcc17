/*
 * Draws a text-only button from a memory strip four columns wide, one column per state: normal,
 * hover, pressed, disabled. DrawControl rebuilds the strip when m_bUpdate is clear or the size is
 * wrong, then copies the one column that GetShownColumn picks. The mouse handlers change
 * m_enButtonState only through ChangeState, which redraws only on a real change, and they send the
 * down and click notifications.
 */
#include "framework/controls/CTextButton.h"
#include "framework/DuiDefines.h"
#include "framework/controls/DuiControlText.h"

namespace {

// State numbers double as strip column indexes: column i is drawn with GetStateColor(i).
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDown = 2;
const int kStateDisabled = 3;
const int kColumns = 4;
// The bar in pixels is 3 wide and runs from y 2 to 4 above the bottom (its height is the button's
// minus 6). When the bar is shown, the title moves 5 right, clear of it.
const int kBarWidth = 3;
const int kBarTop = 2;
const int kBarShrink = 6;
const int kTextShift = 5;

} // namespace

// construction

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
}

// CDuiObject overrides

BOOL CTextButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"textbtn") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CTextButton::GetClassName()
{
    return L"textbtn";
}

HRESULT CTextButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Base-class attributes come first. Only a name the base rejects is tried here, and a name
    // that neither knows gives E_FAIL.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"text_type")
        m_bTextType = ParseBool(strValue);
    else if (strName == L"text_crline")
        ParseColor(m_clrLine, strValue, m_clrLine);
    else if (strName == L"crtext")
        ParseColor(m_clrText, strValue, m_clrText);
    else if (strName == L"crhover")
        ParseColor(m_clrTextHover, strValue, m_clrTextHover);
    else if (strName == L"crpush")
        ParseColor(m_clrTextDown, strValue, m_clrTextDown);
    else if (strName == L"crdisable")
        ParseColor(m_clrTextDisable, strValue, m_clrTextDisable);
    else
        return E_FAIL;
    return S_FALSE;
}

// attributes

int CTextButton::GetShownColumn() const
{
    // A disabled button shows its disabled colour whatever state it kept.
    return m_bIsDisable ? kStateDisabled : m_enButtonState;
}

Gdiplus::Color CTextButton::GetStateColor(int nState) const
{
    // Any state outside 1 to 3 falls back to the normal colour.
    switch (nState) {
    case kStateHover:
        return m_clrTextHover;
    case kStateDown:
        return m_clrTextDown;
    case kStateDisabled:
        return m_clrTextDisable;
    default:
        return m_clrText;
    }
}

// drawing

void CTextButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The strip is rebuilt when m_bUpdate is clear or when it no longer measures 4 × width by
    // height. For example, a button resized from 80×24 to 100×24 needs a 400×24 strip.
    if (!m_bUpdate || m_sizeMemDC != CSize(kColumns * nWidth, nHeight))
        DrawStrip(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, GetShownColumn() * nWidth, 0, SRCCOPY);
}

void CTextButton::DrawStrip(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kColumns * nWidth, nHeight);
    // Each column starts from whatever dc holds under the button at this moment, so the title is
    // blended over that background.
    for (int i = 0; i < kColumns; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    if (m_bTextType) {
        Gdiplus::SolidBrush brushLine(m_clrLine);
        for (int i = 0; i < kColumns; ++i)
            graphics.FillRectangle(&brushLine, i * nWidth, kBarTop, kBarWidth, nHeight - kBarShrink);
    }
    if (m_strTitle.IsEmpty())
        return;

    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(StringAlignmentOfHAlign(m_uAlignment));
    format.SetLineAlignment(StringAlignmentOfVAlign(m_uVAlignment));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const int nShift = m_bTextType ? kTextShift : 0;
    for (int i = 0; i < kColumns; ++i) {
        Gdiplus::SolidBrush brush(GetStateColor(i));
        // Each column keeps its text: a shifted title must not spill into the next one.
        graphics.SetClip(Gdiplus::Rect(i * nWidth, 0, nWidth, nHeight));
        // The layout keeps the full column width after the shift, so its last 5 pixels fall
        // outside the clip set above.
        const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(i * nWidth + nShift), 0.0f,
            static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(nHeight));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), pFont.get(), rcText, &format, &brush);
    }
    graphics.ResetClip();
}

// overridables: input

BOOL CTextButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    return CControlBaseFont::OnLButtonDown(nFlags, point);
}

BOOL CTextButton::ChangeState(int nState)
{
    if (m_enButtonState == nState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

BOOL CTextButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While pressed, mouse moves leave the state alone, so dragging off and back keeps the pressed
    // look until release.
    if (m_bIsDisable || m_enButtonState == kStateDown)
        return FALSE;
    return ChangeState(m_rc.PtInRect(point) ? kStateHover : kStateNormal);
}

BOOL CTextButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    // The down notification goes out on every press inside the button, even when the state was
    // already pressed.
    const BOOL bChanged = ChangeState(kStateDown);
    SendMessage(DuiKit::kNotifyDown, 0, 0);
    return bChanged;
}

BOOL CTextButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (!m_rc.PtInRect(point))
        return ChangeState(kStateNormal);
    // A click needs the pressed state from a press on this button. A release inside after pressing
    // elsewhere only sets hover.
    const BOOL bClick = (m_enButtonState == kStateDown);
    const BOOL bChanged = ChangeState(kStateHover);
    // The click goes last: its handler may close the dialog that owns this button.
    if (bClick)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return bChanged;
}
