#pragma once
// What every window benchmark repeats: its scratch files, the message pump, the best of
// several rounds, the two sides of a ratio timed in turn, and the plain window that shows
// what a paint costs the window system itself.
#include "BenchClock.h"
#include "platform/Win32.h"
#include <algorithm>
#include <cstdint>
#include <string>

namespace Gdiplus {
class Bitmap;
}

bool BenchWriteText(const std::wstring& strPath, const std::string& strText);
// A text as UTF-8, for a line a bench prints.
std::string BenchUtf8(const std::wstring& strText);
// A text of ASCII letters widened, for a file name or a command line.
std::wstring BenchWide(const std::string& strText);
// The page with a rule that gives the element pszSelector names (e.g. "p:hover") a background of
// kBenchHoverRgb, so that every move between two of them comes back as a picture that shows it.
const uint32_t kBenchHoverRgb = 0xffe0a0;
std::string BenchWithHover(const std::string& strPage, const char* pszSelector);
// A line's verdict on its target.
inline const char* BenchVerdict(bool bWithin)
{
    return bWithin ? "PASS" : "over";
}
bool BenchSavePng(Gdiplus::Bitmap& bitmap, const std::wstring& strPath);
// A picture of a size in an opaque gradient, saved as PNG: the face of a bench's cells.
bool BenchWriteCellPng(const std::wstring& strPath, int nWidth, int nHeight);
void BenchPump();
// Pumps this thread's messages until fnDone, or false after dSeconds.
template <class F>
bool BenchPumpUntil(F fnDone, double dSeconds)
{
    const double dEnd = BenchSeconds() + dSeconds;
    while (!fnDone()) {
        const double dLeft = dEnd - BenchSeconds();
        if (dLeft <= 0)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(dLeft * 1000) + 1, QS_ALLINPUT);
        BenchPump();
    }
    return true;
}

// The fastest of several rounds: the run's noise only ever adds time.
template <class F>
double BenchFastest(int nRounds, F fn)
{
    double dBest = 1e9;
    for (int i = 0; i < nRounds; ++i) {
        const double dStart = BenchSeconds();
        fn();
        dBest = std::min(dBest, BenchSeconds() - dStart);
    }
    return dBest;
}

struct BenchPair {
    double dBase = 1e9;
    double dSubject = 1e9;
};

// A ratio is measured by alternating its two sides round by round, so that a noisy stretch
// of the run (another program, the X server) weighs on both alike.
template <class B, class S>
BenchPair BenchFastestAlternating(int nRounds, B fnBase, S fnSubject)
{
    BenchPair best;
    for (int i = 0; i < nRounds; ++i) {
        double dStart = BenchSeconds();
        fnBase();
        best.dBase = std::min(best.dBase, BenchSeconds() - dStart);
        dStart = BenchSeconds();
        fnSubject();
        best.dSubject = std::min(best.dSubject, BenchSeconds() - dStart);
    }
    return best;
}

// Where a plain window's paint copies from: its client point (0, 0) shows ptSource of hDC.
struct BenchBlitSource {
    HDC hDC = nullptr;
    POINT ptSource = { 0, 0 };
};

// A plain window whose paint is one copy from a bitmap: the least that any repaint of its
// area through WM_PAINT can cost. The source is the caller's and outlives the window.
HWND BenchCreateBlitWindow(const RECT& rc, const BenchBlitSource* pSource);

// The fastest of nRounds repaints of such a plain window at rc, copying from a screen-compatible
// bitmap of its size: Wine's own cost of a paint of that area, which either side of a bench pays.
double BenchPlainBlitPaint(const RECT& rc, int nRounds);
