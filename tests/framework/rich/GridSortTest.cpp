// Sorting the rows of a grid's records, over more rows than the few of the control tests:
// the order must be that of a stable sort of the same keys, whatever the range, the
// direction or the comparison, and the followed rows must go with their records.
#include "framework/rich/CGridData.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kRows = 1000;
const int kSortColumn = 2;

// A title for row n: repeated ones, shared beginnings, empty ones, texts longer than most,
// code units above 0x8000 and rows with no cell in the sort column at all.
bool HasCell(int n)
{
    return n % 37 != 5;
}

CString Title(int n)
{
    const unsigned int nMixed = static_cast<unsigned int>(n) * 2654435761u;
    switch (n % 6) {
    case 0: return CString();
    case 1: return CString(std::to_wstring(nMixed % 50).c_str());
    case 2: return CString((L"AB" + std::to_wstring(nMixed % 7)).c_str());
    case 3: return CString((L"AB" + std::wstring(nMixed % 23, L'x')).c_str());
    case 4: return CString((std::wstring(1, static_cast<wchar_t>(0x4E00 + nMixed % 3)) + L"\xFF01").c_str());
    default: return CString((std::wstring(1, static_cast<wchar_t>(0x8000 + nMixed % 5))).c_str());
    }
}

// Longer titles first; rows without a cell last of all. Many ties: the order among them
// shows whether the sort kept it.
int ByLengthDescending(const GridItemInfo* a, const GridItemInfo* b)
{
    const int nA = a ? a->strTitle.GetLength() : -1;
    const int nB = b ? b->strTitle.GetLength() : -1;
    return nB - nA;
}

CGridData MakeRecords()
{
    CGridData data;
    for (int c = 0; c < 3; ++c)
        data.InsertColumn(-1, GridColumnInfo());
    for (int n = 0; n < kRows; ++n) {
        const CString strId(std::to_wstring(n).c_str());
        GridRowInfo row;
        row.strId = strId;
        const int nRow = data.InsertRow(-1, std::move(row));
        data.PrepareItem(nRow, 0, FALSE)->strTitle = strId;
        if (HasCell(n))
            data.PrepareItem(nRow, kSortColumn, FALSE)->strTitle = Title(n);
    }
    return data;
}

struct SortCase
{
    const char* pszName;
    BOOL bAscending;
    int nLow;
    int nHigh;
    GRID_COMPARE_FUNC pfnCompare;
};

} // namespace

TEST(GridSort, ManyRowsTakeTheOrderOfAStableSortOfTheirKeysAndFollowedRowsGoWithTheirRecords)
{
    const SortCase cases[] = {
        { "titles ascending, all rows", TRUE, 0, -1, nullptr },
        { "titles descending, all rows", FALSE, 0, -1, nullptr },
        { "titles ascending, a middle range", TRUE, 101, 877, nullptr },
        { "titles descending, a range past the end", FALSE, 450, kRows + 40, nullptr },
        { "a comparison, ascending", TRUE, 0, -1, ByLengthDescending },
        { "a comparison, descending, a range", FALSE, 33, 960, ByLengthDescending },
    };
    for (const SortCase& test : cases) {
        SCOPED_TRACE(test.pszName);
        CGridData data = MakeRecords();
        const int nHigh = test.nHigh == -1 ? kRows - 1 : std::min(test.nHigh, kRows - 1);

        // The same keys, with their record, sorted by std::stable_sort.
        std::vector<std::pair<const GridItemInfo*, int>> expected;
        for (int n = test.nLow; n <= nHigh; ++n)
            expected.emplace_back(data.GetItem(n, kSortColumn), n);
        const auto order = [&](const GridItemInfo* a, const GridItemInfo* b) {
            if (test.pfnCompare)
                return test.pfnCompare(a, b);
            return (a ? a->strTitle : CString()).Compare(b ? b->strTitle : CString());
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            return test.bAscending ? order(a.first, b.first) < 0 : order(a.first, b.first) > 0;
        });

        // Rows followed: before the range, inside it at both ends and in the middle, after it.
        int followed[] = { test.nLow - 1, test.nLow, (test.nLow + nHigh) / 2, nHigh, nHigh + 1 };
        const std::vector<int> before(std::begin(followed), std::end(followed));
        ASSERT_TRUE(data.SortRows(kSortColumn, test.bAscending, test.nLow, test.nHigh, test.pfnCompare,
            { &followed[0], &followed[1], nullptr, &followed[2], &followed[3], &followed[4] }));

        ASSERT_EQ(data.GetRowCount(), kRows);
        for (int n = 0; n < test.nLow; ++n)
            ASSERT_EQ(data.GetRow(n)->strId, CString(std::to_wstring(n).c_str())) << "row " << n << " is outside";
        for (size_t k = 0; k < expected.size(); ++k) {
            const int nRow = test.nLow + static_cast<int>(k);
            ASSERT_EQ(data.GetRow(nRow)->strId, CString(std::to_wstring(expected[k].second).c_str())) << "place " << nRow;
            // The cells went with their record.
            ASSERT_EQ(data.GetItem(nRow, 0)->strTitle, data.GetRow(nRow)->strId);
        }
        for (int n = nHigh + 1; n < kRows; ++n)
            ASSERT_EQ(data.GetRow(n)->strId, CString(std::to_wstring(n).c_str())) << "row " << n << " is outside";
        for (size_t f = 0; f < before.size(); ++f) {
            if (before[f] < 0 || before[f] >= kRows)
                continue;
            EXPECT_EQ(data.GetRow(followed[f])->strId, CString(std::to_wstring(before[f]).c_str()))
                << "followed row " << before[f];
        }
    }
}
