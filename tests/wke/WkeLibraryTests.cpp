// The web-view library through its exported functions: events, navigation, history, painting
// and input, pictures and text.
#include "WkeViewFixture.h"

#include "NavigationCases.h"
#include "tools/wke/common/RendererProtocol.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <cwctype>

using namespace WkeTest;

TEST(WkeExports, EveryFunctionIsFoundByName)
{
    EXPECT_TRUE(Api().missing.empty()) << "not exported: " << (Api().missing.empty() ? "" : Api().missing.front());
}

TEST_F(WkeView, HtmlTextRaisesTheEventsInBrowserOrder)
{
    const struct {
        const wchar_t* html;
        const wchar_t* events;
    } cases[] = {
        { L"<html><head><title>\x884C\x60C5</title></head><body><p>\x4F60\x597D</p></body></html>",
          L"url about:blank\ntitle \x884C\x60C5\npaint\nready\nfinish 0\n" },
        // Without a title the address stands for it.
        { L"<p>no title</p>", L"url about:blank\ntitle about:blank\npaint\nready\nfinish 0\n" },
    };
    for (const auto& c : cases) {
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        Api().wkeLoadHTMLW(m_view, c.html);
        ASSERT_TRUE(WaitFinished(finished + 1));
        EXPECT_EQ(Narrow(Events(from)), Narrow(c.events));
        EXPECT_EQ(Events(from), c.events);
        EXPECT_TRUE(m_reason.empty());
    }
}

TEST_F(WkeView, LocalFileAndStandInPageRaiseTheEventsInBrowserOrder)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_local");
    TestFiles::WriteFile(folder + L"page.html",
        std::string("<html><head><meta charset=\"utf-8\"><title>\xE6\x9C\xAC\xE6\xA9\x9F</title></head><body>x</body></html>"));
    TestFiles::WriteFile(folder + L"note.txt", std::string("<title>not a page</title>"));
    const std::wstring fileUrl = FileUrl(folder + L"page.html");
    const std::wstring textUrl = FileUrl(folder + L"note.txt");
    const std::wstring https = StandInPage("https", L"/web/index.html");
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const struct {
        std::wstring load;
        bool asFile;
        std::wstring url;
        std::wstring title;
    } cases[] = {
        { folder + L"page.html", true, fileUrl, L"\x672C\x6A5F" },
        { L"wke_local\\page.html", true, fileUrl, L"\x672C\x6A5F" },  // under the program's folder
        { fileUrl, false, fileUrl, L"\x672C\x6A5F" },
        { textUrl, false, textUrl, textUrl },  // plain text is shown, not read as HTML
        { https, false, https, L"\x5E02\x5834\x516C\x544A" },
    };
    for (const auto& c : cases) {
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        if (c.asFile)
            Api().wkeLoadFileW(m_view, c.load.c_str());
        else
            Api().wkeLoadURLW(m_view, c.load.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.load);
        const std::wstring expected = L"navigate 5 " + c.url + L"\nurl " + c.url + L"\ntitle " + c.title
            + L"\npaint\nready\n";
        EXPECT_EQ(Events(from).substr(0, expected.size()), expected) << Narrow(Events(from));
        EXPECT_EQ(m_events.back(), L"finish 0") << Narrow(m_reason);
    }
    // The stand-in's page as it was drawn: its text, table and image.
    SavePicture(L"wke_standin_page.png");
    const std::vector<uint32_t> pixels = Picture();
    int imagePixels = 0;
    for (uint32_t pixel : pixels)
        if ((pixel & 0xFFFFFF) == 0xF08C14)  // the logo's orange
            ++imagePixels;
    EXPECT_GT(imagePixels, 500) << "the page's image was not drawn";
}

TEST_F(WkeView, AddressesOutsideHttpAndTheProgramFolderAreRefusedAndLogged)
{
    const std::wstring outside[] = { L"ftp://127.0.0.1/x.html", L"javascript:alert(1)", L"about:blank",
        L"C:\\windows\\win.ini", L"file:///C:/windows/win.ini", FileUrl(TestFiles::ProgramFolder() + L"..\\x.html") };
    for (const std::wstring& address : outside) {
        const size_t logged = m_console.size();
        Api().wkeLoadURLW(m_view, address.c_str());
        EXPECT_EQ(m_console.size(), logged + 1) << Narrow(address);
    }
    ASSERT_TRUE(MessagePump::RunQueued());
    EXPECT_EQ(Events(), L"") << "a refused address raised events";
}

TEST_F(WkeView, TheLibraryKeepsTheNavigationRuleOfTheControls)
{
    // The same table the control's own test runs: an allowed address reaches the navigation
    // callback (and is then refused there, so nothing loads), a refused one is logged.
    m_nNavigationsAllowed = 0;
    for (const NavigationCase& c : NavigationCases(TestFiles::ProgramFolder())) {
        const size_t from = m_events.size();
        const size_t logged = m_console.size();
        m_nNavigationsAllowed = 0;
        Api().wkeLoadURLW(m_view, c.url.c_str());
        const bool navigated = m_events.size() > from && m_events[from].compare(0, 9, L"navigate ") == 0;
        EXPECT_EQ(navigated, c.allowed) << Narrow(c.url);
        EXPECT_EQ(m_console.size(), logged + (c.allowed ? 0 : 1)) << Narrow(c.url);
    }
    ASSERT_TRUE(MessagePump::RunQueued());
}

TEST_F(WkeView, FailingPagesShowAnErrorPageAndReportTheReason)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const struct {
        std::wstring url;
        const wchar_t* reason;
    } cases[] = {
        { StandInPage("https", L"/status404/web/index.html"), L"HTTP 404" },
        { StandInPage("https", L"/fail/web/index.html"), L"\x7121\x6CD5\x53D6\x5F97\x7DB2\x9801" },
        { StandInPage("untrusted", L"/web/index.html"), L"\x5B89\x5168\x9023\x7DDA\x5931\x6557" },
        { L"https://127.0.0.1:1/nothing.html", L"\x7121\x6CD5\x9023\x7DDA\x5230\x4F3A\x670D\x5668" },
    };
    for (const auto& c : cases) {
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        Api().wkeLoadURLW(m_view, c.url.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.url);
        EXPECT_EQ(Events(from), L"navigate 5 " + c.url + L"\nurl " + c.url + L"\ntitle " + c.url
            + L"\npaint\nready\nfinish 1\n") << Narrow(c.url);
        EXPECT_FALSE(m_reason.empty()) << Narrow(c.url);
        EXPECT_NE(m_reason.find(c.reason), std::wstring::npos) << Narrow(m_reason);
    }
    SavePicture(L"wke_error_page.png");  // the last: no server on the port
}

TEST_F(WkeView, LinkClickNavigatesThroughTheNavigationEvent)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_links");
    TestFiles::WriteFile(folder + L"next.html", std::string("<title>next</title>"));
    const struct {
        const wchar_t* head;    // a base address of the page, if any
        const wchar_t* href;
        const wchar_t* target;  // in the scratch folder
        bool followed;
    } cases[] = {
        { L"", L"wke_links/next.html", L"next.html", true },
        { L"", L"wke_links/refuse.html", L"refuse.html", false },
        { L"<base href=\"wke_links/deeper/\">", L"../next.html", L"next.html", true },
    };
    for (const auto& c : cases) {
        const std::wstring html = L"<head>" + std::wstring(c.head) + L"</head><body style=\"margin:0\"><a href=\""
            + c.href + L"\" style=\"font-size:40px\">GO GO GO</a></body>";
        const int loaded = m_nFinished;
        Api().wkeLoadHTMLW(m_view, html.c_str());
        ASSERT_TRUE(WaitFinished(loaded + 1));
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        EXPECT_TRUE(Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, 30, 25, MK_LBUTTON));
        EXPECT_TRUE(Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, 30, 25, 0));
        const std::wstring url = FileUrl(folder + c.target);
        if (c.followed) {
            ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.href);
            EXPECT_EQ(Events(from), L"navigate 0 " + url + L"\nurl " + url + L"\ntitle next\npaint\nready\nfinish 0\n");
        } else {
            ASSERT_TRUE(MessagePump::RunQueued());
            EXPECT_EQ(Events(from), L"navigate 0 " + url + L"\n") << "a refused link was followed";
        }
    }
}

TEST_F(WkeView, BackForwardAndReloadWalkTheHistory)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_history");
    TestFiles::WriteFile(folder + L"a.html", std::string("<title>A</title>"));
    TestFiles::WriteFile(folder + L"b.html", std::string("<title>B</title>"));
    EXPECT_FALSE(Api().wkeCanGoBack(m_view));
    EXPECT_FALSE(Api().wkeGoBack(m_view));
    for (const wchar_t* name : { L"a.html", L"b.html" }) {
        const int loaded = m_nFinished;
        Api().wkeLoadFileW(m_view, (folder + name).c_str());
        ASSERT_TRUE(WaitFinished(loaded + 1));
    }
    const std::wstring a = FileUrl(folder + L"a.html"), b = FileUrl(folder + L"b.html");
    const struct {
        bool (WKE_CALL* step)(wkeWebView);
        int type;
        std::wstring url;
        const wchar_t* title;
        bool back;
        bool forward;
    } steps[] = {
        { Api().wkeGoBack, WKE_NAVIGATION_TYPE_BACKFORWARD, a, L"A", false, true },
        { Api().wkeGoForward, WKE_NAVIGATION_TYPE_BACKFORWARD, b, L"B", true, false },
        { Api().wkeReload, WKE_NAVIGATION_TYPE_RELOAD, b, L"B", true, false },
    };
    for (const auto& s : steps) {
        const size_t from = m_events.size();
        const int finished = m_nFinished;
        ASSERT_TRUE(s.step(m_view));
        ASSERT_TRUE(WaitFinished(finished + 1));
        EXPECT_EQ(Events(from), L"navigate " + std::to_wstring(s.type) + L" " + s.url + L"\nurl " + s.url
            + L"\ntitle " + s.title + L"\npaint\nready\nfinish 0\n");
        EXPECT_EQ(Api().wkeCanGoBack(m_view), s.back);
        EXPECT_EQ(Api().wkeCanGoForward(m_view), s.forward);
    }
}

TEST_F(WkeView, StopEndsALoadThatHangs)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring url = StandInPage("https", L"/stall/web/index.html");
    Api().wkeLoadURLW(m_view, url.c_str());
    EXPECT_TRUE(Api().wkeStopLoading(m_view));
    EXPECT_EQ(Events(), L"navigate 5 " + url + L"\nfinish 2\n");
    EXPECT_FALSE(Api().wkeStopLoading(m_view)) << "nothing is left to stop";
    ASSERT_TRUE(MessagePump::RunQueued());
    EXPECT_EQ(m_nFinished, 1);
}

// litehtml keeps every class and id name it meets for the life of its process, up to a cap: a page
// of very many names must not leave the view's later pages without room for theirs.
TEST_F(WkeView, APageOfManyClassNamesLeavesLaterPagesTheirOwn)
{
    std::wstring many = L"<body>";
    for (int i = 0; i < 70000; ++i)
        many += L"<i class=\"n" + std::to_wstring(i) + L"\"></i>";
    Api().wkeLoadHTMLW(m_view, many.c_str());
    ASSERT_TRUE(WaitFinished(1));
    Api().wkeLoadHTMLW(m_view, L"<style>body{margin:0} .fresh-after-many{background:#0000ff;height:50px}</style>"
        L"<div class=\"fresh-after-many\"></div>");
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(Picture()[20 * kWidth + 20], 0xFF0000FFu) << "the later page's class styled nothing";
}

TEST_F(WkeView, PaintsABlockAndTheWheelMovesIt)
{
    Api().wkeLoadHTMLW(m_view, L"<body style=\"margin:0\"><div style=\"height:100px\"></div>"
        L"<div style=\"background:#0000ff;height:100px\"></div><div style=\"height:2000px\"></div></body>");
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_TRUE(Api().wkeIsDirty(m_view));
    std::vector<uint32_t> pixels = Picture();
    EXPECT_FALSE(Api().wkeIsDirty(m_view)) << "a painted view stays dirty";
    const auto at = [&](int x, int y) { return pixels[y * kWidth + x]; };
    EXPECT_EQ(at(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(at(50, 150), 0xFF0000FFu);
    EXPECT_EQ(at(50, 210), 0xFFFFFFFFu);

    // Scrolling up at the top changes nothing; down by a notch moves the block up.
    EXPECT_FALSE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, WHEEL_DELTA, 0) && Api().wkeIsDirty(m_view));
    EXPECT_FALSE(Api().wkeIsDirty(m_view));
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0));
    // The page is scrolled where it is drawn: the picture is dirty once the moved one has come.
    ASSERT_TRUE(MessagePump::RunUntil([&] { return Api().wkeIsDirty(m_view); }, kWaitMs));
    pixels = Picture();
    EXPECT_EQ(at(50, 45), 0xFF0000FFu);
    EXPECT_EQ(at(50, 150), 0xFFFFFFFFu);
    EXPECT_EQ(at(50, 35), 0xFFFFFFFFu);

    // Nothing dirty until something changes; the control may still ask for a repaint.
    EXPECT_FALSE(Api().wkeIsDirty(m_view));
    Api().wkeSetDirty(m_view, true);
    EXPECT_TRUE(Api().wkeIsDirty(m_view));
}

TEST_F(WkeView, ATransparentViewLeavesWhatThePageDoesNotPaintSeeThrough)
{
    const struct {
        bool transparent;
        uint32_t bare;  // where the page paints nothing
    } cases[] = { { false, 0xFFFFFFFFu }, { true, 0x00000000u } };
    for (const auto& c : cases) {
        Api().wkeSetTransparent(m_view, c.transparent);
        const int finished = m_nFinished;
        Api().wkeLoadHTMLW(m_view, L"<body style=\"margin:0\"><div style=\"background:#0000ff;height:100px\"></div>"
            L"<div style=\"background:#000000;height:20px\"></div></body>");
        ASSERT_TRUE(WaitFinished(finished + 1));
        const std::vector<uint32_t> pixels = Picture();
        const auto at = [&](int x, int y) { return pixels[y * kWidth + x]; };
        EXPECT_EQ(0xFF0000FFu, at(50, 50)) << "transparent " << c.transparent;
        EXPECT_EQ(0xFF000000u, at(50, 110)) << "transparent " << c.transparent << ": black the page paints is opaque";
        EXPECT_EQ(c.bare, at(50, 200)) << "transparent " << c.transparent;
    }
}

TEST_F(WkeView, TypingReachesTheFocusedTextInputAndItsCaret)
{
    Api().wkeLoadHTMLW(m_view, L"<body style=\"margin:0\"><input type=\"text\" style=\"width:200px\"></body>");
    ASSERT_TRUE(WaitFinished(1));
    const wkeRect none = Api().wkeGetCaretRect(m_view);
    EXPECT_EQ(none.w + none.h, 0) << "a caret without a focused input";
    Api().wkeSetFocus(m_view);
    Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, 10, 10, 0);
    // The caret is where the page last drew it, which comes after the click.
    const auto caretAfter = [this](const std::function<bool(const wkeRect&)>& reached) {
        return MessagePump::RunUntil([&] { return reached(Api().wkeGetCaretRect(m_view)); }, kWaitMs);
    };
    ASSERT_TRUE(caretAfter([](const wkeRect& caret) { return caret.h > 0; })) << "the click gave no caret";
    // Each character moves the caret on; the back key moves it back.
    int x = Api().wkeGetCaretRect(m_view).x;
    for (wchar_t ch : std::wstring(L"ab")) {
        EXPECT_TRUE(Api().wkeFireKeyPressEvent(m_view, ch, 0, false));
        EXPECT_TRUE(caretAfter([&](const wkeRect& caret) { return caret.x > x; }))
            << "the caret did not move with the text";
        x = Api().wkeGetCaretRect(m_view).x;
    }
    const wkeRect typed = Api().wkeGetCaretRect(m_view);
    EXPECT_TRUE(Api().wkeFireKeyPressEvent(m_view, VK_BACK, 0, false));
    EXPECT_TRUE(caretAfter([&](const wkeRect& caret) { return caret.x < typed.x; }));
}

TEST_F(WkeView, AViewDestroyedByItsOwnCallbackIsFreedAfterTheCall)
{
    // A parent that closes when the page has loaded destroys the view inside the library's call.
    wkeWebView closing = Api().wkeCreateWebView();
    ASSERT_NE(closing, nullptr);
    Api().wkeResize(closing, 100, 100);
    Api().wkeOnLoadingFinish(closing, [](wkeWebView view, void* finished, wkeString, wkeLoadingResult, wkeString) {
        ++*static_cast<int*>(finished);
        Api().wkeDestroyWebView(view);
    }, &m_nFinished);
    Api().wkeLoadHTMLW(closing, L"<title>first</title>");
    Api().wkeLoadHTMLW(closing, L"<title>second</title>");  // on a dead handle: nothing
    EXPECT_EQ(m_nFinished, 1);
    EXPECT_FALSE(Api().wkeCanGoBack(closing));
    EXPECT_FALSE(Api().wkeIsDirty(closing));
    ASSERT_TRUE(MessagePump::RunQueued());
}

TEST_F(WkeView, DrawsPngJpegAndGifImages)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_images");
    const struct {
        const wchar_t* file;
        const wchar_t* mimeType;
    } formats[] = { { L"red.png", L"image/png" }, { L"red.jpg", L"image/jpeg" }, { L"red.gif", L"image/gif" } };
    for (const auto& f : formats) {
        ASSERT_TRUE(WriteSolidImage(folder + f.file, f.mimeType, 0xFFFF0000)) << Narrow(f.file);
        const std::string page = "<body style=\"margin:0\"><img src=\"" + Narrow(f.file) + "\"></body>";
        TestFiles::WriteFile(folder + L"page.html", page);
        const int finished = m_nFinished;
        Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(f.file);
        const std::vector<uint32_t> pixels = Picture();
        const uint32_t centre = pixels[15 * kWidth + 20];
        // Red within the loss of a JPEG; the image's natural size, nothing right of it.
        EXPECT_GT((centre >> 16) & 0xFF, 0xE0u) << Narrow(f.file);
        EXPECT_LT((centre >> 8) & 0xFF, 0x30u) << Narrow(f.file);
        EXPECT_EQ(pixels[15 * kWidth + 45], 0xFFFFFFFFu) << Narrow(f.file);
    }
}

// Pictures come as over an ordinary network, each a while after it is asked: every one is shown,
// those that come after the page's time painted when they come.
TEST_F(WkeView, PicturesFromAServerThatAnswersEachAfterADelayAreAllShown)
{
    ASSERT_NE(StandInPort("http"), 0) << "the stand-in service is not running";
    const int kPictures = 40;
    const int kPerRow = kWidth / 48;  // the stand-in's logo, 48 x 32
    // The pictures' own addresses: this run's, and none of them asked before.
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(StandInPort("http")) + L"/pictures"
        + std::to_wstring(::GetCurrentProcessId()) + L"/delay200/web/logo.png?";
    std::wstring html = L"<body style=\"margin:0\">";
    for (int i = 0; i < kPictures; ++i)
        html += L"<img style=\"display:block;float:left\" width=\"48\" height=\"32\" src=\"" + base
            + std::to_wstring(i) + L"\">";
    const int finished = m_nFinished;
    Api().wkeLoadHTMLW(m_view, html.c_str());
    ASSERT_TRUE(WaitFinished(finished + 1));
    int shown = 0;
    const auto allShown = [&] {
        const std::vector<uint32_t> pixels = Picture();
        shown = 0;
        for (int i = 0; i < kPictures; ++i) {
            const int x = i % kPerRow * 48, y = i / kPerRow * 32;
            bool orange = false;
            for (int dy = 0; dy < 32 && !orange; ++dy)
                for (int dx = 0; dx < 48 && !orange; ++dx)
                    orange = (pixels[static_cast<size_t>(y + dy) * kWidth + x + dx] & 0xFFFFFF) == 0xF08C14;
            shown += orange ? 1 : 0;
        }
        return shown == kPictures;
    };
    EXPECT_TRUE(MessagePump::RunUntil(allShown, kWaitMs)) << shown << " of " << kPictures << " pictures shown";
    EXPECT_EQ(m_nFinished, finished + 1) << "pictures painted late raised another loading-finished";
}

// A local picture past the picture bound fails as one from the network does, unread: it takes
// nothing of the page's bytes for pictures, and a picture at the bound after two of them is shown.
TEST_F(WkeView, ALocalPictureOverTheBoundFailsAndLeavesThePagesBudget)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_picture_bound");
    const std::string over(RendererProtocol::kMaxImageBytes + 1, '\0');
    TestFiles::WriteFile(folder + L"over1.png", over);
    TestFiles::WriteFile(folder + L"over2.png", over);
    // A red PNG of exactly the bound: a private chunk of zeros after its header makes up the size.
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    const std::string red = TestFiles::ReadFile(folder + L"red.png");
    const size_t header = 8 + 25;  // the signature and IHDR
    ASSERT_GT(red.size(), header);
    const uint32_t padding = RendererProtocol::kMaxImageBytes - static_cast<uint32_t>(red.size()) - 12;
    std::string atBound = red.substr(0, header);
    const char type[] = "prVt";
    for (int shift = 24; shift >= 0; shift -= 8)
        atBound += static_cast<char>((padding >> shift) & 0xFF);
    atBound.append(type, 4);
    atBound.resize(atBound.size() + padding, '\0');
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(atBound.data() + header + 8), padding);
    for (int shift = 24; shift >= 0; shift -= 8)
        atBound += static_cast<char>((crc >> shift) & 0xFF);
    atBound += red.substr(header);
    ASSERT_EQ(atBound.size(), RendererProtocol::kMaxImageBytes);
    TestFiles::WriteFile(folder + L"bound.png", atBound);
    TestFiles::WriteFile(folder + L"page.html", std::string("<body style=\"margin:0\">"
        "<img style=\"display:block;float:left\" width=\"40\" height=\"30\" src=\"over1.png\">"
        "<img style=\"display:block;float:left\" width=\"40\" height=\"30\" src=\"over2.png\">"
        "<img style=\"display:block;float:left\" width=\"40\" height=\"30\" src=\"bound.png\"></body>"));
    const int finished = m_nFinished;
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    ASSERT_TRUE(WaitFinished(finished + 1));
    const std::vector<uint32_t> pixels = Picture();
    EXPECT_EQ(pixels[15 * kWidth + 100] & 0xFFFFFF, 0xFF0000u) << "the picture at the bound was not shown";
    EXPECT_NE(pixels[15 * kWidth + 20] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(WkeView, TraditionalChineseTextIsDrawnInItsOwnGlyphs)
{
    // Two characters in each face a page may name: both leave ink, and not the same box.
    const wchar_t* families[] = { L"inherit", L"Arial", L"monospace", L"'No Such Face'" };
    for (const wchar_t* family : families) {
        std::vector<uint32_t> pictures[2];
        const wchar_t* characters[] = { L"\x5E02", L"\x5834" };
        for (int i = 0; i < 2; ++i) {
            const std::wstring html = std::wstring(L"<body style=\"margin:0;font-size:48px;font-family:") + family
                + L"\">" + characters[i] + L"</body>";
            const int loaded = m_nFinished;
            Api().wkeLoadHTMLW(m_view, html.c_str());
            ASSERT_TRUE(WaitFinished(loaded + 1));
            pictures[i] = Picture();
        }
        int ink = 0, differing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const size_t at = static_cast<size_t>(y) * kWidth + x;
                if ((pictures[0][at] & 0xFF) < 0x80)
                    ++ink;
                if (pictures[0][at] != pictures[1][at])
                    ++differing;
            }
        EXPECT_GT(ink, 60) << Narrow(family) << ": no glyph drawn";
        EXPECT_GT(differing, 60) << Narrow(family) << ": both characters drew the same shape";
    }
}

TEST_F(WkeView, APageThatTakesLongHoldsUpNoOtherViewNorTheLibrarysEnd)
{
    // Descendant selectors whose matching is cut at every element: the page's styling runs until
    // its budget of work is spent.
    std::wstring slowPage = L"<html><head><style>";
    for (int rule = 0; rule < 50; ++rule)
        slowPage += L"nothing" + std::to_wstring(rule) + Repeat(L" div", 11) + L" { color: red }\n";
    slowPage += L"</style></head><body>" + Repeat(Repeat(L"<div>", 40) + L"x" + Repeat(L"</div>", 40), 200)
        + L"</body></html>";
    wkeWebView slow = Api().wkeCreateWebView();
    ASSERT_NE(slow, nullptr);
    Api().wkeResize(slow, 100, 100);
    Api().wkeLoadHTMLW(slow, slowPage.c_str());
    Api().wkeLoadHTMLW(m_view, L"<title>quick</title>");
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(Events(), L"url about:blank\ntitle quick\npaint\nready\nfinish 0\n");
    // Destroying the view, and the view loading another such page while the library ends, leave
    // the builds to end on their own.
    Api().wkeDestroyWebView(slow);
    Api().wkeLoadHTMLW(m_view, slowPage.c_str());
    Api().wkeFinalize();
}

// A large page laid out again on the worker still answers from the picture it showed: the wheel
// and the keys scroll it and a click follows the link drawn there. A hover that only recolours is
// drawn within the move, without sending the page away.
TEST_F(WkeView, InputOnALargePageBeingLaidOutAgainIsAnsweredFromWhatItShows)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_away");
    TestFiles::WriteFile(folder + L"next.html", std::string("<title>next</title>"));
    const std::wstring line = L"<p>\x8B49\x5238\x4EA4\x6613\x5177\x6709\x98A8\x96AA\xFF0C\x6295\x8CC7\x4EBA\x61C9\x5BE9\x614E"
        L"\x8A55\x4F30\x81EA\x8EAB\x8CA1\x52D9\x72C0\x6CC1\x3002</p>";
    const std::wstring page = L"<title>away</title><style>body{margin:0} p{margin:0;height:20px} p:hover{color:#c00000}"
        L"</style><a href=\"wke_away/next.html\" style=\"display:block;height:50px;font-size:40px\">GO GO GO</a>"
        + Repeat(line, 12000);
    Api().wkeLoadHTMLW(m_view, page.c_str());
    ASSERT_TRUE(WaitFinished(1));
    ASSERT_EQ(m_events.back(), L"finish 0");

    const auto hasRed = [](const std::vector<uint32_t>& pixels) {
        return std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) {
            const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            return red - green > 0x60 && red - blue > 0x60;
        });
    };
    EXPECT_FALSE(hasRed(Picture()));
    EXPECT_TRUE(Api().wkeFireMouseEvent(m_view, WM_MOUSEMOVE, 30, 105, 0));
    EXPECT_TRUE(MessagePump::RunUntil([&] { return hasRed(Picture()); }, kWaitMs))
        << "the hovered paragraph's colour never came";

    // Another width: the page is laid out again on the worker, and input comes meanwhile.
    Api().wkeResize(m_view, kWidth - 40, kHeight);
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0)) << "the wheel was refused";
    EXPECT_TRUE(Api().wkeFireKeyDownEvent(m_view, VK_HOME, 0, false)) << "a key was refused";
    const size_t from = m_events.size();
    EXPECT_TRUE(Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, 30, 25, MK_LBUTTON));
    EXPECT_TRUE(Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, 30, 25, 0));
    ASSERT_GT(m_events.size(), from) << "the click on the link was lost";
    const std::wstring url = FileUrl(folder + L"next.html");
    EXPECT_EQ(m_events[from], L"navigate 0 " + url);
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(m_events.back(), L"finish 0") << Narrow(Events(from));
}

// A renderer's messages are held to their frames by splitting its lists, never by failing or
// cutting: a page of many images of long addresses (each within the bound) shows. A page of
// more images than a page may ask for shows too, those past the count left blank and said so.
TEST_F(WkeView, APageOfManyImagesOfLongAddressesShows)
{
    const struct {
        const char* name;
        int images;
        int addressChars;
        bool leftBlank;
    } cases[] = {
        { "long addresses", 300, 8000, false },
        { "one image past the page's count", static_cast<int>(RendererProtocol::kMaxImages) + 1, 0, true },
    };
    for (const auto& c : cases) {
        std::wstring many = L"<body style=\"margin:0\"><p>images</p>";
        for (int i = 0; i < c.images; ++i)
            many += L"<img src=\"data:image/png;base64," + std::to_wstring(i) + Repeat(L"A", c.addressChars) + L"\">";
        many += L"</body>";
        m_console.clear();
        const int finished = m_nFinished;
        Api().wkeLoadHTMLW(m_view, many.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << c.name;
        EXPECT_EQ(m_events.back(), L"finish 0") << c.name << ": " << Narrow(m_reason);
        const bool said = std::any_of(m_console.begin(), m_console.end(),
            [](const std::wstring& line) { return line.find(L"left blank") != std::wstring::npos; });
        EXPECT_EQ(said, c.leftBlank) << c.name;
    }
}
