// The library's workers that read and lay out pages: builds of different views run side by side,
// a build a view has moved on from is cancelled or never begun and never handed back, a build
// done within the caller's wait is handed back at once, and the work of a page is bounded.
#include "CPageBuild.h"
#include "CPageBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const UINT kBuiltMessage = WM_APP + 7;

// The builds the worker hands back, in the order they come, each as its view and generation.
struct Arrival {
    uintptr_t view;
    unsigned generation;
};

class BuildTarget {
public:
    BuildTarget()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &BuildTarget::WindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"WkePageBuilderTestTarget";
        ::RegisterClassW(&windowClass);
        m_hWnd = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
            windowClass.hInstance, this);
    }
    ~BuildTarget() { ::DestroyWindow(m_hWnd); }
    BuildTarget(const BuildTarget&) = delete;
    BuildTarget& operator=(const BuildTarget&) = delete;

    HWND Handle() const { return m_hWnd; }
    const std::vector<Arrival>& Arrivals() const { return m_arrivals; }
    // What the builder hands on, from its workers: kept and the window woken for it.
    CPageBuilder::Hand Hand()
    {
        return [this](std::unique_ptr<CPageBuild> build) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_handed.push_back(std::move(build));
            ::PostMessageW(m_hWnd, kBuiltMessage, 0, 0);
        };
    }

    // Pumps until a build of the view arrives, or the wait runs out.
    bool WaitFor(uintptr_t view, DWORD timeoutMs)
    {
        const DWORD start = ::GetTickCount();
        while (!HasArrived(view)) {
            const DWORD waited = ::GetTickCount() - start;
            if (waited >= timeoutMs)
                return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - waited, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        return true;
    }

private:
    bool HasArrived(uintptr_t view) const
    {
        for (const Arrival& arrival : m_arrivals)
            if (arrival.view == view)
                return true;
        return false;
    }
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        } else if (message == kBuiltMessage) {
            auto* target = reinterpret_cast<BuildTarget*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
            std::vector<std::unique_ptr<CPageBuild>> handed;
            {
                std::lock_guard<std::mutex> guard(target->m_lock);
                handed.swap(target->m_handed);
            }
            for (const std::unique_ptr<CPageBuild>& build : handed)
                target->m_arrivals.push_back({ build->View(), build->Generation() });
            return 0;
        }
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }

    HWND m_hWnd { nullptr };
    std::vector<Arrival> m_arrivals;
    std::mutex m_lock;
    std::vector<std::unique_ptr<CPageBuild>> m_handed;  // not yet taken by the window
};

std::string ChineseParagraphs(size_t bytes)
{
    const std::string paragraph = "<p>\xE8\xA1\x8C\xE6\x83\x85\xE5\xA0\xB1\xE5\x83\xB9\xE6\x88\x90\xE4\xBA\xA4"
                                  "\xE9\x87\x8F\xE5\xA7\x94\xE8\xB2\xB7\xE5\xA7\x94\xE8\xB3\xA3</p>\n";
    std::string page = "<body>";
    while (page.size() < bytes)
        page += paragraph;
    return page + "</body>";
}

std::unique_ptr<CPageBuild> NewPage(CGdiFontCache& fonts, uintptr_t view, unsigned generation, std::string html,
    long long budget = CPageWork::kDefaultBudget)
{
    return std::unique_ptr<CPageBuild>(new CPageBuild(view, generation, std::move(html),
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, fonts)), L"about:blank", L"C:\\", budget));
}

// The open tag repeated depth times around inner, each closed.
std::string NestedBoxes(int depth, const std::string& open, const std::string& close, const std::string& inner)
{
    std::string boxes;
    for (int i = 0; i < depth; ++i)
        boxes += open;
    boxes += inner;
    for (int i = 0; i < depth; ++i)
        boxes += close;
    return boxes;
}

std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner)
{
    return "<html><body>" + NestedBoxes(depth, open, close, inner) + "</body></html>";
}

// rules descendant selectors of parts parts whose leftmost part matches nothing, over chains of
// elements nested depth deep: matching tries every chain of ancestors for each element.
std::string BacktrackingSelectors(int parts, int rules, int depth, int chains)
{
    std::string page = "<html><head><style>";
    for (int rule = 0; rule < rules; ++rule) {
        page += "nothing" + std::to_string(rule);
        for (int part = 1; part < parts; ++part)
            page += " div";
        page += " { color: red }\n";
    }
    page += "</style></head><body>";
    for (int chain = 0; chain < chains; ++chain)
        page += NestedBoxes(depth, "<div>", "</div>", "x");
    return page + "</body></html>";
}

// A page whose work, unbounded, takes hours: it ends only when cancelled.
const long long kNoBudget = 1LL << 62;
std::string Runaway()
{
    return BacktrackingSelectors(12, 50, 40, 200);
}

// Pumps until the queue is empty, so that what the workers posted has arrived.
void PumpPosted()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

TEST(WkePageBuilder, BuildsAViewMovedOnFromAreNeverHandedBack)
{
    const uintptr_t kBusy = 1, kView = 2, kOther = 3;
    CGdiFontCache fonts;
    BuildTarget target;
    ASSERT_NE(target.Handle(), nullptr);
    {
        CPageBuilder builder(target.Hand());
        // The view goes through three pages while the workers are busy with another view's large
        // page; a view's stop or end overtakes in the same way. Its first two are cancelled where
        // they run or dropped where they wait.
        builder.Build(NewPage(fonts, kBusy, 1, ChineseParagraphs(400 * 1024)), 600, 400);
        builder.Build(NewPage(fonts, kView, 1, ChineseParagraphs(64 * 1024)), 600, 400);
        builder.Overtake(kView);
        builder.Build(NewPage(fonts, kView, 2, ChineseParagraphs(64 * 1024)), 600, 400);
        builder.Build(NewPage(fonts, kOther, 1, "<p>other</p>"), 600, 400);
        builder.Overtake(kView);
        builder.Build(NewPage(fonts, kView, 3, "<p>last</p>"), 600, 400);
        ASSERT_TRUE(target.WaitFor(kView, 120000));
        ASSERT_TRUE(target.WaitFor(kOther, 120000));
        ASSERT_TRUE(target.WaitFor(kBusy, 120000));
        ASSERT_TRUE(builder.Leave(120000));
    }
    PumpPosted();
    // Each view's page once, the view's last alone.
    const std::vector<Arrival>& arrivals = target.Arrivals();
    ASSERT_EQ(arrivals.size(), 3u);
    for (const Arrival& arrival : arrivals)
        EXPECT_EQ(arrival.generation, arrival.view == kView ? 3u : 1u) << "view " << arrival.view;
}

TEST(WkePageBuilder, ARunawayBuildIsLeftOnItsCancelWhileAnotherViewsPageIsBuilt)
{
    const uintptr_t kRunaway = 1, kOther = 2;
    CGdiFontCache fonts;
    BuildTarget target;
    ASSERT_NE(target.Handle(), nullptr);
    CPageBuilder builder(target.Hand());
    builder.Build(NewPage(fonts, kRunaway, 1, Runaway(), kNoBudget), 600, 400);
    // Another view's page does not wait behind it.
    std::unique_ptr<CPageBuild> other = builder.BuildWithin(NewPage(fonts, kOther, 1, "<p>other</p>"), 600, 400, 120000);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Failed());
    EXPECT_GT(other->PageHeight(), 0);
    other.reset();
    // Left, it ends at its next unit of work: the workers are all done long before the page's
    // own work would be.
    builder.Overtake(kRunaway);
    EXPECT_TRUE(builder.Leave(120000)) << "a cancelled build ran on";
    PumpPosted();
    EXPECT_TRUE(target.Arrivals().empty()) << "a cancelled build was handed back";
}

// A container whose first measuring waits until the test lets it go: a build that cannot see its
// cancel. It says when it is in the wait, and when the build that owns it has freed it.
class StuckContainer : public CGdiContainer {
public:
    StuckContainer(CGdiFontCache& fonts, HANDLE entered, HANDLE release, HANDLE freed)
        : CGdiContainer(nullptr, fonts), m_hEntered(entered), m_hRelease(release), m_hFreed(freed)
    {
    }
    ~StuckContainer() override { ::SetEvent(m_hFreed); }
    int text_width(const char* text, litehtml::uint_ptr font) override
    {
        ::SetEvent(m_hEntered);
        ::WaitForSingleObject(m_hRelease, INFINITE);
        return CGdiContainer::text_width(text, font);
    }

private:
    HANDLE m_hEntered, m_hRelease, m_hFreed;
};

TEST(WkePageBuilder, AWorkerThatDoesNotEndIsLeftBehindAndEndsOnItsOwnWithWhatItHolds)
{
    const HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE freed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(entered && release && freed);
    CGdiFontCache fonts;  // the caller keeps what a left build uses
    BuildTarget target;
    {
        CPageBuilder builder(target.Hand());
        builder.Build(std::unique_ptr<CPageBuild>(new CPageBuild(1, 1, "<p>stuck</p>",
            std::unique_ptr<CGdiContainer>(new StuckContainer(fonts, entered, release, freed)), L"about:blank",
            L"C:\\")), 600, 400);
        ASSERT_EQ(::WaitForSingleObject(entered, 120000), WAIT_OBJECT_0) << "the build never ran";
        EXPECT_FALSE(builder.Leave(0)) << "a worker that still runs was said to have ended";
        EXPECT_EQ(::WaitForSingleObject(freed, 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the build was freed under the worker that runs it";
    }  // the builder is gone: its shared state lives on with the worker
    ::SetEvent(release);
    EXPECT_EQ(::WaitForSingleObject(freed, 120000), WAIT_OBJECT_0) << "the worker left behind never ended";
    PumpPosted();
    EXPECT_TRUE(target.Arrivals().empty()) << "a build left behind was handed back";
    ::CloseHandle(entered);
    ::CloseHandle(release);
    ::CloseHandle(freed);
}

TEST(WkePageBuilder, ABuildDoneWithinTheWaitIsHandedBackAndALongerOneIsPosted)
{
    const uintptr_t kSmall = 1, kLarge = 2;
    CGdiFontCache fonts;
    BuildTarget target;
    ASSERT_NE(target.Handle(), nullptr);
    CPageBuilder builder(target.Hand());
    std::unique_ptr<CPageBuild> small = builder.BuildWithin(NewPage(fonts, kSmall, 1, "<title>t</title><p>small</p>"),
        600, 400, 120000);
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->Failed());
    EXPECT_EQ(builder.BuildWithin(NewPage(fonts, kLarge, 1, ChineseParagraphs(400 * 1024)), 600, 400, 0), nullptr);
    ASSERT_TRUE(target.WaitFor(kLarge, 120000));
    PumpPosted();
    ASSERT_EQ(target.Arrivals().size(), 1u) << "a build handed back was posted as well";
}

// Pages within every size bound whose styling and layout would not end, or would take minutes:
// the work they may cause is bounded, so each ends shown (their deeper boxes laid out as blocks,
// the selector cut) or failed over its budget, whereupon the view shows its error page.
TEST(WkePageBuilder, TheWorkOfAPageIsBounded)
{
    const struct {
        const char* name;
        std::string html;
        bool shown;  // else over its budget
    } cases[] = {
        { "40 nested tables", Nested(40, "<table><tr><td>a</td><td>", "</td></tr></table>", "x"), true },
        { "40 nested display:table", Nested(40, "<div style=\"display:table\">a", "</div>", "x"), true },
        { "40 nested table cells out of place", Nested(40, "<div style=\"display:table-cell\">a", "</div>", "x"), true },
        { "40 nested rows out of place", Nested(40, "<div style=\"display:table-row\">a", "</div>", "x"), true },
        { "40 nested inline-blocks", Nested(40, "<span style=\"display:inline-block\">a ", "</span>", "x"), true },
        { "40 nested floats", Nested(40, "<div style=\"float:left\">a ", "</div>", "x"), true },
        { "40 nested absolute boxes", Nested(40, "<div style=\"position:absolute\">a ", "</div>", "x"), true },
        { "40 nested flex boxes", Nested(40, "<div style=\"display:flex\"><div>a</div>", "</div>", "x"), true },
        { "a dozen-part selector over 40 nested elements", BacktrackingSelectors(12, 1, 40, 1), true },
        { "selectors cut for every element of a page", Runaway(), false },
    };
    CGdiFontCache fonts;
    BuildTarget target;
    ASSERT_NE(target.Handle(), nullptr);
    CPageBuilder builder(target.Hand());
    for (const auto& c : cases) {
        std::unique_ptr<CPageBuild> build = builder.BuildWithin(NewPage(fonts, 1, 1, c.html), 600, 400, 120000);
        ASSERT_TRUE(build) << c.name << ": did not end";
        EXPECT_EQ(build->Failed(), !c.shown) << c.name;
        EXPECT_FALSE(build->WasCancelled()) << c.name;
        if (c.shown) {
            EXPECT_GT(build->PageHeight(), 0) << c.name;
        }
    }
}
