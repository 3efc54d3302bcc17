#pragma once
#include <vector>

// The column layout and the filling of missing cells that the grid and the tree share: the
// columns stand side by side from the left, a -1 column taking the rest of the control's
// width; a row's cells are made up to the one asked for, each filler as the caller makes it.
namespace ColumnLayout
{
// The width of a column that starts at x: its own, or for -1 the rest of the control's width
// (100 when nothing is left, so that the column never turns inside out).
inline int ColumnWidth(int nWidth, int nControlWidth, int x)
{
    if (nWidth != -1)
        return nWidth;
    const int nRest = nControlWidth - x;
    return nRest < 0 ? 100 : nRest;
}

// Calls place(column, left, width) for each column in order; the columns' total width.
template <class Columns, class WidthOf, class Place>
int Layout(Columns& columns, int nControlWidth, WidthOf widthOf, Place place)
{
    int x = 0;
    for (auto& column : columns) {
        const int nWidth = ColumnWidth(widthOf(column), nControlWidth, x);
        place(column, x, nWidth);
        x += nWidth;
    }
    return x;
}

// Appends makeCell(index) until cell nIndex exists. The room for all nColumns cells is taken
// at once, not regrown cell by cell.
template <class Cell, class MakeCell>
void FillUpTo(std::vector<Cell>& cells, int nIndex, int nColumns, MakeCell makeCell)
{
    if (nColumns > 0 && cells.capacity() < static_cast<size_t>(nColumns))
        cells.reserve(static_cast<size_t>(nColumns));
    while (static_cast<int>(cells.size()) <= nIndex)
        cells.push_back(makeCell(static_cast<int>(cells.size())));
}
}
