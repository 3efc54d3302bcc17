/*
 * Loads a field's side image, works out from its proportions whether it is a four-frame strip or a
 * row of square frames, and places and draws the frame of a state at the control's edge. Load
 * always clears first, so the object holds one owned image or none. PlaceAt, RightX and TextArea
 * give the geometry, and Draw picks the frame through FrameOf.
 */
#include "framework/controls/DuiSideImage.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/objects/CDuiObject.h"

namespace {

// Compared with the integer quotient width / height, so 89 by 30 (quotient 2) is not a strip while
// 90 by 30 is.
const int kStripRatio = 3;
const int kStripFrames = 4;
const int kTextLeftGap = 6;
const int kTextRightGap = 3;
const int kTextVerticalGap = 4;

} // namespace

DuiSideImage::~DuiSideImage()
{
    Clear();
}

BOOL DuiSideImage::Load(const CString& strValue, BOOL bUseIcm)
{
    Clear();
    // The Clear above means a failed load leaves no image, not the one held before.
    if (strValue.IsEmpty() || !LoadControlImage(strValue, bUseIcm, m_pImage))
        return FALSE;
    const int nWidth = static_cast<int>(m_pImage->GetWidth());
    const int nHeight = static_cast<int>(m_pImage->GetHeight());
    // No height, no frames: such an image is never drawn.
    if (nHeight <= 0)
        return TRUE;
    // 120 by 30: 120 / 30 = 4 >= 3, so it is a strip of four 30 by 30 frames. The frame width is
    // the width divided by four, whatever the height.
    if (nWidth / nHeight >= kStripRatio) {
        m_sizeFrame = CSize(nWidth / kStripFrames, nHeight);
        m_nFrames = kStripFrames;
        m_bStrip = TRUE;
    } else {
        m_sizeFrame = CSize(nHeight, nHeight);
        // 80 by 30 gives 30 by 30 frames, 80 / 30 = 2 of them. An image narrower than it is high
        // gets 0 frames and counts as empty.
        m_nFrames = nWidth / nHeight;
    }
    return TRUE;
}

HRESULT DuiSideImage::LoadAttribute(const CString& strValue, BOOL bUseIcm, BOOL bLoading)
{
    if (!Load(strValue, bUseIcm))
        return E_FAIL;
    return CDuiObject::LoadingResult(bLoading);
}

void DuiSideImage::Clear()
{
    // The image is owned: deleting it here is what the destructor and every Load rely on.
    delete m_pImage;
    m_pImage = nullptr;
    m_sizeFrame = CSize(0, 0);
    m_nFrames = 0;
    m_bStrip = FALSE;
}

CRect DuiSideImage::PlaceAt(const CRect& rcControl, int nX) const
{
    if (IsEmpty())
        return CRect();
    // Centred on the control's height: a 30-high control and a 20-high frame put the top 5 pixels
    // below the control's top.
    const int nTop = rcControl.top + (rcControl.Height() - m_sizeFrame.cy) / 2;
    return CRect(nX, nTop, nX + m_sizeFrame.cx, nTop + m_sizeFrame.cy);
}

CRect DuiSideImage::TextArea(const CRect& rcControl, const DuiSideImage& imageLeft, const DuiSideImage& imageSmall)
{
    CRect rcText = rcControl;
    // Empty images have a zero frame size, so only the gaps apply. Example: left image 20 wide,
    // small image 16: the text runs from left + 26 to right - 19, 4 pixels in from top and bottom.
    rcText.left += imageLeft.GetFrameSize().cx + kTextLeftGap;
    rcText.top += kTextVerticalGap;
    rcText.bottom -= kTextVerticalGap;
    rcText.right -= imageSmall.GetFrameSize().cx + kTextRightGap;
    return rcText;
}

void DuiSideImage::Draw(Gdiplus::Graphics& graphics, const CRect& rcControl, int nX, int nState) const
{
    if (IsEmpty())
        return;
    const CRect rc = PlaceAt(rcControl, nX);
    // A state beyond the frame count, such as disabled (3) on a two-frame image, shows frame 0.
    const int nFrame = FrameOf(nState, m_nFrames);
    graphics.DrawImage(m_pImage, Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()), nFrame * m_sizeFrame.cx, 0,
        m_sizeFrame.cx, m_sizeFrame.cy, Gdiplus::UnitPixel);
}
