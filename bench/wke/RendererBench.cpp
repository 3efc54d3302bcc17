/*
 * Measures the out-of-process renderer as seen from the host. It times a new view's first tiny
 * page against the same view's second page, and a mouse move's repaint on a 20,000-row striped
 * table against a small page. It also reports the working set and private bytes of the host and of
 * its renderer. MakeBenchView sizes every view to 600 x 400 and counts load finishes and paints
 * into a BenchViewEvents, which the pumps here poll. The renderer is found by walking the process
 * list for a child of this process named wkerender.exe that is still running, and the first such
 * child found is the one read.
 */
#include "RendererBench.h"

#include "BenchHarness.h"
#include "platform/CHandle.h"
#include "tests/wke/HostilePages.h"
#include "wke.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

const int kWidth = 600;
const int kHeight = 400;
// Each start is measured 5 times and the fastest is kept.
const int kStartRounds = 5;
const double kLoadWaitSeconds = 30;
// How long LoadShown waits for a first paint after the load; a paint that does not arrive is not a
// failure.
const double kRepaintWaitSeconds = 2;
// A move's picture over the long table may take the renderer seconds: waited for longer.
const double kMoveWaitSeconds = 10;
const int kMoveRounds = 100;
const double kMoveBudgetSeconds = 30;   // a slow move is timed fewer times, never fewer than 3
const double kTargetHoverRatio = 2;
const double kTargetHoldSeconds = 0.1;
const char kPreviousDesign[] = "7938737";

// bRead false means the counters could not be read or no renderer was found; MemoryText then
// prints "not found".
struct Memory {
    bool bRead = false;
    double dWorkingSetMb = 0;
    double dPrivateMb = 0;
};

// Private bytes are the commit charge (PagefileUsage): the same figure as PrivateUsage on
// Windows, and the one Wine fills.
Memory ReadMemory(HANDLE hProcess)
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    // On failure this returns a default Memory, whose bRead is false.
    if (!::GetProcessMemoryInfo(hProcess, &counters, sizeof(counters)))
        return {};
    // Bytes are converted to MB by dividing by 1024 * 1024.
    return { true, counters.WorkingSetSize / (1024.0 * 1024.0), counters.PagefileUsage / (1024.0 * 1024.0) };
}

// The renderer this process started: the library names no process, the system's list of them
// says whose child each is.
Memory RendererMemory()
{
    // A snapshot of every process; CHandle closes it when this function returns.
    CHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid())
        return {};
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Process32FirstW(snapshot, &entry); bMore; bMore = ::Process32NextW(snapshot, &entry)) {
        // The parent id and the executable name, compared without regard to case, must both match.
        // Renderers started by other processes are skipped.
        if (entry.th32ParentProcessID != ::GetCurrentProcessId() || _wcsicmp(entry.szExeFile, L"wkerender.exe") != 0)
            continue;
        // These access rights are what GetProcessMemoryInfo needs. If the process cannot be
        // opened, the loop moves on to the next entry.
        CHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
        DWORD dwExit = 0;
        // A destroyed view's renderer may not have gone yet.
        if (process.IsValid() && ::GetExitCodeProcess(process, &dwExit) && dwExit == STILL_ACTIVE)
            return ReadMemory(process);
    }
    return {};
}

std::string MemoryText(const Memory& memory)
{
    if (!memory.bRead)
        return "not found";
    // snprintf truncates any text longer than 95 characters.
    char szText[96];
    std::snprintf(szText, sizeof szText, "working set %.1f MB, private %.1f MB", memory.dWorkingSetMb, memory.dPrivateMb);
    return szText;
}

// One move between two rows of a view: the time until its picture arrives, and how long this
// thread was busy for it (the call, and the picture's arrival on the message loop).
class MoveTimer {
public:
    // Records the finish count at construction, so any later finish is seen by both Move and
    // PageLost.
    MoveTimer(wkeWebView view, BenchViewEvents& events) : m_view(view), m_events(events), m_nFinished(events.nFinished) {}

    // Alternates between y = 100 and y = 300, starting with 100, so every move crosses rows and
    // changes the hover. Returns the seconds until nPainted changes. A wait that reaches 10 s, or
    // that sees the page finish again, still returns its time but is counted as missed.
    double Move()
    {
        m_bUp = !m_bUp;
        const int nBefore = m_events.nPainted;
        const double dStart = BenchSeconds();
        // Near the left edge: the table is as narrow as its cells.
        wkeFireMouseEvent(m_view, WM_MOUSEMOVE, 20, m_bUp ? kHeight / 4 : kHeight * 3 / 4, 0);
        // Busy time is the fire call's own duration plus each dispatch's; the waits are not
        // counted.
        double dBusy = BenchSeconds() - dStart;
        const double dEnd = dStart + kMoveWaitSeconds;
        MSG msg;
        while (m_events.nPainted == nBefore) {
            const double dLeft = dEnd - BenchSeconds();
            if (dLeft <= 0 || m_events.nFinished != m_nFinished) {
                ++m_nMissed;
                break;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(dLeft * 1000) + 1, QS_ALLINPUT);
            // Drains every queued message before nPainted is checked again.
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const double dDispatch = BenchSeconds();
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
                dBusy += BenchSeconds() - dDispatch;
            }
        }
        const double dRepaint = BenchSeconds() - dStart;
        // Keeps the longest busy time of all moves, including missed ones.
        m_dLongestBusy = std::max(m_dLongestBusy, dBusy);
        return dRepaint;
    }

    double LongestBusy() const { return m_dLongestBusy; }
    int Missed() const { return m_nMissed; }
    // The renderer ended by its watchdog: the view finished again, with its error page.
    bool PageLost() const { return m_events.nFinished != m_nFinished; }

private:
    wkeWebView m_view;
    BenchViewEvents& m_events;
    const int m_nFinished;
    bool m_bUp { false };
    double m_dLongestBusy { 0 };
    int m_nMissed { 0 };
};

// Loads the file and waits for it to end and be drawn; false (with a line said) when it did not
// end shown.
bool LoadShown(wkeWebView view, BenchViewEvents& events, const std::wstring& path, const char* pszPage)
{
    // Waits up to 30 s for the first finish, then up to 2 s for a paint. events.result holds the
    // result of the last finish.
    wkeLoadFileW(view, path.c_str());
    if (!BenchPumpUntil([&] { return events.nFinished > 0; }, kLoadWaitSeconds)) {
        std::printf("mouse move's repaint: not measured, the %s did not end in %.0f s\n", pszPage, kLoadWaitSeconds);
        return false;
    }
    if (events.result != WKE_LOADING_SUCCEEDED) {
        std::printf("mouse move's repaint: not measured, the %s failed\n", pszPage);
        return false;
    }
    BenchPumpUntil([&] { return events.nPainted > 0; }, kRepaintWaitSeconds);
    return true;
}

} // namespace

// The events object must outlive the view, since both callbacks write through its address. Each
// finish overwrites result and adds one to nFinished.
wkeWebView MakeBenchView(BenchViewEvents& events)
{
    wkeWebView view = wkeCreateWebView();
    wkeResize(view, kWidth, kHeight);
    wkeOnLoadingFinish(view, [](wkeWebView, void* param, wkeString, wkeLoadingResult result, wkeString) {
        auto& events = *static_cast<BenchViewEvents*>(param);
        events.result = result;
        ++events.nFinished;
    }, &events);
    wkeOnPaintUpdated(view, [](wkeWebView, void* param, HDC, int, int, int, int) {
        auto& events = *static_cast<BenchViewEvents*>(param);
        ++events.nPainted;
        // After counting a paint, this thread busy-waits for dPaintCostSeconds inside the
        // callback; a value of 0 or less returns at once.
        const double dEnd = BenchSeconds() + events.dPaintCostSeconds;
        while (BenchSeconds() < dEnd) {
        }
    }, &events);
    return view;
}

// In each round the first tiny page includes the start of a new view's renderer and the second
// reuses it, so the difference between the fastest of each is the start's cost. For example, 80 ms
// and 20 ms give 60 ms.
void ReportRendererStart()
{
    const std::wstring tiny = L"<!DOCTYPE html><html><body><p>tiny</p></body></html>";
    const std::wstring tinyAgain = L"<!DOCTYPE html><html><body><p>tiny again</p></body></html>";
    // 1e9 ensures that the first measured time replaces it.
    double dFirst = 1e9, dSecond = 1e9;
    Memory renderer;
    for (int round = 0; round < kStartRounds; ++round) {
        BenchViewEvents events;
        const double dStart = BenchSeconds();
        wkeWebView view = MakeBenchView(events);
        wkeLoadHTMLW(view, tiny.c_str());
        const bool bFirst = BenchPumpUntil([&] { return events.nFinished >= 1; }, kLoadWaitSeconds);
        const double dMiddle = BenchSeconds();
        wkeLoadHTMLW(view, tinyAgain.c_str());
        // The second load is timed only if the first ended. A failure in any round prints one line
        // and stops the whole measure.
        const bool bSecond = bFirst && BenchPumpUntil([&] { return events.nFinished >= 2; }, kLoadWaitSeconds);
        const double dEnd = BenchSeconds();
        if (!bSecond) {
            std::printf("renderer's start: not measured, a tiny page did not end in %.0f s\n", kLoadWaitSeconds);
            wkeDestroyWebView(view);
            return;
        }
        dFirst = std::min(dFirst, dMiddle - dStart);
        dSecond = std::min(dSecond, dEnd - dMiddle);
        // Memory is read only in the last round, while its view still shows the page.
        if (round + 1 == kStartRounds)
            renderer = RendererMemory();
        wkeDestroyWebView(view);
    }
    std::printf("renderer's start: a new view's first tiny page until loading-finished %.1f ms, the same view's second"
        " %.1f ms, the start costs %.1f ms (fastest of %d)\n", dFirst * 1e3, dSecond * 1e3, (dFirst - dSecond) * 1e3,
        kStartRounds);
    std::printf("renderer with a tiny page shown: %s\n", MemoryText(renderer).c_str());
}

void ReportHoverRepaint(const std::wstring& folder, const std::string& smallPage)
{
    const std::wstring stripedPath = folder + L"striped.html";
    const std::wstring smallPath = folder + L"hover-small.html";
    // BenchWithHover adds the tr:hover and p:hover rules, so a move to another row changes what is
    // drawn.
    BenchWriteText(stripedPath, BenchWithHover(HostilePages::StripedTable(20000).html, "tr:hover"));
    BenchWriteText(smallPath, BenchWithHover(smallPage, "p:hover"));
    BenchViewEvents stripedEvents, smallEvents;
    wkeWebView stripedView = MakeBenchView(stripedEvents);
    wkeWebView smallView = MakeBenchView(smallEvents);
    // Both views must load and be shown before any move is timed.
    if (LoadShown(stripedView, stripedEvents, stripedPath, "striped table of 20,000 rows")
        && LoadShown(smallView, smallEvents, smallPath, "10 KB page")) {
        MoveTimer stripedMove(stripedView, stripedEvents), smallMove(smallView, smallEvents);
        BenchPair best;
        double dUsed = 0;
        // Stops after 100 rounds, after 30 s of summed move times once 3 rounds have run, or when
        // either page has finished again.
        for (int i = 0; i < kMoveRounds && (i < 3 || dUsed < kMoveBudgetSeconds) && !stripedMove.PageLost()
             && !smallMove.PageLost(); ++i) {
            // Each round moves the small page first, then the table. The fastest of each is kept.
            const double dSmall = smallMove.Move();
            const double dStriped = stripedMove.Move();
            best.dBase = std::min(best.dBase, dSmall);
            best.dSubject = std::min(best.dSubject, dStriped);
            dUsed += dSmall + dStriped;
        }
        const double dRatio = best.dSubject / best.dBase;
        // The busy verdict uses the larger of the two views' longest busy times.
        const double dBusy = std::max(stripedMove.LongestBusy(), smallMove.LongestBusy());
        std::printf("mouse move to another row until the renderer's repaint arrives: 10 KB page %.2f ms, striped table"
            " of 20,000 rows %.2f ms, ratio %.2f (target <= %.0f) %s; this thread busy per move at most %.2f ms (10 KB"
            " page) and %.2f ms (table) (target <= %.0f ms) %s\n", best.dBase * 1e3, best.dSubject * 1e3, dRatio,
            kTargetHoverRatio, BenchVerdict(dRatio <= kTargetHoverRatio), smallMove.LongestBusy() * 1e3,
            stripedMove.LongestBusy() * 1e3, kTargetHoldSeconds * 1e3, BenchVerdict(dBusy <= kTargetHoldSeconds));
        // Printed only when a wait ran out or a page finished again.
        if (stripedMove.Missed() || smallMove.Missed())
            std::printf("warning: %d moves on the table and %d on the 10 KB page brought no picture within %.0f s%s\n",
                stripedMove.Missed(), smallMove.Missed(), kMoveWaitSeconds,
                stripedMove.PageLost() || smallMove.PageLost() ? " (a renderer was ended, its view shows the error page)" : "");
    }
    // Both views are destroyed whether or not their loads succeeded.
    wkeDestroyWebView(smallView);
    wkeDestroyWebView(stripedView);
}

void ReportHostMemory(const char* pszPage)
{
    // Both figures are read at the moment of the call, with whatever page the caller has shown.
    std::printf("memory with the %s shown: this process (the host) %s; its renderer %s; previous design: measured by"
        " running the same line at commit %s\n", pszPage, MemoryText(ReadMemory(::GetCurrentProcess())).c_str(),
        MemoryText(RendererMemory()).c_str(), kPreviousDesign);
}
