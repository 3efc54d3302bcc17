#include "framework/rich/CGridData.h"
#include <algorithm>
#include <cwchar>

// attributes

GridColumnInfo* CGridData::GetColumn(int nColumn)
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumns[nColumn] : nullptr;
}

const GridColumnInfo* CGridData::GetColumn(int nColumn) const
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumns[nColumn] : nullptr;
}

GridRowInfo* CGridData::GetRow(int nRow)
{
    return (nRow >= 0 && nRow < GetRowCount()) ? m_vecRows[nRow].get() : nullptr;
}

const GridRowInfo* CGridData::GetRow(int nRow) const
{
    return (nRow >= 0 && nRow < GetRowCount()) ? m_vecRows[nRow].get() : nullptr;
}

GridItemInfo* CGridData::GetItem(int nRow, int nColumn)
{
    GridRowInfo* pRow = GetRow(nRow);
    if (!pRow || nColumn < 0 || nColumn >= GetColumnCount() || nColumn >= static_cast<int>(pRow->vecItems.size()))
        return nullptr;
    return &pRow->vecItems[nColumn];
}

const GridItemInfo* CGridData::GetItem(int nRow, int nColumn) const
{
    return const_cast<CGridData*>(this)->GetItem(nRow, nColumn);
}

// geometry

int CGridData::GetTotalColumnWidth(int nControlWidth) const
{
    int nTotal = 0;
    for (const GridColumnInfo& column : m_vecColumns) {
        int nWidth = column.nWidth;
        if (nWidth == -1) {
            nWidth = nControlWidth - nTotal;
            if (nWidth < 0)
                nWidth = 100;
        }
        nTotal += nWidth;
    }
    return nTotal;
}

void CGridData::LayoutColumns(int nControlWidth)
{
    int x = 0;
    for (GridColumnInfo& column : m_vecColumns) {
        int nWidth = column.nWidth;
        if (nWidth == -1) {
            nWidth = nControlWidth - x;
            if (nWidth < 0)
                nWidth = 100;
        }
        column.rcHeader = CRect(x, 0, x + nWidth, m_nRowHeight);
        x += nWidth;
    }
}

CRect CGridData::RowRect(int nRow, int nRowWidth) const
{
    return CRect(0, nRow * m_nRowHeight, nRowWidth, (nRow + 1) * m_nRowHeight);
}

CRect CGridData::CellRect(int nRow, int nColumn) const
{
    const GridColumnInfo* pColumn = GetColumn(nColumn);
    if (!pColumn)
        return CRect();
    return CRect(pColumn->rcHeader.left, nRow * m_nRowHeight, pColumn->rcHeader.right, (nRow + 1) * m_nRowHeight);
}

int CGridData::RowsOnPage(int nPageSize, int nPage) const
{
    const int nRows = GetRowCount();
    if (nPageSize < 1 || nRows <= nPageSize)
        return nRows;
    return std::max(0, std::min(nPageSize, nRows - (nPage - 1) * nPageSize));
}

int CGridData::PageCount(int nPageSize) const
{
    if (nPageSize < 1)
        return 1;
    return std::max(1, (GetRowCount() + nPageSize - 1) / nPageSize);
}

// operations

int CGridData::InsertColumn(int nIndex, GridColumnInfo column)
{
    if (nIndex >= 0 && nIndex < GetColumnCount()) {
        m_vecColumns.insert(m_vecColumns.begin() + nIndex, std::move(column));
        return nIndex;
    }
    m_vecColumns.push_back(std::move(column));
    return GetColumnCount() - 1;
}

int CGridData::InsertRow(int nIndex, GridRowInfo row)
{
    std::unique_ptr<GridRowInfo> pRow(new GridRowInfo(std::move(row)));
    if (nIndex >= 0 && nIndex < GetRowCount()) {
        m_vecRows.insert(m_vecRows.begin() + nIndex, std::move(pRow));
        return nIndex;
    }
    m_vecRows.push_back(std::move(pRow));
    return GetRowCount() - 1;
}

GridItemInfo* CGridData::PrepareItem(int nRow, int nColumn, BOOL bFillerTitleFont)
{
    GridRowInfo* pRow = GetRow(nRow);
    if (!pRow || nColumn < 0 || nColumn >= GetColumnCount())
        return nullptr;
    // A row's cells are made once for all its columns' worth of room, not regrown cell by cell.
    if (pRow->vecItems.capacity() < static_cast<size_t>(GetColumnCount()))
        pRow->vecItems.reserve(static_cast<size_t>(GetColumnCount()));
    while (static_cast<int>(pRow->vecItems.size()) <= nColumn) {
        GridItemInfo item;
        item.clrText = Gdiplus::Color(0);
        item.bUseTitleFont = bFillerTitleFont;
        item.rcItem = CellRect(nRow, static_cast<int>(pRow->vecItems.size()));
        pRow->vecItems.push_back(std::move(item));
    }
    GridItemInfo* pItem = &pRow->vecItems[nColumn];
    pItem->rcItem = CellRect(nRow, nColumn);
    return pItem;
}

namespace {

// A row's sort key: its cell, and its title copied into one buffer in row order, so that
// the comparisons walk memory that lies together instead of every row's own strings.
struct SortKey
{
    const GridItemInfo* pItem;
    size_t nOffset;
    int nLength;
    int nRow;
};

int CompareTitles(const std::vector<wchar_t>& texts, const SortKey& a, const SortKey& b)
{
    // Code unit by code unit, as CString::Compare orders them.
    const wchar_t* pA = texts.data() + a.nOffset;
    const wchar_t* pB = texts.data() + b.nOffset;
    const int nCommon = std::min(a.nLength, b.nLength);
    for (int i = 0; i < nCommon; ++i) {
        if (pA[i] != pB[i])
            return pA[i] < pB[i] ? -1 : 1;
    }
    return a.nLength < b.nLength ? -1 : (a.nLength > b.nLength ? 1 : 0);
}

} // namespace

BOOL CGridData::SortRows(int nColumn, BOOL bAscending, int nLow, int nHigh, GRID_COMPARE_FUNC pfnCompare,
    std::initializer_list<int*> follow)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return FALSE;
    if (nHigh == -1)
        nHigh = GetRowCount() - 1;
    nLow = std::max(nLow, 0);
    nHigh = std::min(nHigh, GetRowCount() - 1);
    if (nHigh <= nLow)
        return FALSE;

    std::vector<SortKey> keys;
    keys.reserve(static_cast<size_t>(nHigh - nLow + 1));
    std::vector<wchar_t> texts;
    if (!pfnCompare)
        texts.reserve(static_cast<size_t>(nHigh - nLow + 1) * 8);
    for (int i = nLow; i <= nHigh; ++i) {
        const GridItemInfo* pItem = GetItem(i, nColumn);
        SortKey key { pItem, texts.size(), 0, i };
        if (pItem && !pfnCompare) {
            key.nLength = pItem->strTitle.GetLength();
            texts.insert(texts.end(), pItem->strTitle.GetString(), pItem->strTitle.GetString() + key.nLength);
        }
        keys.push_back(key);
    }
    texts.push_back(L'\0');
    const auto order = [&](const SortKey& a, const SortKey& b) {
        return pfnCompare ? pfnCompare(a.pItem, b.pItem) : CompareTitles(texts, a, b);
    };
    if (bAscending)
        std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return order(a, b) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return order(a, b) > 0; });

    // The records move whole, in place, one cycle of the permutation after another; the rows
    // a caller follows go where their records went.
    const size_t nCount = keys.size();
    std::vector<int> newIndex(nCount);
    for (size_t k = 0; k < nCount; ++k)
        newIndex[static_cast<size_t>(keys[k].nRow - nLow)] = nLow + static_cast<int>(k);
    std::vector<bool> placed(nCount, false);
    for (size_t nStart = 0; nStart < nCount; ++nStart) {
        if (placed[nStart] || static_cast<size_t>(keys[nStart].nRow - nLow) == nStart) {
            placed[nStart] = true;
            continue;
        }
        std::unique_ptr<GridRowInfo> held = std::move(m_vecRows[nLow + nStart]);
        size_t nAt = nStart;
        for (;;) {
            placed[nAt] = true;
            const size_t nFrom = static_cast<size_t>(keys[nAt].nRow - nLow);
            if (nFrom == nStart)
                break;
            m_vecRows[nLow + nAt] = std::move(m_vecRows[nLow + nFrom]);
            nAt = nFrom;
        }
        m_vecRows[nLow + nAt] = std::move(held);
    }
    for (int* pnRow : follow) {
        if (pnRow && *pnRow >= nLow && *pnRow <= nHigh)
            *pnRow = newIndex[*pnRow - nLow];
    }
    return TRUE;
}
