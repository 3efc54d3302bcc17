// The web-view library in a process that runs out of memory while litehtml reads a page: the
// page ends in the error page and the view goes on. A program of its own, so that no earlier
// test leaves the heap room that the page could take.
#include "WkeViewFixture.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace WkeTest;

namespace {

// Takes the process's free addresses but for about what is left, so that what comes next runs
// out of memory; they come back at destruction.
class AddressSpaceHog {
public:
    explicit AddressSpaceHog(SIZE_T left)
    {
        for (SIZE_T chunk = SIZE_T(256) << 20; chunk >= (SIZE_T(1) << 20); chunk /= 2)
            while (void* block = ::VirtualAlloc(nullptr, chunk, MEM_RESERVE, PAGE_NOACCESS))
                m_blocks.push_back({ block, chunk });
        // The smallest blocks go back first: what is left is scattered, as in a long-running process.
        SIZE_T given = 0;
        while (given < left && !m_blocks.empty()) {
            given += m_blocks.back().second;
            ::VirtualFree(m_blocks.back().first, 0, MEM_RELEASE);
            m_blocks.pop_back();
        }
    }
    ~AddressSpaceHog()
    {
        for (const auto& block : m_blocks)
            ::VirtualFree(block.first, 0, MEM_RELEASE);
    }
    AddressSpaceHog(const AddressSpaceHog&) = delete;
    AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;

private:
    std::vector<std::pair<void*, SIZE_T>> m_blocks;
};

} // namespace

TEST_F(WkeView, APageThatDoesNotFitInTheProcessEndsInTheErrorPage)
{
    if (sizeof(void*) != 4)
        GTEST_SKIP() << "a 64-bit process does not run out of addresses";
    // Within the page's bounds, but litehtml needs a few hundred megabytes for it.
    const std::wstring paragraph = L"<p>" + Repeat(L"\x884C\x60C5\x5831\x50F9\x6210\x4EA4\x91CF\x59D4\x8CB7\x59D4\x8CE3", 12)
        + L"</p>\n";
    const std::wstring page = L"<title>big</title><body>" + Repeat(paragraph, 1400) + L"</body>";
    {
        AddressSpaceHog hog(SIZE_T(64) << 20);
        Api().wkeLoadHTMLW(m_view, page.c_str());
        ASSERT_TRUE(WaitFinished(1));
    }
    EXPECT_EQ(m_events.back(), L"finish 1") << Narrow(Events());
    // The view and the library go on: the next page is shown.
    Api().wkeLoadHTMLW(m_view, L"<title>after</title><p>after</p>");
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_NE(std::find(m_events.begin(), m_events.end(), L"title after"), m_events.end());
}
