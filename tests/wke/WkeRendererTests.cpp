// The web-view library's renderer processes: whatever a renderer does (crash, hang, spin, grow,
// end, break the protocol, or get ended from outside), the program showing the page goes on with
// its window answering, the load fails with its reason, the view shows its error page, the next
// page comes from a fresh renderer, and no renderer outlives the library or the program.
// The faults come from a stand-in renderer (FaultyRenderer.cpp) beside a copy of wke.dll in a
// folder of this program's own; the real renderer is exercised in child processes of this
// program, which load the staged library (one wke.dll module to a process).
#include "WkeViewFixture.h"

#include "PageLimits.h"
#include "PostedSentinel.h"

#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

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
    std::vector<DWORD> live;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return live;
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != ::GetCurrentProcessId() || _wcsicmp(entry.szExeFile, L"wkerender.exe") != 0)
            continue;
        HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
            live.push_back(entry.th32ProcessID);
        if (process)
            ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return live;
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

    // The view destroyed and the library finalised: its renderers are ended.
    void Close()
    {
        if (!m_view)
            return;
        m_wke.wkeDestroyWebView(m_view);
        m_view = nullptr;
        m_wke.wkeFinalize();
    }

    static const int kWidth = 400;
    static const int kHeight = 300;
    int finished { 0 };
    wkeLoadingResult result { WKE_LOADING_SUCCEEDED };
    std::wstring reason;
    std::wstring title;  // of the page last shown

private:
    Library& m_wke;
    wkeWebView m_view { nullptr };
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
        ExpectFailureGivesWayToAFreshRenderer(*wke, c.name,
            [&](RendererView& view, DWORD) { view.Start(page); }, c.reason);
        if (growing)
            ::SetEnvironmentVariableW(L"WKE_RENDERER_TIME_SCALE", scale[0] ? scale : nullptr);
    }
}

// A view larger than any picture a renderer is handed: its page fails, drawn by the view itself,
// and the program goes on; at an ordinary size the view's next page is shown.
TEST(WkeRenderer, AViewTooLargeForARenderersPictureFailsItsPageAndTheProgramGoesOn)
{
    Library* wke = Wke(FaultyFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    {
        RendererView view(*wke);
        view.Resize(8192, 8193);  // a row past 256 MB of picture
        ASSERT_TRUE(view.Load(L"<p>too large</p>"));
        EXPECT_EQ(view.result, WKE_LOADING_FAILED);
        view.Resize(RendererView::kWidth, RendererView::kHeight);
        ASSERT_TRUE(view.Load(L"<p>next</p>"));
        EXPECT_EQ(view.result, WKE_LOADING_SUCCEEDED) << Narrow(view.reason);
    }
    EXPECT_TRUE(RenderersEnd(kEndMs)) << "a renderer outlived the library";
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

struct ChildRun {
    PROCESS_INFORMATION process {};
    std::wstring outputPath;
};

// This program again, running only the one test named, with the variable set for it.
bool StartOwnProcess(const std::wstring& test, const wchar_t* variable, const std::wstring& value, ChildRun& run)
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
    if (variable)
        ::SetEnvironmentVariableW(variable, value.c_str());
    const BOOL started = ::CreateProcessW(self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
        &run.process);
    if (variable)
        ::SetEnvironmentVariableW(variable, nullptr);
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
    ASSERT_TRUE(StartOwnProcess(L"RealRendererEndedFromOutside", nullptr, std::wstring(), run));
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
// itself.
TEST(WkeRenderer, AHostEndedFromOutsideLeavesNoRendererBehind)
{
    const std::wstring pidFile = TestFiles::MakeScratchFolder(L"wke_renderer_host") + L"renderer.txt";
    ChildRun run;
    ASSERT_TRUE(StartOwnProcess(L"HostShowingAPage", kPidFileVariable, pidFile, run));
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

TEST(WkeRendererChild, DISABLED_HostShowingAPage)
{
    wchar_t pidFile[MAX_PATH * 2] = {};
    ASSERT_GT(::GetEnvironmentVariableW(kPidFileVariable, pidFile, MAX_PATH * 2), 0u) << "run by its parent only";
    Library* wke = Wke(StagedFolder());
    ASSERT_NE(wke, nullptr);
    ASSERT_TRUE(wke->missing.empty()) << wke->missing.front();
    RendererView view(*wke);
    ASSERT_TRUE(view.Load(L"<p>shown</p>"));
    const std::vector<DWORD> live = LiveRenderers();
    ASSERT_EQ(live.size(), 1u);
    const std::wstring written = std::wstring(pidFile) + L".new";
    TestFiles::WriteFile(written, std::to_string(live[0]));
    ASSERT_TRUE(::MoveFileExW(written.c_str(), pidFile, MOVEFILE_REPLACE_EXISTING));
    // Showing the page until the parent ends this process.
    EXPECT_FALSE(MessagePump::RunUntil([] { return false; }, kChildMs)) << "the parent did not end the host";
}
