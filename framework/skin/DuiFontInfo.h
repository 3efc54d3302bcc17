#pragma once
#include "platform/CStringT.h"

// One "font" entry of the skin package.
struct DuiFontInfo
{
    CString strName;
    CString strFont;       // face name
    int nFontWidth { 0 };  // size in pixels, after DPI scaling
    int nFontStyle { 0 };  // 1 bold, 2 italic, 4 underline, 8 strikeout
    CString strOS;         // operating-system condition
};
