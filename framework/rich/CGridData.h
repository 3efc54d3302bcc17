#pragma once
#include "framework/DuiKitApi.h"
#include "framework/rich/GridRecords.h"
#include "framework/rich/RowGeometry.h"
#include <initializer_list>
#include <memory>
#include <vector>

// The columns and rows of a grid and the work on them that needs no window: insertion,
// the column layout, the places of rows and cells (worked out from their index, so that
// appending a row never relays the rows before it) and sorting by whole records.
class DUIKIT_API CGridData
{
public:
    // attributes
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    int GetRowCount() const { return static_cast<int>(m_vecRows.size()); }
    int GetRowHeight() const { return m_nRowHeight; }
    // Every layout divides by the row height: below 1 it is taken as 1.
    void SetRowHeight(int nRowHeight) { m_nRowHeight = nRowHeight < 1 ? 1 : nRowHeight; }
    GridColumnInfo* GetColumn(int nColumn);
    const GridColumnInfo* GetColumn(int nColumn) const;
    GridRowInfo* GetRow(int nRow);
    const GridRowInfo* GetRow(int nRow) const;
    // The cell, or null when the row, the column or the cell does not exist.
    GridItemInfo* GetItem(int nRow, int nColumn);
    const GridItemInfo* GetItem(int nRow, int nColumn) const;
    std::vector<std::unique_ptr<GridRowInfo>>& GetRows() { return m_vecRows; }

    // geometry
    // A -1 column counts as the rest of the control's width after the columns before it
    // (100 when nothing is left).
    int GetTotalColumnWidth(int nControlWidth) const;
    void LayoutColumns(int nControlWidth);
    // The top of row nRow below the first row (RowGeometry).
    long long RowTop(int nRow) const { return RowGeometry::RowTop(nRow, m_nRowHeight); }
    CRect RowRect(int nRow, int nRowWidth) const;
    CRect CellRect(int nRow, int nColumn) const;
    // The rows a page holds (all rows without paging).
    int RowsOnPage(int nPageSize, int nPage) const;
    int PageCount(int nPageSize) const;

    // operations
    // Before nIndex when it is a row (column), else appended; the new index.
    int InsertColumn(int nIndex, GridColumnInfo column);
    int InsertRow(int nIndex, GridRowInfo row);
    // The cell (row, column), with filler cells appended up to it; null when the row or the
    // column does not exist.
    GridItemInfo* PrepareItem(int nRow, int nColumn, BOOL bFillerTitleFont);
    // Sorts rows nLow..nHigh (-1: the last row) by the cells of nColumn: by their titles
    // (ordinal, case-sensitive) or by pfnCompare. Equal rows keep their order. The rows
    // named in follow are row numbers that go with their records. FALSE for a column that
    // does not exist or an empty range.
    BOOL SortRows(int nColumn, BOOL bAscending, int nLow, int nHigh, GRID_COMPARE_FUNC pfnCompare,
        std::initializer_list<int*> follow);

private:
    // state
    std::vector<GridColumnInfo> m_vecColumns;
    // Each record lives in one place for its whole life: the list grows and sorts by moving
    // pointers, never the records with their cells and strings.
    std::vector<std::unique_ptr<GridRowInfo>> m_vecRows;
    int m_nRowHeight { 50 };
};
