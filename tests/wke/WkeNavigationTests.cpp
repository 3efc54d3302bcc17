// Where the library's views go when the host and the network press on them: a load the host
// begins inside one of the view's events, an image that is sent elsewhere, and views whose
// answers stall beside one that must load, pages past the page bound, and pages past their
// pictures' bytes.
#include "WkeViewFixture.h"

#include "StandInQuery.h"

#include "tools/wke/common/RendererProtocol.h"

#include <algorithm>
#include <vector>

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

// A query's value with everything but letters and digits escaped.
std::wstring QueryValue(const std::wstring& text)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c > 0x7F) {
            out += c;
            continue;
        }
        out += L'%';
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
    }
    return out;
}

int PixelsOf(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
        [colour](uint32_t pixel) { return (pixel & 0xFFFFFF) == colour; }));
}

// The requests the stand-in has recorded whose path holds the text.
int StandInRequests(const std::string& path)
{
    std::string ports = ZELO_STANDIN_PORTS;
    const std::string records = TestFiles::ReadFile(TestFiles::FromHostPath(
        (ports.substr(0, ports.find_last_of("/\\") + 1) + "requests.jsonl").c_str()));
    int count = 0;
    for (size_t at = records.find(path); at != std::string::npos; at = records.find(path, at + 1))
        ++count;
    return count;
}

// What the stand-in wrote of photographs to the requests under prefix, asked on its plain-HTTP
// port: the bytes, and the answers that ended (written whole, or left by the client).
struct CServed {
    uint64_t bytes { 0 };
    int ended { -1 };  // -1: the stand-in did not answer
};

CServed StandInServed(const std::wstring& prefix)
{
    const std::string answer = StandInQuery::Get(StandInPort("http"), L"/_served?prefix=" + prefix);
    CServed served;
    if (StandInQuery::Has(answer, "ended")) {
        served.bytes = StandInQuery::Number(answer, "bytes");
        served.ended = static_cast<int>(StandInQuery::Number(answer, "ended"));
    }
    return served;
}

// A test's own time for a fetch, in place of the minute a picture has.
class ScopedFetchTime {
public:
    explicit ScopedFetchTime(const wchar_t* ms) { ::SetEnvironmentVariableW(L"WKE_TEST_FETCH_TIME_MS", ms); }
    ~ScopedFetchTime() { ::SetEnvironmentVariableW(L"WKE_TEST_FETCH_TIME_MS", nullptr); }
    ScopedFetchTime(const ScopedFetchTime&) = delete;
    ScopedFetchTime& operator=(const ScopedFetchTime&) = delete;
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

TEST_F(WkeView, AnImagesRedirectsGoThroughTheNavigationPolicy)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_nav_image_redirect");
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    const std::wstring redFile = FileUrl(folder + L"red.png");  // a file the host may show
    const std::wstring logo = StandInPage("https", L"/web/logo.png");
    // Six redirects of 300 ms each before the picture, which together pass the picture's time
    // (the test's 600 ms): it is given up within that time, however short each hop.
    const std::wstring slowHops = L"http://127.0.0.1:" + std::to_wstring(StandInPort("http")) + L"/wke-nav-slow-hops-"
        + std::to_wstring(::GetCurrentProcessId()) + L"/delay300/web/";
    std::wstring chain = slowHops + L"logo.png";
    for (int hop = 0; hop < 6; ++hop)
        chain = slowHops + L"redirect?to=" + QueryValue(chain);
    const struct {
        std::wstring src;
        std::wstring refused;  // the end of the address refused and logged, else empty
        uint32_t colour;       // drawn where the image is followed
        const wchar_t* fetchTimeMs;  // the test's time for a fetch, else none: a picture's is given up
    } cases[] = {
        // A file of the program's own is no picture a page of the network may reach.
        { StandInPage("https", L"/web/redirect?to=" + QueryValue(redFile)), L"/wke_nav_image_redirect/red.png", 0xFF0000 },
        { StandInPage("https", L"/redirect-file/web/logo.png"), L"/windows/win.ini", 0xF08C14 },
        { StandInPage("https", L"/web/redirect?to=" + QueryValue(L"ftp://127.0.0.1/logo.png")), L"ftp://127.0.0.1/logo.png", 0xF08C14 },
        { StandInPage("https", L"/web/redirect?to=" + QueryValue(logo)), L"", 0xF08C14 },
        { StandInPage("https", L"/redirect-https/web/logo.png"), L"", 0xF08C14 },
        { chain, L"", 0xF08C14, L"600" },
    };
    for (const auto& c : cases) {
        m_console.clear();
        const int finished = m_nFinished;
        const std::wstring html = L"<body style=\"margin:0\"><img src=\"" + c.src + L"\"></body>";
        {
            const ScopedFetchTime fetchTime(c.fetchTimeMs);
            Api().wkeLoadHTMLW(m_view, html.c_str());
            ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.src);
        }
        EXPECT_EQ(m_events.back(), L"finish 0") << Narrow(c.src);
        const bool logged = std::any_of(m_console.begin(), m_console.end(), [&](const std::wstring& message) {
            return !c.refused.empty() && message.find(c.refused) != std::wstring::npos;
        });
        std::wstring console;
        for (const std::wstring& message : m_console)
            console += message + L"\n";
        EXPECT_EQ(logged, !c.refused.empty()) << Narrow(c.src) << ": the refusal was not logged\n" << Narrow(console);
        const int drawn = PixelsOf(Picture(), c.colour);
        if (c.fetchTimeMs) {
            // Given up within the picture's time, long before the page's time for its pictures.
            const bool waited = std::any_of(m_console.begin(), m_console.end(),
                [](const std::wstring& message) { return message.find(L"within the page's time") != std::wstring::npos; });
            EXPECT_FALSE(waited) << Narrow(c.src) << ": the picture was not given up within its time\n" << Narrow(console);
            EXPECT_EQ(drawn, 0) << Narrow(c.src) << ": the picture was drawn after its time";
        } else if (c.refused.empty()) {
            EXPECT_GT(drawn, 500) << Narrow(c.src) << ": the image followed was not drawn";
        } else {
            EXPECT_EQ(drawn, 0) << Narrow(c.src) << ": the refused image was drawn";
        }
    }
}

TEST_F(WkeView, TwoViewsWhoseAnswersStallLeaveTheFetcherToAThird)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_nav_fair");
    TestFiles::WriteFile(folder + L"page.html", std::string("<title>third</title><p>loaded</p>"));
    int stalledFinished = 0;
    wkeWebView stalled[2] {};
    for (int i = 0; i < 2; ++i) {
        stalled[i] = Api().wkeCreateWebView();
        ASSERT_NE(stalled[i], nullptr);
        Api().wkeOnLoadingFinish(stalled[i], [](wkeWebView, void* count, wkeString, wkeLoadingResult, wkeString) {
            ++*static_cast<int*>(count);
        }, &stalledFinished);
        const std::wstring url = StandInPage("https", L"/stall/wke-nav-fair-" + std::to_wstring(i) + L"/web/index.html");
        Api().wkeLoadURLW(stalled[i], url.c_str());
    }
    // Their answers stall far longer than a local page takes: it must come while they still wait.
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    EXPECT_TRUE(WaitFinished(1)) << "the page waited behind the views that stall";
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_EQ(stalledFinished, 0) << "the page loaded only once a stalled view gave up";
    for (wkeWebView view : stalled)
        Api().wkeDestroyWebView(view);
    ASSERT_TRUE(MessagePump::RunQueued());
}

// A page's pictures are fetched a few at a time: two pages whose pictures all stall hold a few
// workers each, never every one, and a third view's page still loads.
TEST_F(WkeView, TwoPagesWhosePicturesStallLeaveTheFetcherToAThird)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_nav_fair_pictures");
    TestFiles::WriteFile(folder + L"page.html", std::string("<title>third</title><p>loaded</p>"));
    int finished = 0;
    wkeWebView stalled[2] {};
    for (int i = 0; i < 2; ++i) {
        stalled[i] = Api().wkeCreateWebView();
        ASSERT_NE(stalled[i], nullptr);
        Api().wkeResize(stalled[i], kWidth, kHeight);
        Api().wkeOnLoadingFinish(stalled[i], [](wkeWebView, void* count, wkeString, wkeLoadingResult, wkeString) {
            ++*static_cast<int*>(count);
        }, &finished);
        std::wstring html = L"<body>";
        for (int picture = 0; picture < 12; ++picture)
            html += L"<img width=\"8\" height=\"8\" src=\"" + StandInPage("https", L"/stall/wke-nav-fair-pictures-"
                + std::to_wstring(i) + L"/web/logo.png?" + std::to_wstring(picture)) + L"\">";
        Api().wkeLoadHTMLW(stalled[i], html.c_str());
    }
    // Their pages finish at their time with their pictures still to come; each picture is given
    // up only after 30 s without a byte, far longer than a local page takes: it must come while
    // they still wait.
    ASSERT_TRUE(MessagePump::RunUntil([&] { return finished == 2; }, kWaitMs));
    const DWORD kBeforeAPictureGivesUpMs = 25000;
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    EXPECT_TRUE(MessagePump::RunUntil([&] { return m_nFinished >= 1; }, kBeforeAPictureGivesUpMs))
        << "the page waited behind the pictures that stall";
    EXPECT_EQ(m_events.back(), L"finish 0");
    for (wkeWebView view : stalled)
        Api().wkeDestroyWebView(view);
    ASSERT_TRUE(MessagePump::RunQueued());
}

// A page past the page bound is shown cut and said so, wherever it comes from: a file the user
// opens, an answer of known length, an answer in chunks. It is never failed as too large, nor
// left to run out of its time on what conversion makes of it.
TEST_F(WkeView, APagePastTheBoundIsShownCutWhereverItComesFrom)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    struct Case {
        const char* name;
        std::wstring url;
    };
    // A user's saved page of paragraphs of Chinese in Big5, half as large again in UTF-8, at full
    // size: it must show within its time, cut.
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_nav_past_bound");
    {
        std::string big5 = "<!DOCTYPE html><html><head><meta charset=\"big5\"></head><body>";
        std::string paragraph = "<p>";
        for (int i = 0; i < 30; ++i)
            paragraph += "\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE";  // four characters, second bytes 'T' and 'q'
        paragraph += "</p>\n";
        big5.reserve(28u * 1024 * 1024 + paragraph.size());
        while (big5.size() < 28u * 1024 * 1024)
            big5 += paragraph;
        TestFiles::WriteFile(folder + L"big5.html", big5);
    }
    std::vector<Case> cases = { { "a 28 MB Big5 file", FileUrl(folder + L"big5.html") } };
    // The stand-in's oversized page, some 40 MB of Chinese paragraphs in UTF-8. Through the
    // emulated 32-bit build's TLS each transfer takes some 17 s; the fetcher is one code on both.
    if (sizeof(void*) == 8) {
        cases.push_back({ "an answer past the bound", StandInPage("https", L"/wke-nav-past-bound/oversized/web/index.html") });
        cases.push_back({ "an answer past the bound in chunks",
            StandInPage("https", L"/wke-nav-past-bound/oversized/chunked/web/index.html") });
    }
    for (const Case& c : cases) {
        m_console.clear();
        const int finished = m_nFinished;
        Api().wkeLoadURLW(m_view, c.url.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << c.name;
        EXPECT_EQ(m_events.back(), L"finish 0") << c.name << ": " << Narrow(m_reason);
        const bool cutSaid = std::any_of(m_console.begin(), m_console.end(),
            [](const std::wstring& message) { return message.find(L"it was cut") != std::wstring::npos; });
        EXPECT_TRUE(cutSaid) << c.name << ": the cut was not reported";
        EXPECT_GT(kWidth * kHeight - PixelsOf(Picture(), 0xFFFFFF), 1000) << c.name << ": its text was not drawn";
    }
}

// A page's pictures share its bytes for pictures, counted as they arrive: once a picture does
// not fit in what is left, the page's pictures still to begin are not fetched, and those under
// way stop there. Photographs of 9 MB: the page shows the eleven that fit, and the stand-in is
// asked for no more than those and the few under way when the twelfth did not fit.
TEST_F(WkeView, APagePastItsPicturesBytesFetchesNoMoreOfThem)
{
    ASSERT_NE(StandInPort("http"), 0) << "the stand-in service is not running";
    // Some 100 MB through the stand-in, decoded by the renderer: a minute and more on the
    // emulated 32-bit build. The fetcher and the view are one code on both.
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "run on the 64-bit build";
    const int kPictures = 24;
    const uint64_t kPhotoBytes = 9000000;
    const int kFit = static_cast<int>(RendererProtocol::kMaxPageImageBytes / kPhotoBytes);
    const int kUnderWay = 6;  // a view's fetches at a time
    const uint32_t kPhotoRgb = 0x2080C0;
    const int kSide = 16;
    // Each picture's address of its own: a tag segment of the stand-in's.
    const std::string tag = "/wke-nav-picture-bytes-" + std::to_string(::GetCurrentProcessId()) + "/";
    std::wstring html = L"<body style=\"margin:0\">";
    for (int i = 0; i < kPictures; ++i)
        html += L"<img style=\"display:block;float:left\" width=\"16\" height=\"16\" src=\"http://127.0.0.1:"
            + std::to_wstring(StandInPort("http")) + std::wstring(tag.begin(), tag.end()) + std::to_wstring(i)
            + L"/web/photo.png?bytes=" + std::to_wstring(kPhotoBytes) + L"\">";
    Api().wkeLoadHTMLW(m_view, html.c_str());
    const auto said = [&] {
        return std::any_of(m_console.begin(), m_console.end(),
            [](const std::wstring& message) { return message.find(L"pictures passed its") != std::wstring::npos; });
    };
    ASSERT_TRUE(MessagePump::RunUntil(said, kWaitMs)) << "no picture stopped at the page's bytes for pictures";
    int shown = 0;
    const auto fitShown = [&] {
        const std::vector<uint32_t> pixels = Picture();
        shown = 0;
        for (int i = 0; i < kPictures; ++i) {
            const int x = i % (kWidth / kSide) * kSide, y = i / (kWidth / kSide) * kSide;
            shown += (pixels[static_cast<size_t>(y + kSide / 2) * kWidth + x + kSide / 2] & 0xFFFFFF) == kPhotoRgb;
        }
        return shown >= kFit;
    };
    EXPECT_TRUE(MessagePump::RunUntil(fitShown, kWaitMs)) << shown << " of the " << kFit << " pictures that fit shown";
    // None begins once one did not fit: those asked are the pictures that fit and those then under way.
    const int asked = StandInRequests(tag);
    EXPECT_LE(asked, kFit + kUnderWay) << "pictures past the page's bytes were fetched";
    EXPECT_GE(asked, kFit + 1);
    Api().wkeStopLoading(m_view);
}

// An error's or a redirect's body is never shown, so it is not read: the fetcher stops it at its
// first bytes and takes nothing of the page's bytes for pictures for it, and the page's pictures
// after it still come (a redirect's picture too). Bodies of 32 MB, within the picture bound. On
// the 64-bit build five photographs of 14 MB come first and stay under way, holding most of the
// page's bytes for pictures, so that what is left would not fit such a body; the body answers once
// they have come far enough to be charged, and the pictures after it begin as it ends (a view runs
// six fetches at a time). Some 40 MB through the stand-in, too slow on the emulated 32-bit build,
// where the body alone is looked at.
TEST_F(WkeView, AnErrorOrRedirectBodyIsNotReadAndThePagesLaterPicturesShow)
{
    ASSERT_NE(StandInPort("http"), 0) << "the stand-in service is not running";
    const uint64_t kBodyBytes = 32000000;
    const int kHolders = sizeof(void*) == 8 ? 5 : 0;
    const int kHeldBytes = 8000000;  // of each holder's 14 MB, sent before it falls silent
    const int kLater = 3;
    const uint32_t kPhotoRgb = 0x2080C0;
    const int kSide = 16;
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(StandInPort("http"));
    const std::wstring photo = L"/web/photo.png?bytes=";
    struct Case {
        const char* name;
        const wchar_t* tag;
        std::wstring answer;  // the query that makes the photograph the body of an error or a redirect
        bool shown;           // the picture in the body's place shows
    };
    const std::wstring tag = L"/wke-nav-unkept-" + std::to_wstring(::GetCurrentProcessId());
    const Case cases[] = {
        { "a redirect with a large body", L"-302", L"&status=302&to="
            + QueryValue(base + tag + L"-302/target" + photo + L"3000"), true },
        { "a 404 with a large body", L"-404", L"&status=404", false },
    };
    for (const Case& c : cases) {
        const std::wstring prefix = tag + c.tag;
        std::wstring html = L"<body style=\"margin:0\">";
        const auto picture = [&](const std::wstring& path) {
            html += L"<img style=\"display:block;float:left\" width=\"16\" height=\"16\" src=\"" + base + prefix + path
                + L"\">";
        };
        for (int i = 0; i < kHolders; ++i)
            picture(L"/hold" + photo + L"14000000&hold=" + std::to_wstring(kHeldBytes) + L"&n=" + std::to_wstring(i));
        const std::wstring after = kHolders == 0 ? std::wstring()
            : L"&after=" + QueryValue(prefix + L"/hold") + L"&afterbytes=" + std::to_wstring(kHolders * kHeldBytes);
        picture(L"/body" + photo + std::to_wstring(kBodyBytes) + c.answer + after);
        for (int i = 0; i < kLater; ++i)
            picture(L"/later" + photo + L"2000&n=" + std::to_wstring(i));
        Api().wkeLoadHTMLW(m_view, html.c_str());
        const int kBody = kHolders;
        std::vector<uint32_t> pixels;
        const auto shown = [&](int i) {
            return (pixels[static_cast<size_t>(kSide / 2) * kWidth + i * kSide + kSide / 2] & 0xFFFFFF) == kPhotoRgb;
        };
        const auto allCame = [&] {
            pixels = Picture();
            for (int i = kBody + 1; i <= kBody + kLater; ++i)
                if (!shown(i))
                    return false;
            return !c.shown || shown(kBody);
        };
        EXPECT_TRUE(MessagePump::RunUntil(allCame, kWaitMs)) << c.name << ": the pictures after its body did not show";
        CServed body;
        EXPECT_TRUE(MessagePump::RunUntil([&] { return (body = StandInServed(prefix + L"/body")).ended == 1; }, kWaitMs))
            << c.name << ": its answer did not end";
        // A connection's buffers take some megabytes before the client stops it.
        EXPECT_LT(body.bytes, kBodyBytes / 2) << c.name << ": its body was read";
        EXPECT_EQ(shown(kBody), c.shown) << c.name;
        // The next row's pictures are looked for on a view drawn afresh.
        Api().wkeLoadHTMLW(m_view, L"<body></body>");
        ASSERT_TRUE(MessagePump::RunUntil([&] { return PixelsOf(Picture(), kPhotoRgb) == 0; }, kWaitMs)) << c.name;
    }
}
