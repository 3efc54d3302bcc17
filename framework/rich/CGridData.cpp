#include "framework/rich/CGridData.h"
#include "framework/rich/ColumnLayout.h"
#include <algorithm>
#include <utility>
#include <cstdint>
#include <cwchar>
#include <xmmintrin.h>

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
    return ColumnLayout::Layout(m_vecColumns, nControlWidth, [](const GridColumnInfo& column) { return column.nWidth; },
        [](const GridColumnInfo&, int, int) {});
}

void CGridData::LayoutColumns(int nControlWidth)
{
    const int nRowHeight = m_nRowHeight;
    ColumnLayout::Layout(m_vecColumns, nControlWidth, [](const GridColumnInfo& column) { return column.nWidth; },
        [nRowHeight](GridColumnInfo& column, int x, int nWidth) { column.rcHeader = CRect(x, 0, x + nWidth, nRowHeight); });
}

CRect CGridData::RowRect(int nRow, int nRowWidth) const
{
    const long long nTop = RowTop(nRow);
    return CRect(0, RowGeometry::ClampCoordinate(nTop), nRowWidth, RowGeometry::ClampCoordinate(nTop + m_nRowHeight));
}

CRect CGridData::CellRect(int nRow, int nColumn) const
{
    const GridColumnInfo* pColumn = GetColumn(nColumn);
    if (!pColumn)
        return CRect();
    const long long nTop = RowTop(nRow);
    return CRect(pColumn->rcHeader.left, RowGeometry::ClampCoordinate(nTop), pColumn->rcHeader.right,
        RowGeometry::ClampCoordinate(nTop + m_nRowHeight));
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
    ColumnLayout::FillUpTo(pRow->vecItems, nColumn, GetColumnCount(), [&](int nFiller) {
        GridItemInfo item;
        item.clrText = Gdiplus::Color(0);
        item.bUseTitleFont = bFillerTitleFont;
        item.rcItem = CellRect(nRow, nFiller);
        return item;
    });
    GridItemInfo* pItem = &pRow->vecItems[nColumn];
    pItem->rcItem = CellRect(nRow, nColumn);
    return pItem;
}

namespace {

// A row's sort key for the titles: its title, copied into one buffer in row order, so that
// the comparisons walk memory that lies together instead of every row's own strings.
struct TitleKey
{
    uint32_t nOffset;
    int nLength;
    int nRow;
};

// A row's sort key for a caller's comparison: its cell.
struct ItemKey
{
    const GridItemInfo* pItem;
    int nRow;
};

int CompareTitles(const wchar_t* pTexts, const TitleKey& a, const TitleKey& b)
{
    // Code unit by code unit, as CString::Compare orders them.
    const wchar_t* pA = pTexts + a.nOffset;
    const wchar_t* pB = pTexts + b.nOffset;
    const int nCommon = std::min(a.nLength, b.nLength);
    for (int i = 0; i < nCommon; ++i) {
        if (pA[i] != pB[i])
            return pA[i] < pB[i] ? -1 : 1;
    }
    return a.nLength < b.nLength ? -1 : (a.nLength > b.nLength ? 1 : 0);
}

// A missing cell counts as an empty title.
int CompareCellTitles(const GridItemInfo* pItem1, const GridItemInfo* pItem2)
{
    static const CString strNone;
    return (pItem1 ? pItem1->strTitle : strNone).Compare(pItem2 ? pItem2->strTitle : strNone);
}

inline void Prefetch(const void* p)
{
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
}

const GridItemInfo* CellOf(const GridRowInfo* pRow, int nColumn)
{
    return nColumn < static_cast<int>(pRow->vecItems.size()) ? &pRow->vecItems[static_cast<size_t>(nColumn)] : nullptr;
}

// How far ahead the gathering of keys asks for the memory of the rows still to come. A key
// lies three loads deep (the record, its cells, the title's characters), each in its own
// place on the heap once the rows have been sorted before: fetched one row after another
// the loads would wait on memory in turn, asked for ahead they arrive together.
const int kPrefetchDistance = 16;

// Reads the key of every row of [nLow, nLow + nCount) in order, the memory of each row
// asked for ahead of its turn.
template <typename ReadKey>
void GatherKeys(const std::vector<std::unique_ptr<GridRowInfo>>& rows, int nLow, int nCount, int nColumn,
    BOOL bTitles, ReadKey readKey)
{
    const int d = kPrefetchDistance;
    for (int k = 0; k < nCount; ++k) {
        if (k + 3 * d < nCount)
            Prefetch(&rows[static_cast<size_t>(nLow + k + 3 * d)]->vecItems);
        if (k + 2 * d < nCount) {
            const GridRowInfo* pRow = rows[static_cast<size_t>(nLow + k + 2 * d)].get();
            if (nColumn < static_cast<int>(pRow->vecItems.size()))
                Prefetch(&pRow->vecItems[static_cast<size_t>(nColumn)].strTitle);
        }
        if (bTitles && k + d < nCount) {
            if (const GridItemInfo* pItem = CellOf(rows[static_cast<size_t>(nLow + k + d)].get(), nColumn))
                Prefetch(pItem->strTitle.GetString());
        }
        readKey(k, CellOf(rows[static_cast<size_t>(nLow + k)].get(), nColumn));
    }
}

// Sorts the keys by order (negative, zero, positive; equal keys keep their order) and puts
// the records of the range in their order; the rows a caller follows go where their
// records went.
template <typename Key, typename Order>
void SortAndPlace(std::vector<std::unique_ptr<GridRowInfo>>& rows, int nLow, std::vector<Key>& keys,
    BOOL bAscending, Order order, std::initializer_list<int*> follow)
{
    if (bAscending)
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return order(a, b) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return order(a, b) > 0; });

    // The records themselves stay where they are: only the pointers to them move.
    std::vector<std::unique_ptr<GridRowInfo>> sorted;
    sorted.reserve(keys.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(rows[static_cast<size_t>(key.nRow)]));
    std::move(sorted.begin(), sorted.end(), rows.begin() + nLow);

    std::vector<std::pair<int*, int>> followed;
    for (int* pnRow : follow) {
        if (pnRow && *pnRow >= nLow && *pnRow < nLow + static_cast<int>(keys.size()))
            followed.emplace_back(pnRow, *pnRow);
    }
    if (followed.empty())
        return;
    for (size_t k = 0; k < keys.size(); ++k) {
        for (const std::pair<int*, int>& row : followed) {
            if (keys[k].nRow == row.second)
                *row.first = nLow + static_cast<int>(k);
        }
    }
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
    const int nCount = nHigh - nLow + 1;

    if (!pfnCompare) {
        std::vector<TitleKey> keys(static_cast<size_t>(nCount));
        std::vector<wchar_t> texts;
        texts.reserve(static_cast<size_t>(nCount) * 8 + 1);
        GatherKeys(m_vecRows, nLow, nCount, nColumn, TRUE, [&](int k, const GridItemInfo* pItem) {
            TitleKey& key = keys[static_cast<size_t>(k)];
            key = TitleKey { static_cast<uint32_t>(texts.size()), 0, nLow + k };
            if (pItem) {
                key.nLength = pItem->strTitle.GetLength();
                texts.insert(texts.end(), pItem->strTitle.GetString(), pItem->strTitle.GetString() + key.nLength);
            }
        });
        texts.push_back(L'\0');
        if (texts.size() <= UINT32_MAX) {
            const wchar_t* pTexts = texts.data();
            SortAndPlace(m_vecRows, nLow, keys, bAscending,
                [pTexts](const TitleKey& a, const TitleKey& b) { return CompareTitles(pTexts, a, b); }, follow);
            return TRUE;
        }
        // Billions of characters do not fit the keys' offsets: the cells' own titles are
        // compared instead, in the same order.
        pfnCompare = CompareCellTitles;
    }

    std::vector<ItemKey> keys(static_cast<size_t>(nCount));
    GatherKeys(m_vecRows, nLow, nCount, nColumn, FALSE, [&](int k, const GridItemInfo* pItem) {
        keys[static_cast<size_t>(k)] = ItemKey { pItem, nLow + k };
    });
    SortAndPlace(m_vecRows, nLow, keys, bAscending,
        [pfnCompare](const ItemKey& a, const ItemKey& b) { return pfnCompare(a.pItem, b.pItem); }, follow);
    return TRUE;
}
