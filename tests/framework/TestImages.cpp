#include "TestImages.h"
#include <gdiplus.h>
#include <cwchar>
#include <vector>

namespace TestImages
{

bool FindPngEncoder(CLSID& clsid)
{
    UINT nCount = 0, nSize = 0;
    Gdiplus::GetImageEncodersSize(&nCount, &nSize);
    std::vector<BYTE> buffer(nSize);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(nCount, nSize, pCodecs);
    for (UINT i = 0; i < nCount; ++i) {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0) {
            clsid = pCodecs[i].Clsid;
            return true;
        }
    }
    return false;
}

bool SaveScreenArea(HWND hWnd, const std::wstring& strPath)
{
    RECT rc {};
    if (!::GetWindowRect(hWnd, &rc) || rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, nWidth, nHeight);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, nWidth, nHeight, hScreen, rc.left, rc.top, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    bool bSaved = false;
    {
        // Its own scope: the GDI+ bitmap goes before the GDI bitmap it was made from.
        Gdiplus::Bitmap bitmap(hBitmap, nullptr);
        CLSID clsid {};
        bSaved = FindPngEncoder(clsid) && bitmap.Save(strPath.c_str(), &clsid, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(hBitmap);
    return bSaved;
}

bool ScreenGrab::Take(HWND hWnd)
{
    RECT rc {};
    if (!::GetClientRect(hWnd, &rc) || rc.right <= 0 || rc.bottom <= 0)
        return false;
    POINT ptOrigin {};
    ::ClientToScreen(hWnd, &ptOrigin);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rc.right;
    info.bmiHeader.biHeight = -rc.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hScreen = ::GetDC(nullptr);
    HBITMAP hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    bool bTaken = false;
    if (hBitmap && pBits) {
        HDC hMem = ::CreateCompatibleDC(hScreen);
        HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
        bTaken = ::BitBlt(hMem, 0, 0, rc.right, rc.bottom, hScreen, ptOrigin.x, ptOrigin.y, SRCCOPY) != FALSE;
        ::GdiFlush();
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
    }
    ::ReleaseDC(nullptr, hScreen);
    if (bTaken) {
        m_nWidth = rc.right;
        m_nHeight = rc.bottom;
        m_pixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
        const DWORD* pSource = static_cast<const DWORD*>(pBits);
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = RGB(GetBValue(pSource[i]), GetGValue(pSource[i]), GetRValue(pSource[i]));
    }
    if (hBitmap)
        ::DeleteObject(hBitmap);
    return bTaken;
}

COLORREF ScreenGrab::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return RGB(0, 0, 0);
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x];
}

} // namespace TestImages
