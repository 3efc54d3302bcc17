#include "BoundaryBench.h"

#include "BenchHarness.h"
#include "RendererBench.h"
#include "wke.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// BoundaryArgument takes a copy's command line only as exactly this argument followed by the
// measure's name.
const char kArgument[] = "--boundary";
const double kLoadWaitSeconds = 30;
// Each copy gets two minutes; past that RunCopy ends it with exit code 4.
const DWORD kChildMs = 120000;
const double kTargetFinaliseSeconds = 1;
// The flooded run must keep at least this share of the quiet run's ticks: 240 against 290 gives
// 0.83, a pass.
const double kTargetTickRatio = 0.8;
const double kTickSeconds = 3;
// What the program does with each picture reported, as a client's repaint of its window costs.
const double kPaintCostSeconds = 0.003;

std::wstring FolderOf(const std::wstring& path)
{
    // With no separator, npos + 1 wraps to 0 and the folder is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(module, szPath, MAX_PATH);
    return szPath;
}

bool LoadShown(wkeWebView view, BenchViewEvents& events, const wchar_t* html)
{
    // Only a finish after this load counts, and only a successful one shows the page.
    const int nBefore = events.nFinished;
    wkeLoadHTMLW(view, html);
    return BenchPumpUntil([&] { return events.nFinished > nBefore; }, kLoadWaitSeconds)
        && events.result == WKE_LOADING_SUCCEEDED;
}

int MeasureFinalise(bool bInJob)
{
    // The variable is set before wkeInitialize, and only for the outside-a-job case.
    if (!bInJob)
        ::SetEnvironmentVariableW(L"WKE_TEST_RENDERER_WITHOUT_JOB", L"1");
    wkeInitialize();
    BenchViewEvents events;
    events.dPaintCostSeconds = kPaintCostSeconds;
    wkeWebView view = MakeBenchView(events);
    const char* pszWhere = bInJob ? "in its job" : "outside any job";
    // If the page never shows, nothing is timed and the copy exits with 1.
    if (!LoadShown(view, events, L"<!--fault:child-stays--><p>held</p>")) {
        std::printf("wkeFinalize with a renderer whose pipe another process holds (%s): not measured, the page was not"
            " shown\n", pszWhere);
        return 1;
    }
    std::fflush(stdout);
    // The time covers destroying the view as well as wkeFinalize.
    const double dStart = BenchSeconds();
    wkeDestroyWebView(view);
    wkeFinalize();
    const double dSpent = BenchSeconds() - dStart;
    std::printf("wkeFinalize with a renderer whose pipe another process holds (%s): %.0f ms (target <= %.0f ms) %s\n",
        pszWhere, dSpent * 1e3, kTargetFinaliseSeconds * 1e3, BenchVerdict(dSpent <= kTargetFinaliseSeconds));
    return 0;
}

// wkeFinalize with several views alive, each renderer's pipe held by a child of its own outside
// any job (so that it outlives its renderer): the renderers are ended together, one deadline for
// all.
int MeasureFinaliseMany()
{
    // The views are never destroyed here: wkeFinalize meets all eight alive, and the 1 s target is
    // for the whole call.
    const int kViews = 8;
    ::SetEnvironmentVariableW(L"WKE_TEST_RENDERER_WITHOUT_JOB", L"1");
    wkeInitialize();
    BenchViewEvents events[kViews];
    for (BenchViewEvents& viewEvents : events) {
        viewEvents.dPaintCostSeconds = kPaintCostSeconds;
        if (!LoadShown(MakeBenchView(viewEvents), viewEvents, L"<!--fault:child-stays--><p>held</p>")) {
            std::printf("wkeFinalize with %d views, each renderer's pipe held by another process: not measured, a page"
                " was not shown\n", kViews);
            return 1;
        }
    }
    const double dStart = BenchSeconds();
    wkeFinalize();
    const double dSpent = BenchSeconds() - dStart;
    std::printf("wkeFinalize with %d views, each renderer's pipe held by another process: %.0f ms in all (target <="
        " %.0f ms) %s\n", kViews, dSpent * 1e3, kTargetFinaliseSeconds * 1e3,
        BenchVerdict(dSpent <= kTargetFinaliseSeconds));
    return 0;
}

// A timer procedure gets no context of its own, so the count lives here and TicksWhileShown resets
// it.
int g_nTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nTicks;
}

// Ticks of a 10 ms timer of this thread in kTickSeconds, pumping, while the view shows html.
int TicksWhileShown(const wchar_t* html, int& nPictures)
{
    BenchViewEvents events;
    events.dPaintCostSeconds = kPaintCostSeconds;
    wkeWebView view = MakeBenchView(events);
    if (!LoadShown(view, events, html)) {
        wkeDestroyWebView(view);
        return -1;
    }
    const int nPaintedBefore = events.nPainted;
    g_nTicks = 0;
    // With no window, WM_TIMER goes to this thread's queue, and Windows makes it only when no
    // other message waits, so a flood of messages shows as fewer ticks.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, CountTick);
    // A condition that is never true pumps for the full three seconds.
    BenchPumpUntil([] { return false; }, kTickSeconds);
    ::KillTimer(nullptr, timer);
    nPictures = events.nPainted - nPaintedBefore;
    wkeDestroyWebView(view);
    return g_nTicks;
}

int MeasureFlood()
{
    wkeInitialize();
    int nQuietPictures = 0, nFloodPictures = 0;
    const int nQuiet = TicksWhileShown(L"<p>quiet</p>", nQuietPictures);
    const int nFlood = TicksWhileShown(L"<!--fault:flood--><p>flood</p>", nFloodPictures);
    wkeFinalize();
    if (nQuiet <= 0 || nFlood < 0) {
        std::printf("a flooding renderer: not measured, a page was not shown\n");
        return 1;
    }
    // Three seconds of a 10 ms timer give at most about 300 ticks; nQuiet of 0 was excluded above,
    // so the division is defined.
    const double dRatio = static_cast<double>(nFlood) / nQuiet;
    std::printf("a flooding renderer (%d pictures in %.0f s, each %.0f ms of the program's painting): 10 ms timer ticks"
        " in %.0f s %d against %d with a quiet renderer, ratio %.2f (target >= %.1f) %s\n", nFloodPictures,
        kTickSeconds, kPaintCostSeconds * 1e3, kTickSeconds, nFlood, nQuiet, dRatio, kTargetTickRatio,
        BenchVerdict(dRatio >= kTargetTickRatio));
    return 0;
}

// This program's copy beside a copy of wke.dll and the stand-in renderer, run for the measure.
void RunCopy(const std::wstring& folder, const char* pszMeasure)
{
    const std::wstring self = ModulePath(nullptr);
    // A folder of each measure's own: a process of the last may still hold its files.
    const std::wstring copy = folder + L"boundary-" + BenchWide(pszMeasure) + L"\\";
    ::CreateDirectoryW(copy.c_str(), nullptr);
    const std::wstring faulty = FolderOf(self) + L"..\\tests-bin\\wke_renderer_faulty\\wkerender.exe";
    // FALSE lets each run overwrite the copies a previous run left.
    if (!::CopyFileW(self.c_str(), (copy + L"bench_wke.exe").c_str(), FALSE)
        || !::CopyFileW(ModulePath(::GetModuleHandleW(L"wke.dll")).c_str(), (copy + L"wke.dll").c_str(), FALSE)
        || !::CopyFileW(faulty.c_str(), (copy + L"wkerender.exe").c_str(), FALSE)) {
        std::printf("%s: not measured, the stand-in renderer (wke_faulty_renderer) is not built\n", pszMeasure);
        return;
    }
    // CreateProcessW may write into its command line, so it gets the string's own writable buffer.
    std::wstring commandLine = L"\"" + copy + L"bench_wke.exe\" " + BenchWide(kArgument) + L" " + BenchWide(pszMeasure);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW((copy + L"bench_wke.exe").c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
            nullptr, &startup, &process)) {
        std::printf("%s: not measured, its process could not be started\n", pszMeasure);
        return;
    }
    // The copies run one after another: the next starts only once this one has ended or been
    // ended.
    if (::WaitForSingleObject(process.hProcess, kChildMs) != WAIT_OBJECT_0) {
        std::printf("%s: did not end in %lu s over\n", pszMeasure, kChildMs / 1000);
        ::TerminateProcess(process.hProcess, 4);
        ::WaitForSingleObject(process.hProcess, 10000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

} // namespace

void ReportBoundary(const std::wstring& folder)
{
    for (const char* pszMeasure : { "finalise-held", "finalise-held-outside-job", "finalise-8-held", "flood" })
        RunCopy(folder, pszMeasure);
}

const char* BoundaryArgument(int argc, char** argv)
{
    // Anything but exactly three arguments is a normal run.
    return argc == 3 && std::strcmp(argv[1], kArgument) == 0 ? argv[2] : nullptr;
}

int MeasureBoundary(const char* pszMeasure)
{
    // Every line out at once: a figure given up ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (std::strcmp(pszMeasure, "finalise-held") == 0)
        return MeasureFinalise(true);
    if (std::strcmp(pszMeasure, "finalise-held-outside-job") == 0)
        return MeasureFinalise(false);
    if (std::strcmp(pszMeasure, "finalise-8-held") == 0)
        return MeasureFinaliseMany();
    if (std::strcmp(pszMeasure, "flood") == 0)
        return MeasureFlood();
    // An unknown name exits with 2, apart from 1 for a page not shown and 0 for a line measured.
    std::printf("%s: no such measure\n", pszMeasure);
    return 2;
}
