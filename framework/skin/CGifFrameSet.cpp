/*
 * Splits the GIF with CGifFrameSplitter and decodes each single-frame GIF through
 * LoadImageFromMemory, storing its rectangle and delay beside the image.
 */
#include "framework/skin/CGifFrameSet.h"
#include "framework/skin/CGifFrameSplitter.h"
#include "framework/skin/DuiImageLoad.h"

CGifFrameSet::CGifFrameSet(const BYTE* pData, size_t nLength, BOOL bUseIcm)
{
    CGifFrameSplitter splitter(pData, nLength);
    m_sizeScreen = splitter.GetScreenSize();
    GifFrameBytes frame;
    while (splitter.GetNextFrame(frame)) {
        GifFrame record;
        Gdiplus::Image* pImage = nullptr;
        // A frame that fails to decode still gets its record, with a null image, so records match
        // the splitter's frames one to one.
        if (LoadImageFromMemory(frame.bytes.data(), static_cast<DWORD>(frame.bytes.size()), bUseIcm, pImage))
            record.pImage.reset(pImage);
        record.nWidth = frame.nWidth;
        record.nHeight = frame.nHeight;
        record.nLeft = frame.nLeft;
        record.nTop = frame.nTop;
        record.nDelay = frame.nDelay;
        m_frames.push_back(std::move(record));
    }
}
