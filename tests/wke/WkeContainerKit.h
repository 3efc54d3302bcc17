// For tests of the library's container called directly: a host that goes nowhere, and a
// picture of a view in a DC of its own that the container draws a strip of.
#pragma once

#include "CGdiContainer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace WkeContainerKit {

// The page's images and links go nowhere; addresses stay as the page wrote them.
class PageHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring&) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
};

class Picture {
public:
    Picture(int width, int height) : m_nWidth(width), m_nHeight(height)
    {
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBitmap = CGdiContainer::CreateDib32(width, height, reinterpret_cast<void**>(&m_pBits));
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    ~Picture()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // White, then the page scrolled by scroll drawn within clip.
    void Draw(CGdiContainer& container, const litehtml::document::ptr& document, int scroll, const RECT& clip)
    {
        ::GdiFlush();
        std::fill(m_pBits, m_pBits + m_nWidth * m_nHeight, 0xFFFFFFFFu);
        const int saved = ::SaveDC(m_hDC);
        ::IntersectClipRect(m_hDC, clip.left, clip.top, clip.right, clip.bottom);
        container.Draw(document, m_hDC, scroll, clip);
        ::RestoreDC(m_hDC, saved);
        ::GdiFlush();
    }
    std::vector<uint32_t> Rows(int top, int bottom) const
    {
        return std::vector<uint32_t>(m_pBits + top * m_nWidth, m_pBits + bottom * m_nWidth);
    }
    uint32_t At(int x, int y) const { return m_pBits[y * m_nWidth + x]; }
    // White, for drawing into directly.
    HDC Clear()
    {
        ::GdiFlush();
        std::fill(m_pBits, m_pBits + m_nWidth * m_nHeight, 0xFFFFFFFFu);
        return m_hDC;
    }

private:
    const int m_nWidth;
    const int m_nHeight;
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    uint32_t* m_pBits { nullptr };
};

} // namespace WkeContainerKit
