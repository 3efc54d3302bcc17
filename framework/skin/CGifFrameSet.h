#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CSize.h"
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <vector>

// One frame of a GIF: a complete image of the logical screen's size, the place of the
// frame's own rectangle in it, and its delay (hundredths of a second, -1 for none).
struct GifFrame
{
    std::unique_ptr<Gdiplus::Image> pImage;
    int nWidth { 0 };
    int nHeight { 0 };
    int nLeft { 0 };
    int nTop { 0 };
    int nDelay { -1 };
};

// The frames of an animated GIF, each split into a GIF of its own and decoded: made once per
// file of a skin package and shared, never changed, by every animation that shows the file.
class DUIKIT_API CGifFrameSet
{
public:
    // construction: splits the GIF (bytes within the bounds already) and decodes its frames;
    // a frame that makes no image (only a plain text block) keeps a record without one.
    CGifFrameSet(const BYTE* pData, size_t nLength, BOOL bUseIcm);
    CGifFrameSet(const CGifFrameSet&) = delete;
    CGifFrameSet& operator=(const CGifFrameSet&) = delete;

    // attributes
    const std::vector<GifFrame>& GetFrames() const { return m_frames; }
    CSize GetScreenSize() const { return m_sizeScreen; }

private:
    std::vector<GifFrame> m_frames;
    CSize m_sizeScreen { 0, 0 };
};
