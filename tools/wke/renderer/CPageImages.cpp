/*
 * Holds a page's images by URL, each either as pixel memory or as a GDI bitmap, within a count of
 * entries and budgets of pixels. Request reserves an entry, and each Arrive fills it through
 * Accept, which first empties the entry and then checks the limits. Bitmap returns something
 * drawable: small images are copied into a shared scratch bitmap, and larger ones get their own
 * bitmap from MakeBitmap. m_live lists the images that hold bitmaps. When it reaches kMaxBitmaps,
 * the least recently drawn bitmap that was made from memory goes back to memory. m_nPixels counts
 * the pixels of the images held.
 */
#include "CPageImages.h"

#include <algorithm>
#include <cstring>
#include <new>

CPageImages::~CPageImages()
{
    Forget();
}

bool CPageImages::Size(const std::wstring& url, SIZE& size) const
{
    const auto found = m_images.find(url);
    if (found == m_images.end() || !IsShown(found->second))
        return false;
    size = SIZE { found->second.width, found->second.height };
    return true;
}

bool CPageImages::Request(const std::wstring& url)
{
    // A URL already present is not requested twice; at the cap, m_bLeftOut records that an image
    // was left out.
    if (m_images.count(url))
        return false;
    if (m_images.size() >= RendererProtocol::kMaxImages) {
        m_bLeftOut = true;
        return false;
    }
    m_images[url] = CImage();
    return true;
}

// The image's entry, emptied, when the image's pixels fit the page's budgets: they are then
// counted as held.
bool CPageImages::Accept(const std::wstring& url, int width, int height, CImage*& image)
{
    auto found = m_images.find(url);
    // An image that arrives without being requested still gets an entry unless the cap is reached.
    if (found == m_images.end()) {
        if (m_images.size() >= RendererProtocol::kMaxImages)
            return false;
        found = m_images.emplace(url, CImage()).first;
    }
    image = &found->second;
    // Dropping first takes the old pixels out of m_nPixels, so a replaced image is not counted
    // twice against kMaxPixels.
    Drop(*image);
    if (width <= 0 || height <= 0)
        return false;
    const long long count = static_cast<long long>(width) * height;
    if (count > kMaxImagePixels || m_nPixels + count > kMaxPixels)
        return false;  // failed: the page is shown without it
    image->width = width;
    image->height = height;
    return true;
}

void CPageImages::Arrive(const std::wstring& url, int width, int height, std::vector<uint32_t> pixels)
{
    CImage* image = nullptr;
    if (!Accept(url, width, height, image))
        return;
    const size_t count = static_cast<size_t>(width) * height;
    // Too few pixels empty the entry; extra pixels are trimmed off.
    if (pixels.size() < count) {
        *image = CImage();
        return;
    }
    pixels.resize(count);
    image->pixels = std::move(pixels);
    m_nPixels += static_cast<long long>(count);
}

void CPageImages::Arrive(const std::wstring& url, int width, int height, CImageBitmap bitmap)
{
    CImage* image = nullptr;
    if (!Accept(url, width, height, image))
        return;
    if (!bitmap) {
        *image = CImage();
        return;
    }
    // The eviction happens before this bitmap is added, so the new one is never the bitmap
    // released.
    if (m_live.size() >= kMaxBitmaps)
        ReleaseOldestBitmap();
    image->bits = bitmap.Bits();
    image->bitmap = bitmap.Detach();
    // Images that arrived as bitmaps are never moved back to memory by ReleaseOldestBitmap.
    image->arrivedAsBitmap = true;
    m_live.push_back(image);
    m_nPixels += static_cast<long long>(width) * height;
}

HBITMAP CPageImages::Bitmap(const std::wstring& url)
{
    const auto found = m_images.find(url);
    if (found == m_images.end() || !IsShown(found->second))
        return nullptr;
    CImage& image = found->second;
    image.lastDrawn = ++m_nDraws;
    // A small image never gets its own bitmap. The scratch bitmap returned is overwritten by the
    // next such call, so the caller must finish blending it first.
    if (!image.bitmap && image.width <= kScratchSide && image.height <= kScratchSide)
        return DrawnThroughScratch(image);
    if (!image.bitmap && !MakeBitmap(image))
        return nullptr;
    return image.bitmap;
}

// The image's rows copied into the scratch bitmap's top left.
HBITMAP CPageImages::DrawnThroughScratch(const CImage& image)
{
    if (!m_scratch && !m_scratch.Create(kScratchSide, kScratchSide))
        return nullptr;
    ::GdiFlush();  // the last blend from the scratch is done
    // Rows are kScratchSide pixels apart in the scratch and image.width apart in memory.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(m_scratch.Bits() + static_cast<size_t>(y) * kScratchSide,
            image.pixels.data() + static_cast<size_t>(y) * image.width, static_cast<size_t>(image.width) * 4);
    return m_scratch.Handle();
}

void CPageImages::Forget()
{
    for (auto& image : m_images)
        Drop(image.second);
    m_images.clear();
    m_live.clear();
    m_nPixels = 0;
    m_bLeftOut = false;
}

void CPageImages::Drop(CImage& image)
{
    if (IsShown(image))
        m_nPixels -= static_cast<long long>(image.width) * image.height;
    if (image.bitmap) {
        ::DeleteObject(image.bitmap);
        m_live.erase(std::find(m_live.begin(), m_live.end(), &image));
    }
    image = CImage();
}

// The pixels move into the bitmap: an image is held once, as memory or as a bitmap.
bool CPageImages::MakeBitmap(CImage& image)
{
    if (m_live.size() >= kMaxBitmaps)
        ReleaseOldestBitmap();
    CImageBitmap bitmap;
    if (!bitmap.Create(image.width, image.height))
        return false;
    std::memcpy(bitmap.Bits(), image.pixels.data(), image.pixels.size() * 4);
    // Swapping with an empty vector frees the memory, not just the contents.
    std::vector<uint32_t>().swap(image.pixels);
    image.bits = bitmap.Bits();
    image.bitmap = bitmap.Detach();
    m_live.push_back(&image);
    return true;
}

// The bitmap drawn least recently goes back to memory; an image whose memory cannot be had is
// dropped instead.
void CPageImages::ReleaseOldestBitmap()
{
    auto oldest = m_live.end();
    // When every live bitmap arrived as a bitmap, none is released.
    for (auto live = m_live.begin(); live != m_live.end(); ++live)
        if (!(*live)->arrivedAsBitmap && (oldest == m_live.end() || (*live)->lastDrawn < (*oldest)->lastDrawn))
            oldest = live;
    if (oldest == m_live.end())
        return;
    CImage& image = **oldest;
    ::GdiFlush();
    try {
        image.pixels.assign(image.bits, image.bits + static_cast<size_t>(image.width) * image.height);
    } catch (const std::bad_alloc&) {
        // Drop also removes the entry from m_live, so this path returns without erasing oldest.
        Drop(image);
        return;
    }
    ::DeleteObject(image.bitmap);
    image.bitmap = nullptr;
    image.bits = nullptr;
    m_live.erase(oldest);
}
