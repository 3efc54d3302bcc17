/*
 * Makes test pictures and captures the screen. Generated pictures are 32-bit GDI+ bitmaps, filled
 * pixel by pixel or drawn, and saved through whichever PNG encoder GDI+ lists. BmpFile writes BMP
 * bytes directly, without GDI+. Screen captures BitBlt a window's area into a top-down 32-bit DIB
 * section. SaveScreenArea writes that capture to the shared screens folder, ScreenAreaWatch
 * compares successive captures to tell when a window stops changing, and ScreenGrab keeps the
 * client area as COLORREF pixels for tests to inspect. Only SaveBitmapPng starts GDI+ itself; the
 * other GDI+ paths expect it to be running.
 */
#include "TestImages.h"
#include "TestFiles.h"
#include <algorithm>
#include <cwchar>

namespace TestImages
{
namespace {

// GDI+ for the length of one save: a process without a DuiSystem (a test that drives another
// program) runs none of its own, and a nested start-up costs nothing when one runs.
class GdiplusSession
{
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        m_bStarted = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        // Shutdown runs only when this object's own startup succeeded, so each successful startup
        // is paired with exactly one shutdown.
        if (m_bStarted)
            Gdiplus::GdiplusShutdown(m_token);
    }
    // Copying is disabled so a token can never be shut down twice.
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token { 0 };
    bool m_bStarted { false };
};

// The class id of GDI+'s PNG encoder; false when GDI+ has none.
bool FindPngEncoder(CLSID& clsid)
{
    UINT nCount = 0, nSize = 0;
    // The size is asked for first, then one byte buffer is filled. The ImageCodecInfo array sits
    // at the start of the buffer and the strings its entries point to follow in the same memory.
    Gdiplus::GetImageEncodersSize(&nCount, &nSize);
    if (nSize == 0)
        return false;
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

BYTE Darker(BYTE nChannel, int nShade)
{
    // Clamps at 0, so a channel of 40 darkened by 60 gives 0 rather than a wrapped value.
    return static_cast<BYTE>(std::max(0, nChannel - nShade));
}

// A copy of the screen inside rc, as a 32-bit DIB section the caller deletes.
HBITMAP CopyScreen(const RECT& rc)
{
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    HBITMAP hBitmap = CreateDib32(nWidth, nHeight);
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    // The bitmap is selected out again before the DC is deleted. This leaves it free for GDI+ to
    // read or for the caller to delete.
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, nWidth, nHeight, hScreen, rc.left, rc.top, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    ::GdiFlush();
    // The GdiFlush above ensures the blit has finished before a caller reads the section's memory
    // directly, as Settled does.
    return hBitmap;
}

bool WindowArea(HWND hWnd, int nMargin, RECT& rc)
{
    // Rejects a failed call and any empty or inverted rectangle. The margin then grows each side,
    // so 10 on a 200x100 window gives 220x120.
    if (!::GetWindowRect(hWnd, &rc) || rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    ::InflateRect(&rc, nMargin, nMargin);
    return true;
}

} // namespace

HBITMAP CreateDib32(int nWidth, int nHeight)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the DIB top-down, with row 0 at the top, matching screen order.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    // The bits pointer is not returned; callers reach the pixels through GetObjectW on the handle.
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
}

std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(int nWidth, int nHeight, const PixelFunction& fnPixel)
{
    auto pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, PixelFormat32bppARGB);
    // Calls fnPixel once per pixel, row by row, with plain x and y coordinates.
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            pBitmap->SetPixel(x, y, Gdiplus::Color(fnPixel(x, y)));
    }
    return pBitmap;
}

std::unique_ptr<Gdiplus::Bitmap> MakeDrawnBitmap(int nWidth, int nHeight, const DrawFunction& fnDraw)
{
    auto pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(pBitmap.get());
    // The picture starts fully transparent, so anything fnDraw leaves untouched stays clear.
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    fnDraw(graphics);
    return pBitmap;
}

bool WritePng(const std::wstring& strPath, int nWidth, int nHeight, const PixelFunction& fnPixel)
{
    // The temporary bitmap lives until SavePng returns.
    return SavePng(*MakeBitmap(nWidth, nHeight, fnPixel), strPath);
}

bool WriteSolidPng(const std::wstring& strPath, int nWidth, int nHeight, Gdiplus::ARGB argb)
{
    return WriteDrawnPng(strPath, nWidth, nHeight, [argb](Gdiplus::Graphics& graphics) {
        graphics.Clear(Gdiplus::Color(argb));
    });
}

bool WriteDrawnPng(const std::wstring& strPath, int nWidth, int nHeight, const DrawFunction& fnDraw)
{
    return SavePng(*MakeDrawnBitmap(nWidth, nHeight, fnDraw), strPath);
}

bool WriteStripPng(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames, const FrameFunction& fnFrame)
{
    // Frame i gets the rectangle starting at x = i * nFrameWidth. For example, 3 frames of 20 make
    // a 60-wide picture with frames at 0, 20 and 40. The lambda captures by reference and is
    // called before this function returns.
    return WriteDrawnPng(strPath, nFrameWidth * nFrames, nHeight, [&](Gdiplus::Graphics& graphics) {
        for (int i = 0; i < nFrames; ++i)
            fnFrame(graphics, i, Gdiplus::Rect(i * nFrameWidth, 0, nFrameWidth, nHeight));
    });
}

bool WriteShadedStripPng(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames, Gdiplus::ARGB argb,
    int nShadeStep)
{
    const Gdiplus::Color color(argb);
    return WritePng(strPath, nFrameWidth * nFrames, nHeight, [&](int x, int y) -> Gdiplus::ARGB {
        // nInside is the column within a frame. Each frame's first and last columns, plus the
        // picture's top and bottom rows, form its border.
        const int nInside = x % nFrameWidth;
        if (nInside == 0 || nInside == nFrameWidth - 1 || y == 0 || y == nHeight - 1)
            return 0xFF505A64u;
        // The frame index is x / nFrameWidth. With nShadeStep 30, frame 2 lowers red and green by
        // 60, while blue and alpha stay unchanged.
        const int nShade = (x / nFrameWidth) * nShadeStep;
        return Gdiplus::Color::MakeARGB(color.GetA(), Darker(color.GetR(), nShade), Darker(color.GetG(), nShade),
            color.GetB());
    });
}

std::string BmpFile(int nWidth, int nHeight, COLORREF crFill)
{
    // BMP rows are padded to whole 4-byte units. Width 5 gives 15 pixel bytes, rounded up to 16.
    const DWORD nRowBytes = static_cast<DWORD>((nWidth * 3 + 3) & ~3);
    const DWORD nPixelBytes = nRowBytes * static_cast<DWORD>(nHeight);
    BITMAPFILEHEADER file {};
    BITMAPINFOHEADER info {};
    file.bfType = 0x4D42;   // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + nPixelBytes;
    info.biSize = sizeof(info);
    info.biWidth = nWidth;
    // A positive height makes the file bottom-up. Every row is the same, so the order does not
    // change the picture.
    info.biHeight = nHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = nPixelBytes;
    // The headers are appended as raw bytes, using their packed in-memory layout as the file
    // layout.
    std::string strData(reinterpret_cast<const char*>(&file), sizeof(file));
    strData.append(reinterpret_cast<const char*>(&info), sizeof(info));
    std::string strRow(nRowBytes, '\0');
    for (int x = 0; x < nWidth; ++x) {
        // BMP stores each pixel as blue, green, red, the reverse of COLORREF's order.
        strRow[x * 3] = static_cast<char>(GetBValue(crFill));
        strRow[x * 3 + 1] = static_cast<char>(GetGValue(crFill));
        strRow[x * 3 + 2] = static_cast<char>(GetRValue(crFill));
    }
    for (int y = 0; y < nHeight; ++y)
        strData += strRow;
    return strData;
}

bool SavePng(Gdiplus::Image& image, const std::wstring& strPath)
{
    CLSID clsid {};
    // Returns false without trying to save when no PNG encoder is listed.
    return FindPngEncoder(clsid) && image.Save(strPath.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

bool SaveBitmapPng(HBITMAP hBitmap, const std::wstring& strPath)
{
    // The session is declared before the bitmap, so locals are destroyed in reverse order and GDI+
    // is still running when the bitmap is destroyed.
    GdiplusSession session;
    Gdiplus::Bitmap bitmap(hBitmap, nullptr);
    return SavePng(bitmap, strPath);
}

bool SaveScreenshot(HBITMAP hBitmap, const std::wstring& strFile)
{
    // ScreensFolder creates the folder if it is missing before the path is built.
    return SaveBitmapPng(hBitmap, TestFiles::ScreensFolder() + L"\\" + strFile);
}

bool SaveScreenArea(HWND hWnd, const std::wstring& strFile, int nMargin)
{
    RECT rc {};
    if (!WindowArea(hWnd, nMargin, rc))
        return false;
    HBITMAP hBitmap = CopyScreen(rc);
    // The capture is deleted whether or not the save succeeded.
    const bool bSaved = hBitmap && SaveScreenshot(hBitmap, strFile);
    ::DeleteObject(hBitmap);
    return bSaved;
}

bool ScreenAreaWatch::Settled()
{
    const ULONGLONG ullNow = ::GetTickCount64();
    // Captures at most once per kGapMs. A call sooner than that returns false without looking,
    // while the first call always captures because m_last is empty.
    if (!m_last.empty() && ullNow - m_ullLast < kGapMs)
        return false;
    RECT rc {};
    if (!WindowArea(m_hWnd, 0, rc))
        return false;
    HBITMAP hBitmap = CopyScreen(rc);
    if (!hBitmap)
        return false;
    DIBSECTION section {};
    ::GetObjectW(hBitmap, sizeof(section), &section);
    const auto* pBits = static_cast<const DWORD*>(section.dsBm.bmBits);
    // The section is top-down and 32-bit, so its pixel count is exactly width times height, with
    // no row padding.
    std::vector<DWORD> capture(pBits, pBits + static_cast<size_t>(rc.right - rc.left) * (rc.bottom - rc.top));
    ::DeleteObject(hBitmap);
    const bool bOneColour = std::all_of(capture.begin(), capture.end(), [&](DWORD px) { return px == capture.front(); });
    // Settled only when the area is not one colour and matches the previous capture taken at least
    // kGapMs earlier. An all-black area never counts. The capture replaces m_last either way, so
    // the next call compares against this one.
    const bool bSettled = !bOneColour && capture == m_last;
    m_last = std::move(capture);
    m_ullLast = ullNow;
    return bSettled;
}

bool ScreenGrab::Take(HWND hWnd)
{
    RECT rc {};
    // Client coordinates start at 0,0, so right and bottom are the width and height. A window with
    // no client area fails here.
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
        // The GdiFlush that follows ensures the copied pixels are in pBits before they are read.
        bTaken = ::BitBlt(hMem, 0, 0, rc.right, rc.bottom, hScreen, ptOrigin.x, ptOrigin.y, SRCCOPY) != FALSE;
        ::GdiFlush();
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
    }
    ::ReleaseDC(nullptr, hScreen);
    // The members change only on success, so a failed Take keeps the previous grab.
    if (bTaken) {
        m_nWidth = rc.right;
        m_nHeight = rc.bottom;
        m_pixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
        const DWORD* pSource = static_cast<const DWORD*>(pBits);
        // Each DIB DWORD holds red in bits 16 to 23 and blue in the low byte, the reverse of
        // COLORREF. The channels are therefore swapped, and the top byte is dropped.
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = RGB(GetBValue(pSource[i]), GetGValue(pSource[i]), GetRValue(pSource[i]));
    }
    if (hBitmap)
        ::DeleteObject(hBitmap);
    return bTaken;
}

COLORREF ScreenGrab::Pixel(int x, int y) const
{
    // Any point outside the grab reads as black, including every point before the first successful
    // Take.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return RGB(0, 0, 0);
    // Pixels are stored row by row, at index y * width + x. For example, (3, 2) on a 100-wide grab
    // is index 203.
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x];
}

} // namespace TestImages
