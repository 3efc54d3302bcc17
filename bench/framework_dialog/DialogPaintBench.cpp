// A 1920 x 1080 dialog with 500 pictures. Once every face is cached, a full repaint of the
// window (WM_PAINT of the whole client area, nothing changed since the last paint) is timed
// against one BitBlt of a bitmap of the same size to the same window (target: at most 3x),
// and the repaint after one picture changes (its request, the window's WM_PAINT) against
// drawing that picture's face plus one blit of its rectangle (target: at most 1.5x). Both
// sides of each ratio include putting the pixels on the screen. The composition of the whole picture, which
// the window pays only when everything changed (a new background, a new size), is shown too.
// Like for like, the full repaint is timed in turns with a plain window's paint of one
// client-size blit (target: at most 1.1x), each side painted when its turn on the screen
// comes, so that both find their memory as warm; the form where only the plain window is
// painted at its turn is shown beside it.
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kWidth = 1920;
const int kHeight = 1080;
const int kColumns = 25;
const int kRows = 20;
const int kRounds = 400;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"IDB_CELL\" file=\"bench_dialog_pkg\\cell.png\"/>\n"
    "</root>\n";

CString DialogXml()
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"1920\" height=\"1080\""
                          L" crbk=\"303840\" wnd-drag=\"0\"><body>";
    const int nCellWidth = kWidth / kColumns, nCellHeight = kHeight / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int x = (i % kColumns) * nCellWidth + 4, y = (i / kColumns) * nCellHeight + 4;
        strXml += L"<img name=\"cell" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L","
            + std::to_wstring(y) + L"\" width=\"" + std::to_wstring(nCellWidth - 8) + L"\" height=\""
            + std::to_wstring(nCellHeight - 8) + L"\" image=\"skin:IDB_CELL\" mode=\"tile\"/>";
    }
    strXml += L"</body></dlg>";
    return CString(strXml.c_str());
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_dialog_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_dialog_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!BenchWriteCellPng(strFolder + L"cell.png", 40, 20))
        return 1;

    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(DialogXml(), nullptr, L"bench", FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return 1;
    HWND hWnd = pDialog->GetSafeHwnd();
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);   // every face drawn once
    BenchPump();

    CRect rcClient;
    ::GetClientRect(hWnd, &rcClient);
    HDC hWindowDC = ::GetDC(hWnd);
    HDC hMemDC = ::CreateCompatibleDC(hWindowDC);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindowDC, rcClient.Width(), rcClient.Height());
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);

    CDC* pMemDC = CDC::FromHandle(hMemDC);
    // Under Wine a drawing on a window lands in the window's surface in memory; it reaches the
    // X server when the system flushes that surface: at the end of a paint, at the next
    // invalidation, or when idle. A paint pays that delivery inside EndPaint, a bare BitBlt
    // would leave it to whoever comes next, so every timed side ends by delivering: a
    // one-pixel invalidation, validated at once, costs nothing when nothing is waiting.
    const CRect rcCorner(rcClient.right - 1, rcClient.bottom - 1, rcClient.right, rcClient.bottom);
    const auto deliver = [&] {
        ::InvalidateRect(hWnd, rcCorner, FALSE);
        ::ValidateRect(hWnd, rcCorner);
    };
    const auto blitToWindow = [&](const CRect& rc) {
        ::BitBlt(hWindowDC, rc.left, rc.top, rc.Width(), rc.Height(), hMemDC, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
    };
    CControlBase* pCell = pDialog->GetControl(CString(L"cell262"));
    const CRect rcCell = pCell->GetRect();

    // The window's full repaint: the kept picture is up to date, so this is one copy.
    const BenchPair full = BenchFastestAlternating(kRounds,
        [&] {
            blitToWindow(rcClient);
            deliver();
        },
        [&] {
            ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            deliver();
        });
    // Everything composed again: background and every face drawn, then one copy.
    const double dCompose = BenchFastest(kRounds, [&] {
        pDialog->PaintUpdateRect(*pMemDC, rcClient);
        blitToWindow(rcClient);
        deliver();
    });
    // One change, the whole road: the control asks its dialog for a repaint, the window's
    // WM_PAINT composes the changed part and copies it; against the control's face made
    // anew and one blit of its rectangle.
    const BenchPair one = BenchFastestAlternating(kRounds,
        [&] {
            pCell->SetUpdate(FALSE, 0);
            pCell->Draw(*pMemDC, rcCell);
            blitToWindow(rcCell);
            deliver();
        },
        [&] {
            pCell->UpdateControl(TRUE, FALSE);
            ::UpdateWindow(hWnd);
            deliver();
        });

    // The plain side along the same road: a plain window of the picture's size, lying away
    // from it, whose WM_PAINT is one blit of the picture's rectangle.
    BenchBlitSource cellSource;
    cellSource.hDC = hMemDC;
    cellSource.ptSource = rcCell.TopLeft();
    HWND hCellReference = BenchCreateBlitWindow(CRect(CPoint(0, 0), rcCell.Size()), &cellSource);
    BenchPump();
    const BenchPair road = BenchFastestAlternating(kRounds,
        [&] {
            pCell->SetUpdate(FALSE, 0);
            pCell->Draw(*pMemDC, rcCell);
            ::RedrawWindow(hCellReference, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            deliver();
        },
        [&] {
            pCell->UpdateControl(TRUE, FALSE);
            ::UpdateWindow(hWnd);
            deliver();
        });
    ::DestroyWindow(hCellReference);

    // The plain window over the whole client area. It covers the dialog, so the two sides
    // take turns on the screen: the one timed is the one shown, and the turn itself (the
    // other window's repaint of what it uncovers) is not timed. Both sides are timed round
    // by round, as every other ratio, so that a noisy stretch weighs on both alike.
    // The turns are not alike: showing the plain window paints it (its show invalidates it),
    // so its timed paint finds its source and its window's pixels just read and written,
    // while the dialog, uncovered, is shown again by the system from what it holds and gets
    // no paint: its timed paint reads and writes memory the plain window's two paints have
    // since pushed out of the caches. The second form gives the dialog's turn the same
    // untimed paint, so that the two sides differ only in their WM_PAINT.
    BenchBlitSource clientSource;
    clientSource.hDC = hMemDC;
    HWND hReference = BenchCreateBlitWindow(rcClient, &clientSource);
    const auto showReference = [&](bool bShow) {
        ::SetWindowPos(hReference, HWND_TOP, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        ::UpdateWindow(bShow ? hReference : hWnd);
        BenchPump();
    };
    const auto timePaint = [&](HWND hPainted, double& dFastest) {
        const double dStart = BenchSeconds();
        ::RedrawWindow(hPainted, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        deliver();
        dFastest = std::min(dFastest, BenchSeconds() - dStart);
    };
    BenchPair like, likePainted;
    for (int i = 0; i < kRounds; ++i) {
        showReference(true);
        timePaint(hReference, like.dBase);
        showReference(false);
        timePaint(hWnd, like.dSubject);

        showReference(true);
        timePaint(hReference, likePainted.dBase);
        showReference(false);
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        BenchPump();
        timePaint(hWnd, likePainted.dSubject);
    }
    ::DestroyWindow(hReference);
    const double dReference = like.dBase;

    const double dBlit = full.dBase, dFull = full.dSubject;
    const double dCellAlone = one.dBase, dOneControl = one.dSubject;
    std::printf("client %dx%d, %d pictures, fastest of %d rounds\n", rcClient.Width(), rcClient.Height(),
        kColumns * kRows, kRounds);
    std::printf("one BitBlt of the client size:     %7.3f ms\n", dBlit * 1000);
    std::printf("full repaint, faces cached:        %7.3f ms  ratio %.2f (target <= 3)\n", dFull * 1000, dFull / dBlit);
    std::printf("whole picture composed again:      %7.3f ms  ratio %.2f\n", dCompose * 1000, dCompose / dBlit);
    std::printf("one picture's face plus its blit:  %7.3f ms\n", dCellAlone * 1000);
    std::printf("repaint after one picture changed: %7.3f ms  ratio %.2f (target <= 1.5)\n", dOneControl * 1000,
        dOneControl / dCellAlone);
    std::printf("like for like, each side through its window's WM_PAINT:\n");
    std::printf("  full repaint (%.3f ms) against a plain window's paint of one client-size blit (%.3f ms), in"
                " turns, each side painted when its turn comes: ratio %.2f (target <= 1.1)\n",
        likePainted.dSubject * 1000, likePainted.dBase * 1000, likePainted.dSubject / likePainted.dBase);
    std::printf("  the same, only the plain window painted at its turn (the dialog's memory colder): %.3f ms"
                " against %.3f ms, ratio %.2f\n",
        like.dSubject * 1000, dReference * 1000, like.dSubject / dReference);
    std::printf("  one change (%.3f ms) against the face plus a plain window's paint of its rectangle"
                " (%.3f ms): ratio %.2f\n",
        road.dSubject * 1000, road.dBase * 1000, road.dSubject / road.dBase);

    ::SelectObject(hMemDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemDC);
    ::ReleaseDC(hWnd, hWindowDC);

    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
