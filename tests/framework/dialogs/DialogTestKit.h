#pragma once
#include "TestImages.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CRect.h"
#include <gdiplus.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDlgBase;

// What the dialog tests share: a skin package written into a scratch folder, the
// framework on it, PNG files, a message pump that passes messages through the dialogs'
// pre-translation as their modal loop does, real input through SendInput, and pictures of
// dialogs with their pixels.
namespace DialogTestKit
{
// The package folder (with a trailing backslash); file names in skin entries are relative
// to the program folder, so images are named "dlgtest_pkg\\<name>".
std::wstring PackageFolder();
// Writes the package and creates DuiSystem on it; the dialog template 102 is registered.
DuiSystem* StartFramework();
void StopFramework();

// A PNG under the package folder (see TestImages); fnPixel gives the ARGB colour of each pixel.
void WritePng(const std::wstring& strName, int nWidth, int nHeight, const TestImages::PixelFunction& fnPixel);
void WriteSolidPng(const std::wstring& strName, int nWidth, int nHeight, Gdiplus::ARGB argb);

// Pumps the thread's messages for about dwMilliseconds, each through PreTranslateMessage.
void Pump(DWORD dwMilliseconds);
bool PumpUntil(const std::function<bool()>& fnDone, DWORD dwTimeout);

// Real input (see TestInput) with the pumping a dialog needs after each event: the cursor
// to a client point of the window, buttons, wheel, keys.
void MoveTo(HWND hWnd, CPoint ptClient);
void Click(HWND hWnd, CPoint ptClient);
// A click apart from the last one by more than the double-click time, so it is no second
// click of a double click; a left-button drag in four steps, after the same pause.
void ClickAt(HWND hWnd, CPoint ptClient);
void Drag(HWND hWnd, CPoint ptFrom, CPoint ptTo);
void Wheel(int nDelta);
void PressKeys(const std::vector<WORD>& keys);   // all down in order, then all up in reverse

// A 32-bit memory picture of the given size that a dialog paints into.
class Canvas
{
public:
    Canvas(int nWidth, int nHeight, COLORREF crFill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC GetDC() const { return m_hDC; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    COLORREF Pixel(int x, int y) const;
    // Copies the screen from ptScreen on over the whole picture.
    void CopyScreen(POINT ptScreen);
    // Saves the picture for a person to look at, as tests-bin\screens\<strFile>.
    bool SaveScreenshot(const std::wstring& strFile) const;

private:
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
};

// The dialog's client area as the dialog paints itself, nMargin pixels inside a picture
// filled with crBack.
std::unique_ptr<Canvas> PaintDialog(CDlgBase* pDialog, COLORREF crBack, int nMargin = 0);
// What the screen shows inside the window's rectangle.
std::unique_ptr<Canvas> CaptureWindow(HWND hWnd);
// Pumps until the window's picture is on the screen and has settled: two captures of its
// screen area in a row are equal and not of one colour. Layered windows reach the screen
// after their paint, through the display.
bool PumpUntilPictureSettled(HWND hWnd, DWORD dwTimeout = 10000);

// True when every channel differs by at most nTolerance.
bool Near(COLORREF crActual, COLORREF crExpected, int nTolerance = 3);
std::string Describe(COLORREF cr);
}
