/*
 * Implements the shared window-bench helpers: file writing, text conversion, a hover rule added to
 * a page, PNG saving through GDI+, message pumping and the plain blit window. BenchPlainBlitPaint
 * fills a BenchBlitSource with its memory bitmap and passes it to BenchCreateBlitWindow.
 * BlitWndProc reads that source back from the window's user data on each WM_PAINT. The source must
 * therefore outlive the window, which BenchPlainBlitPaint ensures by destroying the window before
 * freeing its GDI objects.
 */
#include "BenchHarness.h"
#include <gdiplus.h>
#include <cstdio>
#include <cwchar>
#include <vector>

bool BenchWriteText(const std::wstring& strPath, const std::string& strText)
{
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    const BOOL bOk = ::WriteFile(hFile, strText.data(), static_cast<DWORD>(strText.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
    // Success needs the call to succeed and every byte to be written; a short write returns false.
    return bOk && dwWritten == strText.size();
}

std::string BenchUtf8(const std::wstring& strText)
{
    // The first call, with no buffer, only measures the UTF-8 length, and the second fills a
    // string of that size. Empty input or a failed conversion yields an empty string.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0,
        nullptr, nullptr);
    std::string strOut(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], n, nullptr,
            nullptr);
    return strOut;
}

std::wstring BenchWide(const std::string& strText)
{
    return std::wstring(strText.begin(), strText.end());
}

std::string BenchWithHover(const std::string& strPage, const char* pszSelector)
{
    const size_t at = strPage.find("</head>");
    if (at == std::string::npos)
        return strPage;
    char szRule[96];
    std::snprintf(szRule, sizeof szRule, "<style>%s{background:#%06x}</style>", pszSelector,
        static_cast<unsigned>(kBenchHoverRgb));
    return strPage.substr(0, at) + szRule + strPage.substr(at);
}

bool BenchSavePng(Gdiplus::Bitmap& bitmap, const std::wstring& strPath)
{
    UINT nCount = 0, nSize = 0;
    // The encoder list is one block of nSize bytes: the ImageCodecInfo array followed by the
    // strings its entries point to. That is why it is read through a byte buffer.
    Gdiplus::GetImageEncodersSize(&nCount, &nSize);
    std::vector<BYTE> buffer(nSize);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(nCount, nSize, pCodecs);
    for (UINT i = 0; i < nCount; ++i) {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0)
            return bitmap.Save(strPath.c_str(), &pCodecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

bool BenchWriteCellPng(const std::wstring& strPath, int nWidth, int nHeight)
{
    Gdiplus::Bitmap bitmap(nWidth, nHeight, PixelFormat32bppARGB);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            bitmap.SetPixel(x, y, Gdiplus::Color(static_cast<BYTE>(128 + x), 200, static_cast<BYTE>(6 * y), 40));
    }
    return BenchSavePng(bitmap, strPath);
}

void BenchPump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

namespace {

LRESULT CALLBACK BlitWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries the create parameters, so the source is stored
    // before any paint can need it.
    if (uMsg == WM_NCCREATE) {
        const auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    // Reporting the erase as done skips the background fill, so each paint costs only the copy.
    if (uMsg == WM_ERASEBKGND)
        return TRUE;
    if (uMsg != WM_PAINT)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    const auto* pSource = reinterpret_cast<const BenchBlitSource*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(hWnd, &ps);
    const RECT& rc = ps.rcPaint;
    if (pSource)
        ::BitBlt(hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pSource->hDC,
            pSource->ptSource.x + rc.left, pSource->ptSource.y + rc.top, SRCCOPY);
    ::EndPaint(hWnd, &ps);
    return 0;
}

} // namespace

HWND BenchCreateBlitWindow(const RECT& rc, const BenchBlitSource* pSource)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = &BlitWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"bench_reference_paint";
    ::RegisterClassW(&wc);   // fails harmlessly once the class is there
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
        rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, const_cast<BenchBlitSource*>(pSource));
}

double BenchPlainBlitPaint(const RECT& rc, int nRounds)
{
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemDC = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, nWidth, nHeight);
    // The previous bitmap is kept so that it can be selected back before the new one is deleted.
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    BenchBlitSource source;
    source.hDC = hMemDC;
    HWND hReference = BenchCreateBlitWindow(rc, &source);
    BenchPump();
    // RDW_UPDATENOW paints inside the round and GdiFlush drains queued GDI work, so each timing
    // covers the finished copy.
    const double dPlain = BenchFastest(nRounds, [&] {
        ::RedrawWindow(hReference, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::GdiFlush();
    });
    ::DestroyWindow(hReference);
    ::SelectObject(hMemDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemDC);
    ::ReleaseDC(nullptr, hScreen);
    return dPlain;
}
