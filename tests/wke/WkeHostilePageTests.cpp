// The web-view library against hostile and oversized pages, pictures and answers: the work
// stays bounded, the window keeps answering, and nothing outside its bounds is touched.
#include "WkeViewFixture.h"

#include "HostilePages.h"
#include "OwnProcess.h"
#include "PostedSentinel.h"

#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>

using namespace WkeTest;

namespace {

void AppendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    AppendBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
        static_cast<uInt>(body.size()))));
}

// A black one-bit PNG of any size: its pixels compress to almost nothing, so a file of a few
// tens of kilobytes asks for billions of pixels.
std::string BlackPng(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    AppendChunk(png, "IHDR", header);
    z_stream stream {};
    deflateInit(&stream, 9);
    const std::vector<Bytef> row((width + 7) / 8 + 1, 0);
    std::vector<Bytef> out(1 << 20);
    std::string data;
    for (uint32_t y = 0; y <= height; ++y) {
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, y < height ? Z_NO_FLUSH : Z_FINISH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", std::string());
    return png;
}

} // namespace

TEST_F(WkeView, AGiantImageIsRefusedBeforeItIsDecoded)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_giant");
    TestFiles::WriteFile(folder + L"giant.png", BlackPng(20000, 20000));
    TestFiles::WriteFile(folder + L"page.html",
        std::string("<body style=\"margin:0\"><img src=\"giant.png\"><p>after</p></body>"));
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(m_events.back(), L"finish 0");
    // Not laid out at its size: the page fits the view, the wheel has nothing to move.
    EXPECT_FALSE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0)) << "the giant image was decoded";
}

TEST_F(WkeView, HostilePagesLoadWithinTheirBoundsAndSaySoWhenCut)
{
    const struct {
        const char* name;
        std::wstring html;
        bool cut;
    } cases[] = {
        { "nested 100,000 deep", Repeat(L"<div>", 100000) + L"deep" + Repeat(L"</div>", 100000), true },
        { "unclosed inline 100,000 deep", Repeat(L"<span>", 100000) + L"deep", true },
        { "nested inside noscript", L"<noscript>" + Repeat(L"<div>", 100000) + L"</noscript>", true },
        { "colspan of 10^8", L"<table><tr><td colspan=\"100000000\">a</td><td>b</td></tr></table>", true },
        { "rowspan of 10^8", L"<table><tr><td rowspan=100000000>a</td></tr><tr><td>b</td></tr></table>", true },
        { "spans within bounds", L"<table><tr><td colspan=\"2\" rowspan=\"0002\">a</td></tr></table>", false },
        // litehtml makes an element of each Chinese character: gigabytes for these few megabytes.
        { "a million Chinese characters", Repeat(L"<p>" + Repeat(L"\x8B49\x5238\x4EA4\x6613", 25) + L"</p>", 10000),
          true },
    };
    for (const auto& c : cases) {
        const auto cutReports = [this] {
            return std::count_if(m_console.begin(), m_console.end(),
                [](const std::wstring& line) { return line.find(L"it was cut") != std::wstring::npos; });
        };
        const auto logged = cutReports();
        const int finished = m_nFinished;
        Api().wkeLoadHTMLW(m_view, c.html.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << c.name;
        EXPECT_EQ(m_events.back(), L"finish 0") << c.name;
        EXPECT_EQ(cutReports(), logged + (c.cut ? 1 : 0)) << c.name << ": the cut page was not reported once";
    }
}

TEST_F(WkeView, ATinyTileOverATallPageIsBlendedOnlyWhereItIsPainted)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_tile");
    ASSERT_TRUE(WriteSolidImage(folder + L"dot.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"page.html", std::string("<body style=\"margin:0;background:url(dot.png)\">"
        "<div style=\"height:2000000px\"></div></body>"));
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0));
    const std::vector<uint32_t> pixels = Picture();
    for (const size_t at : { size_t(0), size_t(kWidth * kHeight / 2 + 7), pixels.size() - 1 })
        EXPECT_EQ(pixels[at], 0xFFFF0000u) << "the tile is missing at " << at;
}

TEST_F(WkeView, AThousandFontSizesKeepTheProcessGdiHandlesBounded)
{
    // The handles this process holds; the emulated system may not count them.
    const auto handles = [] { return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)); };
    const long before = handles();
    if (before == 0)
        GTEST_SKIP() << "GetGuiResources does not count GDI objects here";
    std::wstring html = L"<body>";
    for (int size = 1; size <= 400; ++size)
        for (const wchar_t* style : { L"normal", L"italic" })
            for (int weight : { 100, 400, 700 })
                html += L"<span style=\"font-size:" + std::to_wstring(size) + L"px;font-style:" + style
                    + L";font-weight:" + std::to_wstring(weight) + L"\">x</span>";
    Api().wkeLoadHTMLW(m_view, html.c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_LT(handles() - before, 400) << "one font per size of the page";
    Api().wkeDestroyWebView(m_view);
    m_view = nullptr;
    Api().wkeFinalize();
    EXPECT_LE(handles(), before) << "handles left behind by the library";
}

TEST_F(WkeView, AViewDestroyedInACallbackThatRunsAModalLoopIsFreedAfterTheOutermostCall)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_modal");
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"page.html", std::string("<title>t</title><img src=\"red.png\">"));
    // Which event of the closing view destroys it, inside which a message box would run its loop.
    static struct Closing {
        wkeWebView view;
        int destroyAt;  // 0 url, 1 title, 2 paint, 3 ready
        int events;
        std::vector<wkeWebView> others;
        int otherEvents;
    } closing;
    const auto close = [](int event) {
        if (!closing.view || event != closing.destroyAt)
            return;
        wkeWebView view = closing.view;
        closing.view = nullptr;
        Api().wkeDestroyWebView(view);
        MessagePump::RunQueued();
        // Views made now may take the place of the one destroyed.
        for (int i = 0; i < 4; ++i) {
            wkeWebView other = Api().wkeCreateWebView();
            Api().wkeOnLoadingFinish(other, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) {
                ++closing.otherEvents;
            }, nullptr);
            Api().wkeOnPaintUpdated(other, [](wkeWebView, void*, HDC, int, int, int, int) { ++closing.otherEvents; }, nullptr);
            closing.others.push_back(other);
        }
    };
    static decltype(close) s_close = close;
    for (int destroyAt = 0; destroyAt < 4; ++destroyAt) {
        closing = Closing { Api().wkeCreateWebView(), destroyAt, 0, {}, 0 };
        wkeWebView view = closing.view;
        Api().wkeResize(view, 100, 100);
        Api().wkeOnURLChanged(view, [](wkeWebView, void*, wkeString) { ++closing.events; s_close(0); }, nullptr);
        Api().wkeOnTitleChanged(view, [](wkeWebView, void*, wkeString) { ++closing.events; s_close(1); }, nullptr);
        Api().wkeOnPaintUpdated(view, [](wkeWebView, void*, HDC, int, int, int, int) { ++closing.events; s_close(2); }, nullptr);
        Api().wkeOnDocumentReady(view, [](wkeWebView, void*, void*) { ++closing.events; s_close(3); }, nullptr);
        Api().wkeOnLoadingFinish(view, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) {
            ++closing.events;
        }, nullptr);
        Api().wkeLoadFileW(view, (folder + L"page.html").c_str());
        ASSERT_TRUE(MessagePump::RunUntil([] { return closing.view == nullptr; }, kWaitMs)) << destroyAt;
        ASSERT_TRUE(MessagePump::RunQueued());
        ASSERT_TRUE(MessagePump::RunQueued());
        EXPECT_EQ(closing.events, destroyAt + 1) << "events after the view was destroyed at " << destroyAt;
        EXPECT_EQ(closing.otherEvents, 0) << "a new view heard the old one's events at " << destroyAt;
        EXPECT_FALSE(Api().wkeIsDirty(view));
        for (wkeWebView other : closing.others)
            Api().wkeDestroyWebView(other);
    }
}

TEST_F(WkeView, RedirectsReachTheNavigationCallbackHopByHop)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring page = StandInPage("https", L"/web/index.html");
    const std::wstring once = StandInPage("https", L"/redirect-https/web/index.html");
    const std::wstring twice = StandInPage("https", L"/redirect-https/redirect-https/web/index.html");
    const std::wstring toFile = StandInPage("https", L"/redirect-file/web/index.html");
    const struct {
        std::wstring url;
        int allowed;            // navigations the host allows
        std::wstring navigations;
        const wchar_t* finish;
    } cases[] = {
        { twice, -1, L"navigate 5 " + twice + L"\nnavigate 5 " + once + L"\nnavigate 5 " + page + L"\n", L"finish 0" },
        { twice, 1, L"navigate 5 " + twice + L"\nnavigate 5 " + once + L"\n", L"finish 2" },
        { toFile, -1, L"navigate 5 " + toFile + L"\n", L"finish 1" },
    };
    for (const auto& c : cases) {
        const size_t from = m_events.size();
        const size_t logged = m_console.size();
        const int finished = m_nFinished;
        m_nNavigationsAllowed = c.allowed;
        Api().wkeLoadURLW(m_view, c.url.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.url);
        m_nNavigationsAllowed = -1;
        std::wstring navigations;
        for (size_t i = from; i < m_events.size(); ++i)
            if (m_events[i].compare(0, 9, L"navigate ") == 0)
                navigations += m_events[i] + L"\n";
        EXPECT_EQ(navigations, c.navigations) << Narrow(Events(from));
        EXPECT_EQ(m_events.back(), c.finish) << Narrow(Events(from));
        if (c.url == toFile) {
            EXPECT_EQ(m_console.size(), logged + 1) << "the redirect to a file was not refused";
        }
    }
}

TEST_F(WkeView, OneViewsSlowAnswersLeaveAWorkerForOtherViews)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    // The first view's images never come: two of them would hold both workers.
    const std::wstring stall = StandInPage("https", L"/stall/web/");
    const std::wstring slow = L"<img src=\"" + stall + L"a.png\"><img src=\"" + stall + L"b.png\"><img src=\"" + stall
        + L"c.png\">";
    Api().wkeLoadHTMLW(m_view, slow.c_str());
    wkeWebView other = Api().wkeCreateWebView();
    static int s_otherFinished;
    s_otherFinished = 0;
    Api().wkeOnLoadingFinish(other, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) { ++s_otherFinished; },
        nullptr);
    const std::wstring page = StandInPage("https", L"/web/index.html");
    Api().wkeLoadURLW(other, page.c_str());
    EXPECT_TRUE(MessagePump::RunUntil([] { return s_otherFinished > 0; }, 15000))
        << "the other view waited for the first view's answers";
    EXPECT_EQ(m_nFinished, 0) << "the first view's images are still on their way";
    Api().wkeStopLoading(m_view);
    Api().wkeDestroyWebView(other);
}

TEST_F(WkeView, APageFromTheNetworkNeitherEmbedsNorOpensTheProgramsFiles)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_policy");
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"next.html", std::string("<title>next</title>"));
    const std::wstring html = L"<body style=\"margin:0\"><img src=\"" + FileUrl(folder + L"red.png")
        + L"\"><br><a href=\"" + FileUrl(folder + L"next.html") + L"\" style=\"font-size:40px\">GO GO GO</a></body>";
    std::wstring escaped;
    for (wchar_t ch : html) {
        wchar_t hex[8];
        swprintf(hex, 8, L"%%%02X", static_cast<unsigned>(ch));
        escaped += (ch < 0x80 && (std::iswalnum(ch))) ? std::wstring(1, ch) : std::wstring(hex);
    }
    const std::wstring url = StandInPage("https", L"/web/echo?html=" + escaped);
    Api().wkeLoadURLW(m_view, url.c_str());
    ASSERT_TRUE(WaitFinished(1));
    const std::vector<uint32_t> pixels = Picture();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u), 0) << "the program's image was embedded";
    // The link, below the image's place.
    const size_t from = m_events.size();
    const size_t logged = m_console.size();
    for (int y = 10; y < 80; y += 10) {
        Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, 30, y, MK_LBUTTON);
        Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, 30, y, 0);
    }
    ASSERT_TRUE(MessagePump::RunQueued());
    EXPECT_EQ(Events(from).find(L"navigate"), std::wstring::npos) << Narrow(Events(from));
    EXPECT_GT(m_console.size(), logged) << "the link to the program's file was not refused";
}

namespace {

// A page of Traditional Chinese paragraphs of about the given size in UTF-8, with its title.
std::wstring ChineseParagraphs(const std::wstring& title, size_t bytes)
{
    const std::wstring paragraph = L"<p>" + Repeat(L"\x884C\x60C5\x5831\x50F9\x6210\x4EA4\x91CF\x59D4\x8CB7\x59D4\x8CE3", 12)
        + L"</p>\n";
    return L"<title>" + title + L"</title><body>" + Repeat(paragraph, static_cast<int>(bytes / (paragraph.size() * 3)))
        + L"</body>";
}

size_t IndexOf(const std::vector<std::wstring>& events, const std::wstring& event, size_t from = 0)
{
    for (size_t i = from; i < events.size(); ++i)
        if (events[i] == event)
            return i;
    return events.size();
}

bool HasDarkPixel(const std::vector<uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return (pixel & 0xFF) < 0x80; });
}

} // namespace

// Loads a page of that title with a message posted just before: the message is handled before
// the page is shown, as when the page is read on the worker.
void WkeTest::WkeView::LoadBehindSentinel(PostedSentinel& sentinel, const std::wstring& page, const std::wstring& title)
{
    sentinel.Post();
    Api().wkeLoadHTMLW(m_view, page.c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_LT(IndexOf(m_events, L"sentinel"), IndexOf(m_events, L"title " + title)) << Narrow(Events());
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_TRUE(HasDarkPixel(Picture())) << "the page's text was not drawn";
}

TEST_F(WkeView, ALargePageIsReadAndLaidOutAgainWhileTheWindowKeepsAnswering)
{
    const DWORD kAnswerMs = 5000;  // generous: the load hands its work on and returns at once
    PostedSentinel sentinel([this] { m_events.push_back(L"sentinel"); });
    const std::wstring page = ChineseParagraphs(L"big", 600 * 1024);

    // Posted before the load: handled before the page is shown, and soon.
    ASSERT_NO_FATAL_FAILURE(LoadBehindSentinel(sentinel, page, L"big"));
    EXPECT_LE(sentinel.Waited(), kAnswerMs);

    // A resize lays the page out again the same way; the old picture stays meanwhile.
    const size_t from = m_events.size();
    sentinel.Post();
    Api().wkeResize(m_view, kWidth / 2, kHeight);
    std::vector<uint32_t> half(kWidth / 2 * kHeight, 0);
    Api().wkePaint2(m_view, half.data(), 0);
    EXPECT_TRUE(HasDarkPixel(half)) << "the picture went blank while the page is laid out";
    ASSERT_TRUE(MessagePump::RunUntil([&] { return IndexOf(m_events, L"paint", from) < m_events.size(); }, kWaitMs));
    EXPECT_LT(IndexOf(m_events, L"sentinel", from), IndexOf(m_events, L"paint", from)) << Narrow(Events(from));
    EXPECT_LE(sentinel.Waited(), kAnswerMs);
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0)) << "the page was not laid out again";
}

TEST_F(WkeView, APageOfFewBytesButManyNodesIsReadOnTheWorker)
{
    // Whether a page is shown within the load call goes by how long its build takes, not by its
    // bytes: 480 KB of Chinese text, some 160,000 fragments for litehtml, outlasts the load's
    // short wait on any machine, and the window answers before the page is shown.
    PostedSentinel sentinel([this] { m_events.push_back(L"sentinel"); });
    LoadBehindSentinel(sentinel, ChineseParagraphs(L"dense", 480 * 1024), L"dense");
}

TEST_F(WkeView, ALargePageALoadOrDestructionHasOvertakenIsNeverShown)
{
    // The worker takes its pages in turn: once the last is shown, the earlier ones have come back.
    const std::wstring first = ChineseParagraphs(L"first", 400 * 1024);
    const std::wstring last = ChineseParagraphs(L"last", 400 * 1024);
    static int s_goneEvents;
    s_goneEvents = 0;
    wkeWebView gone = Api().wkeCreateWebView();
    ASSERT_NE(gone, nullptr);
    Api().wkeResize(gone, 100, 100);
    Api().wkeOnTitleChanged(gone, [](wkeWebView, void*, wkeString) { ++s_goneEvents; }, nullptr);
    Api().wkeOnPaintUpdated(gone, [](wkeWebView, void*, HDC, int, int, int, int) { ++s_goneEvents; }, nullptr);
    Api().wkeOnDocumentReady(gone, [](wkeWebView, void*, void*) { ++s_goneEvents; }, nullptr);
    Api().wkeOnLoadingFinish(gone, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) { ++s_goneEvents; },
        nullptr);
    Api().wkeLoadHTMLW(gone, first.c_str());
    Api().wkeDestroyWebView(gone);

    Api().wkeLoadHTMLW(m_view, first.c_str());
    Api().wkeLoadHTMLW(m_view, L"<title>small</title>");
    Api().wkeLoadHTMLW(m_view, last.c_str());
    ASSERT_TRUE(MessagePump::RunUntil([&] { return IndexOf(m_events, L"title last") < m_events.size(); }, kWaitMs));
    ASSERT_TRUE(WaitFinished(3));
    EXPECT_EQ(IndexOf(m_events, L"title first"), m_events.size()) << Narrow(Events());
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_EQ(s_goneEvents, 0) << "a destroyed view showed its page";
}

TEST_F(WkeView, PaintingIntoABufferSmallerThanTheViewStopsAtItsEnd)
{
    Api().wkeLoadHTMLW(m_view, L"<body style=\"margin:0\"><div style=\"background:#0000ff;height:1000px\"></div></body>");
    ASSERT_TRUE(WaitFinished(1));
    // A buffer of a few rows, followed by memory that may not be written; the view's rows take
    // kWidth * 4 bytes each.
    SYSTEM_INFO system {};
    ::GetSystemInfo(&system);
    const size_t committed = system.dwPageSize * 2;
    BYTE* buffer = static_cast<BYTE*>(::VirtualAlloc(nullptr, committed * 8, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(::VirtualAlloc(buffer, committed, MEM_COMMIT, PAGE_READWRITE), nullptr);
    for (const int pitch : { 0, kWidth * 4 + 64 }) {
        std::memset(buffer, 0, committed);
        Api().wkePaint2(m_view, buffer, pitch);
        const size_t rowBytes = pitch ? pitch : kWidth * 4;
        const size_t lastRow = (committed - kWidth * 4) / rowBytes;
        const uint32_t* last = reinterpret_cast<const uint32_t*>(buffer + lastRow * rowBytes);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(buffer)[0], 0xFF0000FFu) << pitch;
        EXPECT_EQ(last[kWidth - 1], 0xFF0000FFu) << "the last row that fits was not painted, pitch " << pitch;
    }
    ::VirtualFree(buffer, 0, MEM_RELEASE);
}

// Each kind of hostile page in a process of its own, loaded from a file beside its images: the
// page must end (shown, shown cut or as the error page; shown whole for the kinds an ordinary
// user meets, on its first load and on its reload after the sweep of input) while the window keeps answering a posted message, scrolling,
// hovering, clicking and reloading must not hold it, and the view and the library must let go,
// giving back the GDI handles they took. The bounds below only
// detect a hang (the targets are 100 ms and 5 s, measured by the bench): a page that holds the
// window past them would freeze the client; the process that held it is ended, so that the
// next kind still runs.
namespace {

// The emulated 32-bit build runs some four times slower.
constexpr DWORD kSlowerBuild = sizeof(void*) == 4 ? 4 : 1;
constexpr DWORD kAnswerMs = 10000 * kSlowerBuild;
// Every kind ends within a few seconds on a quiet machine, and several times that on a loaded
// one, where the bound must still only catch a page that never ends.
constexpr DWORD kEndMs = 60000 * kSlowerBuild;
// The child's own bounds end it; this catches a child whose watchdog could not end it (under
// Wine, a process busy laying out a page has been seen to outlive its watchdog's call).
constexpr DWORD kChildMs = 2 * kEndMs + 2 * kAnswerMs;
// Past this the shipped 32-bit client would have failed long ago; here it would starve the
// machine.
constexpr SIZE_T kMaxGrowth = SIZE_T(3) << 30;
const wchar_t kKindVariable[] = L"ZELO_WKE_HOSTILE_KIND";

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PagefileUsage : 0;
}

long GdiHandles()
{
    return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
}

// A message kept posted to this thread, and a watchdog that ends the process, saying what the
// thread was doing, once one has waited past the bound or the process has grown past its own.
class HangWatch {
public:
    explicit HangWatch(const std::string& kind)
        : m_kind(kind), m_nStartBytes(PrivateBytes()), m_sentinel([this] { m_bWaiting = false; ++m_nAnswered; })
    {
        Post();
        m_watchdog = std::thread([this] { Watch(); });
    }
    ~HangWatch()
    {
        m_bStop = true;
        m_watchdog.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    void Phase(const char* what) { m_phase = what; }

    // Pumps, the message posted again each time it came back, until fnDone or the time-out.
    bool PumpUntil(const std::function<bool()>& fnDone, DWORD timeout)
    {
        return MessagePump::RunUntil([&] {
            if (!m_bWaiting)
                Post();
            return fnDone();
        }, timeout);
    }
    // Pumps until a message posted now has come back: what was queued before it has run.
    bool Settle()
    {
        const long answered = m_nAnswered;
        return PumpUntil([&] { return m_nAnswered > answered + 1; }, kAnswerMs);
    }

private:
    void Post()
    {
        m_nPosted = ::GetTickCount();
        m_bWaiting = true;
        m_sentinel.Post();
    }

    void Watch()
    {
        while (!m_bStop) {
            // The message is posted again only once the loop has taken the last one and turned:
            // one that came back just before a long call still leaves the thread held.
            // The post's time is read before the clock: read after, a post in between would
            // make it later than the clock and the wait wrap round to weeks.
            const DWORD posted = m_nPosted;
            const DWORD waited = ::GetTickCount() - posted;
            if (waited > kAnswerMs)
                End("the window did not answer a posted message for %lu s", waited / 1000);
            const SIZE_T bytes = PrivateBytes();
            if (bytes > m_nStartBytes && bytes - m_nStartBytes > kMaxGrowth)
                End("the process grew by more than %lu GB", static_cast<unsigned long>(kMaxGrowth >> 30));
            ::Sleep(50);
        }
    }

    // Nothing here takes the heap's or the runtime's locks: the thread held may be hammering
    // them, and a waiter on them may never be let in.
    [[noreturn]] void End(const char* whyFormat, unsigned long figure)
    {
        char why[128], line[512];
        std::snprintf(why, sizeof why, whyFormat, figure);
        const int n = std::snprintf(line, sizeof line, "%s: %s while %s\n", m_kind.c_str(), why, m_phase.load());
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(std::max(n, 0)), &written, nullptr);
        ::TerminateProcess(::GetCurrentProcess(), 3);
        for (;;)
            ::Sleep(INFINITE);
    }

    const std::string m_kind;
    const SIZE_T m_nStartBytes;
    PostedSentinel m_sentinel;
    std::atomic<const char*> m_phase { "starting" };
    std::atomic<DWORD> m_nPosted { 0 };
    std::atomic<bool> m_bWaiting { false };
    std::atomic<long> m_nAnswered { 0 };
    std::atomic<bool> m_bStop { false };
    std::thread m_watchdog;
};

struct ChildRun {
    bool ended { false };
    DWORD exitCode { 0 };
    std::string output;
};

// This program again, running only the one-page test below for the kind; what it printed.
ChildRun RunOwnProcess(const std::string& kind)
{
    ChildRun run;
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_hostile_run_" + Wide(kind));
    OwnProcess child;
    if (!child.Start(OwnProcess::TestArguments(L"WkeView.DISABLED_OneHostilePage"), folder + L"output.txt",
            { { kKindVariable, Wide(kind) } })) {
        run.output = "the child process cannot be started";
        return run;
    }
    run.ended = child.HasEnded(kChildMs);
    child.End(kAnswerMs);
    run.exitCode = child.GetExitCode();
    run.output = child.ReadOutput();
    return run;
}

std::vector<std::string> KindNames()
{
    std::vector<std::string> names;
    for (const HostilePages::Kind& kind : HostilePages::Kinds())
        names.push_back(kind.name);
    return names;
}

class WkeHostilePage : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(WkeHostilePage, EndsWhileTheWindowAnswersAndTheLibraryLetsGo)
{
    const ChildRun run = RunOwnProcess(GetParam());
    const bool passed = run.ended && run.exitCode == 0
        && run.output.find("[       OK ] WkeView.DISABLED_OneHostilePage") != std::string::npos;
    EXPECT_TRUE(passed) << (run.ended ? "" : "the page's process did not end within the bound; ") << "exit code "
                        << run.exitCode << ", its output:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, WkeHostilePage, ::testing::ValuesIn(KindNames()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// One kind of page, named by the variable, in the process WkeHostilePage started.
TEST_F(WkeView, DISABLED_OneHostilePage)
{
    wchar_t name[64] = {};
    ASSERT_GT(::GetEnvironmentVariableW(kKindVariable, name, 64), 0u) << "run by WkeHostilePage only";
    const std::string kindName(name, name + std::wcslen(name));
    const HostilePages::Kind* kind = HostilePages::FindKind(kindName);
    ASSERT_NE(kind, nullptr) << kindName;
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_hostile_" + Wide(kindName));
    std::wstring pagePath;
    {
        const HostilePages::Page page = kind->make();
        for (const HostilePages::File& file : page.files)
            TestFiles::WriteFile(folder + Wide(file.name), file.bytes);
        pagePath = folder + Wide(page.name);
        TestFiles::WriteFile(pagePath, page.html);
    }
    const bool mustShow = kind->expect == HostilePages::Kind::Expect::Shown;
    // A page cut to its bounds, or drawn in part, says so on the console.
    const auto cutReports = [this] {
        return std::count_if(m_console.begin(), m_console.end(), [](const std::wstring& line) {
            return line.find(L"it was cut") != std::wstring::npos || line.find(L"left blank") != std::wstring::npos;
        });
    };
    const long handlesBefore = GdiHandles();
    const auto lastFinish = [this] {
        for (size_t i = m_events.size(); i > 0; --i)
            if (m_events[i - 1].compare(0, 7, L"finish ") == 0)
                return m_events[i - 1];
        return std::wstring();
    };

    HangWatch watch(kindName);
    watch.Phase("loading");
    Api().wkeLoadFileW(m_view, pagePath.c_str());
    const bool ended = watch.PumpUntil([this] { return m_nFinished >= 1; }, kEndMs);
    EXPECT_TRUE(ended) << "the page did not end within " << kEndMs / 1000 << " s";
    if (ended) {
        // Shown (whole or cut) or the error page; not cancelled.
        EXPECT_TRUE(lastFinish() == L"finish 0" || lastFinish() == L"finish 1") << Narrow(Events());
        if (mustShow) {
            EXPECT_EQ(lastFinish(), L"finish 0") << "a page an ordinary user meets failed (" << Narrow(m_reason) << "): "
                                                 << Narrow(Events());
            EXPECT_EQ(cutReports(), 0) << "a page an ordinary user meets was cut";
        }
        watch.Phase("scrolling");
        for (int notch = 0; notch < 3; ++notch)
            Api().wkeFireMouseWheelEvent(m_view, kWidth / 2, kHeight / 2, -WHEEL_DELTA, 0);
        EXPECT_TRUE(watch.Settle());
        watch.Phase("moving the mouse over the page");
        for (int y = 5; y < kHeight; y += 20)
            Api().wkeFireMouseEvent(m_view, WM_MOUSEMOVE, kWidth / 3, y, 0);
        EXPECT_TRUE(watch.Settle());
        watch.Phase("clicking down the page");
        for (int y = 5; y < kHeight; y += 30) {
            Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, kWidth / 4, y, MK_LBUTTON);
            Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, kWidth / 4, y, 0);
        }
        EXPECT_TRUE(watch.Settle());
        watch.Phase("painting");
        Picture();
        watch.Phase("reloading");
        const auto cutBeforeReload = cutReports();
        const size_t eventsBeforeReload = m_events.size();
        Api().wkeReload(m_view);
        const bool reloaded = watch.PumpUntil([this] { return m_nFinished >= 2; }, kEndMs);
        EXPECT_TRUE(reloaded) << "the reloaded page did not end within " << kEndMs / 1000 << " s";
        // The input sent before the reload is the old page's: the new one is shown as the first was.
        if (reloaded && mustShow) {
            EXPECT_EQ(lastFinish(), L"finish 0") << "a page an ordinary user meets failed on reload after the sweep ("
                                                 << Narrow(m_reason) << "): " << Narrow(Events(eventsBeforeReload));
            EXPECT_EQ(cutReports(), cutBeforeReload) << "a page an ordinary user meets was cut on reload after the sweep";
        }
    }
    watch.Phase("destroying the view");
    Api().wkeDestroyWebView(m_view);
    m_view = nullptr;
    watch.Phase("finalising the library");
    Api().wkeFinalize();
    watch.Phase("ending the test");
    if (handlesBefore > 0) {
        EXPECT_LE(GdiHandles(), handlesBefore) << "GDI handles left behind";
    }
}
