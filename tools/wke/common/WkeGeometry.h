// A rectangle of the library's (a caret) within a view of the size given: its far edges are then
// sums no caller can overflow, whatever a renderer or a library said.
#pragma once

#include "../wke.h"

#include <algorithm>

inline wkeRect ClampToView(const wkeRect& rect, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    wkeRect clamped {};
    clamped.x = std::min(std::max(rect.x, 0), width);
    clamped.y = std::min(std::max(rect.y, 0), height);
    clamped.w = std::min(std::max(rect.w, 0), width - clamped.x);
    clamped.h = std::min(std::max(rect.h, 0), height - clamped.y);
    return clamped;
}
