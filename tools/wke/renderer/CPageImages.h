// The images of one page, held within the page's budgets. A page may name any number of images of
// any size, while every view of the process shares one address space (2 GB in the 32-bit build)
// and 10,000 GDI handles. Past the count budget an image is not asked for; one whose pixels would
// take the page past its pixel budget is dropped; either is shown as an image that failed. Pixels
// are kept as memory, and a bitmap is made of them only while the image is drawn: at most
// kMaxBitmaps at a time, the least recently drawn turned back into memory when another is needed.
// A small image is drawn through one scratch bitmap instead: a page of hundreds of icons would
// otherwise make and free a bitmap for each at every paint. A large image comes as a bitmap,
// made off this thread, and stays one: the pixel budget allows few of them.
#pragma once

#include "CImageBitmap.h"
#include "RendererProtocol.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CPageImages {
public:
    static constexpr long long kMaxPixels = 32LL << 20;       // decoded pixels a page holds: 128 MB
    static constexpr long long kMaxImagePixels = 16LL << 20;  // decoded pixels of one image: 64 MB
    static constexpr size_t kMaxBitmaps = 64;                 // bitmaps of a page's images at a time
    // An image of at most this side each way is drawn through the scratch bitmap.
    static constexpr int kScratchSide = 256;
    // An image of this many pixels or more is decoded into a bitmap of its own; the pixel budget
    // allows kMaxPixels / kBitmapPixels of them, well within kMaxBitmaps.
    static constexpr long long kBitmapPixels = 1LL << 20;

    // construction
    CPageImages() = default;
    ~CPageImages();
    CPageImages(const CPageImages&) = delete;
    CPageImages& operator=(const CPageImages&) = delete;

    // attributes
    // Images asked for, whatever became of them.
    size_t Count() const { return m_images.size(); }
    // Whether the page named an image past the count budget: it is left blank.
    bool LeftOut() const { return m_bLeftOut; }
    // Decoded pixels held, as memory or as bitmaps.
    long long Pixels() const { return m_nPixels; }
    size_t Bitmaps() const { return m_live.size(); }
    // The size of an image that arrived within the budgets; false for any other.
    bool Size(const std::wstring& url, SIZE& size) const;

    // operations
    // Whether the image of url is to be fetched: a new address within the count budget is
    // awaited from now on; one already asked for, or past the budget, is not.
    bool Request(const std::wstring& url);
    // The image of url has come: width x height premultiplied BGRA pixels, top-down; none when it
    // failed. Kept if the page's pixels stay within the budget.
    void Arrive(const std::wstring& url, int width, int height, std::vector<uint32_t> pixels);
    // Likewise for an image that came decoded into a bitmap.
    void Arrive(const std::wstring& url, int width, int height, CImageBitmap bitmap);
    // A bitmap holding the pixels of a shown image at its top left, made now if it is not; valid
    // until the next call. Null for an image not shown, or when no bitmap can be had.
    HBITMAP Bitmap(const std::wstring& url);
    void Forget();

private:
    struct CImage {
        int width { 0 };
        int height { 0 };
        std::vector<uint32_t> pixels;  // while it has no bitmap
        HBITMAP bitmap { nullptr };    // holds the pixels while it is drawn
        uint32_t* bits { nullptr };
        unsigned long long lastDrawn { 0 };
        bool arrivedAsBitmap { false };  // never turned back into memory
    };

    static bool IsShown(const CImage& image) { return image.bitmap || !image.pixels.empty(); }
    void Drop(CImage& image);
    bool Accept(const std::wstring& url, int width, int height, CImage*& image);
    bool MakeBitmap(CImage& image);
    void ReleaseOldestBitmap();
    HBITMAP DrawnThroughScratch(const CImage& image);

    // state
    std::map<std::wstring, CImage> m_images;  // by absolute address
    std::vector<CImage*> m_live;              // those with a bitmap
    long long m_nPixels { 0 };
    bool m_bLeftOut { false };
    unsigned long long m_nDraws { 0 };
    CImageBitmap m_scratch;  // kScratchSide square, made at the first small image drawn
};
