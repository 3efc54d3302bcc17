// The web-view library's renderer processes: whatever a renderer does (crash, hang, spin, grow,
// end, break the protocol, or get ended from outside), the program showing the page goes on with
// its window answering, the load fails with its reason, the view shows its error page, the next
// page comes from a fresh renderer, and no renderer outlives the library or the program; what
// another process posts to the library's window ends nothing.
// The faults come from a stand-in renderer (FaultyRenderer.cpp) beside a copy of wke.dll in a
// folder of this program's own; the real renderer is exercised in child processes of this
// program, which load the staged library (one wke.dll module to a process).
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

// Another process on the desktop (a renderer among them) can post to the library's message
// window: each of the library's message numbers and those beside them, with garbage in wParam and
// lParam (renderer keys and fault numbers among it), end no page and leave the program and its
// view going on, its renderer the same.
TEST(WkeRenderer, MessagesPostedToTheLibrarysWindowByAnotherProcessEndNoPageAndNotTheProgram)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<p>shown</p>"));
        ExpectShown(view);
        const std::vector<DWORD> renderers = LiveRenderers();
        ASSERT_EQ(renderers.size(), 1u);
        HWND window = nullptr;
        for (HWND found = nullptr; !window
             && (found = ::FindWindowExW(HWND_MESSAGE, found, L"wkeMessageWindow", nullptr)) != nullptr;) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(found, &owner);
            window = owner == ::GetCurrentProcessId() ? found : nullptr;
        }
        ASSERT_NE(window, nullptr) << "the library's message window was not found";

        OwnProcess run;
        ASSERT_TRUE(StartChild(L"ForgesTheLibrarysMessages",
            { { L"ZELO_WKE_FORGED_WINDOW", std::to_wstring(reinterpret_cast<uintptr_t>(window)) } }, run));
        AnswerWatch watch("messages forged by another process");
        const bool childEnded = watch.PumpUntil(
            [&] { return run.HasEnded(); }, kChildMs);
        run.End();
        const std::string output = run.ReadOutput();
        ASSERT_TRUE(childEnded && output.find("[       OK ] WkeRendererChild.DISABLED_ForgesTheLibrarysMessages")
            != std::string::npos) << "the forging child failed; its output:\n" << output;
        // Posted after every forged message, so dealt with after them.
        PostedSentinel sentinel([] {});
        sentinel.Post();
        ASSERT_TRUE(watch.PumpUntil([&] { return sentinel.Arrived(); }, kAnswerMs));

        EXPECT_EQ(view.finished, 1) << "a forged message ended the page";
        ExpectShown(view);
        EXPECT_EQ(LiveRenderers(), renderers) << "a forged message ended the renderer";
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

TEST(WkeRendererChild, DISABLED_ForgesTheLibrarysMessages)
{
    // The windows' handles, separated by commas.
    wchar_t value[128] {};
    ASSERT_GT(::GetEnvironmentVariableW(L"ZELO_WKE_FORGED_WINDOW", value, 128), 0u) << "run by its parent only";
    std::vector<HWND> windows;
    for (wchar_t* at = value; *at;) {
        wchar_t* end = nullptr;
        windows.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(at, &end, 10))));
        at = *end == L',' ? end + 1 : end;
    }
    // A posted WM_TIMER's lParam is a callback the system would call: it carries none.
    const LPARAM anyLParam[] = { 0, 1, 2, 3, 4, 5, 6, 0x10, 0x7FFF0000, static_cast<LPARAM>(-1) };
    const LPARAM noLParam[] = { 0 };
    const struct {
        UINT message;
        const LPARAM* lParams;
        size_t count;
    } forged[] = {
        { WM_APP, anyLParam, 10 },
        { WM_APP + 1, anyLParam, 10 },
        { WM_APP + 2, anyLParam, 10 },
        { WM_APP + 3, anyLParam, 10 },
        { WM_APP + 4, anyLParam, 10 },
        { WM_APP + 5, anyLParam, 10 },
        { WM_TIMER, noLParam, 1 },
    };
    std::vector<WPARAM> wParams = { 0, 0x7FFFFFFF, static_cast<WPARAM>(-1) };
    for (WPARAM key = 1; key <= 16; ++key)  // the renderers' keys count from 1
        wParams.push_back(key);
    for (const auto& f : forged)
        for (WPARAM wParam : wParams)
            for (size_t i = 0; i < f.count; ++i)
                for (HWND window : windows)
                    ASSERT_TRUE(::PostMessageW(window, f.message, wParam, f.lParams[i])) << f.message;
}

// A renderer's geometry past every bound (the page scrolled to the last row an int holds, the
// caret past the view's edges): the caret the program is given lies within the view, so that its
// far edges can be summed, and a point of the view is not taken for a link only a sum that wraps
// round reaches.
TEST(WkeRenderer, GeometryPastEveryBoundIsClampedToTheViewAndThePage)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<!--misbehave:huge--><p>huge</p>"));
        ExpectShown(view);
        const wkeRect caret = view.Caret();
        EXPECT_TRUE(caret.x >= 0 && caret.y >= 0 && caret.w >= 0 && caret.h >= 0
            && static_cast<long long>(caret.x) + caret.w <= RendererView::kWidth
            && static_cast<long long>(caret.y) + caret.h <= RendererView::kHeight)
            << "caret " << caret.x << ", " << caret.y << ", " << caret.w << " x " << caret.h;
        const int navigations = view.navigations;
        view.Click(RendererView::kWidth / 2, RendererView::kHeight / 2);
        EXPECT_EQ(view.navigations, navigations) << "a link past the page was followed";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}

namespace {

// The message window of the class that the process owns, else null.
HWND MessageWindowOf(const wchar_t* windowClass, DWORD process)
{
    for (HWND found = ::FindWindowExW(HWND_MESSAGE, nullptr, windowClass, nullptr); found;
         found = ::FindWindowExW(HWND_MESSAGE, found, windowClass, nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == process)
            return found;
    }
    return nullptr;
}

} // namespace

// The same messages forged by another process, while pages load, to each message window of the
// library's at once: its own and the real renderer's. Every page loaded meanwhile shows, in the
// renderer it began with, and the next one too. Run in a child, which loads the staged library.
TEST(WkeRenderer, MessagesForgedToEachWindowOfTheLibraryWhilePagesLoadEndNoPage)
{
    OwnProcess run;
    ASSERT_TRUE(StartChild(L"RealRendererUnderForgedMessages", {}, run));
    const bool ended = run.HasEnded(2 * kChildMs);
    run.End();
    const DWORD exitCode = run.GetExitCode();
    const std::string output = run.ReadOutput();
    EXPECT_TRUE(ended && exitCode == 0
        && output.find("[       OK ] WkeRendererChild.DISABLED_RealRendererUnderForgedMessages") != std::string::npos)
        << (ended ? "" : "the child did not end; ") << "exit code " << exitCode << ", its output:\n" << output;
}

TEST(WkeRendererChild, DISABLED_RealRendererUnderForgedMessages)
{
    const struct {
        const char* name;
        const wchar_t* windowClass;
        bool renderers;  // the window is the renderer's, else this process's
    } windows[] = {
        { "the renderer's window", L"wkeRendererWindow", true },
        { "the library's window", L"wkeMessageWindow", false },
    };
    Library* wke = Wke(StagedFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        ASSERT_TRUE(view.Load(L"<p>shown</p>"));
        ExpectShown(view);
        const std::vector<DWORD> renderers = LiveRenderers();
        ASSERT_EQ(renderers.size(), 1u);
        std::wstring forged;
        for (const auto& w : windows) {
            const HWND window = MessageWindowOf(w.windowClass, w.renderers ? renderers[0] : ::GetCurrentProcessId());
            ASSERT_NE(window, nullptr) << w.name << " was not found";
            forged += (forged.empty() ? L"" : L",") + std::to_wstring(reinterpret_cast<uintptr_t>(window));
        }

        OwnProcess forger;
        ASSERT_TRUE(StartChild(L"ForgesTheLibrarysMessages", { { L"ZELO_WKE_FORGED_WINDOW", forged } }, forger));
        AnswerWatch watch("messages forged to the library's windows");
        int loads = 0;
        do {
            ASSERT_TRUE(view.Load(L"<p style=\"color:#00C000\">page " + std::to_wstring(++loads) + L"</p>", &watch))
                << "page " << loads << " did not end";
            ExpectShown(view);
        } while (!forger.HasEnded() && loads < 200);
        const bool forgerEnded = forger.HasEnded(kChildMs);
        forger.End();
        const std::string output = forger.ReadOutput();
        ASSERT_TRUE(forgerEnded && output.find("[       OK ] WkeRendererChild.DISABLED_ForgesTheLibrarysMessages")
            != std::string::npos) << "the forging child failed; its output:\n" << output;
        ASSERT_TRUE(view.Load(L"<p>next</p>", &watch));
        ExpectShown(view);
        EXPECT_EQ(view.finished, loads + 2) << "a load ended twice, or not at all";
        EXPECT_EQ(LiveRenderers(), renderers) << "a forged message ended the renderer";
        view.Close();
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
}
