// The web-view library's renderer processes: whatever a renderer does (crash, hang, spin, grow,
// end, break the protocol, or get ended from outside), the program showing the page goes on with
// its window answering, the load fails with its reason, the view shows its error page, the next
// page comes from a fresh renderer, and no renderer outlives the library or the program.
// The faults come from a stand-in renderer (FaultyRenderer.cpp) beside a copy of wke.dll in a
// folder of this program's own; the real renderer is exercised in child processes of this
// program, which load the staged library (one wke.dll module to a process).
// winsock2.h comes before the fixture's windows.h.
#include <winsock2.h>

#include "WkeViewFixture.h"

#include "PageLimits.h"
#include "PostedSentinel.h"
#include "TestProcesses.h"
#include "tools/wke/host/CRendererWatchdog.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace WkeTest;

namespace {

// The emulated 32-bit build runs some four times slower.
constexpr DWORD kSlowerBuild = sizeof(void*) == 4 ? 4 : 1;
// Only a window that no longer turns its loop keeps a posted message waiting this long.
constexpr DWORD kAnswerMs = 10000 * kSlowerBuild;
// A process told to end has ended within this on any machine; no measure, a bound on the wait.
constexpr DWORD kEndMs = 30000 * kSlowerBuild;
// A child run of this program: a few pages and a renderer or two.
constexpr DWORD kChildMs = 3 * kWaitMs;

const wchar_t kCannotShow[] = L"\x7DB2\x9801\x7121\x6CD5\x986F\x793A\xFF1A";
const wchar_t kEnded[] = L"\x7DB2\x9801\x8655\x7406\x7A0B\x5E8F\x610F\x5916\x7D50\x675F";
const wchar_t kTooLong[] = L"\x7DB2\x9801\x8655\x7406\x903E\x6642";
const wchar_t kNoAnswer[] = L"\x7DB2\x9801\x6C92\x6709\x56DE\x61C9";
const wchar_t kTooMuchMemory[] = L"\x7DB2\x9801\x4F7F\x7528\x7684\x8A18\x61B6\x9AD4\x904E\x591A";
const wchar_t kViewTooLarge[] = L"\x6AA2\x8996\x5340\x904E\x5927";
const wchar_t kNoRenderer[] = L"\x7121\x6CD5\x555F\x52D5\x7DB2\x9801\x8655\x7406\x7A0B\x5E8F";
const wchar_t kPidFileVariable[] = L"ZELO_WKE_RENDERER_PID_FILE";

// Non-ASCII as \uXXXX, so that a failure says which reason came.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c) & 0xFFFF);
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(escaped);
    }
    return out;
}

// wke.dll loaded from a full path, by no name the loader could resolve to another copy.
// A copy of the library loaded by its full path, and the folder it was loaded from.
struct Library : WkeApi {
    explicit Library(const std::wstring& from) : WkeApi(from + L"wke.dll"), folder(from) {}
    std::wstring folder;
};

// The process's one wke.dll, from the folder first asked for; null when asked for another.
Library* Wke(const std::wstring& folder)
{
    static Library library(folder);
    return library.folder == folder ? &library : nullptr;
}

// A copy of the staged wke.dll beside the stand-in renderer, as the library finds its renderer.
const std::wstring& FaultyFolder()
{
    static const std::wstring folder = [] {
        const std::wstring scratch = TestFiles::MakeScratchFolder(L"wke_renderer_copy");
        ::CopyFileW((TestFiles::StageFolder() + L"\\wke.dll").c_str(), (scratch + L"wke.dll").c_str(), FALSE);
        ::CopyFileW((TestFiles::ProgramFolder() + L"wke_renderer_faulty\\wkerender.exe").c_str(),
            (scratch + L"wkerender.exe").c_str(), FALSE);
        return scratch;
    }();
    return folder;
}

std::wstring StagedFolder()
{
    return TestFiles::StageFolder() + L"\\";
}

// The renderer processes this process started that have not ended.
std::vector<DWORD> LiveRenderers()
{
    return TestProcesses::RunningChildren(L"wkerender.exe");
}

// Every renderer of this process ends within the bound; false when one is still there past it.
bool RenderersEnd(DWORD timeout)
{
    const DWORD start = ::GetTickCount();
    for (DWORD pid : LiveRenderers()) {
        HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!process)
            continue;
        const DWORD spent = ::GetTickCount() - start;
        const bool ended = ::WaitForSingleObject(process, spent < timeout ? timeout - spent : 0) == WAIT_OBJECT_0;
        ::CloseHandle(process);
        if (!ended)
            return false;
    }
    return true;
}

// Pixels of the error page's dark-red ink: red well above green and blue.
int DarkRedInk(const std::vector<uint32_t>& pixels)
{
    int ink = 0;
    for (uint32_t pixel : pixels) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        if (r >= 0x70 && g <= 0x40 && b <= 0x40)
            ++ink;
    }
    return ink;
}

// A message kept posted to this thread while the renderer fails, and a watch that ends the
// process, saying so, when one has waited past the bound: the window was held.
class AnswerWatch {
public:
    explicit AnswerWatch(const char* name)
        : m_name(name), m_sentinel([this] { m_bWaiting = false; })
    {
        Post();
        m_watch = std::thread([this] { Watch(); });
    }
    ~AnswerWatch()
    {
        m_bStop = true;
        m_watch.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    bool PumpUntil(const std::function<bool()>& fnDone, DWORD timeout)
    {
        return MessagePump::RunUntil([&] {
            if (!m_bWaiting)
                Post();
            return fnDone();
        }, timeout);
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
            // The post's time is read before the clock, so a post in between is no wait of weeks.
            const DWORD posted = m_nPosted;
            if (m_bWaiting && ::GetTickCount() - posted > kAnswerMs) {
                char line[256];
                const int n = std::snprintf(line, sizeof line, "%s: the window did not answer a posted message\n",
                    m_name);
                DWORD written = 0;
                ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n > 0 ? n : 0), &written,
                    nullptr);
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
            ::Sleep(50);
        }
    }

    const char* m_name;
    PostedSentinel m_sentinel;
    std::atomic<DWORD> m_nPosted { 0 };
    std::atomic<bool> m_bWaiting { false };
    std::atomic<bool> m_bStop { false };
    std::thread m_watch;
};

// One view of the library, its loads' ends recorded.
class RendererView {
public:
    explicit RendererView(Library& wke) : m_wke(wke)
    {
        m_wke.wkeInitialize();
        wkeSettings settings {};
        m_wke.wkeConfigure(&settings);
        m_view = m_wke.wkeCreateWebView();
        m_wke.wkeResize(m_view, kWidth, kHeight);
        m_wke.wkeOnLoadingFinish(m_view, [](wkeWebView, void* self, wkeString, wkeLoadingResult result, wkeString reason) {
            RendererView* view = static_cast<RendererView*>(self);
            ++view->finished;
            view->result = result;
            view->reason = view->m_wke.wkeGetStringW(reason);
        }, this);
        m_wke.wkeOnConsoleMessage(m_view, [](wkeWebView, void* self, wkeConsoleLevel, wkeString message, wkeString,
            unsigned) {
            RendererView* view = static_cast<RendererView*>(self);
            view->console.push_back(view->m_wke.wkeGetStringW(message));
        }, this);
        m_wke.wkeOnTitleChanged(m_view, [](wkeWebView, void* self, wkeString title) {
            RendererView* view = static_cast<RendererView*>(self);
            view->title = view->m_wke.wkeGetStringW(title);
        }, this);
    }
    ~RendererView() { Close(); }
    RendererView(const RendererView&) = delete;
    RendererView& operator=(const RendererView&) = delete;

    void Start(const std::wstring& html) { m_wke.wkeLoadHTMLW(m_view, html.c_str()); }
    void StartFile(const std::wstring& path) { m_wke.wkeLoadFileW(m_view, path.c_str()); }
    void Reload() { m_wke.wkeReload(m_view); }
    void Click(int x, int y)
    {
        m_wke.wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        m_wke.wkeFireMouseEvent(m_view, WM_LBUTTONUP, x, y, 0);
    }
    // What the program does at each picture, and each console message, the view reports.
    void OnPaintedAndConsole(std::function<void()> painted, std::function<void()> console)
    {
        m_painted = std::move(painted);
        m_console = std::move(console);
        m_wke.wkeOnPaintUpdated(m_view, [](wkeWebView, void* self, HDC, int, int, int, int) {
            static_cast<RendererView*>(self)->m_painted();
        }, this);
        m_wke.wkeOnConsoleMessage(m_view, [](wkeWebView, void* self, wkeConsoleLevel, wkeString, wkeString, unsigned) {
            static_cast<RendererView*>(self)->m_console();
        }, this);
    }
    void Resize(int width, int height) { m_wke.wkeResize(m_view, width, height); }

    // Loads the HTML and pumps until its load has ended.
    bool Load(const std::wstring& html, AnswerWatch* watch = nullptr)
    {
        const int before = finished;
        Start(html);
        return WaitFinished(before + 1, watch);
    }

    bool WaitFinished(int n, AnswerWatch* watch = nullptr)
    {
        const auto done = [&] { return finished >= n; };
        return watch ? watch->PumpUntil(done, kWaitMs) : MessagePump::RunUntil(done, kWaitMs);
    }

    std::vector<uint32_t> Picture()
    {
        std::vector<uint32_t> pixels(kWidth * kHeight, 0);
        m_wke.wkePaint2(m_view, pixels.data(), 0);
        return pixels;
    }

    // The view destroyed and the library finalised: its renderers are ended, and finalising
    // returns whatever they (or a process holding their pipes) do.
    void Close()
    {
        if (!m_view)
            return;
        m_wke.wkeDestroyWebView(m_view);
        m_view = nullptr;
        const HANDLE returned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread watch([returned] {
            if (::WaitForSingleObject(returned, kAnswerMs) == WAIT_OBJECT_0)
                return;
            const char line[] = "wkeFinalize did not return\n";
            DWORD written = 0;
            ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof(line) - 1, &written, nullptr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        });
        m_wke.wkeFinalize();
        ::SetEvent(returned);
        watch.join();
        ::CloseHandle(returned);
    }

    static const int kWidth = 400;
    static const int kHeight = 300;
    int finished { 0 };
    wkeLoadingResult result { WKE_LOADING_SUCCEEDED };
    std::wstring reason;
    std::vector<std::wstring> console;
    std::wstring title;  // of the page last shown

private:
    Library& m_wke;
    wkeWebView m_view { nullptr };
    std::function<void()> m_painted;
    std::function<void()> m_console;
};

// A page shown, its renderer (by process id) made to fail by fault, then the next page. A
// renderer that fails outside a load ends in a load too: its error page's.
void ExpectFailureGivesWayToAFreshRenderer(Library& wke, const char* name,
    const std::function<void(RendererView&, DWORD renderer)>& fault, const wchar_t* expectedReason)
{
    SCOPED_TRACE(name);
    {
        RendererView view(wke);
        ASSERT_TRUE(view.Load(L"<p>first</p>"));
        ASSERT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        const std::vector<DWORD> first = LiveRenderers();
        ASSERT_EQ(first.size(), 1u) << "one renderer for the view";
        HANDLE failing = ::OpenProcess(SYNCHRONIZE, FALSE, first[0]);
        ASSERT_NE(failing, nullptr);
        std::unique_ptr<void, decltype(&::CloseHandle)> own(failing, &::CloseHandle);

        AnswerWatch watch(name);
        const int before = view.finished;
        fault(view, first[0]);
        ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the failed renderer's page did not end";
        EXPECT_EQ(view.result, WKE_LOADING_FAILED);
        EXPECT_EQ(view.reason, std::wstring(kCannotShow) + expectedReason) << Narrow(view.reason);
        EXPECT_GT(DarkRedInk(view.Picture()), 0) << "no error page in the picture";
        EXPECT_EQ(::WaitForSingleObject(failing, kEndMs), WAIT_OBJECT_0) << "the failed renderer was left running";

        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        const std::vector<DWORD> next = LiveRenderers();
        EXPECT_EQ(next.size(), 1u);
        EXPECT_TRUE(next.empty() || next[0] != first[0]) << "the next page was not in a fresh renderer";
        EXPECT_EQ(DarkRedInk(view.Picture()), 0) << "the error page is still shown";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

struct FaultCase {
    const char* name;
    const char* fault;  // the stand-in renderer's marker
    const wchar_t* reason;
    // Renderers are started outside any job (WKE_TEST_RENDERER_WITHOUT_JOB) for this case.
    bool withoutJob { false };
};

// The variable set for the scope, as it was before after it.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : m_name(name)
    {
        m_bHad = ::GetEnvironmentVariableW(name, m_before, 64) > 0;
        if (value)
            ::SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_name, m_bHad ? m_before : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_name;
    wchar_t m_before[64] {};
    bool m_bHad { false };
};

} // namespace

TEST(WkeRenderer, AFailingRendererLeavesTheHostAnsweringWithItsErrorPageAndTheNextPageInAFreshOne)
{
    const FaultCase cases[] = {
        { "a stack overflow", "stack", kEnded },
        { "an access violation", "access", kEnded },
        { "no more commands read", "deaf", kNoAnswer },
        { "a page's work that never ends", "spin", kTooLong },
        { "memory past the budget", "grow", kTooMuchMemory },
        { "an exit of its own", "exit", kEnded },
        { "a frame of another magic", "magic", kEnded },
        { "a frame over the size bound", "size", kEnded },
        { "a Painted whose fields run past the frame", "painted", kEnded },
        // The boundary between the processes: a child left holding the renderer's pipe when it
        // ends (the job ends the child; without a job, the host's reads and writes blocked on the
        // pipe are cancelled), and an answer to a command never sent.
        { "a child holding its pipe", "child", kEnded },
        { "a child outside any job holding its pipe", "child", kEnded, true },
        { "an answer to a command never sent", "seq", kEnded },
        { "a second hello", "hello", kEnded },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    for (const FaultCase& c : cases) {
        const std::wstring page = L"<!--fault:" + std::wstring(c.fault, c.fault + std::strlen(c.fault))
            + L"--><p>faulty</p>";
        // Memory grows at the pace of the machine's page faults: the page's time is made long
        // enough that only the memory bound can end the renderer.
        const bool growing = std::strcmp(c.fault, "grow") == 0;
        wchar_t scale[16] {};
        ::GetEnvironmentVariableW(L"WKE_RENDERER_TIME_SCALE", scale, 16);
        if (growing)
            ::SetEnvironmentVariableW(L"WKE_RENDERER_TIME_SCALE", L"50");
        const ScopedVariable withoutJob(L"WKE_TEST_RENDERER_WITHOUT_JOB", c.withoutJob ? L"1" : nullptr);
        ExpectFailureGivesWayToAFreshRenderer(*wke, c.name,
            [&](RendererView& view, DWORD) { view.Start(page); }, c.reason);
        if (growing)
            ::SetEnvironmentVariableW(L"WKE_RENDERER_TIME_SCALE", scale[0] ? scale : nullptr);
    }
}

// The host does no page work: a page's bytes reach the renderer as they came (not read in their
// charset, plain text not escaped), with the answer's type, cut at the page bound and said so.
TEST(WkeRenderer, APagesBytesReachTheRendererAsTheyCameWithTheirType)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_renderer_bytes");
    const std::string big5 = "\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE";  // four Chinese characters in Big5
    struct Case {
        const char* name;
        std::wstring file;
        std::string bytes;
        std::string type;  // as the renderer is told it
        size_t sent;       // bytes the renderer is handed
        bool cut;
    };
    const std::string text = "<!--echo--><p>&amp; \"" + big5;
    const std::string page = "<meta charset=big5><!--echo-->" + big5;
    std::vector<Case> cases = {
        { "plain text of markup characters", L"text.txt", text, "text/plain", text.size(), false },
        { "a page in Big5", L"big5.html", page, "text/html", page.size(), false },
    };
    // A page past the bound: some 32 MB, which the emulated 32-bit build would take long to pipe.
    if (sizeof(void*) == 8) {
        std::string large = "<!--echo-->";
        large.resize(PageLimits::kMaxPageBytes + 1, 'a');
        cases.push_back({ "a page past the bound", L"large.html", large, "text/html", PageLimits::kMaxPageBytes, true });
    }
    RendererView view(*wke);
    for (const Case& c : cases) {
        TestFiles::WriteFile(folder + c.file, c.bytes);
        const int before = view.finished;
        view.StartFile(folder + c.file);
        ASSERT_TRUE(view.WaitFinished(before + 1)) << c.name;
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << c.name << ": " << Narrow(view.reason);
        // What the stand-in renderer says it was handed: "type|size|cut|" and the first bytes.
        const std::string echo = c.type + "|" + std::to_string(c.sent) + "|" + (c.cut ? "1" : "0") + "|"
            + c.bytes.substr(0, 64);
        std::wstring expected;
        for (unsigned char byte : echo)
            expected += static_cast<wchar_t>(byte);
        EXPECT_EQ(view.title, expected) << c.name << ": " << Narrow(view.title);
    }
}

namespace {

int g_nTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nTicks;
}

} // namespace

// A renderer that hands back a picture each time the host takes the last and sends warnings
// between them, without end, while the program's own work on each (painting, its console) takes
// a few milliseconds: the program's timers and input go on between the renderer's messages.
TEST(WkeRenderer, AFloodingRendererLeavesTheWindowItsTimersAndInput)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        int painted = 0;
        const auto work = [] {
            const DWORD start = ::GetTickCount();
            while (::GetTickCount() - start < 3) {
            }
        };
        view.OnPaintedAndConsole([&painted, work] {
            ++painted;
            work();
        }, work);
        AnswerWatch watch("a flooding renderer");
        ASSERT_TRUE(view.Load(L"<!--fault:flood--><p>flood</p>", &watch));
        g_nTicks = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, CountTick);
        ASSERT_NE(timer, 0u);
        const int paintedBefore = painted;
        const int kTicks = 20;
        const bool ticked = watch.PumpUntil([&] { return g_nTicks >= kTicks && painted - paintedBefore >= kTicks; },
            kAnswerMs);
        ::KillTimer(nullptr, timer);
        EXPECT_TRUE(ticked) << "a 10 ms timer ticked " << g_nTicks << " times while the renderer sent "
                            << painted - paintedBefore << " pictures";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// A renderer that sends more than the window takes, while the window is busy elsewhere (here:
// not pumping at all): it is ended once what waits passes the bound, without the window's help;
// the view then shows the error page. The renderers' times are made long enough that only the
// bound can end it.
TEST(WkeRenderer, ARendererThatFillsTheWindowsQueueIsEnded)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        const ScopedVariable slow(L"WKE_RENDERER_TIME_SCALE", L"50");
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<p>first</p>"));
        const std::vector<DWORD> live = LiveRenderers();
        ASSERT_EQ(live.size(), 1u);
        HANDLE renderer = ::OpenProcess(SYNCHRONIZE, FALSE, live[0]);
        ASSERT_NE(renderer, nullptr);
        const int before = view.finished;
        view.Start(L"<!--fault:queue--><p>queue</p>");
        EXPECT_EQ(::WaitForSingleObject(renderer, kEndMs), WAIT_OBJECT_0) << "the renderer filling the queue went on";
        ::CloseHandle(renderer);
        // The page is shown first; its error page comes after.
        AnswerWatch watch("a renderer filling the window's queue");
        ASSERT_TRUE(view.WaitFinished(before + 2, &watch));
        EXPECT_EQ(view.result, WKE_LOADING_FAILED);
        EXPECT_EQ(view.reason, std::wstring(kCannotShow) + kEnded) << Narrow(view.reason);
        EXPECT_GT(DarkRedInk(view.Picture()), 0) << "no error page in the picture";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// A renderer whose messages lie within whole frames: each breaks the protocol, and the renderer is
// ended as one that breaks it in its frames is.
TEST(WkeRenderer, ARendererWhoseMessagesPassTheirBoundsOrHandThePictureOverTwiceIsEnded)
{
    const FaultCase cases[] = {
        { "images asked without end", "images", kEnded },
        { "an ImagesAsked past its list's bound", "bound", kEnded },
        { "a Painted before the last one was taken", "twice", kEnded },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    for (const FaultCase& c : cases) {
        const std::wstring page = L"<!--misbehave:" + std::wstring(c.fault, c.fault + std::strlen(c.fault))
            + L"--><p>faulty</p>";
        ExpectFailureGivesWayToAFreshRenderer(*wke, c.name,
            [&](RendererView& view, DWORD) { view.Start(page); }, c.reason);
    }
}

// After a resize A -> B -> A, a picture drawn into the section of the first A is not read from
// the new one: the page's ink it claims is not shown.
TEST(WkeRenderer, APaintedDrawnForAnEarlierResizeIsNotReadFromTheNewSection)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<p>first</p>"));
        view.Resize(RendererView::kWidth, RendererView::kHeight / 2);
        view.Resize(RendererView::kWidth, RendererView::kHeight);
        ASSERT_TRUE(view.Load(L"<!--misbehave:stale--><p style=\"color:#00C000\">stale</p>"));
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        const std::vector<uint32_t> pixels = view.Picture();
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF00C000u), 0) << "the stale picture was shown";
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// One file asked by every letter case of its name, each spelling twice, is fetched and handed to
// the renderer once, and its page finishes.
TEST(WkeRenderer, AFileAskedByManySpellingsOfItsNameIsFetchedOnce)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_renderer_spellings");
    TestFiles::WriteFile(folder + L"picture.png", std::string(4096, 'p'));
    {
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<!--misbehave:spellings:" + folder + L"picture.png--><p>spellings</p>"));
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        const auto said = std::find_if(view.console.begin(), view.console.end(),
            [](const std::wstring& line) { return line.compare(0, 16, L"images fetched: ") == 0; });
        ASSERT_NE(said, view.console.end()) << "the renderer was not told its images were all sent";
        EXPECT_EQ(*said, L"images fetched: 1");
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

namespace {

// A server on the loopback whose connections the system takes (its backlog) and that never
// answers: an image asked of it never comes.
class SilentServer {
public:
    SilentServer()
    {
        WSADATA data {};
        m_bStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (m_socket == INVALID_SOCKET || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ::ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket != INVALID_SOCKET)
            ::closesocket(m_socket);
        if (m_bStarted)
            ::WSACleanup();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port { 0 };

private:
    bool m_bStarted { false };
    SOCKET m_socket { INVALID_SOCKET };
};

// The view's last load ended as its page, or as the error page for the reason.
void ExpectShown(RendererView& view)
{
    EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
    EXPECT_EQ(DarkRedInk(view.Picture()), 0) << "the error page is shown";
}

void ExpectErrorPage(RendererView& view, const wchar_t* reason)
{
    EXPECT_EQ(view.result, WKE_LOADING_FAILED);
    EXPECT_EQ(view.reason, std::wstring(kCannotShow) + reason) << Narrow(view.reason);
    EXPECT_GT(DarkRedInk(view.Picture()), 0) << "no error page in the picture";
}

bool SaidOnConsole(const RendererView& view, const std::wstring& text)
{
    return std::any_of(view.console.begin(), view.console.end(),
        [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}

} // namespace

// A page finishes with the pictures it has by its time: an image whose server never answers is
// given up, left blank and said so, and the page is shown with the images fetched before it.
TEST(WkeRenderer, AnImageThatNeverComesIsLeftBlankAndThePageFinishesWithTheOthers)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    SilentServer server;
    ASSERT_NE(server.port, 0) << "no loopback server";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_renderer_late_image");
    TestFiles::WriteFile(folder + L"first.png", std::string(256, 'f'));
    TestFiles::WriteFile(folder + L"second.png", std::string(256, 's'));
    // The same seconds for images on both builds: the emulated one's files come well within them.
    const ScopedVariable scale(L"WKE_RENDERER_TIME_SCALE", L"2");
    {
        RendererView view(*wke);
        AnswerWatch watch("an image that never comes");
        ASSERT_TRUE(view.Load(L"<!--misbehave:ask:file:///" + folder + L"first.png|file:///" + folder
            + L"second.png|http://127.0.0.1:" + std::to_wstring(server.port) + L"/never.png--><p>images</p>", &watch));
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        EXPECT_TRUE(SaidOnConsole(view, L"images fetched: 2")) << "the images that came were not all handed over";
        EXPECT_TRUE(SaidOnConsole(view, L"left blank")) << "the image given up was not said";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// A program's loop that always has a message of its own posted (a program that posts itself
// its next piece of work, as a probe of the window's answers does) never lets a timer come;
// neither does one whose own timer is due among such posts. Each picture costs the program more
// than the window's turn for renderers' messages, so the turn ends with the renderer's messages
// still to look at: the next page's must still be taken, and shown.
TEST(WkeRenderer, ALoopThatAlwaysHasAMessagePostedStillGetsItsPages)
{
    const struct {
        const char* name;
        bool timerDue;  // a timer of the program's own, due all the while
    } cases[] = {
        { "messages of its own posted", false },
        { "messages of its own posted and a timer due", true },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const UINT kOwn = WM_APP + 0x377;
    // Loads the page in such a loop, until its load ends.
    const auto load = [kOwn](RendererView& view, const wchar_t* html) {
        const int before = view.finished;
        view.Start(html);
        ::PostThreadMessageW(::GetCurrentThreadId(), kOwn, 0, 0);
        const DWORD start = ::GetTickCount();
        MSG msg;
        while (view.finished == before && ::GetTickCount() - start < kWaitMs && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.hwnd == nullptr && msg.message == kOwn) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
                ::PostThreadMessageW(::GetCurrentThreadId(), kOwn, 0, 0);
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return view.finished > before;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RendererView view(*wke);
        view.OnPaintedAndConsole([] {
            const DWORD start = ::GetTickCount();
            while (::GetTickCount() - start < 12) {
            }
        }, [] {});
        const UINT_PTR timer = c.timerDue ? ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, CountTick) : 0;
        for (const wchar_t* html : { L"<p>first</p>", L"<p>second</p>" }) {
            ASSERT_TRUE(load(view, html)) << "the page did not end";
            ExpectShown(view);
        }
        if (timer)
            ::KillTimer(nullptr, timer);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// A renderer slow to start (a loaded machine, a scanner looking at it) is held to its start's
// time, not to its first page's: it says hello past a page's time and the time for an answer,
// and its first page shows.
TEST(WkeRenderer, ARendererSlowerToStartThanAPagesTimeShowsItsFirstPage)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    static_assert(CRendererWatchdog::kPageMs + 500 < CRendererWatchdog::kStartMs - 4000,
        "the start's time leaves the process some seconds to be made");
    const std::wstring wait = std::to_wstring(CRendererWatchdog::kPageMs + 500);
    // The times as the shipped program has them: the wait stays short.
    const ScopedVariable scale(L"WKE_RENDERER_TIME_SCALE", L"1");
    const ScopedVariable slow(L"ZELO_WKE_FAULTY_HELLO_MS", wait.c_str());
    {
        RendererView view(*wke);
        AnswerWatch watch("a renderer slow to start");
        ASSERT_TRUE(view.Load(L"<p>first</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// Clicks the renderer has not yet worked through when the next page is asked for are the page
// before's: the next page's time starts once the renderer has answered them. Each click costs the
// stand-in renderer a tenth of a second (answered well within the time for an answer) and those
// queued before the next page cost it a second more than a page's time; the next page, shown at
// once when the renderer reaches it, must be shown, whether it is the page reloaded from its file
// (read by the fetcher first) or another page (handed over at once).
TEST(WkeRenderer, ClicksQueuedBeforeTheNextPageAreNotChargedToItsTime)
{
    const struct {
        const char* name;
        bool reload;
    } cases[] = {
        { "the page reloaded", true },
        { "another page loaded", false },
    };
    const DWORD kInputMs = 100;
    const DWORD kQueuedMs = CRendererWatchdog::kPageMs + 1000;
    static_assert(kInputMs * 10 < CRendererWatchdog::kAnswerMs, "each click is answered well within its time");
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring page = TestFiles::MakeScratchFolder(L"wke_renderer_queued_clicks") + L"page.html";
    TestFiles::WriteFile(page, "<!--input-ms:" + std::to_string(kInputMs) + "--><p>clicked</p>");
    // The times as the shipped program has them: the clicks queued stay few.
    const ScopedVariable scale(L"WKE_RENDERER_TIME_SCALE", L"1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            RendererView view(*wke);
            AnswerWatch watch(c.name);
            int before = view.finished;
            view.StartFile(page);
            ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the page did not end";
            ExpectShown(view);
            for (DWORD queued = 0; queued < kQueuedMs; queued += 2 * kInputMs)
                view.Click(RendererView::kWidth / 2, RendererView::kHeight / 2);
            before = view.finished;
            if (c.reload)
                view.Reload();
            else
                view.Start(L"<p>next</p>");
            ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the next page did not end";
            ExpectShown(view);
            view.Close();
        }
        EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
    }
}

// The hello comes first: a renderer that talks before it is ended, and the page shows the error.
TEST(WkeRenderer, ARendererThatTalksBeforeItsHelloIsEnded)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        const ScopedVariable early(L"ZELO_WKE_FAULTY_EARLY", L"1");
        RendererView view(*wke);
        AnswerWatch watch("a renderer that talks before its hello");
        const int before = view.finished;
        view.Start(L"<p>first</p>");
        ASSERT_TRUE(view.WaitFinished(before + 1, &watch));
        ExpectErrorPage(view, kEnded);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// Out of memory on a thread the host runs for a renderer (its pipe's reader, its start thread
// handing over the commands that waited for the process) ends that renderer: the page fails
// with the error page, the program goes on, and its next page shows.
TEST(WkeRenderer, OutOfMemoryOnAHostThreadEndsItsRendererNotTheProgram)
{
    const struct {
        const char* name;
        const wchar_t* where;  // WKE_TEST_HOST_THREAD_FAILS
        const wchar_t* reason;
    } cases[] = {
        { "the pipe's reader", L"reader", kEnded },
        { "the start thread's hand-over", L"replay", kNoRenderer },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            RendererView view(*wke);
            AnswerWatch watch(c.name);
            {
                const ScopedVariable fails(L"WKE_TEST_HOST_THREAD_FAILS", c.where);
                ASSERT_TRUE(view.Load(L"<p>first</p>", &watch));
            }
            ExpectErrorPage(view, c.reason);
            ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
            ExpectShown(view);
            view.Close();
        }
        EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
    }
}

// A view past the picture's bounds (a side or its bytes) makes no picture and fails its pages,
// its program going on without the memory of one; at an ordinary size its next page shows.
TEST(WkeRenderer, AViewTooLargeForAPictureFailsItsPagesAndTheProgramGoesOn)
{
    const struct {
        int width;
        int height;
    } sizes[] = { { 8192, 8193 }, { 16384, 16384 }, { 20000, 100 } };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        {
            RendererView view(*wke);
            PROCESS_MEMORY_COUNTERS_EX before {}, after {};
            ::K32GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before),
                sizeof(before));
            view.Resize(size.width, size.height);
            ASSERT_TRUE(view.Load(L"<p>too large</p>"));
            ::K32GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after),
                sizeof(after));
            EXPECT_EQ(view.result, WKE_LOADING_FAILED);
            EXPECT_EQ(view.reason, std::wstring(kCannotShow) + kViewTooLarge) << Narrow(view.reason);
            const size_t grown = std::max(after.PrivateUsage - std::min(after.PrivateUsage, before.PrivateUsage),
                after.PeakWorkingSetSize - before.PeakWorkingSetSize);
            EXPECT_LT(grown, size_t(64) << 20) << "a picture was made for the view";
            view.Resize(RendererView::kWidth, RendererView::kHeight);
            ASSERT_TRUE(view.Load(L"<p>next</p>"));
            EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
        }
        EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
    }
}

namespace {

struct ChildRun {
    PROCESS_INFORMATION process {};
    std::wstring outputPath;
};

// This program again, running only the one test named, with the variables set for it.
bool StartOwnProcess(const std::wstring& test, const std::vector<std::pair<const wchar_t*, std::wstring>>& variables,
    ChildRun& run)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_renderer_run_" + test);
    run.outputPath = folder + L"output.txt";
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    const HANDLE output = ::CreateFileW(run.outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=WkeRendererChild.DISABLED_" + test
        + L" --gtest_also_run_disabled_tests --gtest_color=no";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    for (const auto& variable : variables)
        ::SetEnvironmentVariableW(variable.first, variable.second.c_str());
    const BOOL started = ::CreateProcessW(self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
        &run.process);
    for (const auto& variable : variables)
        ::SetEnvironmentVariableW(variable.first, nullptr);
    ::CloseHandle(output);
    return started != FALSE;
}

void EndChild(ChildRun& run)
{
    if (!run.process.hProcess)
        return;
    ::TerminateProcess(run.process.hProcess, 4);
    ::WaitForSingleObject(run.process.hProcess, kEndMs);
    ::CloseHandle(run.process.hThread);
    ::CloseHandle(run.process.hProcess);
    run.process = PROCESS_INFORMATION {};
}

} // namespace

// The real renderer, ended from outside while its page is shown.
TEST(WkeRenderer, TheRealRendererEndedFromOutsideGivesWayToTheErrorPageAndAFreshRenderer)
{
    ChildRun run;
    ASSERT_TRUE(StartOwnProcess(L"RealRendererEndedFromOutside", {}, run));
    const bool ended = ::WaitForSingleObject(run.process.hProcess, kChildMs) == WAIT_OBJECT_0;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(run.process.hProcess, &exitCode);
    EndChild(run);
    const std::string output = TestFiles::ReadFile(run.outputPath);
    EXPECT_TRUE(ended && exitCode == 0
        && output.find("[       OK ] WkeRendererChild.DISABLED_RealRendererEndedFromOutside") != std::string::npos)
        << (ended ? "" : "the child did not end; ") << "exit code " << exitCode << ", its output:\n" << output;
}

TEST(WkeRendererChild, DISABLED_RealRendererEndedFromOutside)
{
    Library* wke = Wke(StagedFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    ExpectFailureGivesWayToAFreshRenderer(*wke, "the real renderer ended from outside",
        [](RendererView&, DWORD renderer) {
            HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, renderer);
            ASSERT_NE(process, nullptr);
            EXPECT_TRUE(::TerminateProcess(process, 1));
            ::CloseHandle(process);
        },
        kEnded);
}

// A program ended by TerminateProcess runs no code of the library's: its renderer must end by
// itself. Each of the two ways is proved alone, the other switched off for the run: the job the
// host made it in (its handle goes with the host), and the renderer's own watch on its host. The
// renderer is the stand-in, which reads no command after its page (so the end of its pipe does
// not end it), under times long enough that the host's watchdog does not either.
TEST(WkeRenderer, AHostEndedFromOutsideLeavesNoRendererBehindByEachWayAlone)
{
    const struct {
        const char* name;
        const wchar_t* switchedOff;
    } ways[] = {
        { "the job alone", L"WKE_TEST_RENDERER_WITHOUT_HOST_WATCH" },
        { "the renderer's own watch alone", L"WKE_TEST_RENDERER_WITHOUT_JOB" },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::wstring pidFile = TestFiles::MakeScratchFolder(L"wke_renderer_host") + L"renderer.txt";
        ChildRun run;
        ASSERT_TRUE(StartOwnProcess(L"HostShowingAPage",
            { { kPidFileVariable, pidFile }, { way.switchedOff, L"1" }, { L"WKE_RENDERER_TIME_SCALE", L"50" } }, run));
        // The child writes the file whole (a rename) once its renderer shows the page.
        DWORD renderer = 0;
        bool childEnded = false;
        const DWORD start = ::GetTickCount();
        while (!renderer && !childEnded && ::GetTickCount() - start < kChildMs) {
            childEnded = ::WaitForSingleObject(run.process.hProcess, 50) == WAIT_OBJECT_0;
            if (TestFiles::Exists(pidFile))
                renderer = std::strtoul(TestFiles::ReadFile(pidFile).c_str(), nullptr, 10);
        }
        HANDLE process = renderer ? ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, renderer) : nullptr;
        EndChild(run);
        const std::string output = TestFiles::ReadFile(run.outputPath);
        ASSERT_NE(process, nullptr) << "the child host told no renderer; its output:\n" << output;
        const bool rendererEnded = ::WaitForSingleObject(process, kEndMs) == WAIT_OBJECT_0;
        if (!rendererEnded)
            ::TerminateProcess(process, 4);
        ::CloseHandle(process);
        EXPECT_TRUE(rendererEnded) << "the renderer outlived its host";
    }
}

TEST(WkeRendererChild, DISABLED_HostShowingAPage)
{
    wchar_t pidFile[MAX_PATH * 2] = {};
    ASSERT_GT(::GetEnvironmentVariableW(kPidFileVariable, pidFile, MAX_PATH * 2), 0u) << "run by its parent only";
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    RendererView view(*wke);
    ASSERT_TRUE(view.Load(L"<!--fault:shown-deaf--><p>shown</p>"));
    const std::vector<DWORD> live = LiveRenderers();
    ASSERT_EQ(live.size(), 1u);
    const std::wstring written = std::wstring(pidFile) + L".new";
    TestFiles::WriteFile(written, std::to_string(live[0]));
    ASSERT_TRUE(::MoveFileExW(written.c_str(), pidFile, MOVEFILE_REPLACE_EXISTING));
    // Showing the page until the parent ends this process.
    EXPECT_FALSE(MessagePump::RunUntil([] { return false; }, kChildMs)) << "the parent did not end the host";
}
