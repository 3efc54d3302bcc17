// The web-view library's renderer processes over time: a renderer slower to start than a page's
// time, a page's clock against input queued before it and images that never come, a program loop
// that always has a message of its own, a renderer that breaks the start of the protocol or
// chatters without answering, the host's own threads and the watchdog's out of memory, a view too
// large for any picture, and the ends of a renderer and of its host from outside. Faults come from the stand-in renderer (FaultyRenderer.cpp);
// the real renderer runs in child processes of this program.
// winsock2.h comes before the fixture's windows.h.
#include <winsock2.h>

#include "WkeRendererKit.h"

#include "PageLimits.h"

#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace WkeTest;
using namespace WkeRendererKit;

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

namespace {

// The next page after a sweep of clicks: the page reloaded from its file (read by the fetcher
// first) or another page (handed over at once).
struct NextPageCase {
    const char* name;
    bool reload;
};
const NextPageCase kNextPages[] = {
    { "the page reloaded", true },
    { "another page loaded", false },
};

// The file's page shown in a view of its own, clicked in its middle clicks times, then the next
// page, which must be shown; title: the next page's.
void ShowTheNextPageAfterClicks(Library& wke, const NextPageCase& next, const std::wstring& path, int clicks,
    const wchar_t* nextHtml, std::wstring& title)
{
    {
        RendererView view(wke);
        AnswerWatch watch(next.name);
        int before = view.finished;
        view.StartFile(path);
        ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the page did not end";
        ExpectShown(view);
        for (int i = 0; i < clicks; ++i)
            view.Click(RendererView::kWidth / 2, RendererView::kHeight / 2);
        before = view.finished;
        if (next.reload)
            view.Reload();
        else
            view.Start(nextHtml);
        ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the next page did not end";
        ExpectShown(view);
        title = view.title;
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

} // namespace

// Clicks the renderer has not yet worked through when the next page is asked for are the page
// before's: the next page's time starts once the renderer has answered them. Each click costs the
// stand-in renderer a tenth of a second (answered well within the time for an answer) and those
// queued before the next page cost it a second more than a page's time; the next page, shown at
// once when the renderer reaches it, must be shown.
TEST(WkeRenderer, ClicksQueuedBeforeTheNextPageAreNotChargedToItsTime)
{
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
    for (const NextPageCase& next : kNextPages) {
        SCOPED_TRACE(next.name);
        std::wstring title;
        ShowTheNextPageAfterClicks(*wke, next, page, static_cast<int>(kQueuedMs / (2 * kInputMs)), L"<p>next</p>",
            title);
    }
}

// Input the renderer has not yet handled when the next page is asked for is the page before's:
// it is dropped, not worked through first. A sweep of clicks, each costing the stand-in renderer
// milliseconds and together several pages' times, comes before the next page: the clicks handled
// before it must cost less than a page's time.
TEST(WkeRenderer, InputStillQueuedWhenTheNextPageIsAskedIsDropped)
{
    const DWORD kInputMs = 10;
    const int kClicks = 1000;
    static_assert(2 * kClicks * kInputMs > 4 * CRendererWatchdog::kPageMs, "the clicks queued cost pages' times");
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring page = TestFiles::MakeScratchFolder(L"wke_renderer_dropped_input") + L"page.html";
    TestFiles::WriteFile(page, "<!--input-ms:" + std::to_string(kInputMs) + "--><!--inputs--><p>clicked</p>");
    for (const NextPageCase& next : kNextPages) {
        SCOPED_TRACE(next.name);
        std::wstring title;
        ShowTheNextPageAfterClicks(*wke, next, page, kClicks, L"<!--inputs--><p>next</p>", title);
        ASSERT_EQ(title.compare(0, 7, L"inputs:"), 0) << Narrow(title);
        const unsigned long handled = std::wcstoul(title.c_str() + 7, nullptr, 10);
        const unsigned long pageMs = CRendererWatchdog::kPageMs;
        EXPECT_LT(handled * kInputMs, pageMs) << handled << " of " << 2 * kClicks
                                               << " inputs were handled before the next page";
    }
}

// A window's edge dragged while its renderer starts: every resize makes a section of the view's
// size, and only the newest may wait for the renderer, handed over once the renderer reads it.
// The stand-in says hello only once they are made; the page after counts the resizes it was
// handed.
TEST(WkeRenderer, ResizesWhileTheRendererStartsLeaveOneSectionWaiting)
{
    const int kResizes = 60;
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring gateName = L"zelo-wke-hello-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, gateName.c_str());
    ASSERT_NE(gate, nullptr);
    std::unique_ptr<void, decltype(&::CloseHandle)> ownGate(gate, &::CloseHandle);
    {
        const ScopedVariable held(L"ZELO_WKE_FAULTY_HELLO_EVENT", gateName.c_str());
        RendererView view(*wke);
        AnswerWatch watch("resizes while the renderer starts");
        const int before = view.finished;
        view.Start(L"<p>first</p>");
        for (int i = kResizes; i >= 0; --i)
            view.Resize(RendererView::kWidth - i, RendererView::kHeight - i);
        ::SetEvent(gate);
        ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the page did not end";
        ExpectShown(view);
        ASSERT_TRUE(view.Load(L"<!--resizes--><p>counted</p>", &watch));
        ExpectShown(view);
        EXPECT_EQ(view.title, L"resizes:1") << "sections handed to the renderer: " << Narrow(view.title);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// Finalising with several views whose renderers' pipes another process holds (outside any job,
// so that it outlives the renderer) while a page's bytes are blocked on their way: every renderer
// is ended at once and all are waited for against the one deadline, not one after another.
TEST(WkeRenderer, FinalisingWithSeveralHeldPipesStaysWithinOneDeadline)
{
    const int kViews = 5;
    const DWORD kDeadlineMs = 1000;  // the library's, for all its renderers
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    std::vector<std::unique_ptr<RendererView>> views;
    {
        const ScopedVariable noJob(L"WKE_TEST_RENDERER_WITHOUT_JOB", L"1");
        for (int i = 0; i < kViews; ++i) {
            views.emplace_back(new RendererView(*wke));
            ASSERT_TRUE(views.back()->Load(L"<!--fault:held-deaf--><p>held</p>"));
            ExpectShown(*views.back());
        }
    }
    const std::wstring blocked = L"<p>" + std::wstring(256 * 1024, L'x') + L"</p>";
    for (const std::unique_ptr<RendererView>& view : views)
        view->Start(blocked);
    const DWORD start = ::GetTickCount();
    wke->wkeFinalize();
    const DWORD spent = ::GetTickCount() - start;
    for (const std::unique_ptr<RendererView>& view : views)
        view->Forget();
    std::printf("wkeFinalize with %d held pipes: %lu ms\n", kViews, static_cast<unsigned long>(spent));
    EXPECT_LT(spent, kDeadlineMs + 500 * kSlowerBuild) << "wkeFinalize took " << spent << " ms for " << kViews
        << " renderers";
}

// A renderer that breaks the protocol's order or its time from its start is ended, and the page
// shows the error: one that talks before its hello, and one that reads its commands and answers
// none but sends a warning twice a second (its warnings answer nothing, so they do not restart
// the clock; its first page's time never starts, the commands before it being unanswered, so
// only the time for an answer can end it). The fault is the first renderer's only: the error
// page comes from one that answers.
TEST(WkeRenderer, ARendererThatBreaksTheProtocolFromItsStartIsEnded)
{
    const struct {
        const char* name;
        const wchar_t* variable;  // of the stand-in renderer
        const wchar_t* value;
        const wchar_t* reason;
    } cases[] = {
        { "a renderer that talks before its hello", L"ZELO_WKE_FAULTY_EARLY", L"1", kEnded },
        { "a renderer that chatters but never answers", L"ZELO_WKE_FAULTY_CHATTER_MS", L"500", kNoAnswer },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    // The times as the shipped program has them: the wait for an answer stays short.
    const ScopedVariable scale(L"WKE_RENDERER_TIME_SCALE", L"1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            RendererView view(*wke);
            AnswerWatch watch(c.name);
            const int before = view.finished;
            {
                const ScopedVariable fault(c.variable, c.value);
                view.Start(L"<p>first</p>");
                ASSERT_TRUE(watch.PumpUntil([&] { return view.finished > before || !LiveRenderers().empty(); },
                    kWaitMs));
            }
            ASSERT_TRUE(view.WaitFinished(before + 1, &watch)) << "the faulty renderer's page did not end";
            ExpectErrorPage(view, c.reason);
            view.Close();
        }
        EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
    }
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

// The watchdog's own threads out of memory: a reaper that fails once as it ends a renderer ends
// it at its next turn, and a reaper that cannot be started leaves the library unstarted (no view
// is made); the program goes on in both, and its next view shows its page.
TEST(WkeRenderer, OutOfMemoryOnTheWatchdogsThreadsLeavesTheProgramGoingOn)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        SCOPED_TRACE("the reaper");
        const ScopedVariable fails(L"WKE_TEST_HOST_THREAD_FAILS", L"reaper");
        RendererView view(*wke);
        AnswerWatch watch("the reaper out of memory");
        ASSERT_TRUE(view.Load(L"<p>first</p>", &watch));
        // The renderer ends by itself: the view hands it to the reaper and shows the error page
        // in a fresh one.
        ASSERT_TRUE(view.Load(L"<!--fault:exit--><p>ended</p>", &watch));
        ExpectErrorPage(view, kEnded);
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
    {
        SCOPED_TRACE("the reaper's start");
        {
            const ScopedVariable fails(L"WKE_TEST_HOST_THREAD_FAILS", L"reaper-start");
            wke->wkeInitialize();
            const wkeWebView view = wke->wkeCreateWebView();
            EXPECT_EQ(view, nullptr) << "a view was made without the library's watchdog";
            wke->wkeDestroyWebView(view);
            wke->wkeFinalize();
        }
        RendererView view(*wke);
        AnswerWatch watch("after the reaper's start failed");
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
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


// The real renderer, ended from outside while its page is shown.
TEST(WkeRenderer, TheRealRendererEndedFromOutsideGivesWayToTheErrorPageAndAFreshRenderer)
{
    OwnProcess run;
    ASSERT_TRUE(StartChild(L"RealRendererEndedFromOutside", {}, run));
    const bool ended = run.HasEnded(kChildMs);
    run.End();
    const DWORD exitCode = run.GetExitCode();
    const std::string output = run.ReadOutput();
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
        OwnProcess run;
        ASSERT_TRUE(StartChild(L"HostShowingAPage",
            { { kPidFileVariable, pidFile }, { way.switchedOff, L"1" }, { L"WKE_RENDERER_TIME_SCALE", L"50" } }, run));
        // The child writes the file whole (a rename) once its renderer shows the page.
        DWORD renderer = 0;
        bool childEnded = false;
        const DWORD start = ::GetTickCount();
        while (!renderer && !childEnded && ::GetTickCount() - start < kChildMs) {
            childEnded = run.HasEnded(50);
            if (TestFiles::Exists(pidFile))
                renderer = std::strtoul(TestFiles::ReadFile(pidFile).c_str(), nullptr, 10);
        }
        HANDLE process = renderer ? ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, renderer) : nullptr;
        run.End();
        const std::string output = run.ReadOutput();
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

// A renderer whose start fails (its start thread cannot be made, or the start is out of memory)
// ends its page in the error page drawn by the view at once: the load finishes within the call
// that began it, without waiting on a start that never began. The next page shows.
TEST(WkeRenderer, ARendererStartThatFailsEndsInTheErrorPageAtOnce)
{
    // What a wait for a start that never began would take.
    const DWORD kStartWaitMs = 1000;
    const struct {
        const char* name;
        const wchar_t* where;  // WKE_TEST_HOST_THREAD_FAILS
    } cases[] = {
        { "its start thread cannot be made", L"starter" },
        { "its start is out of memory", L"start-memory" },
    };
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const ScopedVariable fails(L"WKE_TEST_HOST_THREAD_FAILS", c.where);
            const int before = view.finished;
            const DWORD start = ::GetTickCount();
            view.Start(L"<p>first</p>");
            const DWORD spent = ::GetTickCount() - start;
            EXPECT_EQ(view.finished, before + 1) << "the load did not finish in the call that began it";
            EXPECT_LT(spent, kStartWaitMs) << "the load waited " << spent << " ms";
            ExpectErrorPage(view, kNoRenderer);
        }
        AnswerWatch watch("after starts that failed");
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// The wake for a renderer's fault that the window's queue refuses (a queue another program
// filled; the test refuses the first) is posted again at the watchdog's next look. The renderer
// shows its page and then reads no more commands, a child of its holding its pipes, so that its
// end brings no end of the pipe to wake the window: only the fault's wake can.
TEST(WkeRenderer, AFaultsWakeThatCannotBePostedIsPostedAgain)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    // The times as the shipped program has them: the wait for an answer stays short.
    const ScopedVariable scale(L"WKE_RENDERER_TIME_SCALE", L"1");
    {
        const ScopedVariable fails(L"WKE_TEST_HOST_THREAD_FAILS", L"fault-wake");
        RendererView view(*wke);
        AnswerWatch watch("a fault's wake refused");
        ASSERT_TRUE(view.Load(L"<!--fault:held-deaf--><p>held</p>", &watch));
        ExpectShown(view);
        ASSERT_TRUE(view.Load(L"<p>unanswered</p>", &watch)) << "the fault never reached the view";
        ExpectErrorPage(view, kNoAnswer);
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

// A view destroyed while its renderer's start thread is still inside the system's process
// creation (held there by the test) hands the renderer to the reaper, which waits for that
// thread: finalising the library then keeps to its one deadline all the same, the reaper left
// to end when the start does. The library starts again and shows its next page.
TEST(WkeRenderer, FinalisingWhileTheReaperWaitsForARenderersStartStaysWithinTheDeadline)
{
    const DWORD kDeadlineMs = 1000;  // the library's, for all it ends
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    const std::wstring gateName = L"zelo-wke-start-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, gateName.c_str());
    const HANDLE reaping = ::CreateEventW(nullptr, TRUE, FALSE, (gateName + L".reaping").c_str());
    const HANDLE returned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(gate && reaping && returned);
    std::unique_ptr<void, decltype(&::CloseHandle)> ownGate(gate, &::CloseHandle), ownReaping(reaping, &::CloseHandle),
        ownReturned(returned, &::CloseHandle);
    // A finalisation that waits for the held start is let go of at last, so that the test ends.
    std::thread release([&] {
        ::WaitForSingleObject(returned, kAnswerMs);
        ::SetEvent(gate);
    });
    // The time wkeFinalize took once the reaper had the renderer.
    const auto finalise = [&]() -> DWORD {
        const ScopedVariable held(L"WKE_TEST_RENDERER_START_GATE", gateName.c_str());
        wke->wkeInitialize();
        const wkeWebView view = wke->wkeCreateWebView();
        wke->wkeResize(view, RendererView::kWidth, RendererView::kHeight);
        wke->wkeLoadHTMLW(view, L"<p>held</p>");
        wke->wkeDestroyWebView(view);
        const bool reaped = ::WaitForSingleObject(reaping, kAnswerMs) == WAIT_OBJECT_0;
        EXPECT_TRUE(reaped) << "the renderer never reached the reaper";
        const DWORD start = ::GetTickCount();
        wke->wkeFinalize();
        return ::GetTickCount() - start;
    };
    const DWORD spent = finalise();
    ::SetEvent(returned);
    release.join();
    EXPECT_LT(spent, kDeadlineMs + 500 * kSlowerBuild) << "wkeFinalize took " << spent << " ms";
    {
        RendererView view(*wke);
        AnswerWatch watch("after a finalisation that left the reaper");
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}
