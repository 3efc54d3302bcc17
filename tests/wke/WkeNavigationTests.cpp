// Where the library's views go when the host and the network press on them: a load the host
// begins inside one of the view's events.
#include "WkeViewFixture.h"

#include <algorithm>

using namespace WkeTest;

namespace {

// A view whose host begins a second load inside one event of the first page.
class WkeLoadInEvent : public WkeView {
protected:
    enum class EEvent { Url, Title, Ready, Finish };

    void SetUp() override
    {
        WkeView::SetUp();
        if (HasFatalFailure())
            return;
        Api().wkeOnURLChanged(m_view, [](wkeWebView, void* self, wkeString url) {
            WkeLoadInEvent* test = static_cast<WkeLoadInEvent*>(self);
            test->Record(L"url " + std::wstring(Api().wkeGetStringW(url)));
            test->LoadIn(EEvent::Url);
        }, this);
        Api().wkeOnTitleChanged(m_view, [](wkeWebView, void* self, wkeString title) {
            WkeLoadInEvent* test = static_cast<WkeLoadInEvent*>(self);
            test->Record(L"title " + std::wstring(Api().wkeGetStringW(title)));
            test->LoadIn(EEvent::Title);
        }, this);
        Api().wkeOnDocumentReady(m_view, [](wkeWebView, void* self, void*) {
            WkeLoadInEvent* test = static_cast<WkeLoadInEvent*>(self);
            test->Record(L"ready");
            test->LoadIn(EEvent::Ready);
        }, this);
        Api().wkeOnLoadingFinish(m_view, [](wkeWebView, void* self, wkeString, wkeLoadingResult result, wkeString) {
            WkeLoadInEvent* test = static_cast<WkeLoadInEvent*>(self);
            test->Record(L"finish " + std::to_wstring(result));
            test->LoadIn(EEvent::Finish);
        }, this);
    }

    // Begins the second load, once, in the first event of the kind armed.
    void LoadIn(EEvent event)
    {
        if (!m_bArmed || event != m_event)
            return;
        m_bArmed = false;
        if (m_nextUrl.empty())
            Api().wkeLoadHTMLW(m_view, L"<title>B</title>");
        else
            Api().wkeLoadURLW(m_view, m_nextUrl.c_str());
    }

    bool m_bArmed { false };
    EEvent m_event { EEvent::Url };
    std::wstring m_nextUrl;  // empty: HTML text
};

} // namespace

TEST_F(WkeLoadInEvent, ALoadBegunInAnEventOfThePageWinsOverIt)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_nav_in_event");
    TestFiles::WriteFile(folder + L"b.html", std::string("<title>B</title>"));
    const std::wstring b = FileUrl(folder + L"b.html");
    const std::wstring shownB = L"title B\npaint\nready\nfinish 0\n";
    const struct {
        EEvent event;
        bool url;            // the second load is of an address, else of HTML text
        std::wstring events;  // of both loads
    } cases[] = {
        { EEvent::Url, true, L"url about:blank\nnavigate 5 " + b + L"\nfinish 2\nurl " + b + L"\n" + shownB },
        { EEvent::Url, false, L"url about:blank\nfinish 2\nurl about:blank\n" + shownB },
        // The first page, already the view's, is drawn until the second comes.
        { EEvent::Title, true, L"url about:blank\ntitle A\nnavigate 5 " + b + L"\nfinish 2\npaint\nurl " + b + L"\n" + shownB },
        { EEvent::Title, false, L"url about:blank\ntitle A\nfinish 2\nurl about:blank\n" + shownB },
        { EEvent::Ready, true, L"url about:blank\ntitle A\npaint\nready\nnavigate 5 " + b + L"\nfinish 2\nurl " + b + L"\n" + shownB },
        { EEvent::Ready, false, L"url about:blank\ntitle A\npaint\nready\nfinish 2\nurl about:blank\n" + shownB },
        { EEvent::Finish, true, L"url about:blank\ntitle A\npaint\nready\nfinish 0\nnavigate 5 " + b + L"\nurl " + b + L"\n" + shownB },
        { EEvent::Finish, false, L"url about:blank\ntitle A\npaint\nready\nfinish 0\nurl about:blank\n" + shownB },
    };
    for (const auto& c : cases) {
        const std::string name = "event " + std::to_string(static_cast<int>(c.event)) + (c.url ? ", address" : ", text");
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        m_event = c.event;
        m_nextUrl = c.url ? b : std::wstring();
        m_bArmed = true;
        Api().wkeLoadHTMLW(m_view, L"<title>A</title>");
        int finishes = 0;
        for (size_t at = c.events.find(L"finish "); at != std::wstring::npos; at = c.events.find(L"finish ", at + 1))
            ++finishes;
        ASSERT_TRUE(WaitFinished(finished + finishes)) << name;
        ASSERT_TRUE(MessagePump::RunQueued()) << name;  // a page that comes late would show here
        EXPECT_EQ(Narrow(Events(from)), Narrow(c.events)) << name;
        EXPECT_FALSE(m_bArmed) << name;
    }
}
