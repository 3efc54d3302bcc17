#include "HostilePageBench.h"

#include "BenchHarness.h"
#include "BenchHoldProbe.h"
#include "BenchSelfRun.h"
#include "tests/wke/HostilePages.h"
#include "wke.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kArgument[] = "--hostile-page";
const int kWidth = 600;
const int kHeight = 400;
const double kGiveUpSeconds = 30;
// The load and the use of the page, given up after kGiveUpSeconds each, then the view's
// destruction and the library's finalising.
const DWORD kChildMs = static_cast<DWORD>(kGiveUpSeconds * 1000) * 3;
const double kTargetHoldSeconds = 0.1;
const double kTargetEndSeconds = 5;

struct PageEvents {
    double dStart = 0;
    double dFinished = 0;  // seconds after the load call
    int nFinished = 0;
    wkeLoadingResult result = WKE_LOADING_SUCCEEDED;
    std::wstring reason;   // of a failed load
    bool bCut = false;     // the library warned that it cut the page
};

void Listen(wkeWebView view, PageEvents& events)
{
    wkeOnLoadingFinish(view, [](wkeWebView, void* param, wkeString, wkeLoadingResult result, wkeString reason) {
        auto& events = *static_cast<PageEvents*>(param);
        if (events.nFinished++ == 0) {
            events.dFinished = BenchSeconds() - events.dStart;
            events.result = result;
            if (reason && wkeGetStringW(reason))
                events.reason = wkeGetStringW(reason);
        }
    }, &events);
    wkeOnConsoleMessage(view, [](wkeWebView, void* param, wkeConsoleLevel level, wkeString, wkeString, unsigned) {
        if (level == WKE_CONSOLE_LEVEL_WARNING)
            static_cast<PageEvents*>(param)->bCut = true;
    }, &events);
}

// Pumps this thread's messages, the probe's through the probe, until fnDone or the probe's
// time to give up.
template <class F>
bool PumpUntil(BenchHoldProbe& probe, F fnDone)
{
    MSG msg;
    while (!fnDone()) {
        if (probe.GaveUp() || ::GetMessageW(&msg, nullptr, 0, 0) <= 0)
            return false;
        if (probe.Take(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

// Pumps until the probe's message has come round twice: what was queued before has run.
bool Settle(BenchHoldProbe& probe)
{
    int nTurns = 0;
    MSG msg;
    while (nTurns < 2) {
        if (probe.GaveUp() || ::GetMessageW(&msg, nullptr, 0, 0) <= 0)
            return false;
        if (probe.Take(msg)) {
            ++nTurns;
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

std::string Outcome(const PageEvents& events)
{
    if (events.result != WKE_LOADING_SUCCEEDED)
        return "failed with the error page (" + BenchUtf8(events.reason) + ")";
    return events.bCut ? "shown cut" : "shown";
}

// Scrolls, moves the mouse down the page, clicks down it and reloads; false when the reload
// did not end before the probe gave up.
bool UsePage(wkeWebView view, PageEvents& events, BenchHoldProbe& probe)
{
    for (int notch = 0; notch < 3; ++notch)
        wkeFireMouseWheelEvent(view, kWidth / 2, kHeight / 2, -WHEEL_DELTA, 0);
    Settle(probe);
    for (int y = 5; y < kHeight; y += 20)
        wkeFireMouseEvent(view, WM_MOUSEMOVE, kWidth / 3, y, 0);
    Settle(probe);
    for (int y = 5; y < kHeight; y += 30) {
        wkeFireMouseEvent(view, WM_LBUTTONDOWN, kWidth / 4, y, MK_LBUTTON);
        wkeFireMouseEvent(view, WM_LBUTTONUP, kWidth / 4, y, 0);
    }
    Settle(probe);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    wkePaint2(view, pixels.data(), 0);
    const int nBefore = events.nFinished;
    wkeReload(view);
    return PumpUntil(probe, [&] { return events.nFinished > nBefore; });
}

// Writes the page and its files into the folder; the page's size in bytes.
size_t WritePage(const HostilePages::Page& page, const std::wstring& folder)
{
    for (const HostilePages::File& file : page.files)
        BenchWriteText(folder + BenchWide(file.name), file.bytes);
    BenchWriteText(folder + BenchWide(page.name), page.html);
    return page.html.size();
}

// Starts this program for the kind with its output going to a file, waits for it within the
// bound, and prints what it wrote.
void RunKind(const HostilePages::Kind& kind, const std::wstring& folder)
{
    bool bStarted = false, bEnded = false;
    std::string text = BenchRunSelf(BenchWide(kArgument) + L" " + BenchWide(kind.name),
        folder + BenchWide(kind.name) + L".txt", kChildMs, bStarted, bEnded);
    if (!bStarted) {
        std::printf("%s: not measured, its process could not be started\n", kind.what);
        return;
    }
    if (text.empty())
        text = std::string(kind.what) + ": no figures";
    if (!bEnded)
        text += (text.back() == '\n' ? std::string(kind.what) + ":" : std::string(";")) + " did not end in "
            + std::to_string(kChildMs / 1000) + " s (the view's destruction or the library's finalising) over\n";
    if (text.back() != '\n')
        text += '\n';
    std::fputs(text.c_str(), stdout);
}

} // namespace

void ReportHostilePages(const std::wstring& folder)
{
    std::printf("hostile pages, each in a process of its own, in a %d x %d view (given up after %.0f s):\n", kWidth,
        kHeight, kGiveUpSeconds);
    for (const HostilePages::Kind& kind : HostilePages::Kinds())
        RunKind(kind, folder);
}

const char* HostilePageArgument(int argc, char** argv)
{
    return argc == 3 && std::strcmp(argv[1], kArgument) == 0 ? argv[2] : nullptr;
}

int MeasureHostilePage(const char* pszKind)
{
    const HostilePages::Kind* kind = HostilePages::FindKind(pszKind);
    if (!kind) {
        std::printf("%s: no such kind of page\n", pszKind);
        return 2;
    }
    const std::wstring folder = BenchScratchFolder(L"wke_bench_" + BenchWide(pszKind));
    const HostilePages::Page page = kind->make();
    const size_t nBytes = WritePage(page, folder);
    wkeInitialize();
    PageEvents events;
    wkeWebView view = wkeCreateWebView();
    wkeResize(view, kWidth, kHeight);
    Listen(view, events);

    std::string figure = std::string(kind->what);
    double dLoadHold = 0, dUseHold = 0, dGrowthMb = 0;
    bool bReloaded = false;
    {
        BenchHoldProbe probe(figure.c_str(), kGiveUpSeconds);
        events.dStart = BenchSeconds();
        wkeLoadFileW(view, (folder + BenchWide(page.name)).c_str());
        PumpUntil(probe, [&] { return events.nFinished > 0; });
        dLoadHold = probe.LongestHold();
        dGrowthMb = probe.LargestGrowth() / (1024.0 * 1024.0);
    }
    const bool bEnded = events.nFinished > 0;
    if (bEnded) {
        BenchHoldProbe probe((figure + ", scrolled, hovered, clicked and reloaded").c_str(), kGiveUpSeconds);
        bReloaded = UsePage(view, events, probe);
        dUseHold = probe.LongestHold();
    }
    if (!bEnded) {
        std::printf("%s (%zu bytes): did not end in %.0f s (target <= %.0f s) over; longest hold while loading %.0f ms"
            " (target <= %.0f ms) %s; the process grew by %.0f MB at most", kind->what, nBytes, kGiveUpSeconds,
            kTargetEndSeconds, dLoadHold * 1e3, kTargetHoldSeconds * 1e3, BenchVerdict(dLoadHold <= kTargetHoldSeconds),
            dGrowthMb);
    } else {
        const double dHold = std::max(dLoadHold, dUseHold);
        std::printf("%s (%zu bytes): %s after %.2f s (target <= %.0f s) %s; longest hold %.1f ms loading, %.1f ms"
            " scrolled, hovered, clicked and reloaded%s (target <= %.0f ms) %s; the process grew by %.0f MB at most",
            kind->what, nBytes, Outcome(events).c_str(), events.dFinished, kTargetEndSeconds,
            BenchVerdict(events.dFinished <= kTargetEndSeconds), dLoadHold * 1e3, dUseHold * 1e3,
            bReloaded ? "" : " (the reload did not end)", kTargetHoldSeconds * 1e3,
            BenchVerdict(dHold <= kTargetHoldSeconds && bReloaded), dGrowthMb);
    }
    // The line stays open: a destruction or finalising that never returns is added by the
    // process that started this one.
    std::fflush(stdout);
    const double dStart = BenchSeconds();
    wkeDestroyWebView(view);
    wkeFinalize();
    std::printf("; destroyed and finalised in %.0f ms\n", (BenchSeconds() - dStart) * 1e3);
    BenchRemoveTree(folder);
    return bEnded ? 0 : 1;
}
