/*
 * Draws every face of a button once into a horizontal memory strip, then copies the frame for the
 * current state to the screen. The strip holds four state frames (normal, hover, down, disabled),
 * then the fade frames, and a checked frame when the image has that face. DrawControl rebuilds the
 * strip only when it is not marked up to date or its size no longer matches. DrawStrip lays the
 * background, then the faces (through the shared face cache or drawn here), then the focus, icon
 * and title over every frame. The mouse handlers set m_enButtonState and start the fade;
 * OnControlTimer moves m_nIndex toward 0 or FadeSteps(), and GetShownFrame maps state and index to
 * a frame.
 */
#include "framework/controls/CDuiButton.h"
#include "framework/DuiDefines.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CImageFaceCache.h"
#include <algorithm>

namespace {

const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDown = 2;
const int kStateDisabled = 3;
const int kStateFrames = 4;
const int kCheckedImageFrame = 4;       // of the image strip; in the memory strip it follows the fades
const int kImageBorder = 4;
const int kIconTitleRoom = 20;          // the icon moves up by half of it when a title is shown
const Gdiplus::ARGB kGreyText = 0xFF808080;
const Gdiplus::ARGB kLongConstructorText = 0xE1404040;

// Draws one state image over a frame with the given opacity (no nine-grid: the fade
// frames stretch the whole state image).
void DrawFaded(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest, int nSrcX,
    CSize sizeSrc, Gdiplus::REAL fOpacity)
{
    // Colour rows stay identity and only alpha is scaled, so an opacity of 0.25 draws the face at
    // a quarter of its own alpha.
    Gdiplus::ColorMatrix matrix = { {
        { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, fOpacity, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },
    } };
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    // The source cell at nSrcX, one face wide, is stretched over the whole destination frame.
    graphics.DrawImage(pImage, rcDest, nSrcX, 0, sizeSrc.cx, sizeSrc.cy, Gdiplus::UnitPixel, &attributes);
}

} // namespace

// construction

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    // The strip starts with the four state frames: normal, hover, down and disabled.
    SetImageCount(kStateFrames);
}

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle, BOOL bIsVisible,
    BOOL bIsDisable, BOOL /*bIsPressDown*/)
    : CControlBaseFont(hWnd, pParent, uID, rc, strTitle, bIsVisible, bIsDisable, TRUE)
{
    // Only this constructor sets a text colour; the other keeps the base class's.
    m_clrText = Gdiplus::Color(kLongConstructorText);
    m_bTabStop = TRUE;
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(kStateFrames);
    // A button made disabled shows its disabled face from the start.
    if (bIsDisable)
        m_enButtonState = kStateDisabled;
}

CDuiButton::~CDuiButton()
{
    DeleteIcon();
}

// CDuiObject overrides

BOOL CDuiButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"button") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiButton::GetClassName()
{
    return L"button";
}

HRESULT CDuiButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The base class gets the first say: any success means it took the name, so the button's own
    // names are tried only when it fails.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"crtext") {
        ParseColor(m_clrText, strValue, m_clrText);
        return S_FALSE;
    }
    if (strName == L"animate") {
        m_bAnimate = _wtoi(strValue);
        return S_OK;
    }
    if (strName == L"maxindex") {
        m_nMaxIndex = _wtoi(strValue);
        return S_OK;
    }
    if (strName == L"img-btn")
        return SetBitmap(strValue, bLoading);
    if (strName == L"showfocus") {
        m_bShowFocus = ParseBool(strValue);
        return S_FALSE;
    }
    return E_FAIL;
}

// attributes

int CDuiButton::GetShownFrame() const
{
    // A running fade shows frame 3 + m_nIndex, capped at the last fade frame: with 4 steps and
    // m_nIndex 2 that is frame 5. Once the timer stops, the state frame shows again.
    if (m_nIndex != 0 && m_bTimer && m_bAnimate)
        return std::min(kStateDisabled + m_nIndex, kStateDisabled + FadeSteps());
    // Pressed and disabled keep their own faces: the press must still be felt.
    if (m_bSelected && HasCheckedFace() && (m_enButtonState == kStateNormal || m_enButtonState == kStateHover))
        return CheckedFrame();
    return m_enButtonState;
}

void CDuiButton::SetSelected(BOOL bSelected)
{
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    // Every face is in the strip already: showing another one only repaints.
    UpdateControl();
}

// operations

HRESULT CDuiButton::SetBitmap(CString strValue, BOOL bLoading)
{
    // The old icon goes first, so a failed load leaves no icon and a size of 0×0.
    DeleteIcon();
    if (!LoadControlImage(strValue, m_nImageEcm, m_pImageBtn))
        return E_FAIL;
    // The size is kept for placing the icon in each frame and for moving the title below it.
    m_sizeBtn = CSize(static_cast<int>(m_pImageBtn->GetWidth()), static_cast<int>(m_pImageBtn->GetHeight()));
    return LoadingResult(bLoading);
}

void CDuiButton::DeleteIcon()
{
    delete m_pImageBtn;
    m_pImageBtn = nullptr;
    m_sizeBtn = CSize(0, 0);
}

// drawing

void CDuiButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The strip is redrawn when it is marked stale or its size differs; for example 5 frames of a
    // 60×24 button need 300×24.
    if (!m_bUpdate || m_sizeMemDC != CSize(GetFrameCount() * nWidth, nHeight))
        DrawStrip(dc, nWidth, nHeight);
    // The frame's left edge in the strip is its index times the button's width.
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, GetShownFrame() * nWidth, 0, SRCCOPY);
}

void CDuiButton::DrawStrip(CDC& dc, int nWidth, int nHeight)
{
    const int nFrames = GetFrameCount();
    PrepareMemDC(dc, nFrames * nWidth, nHeight);
    // The background under the button goes into the first frame and doubles from there.
    CopyBackground(dc, 0, nWidth, nHeight);
    // The copied area doubles on each pass. With 7 frames: 1 frame copied (2 done), then 2 (4
    // done), then min(4, 3) = 3 (7 done).
    for (int nDone = 1; nDone < nFrames; nDone *= 2) {
        const int nCopy = std::min(nDone, nFrames - nDone);
        m_memDC.BitBlt(nDone * nWidth, 0, nCopy * nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
    }
    const BOOL bImagesLaid = BlendSharedImages(nWidth, nHeight);
    const BOOL bOwnMarks = (m_bIsFocus && m_bShowFocus) || m_pImageBtn || !m_strTitle.IsEmpty();
    // When the cache laid the faces and nothing of the button's own needs drawing, no GDI+
    // Graphics is made at all.
    if (bImagesLaid && !bOwnMarks)
        return;
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // Without a shared blend the faces are drawn here, frame by frame.
    if (!bImagesLaid)
        DrawImages(graphics, nWidth, nHeight);
    DrawFocusMarks(graphics, nWidth, nHeight);
    DrawIcon(graphics, nWidth, nHeight);
    DrawTitle(graphics, nWidth, nHeight);
}

// A skin picture that many buttons share is scaled once for all buttons of one size: the
// strip's state and fade frames are then one blend of the kept faces over the background.
BOOL CDuiButton::BlendSharedImages(int nWidth, int nHeight)
{
    // The blend is used only when the button's image is the very picture held in m_pSharedImage,
    // and a system instance exists.
    if (!m_pImage || !m_pSharedImage || m_pSharedImage.get() != m_pImage || !DuiSystem::Instance())
        return FALSE;
    const CImageFaceCache::Layout layout
        = { m_sizeImage.cx, m_sizeImage.cy, nWidth, FadeSteps(), HasCheckedFace() ? 1 : 0, kImageBorder };
    CImageFaceCache& faces = DuiSystem::Instance()->GetSkinPackage().GetImageFaces();
    return faces.Blend(m_memDC, CPoint(0, 0), m_pSharedImage, layout, CSize(GetFrameCount() * nWidth, nHeight),
        [this, nWidth, nHeight](Gdiplus::Graphics& graphics) { DrawImages(graphics, nWidth, nHeight); });
}

void CDuiButton::DrawImages(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    DrawStateFrames(graphics, nWidth, nHeight);
    DrawFadeFrames(graphics, nWidth, nHeight);
}

void CDuiButton::CopyBackground(CDC& dc, int nFrame, int nWidth, int nHeight)
{
    // Takes what dc already shows under the control, so whatever lies below must be drawn first.
    m_memDC.BitBlt(nFrame * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
}

int CDuiButton::StateFaceCount() const
{
    return HasCheckedFace() ? kCheckedImageFrame + 1 : kStateFrames;
}

int CDuiButton::StateFaceLeft(int nFace, int nWidth) const
{
    // Image face 4 (checked) goes to CheckedFrame()'s place in the strip; the others stay at their
    // own index.
    return (nFace == kCheckedImageFrame ? CheckedFrame() : nFace) * nWidth;
}

// The four state faces, and the checked face after the fade steps.
void CDuiButton::DrawStateFrames(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    if (!m_pImage)
        return;
    for (int nFace = 0; nFace < StateFaceCount(); ++nFace) {
        const int x = StateFaceLeft(nFace, nWidth);
        // Faces sit side by side in the image, one m_sizeImage.cx wide, and are drawn with a
        // border of kImageBorder pixels.
        DrawImageFrame(graphics, m_pImage, CRect(x, 0, x + nWidth, nHeight), nFace * m_sizeImage.cx, 0,
            m_sizeImage.cx, m_sizeImage.cy, kImageBorder);
    }
}

// The focus rectangle over every state face.
void CDuiButton::DrawFocusMarks(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    if (!m_bIsFocus || !m_bShowFocus)
        return;
    Gdiplus::Pen pen(Gdiplus::Color(kGreyText), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    for (int nFace = 0; nFace < StateFaceCount(); ++nFace)
        graphics.DrawRectangle(&pen, StateFaceLeft(nFace, nWidth) + 3, 3, nWidth - 7, nHeight - 7);
}

void CDuiButton::DrawFadeFrames(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    const int nSteps = FadeSteps();
    if (nSteps < 1 || !m_pImage)
        return;
    for (int k = 1; k <= nSteps; ++k) {
        // Fade frame k follows the disabled frame, at index 3 + k.
        const Gdiplus::Rect rcFrame((kStateDisabled + k) * nWidth, 0, nWidth, nHeight);
        // With 4 steps, k = 1 blends hover at 0.25 over normal at 0.75; k = 4 is full hover.
        const Gdiplus::REAL fHover = static_cast<Gdiplus::REAL>(k) / static_cast<Gdiplus::REAL>(nSteps);
        DrawFaded(graphics, m_pImage, rcFrame, kStateNormal * m_sizeImage.cx, m_sizeImage, 1.0f - fHover);
        DrawFaded(graphics, m_pImage, rcFrame, kStateHover * m_sizeImage.cx, m_sizeImage, fHover);
    }
}

void CDuiButton::DrawIcon(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    if (!m_pImageBtn)
        return;
    const int nTitleRoom = m_strTitle.IsEmpty() ? 0 : kIconTitleRoom;
    const int nX = (nWidth - m_sizeBtn.cx) / 2;
    // The icon is centred in what is left above the title room: height 40 with a title and a
    // 16-pixel icon gives y = (40 - 20 - 16) / 2 = 2.
    const int nY = (nHeight - nTitleRoom - m_sizeBtn.cy) / 2;
    // Each frame shows the part of the icon that falls within it, and only that part is drawn:
    // GDI+ converts the whole picture it is given at each draw, however little of it shows, so
    // an icon larger than the button (a skin picture shared by many buttons) would cost each
    // frame of each button the whole picture, and spill into the frames beside it.
    for (int i = 0; i < GetFrameCount(); ++i) {
        // In the pressed frame the icon moves one pixel right and down.
        const int nPressed = (i == kStateDown) ? 1 : 0;
        const CRect rcIcon(CPoint(i * nWidth + nX + nPressed, nY + nPressed), m_sizeBtn);
        CRect rcShown;
        // An icon that falls wholly outside frame i is skipped in that frame.
        if (!rcShown.IntersectRect(rcIcon, CRect(i * nWidth, 0, (i + 1) * nWidth, nHeight)))
            continue;
        // The source rectangle is the shown part's offset within the icon.
        DrawImagePart(graphics, m_pImageBtn, rcShown.TopLeft(), CRect(rcShown.left - rcIcon.left,
            rcShown.top - rcIcon.top, rcShown.right - rcIcon.left, rcShown.bottom - rcIcon.top));
    }
}

void CDuiButton::DrawTitle(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    if (m_strTitle.IsEmpty())
        return;
    // The font and the measure are made once and used for every frame.
    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    PrepareTitleFormat(format);
    const CSize sizeText = MeasureTextSize(*pFont, &format, m_strTitle);
    CPoint ptOffset = CalcAlignOffset(nWidth, nHeight, sizeText.cx, sizeText.cy, HAlignFromFlag(m_uAlignment),
        VAlignFromFlag(m_uVAlignment));
    // With an icon, the title moves down by half the icon's height, below it.
    if (m_pImageBtn)
        ptOffset.y += m_sizeBtn.cy / 2;
    Gdiplus::SolidBrush brushText(m_clrText);
    Gdiplus::SolidBrush brushGrey { Gdiplus::Color(kGreyText) };
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int nPressed = (i == kStateDown) ? 1 : 0;
        const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(i * nWidth + ptOffset.x + nPressed),
            static_cast<Gdiplus::REAL>(ptOffset.y + nPressed), static_cast<Gdiplus::REAL>(nWidth - ptOffset.x),
            static_cast<Gdiplus::REAL>(sizeText.cy));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), pFont.get(), rcText, &format,
            i == kStateDisabled ? &brushGrey : &brushText);
    }
}

// overridables: state

void CDuiButton::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    // Enabling returns to the normal face even if the cursor is over the button.
    m_enButtonState = bIsDisable ? kStateDisabled : kStateNormal;
    UpdateControl();
}

BOOL CDuiButton::OnFocus(BOOL bFocus)
{
    CControlBaseFont::OnFocus(bFocus);
    // The base class always hears of the focus change; a hidden or disabled button keeps its focus
    // flag unchanged.
    if (!IsControlVisible() || m_bIsDisable)
        return FALSE;
    m_bIsFocus = bFocus;
    // The focus rectangle is part of every state frame.
    UpdateControl(TRUE);
    return TRUE;
}

// overridables: input

BOOL CDuiButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While pressed, moves change nothing: button-up decides the next state.
    if (m_bIsDisable || m_enButtonState == kStateDown)
        return FALSE;
    const int nOldState = m_enButtonState;
    const int nNewState = m_rc.PtInRect(point) ? kStateHover : kStateNormal;
    if (nNewState == nOldState)
        return FALSE;
    const BOOL bFadeIdle = (m_nIndex == 0 || m_nIndex == FadeSteps());
    // A fade starts only when none is running; a running one turns round by itself, since the
    // timer follows the new state.
    if (m_bAnimate && IsControlVisible() && bFadeIdle) {
        if (m_nIndex == 0)
            m_nIndex = FadeSteps() / 2;
        m_bTimer = TRUE;
    }
    m_enButtonState = nNewState;
    UpdateControl();
    return TRUE;
}

BOOL CDuiButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_enButtonState = kStateDown;
    if (m_bAnimate) {
        // The fade stops at full, so GetShownFrame shows the pressed face at once.
        m_bTimer = FALSE;
        m_nIndex = FadeSteps();
    }
    const BOOL bFocusChanged = !m_bIsFocus;
    m_bIsFocus = TRUE;
    // The argument tells whether the focus changed.
    UpdateControl(bFocusChanged);
    SendMessage(DuiKit::kNotifyDown, 0, 0);
    return TRUE;
}

BOOL CDuiButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    const int nOldState = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rc.PtInRect(point)) {
        m_enButtonState = kStateHover;
        // A click needs the press to have begun on this button, that is, a previous state of down.
        bClick = (nOldState == kStateDown);
    } else {
        m_enButtonState = kStateNormal;
        // Released outside, the button fades from full hover back to normal.
        if (m_bAnimate) {
            m_nIndex = FadeSteps();
            m_bTimer = TRUE;
        }
    }
    // An unchanged state means no repaint and no click.
    if (m_enButtonState == nOldState)
        return FALSE;
    UpdateControl();
    // The click goes last: its handler may close the dialog that owns this button.
    if (bClick)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return TRUE;
}

BOOL CDuiButton::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Space with no key flags sends down and click without changing the shown face.
    if (m_bIsFocus && !m_bIsDisable && nChar == VK_SPACE && nFlags == 0) {
        SendMessage(DuiKit::kNotifyDown, 0, 0);
        SendMessage(DuiKit::kNotifyClick, 0, 0);
        return TRUE;
    }
    return CControlBaseFont::OnControlKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CDuiButton::OnControlTimer()
{
    if (!m_bTimer)
        return FALSE;
    const int nSteps = FadeSteps();
    if (m_enButtonState == kStateNormal)
        m_nIndex = std::max(0, m_nIndex - 1);
    else if (m_enButtonState == kStateHover)
        m_nIndex = std::min(nSteps, m_nIndex + 1);
    // The timer stops at either end: with 4 steps, hover from 2 goes 3, then 4, and stops.
    if (m_nIndex <= 0 || m_nIndex >= nSteps)
        m_bTimer = FALSE;
    UpdateControl();
    return TRUE;
}
