/*
 * Holds one owned image cut into equal side-by-side frames, attached directly or loaded from an
 * attribute value.
 */
#include "framework/rich/DuiFrameImage.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/objects/CDuiObject.h"

BOOL DuiFrameImage::Attach(Gdiplus::Image* pNewImage, int nFrames)
{
    pImage.reset(pNewImage);
    if (!pImage) {
        sizeFrame = CSize(0, 0);
        return FALSE;
    }
    // No frame count divides by zero: below one the image is a single frame.
    const int nCount = nFrames < 1 ? 1 : nFrames;
    // For example, a 120 by 16 image with 4 frames gives 30 by 16 frames; integer division drops
    // any remainder.
    sizeFrame = CSize(static_cast<int>(pImage->GetWidth()) / nCount, static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

HRESULT DuiFrameImage::SetAttribute(const CString& strValue, int nFrames, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    Gdiplus::Image* pLoaded = nullptr;
    // A failed load attaches null, which deletes the image held.
    if (!Attach(LoadControlImage(strValue, FALSE, pLoaded) ? pLoaded : nullptr, nFrames))
        return E_FAIL;
    return CDuiObject::LoadingResult(bLoading);
}
