#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/DuiPositionItem.h"
#include "platform/Win32.h"

// A parsed position string: up to four items, in the order left, top, right, bottom (or x, y).
struct DuiPosition
{
    int nCount { 0 };
    DuiPositionItem items[4];
};

// Reads up to four comma-separated items; a missing or non-numeric number reads as 0.
DUIKIT_API void ParsePosition(LPCTSTR lpszPos, DuiPosition& pos);

// Places one item between the two coordinates of the reference extent.
DUIKIT_API int EvaluatePositionItem(const DuiPositionItem& item, int nMin, int nMax);
