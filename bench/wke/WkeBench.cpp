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
//   move from one paragraph to another on both, until the picture that shows the paragraph's
//   hover has been copied out.
// - The renderer's start, its memory, and a mouse move's repaint coming back from it; the host's
//   memory with the 200 KB page shown (RendererBench.h).
// - One line for each kind of hostile page (HostilePageBench.h).
// - A page of 40 pictures from a server that answers each after 200 ms, over HTTP and HTTPS, and
//   a page of 60 photographs of 9 MB each (PictureBench.h).
// - The boundary with a misbehaving renderer: finalising while another process holds its pipe,
//   and a 10 ms timer's ticks while it floods the window with pictures (BoundaryBench.h).
// Like for like under Wine: one plain window's repaint of the same area, which any view shown
// on the screen pays on top.
#include "BenchHarness.h"
#include "BenchHoldProbe.h"
#include "BoundaryBench.h"
#include "CGdiContainer.h"
#include "HostilePageBench.h"
#include "PictureBench.h"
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
const int kMoveRounds = 300;
const int kMinMoveRounds = 11;          // a slow move is timed fewer times, but enough for a median
const double kMoveBudgetSeconds = 30;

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

// Rounds up to nRounds while fnGoOn, fewer once they have used the budget (never fewer than
// nLeast), so that an input that takes seconds still ends in time.
template <class R, class G>
void RepeatWithin(int nRounds, int nLeast, double dBudget, R fnRound, G fnGoOn)
{
    double dUsed = 0;
    for (int i = 0; i < nRounds && (i < nLeast || dUsed < dBudget) && fnGoOn(); ++i) {
        const double dStart = BenchSeconds();
        fnRound();
        dUsed += BenchSeconds() - dStart;
    }
}

// A view's pictures as copied out: the one before an input, and the one after it.
class ViewPictures {
public:
    explicit ViewPictures(wkeWebView view) : m_view(view)
    {
        for (std::vector<uint32_t>& picture : m_pictures)
            picture.resize(static_cast<size_t>(kWidth) * kHeight);
        wkePaint2(m_view, BeforeBits(), 0);
    }

    // A picture drawn before the input is not the input's: it is what the input changes. Whether
    // one was waiting.
    bool TakeWaiting()
    {
        if (!wkeIsDirty(m_view))
            return false;
        wkePaint2(m_view, BeforeBits(), 0);
        return true;
    }

    // Copies out each picture the view draws (its dirty flag) until fnShown(before, after) holds of
    // one, or false once kRepaintWaitMs have passed since dwStart. nOthers: the pictures drawn
    // meanwhile of which it did not hold.
    template <class F>
    bool WaitFor(DWORD dwStart, F fnShown, int& nOthers)
    {
        while (WaitDirty(dwStart)) {
            wkePaint2(m_view, AfterBits(), 0);
            if (fnShown(BeforeBits(), AfterBits()))
                return true;
            ++nOthers;
        }
        return false;
    }

    // The picture after the input becomes the one before the next.
    void Keep() { m_nAfter = 1 - m_nAfter; }
    const uint32_t* Before() const { return m_pictures[1 - m_nAfter].data(); }
    const uint32_t* After() const { return m_pictures[m_nAfter].data(); }

    static bool Differ(const uint32_t* before, const uint32_t* after)
    {
        return std::memcmp(before, after, static_cast<size_t>(kWidth) * kHeight * sizeof(uint32_t)) != 0;
    }

private:
    uint32_t* BeforeBits() { return m_pictures[1 - m_nAfter].data(); }
    uint32_t* AfterBits() { return m_pictures[m_nAfter].data(); }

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

    wkeWebView m_view;
    std::vector<uint32_t> m_pictures[2];
    int m_nAfter { 0 };   // the picture the next input's is copied into; the other is before it
};

// A turn of the wheel one way and back the other in turn, so that the page never runs out, timed
// from the turn until the picture that shows it has been copied out: the view has drawn again and
// what was copied differs from the picture before the turn. Whether it is that picture moved by
// the turn's rows is checked once the clock has stopped.
class WheelStepper {
public:
    // delta: the first turn's (positive: up); rows: the view's rows it moves.
    WheelStepper(wkeWebView view, int delta, int rows)
        : m_view(view), m_pictures(view), m_nDelta(delta), m_nRows(rows) {}

    void Step()
    {
        const int delta = m_nDelta;
        m_nDelta = -m_nDelta;
        ++m_nSteps;
        if (m_pictures.TakeWaiting())
            ++m_nStale;
        const double dStart = BenchSeconds();
        if (!wkeFireMouseWheelEvent(m_view, 10, 10, delta, 0)) {
            ++m_nRefused;
            return;
        }
        int nSame = 0;  // a picture drawn again unchanged is not the turn's
        const bool bChanged = m_pictures.WaitFor(::GetTickCount(), &ViewPictures::Differ, nSame);
        const double dSeconds = BenchSeconds() - dStart;
        if (!bChanged) {
            ++m_nMissed;
            return;
        }
        if (MovedBy(delta)) {
            ++m_nShown;
            if (dSeconds < m_dBest)
                m_dBest = dSeconds;
        } else {
            ++m_nOther;
        }
        m_pictures.Keep();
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
    // A turn up (a positive delta) shows the page's rows lower in the view.
    bool MovedBy(int delta) const
    {
        const size_t row = kWidth;
        const size_t kept = row * (kHeight - m_nRows);
        const uint32_t* before = m_pictures.Before();
        const uint32_t* after = m_pictures.After();
        return delta > 0 ? std::equal(before, before + kept, after + row * m_nRows)
                         : std::equal(before + row * m_nRows, before + row * kHeight, after);
    }

    wkeWebView m_view;
    ViewPictures m_pictures;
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

// The mouse moved from one paragraph to another and back in turn, timed from the move until the
// picture that shows it has been copied out: the hover's background in the row under the pointer
// and none in the row it left. A picture drawn meanwhile without that (the last move's, or any
// other change) is waited past, for kRepaintWaitMs at most.
class HoverMover {
public:
    explicit HoverMover(wkeWebView view) : m_view(view), m_pictures(view) {}

    // Finds two rows of the view over paragraphs of their own, from a quarter and from three
    // quarters of its height down, a line at a time past the gaps between paragraphs; the pointer
    // is left on the second. False when there were no such rows.
    bool Place()
    {
        bool bPlaced = false;
        for (int i = 0; i < kPlaceTries && !bPlaced; ++i)
            bPlaced = MoveTo(m_rows[0] = kHeight / 4 + i * kLinePixels, -1);
        for (int i = 0; i < kPlaceTries && bPlaced; ++i) {
            if (MoveTo(m_rows[1] = kHeight * 3 / 4 + i * kLinePixels, m_rows[0])) {
                // Only the moves timed are counted.
                m_nRefused = m_nOthers = 0;
                return true;
            }
        }
        return false;
    }

    void Move()
    {
        const int to = m_nAt = 1 - m_nAt;
        ++m_nMoves;
        if (m_pictures.TakeWaiting())
            ++m_nStale;
        const double dStart = BenchSeconds();
        if (!MoveTo(m_rows[to], m_rows[1 - to]))
            return;
        m_seconds.push_back(BenchSeconds() - dStart);
    }

    bool AllShown() const { return Shown() == m_nMoves; }
    int Shown() const { return static_cast<int>(m_seconds.size()); }
    double Median() const
    {
        std::vector<double> seconds = m_seconds;
        std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
        return seconds[seconds.size() / 2];
    }
    // What became of the moves that were not shown.
    std::string Account(const char* pszPage) const
    {
        char text[320];
        std::snprintf(text, sizeof(text), "%s: %d of %d moves shown; %d refused by the view, %d not shown within"
            " %lu ms; %d pictures drawn meanwhile without the hover moved; %d times a picture was waiting before"
            " the move",
            pszPage, Shown(), m_nMoves, m_nRefused, m_nMoves - Shown() - m_nRefused,
            static_cast<unsigned long>(kRepaintWaitMs), m_nOthers, m_nStale);
        return text;
    }

private:
    static const int kPlaceTries = 4;
    static const int kLinePixels = 20;

    // Whether a picture showing the hover on the paragraph at row y, and not at row yLeft (none
    // when negative), was copied out in time.
    bool MoveTo(int y, int yLeft)
    {
        if (!wkeFireMouseEvent(m_view, WM_MOUSEMOVE, kWidth / 2, y, 0)) {
            ++m_nRefused;
            return false;
        }
        const bool bShown = m_pictures.WaitFor(::GetTickCount(), [&](const uint32_t*, const uint32_t* after) {
            return Hovered(after, y) && (yLeft < 0 || !Hovered(after, yLeft));
        }, m_nOthers);
        if (bShown)
            m_pictures.Keep();
        return bShown;
    }

    static bool Hovered(const uint32_t* picture, int y)
    {
        const uint32_t* row = picture + static_cast<size_t>(y) * kWidth;
        return std::any_of(row, row + kWidth, [](uint32_t pixel) { return (pixel & 0xffffff) == kBenchHoverRgb; });
    }

    wkeWebView m_view;
    ViewPictures m_pictures;
    int m_rows[2] { 0, 0 };
    int m_nAt { 1 };          // the row the pointer is on; the next move goes to the other
    std::vector<double> m_seconds;   // of each move shown
    int m_nMoves { 0 };
    int m_nRefused { 0 };
    int m_nOthers { 0 };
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

// The mouse moved from one paragraph to another on the 10 KB page and on the 17 MB one: the box
// under it is looked for, the hover moves (and the styles that depend on it are looked over), and
// the picture that shows it is drawn and copied out.
void ReportParagraphMove(wkeWebView smallView, wkeWebView largeView)
{
    HoverMover smallMover(smallView), largeMover(largeView);
    const std::pair<HoverMover*, const char*> movers[] = {
        { &smallMover, "10 KB page" }, { &largeMover, "17 MB page" } };
    for (const auto& side : movers) {
        if (!side.first->Place()) {
            std::printf("mouse move to another paragraph until the picture shows it: failed, the %s showed no hover on"
                " two paragraphs under the pointer within %lu ms a move\n", side.second,
                static_cast<unsigned long>(kRepaintWaitMs));
            return;
        }
    }
    RepeatWithin(kMoveRounds, kMinMoveRounds, kMoveBudgetSeconds, [&] {
        smallMover.Move();
        largeMover.Move();
    }, [&] { return smallMover.AllShown() && largeMover.AllShown(); });
    if (smallMover.AllShown() && largeMover.AllShown()) {
        const double dHoverRatio = largeMover.Median() / smallMover.Median();
        std::printf("mouse move to another paragraph until the picture shows it: 10 KB page %.3f ms, 17 MB page %.3f ms"
            " (median of %d moves each), ratio %.2f (target <= %.0f) %s\n", smallMover.Median() * 1e3,
            largeMover.Median() * 1e3, largeMover.Shown(), dHoverRatio, kTargetHoverRatio,
            BenchVerdict(dHoverRatio <= kTargetHoverRatio));
    } else {
        std::printf("mouse move to another paragraph until the picture shows it: failed, a move was not shown within"
            " %lu ms\n", static_cast<unsigned long>(kRepaintWaitMs));
        for (const auto& side : movers)
            std::printf("warning: mouse move on the %s\n", side.first->Account(side.second).c_str());
    }
}

// The 17 MB page's load, then its wheel step and a mouse move against a 10 KB page's.
void ReportLargePage(const std::wstring& folder)
{
    const std::wstring largePath = folder + L"large.html";
    const std::wstring smallPath = folder + L"small.html";
    // The paragraph under the mouse shows it, for the move from one to another.
    const std::string large = BenchWithHover(MakeParagraphPage(17u * 1024 * 1024), "p:hover");
    BenchWriteText(largePath, large);
    BenchWriteText(smallPath, BenchWithHover(MakeParagraphPage(10 * 1024), "p:hover"));

    LoadEvents largeEvents;
    wkeWebView largeView = MakeView(largeEvents);
    const double dHold = LoadHeld(largeView, largeEvents, largePath, "17 MB page of paragraphs");
    if (largeEvents.nFinished == 0) {
        std::printf("17 MB page of paragraphs (%zu bytes): did not finish in %.0f s; longest hold %.0f ms"
            " (target <= %.0f ms) %s\n", large.size(), kGiveUpSeconds, dHold * 1e3, kTargetHoldSeconds * 1e3,
            BenchVerdict(dHold <= kTargetHoldSeconds));
        std::printf("wheel step and mouse move to another paragraph on the 17 MB page: not measured, the page did"
            " not finish loading\n");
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
    RepeatWithin(kWheelRounds, 3, kWheelBudgetSeconds, [&] {
        smallStepper.Step();
        largeStepper.Step();
    }, [] { return true; });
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
    ReportParagraphMove(smallView, largeView);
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
    if (LargePicturesArgument(argc, argv))
        return MeasureLargePictures();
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
    // The pictures' lines alone.
    if (argc > 1 && std::strcmp(argv[1], "--pictures") == 0) {
        const std::wstring folder = BenchScratchFolder(L"wke_bench_pictures");
        wkeInitialize();
        ReportSlowPictures();
        wkeFinalize();
        ReportLargePictures(folder);
        BenchRemoveTree(folder);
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
    ReportSlowPictures();
    wkeFinalize();
    ReportLargePictures(folder);
    ReportHostilePages(folder);
    ReportBoundary(folder);
    BenchRemoveTree(folder);
    return 0;
}
