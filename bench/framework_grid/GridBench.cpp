// A grid of 200,000 rows x 8 text columns against the same grid with 2,000 rows, side by
// side in one run. Targets: a full paint and a scroll by one page cost at most 1.2x the
// small grid's (the cost follows the rows in view); appending a row (InsertRow and eight
// SetSubItem) costs at most 1.2x per row; a sort by one text column costs at most 3x a
// std::stable_sort of the same keys alone. The memory a row takes is reported. A plain
// window's paint of one grid-size blit shows Wine's share of either paint.
#include "framework/rich/CDuiGridCtrl.h"
#include "platform/CDialogTemplate.h"
#include "BenchControlDialog.h"
#include "BenchHarness.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const int kSmallRows = 2000;
const int kLargeRows = 200000;
const int kColumns = 8;
const int kGridWidth = 600;
const int kGridHeight = 400;
const int kRowHeight = 24;
const int kPaintRounds = 60;
const int kSortRounds = 5;

const char kResourceXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n";

CString DialogXml()
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"620\" height=\"420\""
                          L" crbk=\"15191E\" wnd-drag=\"0\"><body><gridctrl name=\"grid\" pos=\"10,10,610,410\""
                          L" row-height=\"24\" header-height=\"28\" fontwidth=\"12\" crtext=\"D8DEE4\""
                          L" crsep=\"2C343D\">";
    for (int c = 0; c < kColumns; ++c)
        strXml += L"<column title=\"欄" + std::to_wstring(c) + L"\" width=\"75\"/>";
    strXml += L"</gridctrl></body></dlg>";
    return CString(strXml.c_str());
}

// A text key that is not in row order: the rows arrive unsorted, as quotes do.
CString CellText(int nRow, int nColumn)
{
    const unsigned int nMixed = static_cast<unsigned int>(nRow) * 2654435761u + static_cast<unsigned int>(nColumn) * 40503u;
    wchar_t szText[32];
    std::swprintf(szText, 32, L"%c%07u", L'A' + nColumn, nMixed % 10000000u);
    return CString(szText);
}

size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
            sizeof(counters)))
        return 0;
    // Wine reports the private bytes as the page-file use.
    return std::max<size_t>(counters.PrivateUsage, counters.PagefileUsage);
}

struct Grid : BenchControlDialog<CDuiGridCtrl> {
    bool Open(int x) { return BenchControlDialog::Open(DialogXml(), L"grid", x); }

    void Append(int nFrom, int nTo)
    {
        for (int r = nFrom; r < nTo; ++r) {
            const int nRow = pControl->InsertRow(-1, CString());
            for (int c = 0; c < kColumns; ++c)
                pControl->SetSubItem(nRow, c, CellText(r, c));
        }
    }

    // One page down, then one page back up: the view always moves.
    void ScrollOnePageAndRepaint() { ScrollAndRepaint((kGridHeight - 28) / kRowHeight); }
};

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_grid_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_grid_pkg\\xml\\resource.xml", 1, 102, CString());

    Grid small, large;
    if (!small.Open(0) || !large.Open(640))
        return 1;
    BenchPump();

    // Appending: the cost per row of the first 2,000 rows against that of the last 2,000 of
    // 200,000, each measured where the grid then stands.
    const double dAppendSmall = BenchFastest(1, [&] { small.Append(0, kSmallRows); }) / kSmallRows;
    const size_t nBefore = PrivateBytes();
    large.Append(0, kLargeRows - kSmallRows);
    const double dAppendLarge = BenchFastest(1, [&] { large.Append(kLargeRows - kSmallRows, kLargeRows); }) / kSmallRows;
    const size_t nAfter = PrivateBytes();
    BenchPump();

    // Both grids scroll around the middle of their rows.
    small.pControl->GetScrollVertical()->SetScrollCurrentPos(kSmallRows * kRowHeight / 2);
    large.pControl->GetScrollVertical()->SetScrollCurrentPos(kLargeRows * kRowHeight / 2);
    small.Repaint();
    large.Repaint();
    const BenchPair paint = BenchFastestAlternating(kPaintRounds, [&] { small.Repaint(); }, [&] { large.Repaint(); });
    const BenchPair scroll = BenchFastestAlternating(kPaintRounds, [&] { small.ScrollOnePageAndRepaint(); },
        [&] { large.ScrollOnePageAndRepaint(); });

    // Sorting column 1 of the large grid, each round from the order of column 0, against a
    // stable sort of the same keys in the same order, already gathered in a vector: the
    // CStrings the grid's titles are, ordered by CString::Compare as the grid orders them.
    // The same keys again as views of those CStrings' texts (a pointer and a length each,
    // compared inline) show the cheapest form a sort of these keys can take.
    double dSort = 1e9, dKeys = 1e9, dViews = 1e9;
    for (int i = 0; i < kSortRounds; ++i) {
        large.pControl->SortTextItems(0, TRUE);
        std::vector<CString> keys;
        keys.reserve(kLargeRows);
        for (int r = 0; r < kLargeRows; ++r)
            keys.push_back(large.pControl->GetSubItemText(r, 1));
        std::vector<std::wstring_view> views;
        views.reserve(kLargeRows);
        for (const CString& key : keys)
            views.emplace_back(key.GetString(), static_cast<size_t>(key.GetLength()));
        double dStart = BenchSeconds();
        std::stable_sort(views.begin(), views.end());
        dViews = std::min(dViews, BenchSeconds() - dStart);
        dStart = BenchSeconds();
        std::stable_sort(keys.begin(), keys.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
        dKeys = std::min(dKeys, BenchSeconds() - dStart);
        dStart = BenchSeconds();
        large.pControl->SortTextItems(1, TRUE);
        dSort = std::min(dSort, BenchSeconds() - dStart);
    }

    // A plain window of the grid's size whose paint is one blit: Wine's own cost of a paint.
    const double dPlain = BenchPlainBlitPaint(CRect(0, 440, kGridWidth, 440 + kGridHeight), kPaintRounds);

    std::printf("grid %dx%d, %d text columns; %d rows against %d rows\n", kGridWidth, kGridHeight, kColumns,
        kLargeRows, kSmallRows);
    std::printf("full paint, fastest of %d:     %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n",
        kPaintRounds, paint.dSubject * 1000, paint.dBase * 1000, paint.dSubject / paint.dBase);
    std::printf("scroll by one page and paint:  %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n",
        scroll.dSubject * 1000, scroll.dBase * 1000, scroll.dSubject / scroll.dBase);
    std::printf("append a row (InsertRow + %d SetSubItem): %7.2f us at %d rows against %7.2f us at %d  ratio %.2f"
                " (target <= 1.2)\n",
        kColumns, dAppendLarge * 1e6, kLargeRows, dAppendSmall * 1e6, kSmallRows, dAppendLarge / dAppendSmall);
    std::printf("sort by one text column:       %8.3f ms against stable_sort of the keys %8.3f ms  ratio %.2f"
                " (target <= 3)\n",
        dSort * 1000, dKeys * 1000, dSort / dKeys);
    std::printf("  the same keys as views of their texts:  stable_sort %8.3f ms  ratio %.2f\n", dViews * 1000,
        dSort / dViews);
    std::printf("memory per row (%d text cells): %.0f bytes\n", kColumns,
        static_cast<double>(nAfter - nBefore) / kLargeRows);
    std::printf("a plain window's paint of one grid-size blit: %7.3f ms (Wine's share of either paint)\n",
        dPlain * 1000);

    small.Close();
    large.Close();
    BenchPump();
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
