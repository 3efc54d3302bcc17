// A popup of 200 image buttons (10 x 20). Once every face is cached, a mouse move that
// changes one button's hover (the move, the popup's paint, the presentation of its layered
// window) is timed against that button's face (drawn from its kept faces, as the move draws
// it) plus one copy of its rectangle to a window (target: at most 1.5x). Like for like, the
// base also presents its rectangle the way a layered window must: UpdateLayeredWindowIndirect
// of a plain layered window of the popup's size with the button's rectangle as the dirty
// part. The whole picture with every control stale (what a first show, a new skin or colour,
// and ResetControlState cost) is timed against what it is made of: the 200 faces as the move
// draws them plus one presentation of the whole picture through the plain layered window
// (target: at most 3x).
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/drawing/DuiDraw.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kColumns = 10;
const int kRows = 20;
const int kCellWidth = 30;
const int kCellHeight = 20;
const int kPitchX = 32;
const int kPitchY = 22;
const int kRounds = 400;
const int kWholeRounds = 20;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "</root>\n";

// Four states side by side, each its own colour, opaque.
bool WriteButtonPng(const std::wstring& strPath)
{
    Gdiplus::Bitmap bitmap(4 * kCellWidth, kCellHeight, PixelFormat32bppARGB);
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < 4 * kCellWidth; ++x)
            bitmap.SetPixel(x, y,
                Gdiplus::Color(255, static_cast<BYTE>(60 * (x / kCellWidth)), 120, static_cast<BYTE>(4 * y)));
    }
    return BenchSavePng(bitmap, strPath);
}

std::wstring PopupXml()
{
    std::wstring strXml = L"<popup autoclose=\"0\" width=\"" + std::to_wstring(kColumns * kPitchX + 4) + L"\" height=\""
        + std::to_wstring(kRows * kPitchY + 4) + L"\">";
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int x = (i % kColumns) * kPitchX + 2, y = (i / kColumns) * kPitchY + 2;
        strXml += L"<imgbtn name=\"b" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L","
            + std::to_wstring(y) + L"\" width=\"" + std::to_wstring(kCellWidth) + L"\" height=\""
            + std::to_wstring(kCellHeight) + L"\" image=\"bench_popup_pkg\\btn4.png\" maxindex=\"4\" animate=\"0\"/>";
    }
    strXml += L"</popup>";
    return strXml;
}

// A plain layered window of a size, shown from a 32-bit picture by UpdateLayeredWindow(Indirect);
// its WM_PAINT hands over the part that was invalidated, as the popup's paint does.
HDC g_hReferenceDC = nullptr;
POINT g_ptReferenceDest = { 0, 0 };

LRESULT CALLBACK LayeredReferenceProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_ERASEBKGND)
        return TRUE;
    if (uMsg != WM_PAINT)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    PAINTSTRUCT ps;
    ::BeginPaint(hWnd, &ps);
    RECT rcClient;
    ::GetClientRect(hWnd, &rcClient);
    SIZE size = { rcClient.right, rcClient.bottom };
    POINT ptSource = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    const RECT rcDirty = ps.rcPaint;
    UPDATELAYEREDWINDOWINFO info { sizeof(info), nullptr, &g_ptReferenceDest, &size, g_hReferenceDC, &ptSource, 0,
        &blend, ULW_ALPHA, &rcDirty };
    ::UpdateLayeredWindowIndirect(hWnd, &info);
    ::EndPaint(hWnd, &ps);
    return 0;
}

HWND CreateLayeredReference(const CRect& rc)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = &LayeredReferenceProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"bench_reference_layered";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, rc.left,
        rc.top, rc.Width(), rc.Height(), nullptr, nullptr, wc.hInstance, nullptr);
}

HWND CreatePlainWindow(const CRect& rc)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"bench_reference_plain";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, rc.left, rc.top,
        rc.Width(), rc.Height(), nullptr, nullptr, wc.hInstance, nullptr);
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_popup_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_popup_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!WriteButtonPng(strFolder + L"btn4.png"))
        return 1;

    DuiXmlDoc xmlDoc;
    const std::wstring strXml = PopupXml();
    if (!xmlDoc.load(strXml.c_str(), pugi::parse_default))
        return 1;
    CDlgPopup* pPopup = new CDlgPopup;
    pPopup->Load(xmlDoc.child(L"popup"), TRUE);
    const CRect rcPopup(40, 40, 40 + kColumns * kPitchX + 4, 40 + kRows * kPitchY + 4);
    if (!pPopup->Create(nullptr, rcPopup, 0))
        return 1;
    HWND hWnd = pPopup->GetSafeHwnd();
    ::ShowWindow(hWnd, SW_SHOWNA);
    ::UpdateWindow(hWnd);
    BenchPump();

    // The pointer rests over the popup, so that its mouse tracking stays on; the moves
    // themselves are sent, each to a client point.
    CControlBase* pButton = pPopup->GetControlByName(L"b104");
    if (!pButton)
        return 1;
    const CRect rcButton = pButton->GetRect();
    const CPoint ptOn = rcButton.CenterPoint();
    const CPoint ptOff(rcButton.right + 1, ptOn.y);   // the gap between two buttons
    ::SetCursorPos(rcPopup.left + ptOff.x, rcPopup.top + ptOff.y);
    BenchPump();
    bool bOn = false;
    const auto moveOnce = [&] {
        bOn = !bOn;
        const CPoint pt = bOn ? ptOn : ptOff;
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        ::UpdateWindow(hWnd);
        ::GdiFlush();
    };
    for (int i = 0; i < 4; ++i)
        moveOnce();
    if (pPopup->GetHoverControl() != (bOn ? pButton : nullptr))
        std::printf("warning: the hover does not follow the moves\n");

    // The base's canvas: a 32-bit picture of the popup's size.
    CRect rcClient;
    ::GetClientRect(hWnd, &rcClient);
    HDC hScreenDC = ::GetDC(nullptr);
    HDC hMemDC = ::CreateCompatibleDC(hScreenDC);
    HBITMAP hBitmap = CreateDibSection32(rcClient);
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    CDC* pMemDC = CDC::FromHandle(hMemDC);
    // The face as the move draws it: from the faces the button keeps, in its current state.
    const auto drawFace = [&] { pButton->Draw(*pMemDC, rcButton); };
    drawFace();

    // (1) The face plus one BitBlt of its rectangle to a plain window.
    HWND hPlain = CreatePlainWindow(CRect(CPoint(rcPopup.right + 20, rcPopup.top), rcClient.Size()));
    HDC hPlainDC = ::GetDC(hPlain);
    BenchPump();
    // Under Wine a drawing on a window reaches the X server when the window's surface is
    // flushed; a one-pixel invalidation, validated at once, delivers what waits, as a paint's
    // end would.
    const RECT rcCorner = { 0, 0, 1, 1 };
    const auto deliver = [&] {
        ::InvalidateRect(hPlain, &rcCorner, FALSE);
        ::ValidateRect(hPlain, &rcCorner);
    };
    const BenchPair blit = BenchFastestAlternating(kRounds,
        [&] {
            drawFace();
            ::BitBlt(hPlainDC, rcButton.left, rcButton.top, rcButton.Width(), rcButton.Height(), hMemDC, rcButton.left,
                rcButton.top, SRCCOPY);
            ::GdiFlush();
            deliver();
        },
        moveOnce);

    // (2) Like for like: the face plus the layered presentation of its rectangle.
    HWND hLayered = CreateLayeredReference(CRect(CPoint(rcPopup.right + 20, rcPopup.top), rcClient.Size()));
    POINT ptDest = { rcPopup.right + 20, rcPopup.top };
    SIZE size = { rcClient.Width(), rcClient.Height() };
    POINT ptSource = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ::UpdateLayeredWindow(hLayered, hScreenDC, &ptDest, &size, hMemDC, &ptSource, 0, &blend, ULW_ALPHA);
    BenchPump();
    const RECT rcDirty = rcButton;
    UPDATELAYEREDWINDOWINFO info { sizeof(info), hScreenDC, &ptDest, &size, hMemDC, &ptSource, 0, &blend, ULW_ALPHA,
        &rcDirty };
    const BenchPair layered = BenchFastestAlternating(kRounds,
        [&] {
            drawFace();
            ::UpdateLayeredWindowIndirect(hLayered, &info);
            ::GdiFlush();
        },
        moveOnce);

    // (3) The same road on the base's side: the rectangle invalidated, the plain layered
    // window's WM_PAINT presents it.
    g_hReferenceDC = hMemDC;
    g_ptReferenceDest = ptDest;
    const BenchPair road = BenchFastestAlternating(kRounds,
        [&] {
            drawFace();
            ::InvalidateRect(hLayered, &rcDirty, FALSE);
            ::UpdateWindow(hLayered);
            ::GdiFlush();
        },
        moveOnce);

    // Every control stale (a first show, a new skin or colour, ResetControlState): the whole
    // picture composed and shown, against what it is made of: every button's face as the
    // move draws it, and one presentation of the whole picture through the plain layered
    // window. Every face is drawn anew here, so fewer rounds are enough.
    const std::vector<CControlBase*> buttons = pPopup->GetControls();
    const BenchPair whole = BenchFastestAlternating(kWholeRounds,
        [&] {
            for (CControlBase* pControl : buttons)
                pControl->Draw(*pMemDC, pControl->GetRect());
            ::UpdateLayeredWindow(hLayered, hScreenDC, &ptDest, &size, hMemDC, &ptSource, 0, &blend, ULW_ALPHA);
            ::GdiFlush();
        },
        [&] {
            pPopup->ResetControlState();
            ::UpdateWindow(hWnd);
            ::GdiFlush();
        });
    const double dWhole = whole.dSubject;

    std::printf("popup %dx%d, %d image buttons, fastest of %d rounds\n", rcClient.Width(), rcClient.Height(),
        kColumns * kRows, kRounds);
    std::printf("one button's face plus one blit of its rectangle: %7.3f ms\n", blit.dBase * 1000);
    std::printf("mouse move changing that button's hover:          %7.3f ms  ratio %.2f (target <= 1.5)\n",
        blit.dSubject * 1000, blit.dSubject / blit.dBase);
    std::printf("like for like, the base presenting its rectangle through a plain layered window (%.3f ms):"
                " move %.3f ms, ratio %.2f\n",
        layered.dBase * 1000, layered.dSubject * 1000, layered.dSubject / layered.dBase);
    std::printf("  and through the plain layered window's WM_PAINT (%.3f ms): move %.3f ms, ratio %.2f\n",
        road.dBase * 1000, road.dSubject * 1000, road.dSubject / road.dBase);
    std::printf("whole picture composed and shown (every control stale, fastest of %d): %7.3f ms  ratio %.2f to"
                " the move\n",
        kWholeRounds, dWhole * 1000, dWhole / blit.dSubject);
    std::printf("  like for like, its %zu faces as the move draws them plus one presentation of the whole picture"
                " (%.3f ms): ratio %.2f (target <= 3)\n",
        buttons.size(), whole.dBase * 1000, dWhole / whole.dBase);

    ::SelectObject(hMemDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemDC);
    ::ReleaseDC(hPlain, hPlainDC);
    ::ReleaseDC(nullptr, hScreenDC);
    ::DestroyWindow(hPlain);
    ::DestroyWindow(hLayered);
    ::DestroyWindow(hWnd);   // the popup deletes itself with its window
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
