// Start-up placeholder of the client: opens the main window and ends when it is closed.
// The application object replaces it as the start-up sequence lands.
#include "platform/Win32.h"

namespace {

// The class name links the registration to the window creation below; the title is both the
// caption and the text painted in the window.
const wchar_t kWindowClass[] = L"KestravaMainWindow";
const wchar_t kTitle[] = L"Kestrava";

LRESULT CALLBACK MainWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Fills the whole client area white and centres the title on one line; BeginPaint and EndPaint
    // validate the area so the paint message is not sent again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkMode(hdc, TRANSPARENT);
        ::DrawTextW(hdc, kTitle, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    // Posting the quit message is what ends the message loop in wWinMain.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow)
{
    // Brace initialisation sets the size member and leaves every other field zero.
    WNDCLASSEXW wc { sizeof(wc) };
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&wc))
        return 1;

    HWND hWnd = ::CreateWindowExW(0, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW,
        CW_USEDEFAULT, CW_USEDEFAULT, 640, 400, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 1;
    ::ShowWindow(hWnd, nCmdShow);
    ::UpdateWindow(hWnd);

    MSG msg;
    // GetMessageW returns zero on the quit message and -1 on error, and both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // After the quit message, wParam holds the zero passed to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}
