#pragma once
#include "platform/Win32.h"
#include <gdiplus.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pictures for fixtures the tests make themselves, and the pictures tests save for a person
// to look at. Everything that goes through GDI+ needs GDI+ running (a DuiSystem runs it).
namespace TestImages
{
using PixelFunction = std::function<Gdiplus::ARGB(int x, int y)>;
using DrawFunction = std::function<void(Gdiplus::Graphics& graphics)>;
// Draws frame nFrame of a strip into its rectangle.
using FrameFunction = std::function<void(Gdiplus::Graphics& graphics, int nFrame, const Gdiplus::Rect& rcFrame)>;

// A 32-bit top-down DIB section of the size (rows from the top), for pictures the tests
// paint or copy from the screen; the caller deletes it.
HBITMAP CreateDib32(int nWidth, int nHeight);

// A 32-bit ARGB picture in memory: each pixel from fnPixel, or drawn on a clear picture.
std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(int nWidth, int nHeight, const PixelFunction& fnPixel);
std::unique_ptr<Gdiplus::Bitmap> MakeDrawnBitmap(int nWidth, int nHeight, const DrawFunction& fnDraw);

// The same as PNG files; false when GDI+ could not write the file.
bool WritePng(const std::wstring& strPath, int nWidth, int nHeight, const PixelFunction& fnPixel);
bool WriteSolidPng(const std::wstring& strPath, int nWidth, int nHeight, Gdiplus::ARGB argb);
bool WriteDrawnPng(const std::wstring& strPath, int nWidth, int nHeight, const DrawFunction& fnDraw);
// A strip of nFrames frames of nFrameWidth x nHeight side by side, each drawn by fnFrame.
bool WriteStripPng(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames, const FrameFunction& fnFrame);
// A strip of state frames as a button's picture: frame i is the colour darkened by i * nShadeStep
// in red and green, inside a one-pixel grey border.
bool WriteShadedStripPng(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames, Gdiplus::ARGB argb,
    int nShadeStep);
// A bottom-up 24-bit BMP file's bytes (no GDI+ needed).
std::string BmpFile(int nWidth, int nHeight, COLORREF crFill);

// Saves a GDI bitmap (selected into no DC) or a GDI+ picture as PNG.
bool SaveBitmapPng(HBITMAP hBitmap, const std::wstring& strPath);
bool SavePng(Gdiplus::Image& image, const std::wstring& strPath);

// Pictures for a person to look at, as tests-bin\screens\<strFile>: a GDI bitmap, or what the
// screen shows inside the window's rectangle (child windows and anything on top included)
// with nMargin pixels of the screen around it.
bool SaveScreenshot(HBITMAP hBitmap, const std::wstring& strFile);
bool SaveScreenArea(HWND hWnd, const std::wstring& strFile, int nMargin = 0);
// Tells when a window's picture has reached the screen and settled: each call of Settled()
// (at most one capture per kGapMs) compares what the screen shows inside the window's
// rectangle with the capture before. Layered windows reach the screen after their paint,
// through the display; an area still of one colour is no picture yet.
class ScreenAreaWatch
{
public:
    static const DWORD kGapMs = 50;
    explicit ScreenAreaWatch(HWND hWnd) : m_hWnd(hWnd) {}
    bool Settled();

private:
    HWND m_hWnd { nullptr };
    std::vector<DWORD> m_last;
    ULONGLONG m_ullLast { 0 };
};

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
