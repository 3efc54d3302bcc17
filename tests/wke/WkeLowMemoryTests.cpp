// The web-view library in a process that runs out of memory while litehtml reads a page: the
// page ends in the error page and the view goes on. A program of its own, so that no earlier
// test leaves the heap room that the page could take.
// GetProcessMemoryInfo of kernel32 itself.
#define PSAPI_VERSION 2

#include "WkeViewFixture.h"

#include "tools/wke/renderer/CImageTiles.h"
#include "tools/wke/renderer/CPageImages.h"

#include <psapi.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace WkeTest;

namespace {

long GdiHandles()
{
    return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
}

// The memory the process has in use; 0 where the system does not tell.
long long MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

// A solid red BMP whose rows are run-length coded: a few bytes a row, however large the picture.
std::string SolidRedBmp(int width, int height)
{
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) {
            rows += static_cast<char>(std::min(left, 255));
            rows += '\0';
        }
        rows += std::string("\0\0", 2);  // end of the row
    }
    rows += std::string("\0\1", 2);  // end of the picture
    std::string bmp = "BM";
    const auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t offset = 14 + 40 + 8;
    put(offset + static_cast<uint32_t>(rows.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(8, 2);
    put(BI_RLE8, 4);
    put(static_cast<uint32_t>(rows.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(2, 4);
    put(0, 4);
    bmp += std::string("\x00\x00\xFF\x00\xFF\xFF\xFF\x00", 8);  // red, white
    return bmp + rows;
}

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

TEST_F(WkeView, PagesOfManyImagesKeepTheProcessWithinThePagesBudgets)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_budgets");
    ASSERT_TRUE(WriteSolidImage(folder + L"small.png", L"image/png", 0xFFFF0000));
    const std::string small = TestFiles::ReadFile(folder + L"small.png");
    const std::string large = SolidRedBmp(1024, 2048);
    const struct {
        const char* name;
        int images;
        const std::string* bytes;
        const wchar_t* extension;
    } cases[] = {
        // 240 MB of pixels without the budget, twice what the page may hold.
        { "thirty large images", 30, &large, L".bmp" },
        // More images than the page may ask for, each of its own address.
        { "eleven hundred distinct small images", 1100, &small, L".png" },
        // Each page has a budget of its own: the first page's images do not count against it.
        { "thirty large images again", 30, &large, L".bmp" },
    };
    const long handlesBefore = GdiHandles();
    const long long memoryBefore = MemoryInUse();
    const long long kSlack = 64LL << 20;
    for (const auto& c : cases) {
        std::wstring page = L"<body style=\"margin:0;font-size:0;line-height:0\">";
        for (int i = 0; i < c.images; ++i) {
            const std::wstring file = std::to_wstring(i) + c.extension;
            TestFiles::WriteFile(folder + file, *c.bytes);
            page += L"<img style=\"vertical-align:top\" src=\"" + file + L"\">";
        }
        const std::wstring pageFile = folder + L"page" + std::to_wstring(c.images) + L".html";
        TestFiles::WriteFile(pageFile, std::string(page.begin(), page.end()));
        const int finished = m_nFinished;
        Api().wkeLoadFileW(m_view, pageFile.c_str());
        // Decoding them all takes a while on a loaded machine: the wait only detects a hang.
        ASSERT_TRUE(MessagePump::RunUntil([&] { return m_nFinished > finished; }, 4 * kWaitMs)) << c.name;
        EXPECT_EQ(m_events.back(), L"finish 0") << c.name;
        EXPECT_EQ(Picture()[0], 0xFFFF0000u) << c.name << ": the first image is not shown";
        if (handlesBefore > 0) {
            EXPECT_LE(GdiHandles() - handlesBefore,
                static_cast<long>(CPageImages::kMaxBitmaps + CImageTiles::kMaxTiles) + 32)
                << c.name << ": a bitmap for each image";
        }
        if (memoryBefore > 0) {
            EXPECT_LE(MemoryInUse() - memoryBefore, CPageImages::kMaxPixels * 4 + kSlack)
                << c.name << ": the page holds more pixels than its budget";
        }
    }
    Api().wkeDestroyWebView(m_view);
    m_view = nullptr;
    Api().wkeFinalize();
    if (handlesBefore > 0) {
        EXPECT_LE(GdiHandles(), handlesBefore) << "handles left behind by the pages";
    }
    if (memoryBefore > 0) {
        EXPECT_LE(MemoryInUse() - memoryBefore, kSlack) << "pixels left behind by the pages";
    }
}

// The page is read in the view's renderer, a process of its own: however little room the
// program has left, the page is shown, and the program goes on.
TEST_F(WkeView, APageThatWouldNotFitInTheProgramIsReadInItsRenderer)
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
    EXPECT_EQ(m_events.back(), L"finish 0") << Narrow(Events());
    EXPECT_NE(std::find(m_events.begin(), m_events.end(), L"title big"), m_events.end());
    Api().wkeLoadHTMLW(m_view, L"<title>after</title><p>after</p>");
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_NE(std::find(m_events.begin(), m_events.end(), L"title after"), m_events.end());
}
