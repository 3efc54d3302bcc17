#pragma once
#include <algorithm>

// The one step that places the rows of the list and the grid: a row's top worked out in 64
// bits from its index, so that neither a large row count nor a large row height wraps round,
// and clamped only where a rectangle is built.
namespace RowGeometry
{
inline long long RowTop(int nRow, int nRowHeight)
{
    return static_cast<long long>(nRow) * nRowHeight;
}

// A coordinate held where a rectangle can take it: exact as long as it fits, else far outside
// any window with room left for the window offsets added to it.
inline int ClampCoordinate(long long nValue)
{
    const long long nLimit = 0x7F000000;
    return static_cast<int>(std::max(-nLimit, std::min(nLimit, nValue)));
}
}
