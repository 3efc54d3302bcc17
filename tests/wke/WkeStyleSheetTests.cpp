// Hostile style sheets read and matched by a page build on a thread with a worker's stack: each
// build ends within the default budget, and the page's ordinary rules still apply.
#include "CPageBuild.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The library's workers run with the default 2 MB stack: a parser that recurses per level
// overflows it here as it would there.
const SIZE_T kWorkerStack = 2 * 1024 * 1024;

// Runs a function on a thread of its own with a worker's stack, and waits for its end.
class WorkerThread {
public:
    // Starts the thread at once. m_work is already set in the initializer list, so Main can run
    // before the body ends. With STACK_SIZE_PARAM_IS_A_RESERVATION the size is the stack's
    // reservation, as a worker's is. If creation fails, the handle stays null and Started reports
    // it.
    explicit WorkerThread(std::function<void()> work) : m_work(std::move(work))
    {
        m_hThread = ::CreateThread(nullptr, kWorkerStack, &WorkerThread::Main, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
            nullptr);
    }
    // Joining here keeps the thread from outliving the object whose m_work it calls.
    ~WorkerThread() { Join(); }
    // Not copyable: two copies would wait on and close the same handle.
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool Started() const { return m_hThread != nullptr; }
    // Waits with no timeout, then closes and clears the handle, so a second call, such as the
    // destructor's after an explicit Join, does nothing.
    void Join()
    {
        if (m_hThread) {
            ::WaitForSingleObject(m_hThread, INFINITE);
            ::CloseHandle(m_hThread);
            m_hThread = nullptr;
        }
    }

private:
    // Thread entry point: param is the WorkerThread given to CreateThread, which lives until Join
    // returns.
    static DWORD WINAPI Main(LPVOID param)
    {
        static_cast<WorkerThread*>(param)->m_work();
        return 0;
    }

    std::function<void()> m_work;
    HANDLE m_hThread { nullptr };
};

// The page of html built within the default budget on a worker's stack.
std::unique_ptr<CPageBuild> Build(CGdiFontCache& fonts, const std::string& html)
{
    // The build owns its container, which has no host. The build comes back whether or not it ran,
    // and callers check Failed and TakeDocument themselves.
    std::unique_ptr<CPageBuild> build(new CPageBuild(1, 1, html,
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, fonts)), L"about:blank", L"C:\\"));
    // The lambda holds build by reference, which stays valid because Join returns only after Run
    // ends.
    WorkerThread worker([&build] { build->Run(600, 400); });
    // An EXPECT rather than an ASSERT, since gtest's ASSERT macros return from the function and
    // this one returns a value.
    EXPECT_TRUE(worker.Started());
    worker.Join();
    return build;
}

// Only the exact rgb(0, 128, 0) that these tests' rules set counts as green.
bool IsGreen(const litehtml::element::ptr& el)
{
    const litehtml::web_color color = el->css().get_color();
    return color.red == 0 && color.green == 128 && color.blue == 0;
}

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// A selector of count parts joined by the combinator.
std::string LongSelector(const std::string& combinator, int count)
{
    // For example (">", 3) gives "p>p>p": count - 1 copies of the part with its combinator, then a
    // last p.
    return Repeat("p" + combinator, count - 1) + "p";
}

} // namespace

// Each hostile sheet is followed, after a newline, by the ordinary rule, so the checks fail if
// reading the hostile part swallows or breaks what comes after it.
TEST(WkeStyleSheets, AHostileSheetEndsAndTheRulesAfterItStillApply)
{
    // An ordinary rule of each combinator, after the hostile part of the sheet.
    const std::string ordinary = "body > div p + p ~ p#ok { color: rgb(0, 128, 0) }";
    // #ok is the fourth p in the div, after sibling p's, so the ordinary rule matches it; #plain
    // is the fifth and has another id, so it must keep its colour.
    const std::string body = "<div><p>a</p><p>b</p><p>c</p><p id=\"ok\">d</p><p id=\"plain\">e</p></div>";
    const struct {
        const char* name;
        std::string sheet;
    } cases[] = {
        { "@media nested 5,000 deep", Repeat("@media screen {", 5000) + "p { color: red }" + Repeat("}", 5000) },
        { "a selector of 10,000 child parts", LongSelector(">", 10000) + " { color: red }" },
        { "a selector of 10,000 adjacent sibling parts", LongSelector("+", 10000) + " { color: red }" },
        { "a selector of 10,000 descendant parts", LongSelector(" ", 10000) + " { color: red }" },
        { "a selector of 10,000 general sibling parts", LongSelector("~", 10000) + " { color: red }" },
        { ":not nested 5,000 deep", "p" + Repeat(":not(", 5000) + "q" + Repeat(")", 5000) + " { color: red }" },
        { "200,000 comments", Repeat("/**/", 200000) },
        { "100,000 stray closing braces before a rule", Repeat("}", 100000) + "p { color: red }" },
    };
    // One font cache serves every build in the loop.
    CGdiFontCache fonts;
    for (const auto& c : cases) {
        const std::string html = "<style>" + c.sheet + "\n" + ordinary + "</style>" + body;
        std::unique_ptr<CPageBuild> build = Build(fonts, html);
        ASSERT_FALSE(build->Failed()) << c.name;
        litehtml::document::ptr document = build->TakeDocument();
        ASSERT_TRUE(document && document->root()) << c.name;
        const litehtml::element::ptr ok = document->root()->select_one("#ok");
        const litehtml::element::ptr plain = document->root()->select_one("#plain");
        ASSERT_TRUE(ok && plain) << c.name;
        EXPECT_TRUE(IsGreen(ok)) << c.name << ": the rule after the hostile one does not apply";
        EXPECT_FALSE(IsGreen(plain)) << c.name << ": the rule after the hostile one applies where it should not";
    }
}

TEST(WkeStyleSheets, StructuralPseudoClassesOverFiftyThousandSiblingsMatchWhereTheyShould)
{
    const int kSiblings = 50000;
    // Children alternate p and i (the first a p); which of them is green, by its place from 1 among all.
    const struct {
        const char* name;
        const char* rule;
        // Given a child's place from 1 and the count, says whether it must be green; e.g. for
        // :nth-of-type the child at place 5 is the third p, (5 + 1) / 2 = 3, so it matches 3n.
        std::function<bool(int index, int count)> green;
    } cases[] = {
        { ":nth-child(even)", "p:nth-child(4n+1), i:nth-child(even)",
            [](int i, int) { return i % 4 == 1 || i % 2 == 0; } },
        { ":nth-last-child", "p:nth-last-child(3n+1), i:nth-last-child(3n+1)", [](int i, int n) { return (n - i + 1) % 3 == 1; } },
        { ":nth-of-type", "p:nth-of-type(3n)", [](int i, int) { return i % 2 == 1 && ((i + 1) / 2) % 3 == 0; } },
        { ":nth-last-of-type", "i:nth-last-of-type(2)", [](int i, int n) { return i == n - 2; } },
        { "first and last of type, first and last child", "p:first-of-type, i:last-of-type, p:first-child, i:last-child",
            [](int i, int n) { return i == 1 || i == n; } },
        { "only child and only of type", "p:only-child, i:only-of-type", [](int, int) { return false; } },
        { "adjacent sibling", "i + p", [](int i, int) { return i % 2 == 1 && i > 1; } },
        { "general sibling", "p ~ i", [](int i, int) { return i % 2 == 0; } },
    };
    CGdiFontCache fonts;
    std::string children;
    // Odd places are p and even ones i, so with 50,000 children there are 25,000 of each, and the
    // last child is an i.
    for (int i = 1; i <= kSiblings; ++i)
        children += i % 2 ? "<p>x</p>" : "<i>x</i>";
    for (const auto& c : cases) {
        const std::string html = std::string("<style>") + c.rule + " { color: rgb(0, 128, 0) }</style><div id=\"list\">"
            + children + "</div>";
        std::unique_ptr<CPageBuild> build = Build(fonts, html);
        ASSERT_FALSE(build->Failed()) << c.name;
        litehtml::document::ptr document = build->TakeDocument();
        const litehtml::element::ptr list = document->root()->select_one("#list");
        ASSERT_TRUE(list) << c.name;
        int index = 0, wrong = 0, first = 0;
        for (const litehtml::element::ptr& child : list->children()) {
            ++index;
            // The post-increment lets only the first mismatch set first, while wrong counts every
            // one.
            if (IsGreen(child) != c.green(index, kSiblings) && wrong++ == 0)
                first = index;
        }
        // Confirms the walk saw every child, so no mismatches means none among all of them.
        EXPECT_EQ(index, kSiblings) << c.name;
        EXPECT_EQ(wrong, 0) << c.name << ": wrongly matched, the first at " << first;
    }
}

TEST(WkeStyleSheets, EvenRowsOfAFiftyThousandRowTableAreStriped)
{
    const int kRows = 50000;
    std::string rows;
    for (int i = 0; i < kRows; ++i)
        rows += "<tr><td>x</td></tr>";
    CGdiFontCache fonts;
    std::unique_ptr<CPageBuild> build = Build(fonts,
        "<style>tr:nth-child(even) { color: rgb(0, 128, 0) }</style><table id=\"rows\">" + rows + "</table>");
    ASSERT_FALSE(build->Failed());
    litehtml::document::ptr document = build->TakeDocument();
    const litehtml::elements_list found = document->root()->select_all("tr");
    ASSERT_EQ(found.size(), static_cast<size_t>(kRows));
    int index = 0, wrong = 0;
    for (const litehtml::element::ptr& row : found)
        wrong += IsGreen(row) != (++index % 2 == 0);
    EXPECT_EQ(wrong, 0);
}
