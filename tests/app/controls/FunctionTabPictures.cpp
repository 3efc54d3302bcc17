/*
 * Draws the three tab pictures pixel by pixel, each callback giving WritePng the colour of one
 * position, either opaque or fully transparent.
 */
#include "FunctionTabPictures.h"
#include "DialogTestKit.h"

namespace FunctionTabPictures
{

void Write()
{
    using DialogTestKit::WritePng;
    WritePng(L"tab_edit.png", 261, 24, [](int x, int y) -> Gdiplus::ARGB {
        // Faces are 87 wide, so x / 87 picks one: x = 200 gives 2, the selected face, whose rows
        // 22 and 23 form the accent line.
        const int f = x / 87;
        if (f == 2)
            return y >= 22 ? 0xFF0C8BCFu : 0xFF2B3138u;
        return f == 1 ? 0xFF262D35u : 0xFF1E242Bu;
    });
    WritePng(L"tab_close.png", 48, 12, [](int x, int y) -> Gdiplus::ARGB {
        const int cx = x % 12;
        return (cx >= 2 && cx <= 9 && y >= 2 && y <= 9 && (cx == y || cx == 11 - y)) ? 0xFFD8DEE4u : 0x00000000u;
    });
    WritePng(L"tab_add.png", 76, 19, [](int x, int y) -> Gdiplus::ARGB {
        const int cx = x % 19;
        return ((cx == 9 && y >= 4 && y <= 14) || (y == 9 && cx >= 4 && cx <= 14)) ? 0xFFD8DEE4u : 0x00000000u;
    });
}

} // namespace FunctionTabPictures
