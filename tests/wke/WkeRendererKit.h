// What the tests of the web-view library's renderer processes share: the stand-in renderer's
// folder and the staged one, the library loaded from either, a view with what it reported, the
// renderers this program started, the error page's ink, and this program run again as a child
// for one test.
#pragma once

// winsock2.h comes before the fixture's windows.h.
#include <winsock2.h>

#include "WkeViewFixture.h"

#include "PostedSentinel.h"
#include "OwnProcess.h"
#include "TestProcesses.h"
#include "tools/wke/host/CRendererWatchdog.h"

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

namespace WkeRendererKit {

using namespace WkeTest;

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
inline std::string Narrow(const std::wstring& text)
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
inline Library* Wke(const std::wstring& folder)
{
    static Library library(folder);
    return library.folder == folder ? &library : nullptr;
}

// A copy of the staged wke.dll beside the stand-in renderer, as the library finds its renderer.
inline const std::wstring& FaultyFolder()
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

inline std::wstring StagedFolder()
{
    return TestFiles::StageFolder() + L"\\";
}

// The renderer processes this process started that have not ended.
inline std::vector<DWORD> LiveRenderers()
{
    return TestProcesses::RunningChildren(L"wkerender.exe");
}

// Every renderer of this process ends within the bound; false when one is still there past it.
inline bool RenderersEnd(DWORD timeout)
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
inline int DarkRedInk(const std::vector<uint32_t>& pixels)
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
        m_wke.wkeOnNavigation(m_view, [](wkeWebView, void* self, wkeNavigationType, wkeString) {
            ++static_cast<RendererView*>(self)->navigations;
            return true;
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
    wkeRect Caret() { return m_wke.wkeGetCaretRect(m_view); }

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

    // The library was finalised with the view in it: the view went with it.
    void Forget() { m_view = nullptr; }

    static const int kWidth = 400;
    static const int kHeight = 300;
    int finished { 0 };
    wkeLoadingResult result { WKE_LOADING_SUCCEEDED };
    std::wstring reason;
    std::vector<std::wstring> console;
    std::wstring title;  // of the page last shown
    int navigations { 0 };  // asked of the program

private:
    Library& m_wke;
    wkeWebView m_view { nullptr };
    std::function<void()> m_painted;
    std::function<void()> m_console;
};

// A page shown, its renderer (by process id) made to fail by fault, then the next page. A
// renderer that fails outside a load ends in a load too: its error page's.
inline void ExpectFailureGivesWayToAFreshRenderer(Library& wke, const char* name,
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

// The view's last load ended as its page, or as the error page for the reason.
inline void ExpectShown(RendererView& view)
{
    EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
    EXPECT_EQ(DarkRedInk(view.Picture()), 0) << "the error page is shown";
}

inline void ExpectErrorPage(RendererView& view, const wchar_t* reason)
{
    EXPECT_EQ(view.result, WKE_LOADING_FAILED);
    EXPECT_EQ(view.reason, std::wstring(kCannotShow) + reason) << Narrow(view.reason);
    EXPECT_GT(DarkRedInk(view.Picture()), 0) << "no error page in the picture";
}

inline bool SaidOnConsole(const RendererView& view, const std::wstring& text)
{
    return std::any_of(view.console.begin(), view.console.end(),
        [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}



// This program again, running only the one child test named, with the variables set for it.
inline bool StartChild(const std::wstring& test, const OwnProcess::Variables& variables, OwnProcess& child)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_renderer_run_" + test);
    return child.Start(OwnProcess::TestArguments(L"WkeRendererChild.DISABLED_" + test), folder + L"output.txt",
        variables);
}

// A thread timer's ticks, counted: what the program's own timers get beside a renderer's messages.
inline int g_nTicks = 0;

inline void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nTicks;
}

} // namespace WkeRendererKit
