/*
 * Supplies what the tree tests share. WriteTreeImages paints two glyph strips, pixel by pixel,
 * into the dialog test package, and TreeDialogXml wraps attributes and child XML in a dialog
 * holding one tree. FindTree then fetches that tree by its name.
 */
#include "TreeTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/windows/CDlgBase.h"
#include <cstdlib>

namespace TreeTestKit
{

void WriteTreeImages()
{
    // Toggle frames: 0, 1 a plus (closed), 3, 4 a minus (open); the hover frames are lighter.
    DialogTestKit::WritePng(L"toggle6.png", 6 * kToggle, kToggle, [](int x, int y) -> Gdiplus::ARGB {
        // Each frame has a horizontal bar on row 7; only the closed frames below 3 add the
        // vertical stem, so they show a plus and the open ones a minus.
        const int nFrame = x / kToggle, cx = x % kToggle;
        const bool bHover = nFrame == 1 || nFrame == 4;
        const bool bOpen = nFrame >= 3;
        const bool bBar = y == 7 && cx >= 3 && cx <= 12;
        const bool bStem = !bOpen && cx == 7 && y >= 3 && y <= 12;
        if (bBar || bStem)
            return bHover ? 0xFFF2C94Cu : 0xFFA3AEB2u;
        return 0x00000000u;
    });
    // Collapse frames: 0, 1 an arrow right (closed), 4, 5 an arrow down (open).
    DialogTestKit::WritePng(L"collapse8.png", 8 * 12, 12, [](int x, int y) -> Gdiplus::ARGB {
        const int nFrame = x / 12, cx = x % 12;
        const bool bOpen = nFrame >= 4;
        // A closed frame draws a right-pointing triangle whose column cx covers the rows within
        // 8-cx of row 6; an open frame mirrors this into a downward triangle. Odd frames take the
        // lighter colour.
        const bool bOn = bOpen ? (y >= 3 && y <= 8 && std::abs(cx - 6) <= 8 - y) : (cx >= 3 && cx <= 8 && std::abs(y - 6) <= 8 - cx);
        return bOn ? ((nFrame % 2) ? 0xFFF2C94Cu : 0xFF8FA3B0u) : 0x00000000u;
    });
}

std::wstring TreeDialogXml(const std::wstring& strAttributes, const std::wstring& strBody)
{
    // Tree position 10,10 to 410,310 gives the 400 x 300 place, and scroll-width 8 leaves rows 392
    // wide; strAttributes goes inside the tag, so it must be attribute text.
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           L"<dlg width=\"440\" height=\"340\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
           L"<treectrl name=\"tree\" pos=\"10,10,410,310\" scroll-width=\"8\" font=\"\" fontwidth=\"12\" "
        + strAttributes + L">" + strBody + L"</treectrl></body></dlg>";
}

CDuiTreeCtrl* FindTree(CDlgBase* pDialog)
{
    // The result is null when no control named "tree" exists or when that control is not a tree.
    return dynamic_cast<CDuiTreeCtrl*>(pDialog->GetControl(CString(L"tree")));
}
}
