// The library's worker that reads large pages: a page a view has moved on from before its turn
// came is freed without being read, so that going through large pages waits for the last only.
#include "CPageBuild.h"
#include "CPageBuilder.h"

#include <gtest/gtest.h>

#include <memory>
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
            std::unique_ptr<CPageBuild> build(reinterpret_cast<CPageBuild*>(lParam));
            auto* target = reinterpret_cast<BuildTarget*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
            target->m_arrivals.push_back({ build->View(), build->Generation() });
            return 0;
        }
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }

    HWND m_hWnd { nullptr };
    std::vector<Arrival> m_arrivals;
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

std::unique_ptr<CPageBuild> NewPage(CGdiFontCache& fonts, uintptr_t view, unsigned generation, std::string html)
{
    return std::unique_ptr<CPageBuild>(new CPageBuild(view, generation, std::move(html),
        std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, fonts)), L"about:blank", L"C:\\"));
}

} // namespace

TEST(WkePageBuilder, PagesAViewMovedOnFromBeforeTheirTurnAreNeverRead)
{
    const uintptr_t kBusy = 1, kView = 2, kOther = 3;
    CGdiFontCache fonts;
    BuildTarget target;
    ASSERT_NE(target.Handle(), nullptr);
    {
        CPageBuilder builder(target.Handle(), kBuiltMessage);
        // The worker is kept busy with another view's large page while the view goes through
        // three pages; a view's stop or end overtakes in the same way.
        builder.Build(NewPage(fonts, kBusy, 1, ChineseParagraphs(400 * 1024)), 600, 400);
        builder.Build(NewPage(fonts, kView, 1, ChineseParagraphs(64 * 1024)), 600, 400);
        builder.Overtake(kView);
        builder.Build(NewPage(fonts, kView, 2, ChineseParagraphs(64 * 1024)), 600, 400);
        builder.Build(NewPage(fonts, kOther, 1, "<p>other</p>"), 600, 400);
        builder.Overtake(kView);
        builder.Build(NewPage(fonts, kView, 3, "<p>last</p>"), 600, 400);
        MSG early;
        if (::PeekMessageW(&early, target.Handle(), kBuiltMessage, kBuiltMessage, PM_NOREMOVE))
            GTEST_SKIP() << "the busy page was read before the view moved on: nothing to tell";
        ASSERT_TRUE(target.WaitFor(kView, 120000));
        ASSERT_TRUE(target.WaitFor(kOther, 120000));
    }
    // In the worker's order: the busy page, the other view's, and the view's last page alone.
    const std::vector<Arrival>& arrivals = target.Arrivals();
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].view, kBusy);
    EXPECT_EQ(arrivals[1].view, kOther);
    EXPECT_EQ(arrivals[2].view, kView);
    EXPECT_EQ(arrivals[2].generation, 3u);
}
