#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include <vector>

namespace Gdiplus
{
class Image;
}

// The soft drop shadow of a top-level window: a layered, click-through popup owned by the
// window, whose per-pixel-alpha picture is computed from the window's region or drawn from
// a nine-grid image. It follows the window by subclassing the window's procedure, so that
// it moves, resizes, hides and shows with it and goes when the window goes.
class DUIKIT_API CWndShadow
{
public:
    // The status flags.
    enum : BYTE
    {
        SS_ENABLED = 0x01,          // created
        SS_VISIBLE = 0x02,          // the shadow window is shown
        SS_PARENTVISIBLE = 0x04,    // the followed window is shown
    };

    // construction
    CWndShadow() = default;
    // Lets go of a window that outlives the object: its procedure is given back and the
    // shadow window is destroyed.
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Looks up UpdateLayeredWindow and registers the shadow's window class, once per
    // process. False when done before, or when the system has no layered windows (then no
    // shadow is ever created).
    static bool Initialize(HINSTANCE hInstance);
    // The object that follows hParent, or null.
    static CWndShadow* FromParent(HWND hParent);

    // attributes
    HWND GetShadowWnd() const { return m_hWnd; }
    HWND GetParentWnd() const { return m_hParent; }
    BYTE GetStatus() const { return m_nStatus; }
    int GetSize() const { return m_nSize; }
    int GetXOffset() const { return m_nxOffset; }
    int GetYOffset() const { return m_nyOffset; }
    Gdiplus::Image* GetShadowImage() const { return m_pImage; }
    // The size from -20 to 20; false (and nothing changes) outside it.
    bool SetSize(int nSize);
    // Each offset from -20 to 20; false (and nothing changes) outside it.
    bool SetPosition(int nX, int nY);
    // The image is the caller's and must outlive its use here.
    bool SetShadowImage(Gdiplus::Image* pImage, int nWLT, int nHLT, int nWRB, int nHRB);

    // operations
    // Makes the shadow window for hParent and starts following it. Nothing happens without
    // layered windows, when this object follows a window already, or when hParent has a
    // shadow (or had one whose procedure is still in its chain).
    void Create(HWND hParent);
    // Builds the picture from hParent's current rectangle and shows it.
    void Update(HWND hParent);
    // The picture that Update would show for hParent now, as top-down rows of premultiplied
    // ARGB pixels: the size always, the pixels when pPixels holds at least size.cx * size.cy
    // of them. FALSE when there is no picture (an empty size) or the buffer is too small.
    BOOL GetShadowBitmap(HWND hParent, CSize& size, DWORD* pPixels, size_t nPixels) const;

    // The procedure that replaces the followed window's own.
    static LRESULT CALLBACK ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    // The shadow window's place and size for a followed window at rcParent (screen).
    CRect ShadowRect(const CRect& rcParent) const;
    // Fills the W x H top-down pixels (W x H the size of ShadowRect).
    void PaintShadow(HWND hParent, const CRect& rcParent, DWORD* pPixels, CSize size) const;
    void DrawShadowImage(DWORD* pPixels, CSize size) const;
    void MakeShadow(DWORD* pPixels, HWND hParent, const CRect& rcParent) const;
    std::vector<DWORD> MakeKernel(int nRadius, int nCentre) const;
    void Show();
    void Hide();
    void DestroyShadow();
    // Gives hParent its procedure back (when nothing subclassed it after this object) and
    // forgets it.
    void Detach(HWND hParent);

    // message handlers of the followed window
    void OnParentMove(HWND hParent);
    void OnParentSize(HWND hParent, WPARAM nType, LPARAM lParam);
    void OnParentPaint(HWND hParent);
    void OnParentShowWindow(HWND hParent, BOOL bShow);
    void OnParentExitSizeMove(HWND hParent);

    // state
    HWND m_hWnd { nullptr };                // the shadow window, owned
    HWND m_hParent { nullptr };             // the followed window, while subclassed
    WNDPROC m_pfnPrevious { nullptr };      // its procedure before ParentProc
    BYTE m_nStatus { 0 };
    BYTE m_nDarkness { 150 };
    BYTE m_nSharpness { 5 };
    signed char m_nSize { 0 };
    signed char m_nxOffset { 5 };
    signed char m_nyOffset { 5 };
    LPARAM m_lLastParentSize { 0 };         // the last WM_SIZE size (width low, height high)
    BYTE m_bUpdatePending { 0 };            // rebuild at the followed window's next paint
    COLORREF m_clrShadow { RGB(0, 0, 0) };
    Gdiplus::Image* m_pImage { nullptr };   // not owned
    int m_nImageWLT { 0 };
    int m_nImageHLT { 0 };
    int m_nImageWRB { 0 };
    int m_nImageHRB { 0 };
};
