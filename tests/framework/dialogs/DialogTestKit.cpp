/*
 * Sets up a test package and a DuiSystem over it, then drives dialogs in tests: it pumps messages,
 * moves the real cursor, sends clicks, drags, wheel turns and keys, and reads painted or on-screen
 * pixels back. StartFramework releases any earlier system, writes resource.xml into a scratch
 * folder, builds the DuiSystem, then writes the pictures that resource.xml names. Each input
 * helper pumps afterwards, so the dialog has handled the input before the test checks anything.
 * Canvas owns a top-down 32-bit DIB selected into a memory DC; PaintDialog paints a dialog into
 * one, and CaptureWindow copies the screen into one.
 */
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CDialogTemplate.h"
#include "platform/CWnd.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace DialogTestKit
{

namespace {

// Log settings and four images keyed by name, each with a path under dlgtest_pkg.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\dlg.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"cfg\" name=\"logFileSize\" value=\"100000\"/>\n"
    "  <res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\n"
    "  <res type=\"img\" name=\"IDB_RED\" file=\"dlgtest_pkg\\red40x20.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_FRAME\" file=\"dlgtest_pkg\\frame30.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_BACK\" file=\"dlgtest_pkg\\back.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_TILE\" file=\"dlgtest_pkg\\tile30.png\"/>\n"
    "</root>\n";

} // namespace

std::wstring PackageFolder()
{
    return TestFiles::ProgramFolder() + L"dlgtest_pkg\\";
}

DuiSystem* StartFramework()
{
    // Releasing first means each suite starts with no system, even if an earlier suite never
    // called StopFramework.
    DuiSystem::Release();
    const std::wstring strFolder = TestFiles::MakeScratchFolder(L"dlgtest_pkg");
    TestFiles::WriteFile(strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    // An empty template under id 102, the same id the DuiSystem constructor below is given.
    CDialogTemplate::Register(102, CDialogTemplate());
    DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
    // A red 40 x 20 picture, a 30 x 30 frame (3-pixel blue border, clear inside), a tile with
    // a black top-left pixel, and a background: green with a blue right part.
    WriteSolidPng(L"red40x20.png", 40, 20, 0xFFFF0000);
    // For example, x = 2 is blue border, and x = 3, y = 5 is clear with alpha 0; x = 27 to 29 make
    // the three-pixel right border.
    WritePng(L"frame30.png", 30, 30, [](int x, int y) {
        return (x < 3 || y < 3 || x >= 27 || y >= 27) ? 0xFF0000FFu : 0x00000000u;
    });
    WritePng(L"tile30.png", 30, 30, [](int x, int y) { return (x == 0 && y == 0) ? 0xFF000000u : 0xFFFF0000u; });
    // Columns 0 to 349 are green and columns 350 to 499 are blue.
    WritePng(L"back.png", 500, 300, [](int x, int) { return x < 350 ? 0xFF00FF00u : 0xFF0000FFu; });
    return pSystem;
}

void StopFramework()
{
    DuiSystem::Release();
}

void WritePng(const std::wstring& strName, int nWidth, int nHeight, const TestImages::PixelFunction& fnPixel)
{
    // On failure, ASSERT_TRUE returns only from this helper; the calling test goes on.
    ASSERT_TRUE(TestImages::WritePng(PackageFolder() + strName, nWidth, nHeight, fnPixel))
        << "GDI+ did not write the picture";
}

void WriteSolidPng(const std::wstring& strName, int nWidth, int nHeight, Gdiplus::ARGB argb)
{
    ASSERT_TRUE(TestImages::WriteSolidPng(PackageFolder() + strName, nWidth, nHeight, argb))
        << "GDI+ did not write the picture";
}

void Pump(DWORD dwMilliseconds)
{
    // The predicate is never true, so this always waits the whole time and returns false.
    PumpUntil([] { return false; }, dwMilliseconds);
}

bool PumpUntil(const std::function<bool()>& fnDone, DWORD dwTimeout)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Each message goes first through the pretranslate chain of its top-level window, and
            // it is dispatched only if that chain does not take it.
            HWND hTop = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
            if (!CWnd::WalkPreTranslateTree(hTop, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (fnDone())
            return true;
        // Unsigned subtraction keeps this right when GetTickCount wraps. The check comes after
        // fnDone, so a condition met at the deadline still returns true.
        if (::GetTickCount() - dwStart >= dwTimeout)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void MoveTo(HWND hWnd, CPoint ptClient)
{
    CPoint pt = ptClient;
    ::ClientToScreen(hWnd, &pt);
    ::SetCursorPos(pt.x, pt.y);
    // The pause lets the mouse move caused by SetCursorPos be delivered.
    Pump(60);
}

void Click(HWND hWnd, CPoint ptClient)
{
    MoveTo(hWnd, ptClient);
    TestInput::Button(MOUSEEVENTF_LEFTDOWN);
    Pump(60);
    TestInput::Button(MOUSEEVENTF_LEFTUP);
    Pump(60);
}

void ClickAt(HWND hWnd, CPoint ptClient)
{
    // Apart from the last click by more than the double-click time, so it is a click.
    Pump(::GetDoubleClickTime() + 50);
    Click(hWnd, ptClient);
    Pump(80);
}

void Drag(HWND hWnd, CPoint ptFrom, CPoint ptTo)
{
    // As in ClickAt, waiting longer than the double-click time keeps the press from pairing with
    // an earlier click.
    Pump(::GetDoubleClickTime() + 50);
    MoveTo(hWnd, ptFrom);
    TestInput::Button(MOUSEEVENTF_LEFTDOWN);
    Pump(80);
    // Four equal steps; from (0,0) to (100,40) the cursor visits (25,10), (50,20), (75,30) and
    // (100,40). Integer division truncates.
    for (int i = 1; i <= 4; ++i)
        MoveTo(hWnd, CPoint(ptFrom.x + (ptTo.x - ptFrom.x) * i / 4, ptFrom.y + (ptTo.y - ptFrom.y) * i / 4));
    TestInput::Button(MOUSEEVENTF_LEFTUP);
    Pump(80);
}

void Wheel(int nDelta)
{
    TestInput::Wheel(nDelta);
    Pump(80);
}

void PressKeys(const std::vector<WORD>& keys)
{
    TestInput::PressKeys(keys);
    Pump(80);
}

Canvas::Canvas(int nWidth, int nHeight, COLORREF crFill)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the DIB top-down, so row 0 is the top row.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hScreen = ::GetDC(nullptr);
    m_hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_hDC = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(nullptr, hScreen);
    // The old bitmap is kept so it can be selected back before the DC and bitmap are deleted.
    m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    RECT rc { 0, 0, nWidth, nHeight };
    HBRUSH hBrush = ::CreateSolidBrush(crFill);
    ::FillRect(m_hDC, &rc, hBrush);
    ::DeleteObject(hBrush);
}

Canvas::~Canvas()
{
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteDC(m_hDC);
    ::DeleteObject(m_hBitmap);
}

COLORREF Canvas::Pixel(int x, int y) const
{
    ::GdiFlush();
    // GdiFlush runs first so that pending drawing is in the bits before they are read.
    return ::GetPixel(m_hDC, x, y);
}

void Canvas::CopyScreen(POINT ptScreen)
{
    HDC hScreen = ::GetDC(nullptr);
    ::BitBlt(m_hDC, 0, 0, m_nWidth, m_nHeight, hScreen, ptScreen.x, ptScreen.y, SRCCOPY);
    ::ReleaseDC(nullptr, hScreen);
}

bool Canvas::SaveScreenshot(const std::wstring& strFile) const
{
    // GDI+ reads the bitmap while no DC holds it.
    ::SelectObject(m_hDC, m_hOld);
    const bool bSaved = TestImages::SaveScreenshot(m_hBitmap, strFile);
    ::SelectObject(m_hDC, m_hBitmap);
    EXPECT_TRUE(bSaved) << "the picture " << std::string(strFile.begin(), strFile.end()) << " was not saved";
    return bSaved;
}

std::unique_ptr<Canvas> PaintDialog(CDlgBase* pDialog, COLORREF crBack, int nMargin)
{
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    // The canvas is larger by nMargin on every side; for example, a 300 x 200 client with a margin
    // of 5 gives 310 x 210.
    auto pCanvas = std::make_unique<Canvas>(rcClient.Width() + 2 * nMargin, rcClient.Height() + 2 * nMargin, crBack);
    POINT ptOld {};
    ::SetViewportOrgEx(pCanvas->GetDC(), nMargin, nMargin, &ptOld);
    pDialog->PaintUpdateRect(*CDC::FromHandle(pCanvas->GetDC()), rcClient);
    ::SetViewportOrgEx(pCanvas->GetDC(), ptOld.x, ptOld.y, nullptr);
    return pCanvas;
}

std::unique_ptr<Canvas> CaptureWindow(HWND hWnd)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    // Wherever the copy writes nothing, the canvas stays magenta.
    auto pCanvas = std::make_unique<Canvas>(rc.Width(), rc.Height(), RGB(255, 0, 255));
    pCanvas->CopyScreen(rc.TopLeft());
    return pCanvas;
}

bool PumpUntilPictureSettled(HWND hWnd, DWORD dwTimeout)
{
    TestImages::ScreenAreaWatch watch(hWnd);
    // Returns true once the watch reports settled, and false on timeout.
    return PumpUntil([&watch] { return watch.Settled(); }, dwTimeout);
}

bool Near(COLORREF crActual, COLORREF crExpected, int nTolerance)
{
    // Each channel must be within the tolerance; RGB(250,0,5) is near RGB(255,0,0) with a
    // tolerance of 5. The BYTE values promote to int, so negative differences are fine.
    return std::abs(GetRValue(crActual) - GetRValue(crExpected)) <= nTolerance
        && std::abs(GetGValue(crActual) - GetGValue(crExpected)) <= nTolerance
        && std::abs(GetBValue(crActual) - GetBValue(crExpected)) <= nTolerance;
}

std::string Describe(COLORREF cr)
{
    // 40 chars is enough, since the longest text, "RGB(255, 255, 255)", is 18.
    char szText[40];
    std::snprintf(szText, sizeof(szText), "RGB(%d, %d, %d)", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return szText;
}
}
