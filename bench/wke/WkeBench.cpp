// The web-view library through its exported functions, in a 600 x 400 view.
// - A 200 KB local page (quote tables and paragraphs of Traditional Chinese): loading it until
//   its loading-finished event (the file read on the library's worker, the hop back to this
//   thread, parse, layout and the first picture) against litehtml's own parse and layout of the
//   same bytes called directly (through the same container); and the repaint after scrolling by
//   one line (until the picture that shows it has been copied out) against the repaint of the
//   view without a change (the copy out alone).
// - Pages from outside must not hold the window: the longest time this thread stays away from
//   its message loop while a 17 MB page of paragraphs loads, and while a page nested 100,000
//   elements deep loads (and how long until it is shown or fails, and the most the process grew
//   meanwhile), each given up after 120 s or once the process has grown by 3 GB, more than the
//   shipped 32-bit client could hold.
// - Pages the renderer converts: the longest hold while a 32 MB text/plain page loads, and what a
//   28 MB Big5 page comes to (shown cut).
// - A wheel step (one notch, until the picture that shows it has been copied out) near the end
//   of the 17 MB page against the same step on a 10 KB page of the same paragraphs, and a mouse
//   move from one paragraph to another on both.
// - The renderer's start, its memory, and a mouse move's repaint coming back from it; the host's
//   memory with the 200 KB page shown (RendererBench.h).
// - One line for each kind of hostile page (HostilePageBench.h).
// - The boundary with a misbehaving renderer: finalising while another process holds its pipe,
//   and a 10 ms timer's ticks while it floods the window with pictures (BoundaryBench.h).
// Like for like under Wine: one plain window's repaint of the same area, which any view shown
// on the screen pays on top.
#include "BenchHarness.h"
#include "BenchHoldProbe.h"
#include "BoundaryBench.h"
#include "CGdiContainer.h"
#include "HostilePageBench.h"
#include "RendererBench.h"
#include "wke.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kWidth = 600;
const int kHeight = 400;
const int kLoadRounds = 15;
const int kPaintRounds = 300;
const int kLineDelta = WHEEL_DELTA / 3;  // a notch moves three lines
const int kNotchPixels = 60;            // of 20 px each
const double kGiveUpSeconds = 120;
const int kWheelRounds = 300;
const double kWheelBudgetSeconds = 30;   // a slow step is timed fewer times, never fewer than 3
const DWORD kRepaintWaitMs = 2000;

const double kTargetLoadRatio = 1.3;
const double kTargetHoldSeconds = 0.1;
const double kTargetDeepSeconds = 5;
const double kTargetWheelRatio = 2;
const double kTargetHoverRatio = 2;

std::string MakeQuotePage(size_t bytes)
{
    const std::wstring names[] = { L"台積電", L"鴻海", L"聯發科", L"富邦金", L"國泰金", L"中華電", L"台達電", L"日月光投控" };
    const std::wstring note = L"證券交易具有風險，投資人於開戶及交易前，應審慎評估自身財務狀況與風險承受能力。"
        L"過去之績效不代表未來之報酬，行情資訊僅供參考。";
    std::wstring page = L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>盤後行情</title>"
        L"<style>table{border-collapse:collapse} .up{color:#c00000} .down{color:#008000} th{background:#e0e8f0}</style>"
        L"</head><body>";
    for (int block = 0; BenchUtf8(page).size() < bytes; ++block) {
        page += L"<h2>第 " + std::to_wstring(block + 1) + L" 節 盤後行情</h2><p>" + note + L"</p>";
        page += L"<table border=\"1\" cellpadding=\"3\"><tr><th>代號</th><th>名稱</th><th>成交價</th><th>漲跌</th><th>成交量</th></tr>";
        for (int row = 0; row < 20; ++row) {
            const int code = 1101 + block * 20 + row;
            page += L"<tr><td>" + std::to_wstring(code) + L"</td><td>" + names[(block + row) % 8] + L"</td><td>"
                + std::to_wstring(100 + row) + L".50</td><td class=\"" + (row % 2 ? L"up\">+" : L"down\">-")
                + std::to_wstring(row % 7) + L".00</td><td>" + std::to_wstring(1000 * (row + 3)) + L"</td></tr>";
        }
        page += L"</table>";
    }
    page += L"</body></html>";
    return BenchUtf8(page);
}

// Paragraphs of the risk note's sentences, numbered, up to the size in bytes of UTF-8.
std::string MakeParagraphPage(size_t bytes)
{
    const std::string sentences[] = {
        BenchUtf8(L"證券交易具有風險，投資人於開戶及交易前，應審慎評估自身財務狀況與風險承受能力。"),
        BenchUtf8(L"過去之績效不代表未來之報酬，行情資訊僅供參考，投資人應自行判斷並承擔交易結果。"),
        BenchUtf8(L"本系統提供之報價、新聞與分析內容，係由資訊來源提供，如有延遲、中斷或錯誤，本公司不負賠償責任。"),
        BenchUtf8(L"委託下單前請確認帳號、商品代碼、價格與數量，委託一經送出即依交易所規定處理。"),
    };
    const std::string tail = "</body></html>";
    std::string page = BenchUtf8(L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>風險預告書</title></head><body>");
    page.reserve(bytes + 1024);
    for (int paragraph = 0; page.size() + tail.size() < bytes; ++paragraph) {
        page += "<p>" + std::to_string(paragraph + 1) + ". ";
        for (int i = 0; i < 5; ++i)
            page += sentences[(paragraph + i) % 4];
        page += "</p>\n";
    }
    return page + tail;
}

std::string MakeDeepPage(int depth)
{
    std::string page = "<!DOCTYPE html><html><body>";
    page.reserve(static_cast<size_t>(depth) * 11 + 64);
    for (int i = 0; i < depth; ++i)
        page += "<div>";
    page += BenchUtf8(L"深");
    for (int i = 0; i < depth; ++i)
        page += "</div>";
    return page + "</body></html>";
}

// The page's images and links go nowhere when litehtml is called directly.
class CNoHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring&) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
};

// What a view's events say about its current load.
struct LoadEvents {
    double dReady = 0;       // seconds after the load call, 0 while not ready
    double dFinished = 0;    // likewise
    wkeLoadingResult result = WKE_LOADING_SUCCEEDED;
    bool bCut = false;       // the library warned that it cut the page
    double dStart = 0;
    int nFinished = 0;
    double dGrowthMb = 0;    // the most the process grew while the page loaded
    std::wstring reason;     // of a failed load
};

void Listen(wkeWebView view, LoadEvents& events)
{
    wkeOnDocumentReady(view, [](wkeWebView, void* param, void*) {
        auto& events = *static_cast<LoadEvents*>(param);
        if (events.dReady == 0)
            events.dReady = BenchSeconds() - events.dStart;
    }, &events);
    wkeOnLoadingFinish(view, [](wkeWebView, void* param, wkeString, wkeLoadingResult result, wkeString reason) {
        auto& events = *static_cast<LoadEvents*>(param);
        events.dFinished = BenchSeconds() - events.dStart;
        events.result = result;
        events.reason = reason ? wkeGetStringW(reason) : L"";
        ++events.nFinished;
    }, &events);
    wkeOnConsoleMessage(view, [](wkeWebView, void* param, wkeConsoleLevel level, wkeString, wkeString, unsigned) {
        if (level == WKE_CONSOLE_LEVEL_WARNING)
            static_cast<LoadEvents*>(param)->bCut = true;
    }, &events);
}

std::string Outcome(const LoadEvents& events)
{
    return events.nFinished == 0 ? "did not finish"
        : events.result != WKE_LOADING_SUCCEEDED ? "failed with the error page (" + BenchUtf8(events.reason) + ")"
        : events.bCut ? "shown cut" : "shown whole";
}

// Loads a file and pumps this thread's messages until the load finishes or the time to give up
// has passed; the longest hold of the thread meanwhile is returned.
double LoadHeld(wkeWebView view, LoadEvents& events, const std::wstring& path, const char* pszFigure)
{
    events = LoadEvents();
    double dHold = 0;
    {
        BenchHoldProbe probe(pszFigure, kGiveUpSeconds);
        events.dStart = BenchSeconds();
        wkeLoadFileW(view, path.c_str());
        MSG msg;
        while (events.nFinished == 0 && !probe.GaveUp() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (probe.Take(msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        dHold = probe.LongestHold();
        events.dGrowthMb = probe.LargestGrowth() / (1024.0 * 1024.0);
    }
    if (events.nFinished == 0)
        wkeStopLoading(view);
    return dHold;
}

// The fastest of up to nRounds alternating rounds, fewer once both sides together have used
// the budget, so that a step that takes seconds still ends in time.
template <class B, class S>
BenchPair FastestAlternatingWithin(int nRounds, double dBudget, B fnBase, S fnSubject)
{
    BenchPair best;
    double dUsed = 0;
    for (int i = 0; i < nRounds && (i < 3 || dUsed < dBudget); ++i) {
        const double dStart = BenchSeconds();
        fnBase();
        const double dMiddle = BenchSeconds();
        fnSubject();
        const double dEnd = BenchSeconds();
        best.dBase = std::min(best.dBase, dMiddle - dStart);
        best.dSubject = std::min(best.dSubject, dEnd - dMiddle);
        dUsed += dEnd - dStart;
    }
    return best;
}

// A turn of the wheel one way and back the other in turn, so that the page never runs out, timed
// from the turn until the picture that shows it has been copied out: the view has drawn again (its
// dirty flag) and what was copied differs from the picture before the turn. Whether it is that
// picture moved by the turn's rows is checked once the clock has stopped.
class WheelStepper {
public:
    // delta: the first turn's (positive: up); rows: the view's rows it moves.
    WheelStepper(wkeWebView view, int delta, int rows) : m_view(view), m_nDelta(delta), m_nRows(rows)
    {
        for (std::vector<uint32_t>& picture : m_pictures)
            picture.resize(static_cast<size_t>(kWidth) * kHeight);
        wkePaint2(m_view, Before().data(), 0);
    }

    void Step()
    {
        const int delta = m_nDelta;
        m_nDelta = -m_nDelta;
        ++m_nSteps;
        // A picture drawn before the turn is not the turn's: it is what the turn moves.
        if (wkeIsDirty(m_view)) {
            ++m_nStale;
            wkePaint2(m_view, Before().data(), 0);
        }
        const double dStart = BenchSeconds();
        if (!wkeFireMouseWheelEvent(m_view, 10, 10, delta, 0)) {
            ++m_nRefused;
            return;
        }
        const DWORD dwStart = ::GetTickCount();
        bool bChanged = false;
        while (!bChanged && WaitDirty(dwStart)) {
            wkePaint2(m_view, After().data(), 0);
            bChanged = std::memcmp(After().data(), Before().data(), After().size() * sizeof(uint32_t)) != 0;
        }
        const double dSeconds = BenchSeconds() - dStart;
        if (!bChanged) {
            ++m_nMissed;
            return;
        }
        if (MovedBy(delta)) {
            ++m_nShown;
            m_dBest = std::min(m_dBest, dSeconds);
        } else {
            ++m_nOther;
        }
        m_nAfter = 1 - m_nAfter;
    }

    // Whether every turn was shown, as the picture moved by its rows.
    bool AllShown() const { return m_nShown == m_nSteps; }
    bool AnyShown() const { return m_nShown > 0; }
    double Best() const { return m_dBest; }
    // What became of the turns that were not shown.
    std::string Account(const char* pszPage) const
    {
        char text[320];
        std::snprintf(text, sizeof(text), "%s: %d of %d turns shown; %d refused by the view, %d not drawn within"
            " %lu ms, %d drawn but not moved by the turn's %d rows; %d times a picture was waiting before the turn",
            pszPage, m_nShown, m_nSteps, m_nRefused, m_nMissed, static_cast<unsigned long>(kRepaintWaitMs), m_nOther,
            m_nRows, m_nStale);
        return text;
    }

private:
    std::vector<uint32_t>& Before() { return m_pictures[1 - m_nAfter]; }
    std::vector<uint32_t>& After() { return m_pictures[m_nAfter]; }

    bool WaitDirty(DWORD dwStart)
    {
        while (!wkeIsDirty(m_view)) {
            const DWORD dwWaited = ::GetTickCount() - dwStart;
            if (dwWaited >= kRepaintWaitMs)
                return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kRepaintWaitMs - dwWaited, QS_ALLINPUT);
            BenchPump();
        }
        return true;
    }

    // A turn up (a positive delta) shows the page's rows lower in the view.
    bool MovedBy(int delta)
    {
        const size_t row = kWidth;
        const size_t kept = row * (kHeight - m_nRows);
        const uint32_t* before = Before().data();
        const uint32_t* after = After().data();
        return delta > 0 ? std::equal(before, before + kept, after + row * m_nRows)
                         : std::equal(before + row * m_nRows, before + row * kHeight, after);
    }

    wkeWebView m_view;
    std::vector<uint32_t> m_pictures[2];
    int m_nAfter { 0 };       // the picture the next turn is copied into; the other is before it
    int m_nDelta;             // the next turn's
    const int m_nRows;
    double m_dBest { 1e9 };
    int m_nSteps { 0 };
    int m_nShown { 0 };
    int m_nRefused { 0 };
    int m_nMissed { 0 };
    int m_nOther { 0 };
    int m_nStale { 0 };
};

wkeWebView MakeView(LoadEvents& events)
{
    wkeWebView view = wkeCreateWebView();
    wkeResize(view, kWidth, kHeight);
    Listen(view, events);
    return view;
}

void ReportLoadAndLayOut(const std::wstring& folder)
{
    const std::wstring path = folder + L"page.html";
    const std::string bytes = MakeQuotePage(200 * 1024);
    BenchWriteText(path, bytes);
    std::printf("page: %zu bytes of HTML in a %d x %d view\n", bytes.size(), kWidth, kHeight);

    LoadEvents events;
    wkeWebView view = MakeView(events);
    auto loadThroughLibrary = [&] {
        const int before = events.nFinished;
        wkeLoadFileW(view, path.c_str());
        MSG message;
        while (events.nFinished == before && ::GetMessageW(&message, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&message);
    };
    CNoHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    int height = 0;
    auto parseAndLayOut = [&] {
        litehtml::document::ptr document = litehtml::document::createFromString(bytes.c_str(), &container,
            CGdiContainer::MasterCss());
        document->render(kWidth);
        height = document->height();
    };
    loadThroughLibrary();  // the fonts' widths measured once on either side
    // Before litehtml runs in this process for the comparison below.
    ReportHostMemory(("page of " + std::to_string(bytes.size()) + " bytes").c_str());
    parseAndLayOut();
    const BenchPair load = BenchFastestAlternating(kLoadRounds, parseAndLayOut, loadThroughLibrary);
    const double dLoadRatio = load.dSubject / load.dBase;
    std::printf("load and lay out: litehtml direct %.2f ms, through the library %.2f ms, ratio %.2f (target <= %.2f) %s;"
        " page %d px high\n", load.dBase * 1e3, load.dSubject * 1e3, dLoadRatio, kTargetLoadRatio,
        BenchVerdict(dLoadRatio <= kTargetLoadRatio), height);

    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    auto repaintUnchanged = [&] {
        wkeSetDirty(view, true);
        wkePaint2(view, pixels.data(), 0);
    };
    WheelStepper scroller(view, -kLineDelta, kLineDelta * kNotchPixels / WHEEL_DELTA);  // down first, from the top
    const BenchPair paint = BenchFastestAlternating(kPaintRounds, repaintUnchanged, [&] { scroller.Step(); });
    if (scroller.AnyShown())
        std::printf("repaint: without a change %.3f ms, after scrolling one line %.3f ms, ratio %.2f\n",
            paint.dBase * 1e3, scroller.Best() * 1e3, scroller.Best() / paint.dBase);
    else
        std::printf("repaint after scrolling one line: not measured, the view showed none of its turns\n");
    if (!scroller.AllShown())
        std::printf("warning: scrolling one line on the %zu byte page: %s\n", bytes.size(),
            scroller.Account("the view").c_str());
    wkeDestroyWebView(view);
}

void ReportDeepPage(const std::wstring& folder)
{
    const std::wstring path = folder + L"deep.html";
    BenchWriteText(path, MakeDeepPage(100000));
    LoadEvents events;
    wkeWebView view = MakeView(events);
    const double dHold = LoadHeld(view, events, path, "page nested 100,000 deep");
    if (events.nFinished == 0) {
        std::printf("page nested 100,000 deep: did not finish in %.0f s (target <= %.0f s) over; longest hold %.0f ms\n",
            kGiveUpSeconds, kTargetDeepSeconds, dHold * 1e3);
    } else {
        const char* pszOutcome = events.result == WKE_LOADING_SUCCEEDED ? (events.bCut ? "shown, nesting cut" : "shown")
            : "failed with the error page";
        std::printf("page nested 100,000 deep: %s after %.2f s (target <= %.0f s) %s; longest hold %.1f ms"
            " (target <= %.0f ms) %s; the process grew by %.0f MB at most\n", pszOutcome, events.dFinished,
            kTargetDeepSeconds, BenchVerdict(events.dFinished <= kTargetDeepSeconds), dHold * 1e3, kTargetHoldSeconds * 1e3,
            BenchVerdict(dHold <= kTargetHoldSeconds), events.dGrowthMb);
    }
    wkeDestroyWebView(view);
}

// The 17 MB page's load, then its wheel step against a 10 KB page's.
void ReportLargePage(const std::wstring& folder)
{
    const std::wstring largePath = folder + L"large.html";
    const std::wstring smallPath = folder + L"small.html";
    const std::string large = MakeParagraphPage(17u * 1024 * 1024);
    BenchWriteText(largePath, large);
    BenchWriteText(smallPath, MakeParagraphPage(10 * 1024));

    LoadEvents largeEvents;
    wkeWebView largeView = MakeView(largeEvents);
    const double dHold = LoadHeld(largeView, largeEvents, largePath, "17 MB page of paragraphs");
    if (largeEvents.nFinished == 0) {
        std::printf("17 MB page of paragraphs (%zu bytes): did not finish in %.0f s; longest hold %.0f ms"
            " (target <= %.0f ms) %s\n", large.size(), kGiveUpSeconds, dHold * 1e3, kTargetHoldSeconds * 1e3,
            BenchVerdict(dHold <= kTargetHoldSeconds));
        std::printf("wheel step on the 17 MB page: not measured, the page did not finish loading\n");
        wkeDestroyWebView(largeView);
        return;
    }
    std::printf("17 MB page of paragraphs (%zu bytes): %s, ready after %.2f s, finished after %.2f s; longest hold"
        " %.1f ms (target <= %.0f ms) %s; the process grew by %.0f MB at most\n", large.size(),
        Outcome(largeEvents).c_str(), largeEvents.dReady, largeEvents.dFinished, dHold * 1e3,
        kTargetHoldSeconds * 1e3, BenchVerdict(dHold <= kTargetHoldSeconds), largeEvents.dGrowthMb);

    LoadEvents smallEvents;
    wkeWebView smallView = MakeView(smallEvents);
    LoadHeld(smallView, smallEvents, smallPath, "10 KB page of paragraphs");
    if (smallEvents.nFinished == 0 || smallEvents.result != WKE_LOADING_SUCCEEDED)
        std::printf("warning: the 10 KB page of paragraphs %s after %.2f s\n", Outcome(smallEvents).c_str(),
            smallEvents.dFinished);
    // Both near the end of their pages, where a walk from the top would cost the most, a view's
    // height above it, where both views show paragraphs alone (the 17 MB page ends in the note
    // that it was cut); the steps begin once the views have drawn there.
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (wkeWebView view : { largeView, smallView }) {
        for (unsigned key : { VK_END, VK_PRIOR }) {
            wkePaint2(view, pixels.data(), 0);
            if (wkeFireKeyDownEvent(view, key, 0, false))
                BenchPumpUntil([&] { return wkeIsDirty(view); }, kRepaintWaitMs / 1000.0);
        }
        wkePaint2(view, pixels.data(), 0);
    }
    WheelStepper largeStepper(largeView, WHEEL_DELTA, kNotchPixels), smallStepper(smallView, WHEEL_DELTA, kNotchPixels);
    double dUsed = 0;
    for (int i = 0; i < kWheelRounds && (i < 3 || dUsed < kWheelBudgetSeconds); ++i) {
        const double dStart = BenchSeconds();
        smallStepper.Step();
        largeStepper.Step();
        dUsed += BenchSeconds() - dStart;
    }
    if (smallStepper.AnyShown() && largeStepper.AnyShown()) {
        const double dWheelRatio = largeStepper.Best() / smallStepper.Best();
        std::printf("wheel step and copy out: 10 KB page %.3f ms, 17 MB page %.3f ms, ratio %.2f (target <= %.0f) %s\n",
            smallStepper.Best() * 1e3, largeStepper.Best() * 1e3, dWheelRatio, kTargetWheelRatio,
            BenchVerdict(dWheelRatio <= kTargetWheelRatio));
    } else {
        std::printf("wheel step and copy out: not measured, a view showed none of its turns\n");
    }
    for (const auto& side : { std::make_pair(&smallStepper, "10 KB page"), std::make_pair(&largeStepper, "17 MB page") })
        if (!side.first->AllShown())
            std::printf("warning: wheel step on the %s\n", side.first->Account(side.second).c_str());
    // The mouse moved from one paragraph to another: the box under it is looked for, and the
    // hover moves (and the styles that depend on it are looked over).
    bool bLargeUp = false, bSmallUp = false;
    const auto move = [](wkeWebView view, bool& bUp) {
        bUp = !bUp;
        wkeFireMouseEvent(view, WM_MOUSEMOVE, kWidth / 2, bUp ? 10 : kHeight - 10, 0);
    };
    const BenchPair hover = FastestAlternatingWithin(kWheelRounds, kWheelBudgetSeconds,
        [&] { move(smallView, bSmallUp); }, [&] { move(largeView, bLargeUp); });
    // The call only sends the move on: both sides may be below the clock's resolution.
    const double dHoverRatio = hover.dSubject > 0 ? hover.dSubject / hover.dBase : 1;
    std::printf("mouse move to another paragraph: 10 KB page %.3f ms, 17 MB page %.3f ms, ratio %.2f (target <= %.0f) %s\n",
        hover.dBase * 1e3, hover.dSubject * 1e3, dHoverRatio, kTargetHoverRatio, BenchVerdict(dHoverRatio <= kTargetHoverRatio));
    wkeDestroyWebView(smallView);
    wkeDestroyWebView(largeView);
}

// Pages the renderer converts, which grow as they are: the window's longest hold while a 32 MB
// text/plain page of "<" loads (escaped, six times its size), and what a 28 MB Big5 page comes to
// (half as large again in UTF-8, past the page bound).
void ReportConvertedPages(const std::wstring& folder)
{
    const std::string big5Note = "\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE";  // four Chinese characters
    std::string big5 = "<!DOCTYPE html><html><head><meta charset=\"big5\"></head><body>";
    const std::string paragraph = "<p>" + [&] {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += big5Note;
        return text;
    }() + "</p>\n";
    while (big5.size() < 28u * 1024 * 1024)
        big5 += paragraph;
    const struct {
        const char* what;
        const wchar_t* file;
        std::string bytes;
    } pages[] = {
        { "32 MB text/plain page of \"<\"", L"text.txt", std::string(32u * 1024 * 1024, '<') },
        { "28 MB Big5 page", L"big5.html", std::move(big5) },
    };
    for (const auto& page : pages) {
        const std::wstring path = folder + page.file;
        BenchWriteText(path, page.bytes);
        LoadEvents events;
        wkeWebView view = MakeView(events);
        const double dHold = LoadHeld(view, events, path, page.what);
        const std::string outcome = Outcome(events);
        const char* pszOutcome = outcome.c_str();
        std::printf("%s (%zu bytes): %s after %.2f s; longest hold %.1f ms (target <= %.0f ms) %s; the process grew"
            " by %.0f MB at most\n", page.what, page.bytes.size(), pszOutcome, events.dFinished, dHold * 1e3,
            kTargetHoldSeconds * 1e3, BenchVerdict(dHold <= kTargetHoldSeconds), events.dGrowthMb);
        wkeDestroyWebView(view);
    }
}

void ReportPlainWindow()
{
    const RECT view { 0, 0, kWidth, kHeight };
    const RECT strip { 0, 0, kWidth, kNotchPixels };
    std::printf("like for like: a plain window's repaint of the view's area %.3f ms, of a wheel step's strip %.3f ms\n",
        BenchPlainBlitPaint(view, 100) * 1e3, BenchPlainBlitPaint(strip, 100) * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    // Every line out at once: a figure given up ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (const char* pszKind = HostilePageArgument(argc, argv))
        return MeasureHostilePage(pszKind);
    if (const char* pszMeasure = BoundaryArgument(argc, argv))
        return MeasureBoundary(pszMeasure);
    // The boundary's lines alone, against the stand-in renderer.
    if (argc > 1 && std::strcmp(argv[1], "--boundary-lines") == 0) {
        const std::wstring folder = BenchScratchFolder(L"wke_bench_boundary");
        ReportBoundary(folder);
        BenchRemoveTree(folder);
        return 0;
    }
    // The renderer's start alone: the line asked of the emulated 32-bit build, where the rest
    // would take an hour.
    if (argc > 1 && std::strcmp(argv[1], "--renderer-start") == 0) {
        wkeInitialize();
        ReportRendererStart();
        wkeFinalize();
        return 0;
    }
    // The wheel step's lines alone, beside their like for like.
    if (argc > 1 && std::strcmp(argv[1], "--wheel") == 0) {
        const std::wstring folder = BenchScratchFolder(L"wke_bench_wheel");
        wkeInitialize();
        ReportLoadAndLayOut(folder);
        ReportPlainWindow();
        ReportLargePage(folder);
        wkeFinalize();
        BenchRemoveTree(folder);
        return 0;
    }
    const std::wstring folder = BenchScratchFolder(L"wke_bench");
    wkeInitialize();
    ReportLoadAndLayOut(folder);
    ReportPlainWindow();
    ReportRendererStart();
    ReportHoverRepaint(folder, MakeParagraphPage(10 * 1024));
    ReportDeepPage(folder);
    ReportLargePage(folder);
    ReportConvertedPages(folder);
    wkeFinalize();
    ReportHostilePages(folder);
    ReportBoundary(folder);
    BenchRemoveTree(folder);
    return 0;
}
