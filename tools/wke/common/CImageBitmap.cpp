/*
 * Owns one 32-bit top-down DIB section and the pointer to its pixels, keeping both set or both
 * null. Create makes the section through CreateDib32, a move hands both to the new owner and
 * empties the source, Detach gives up the handle without deleting it, and Reset and the destructor
 * delete it.
 */
#include "CImageBitmap.h"

#include <utility>

CImageBitmap::~CImageBitmap()
{
    Reset();
}

CImageBitmap::CImageBitmap(CImageBitmap&& other) noexcept
    : m_hBitmap(std::exchange(other.m_hBitmap, nullptr)), m_pBits(std::exchange(other.m_pBits, nullptr))
{
}

CImageBitmap& CImageBitmap::operator=(CImageBitmap&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_hBitmap = std::exchange(other.m_hBitmap, nullptr);
        m_pBits = std::exchange(other.m_pBits, nullptr);
    }
    return *this;
}

bool CImageBitmap::Create(int width, int height)
{
    Reset();
    void* bits = nullptr;
    // A handle that comes back without bits is deleted, so a failed Create leaves the object
    // empty.
    HBITMAP bitmap = CreateDib32(width, height, &bits);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return false;
    }
    m_hBitmap = bitmap;
    m_pBits = static_cast<uint32_t*>(bits);
    return true;
}

HBITMAP CImageBitmap::Detach()
{
    m_pBits = nullptr;
    return std::exchange(m_hBitmap, nullptr);
}

void CImageBitmap::Reset()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
}

HBITMAP CImageBitmap::CreateDib32(int width, int height, void** pBits)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so Bits()[y * width + x] is the pixel at (x,
    // y).
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pBits, nullptr, 0);
}
