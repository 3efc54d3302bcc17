/*
 * Measures how pictures that a local service delays reach a view. Forty small pictures are loaded
 * over HTTPS and then over HTTP, and each one is found on the painted view by the logo's colour in
 * its cell. Sixty large photographs are loaded in a process of their own, where the bytes the
 * service reports having sent are set against the library's per-page picture budget. The service's
 * ports come from the file named by ZELO_BENCH_STANDIN_PORTS, and a port of 0 skips a measure.
 * Both measures pump through BenchPumpUntil and read pixels again only when the view's paint count
 * has changed.
 */
#include "PictureBench.h"

#include "BenchHarness.h"
#include "BenchSelfRun.h"
#include "RendererBench.h"
#include "StandInQuery.h"
#include "tools/wke/common/RendererProtocol.h"
#include "wke.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The pixel buffers and the cell positions below are computed from this size.
const int kWidth = 600;  // MakeBenchView's
const int kHeight = 400;
// Cells go 12 to a row (600 / 48), so the 40 pictures fill 4 rows ending at y = 128 and the 60
// photographs fill 5 rows ending at y = 160, all inside the 400-pixel height.
const int kPictures = 40;
const int kPictureWidth = 48;  // the stand-in's logo
const int kPictureHeight = 32;
const uint32_t kLogoRgb = 0xF08C14;  // the logo's orange
// Goes into each address as "/delay200", the wait the service is asked for before answering.
const int kDelayMs = 200;
const double kGiveUpSeconds = 30;
const double kTargetLastSeconds = 3;

// The stand-in's port of this key, 0 when it is not running.
int StandInPort(const char* pszKey)
{
    // An unset variable returns 0, which means no port.
    wchar_t szPath[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"ZELO_BENCH_STANDIN_PORTS", szPath, MAX_PATH))
        return 0;
    std::ifstream file(szPath, std::ios::binary);
    // The file is scanned as text, not parsed: the first quoted key, then the next colon after it,
    // then atoi on what follows. For example, {"http": 8080} with key http gives 8080. An
    // unreadable file, a missing key or a missing colon gives 0.
    const std::string ports((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t at = ports.find(std::string("\"") + pszKey + "\"");
    const size_t colon = at == std::string::npos ? at : ports.find(':', at);
    return colon == std::string::npos ? 0 : std::atoi(ports.c_str() + colon + 1);
}

// The pictures shown: those whose place holds some of the logo's orange.
int PicturesShown(wkeWebView view)
{
    // Zero-filled, so pixels that the paint does not write can never match the colour.
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
    wkePaint2(view, pixels.data(), 0);
    const int perRow = kWidth / kPictureWidth;
    int shown = 0;
    for (int i = 0; i < kPictures; ++i) {
        // Cell i is at column i % 12 and row i / 12, so picture 13 has left 48 and top 32.
        const int left = i % perRow * kPictureWidth, top = i / perRow * kPictureHeight;
        bool orange = false;
        // Stops at the first pixel whose low 24 bits equal the logo's colour; the top byte is
        // ignored.
        for (int y = top; y < top + kPictureHeight && !orange; ++y)
            for (int x = left; x < left + kPictureWidth && !orange; ++x)
                orange = (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF) == kLogoRgb;
        shown += orange ? 1 : 0;
    }
    return shown;
}

void ReportPictures(const char* pszScheme, int nPort)
{
    // Addresses of this run's own, none of them asked before.
    static int s_nRun = 0;
    const std::wstring base = BenchWide(pszScheme) + L"://127.0.0.1:" + std::to_wstring(nPort) + L"/bench"
        + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nRun) + L"/delay"
        + std::to_wstring(kDelayMs) + L"/web/logo.png?";
    // A margin of 0 puts the first cell at the view's origin, where PicturesShown looks for it.
    std::wstring html = L"<body style=\"margin:0\">";
    for (int i = 0; i < kPictures; ++i)
        html += L"<img style=\"display:block;float:left\" width=\"48\" height=\"32\" src=\"" + base + std::to_wstring(i)
            + L"\">";
    BenchViewEvents events;
    wkeWebView view = MakeBenchView(events);
    const double dStart = BenchSeconds();
    wkeLoadHTMLW(view, html.c_str());
    // nPainted starts at -1 so that the first pass always reads pixels.
    int nShown = 0, nPainted = -1;
    double dLast = 0, dFinished = 0;
    BenchPumpUntil([&] {
        // A dFinished still 0 when printed means the load never finished within the bound.
        if (events.nFinished > 0 && dFinished == 0)
            dFinished = BenchSeconds() - dStart;
        if (events.nPainted != nPainted) {
            nPainted = events.nPainted;
            const int nNow = PicturesShown(view);
            // dLast is the time of the paint that first raised the count, so once all 40 are seen
            // it is when the last one appeared.
            if (nNow > nShown) {
                nShown = nNow;
                dLast = BenchSeconds() - dStart;
            }
        }
        // Otherwise BenchPumpUntil gives up after 30 s, and the figures are the ones reached by
        // then.
        return nShown == kPictures && events.nFinished > 0;
    }, kGiveUpSeconds);
    wkeDestroyWebView(view);
    std::printf("%d pictures from a server that answers each after %d ms (%s): %d of %d shown, the last %.2f s after the"
        " load began, loading-finished at %.2f s (target %d of %d within %.0f s) %s\n", kPictures, kDelayMs, pszScheme,
        nShown, kPictures, dLast, dFinished, kPictures, kPictures, kTargetLastSeconds,
        BenchVerdict(nShown == kPictures && dLast <= kTargetLastSeconds));
}

const char kLargeArgument[] = "--large-pictures";
const int kLargePictures = 60;
// Sent to the service as ?bytes=9000000 and printed as 9 MB by dividing by 1e6.
const unsigned kPhotoBytes = 9000000;
const uint32_t kPhotoRgb = 0x2080C0;  // the stand-in's photographs
const int kLargeDelayMs = 100;
const double kLargeGiveUpSeconds = 90;
const double kSettledSeconds = 3;     // the server sent nothing more, and the view painted nothing more
const double kTargetBytesRatio = 1.25;

// The photographs shown: those whose place shows the photograph's colour at its middle.
int PhotosShown(wkeWebView view)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
    wkePaint2(view, pixels.data(), 0);
    const int perRow = kWidth / kPictureWidth;
    int shown = 0;
    for (int i = 0; i < kLargePictures; ++i) {
        // Only the cell's middle pixel is tested: photograph 25 (column 1, row 2) is checked at
        // (72, 80).
        const int x = i % perRow * kPictureWidth + kPictureWidth / 2, y = i / perRow * kPictureHeight + kPictureHeight / 2;
        shown += (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF) == kPhotoRgb ? 1 : 0;
    }
    return shown;
}

} // namespace

void ReportLargePictures(const std::wstring& folder)
{
    // Without an http port, no process is started.
    if (StandInPort("http") == 0) {
        std::printf("large pictures: not measured, the stand-in service is not running (scripts/bench.sh starts it)\n");
        return;
    }
    bool bStarted = false, bEnded = false;
    // The child is given twice the measure's 90 s bound (180,000 ms), which leaves room for
    // destroying the view and finalising.
    std::string text = BenchRunSelf(BenchWide(kLargeArgument), folder + L"large-pictures.txt",
        static_cast<DWORD>(kLargeGiveUpSeconds * 2000), bStarted, bEnded);
    // Empty output is replaced, and the not-ended line is then added after it.
    if (!bStarted || text.empty())
        text = "large pictures: not measured, its process could not be started or wrote nothing\n";
    if (!bEnded)
        text += "large pictures: its process did not end\n";
    std::fputs(text.c_str(), stdout);
}

bool LargePicturesArgument(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], kLargeArgument) == 0;
}

// Runs in the child process. It initialises and finalises the library itself, so the byte and
// memory figures belong to this page alone. All photographs share the path prefix
// /bench-large-<pid>, which lets the service count only this page's requests and bytes.
int MeasureLargePictures()
{
    // Not checked here: the parent checks the port before starting this process.
    const int nPort = StandInPort("http");
    const std::wstring prefix = L"/bench-large-" + std::to_wstring(::GetCurrentProcessId());
    std::wstring html = L"<body style=\"margin:0\">";
    for (int i = 0; i < kLargePictures; ++i)
        html += L"<img style=\"display:block;float:left\" width=\"48\" height=\"32\" src=\"http://127.0.0.1:"
            + std::to_wstring(nPort) + prefix + L"/p" + std::to_wstring(i) + L"/delay" + std::to_wstring(kLargeDelayMs)
            + L"/web/photo.png?bytes=" + std::to_wstring(kPhotoBytes) + L"\">";
    wkeInitialize();
    BenchViewEvents events;
    wkeWebView view = MakeBenchView(events);
    const double dStart = BenchSeconds();
    wkeLoadHTMLW(view, html.c_str());
    // Until the load has finished, and the server has sent nothing more and the view painted
    // nothing more for a while.
    unsigned long long nSent = 0;
    int nShown = 0, nPainted = -1;
    // dChanged starts at the load, so the quiet period is counted from there if nothing ever
    // arrives. dAsked starting at 0 makes the first pass query at once.
    double dChanged = BenchSeconds(), dAsked = 0;
    std::string served;
    BenchPumpUntil([&] {
        if (events.nPainted != nPainted) {
            nPainted = events.nPainted;
            nShown = PhotosShown(view);
            dChanged = BenchSeconds();
        }
        // The service is queried at most every 0.25 s.
        if (BenchSeconds() - dAsked >= 0.25) {
            dAsked = BenchSeconds();
            served = StandInQuery::Get(nPort, L"/_served?prefix=" + prefix);
            const unsigned long long nNow = StandInQuery::Number(served, "bytes");
            // A change in either the byte count or the paint count restarts the 3 s quiet period.
            if (nNow != nSent) {
                nSent = nNow;
                dChanged = BenchSeconds();
            }
        }
        return events.nFinished > 0 && BenchSeconds() - dChanged >= kSettledSeconds;
    }, kLargeGiveUpSeconds);
    // The time of the last change, about 3 s before the pump stopped, or the last change before
    // the 90 s bound.
    const double dSettled = dChanged - dStart;
    // Read while the view still exists. PeakWorkingSetSize is the highest this process has
    // reached.
    PROCESS_MEMORY_COUNTERS memory {};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    wkeDestroyWebView(view);
    wkeFinalize();
    const double dBudget = static_cast<double>(RendererProtocol::kMaxPageImageBytes);
    // Bytes sent divided by the budget: 1.25 would mean a quarter more than the budget. The
    // verdict also needs at least one photograph shown.
    const double dRatio = nSent / dBudget;
    std::printf("a page of %d pictures of %.0f MB each (the stand-in over HTTP, each after %d ms), in a process of its"
        " own: %d shown; the server sent %.1f MB for the page's %.1f MB of pictures (%.2fx, target <= %.2fx) %s, to %llu"
        " requests, the last byte or paint %.2f s after the load began; the host's peak working set %.0f MB\n", kLargePictures,
        kPhotoBytes / 1e6, kLargeDelayMs, nShown, nSent / 1048576.0, dBudget / 1048576.0, dRatio, kTargetBytesRatio,
        BenchVerdict(dRatio <= kTargetBytesRatio && nShown > 0), StandInQuery::Number(served, "requests"), dSettled,
        memory.PeakWorkingSetSize / 1048576.0);
    // The exit code is 0 even when the verdict fails; the verdict appears only in the printed
    // line.
    return 0;
}

void ReportSlowPictures()
{
    // Both ports are needed; HTTPS is measured first, then HTTP.
    const int nHttp = StandInPort("http"), nHttps = StandInPort("https");
    if (nHttp == 0 || nHttps == 0) {
        std::printf("pictures from a slow server: not measured, the stand-in service is not running (scripts/bench.sh"
            " starts it)\n");
        return;
    }
    ReportPictures("https", nHttps);
    ReportPictures("http", nHttp);
}
