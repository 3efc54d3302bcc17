#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CSize.h"
#include "platform/CStringT.h"
#include <gdiplus.h>
#include <memory>

// One of the grid's, list's and tree's own pictures ("img-check", "img-sep", the sort and
// toggle strips...): an image cut into frames side by side, each the image's width divided
// by the frame count and its whole height. The painters read the two fields as they stand.
class DUIKIT_API DuiFrameImage
{
public:
    // construction
    DuiFrameImage() = default;
    DuiFrameImage(const DuiFrameImage&) = delete;
    DuiFrameImage& operator=(const DuiFrameImage&) = delete;

    // operations
    // Takes the image (owned) in place of the one held, cut into nFrames frames; null
    // leaves none. TRUE when an image is held.
    BOOL Attach(Gdiplus::Image* pImage, int nFrames);
    // An image attribute's value, an image reference (see LoadControlImage): an empty value fails and
    // keeps the image held; a reference that loads nothing fails and leaves none; else
    // S_FALSE while the element loads, S_OK later.
    HRESULT SetAttribute(const CString& strValue, int nFrames, BOOL bLoading);

    // state
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeFrame { 0, 0 };
};
