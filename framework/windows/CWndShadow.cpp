/*
 * Draws a soft shadow behind a window in a separate layered window with WS_EX_TRANSPARENT that it
 * owns, and keeps the two together by subclassing the followed window. A global map ties each
 * followed window to its shadow object; ParentProc finds the object through it, reacts to moves,
 * sizes, paints, showing and destruction, then passes every message on to the procedure it
 * replaced, which is also kept in a window property for when the object is gone. Update works out
 * the shadow's rectangle, paints its pixels (a set image through DrawImageFrameEx, otherwise a
 * shape eroded from the window's region with a kernel stamped along its edge), copies them into a
 * DIB section and hands it to UpdateLayeredWindow. Initialize must run before Create, since it
 * looks up that function and registers the shadow's class.
 */
#include "framework/windows/CWndShadow.h"
#include "framework/drawing/DuiDraw.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "platform/CRgn.h"
#include <gdiplus.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace {

// The signature of UpdateLayeredWindow, looked up from user32 at run time by Initialize.
typedef BOOL(WINAPI* UpdateLayeredWindowFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

const wchar_t kShadowClassName[] = L"UmbraShadowWnd";
// The procedure below ParentProc, kept on the followed window as well: a window whose
// object is gone while another subclass sits above ParentProc still reaches it.
const wchar_t kPreviousProcProp[] = L"UmbraShadowWnd.PreviousProc";

// The range that SetSize and SetPosition accept; the values are stored as signed char, and the
// range keeps them well inside that type.
const int kMinSize = -20;
const int kMaxSize = 20;

// Set by the first Initialize call whatever its outcome; every later call returns false without
// trying again.
bool g_bInitialized = false;
UpdateLayeredWindowFn g_pfnUpdateLayeredWindow = nullptr;
HINSTANCE g_hInstance = nullptr;

// A function-local static, built on first use rather than at program start.
std::map<HWND, CWndShadow*>& ShadowMap()
{
    static std::map<HWND, CWndShadow*> mapShadows;
    return mapShadows;
}

// Posted to a followed window that has just been shown, so that its shadow comes back once
// the showing is done; ParentProc keeps it to itself.
UINT ParentShownMessage()
{
    // Registered once on first use; the same name yields the same number in every module of the
    // session.
    static const UINT uMessage = ::RegisterWindowMessageW(L"UmbraShadowWnd.ParentShown");
    return uMessage;
}

WNDPROC PreviousProcOf(HWND hWnd)
{
    // Null when the property is absent, which CallPrevious turns into DefWindowProcW.
    return reinterpret_cast<WNDPROC>(reinterpret_cast<LONG_PTR>(::GetPropW(hWnd, kPreviousProcProp)));
}

LRESULT CallPrevious(WNDPROC pfnPrevious, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (pfnPrevious)
        return ::CallWindowProcW(pfnPrevious, hWnd, uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

bool InRange(int nValue)
{
    return nValue >= kMinSize && nValue <= kMaxSize;
}

// Packs a pixel as alpha, red, green, blue from high byte to low, each colour scaled by alpha/255:
// the premultiplied form ULW_ALPHA expects. Example: pure red at alpha 128 gives red 255 * 128 /
// 255 = 128, so 0x80800000.
DWORD Premultiply(COLORREF clr, int nAlpha)
{
    const DWORD a = static_cast<DWORD>(nAlpha);
    return (a << 24) | ((GetRValue(clr) * a / 255) << 16) | ((GetGValue(clr) * a / 255) << 8)
        | (GetBValue(clr) * a / 255);
}

// Fills [nLeft, nRight) of a row of nWidth pixels, clipped to the row.
void FillRow(DWORD* pRow, int nWidth, int nLeft, int nRight, DWORD dwValue)
{
    // Clipping lets callers pass runs that reach past the picture, as MakeShadow's shifted and
    // eroded spans can.
    nLeft = std::max(nLeft, 0);
    nRight = std::min(nRight, nWidth);
    if (nLeft < nRight)
        std::fill(pRow + nLeft, pRow + nRight, dwValue);
}

// A run [left, right) of one row; empty when left >= right. The empty span stays empty
// however far erosion moves it.
struct Span
{
    // The default run goes from far right to far left, so it is empty; erosion only raises left
    // and lowers right, so an empty span never becomes non-empty.
    static const int kFar = 1 << 20;
    int left { kFar };
    int right { -kFar };
    bool IsEmpty() const { return left >= right; }
};

typedef std::vector<Span> SpanTable;

} // namespace

// construction

CWndShadow::~CWndShadow()
{
    // Detached before the shadow goes: the map entry is removed and the window procedure restored,
    // so the followed window no longer reaches this object.
    if (m_hParent)
        Detach(m_hParent);
    DestroyShadow();
}

bool CWndShadow::Initialize(HINSTANCE hInstance)
{
    if (g_bInitialized)
        return false;
    g_bInitialized = true;
    if (HMODULE hUser32 = ::GetModuleHandleW(L"USER32.DLL"))
        g_pfnUpdateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(::GetProcAddress(hUser32, "UpdateLayeredWindow"));
    // Without UpdateLayeredWindow no class is registered, and Create refuses every window because
    // the pointer stays null.
    if (!g_pfnUpdateLayeredWindow)
        return false;
    g_hInstance = hInstance;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // The shadow window paints nothing itself; its picture comes only from UpdateLayeredWindow.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kShadowClassName;
    ::RegisterClassExW(&wc);
    return true;
}

CWndShadow* CWndShadow::FromParent(HWND hParent)
{
    // A look-up never adds an entry: every entry is a window that is followed now.
    const auto it = ShadowMap().find(hParent);
    return it != ShadowMap().end() ? it->second : nullptr;
}

// attributes

bool CWndShadow::SetSize(int nSize)
{
    if (!InRange(nSize))
        return false;
    // Stored only after the range check, so the narrowing cast keeps the value.
    m_nSize = static_cast<signed char>(nSize);
    // A visible shadow is redrawn at once; a hidden one takes the new size at its next Update.
    if (m_nStatus & SS_VISIBLE)
        Update(m_hParent);
    return true;
}

bool CWndShadow::SetPosition(int nX, int nY)
{
    if (!InRange(nX) || !InRange(nY))
        return false;
    m_nxOffset = static_cast<signed char>(nX);
    m_nyOffset = static_cast<signed char>(nY);
    if (m_nStatus & SS_VISIBLE)
        Update(m_hParent);
    return true;
}

bool CWndShadow::SetShadowImage(Gdiplus::Image* pImage, int nWLT, int nHLT, int nWRB, int nHRB)
{
    // Only the pointer is kept: the image must stay alive while it is set, and nothing is redrawn
    // until the next Update. The four widths serve both as the shadow's margins in ShadowRect and
    // as the image's borders.
    m_pImage = pImage;
    m_nImageWLT = nWLT;
    m_nImageHLT = nHLT;
    m_nImageWRB = nWRB;
    m_nImageHRB = nHRB;
    return true;
}

// operations

void CWndShadow::Create(HWND hParent)
{
    // One followed window per object, and only one that exists.
    if (!g_pfnUpdateLayeredWindow || m_hWnd || m_hParent || !::IsWindow(hParent))
        return;
    // A second subclass by ParentProc would hand the window's messages round in a circle.
    if (FromParent(hParent) || PreviousProcOf(hParent))
        return;
    // Only a window of the calling thread: the map and the status are used without locking, from
    // the thread that runs ParentProc.
    if (::GetWindowThreadProcessId(hParent, nullptr) != ::GetCurrentThreadId())
        return;

    // Entered before the window is created and erased again if creation fails, so the map keeps no
    // failed entry.
    ShadowMap()[hParent] = this;
    // Created at zero size; Update gives it its place and size. hParent becomes its owner, since a
    // popup's parent handle names the owner.
    m_hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClassName, nullptr,
        WS_POPUP | WS_BORDER | WS_SYSMENU, CW_USEDEFAULT, 0, 0, 0, hParent, nullptr, g_hInstance, nullptr);
    if (!m_hWnd) {
        ShadowMap().erase(hParent);
        return;
    }
    m_hParent = hParent;
    m_lLastParentSize = 0;
    m_bUpdatePending = 0;

    // The status mirrors the followed window: hidden gives enabled only; minimized or maximized
    // records it as visible while the shadow stays hidden; otherwise the shadow is shown and drawn
    // at once.
    const LONG_PTR lStyle = ::GetWindowLongPtrW(hParent, GWL_STYLE);
    if (!(lStyle & WS_VISIBLE)) {
        m_nStatus = SS_ENABLED;
    } else if (lStyle & (WS_MAXIMIZE | WS_MINIMIZE)) {
        m_nStatus = SS_ENABLED | SS_PARENTVISIBLE;
    } else {
        m_nStatus = SS_ENABLED | SS_VISIBLE | SS_PARENTVISIBLE;
        ::ShowWindow(m_hWnd, SW_SHOWNA);
        Update(hParent);
    }

    // Subclassed last, once the shadow is complete; the replaced procedure is kept both here and
    // in the property, so ParentProc can still forward messages after this object is gone.
    m_pfnPrevious = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hParent, GWLP_WNDPROC));
    ::SetPropW(hParent, kPreviousProcProp, reinterpret_cast<HANDLE>(reinterpret_cast<LONG_PTR>(m_pfnPrevious)));
    ::SetWindowLongPtrW(hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc));
}

void CWndShadow::Update(HWND hParent)
{
    if (!m_hWnd || !::IsWindow(m_hWnd) || !::IsWindow(hParent))
        return;
    CRect rcParent;
    ::GetWindowRect(hParent, &rcParent);
    const CRect rcShadow = ShadowRect(rcParent);
    const CSize size = rcShadow.Size();
    if (size.cx <= 0 || size.cy <= 0) {
        // Nothing to show (a negative size larger than the window): no picture of that size.
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }

    // Painted top-down into plain memory first; the copy below flips the rows into the section.
    std::vector<DWORD> pixels;
    // An allocation failure leaves the previous picture on screen.
    try {
        pixels.resize(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    } catch (const std::bad_alloc&) {
        return;
    }
    PaintShadow(hParent, rcParent, pixels.data(), size);

    CBitmap bitmap;
    bitmap.Attach(CreateDibSection32(CRect(CPoint(0, 0), size)));
    DIBSECTION dib {};
    if (!bitmap.GetSafeHandle() || ::GetObjectW(bitmap.GetSafeHandle(), sizeof(dib), &dib) != sizeof(dib)
        || !dib.dsBm.bmBits)
        return;
    // The section is bottom-up: its first row is the picture's last.
    auto* pBits = static_cast<DWORD*>(dib.dsBm.bmBits);
    // Example: with size.cy 3, picture row 0 goes to section row 2 and picture row 2 to section
    // row 0.
    for (int y = 0; y < size.cy; ++y)
        std::memcpy(pBits + static_cast<size_t>(size.cy - 1 - y) * size.cx,
            pixels.data() + static_cast<size_t>(y) * size.cx, static_cast<size_t>(size.cx) * sizeof(DWORD));

    CDC dcMemory;
    if (!dcMemory.CreateCompatibleDC(nullptr))
        return;
    HGDIOBJ hOld = ::SelectObject(dcMemory.GetSafeHdc(), bitmap.GetSafeHandle());
    ::MoveWindow(m_hWnd, rcShadow.left, rcShadow.top, size.cx, size.cy, FALSE);
    POINT ptDest { rcShadow.left, rcShadow.top };
    POINT ptSource { 0, 0 };
    SIZE sizeShadow { size.cx, size.cy };
    // Constant alpha 255 with AC_SRC_ALPHA: only the premultiplied per-pixel alpha decides how
    // dark each pixel shows.
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    g_pfnUpdateLayeredWindow(m_hWnd, nullptr, &ptDest, &sizeShadow, dcMemory.GetSafeHdc(), &ptSource, 0, &blend,
        ULW_ALPHA);
    ::SelectObject(dcMemory.GetSafeHdc(), hOld);

    // A shadow hidden for want of a size comes back with one.
    if ((m_nStatus & SS_VISIBLE) && !::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOWNA);
}

BOOL CWndShadow::GetShadowBitmap(HWND hParent, CSize& size, DWORD* pPixels, size_t nPixels) const
{
    // Reset first so a failure never reports an old size; when only the buffer is too small, size
    // still tells the caller how many pixels to provide.
    size = CSize(0, 0);
    if (!::IsWindow(hParent))
        return FALSE;
    CRect rcParent;
    ::GetWindowRect(hParent, &rcParent);
    const CSize sizeShadow = ShadowRect(rcParent).Size();
    if (sizeShadow.cx <= 0 || sizeShadow.cy <= 0)
        return FALSE;
    size = sizeShadow;
    if (!pPixels || nPixels < static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy))
        return FALSE;
    PaintShadow(hParent, rcParent, pPixels, size);
    return TRUE;
}

CRect CWndShadow::ShadowRect(const CRect& rcParent) const
{
    // With an image, its four widths are the margins on each side; the offsets and m_nSize play no
    // part.
    if (m_pImage) {
        return CRect(rcParent.left - m_nImageWLT, rcParent.top - m_nImageHLT, rcParent.right + m_nImageWRB,
            rcParent.bottom + m_nImageHRB);
    }
    // Example: no image, size 4, offsets (2, 3), window (100, 100, 300, 200): the shadow is (98,
    // 99, 306, 207), 208 by 108 pixels.
    return CRect(rcParent.left + m_nxOffset - m_nSize, rcParent.top + m_nyOffset - m_nSize,
        rcParent.right + m_nxOffset + m_nSize, rcParent.bottom + m_nyOffset + m_nSize);
}

void CWndShadow::PaintShadow(HWND hParent, const CRect& rcParent, DWORD* pPixels, CSize size) const
{
    // Cleared to fully transparent first: the painters only add to the picture, and MakeShadow
    // leaves everything outside the shape untouched.
    std::fill(pPixels, pPixels + static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0);
    if (m_pImage)
        DrawShadowImage(pPixels, size);
    else
        MakeShadow(pPixels, hParent, rcParent);
}

void CWndShadow::DrawShadowImage(DWORD* pPixels, CSize size) const
{
    // Drawn straight into the pixels, so that they keep the image's alpha, premultiplied
    // as the layered window wants it.
    Gdiplus::Bitmap canvas(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pPixels));
    Gdiplus::Graphics graphics(&canvas);
    const int nImageWidth = static_cast<int>(m_pImage->GetWidth());
    const int nImageHeight = static_cast<int>(m_pImage->GetHeight());
    DrawImageFrameEx(graphics, m_pImage, CRect(0, 0, size.cx, size.cy), 0, 0, nImageWidth, nImageHeight, m_nImageWLT,
        m_nImageHLT, m_nImageWRB + 1, m_nImageHRB + 1);
    // Flushed while the bitmap over the caller's pixels still exists, so every drawing has reached
    // them.
    graphics.Flush(Gdiplus::FlushIntentionSync);
}

namespace {

// The window's own span on each of its rows, from its region; a window without a region
// shows its whole rectangle.
SpanTable ReadWindowSpans(HWND hParent, int nWidth, int nHeight)
{
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 0, 0);
    // A window without a region makes GetWindowRgn fail; the whole window rectangle is used
    // instead.
    if (::GetWindowRgn(hParent, rgn) == ERROR)
        ::SetRectRgn(rgn, 0, 0, nWidth, nHeight);
    SpanTable spans(nHeight);
    // Only the outermost pixels of the region on each row count: gaps inside a row are filled, so
    // each row becomes one run, and a row without any pixel stays empty.
    for (int y = 0; y < nHeight; ++y) {
        int nFirst = 0;
        while (nFirst < nWidth && !::PtInRegion(rgn, nFirst, y))
            ++nFirst;
        if (nFirst == nWidth)
            continue;
        int nLast = nWidth - 1;
        while (nLast > nFirst && !::PtInRegion(rgn, nLast, y))
            --nLast;
        spans[y].left = nFirst;
        spans[y].right = nLast + 1;
    }
    return spans;
}

// Shrinks the shape by one pixel on every side, nTimes over; the guard rows at both ends
// stay empty.
void Erode(SpanTable& spans, int nTimes)
{
    SpanTable before;
    for (int i = 0; i < nTimes; ++i) {
        before = spans;
        // The first and last entries are never written, so neighbours at y - 1 and y + 1 can
        // always be read.
        for (size_t y = 1; y + 1 < spans.size(); ++y) {
            // An empty neighbour row makes this row empty, which is how the shape also shrinks
            // from above and below. Example: rows [10, 50), [8, 52), [10, 50) leave the middle row
            // [11, 49) after one step.
            spans[y].left = std::max({ before[y - 1].left, before[y].left, before[y + 1].left }) + 1;
            spans[y].right = std::min({ before[y - 1].right, before[y].right, before[y + 1].right }) - 1;
        }
    }
}

// Keeps, per pixel, the larger of the picture and the kernel centred on (cx, cy); only the
// part inside the picture is touched.
void Stamp(DWORD* pPixels, CSize size, const std::vector<DWORD>& kernel, int nRadius, int cx, int cy)
{
    // Example: radius 2 gives a 5 by 5 kernel; centred at (0, 0), only its lower right 3 by 3
    // falls inside the picture and only that part is compared.
    const int nSide = 2 * nRadius + 1;
    const int y0 = std::max(cy - nRadius, 0), y1 = std::min(cy + nRadius, static_cast<int>(size.cy) - 1);
    const int x0 = std::max(cx - nRadius, 0), x1 = std::min(cx + nRadius, static_cast<int>(size.cx) - 1);
    for (int y = y0; y <= y1; ++y) {
        DWORD* pRow = pPixels + static_cast<size_t>(y) * size.cx;
        const DWORD* pKernel = kernel.data() + static_cast<size_t>(y - cy + nRadius) * nSide;
        for (int x = x0; x <= x1; ++x)
            pRow[x] = std::max(pRow[x], pKernel[x - cx + nRadius]);
    }
}

} // namespace

// Full darkness within nCentre of the middle, then falling by m_nDarkness / (m_nSharpness + 1) per
// pixel of distance, clamped to 0 to 255. Example: darkness 100, sharpness 4, centre 0: distance 2
// gives (1 - 2 / 5) * 100 = 60.
std::vector<DWORD> CWndShadow::MakeKernel(int nRadius, int nCentre) const
{
    const int nSide = 2 * nRadius + 1;
    std::vector<DWORD> kernel(static_cast<size_t>(nSide) * nSide, 0);
    for (int dy = -nRadius; dy <= nRadius; ++dy) {
        for (int dx = -nRadius; dx <= nRadius; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            int nAlpha = 0;
            if (d < nCentre)
                nAlpha = m_nDarkness;
            else if (d <= nRadius)
                nAlpha = static_cast<int>((1.0 - (d - nCentre) / (m_nSharpness + 1)) * m_nDarkness);
            nAlpha = std::min(std::max(nAlpha, 0), 255);
            kernel[static_cast<size_t>(dy + nRadius) * nSide + (dx + nRadius)] = Premultiply(m_clrShadow, nAlpha);
        }
    }
    return kernel;
}

// The picture is the window grown by m_nSize on each side; the offsets only move where the
// window's own area is cleared within it.
void CWndShadow::MakeShadow(DWORD* pPixels, HWND hParent, const CRect& rcParent) const
{
    const int w = rcParent.Width(), h = rcParent.Height();
    const int s = m_nSize;
    const CSize size(w + 2 * s, h + 2 * s);
    // A negative size can leave no picture even for a window with area; nothing is drawn then.
    if (w <= 0 || h <= 0 || size.cx <= 0 || size.cy <= 0)
        return;
    const int W = size.cx, H = size.cy;

    // The shadow's spans: the window's, shifted by the size, one guard row before and after
    // (shadow row y is entry y + 1); window rows that fall outside the picture are left out.
    const SpanTable windowSpans = ReadWindowSpans(hParent, w, h);
    SpanTable spans(static_cast<size_t>(H) + 2);
    for (int wy = 0; wy < h; ++wy) {
        const int y = wy + s;
        if (y < 0 || y >= H || windowSpans[wy].IsEmpty())
            continue;
        spans[y + 1].left = windowSpans[wy].left + s;
        spans[y + 1].right = windowSpans[wy].right + s;
    }
    // The erosion and the kernel radius balance out: the kernel's reach minus the erosion is
    // m_nSize, the picture's margin. Example: size 3, sharpness 5 erode twice and stamp with
    // radius 5, reaching 3 past the window. With a size at least the sharpness the count is zero
    // or less and nothing is eroded.
    Erode(spans, m_nSharpness - s);

    // The soft edge: the kernel along the border of the eroded shape.
    const int k = std::max<int>(m_nSharpness, s);
    // A size above the sharpness gives the kernel a solid core. Example: size 8, sharpness 3 give
    // radius 8 with full darkness up to distance 5 and the fade beyond it.
    const int c = std::max(s - m_nSharpness, 0);
    const std::vector<DWORD> kernel = MakeKernel(k, c);
    for (int y = k; y < H - k; ++y) {
        const Span& span = spans[y + 1];
        const Span& above = spans[y];
        const Span& below = spans[y + 2];
        if (span.IsEmpty())
            continue;
        // The left edge is stamped from the run's start to the farther of its neighbours' starts,
        // so a slanting edge has no gaps; when both neighbours are empty (the shape's top and
        // bottom rows), their far-off starts make this loop cover the whole run.
        const int nLeftEnd = std::min(std::max(above.left, below.left), span.right - 1);
        for (int x = std::max(span.left, -k); x <= nLeftEnd && x < W + k; ++x)
            Stamp(pPixels, size, kernel, k, x, y);
        // Begins after nLeftEnd so no pixel of a row is stamped twice; with empty neighbours it
        // lands on span.right and the loop does nothing.
        const int nRightBegin = std::max(std::min(above.right, below.right) - 1, nLeftEnd + 1);
        for (int x = std::max(nRightBegin, -k); x < span.right && x < W + k; ++x)
            Stamp(pPixels, size, kernel, k, x, y);
    }

    // The solid inside, cleared where the window itself covers it.
    const DWORD dwSolid = Premultiply(m_clrShadow, m_nDarkness);
    // Example: size 4, sharpness 4 (k 4), vertical offset 2, window height 100 (H 108): yBegin =
    // min(max(0, 2), 4) = 2 and yEnd = min(108, max(104, 102)) = 104, so rows 2 to 103 are filled.
    const int yBegin = std::min(std::max(0, s - m_nyOffset), k);
    const int yEnd = std::min(H, std::max(H - k, std::min(h + s - m_nyOffset, H)));
    for (int y = std::max(yBegin, 0); y < yEnd; ++y) {
        const Span& span = spans[y + 1];
        DWORD* pRow = pPixels + static_cast<size_t>(y) * W;
        // The window row under picture row y. Example: size 4 and vertical offset 2 put window row
        // 8 under picture row 10.
        const int wy = y + m_nyOffset - s;
        // Rows above or below the window are solid across the whole eroded run.
        if (wy < 0 || wy >= h) {
            if (!span.IsEmpty())
                FillRow(pRow, W, span.left, span.right, dwSolid);
            continue;
        }
        // a and b are the window's own run in picture columns: shadow up to it, clear across it,
        // shadow after it. The clearing is unconditional, so stamped kernel pixels under the
        // window go too and the shadow never darkens the window's own area.
        const int a = windowSpans[wy].left - m_nxOffset + s;
        const int b = windowSpans[wy].right - m_nxOffset + s;
        if (!span.IsEmpty())
            FillRow(pRow, W, span.left, std::min(a, span.right), dwSolid);
        FillRow(pRow, W, a, b, 0);
        if (!span.IsEmpty())
            FillRow(pRow, W, std::max(b, span.left), span.right, dwSolid);
    }
}

void CWndShadow::Show()
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_SHOWNA);
    // The flag follows the call even without a shadow window; Update and OnParentMove read it to
    // decide whether to act.
    m_nStatus |= SS_VISIBLE;
}

void CWndShadow::Hide()
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    m_nStatus &= ~SS_VISIBLE;
}

void CWndShadow::DestroyShadow()
{
    // The system destroys owned windows before their owner: the handle may be gone already.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // A cleared status makes later size and show messages find SS_ENABLED off and do nothing.
    m_nStatus = 0;
    m_bUpdatePending = 0;
}

void CWndShadow::Detach(HWND hParent)
{
    const auto it = ShadowMap().find(hParent);
    // Erased only when the entry is this object's, so another shadow's entry is never removed.
    if (it != ShadowMap().end() && it->second == this)
        ShadowMap().erase(it);
    // Another subclass above ParentProc keeps it in the chain; it then passes the messages
    // on through the window property.
    if (::IsWindow(hParent)
        && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hParent, GWLP_WNDPROC)) == &CWndShadow::ParentProc) {
        ::SetWindowLongPtrW(hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevious));
        ::RemovePropW(hParent, kPreviousProcProp);
    }
    m_hParent = nullptr;
    m_pfnPrevious = nullptr;
    m_lLastParentSize = 0;
}

// message handlers of the followed window

LRESULT CALLBACK CWndShadow::ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // No object: it was detached or deleted while another subclass kept ParentProc in the chain;
    // messages still pass on through the property, which goes with the window's last message.
    CWndShadow* pThis = FromParent(hWnd);
    if (!pThis) {
        const WNDPROC pfnPrevious = PreviousProcOf(hWnd);
        if (uMsg == WM_NCDESTROY)
            ::RemovePropW(hWnd, kPreviousProcProp);
        return CallPrevious(pfnPrevious, hWnd, uMsg, wParam, lParam);
    }
    // Read first: the window's own procedure may delete the object.
    const WNDPROC pfnPrevious = pThis->m_pfnPrevious;
    // The message posted after showing: the client size is read now and handled like WM_SIZE,
    // which brings the shadow back; the message is not passed on.
    if (uMsg == ParentShownMessage()) {
        const WPARAM nType = ::IsIconic(hWnd) ? SIZE_MINIMIZED : ::IsZoomed(hWnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CRect rcClient;
        ::GetClientRect(hWnd, &rcClient);
        pThis->OnParentSize(hWnd, nType, MAKELPARAM(rcClient.Width(), rcClient.Height()));
        return 0;
    }
    switch (uMsg) {
    case WM_MOVE:
        pThis->OnParentMove(hWnd);
        break;
    case WM_SIZE:
        pThis->OnParentSize(hWnd, wParam, lParam);
        break;
    case WM_PAINT:
        pThis->OnParentPaint(hWnd);
        break;
    case WM_SHOWWINDOW:
        pThis->OnParentShowWindow(hWnd, static_cast<BOOL>(wParam));
        break;
    case WM_EXITSIZEMOVE:
        pThis->OnParentExitSizeMove(hWnd);
        break;
    // Only the shadow window goes here; the subclass stays until WM_NCDESTROY, the window's last
    // message, when the map entry and the property are removed.
    case WM_DESTROY:
        pThis->DestroyShadow();
        break;
    case WM_NCDESTROY:
        pThis->Detach(hWnd);
        ::RemovePropW(hWnd, kPreviousProcProp);
        break;
    default:
        break;
    }
    // Every other message, handled or not, still reaches the window's own procedure.
    return CallPrevious(pfnPrevious, hWnd, uMsg, wParam, lParam);
}

void CWndShadow::OnParentMove(HWND hParent)
{
    // A hidden shadow does not follow moves; its next Update places it.
    if (!(m_nStatus & SS_VISIBLE) || !m_hWnd)
        return;
    CRect rcParent;
    ::GetWindowRect(hParent, &rcParent);
    const CRect rcShadow = ShadowRect(rcParent);
    ::SetWindowPos(m_hWnd, nullptr, rcShadow.left, rcShadow.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CWndShadow::OnParentSize(HWND hParent, WPARAM nType, LPARAM lParam)
{
    if (!(m_nStatus & SS_ENABLED))
        return;
    // Hidden while minimized or maximized; SS_ENABLED stays, so a restore brings it back.
    if (nType == SIZE_MINIMIZED || nType == SIZE_MAXIMIZED) {
        Hide();
    } else if (m_nStatus & SS_PARENTVISIBLE) {
        // A growing window is drawn first; its shadow follows at its next paint.
        const bool bGrows = LOWORD(lParam) > LOWORD(m_lLastParentSize) || HIWORD(lParam) > HIWORD(m_lLastParentSize);
        if (bGrows)
            m_bUpdatePending = 1;
        else
            Update(hParent);
        if (!(m_nStatus & SS_VISIBLE))
            Show();
    }
    // Kept for the next comparison: WM_SIZE packs width in the low word and height in the high
    // word. Example: from 200 by 100 to 200 by 120 the height grows, so the update waits for the
    // paint.
    m_lLastParentSize = lParam;
}

void CWndShadow::OnParentPaint(HWND hParent)
{
    if (!m_bUpdatePending)
        return;
    m_bUpdatePending = 0;
    Update(hParent);
}

void CWndShadow::OnParentShowWindow(HWND hParent, BOOL bShow)
{
    if (!(m_nStatus & SS_ENABLED))
        return;
    if (!bShow) {
        Hide();
        m_nStatus &= ~SS_PARENTVISIBLE;
        return;
    }
    m_nStatus |= SS_PARENTVISIBLE;
    // Hide clears SS_VISIBLE, so a paint alone redraws the picture without showing it; the shadow
    // returns through OnParentSize, which for a popup the posted message runs once the showing is
    // done.
    m_bUpdatePending = 1;
    Hide();
    if (::GetWindowLongPtrW(hParent, GWL_STYLE) & WS_POPUP)
        ::PostMessageW(hParent, ParentShownMessage(), 0, 0);
}

void CWndShadow::OnParentExitSizeMove(HWND hParent)
{
    // A visible shadow is redrawn once at the end of a move or resize loop, from the window's
    // final rectangle.
    if (m_nStatus & SS_VISIBLE)
        Update(hParent);
}
