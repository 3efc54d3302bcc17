/*
 * Holds the process-wide DPI of the framework and scales pixel values by it. Call DuiInitDpi
 * before any scaling; until then both axes stay at 96, where scaling leaves values unchanged.
 */
#include "framework/drawing/DuiDpi.h"
#include "platform/Win32.h"

namespace {

int g_nDpiX = 96;
int g_nDpiY = 96;

} // namespace

void DuiSetProcessDpiAware()
{
    typedef BOOL(WINAPI * SetProcessDPIAwareFn)();
    // GetModuleHandleW does not load the module, so nothing is asked of the system unless user32
    // is already in the process.
    HMODULE hUser = ::GetModuleHandleW(L"user32.dll");
    if (!hUser)
        return;
    // The function is looked up at run time; where user32 does not export it, the call does
    // nothing.
    auto pfn = reinterpret_cast<SetProcessDPIAwareFn>(::GetProcAddress(hUser, "SetProcessDPIAware"));
    if (pfn)
        pfn();
}

void DuiInitDpi(int nForceX, int nForceY)
{
    // The screen's own DC, which the system keeps: a display DC made for the question
    // costs a walk over the display devices.
    HDC hDC = ::GetDC(nullptr);
    if (hDC) {
        const int nX = ::GetDeviceCaps(hDC, LOGPIXELSX);
        const int nY = ::GetDeviceCaps(hDC, LOGPIXELSY);
        // A zero from the device keeps the earlier value, so a failed query never leaves a zero
        // divisor-side DPI.
        if (nX > 0)
            g_nDpiX = nX;
        if (nY > 0)
            g_nDpiY = nY;
        ::ReleaseDC(nullptr, hDC);
    }
    // Forced values take precedence over what the screen reports; zero or less means not forced.
    if (nForceX > 0)
        g_nDpiX = nForceX;
    if (nForceY > 0)
        g_nDpiY = nForceY;
}

void DuiGetDpi(int& nDpiX, int& nDpiY)
{
    nDpiX = g_nDpiX;
    nDpiY = g_nDpiY;
}

void DuiDpiScale(int& nValue)
{
    // Only the horizontal DPI is used. MulDiv rounds to the nearest value: 7 at 120 DPI gives
    // 8.75, stored as 9.
    nValue = ::MulDiv(nValue, g_nDpiX, 96);
}

void DuiDpiScaleSize(int& nWidth, int& nHeight)
{
    nWidth = ::MulDiv(nWidth, g_nDpiX, 96);
    nHeight = ::MulDiv(nHeight, g_nDpiY, 96);
}
