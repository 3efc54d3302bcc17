// The program's own pictures as the program loads them: icon 128 in every size the shell
// asks for, and the nineteen drag cursors at 256 x 256 with the hot spot at the arrow's tip.
#include "platform/Win32.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

struct IconFacts
{
    bool bLoaded { false };
    SIZE size { 0, 0 };
    POINT ptHotSpot { -1, -1 };
    bool bHasAlpha { false };
};

// Loads the resource at the size, then reads the picture back the way Windows holds it.
IconFacts Inspect(UINT nResource, UINT nType, int nSize)
{
    IconFacts facts;
    HANDLE hImage = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nResource), nType, nSize, nSize, 0);
    if (!hImage)
        return facts;
    facts.bLoaded = true;
    ICONINFO info {};
    if (::GetIconInfo(static_cast<HICON>(hImage), &info)) {
        facts.ptHotSpot = { static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot) };
        BITMAP bitmap {};
        if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
            facts.size = { bitmap.bmWidth, bitmap.bmHeight };
            // Any pixel with partial alpha shows the picture kept its soft edges.
            BITMAPINFO bmi {};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = bitmap.bmWidth;
            bmi.bmiHeader.biHeight = -bitmap.bmHeight;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            std::vector<DWORD> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
            HDC hDC = ::GetDC(nullptr);
            ::GetDIBits(hDC, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &bmi, DIB_RGB_COLORS);
            ::ReleaseDC(nullptr, hDC);
            for (DWORD dwPixel : pixels) {
                const DWORD dwAlpha = dwPixel >> 24;
                if (dwAlpha > 0 && dwAlpha < 255) {
                    facts.bHasAlpha = true;
                    break;
                }
            }
        }
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
    }
    if (nType == IMAGE_CURSOR)
        ::DestroyCursor(static_cast<HCURSOR>(hImage));
    else
        ::DestroyIcon(static_cast<HICON>(hImage));
    return facts;
}

} // namespace

TEST(ProgramArt, DragCursorsLoadAtFullSizeWithTheHotSpotAtTheArrowTip)
{
    for (UINT nCursor = 142; nCursor <= 160; ++nCursor) {
        const IconFacts facts = Inspect(nCursor, IMAGE_CURSOR, 256);
        ASSERT_TRUE(facts.bLoaded) << "cursor " << nCursor;
        EXPECT_EQ(facts.size.cx, 256) << "cursor " << nCursor;
        EXPECT_EQ(facts.size.cy, 256) << "cursor " << nCursor;
        EXPECT_EQ(facts.ptHotSpot.x, 3) << "cursor " << nCursor;
        EXPECT_EQ(facts.ptHotSpot.y, 3) << "cursor " << nCursor;
        EXPECT_TRUE(facts.bHasAlpha) << "cursor " << nCursor;
    }
}

TEST(ProgramArt, ProgramIconHasEverySizeTheShellAsksFor)
{
    for (int nSize : { 16, 24, 32, 48, 256 }) {
        const IconFacts facts = Inspect(128, IMAGE_ICON, nSize);
        ASSERT_TRUE(facts.bLoaded) << nSize;
        EXPECT_EQ(facts.size.cx, nSize) << "a picture of its own, not a scaled one";
        EXPECT_EQ(facts.size.cy, nSize);
        EXPECT_TRUE(facts.bHasAlpha) << nSize;
    }
}
