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

// How far the rows have passed the top of the view at a scroll position: the part of the
// content that does not fit, shared out over the scroll range. Negative when the content is
// shorter than the view (the caller then rests at the top). Worked out in 64 bits and long
// double: a tall list's content is past what an int or a double's product of two ints holds.
inline long long ScrollOffset(long long nContent, long long nView, int nPosition, int nRange)
{
    if (nRange < 1)
        return 0;
    return static_cast<long long>(static_cast<long double>(nContent - nView) * nPosition / nRange);
}

// Which way a scroll position is rounded when no position gives the offset exactly: towards
// the edge of the row brought into view, so that the row ends up whole in the view.
enum class Towards
{
    RowTop,      // a row brought in from above: the offset at or before nOffset
    RowBottom,   // a row brought in from below: the offset at or past nOffset
};

// The scroll position whose offset (above) lies nearest nOffset on the side given, the
// content passing the view by nPass pixels over a range of nRange.
inline int ScrollPosition(long long nOffset, long long nPass, int nRange, Towards towards)
{
    if (nPass <= 0 || nRange < 1)
        return 0;
    const long double fPosition = static_cast<long double>(nOffset) * nRange / nPass;
    long long nPosition = std::max(0LL, std::min<long long>(static_cast<long long>(fPosition), nRange));
    // The product above is rounded: the offset the position gives decides the last step.
    if (towards == Towards::RowBottom) {
        while (nPosition < nRange && ScrollOffset(nPass, 0, static_cast<int>(nPosition), nRange) < nOffset)
            ++nPosition;
    } else {
        while (nPosition > 0 && ScrollOffset(nPass, 0, static_cast<int>(nPosition), nRange) > nOffset)
            --nPosition;
    }
    return static_cast<int>(nPosition);
}

// A coordinate held where a rectangle can take it: exact as long as it fits, else far outside
// any window with room left for the window offsets added to it.
inline int ClampCoordinate(long long nValue)
{
    const long long nLimit = 0x7F000000;
    return static_cast<int>(std::max(-nLimit, std::min(nLimit, nValue)));
}
}
