#pragma once
#include "platform/Win32.h"
#include <string>
#include <vector>

// Picture helpers for fixtures the tests write themselves.
namespace TestImages
{
// The class id of GDI+'s PNG encoder; false when GDI+ has none.
bool FindPngEncoder(CLSID& clsid);
// Saves what the screen shows inside the window's rectangle (child windows and anything
// on top included) as a PNG file; GDI+ must be running.
bool SaveScreenArea(HWND hWnd, const std::wstring& strPath);

// What the screen shows over a window's client area, pixel by pixel: the colours a user
// sees, whatever drew them (the window's own painting, native children, a stale picture).
class ScreenGrab
{
public:
    // False when the window has no client area on the screen.
    bool Take(HWND hWnd);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The colour at a client point; black outside the grab.
    COLORREF Pixel(int x, int y) const;

private:
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    std::vector<COLORREF> m_pixels;     // row by row from the top
};
}
