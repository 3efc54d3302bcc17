// The base the program's start-up is measured against: a process of our own that starts
// GDI+, opens one window and paints it with GDI+, and nothing else (no framework, no C++
// runtime DLL). The start-up bench starts it as it starts the program and measures it the
// same way: time to the first paint, peak working set then. WM_CLOSE ends it.
#include "platform/Win32.h"
#include <gdiplus.h>

namespace {

LRESULT CALLBACK PlainProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        {
            Gdiplus::Graphics graphics(hDC);
            Gdiplus::SolidBrush back(Gdiplus::Color(255, 21, 25, 30));
            graphics.FillRectangle(&back, 0, 0, 400, 260);
            Gdiplus::FontFamily family(L"Tahoma");
            Gdiplus::Font font(&family, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
            Gdiplus::SolidBrush text(Gdiplus::Color(255, 216, 222, 228));
            graphics.DrawString(L"plain GDI+ window", -1, &font, Gdiplus::PointF(20, 20), &text);
        }
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    if (nMessage == WM_CLOSE) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return 1;
    WNDCLASSW wc {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"BenchPlainGdiplusWindow";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"plain", WS_POPUP | WS_VISIBLE, 100, 100, 400, 260, nullptr,
        nullptr, hInstance, nullptr);
    MSG msg;
    while (hWnd && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
