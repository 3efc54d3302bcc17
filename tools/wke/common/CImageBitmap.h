// A 32-bit top-down DIB section with one owner. In the renderer a large image is decoded straight
// into one on the image decoder's thread: the first touch of each page of a bitmap's memory is
// what costs (a tenth of a second for a 2,900 px square here), and there it costs the renderer's
// main thread, which answers the host, nothing.
#pragma once

#include <windows.h>

#include <cstdint>

class CImageBitmap {
public:
    // construction
    CImageBitmap() = default;
    ~CImageBitmap();
    CImageBitmap(CImageBitmap&& other) noexcept;
    CImageBitmap& operator=(CImageBitmap&& other) noexcept;
    CImageBitmap(const CImageBitmap&) = delete;
    CImageBitmap& operator=(const CImageBitmap&) = delete;

    // attributes
    HBITMAP Handle() const { return m_hBitmap; }
    uint32_t* Bits() const { return m_pBits; }
    explicit operator bool() const { return m_hBitmap != nullptr; }

    // operations
    // A bitmap of width x height, its pixels uninitialised; false when none can be had.
    bool Create(int width, int height);
    // The bitmap becomes the caller's to delete.
    HBITMAP Detach();
    void Reset();

    // A 32-bit top-down DIB section; its pixels through pBits.
    static HBITMAP CreateDib32(int width, int height, void** pBits);

private:
    HBITMAP m_hBitmap { nullptr };
    uint32_t* m_pBits { nullptr };
};
