#include "framework/controls/CDuiText.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/DuiDefines.h"
#include <algorithm>
#include <cmath>

namespace {

const int kImageGap = 5;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDown = 2;
const WCHAR kSkinPrefix[] = L"skin:";

Gdiplus::PointF PointOf(int x, int y)
{
    return Gdiplus::PointF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
}

// One line of the layout as it was measured: no padding of GDI+'s own, no wrapping.
void PrepareLineFormat(Gdiplus::StringFormat& format, UINT uAlignment)
{
    format.SetAlignment(StringAlignmentOfHAlign(uAlignment));
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip
        | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

} // namespace

// construction

CDuiText::CDuiText(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(1);
    m_pScroll = new CDuiScrollVertical(hWnd, this, DuiKit::kIdScrollVertical, CRect(-8, 0, 0, 0), TRUE);
    GetControls().push_back(m_pScroll);
}

CDuiText::~CDuiText() = default;

// CDuiObject overrides

BOOL CDuiText::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"text") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiText::GetClassName()
{
    return L"text";
}

LPCTSTR CDuiText::GetBaseClassName()
{
    return L"controlfont";
}

LRESULT CDuiText::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

// The scroll bar draws over the text: its changes go on to the text's parent, and the
// text keeps its own face.
LRESULT CDuiText::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, 0);
    if (m_bIsVisible && m_pParentDuiObject)
        m_pParentDuiObject->OnControlUpdate(rcUpdate, FALSE, this);
    return 0;
}

HRESULT CDuiText::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) {
        // The title, the font or the image may have changed.
        m_bLayoutStale = TRUE;
        return hr;
    }

    if (strName == L"img-scroll")
        return OnAttributeImageScroll(strValue, bLoading);
    if (strName == L"crhover" || strName == L"crshadow" || strName == L"crback") {
        if (strValue.IsEmpty())
            return E_FAIL;
        if (strName == L"crhover") {
            ParseColor(m_clrTextHover, strValue, m_clrTextHover);
            m_bHover = TRUE;
        } else if (strName == L"crshadow") {
            ParseColor(m_clrTextShadow, strValue, m_clrTextShadow);
            m_bShadow = TRUE;
        } else {
            ParseColor(m_clrBack, strValue, m_clrBack);
            m_bBack = TRUE;
        }
        return PlainValueResult(*this, bLoading);
    }
    if (strName == L"scroll-width")
        m_nScrollWidth = ::StrToIntW(strValue);
    else if (strName == L"single-line")
        m_bSingleLine = ::StrToIntW(strValue) != 0;
    else if (strName == L"auto-changeline")
        m_bAutoChangeLine = ::StrToIntW(strValue) != 0;
    else if (strName == L"crtext")
        ParseColor(m_clrText, strValue, m_clrText);
    else if (strName == L"crmark")
        ParseColor(m_clrMark, strValue, m_clrMark);
    else if (strName == L"mask") {
        ParseDuiString(strValue);
        m_strMark = strValue;
    } else if (strName == L"bk-transparent")
        m_nBkTransparent = ::StrToIntW(strValue);
    else
        return E_FAIL;
    m_bLayoutStale = TRUE;
    return PlainValueResult(*this, bLoading);
}

HRESULT CDuiText::OnAttributeImageScroll(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strValue.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strValue);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    if (!m_pScroll->SetImageByText(strImage))
        return E_FAIL;
    m_bEnableScroll = TRUE;
    m_bLayoutStale = TRUE;
    SetControlRect(m_rc);
    return bLoading ? S_FALSE : S_OK;
}

// attributes

int CDuiText::ImageSpace() const
{
    return m_pImage ? m_sizeImage.cx + kImageGap : 0;
}

// Measuring and drawing leave the same room for the scroll bar.
int CDuiText::GetTextWidth() const
{
    return m_rc.Width() - ImageSpace() - (m_bEnableScroll ? m_nScrollWidth : 0);
}

int CDuiText::GetScrollOffset() const
{
    const int nHeight = m_rc.Height();
    const int nRange = m_pScroll->GetScrollMaxRange();
    if (m_nTextHeight <= nHeight || nRange <= 0)
        return 0;
    const long long nPos = std::max(0, m_pScroll->GetScrollCurrentPos());
    return static_cast<int>(static_cast<long long>(m_nTextHeight - nHeight) * std::min<long long>(nPos, nRange) / nRange);
}

BOOL CDuiText::IsHoverShown() const
{
    return (m_enButtonState == kStateHover && m_bHover) ? TRUE : FALSE;
}

// operations

BOOL CDuiText::IsLayoutCurrent() const
{
    return !m_bLayoutStale && m_sizeLayout == CSize(GetTextWidth(), m_rc.Height())
        && m_nLayoutTitleLength == m_strTitle.GetLength();
}

int CDuiText::MeasureText()
{
    if (IsLayoutCurrent())
        return m_nTextHeight;
    HDC hDC = ::CreateCompatibleDC(nullptr);
    if (!hDC)
        return m_nTextHeight;
    LayOut(hDC);
    ::DeleteDC(hDC);
    return m_nTextHeight;
}

void CDuiText::LayOut(HDC hDC)
{
    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    LOGFONTW logFont {};
    float fLineSpacing = 1.0f;
    {
        Gdiplus::Graphics graphics(hDC);
        pFont->GetLogFontW(&graphics, &logFont);
        fLineSpacing = pFont->GetHeight(&graphics);
    }
    HFONT hFont = ::CreateFontIndirectW(&logFont);
    const HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    const int nWidth = GetTextWidth();
    if (nWidth > 0)
        m_layout.Build(hDC, m_strTitle, nWidth, !m_bSingleLine, fLineSpacing);
    else
        m_layout.Clear();
    ::SelectObject(hDC, hOld);
    ::DeleteObject(hFont);

    const int nHeight = m_rc.Height();
    const int nMeasured = m_layout.GetHeight();
    m_nTextHeight = std::max(nMeasured, nHeight);
    ShowScrollBar(nMeasured > nHeight);
    m_pScroll->SetScrollPageRange(std::max(nHeight, 1));
    m_pScroll->SetScrollMaxRange(nMeasured);
    m_bLayoutStale = FALSE;
    m_sizeLayout = CSize(nWidth, nHeight);
    m_nLayoutTitleLength = m_strTitle.GetLength();
    m_nDrawnOffset = -1;
}

void CDuiText::ShowScrollBar(BOOL bShow)
{
    if (m_pScroll->GetVisible() == bShow)
        return;
    m_pScroll->SetControlVisible(bShow);
    m_pScroll->SetUpdate(FALSE);
}

// CControlBaseFont overrides

void CDuiText::SetTitle(CString strTitle)
{
    m_bLayoutStale = TRUE;
    CControlBaseFont::SetTitle(strTitle);
}

void CDuiText::SetFont(CString strFont, int nFontWidth, int nFontStyle)
{
    m_bLayoutStale = TRUE;
    CControlBaseFont::SetFont(strFont, nFontWidth, nFontStyle);
}

// CControlBase overrides

void CDuiText::SetControlRect(CRect rc)
{
    m_rc = rc;
    if (m_bEnableScroll)
        m_pScroll->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
}

void CDuiText::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    MeasureText();
    const int nOffset = GetScrollOffset();
    if (!m_bUpdate || m_sizeMemDC != CSize(nWidth, nHeight) || nOffset != m_nDrawnOffset) {
        if (CanScrollFace(nWidth, nHeight, nOffset))
            ScrollFace(nWidth, nHeight, nOffset);
        else
            DrawFace(dc, nWidth, nHeight, nOffset);
    }
    m_bScrolled = FALSE;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
}

// Only a move of the scroll position since the last face, by less than the control's
// height, with everything else as it was drawn, lets the face move instead of being drawn.
BOOL CDuiText::CanScrollFace(int nWidth, int nHeight, int nOffset) const
{
    const int nDelta = nOffset - m_nDrawnOffset;
    const DuiControlRareState* pBack = PeekRareState();
    return m_bScrolled && m_nDrawnOffset >= 0 && nDelta != 0 && nDelta > -nHeight && nDelta < nHeight
        && m_sizeMemDC == CSize(nWidth, nHeight) && pBack && pBack->sizeMemDC2 == CSize(nWidth, nHeight)
        && m_bDrawnHover == IsHoverShown();
}

// The face is the part of the text in view: the background (kept apart for scrolling),
// the image, then only the lines that reach into the control at the scroll offset.
void CDuiText::DrawFace(CDC& dc, int nWidth, int nHeight, int nOffset)
{
    PrepareMemDC(dc, nWidth, nHeight);
    PrepareBackground(dc, nWidth, nHeight);
    m_nDrawnOffset = nOffset;
    m_bDrawnHover = IsHoverShown();
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &RareState().memDC2, 0, 0, SRCCOPY);
    DrawContent(nOffset, 0, nHeight);
}

// The rows still in view move by the scrolled distance; only the band that comes into
// view gets its background and the lines that reach into it.
void CDuiText::ScrollFace(int nWidth, int nHeight, int nOffset)
{
    const int nDelta = nOffset - m_nDrawnOffset;
    int nBandTop = 0;
    int nBandBottom = 0;
    // A copy within one picture may overlap itself; GDI copies such rows in a safe order.
    if (nDelta > 0) {
        m_memDC.BitBlt(0, 0, nWidth, nHeight - nDelta, &m_memDC, 0, nDelta, SRCCOPY);
        nBandTop = nHeight - nDelta;
        nBandBottom = nHeight;
    } else {
        m_memDC.BitBlt(0, -nDelta, nWidth, nHeight + nDelta, &m_memDC, 0, 0, SRCCOPY);
        nBandBottom = -nDelta;
    }
    CDC& dcBack = RareState().memDC2;
    m_memDC.BitBlt(0, nBandTop, nWidth, nBandBottom - nBandTop, &dcBack, 0, nBandTop, SRCCOPY);
    // The image stays where it is: its column is laid anew.
    const int nImageSpace = ImageSpace();
    if (nImageSpace > 0)
        m_memDC.BitBlt(0, 0, nImageSpace, nHeight, &dcBack, 0, 0, SRCCOPY);
    m_nDrawnOffset = nOffset;
    m_bUpdate = TRUE;
    DrawContent(nOffset, nBandTop, nBandBottom);
}

// The image, and the text (marked or in lines) between the two rows.
void CDuiText::DrawContent(int nOffset, int nBandTop, int nBandBottom)
{
    const int nHeight = m_rc.Height();
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    if (m_pImage && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) {
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, (nHeight - m_sizeImage.cy) / 2, m_sizeImage.cx, m_sizeImage.cy),
            0, 0, m_sizeImage.cx, m_sizeImage.cy, Gdiplus::UnitPixel);
    }
    graphics.SetClip(Gdiplus::Rect(ImageSpace(), nBandTop, m_rc.Width(), nBandBottom - nBandTop));
    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!DrawMarked(graphics, *pFont, nOffset))
        DrawLines(graphics, *pFont, nOffset, nBandTop, nBandBottom);
}

// A solid back colour, or the parent's background whitened by "bk-transparent" percent;
// kept in the second picture, from which scrolling takes the rows it uncovers.
void CDuiText::PrepareBackground(CDC& dc, int nWidth, int nHeight)
{
    DuiControlRareState& back = RareState();
    if (!back.memDC2.GetSafeHdc() || back.sizeMemDC2 != CSize(nWidth, nHeight)) {
        ReleaseMemDC(back.memDC2, back.memBitmap2, back.hOldMemBitmap2);
        back.sizeMemDC2 = CSize(0, 0);
        if (!back.memDC2.CreateCompatibleDC(&dc) || !back.memBitmap2.CreateCompatibleBitmap(&dc, nWidth, nHeight))
            return;
        back.hOldMemBitmap2 = ::SelectObject(back.memDC2.GetSafeHdc(), back.memBitmap2.GetSafeHandle());
        back.sizeMemDC2 = CSize(nWidth, nHeight);
    }
    back.memDC2.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    if (m_bBack) {
        Gdiplus::Graphics graphics(back.memDC2.GetSafeHdc());
        Gdiplus::SolidBrush brush(m_clrBack);
        graphics.FillRectangle(&brush, 0, 0, nWidth, nHeight);
        return;
    }
    if (m_nBkTransparent <= 0)
        return;
    // One constant alpha for the whole face: the parent's pixels over white.
    const int nAlpha = 255 - std::min(m_nBkTransparent, 100) * 255 / 100;
    back.memDC2.FillSolidRect(0, 0, nWidth, nHeight, RGB(255, 255, 255));
    if (nAlpha > 0) {
        BLENDFUNCTION blend { AC_SRC_OVER, 0, static_cast<BYTE>(nAlpha), 0 };
        back.memDC2.AlphaBlend(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, nWidth, nHeight, blend);
    }
}

// Only the lines in view are drawn, each on its own as the layout broke it.
void CDuiText::DrawLines(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nOffset, int nBandTop,
    int nBandBottom)
{
    const int nHeight = m_rc.Height();
    const int nLines = m_layout.GetLineCount();
    const int nTextWidth = GetTextWidth();
    const float fSpacing = m_layout.GetLineSpacing();
    if (fSpacing <= 0.0f || nLines == 0 || nTextWidth <= 0)
        return;
    const Gdiplus::REAL x0 = static_cast<Gdiplus::REAL>(ImageSpace());
    // A text shorter than the control follows the vertical alignment as a block.
    int yBlock = 0;
    const int nBlock = m_layout.GetHeight();
    if (nBlock < nHeight) {
        if (m_uVAlignment == DUI_VALIGN_MIDDLE)
            yBlock = (nHeight - nBlock) / 2;
        else if (m_uVAlignment == DUI_VALIGN_BOTTOM)
            yBlock = nHeight - nBlock;
    }
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    PrepareLineFormat(format, m_uAlignment);
    Gdiplus::SolidBrush brush(IsHoverShown() ? m_clrTextHover : m_clrText);
    Gdiplus::SolidBrush brushShadow(m_clrTextShadow);
    LPCWSTR lpszTitle = m_strTitle.GetString();
    const int nTitleLength = m_strTitle.GetLength();
    const Gdiplus::REAL fTop = static_cast<Gdiplus::REAL>(yBlock - nOffset);
    const Gdiplus::REAL fWidth = static_cast<Gdiplus::REAL>(nTextWidth);
    for (int i = m_layout.LineAt(nOffset - yBlock + nBandTop); i < nLines; ++i) {
        const Gdiplus::REAL y = fTop + m_layout.LineTop(i);
        if (y >= static_cast<Gdiplus::REAL>(nBandBottom))
            break;
        const CDuiTextLayout::Line& line = m_layout.GetLine(i);
        if (line.nLength <= 0 || line.nStart + line.nLength > nTitleLength)
            continue;
        if (m_bShadow) {
            graphics.DrawString(lpszTitle + line.nStart, line.nLength, &font,
                Gdiplus::RectF(x0 + 1.0f, y + 1.0f, fWidth, fSpacing), &format, &brushShadow);
        }
        graphics.DrawString(lpszTitle + line.nStart, line.nLength, &font, Gdiplus::RectF(x0, y, fWidth, fSpacing),
            &format, &brush);
    }
}

// A title holding the mark: the part before it, the mark in its colour two pixels on, the
// rest two pixels after the mark, on one line.
BOOL CDuiText::DrawMarked(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nOffset)
{
    if (m_strMark.IsEmpty())
        return FALSE;
    const int nAt = m_strTitle.Find(m_strMark.GetString(), m_nStart);
    if (nAt < 0)
        return FALSE;
    const CString strBefore = m_strTitle.Left(nAt);
    const CString strAfter = m_strTitle.Mid(nAt + m_strMark.GetLength());
    Gdiplus::StringFormat format;
    PrepareLineFormat(format, DUI_ALIGN_LEFT);
    const int lw = strBefore.IsEmpty() ? 0 : MeasureTextSize(font, &format, strBefore).cx;
    const int mw = MeasureTextSize(font, &format, m_strMark).cx;
    const int x0 = ImageSpace();
    const int y = -nOffset;
    Gdiplus::SolidBrush brushText(m_clrText);
    Gdiplus::SolidBrush brushMark(m_clrMark);
    Gdiplus::SolidBrush brushShadow(m_clrTextShadow);
    const auto draw = [&](const CString& strPart, int x, int yPart, Gdiplus::SolidBrush& brush) {
        if (!strPart.IsEmpty())
            graphics.DrawString(strPart.GetString(), strPart.GetLength(), &font, PointOf(x, yPart), &format, &brush);
    };
    if (m_bShadow) {
        draw(strBefore, x0 + 1, y + 1, brushShadow);
        draw(m_strMark, x0 + lw + 3, y + 1, brushShadow);
    }
    draw(strBefore, x0, y, brushText);
    draw(m_strMark, x0 + lw + 2, y, brushMark);
    if (m_bShadow)
        draw(strAfter, x0 + lw + mw + 5, y + 1, brushShadow);
    draw(strAfter, x0 + lw + mw + 4, y, brushText);
    return TRUE;
}

// input

// A hover colour shows at once: the face is drawn again for it.
BOOL CDuiText::ChangeMouseState(int nState)
{
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl(m_bHover);
    return TRUE;
}

BOOL CDuiText::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || m_enButtonState == kStateDown)
        return FALSE;
    return ChangeMouseState(m_rc.PtInRect(point) ? kStateHover : kStateNormal);
}

BOOL CDuiText::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    return ChangeMouseState(kStateDown);
}

BOOL CDuiText::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    return ChangeMouseState(m_rc.PtInRect(point) ? kStateHover : kStateNormal);
}

// The wheel, one row of the scroll bar per notch: 1 is towards the user (forward).
BOOL CDuiText::OnControlScroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines)
{
    if (!m_pScroll->GetVisible())
        return FALSE;
    const int nRows = static_cast<int>(std::max(1u, std::min(nLines, 100u)));
    if (m_pScroll->ScrollRow(nFlags == 1 ? nRows : -nRows)) {
        m_bScrolled = TRUE;
        UpdateControl(TRUE);
    }
    return TRUE;
}

LRESULT CDuiText::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID == DuiKit::kIdScrollVertical && uMsg == DuiKit::kNotifyPosition) {
        m_bScrolled = TRUE;
        UpdateControl(TRUE);
    }
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}
