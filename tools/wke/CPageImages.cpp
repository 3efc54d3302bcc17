/*
 * Holds a page's images by URL, each one either as a pixel vector or as a 32-bit top-down DIB
 * section. Three limits apply: the number of images, the total pixels held, and the number of live
 * bitmaps. Request reserves an entry, Arrive stores pixels, and Bitmap turns the pixels into a
 * bitmap the first time the image is drawn. When too many bitmaps are live, the least recently
 * drawn one is copied back into memory. Drop and Forget release the resources and undo the pixel
 * accounting.
 */
#include "CPageImages.h"

#include <algorithm>
#include <cstring>
#include <new>

CPageImages::~CPageImages()
{
    Forget();
}

HBITMAP CPageImages::CreateDib32(int width, int height, void** pBits)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so the first row of the pixel vector is the top
    // row of the image.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pBits, nullptr, 0);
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
    // A URL already present, or one past the image limit, adds no entry; false reports that
    // nothing was reserved.
    if (m_images.size() >= kMaxImages || m_images.count(url))
        return false;
    m_images[url] = CImage();
    return true;
}

void CPageImages::Arrive(const std::wstring& url, int width, int height, std::vector<uint32_t> pixels)
{
    auto found = m_images.find(url);
    if (found == m_images.end()) {
        if (m_images.size() >= kMaxImages)
            return;
        found = m_images.emplace(url, CImage()).first;
    }
    CImage& image = found->second;
    // Earlier pixels or a bitmap for the same URL are released first, so a repeated arrival
    // replaces the image along with its pixel count.
    Drop(image);
    if (width <= 0 || height <= 0)
        return;
    const long long count = static_cast<long long>(width) * height;
    // The image must fit both its own limit and the page's remaining total, and the vector must
    // hold at least width times height pixels; any extra pixels are cut off by the resize below.
    if (count > kMaxImagePixels || m_nPixels + count > kMaxPixels || pixels.size() < static_cast<size_t>(count))
        return;  // failed: the page is shown without it
    pixels.resize(static_cast<size_t>(count));
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    m_nPixels += count;
}

HBITMAP CPageImages::Bitmap(const std::wstring& url)
{
    const auto found = m_images.find(url);
    if (found == m_images.end() || !IsShown(found->second))
        return nullptr;
    CImage& image = found->second;
    // Each lookup stamps the draw counter; ReleaseOldestBitmap uses it to choose which bitmap goes
    // back to memory first.
    image.lastDrawn = ++m_nDraws;
    if (!image.bitmap && !MakeBitmap(image))
        return nullptr;
    return image.bitmap;
}

void CPageImages::Forget()
{
    for (auto& image : m_images)
        Drop(image.second);
    m_images.clear();
    m_live.clear();
    m_nPixels = 0;
}

void CPageImages::Drop(CImage& image)
{
    if (IsShown(image))
        m_nPixels -= static_cast<long long>(image.width) * image.height;
    if (image.bitmap) {
        ::DeleteObject(image.bitmap);
        // m_live holds pointers to map values; they stay valid because std::map never moves its
        // elements.
        m_live.erase(std::find(m_live.begin(), m_live.end(), &image));
    }
    image = CImage();
}

// The pixels move into the bitmap: an image is held once, as memory or as a bitmap.
bool CPageImages::MakeBitmap(CImage& image)
{
    // Making room first keeps the number of live bitmaps at or below the limit.
    if (m_live.size() >= kMaxBitmaps)
        ReleaseOldestBitmap();
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib32(image.width, image.height, &bits);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return false;
    }
    // Four bytes are copied per pixel. Swapping with an empty vector frees the storage, which
    // clear would keep.
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * 4);
    std::vector<uint32_t>().swap(image.pixels);
    image.bitmap = bitmap;
    image.bits = static_cast<uint32_t*>(bits);
    m_live.push_back(&image);
    return true;
}

// The bitmap drawn least recently goes back to memory; an image whose memory cannot be had is
// dropped instead.
void CPageImages::ReleaseOldestBitmap()
{
    const auto oldest = std::min_element(m_live.begin(), m_live.end(),
        [](const CImage* a, const CImage* b) { return a->lastDrawn < b->lastDrawn; });
    if (oldest == m_live.end())
        return;
    CImage& image = **oldest;
    ::GdiFlush();
    // Pending GDI drawing was flushed above so the bits read back are complete.
    try {
        image.pixels.assign(image.bits, image.bits + static_cast<size_t>(image.width) * image.height);
    } catch (const std::bad_alloc&) {
        Drop(image);
        return;
    }
    ::DeleteObject(image.bitmap);
    image.bitmap = nullptr;
    image.bits = nullptr;
    m_live.erase(oldest);
}
