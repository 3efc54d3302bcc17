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

} // namespace TestImages
