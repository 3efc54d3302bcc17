// A list of 100,000 message rows against the same list with 1,000 rows, side by side in one
// run. Targets: a full paint, a scroll by one row (a wheel notch) and a scroll by one page
// cost at most 1.2x the small list's (the cost follows the rows in view). Appending a row
// (InsertItem) is reported per row at either size. A plain window's paint of one list-size
// blit shows Wine's share of either paint.
#include "framework/rich/CDuiListCtrl.h"
#include "platform/CDialogTemplate.h"
#include "BenchControlDialog.h"
#include "BenchHarness.h"
#include <cstdio>
#include <string>

namespace {

const int kSmallRows = 1000;
const int kLargeRows = 100000;
const int kListWidth = 480;
const int kListHeight = 400;
const int kRowHeight = 50;
const int kPaintRounds = 60;

const char kResourceXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n";

CString DialogXml()
{
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"500\" height=\"420\" crbk=\"15191E\" wnd-drag=\"0\">"
           L"<body><listctrl name=\"list\" pos=\"10,10,490,410\" row-height=\"50\" fontwidth=\"12\" crtext=\"A3AEB2\""
           L" crtitle=\"D8DEE4\" crsep=\"2C343D\" crrowhover=\"40,12,139,207\" bk-transparent=\"0\""
           L" img-count=\"3\" image=\"bench_list_pkg\\strip.png\" img-check=\"bench_list_pkg\\check.png\"/>"
           L"</body></dlg>";
}

struct List : BenchControlDialog<CDuiListCtrl> {
    bool Open(int x) { return BenchControlDialog::Open(DialogXml(), L"list", x); }

    // Rows of every kind in turn: check boxes, strip images, a second line, times, links.
    void Append(int nFrom, int nTo)
    {
        wchar_t szTitle[64], szTime[16];
        for (int r = nFrom; r < nTo; ++r) {
            std::swprintf(szTitle, 64, L"公告 %06d 台積電 法說會", r);
            std::swprintf(szTime, 16, L"%02d:%02d", 9 + r % 5, r % 60);
            pControl->InsertItem(-1, CString(), szTitle, r % 3 ? CString(L"第三季營收創新高") : CString(), szTime, r % 3,
                Gdiplus::Color(0), CString(), -1, CString(), r % 2 ? CString(L"公告") : CString(),
                L"link:https://www.kestrava.com.tw", L"走勢", L"link:https://www.kestrava.com.tw", r % 4 == 0 ? -1 : r % 2);
        }
    }
};

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_list_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml) || !BenchWriteCellPng(strFolder + L"strip.png", 48, 16)
        || !BenchWriteCellPng(strFolder + L"check.png", 96, 16))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_list_pkg\\xml\\resource.xml", 1, 102, CString());

    List small, large;
    if (!small.Open(0) || !large.Open(520))
        return 1;
    BenchPump();

    // Appending: the cost per row of the first 1,000 rows against that of the last 1,000 of
    // 100,000, each measured where the list then stands.
    const double dAppendSmall = BenchFastest(1, [&] { small.Append(0, kSmallRows); }) / kSmallRows;
    large.Append(0, kLargeRows - kSmallRows);
    const double dAppendLarge = BenchFastest(1, [&] { large.Append(kLargeRows - kSmallRows, kLargeRows); }) / kSmallRows;
    BenchPump();

    // Both lists stand around the middle of their rows.
    small.pControl->GetScrollVertical()->SetScrollCurrentPos(kSmallRows * kRowHeight / 2);
    large.pControl->GetScrollVertical()->SetScrollCurrentPos(kLargeRows * kRowHeight / 2);
    small.Repaint();
    large.Repaint();
    const BenchPair paint = BenchFastestAlternating(kPaintRounds, [&] { small.Repaint(); }, [&] { large.Repaint(); });
    const BenchPair row = BenchFastestAlternating(kPaintRounds, [&] { small.ScrollAndRepaint(1); },
        [&] { large.ScrollAndRepaint(1); });
    const int nPageRows = kListHeight / kRowHeight;
    const BenchPair page = BenchFastestAlternating(kPaintRounds, [&] { small.ScrollAndRepaint(nPageRows); },
        [&] { large.ScrollAndRepaint(nPageRows); });

    // A plain window of the list's size whose paint is one blit: Wine's own cost of a paint.
    const double dPlain = BenchPlainBlitPaint(CRect(0, 440, kListWidth, 440 + kListHeight), kPaintRounds);

    std::printf("list %dx%d, rows %d high; %d rows against %d rows\n", kListWidth, kListHeight, kRowHeight, kLargeRows,
        kSmallRows);
    std::printf("full paint, fastest of %d:      %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n", kPaintRounds,
        paint.dSubject * 1000, paint.dBase * 1000, paint.dSubject / paint.dBase);
    std::printf("scroll by one row and paint:    %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n",
        row.dSubject * 1000, row.dBase * 1000, row.dSubject / row.dBase);
    std::printf("scroll by one page and paint:   %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n",
        page.dSubject * 1000, page.dBase * 1000, page.dSubject / page.dBase);
    std::printf("append a row (InsertItem): %7.2f us at %d rows against %7.2f us at %d  ratio %.2f\n",
        dAppendLarge * 1e6, kLargeRows, dAppendSmall * 1e6, kSmallRows, dAppendLarge / dAppendSmall);
    std::printf("a plain window's paint of one list-size blit: %7.3f ms (Wine's share of either paint)\n",
        dPlain * 1000);

    small.Close();
    large.Close();
    BenchPump();
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
