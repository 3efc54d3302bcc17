#pragma once
#include "framework/DuiKitApi.h"
#include "framework/rich/CWkeLoader.h"
#include <cstdint>
#include <vector>

// The picture of one web view: the library paints into a 32-bit top-down DIB section held
// in a memory DC, which is then copied onto the view's window. The picture is kept, so a
// window uncovered again is painted from it without asking the library. A transparent page's
// picture is blended over what lies beneath the view, kept from the dialog's picture.
class DUIKIT_API CRenderGDI
{
public:
    // construction
    CRenderGDI() = default;
    ~CRenderGDI();
    CRenderGDI(const CRenderGDI&) = delete;
    CRenderGDI& operator=(const CRenderGDI&) = delete;

    // attributes
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The picture's pixels (BGRA, top-down rows), null before the first render of this size.
    const void* GetPixels() const { return m_pPixels; }

    // operations
    bool Init(HWND hWnd);
    void Resize(int nWidth, int nHeight);
    // Has the library paint when the view says something changed, and shows the result.
    void Render(const Wke::Api& api, wkeWebView view);
    // Keeps what lies beneath the view, at (x, y) of hDC, to blend a transparent page over.
    void SetBackground(HDC hDC, int x, int y);
    // Copies the kept picture onto a DC of the window (its WM_PAINT).
    void Paint(HDC hDC) const;
    // Lets the window, the DC and the picture go (the window has gone).
    void Reset();

private:
    bool MakeBitmap();
    void BlendOverBackground();

    // state
    HWND m_hWnd { nullptr };
    HBITMAP m_hBitmap { nullptr };      // owned, selected into the memory DC
    HDC m_hMemDC { nullptr };           // owned
    HGDIOBJ m_hOldBitmap { nullptr };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    void* m_pPixels { nullptr };
    std::vector<uint32_t> m_background;  // of a transparent page, else empty
};
