// The web-view library driven through its exported functions, loaded by name as the control
// loads it, on this thread, which pumps the library's messages while it waits.
#include "MessagePump.h"
#include "TestFiles.h"
#include "TestImages.h"

#include "NavigationCases.h"
#include "tools/wke/wke.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

const DWORD kWaitMs = 30000;

// Every function of the library, each given to F.
#define WKE_FUNCTIONS(F) \
    F(wkeInitialize) F(wkeConfigure) F(wkeFinalize) F(wkeGetStringW) F(wkeCreateWebView) F(wkeDestroyWebView) \
    F(wkeSetTransparent) F(wkeSetHostWindow) F(wkeOnTitleChanged) F(wkeOnURLChanged) F(wkeOnNavigation) \
    F(wkeOnPaintUpdated) F(wkeOnConsoleMessage) F(wkeOnDocumentReady) F(wkeOnLoadingFinish) F(wkeLoadURLW) \
    F(wkeLoadHTMLW) F(wkeLoadFileW) F(wkeStopLoading) F(wkeReload) F(wkeCanGoBack) F(wkeGoBack) F(wkeCanGoForward) \
    F(wkeGoForward) F(wkeResize) F(wkeSetDirty) F(wkeIsDirty) F(wkePaint2) F(wkeFireMouseEvent) \
    F(wkeFireContextMenuEvent) F(wkeFireMouseWheelEvent) F(wkeFireKeyDownEvent) F(wkeFireKeyUpEvent) \
    F(wkeFireKeyPressEvent) F(wkeSetFocus) F(wkeKillFocus) F(wkeGetCaretRect)

// The library's functions by name; a missing one is null.
struct WkeApi {
    HMODULE module { nullptr };
#define WKE_FUNCTION(name) decltype(&::name) name { nullptr };
    WKE_FUNCTIONS(WKE_FUNCTION)
#undef WKE_FUNCTION
    std::vector<std::string> missing;

    WkeApi()
    {
        module = ::LoadLibraryW(L"wke.dll");
        if (!module) {
            missing.push_back("wke.dll");
            return;
        }
#define WKE_FUNCTION(name) \
    name = reinterpret_cast<decltype(name)>(::GetProcAddress(module, #name)); \
    if (!name) \
        missing.push_back(#name);
        WKE_FUNCTIONS(WKE_FUNCTION)
#undef WKE_FUNCTION
    }
};

WkeApi& Api()
{
    static WkeApi api;
    return api;
}

// The stand-in's port of this key in its ports file, 0 when it is not running.
int StandInPort(const char* key)
{
    const std::string ports = TestFiles::ReadFile(TestFiles::FromHostPath(ZELO_STANDIN_PORTS));
    const size_t at = ports.find(std::string("\"") + key + "\"");
    if (at == std::string::npos)
        return 0;
    const size_t colon = ports.find(':', at);
    return colon == std::string::npos ? 0 : std::atoi(ports.c_str() + colon + 1);
}

std::wstring StandInPage(const char* key, const std::wstring& path)
{
    return L"https://127.0.0.1:" + std::to_wstring(StandInPort(key)) + path;
}

// One view with every event recorded as a line of text, in the order raised.
class WkeView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Api().missing.empty()) << "not exported: " << Api().missing.front();
        Api().wkeInitialize();
        wkeSettings settings {};
        Api().wkeConfigure(&settings);
        m_view = Api().wkeCreateWebView();
        ASSERT_NE(m_view, nullptr);
        Api().wkeResize(m_view, kWidth, kHeight);
        Api().wkeOnURLChanged(m_view, [](wkeWebView, void* self, wkeString url) {
            static_cast<WkeView*>(self)->Record(L"url " + std::wstring(Api().wkeGetStringW(url)));
        }, this);
        Api().wkeOnTitleChanged(m_view, [](wkeWebView, void* self, wkeString title) {
            static_cast<WkeView*>(self)->Record(L"title " + std::wstring(Api().wkeGetStringW(title)));
        }, this);
        Api().wkeOnNavigation(m_view, [](wkeWebView, void* self, wkeNavigationType type, wkeString url) {
            WkeView* test = static_cast<WkeView*>(self);
            const std::wstring target = Api().wkeGetStringW(url);
            test->Record(L"navigate " + std::to_wstring(type) + L" " + target);
            if (test->m_nNavigationsAllowed >= 0 && test->m_nNavigationsAllowed-- == 0)
                return false;
            return target.find(L"refuse") == std::wstring::npos;
        }, this);
        Api().wkeOnPaintUpdated(m_view, [](wkeWebView, void* self, HDC, int, int, int cx, int cy) {
            WkeView* test = static_cast<WkeView*>(self);
            ++test->m_nPaints;
            if (cx > 0 && cy > 0 && (test->m_events.empty() || test->m_events.back() != L"paint"))
                test->Record(L"paint");
        }, this);
        Api().wkeOnConsoleMessage(m_view, [](wkeWebView, void* self, wkeConsoleLevel, wkeString message, wkeString, unsigned) {
            static_cast<WkeView*>(self)->m_console.push_back(Api().wkeGetStringW(message));
        }, this);
        Api().wkeOnDocumentReady(m_view, [](wkeWebView, void* self, void*) {
            static_cast<WkeView*>(self)->Record(L"ready");
        }, this);
        Api().wkeOnLoadingFinish(m_view, [](wkeWebView, void* self, wkeString, wkeLoadingResult result, wkeString reason) {
            WkeView* test = static_cast<WkeView*>(self);
            test->Record(L"finish " + std::to_wstring(result));
            test->m_reason = Api().wkeGetStringW(reason);
        }, this);
    }

    void TearDown() override
    {
        if (Api().missing.empty()) {
            Api().wkeDestroyWebView(m_view);
            Api().wkeFinalize();
            Api().wkeFinalize();  // a second finalising does nothing
        }
    }

    void Record(const std::wstring& event)
    {
        m_events.push_back(event);
        if (event.compare(0, 6, L"finish") == 0)
            ++m_nFinished;
    }

    // Pumps until the count of finished loads has grown to n.
    bool WaitFinished(int n)
    {
        return MessagePump::RunUntil([&] { return m_nFinished >= n; }, kWaitMs);
    }

    std::vector<uint32_t> Picture()
    {
        std::vector<uint32_t> pixels(kWidth * kHeight, 0);
        Api().wkePaint2(m_view, pixels.data(), 0);
        return pixels;
    }

    void SavePicture(const std::wstring& file)
    {
        const std::vector<uint32_t> pixels = Picture();
        HBITMAP bitmap = TestImages::CreateDib32(kWidth, kHeight);
        DIBSECTION section {};
        ::GetObjectW(bitmap, sizeof(section), &section);
        std::memcpy(section.dsBm.bmBits, pixels.data(), pixels.size() * 4);
        TestImages::SaveScreenshot(bitmap, file);
        ::DeleteObject(bitmap);
    }

    std::wstring Events(size_t from = 0) const
    {
        std::wstring all;
        for (size_t i = from; i < m_events.size(); ++i)
            all += m_events[i] + L"\n";
        return all;
    }

    static std::string Narrow(const std::wstring& text)
    {
        std::string out;
        for (wchar_t c : text)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }

    static const int kWidth = 400;
    static const int kHeight = 300;
    wkeWebView m_view { nullptr };
    std::vector<std::wstring> m_events;
    std::vector<std::wstring> m_console;
    std::wstring m_reason;
    int m_nFinished { 0 };
    int m_nPaints { 0 };
    int m_nNavigationsAllowed { -1 };  // how many more the host allows; -1: any
};

std::wstring FileUrl(const std::wstring& path)
{
    std::wstring url = L"file:///" + path;
    for (wchar_t& c : url)
        if (c == L'\\')
            c = L'/';
    return url;
}

} // namespace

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
    EXPECT_TRUE(Api().wkeIsDirty(m_view));
    pixels = Picture();
    EXPECT_EQ(at(50, 45), 0xFF0000FFu);
    EXPECT_EQ(at(50, 150), 0xFFFFFFFFu);
    EXPECT_EQ(at(50, 35), 0xFFFFFFFFu);

    // Nothing dirty until something changes; the control may still ask for a repaint.
    EXPECT_FALSE(Api().wkeIsDirty(m_view));
    Api().wkeSetDirty(m_view, true);
    EXPECT_TRUE(Api().wkeIsDirty(m_view));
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
    const wkeRect empty = Api().wkeGetCaretRect(m_view);
    EXPECT_GT(empty.h, 0);
    for (wchar_t ch : std::wstring(L"ab"))
        EXPECT_TRUE(Api().wkeFireKeyPressEvent(m_view, ch, 0, false));
    const wkeRect typed = Api().wkeGetCaretRect(m_view);
    EXPECT_GT(typed.x, empty.x) << "the caret did not move with the text";
    EXPECT_TRUE(Api().wkeFireKeyPressEvent(m_view, VK_BACK, 0, false));
    EXPECT_LT(Api().wkeGetCaretRect(m_view).x, typed.x);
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

namespace {

// A solid GIF written by hand (the GDI+ of Wine writes GIFs without their pixels): one colour,
// the LZW codes kept at three bits by a clear code before every second pixel.
std::string SolidGif(int width, int height, COLORREF colour)
{
    std::string gif = "GIF89a";
    const auto word = [&](int v) { gif += static_cast<char>(v & 0xFF); gif += static_cast<char>((v >> 8) & 0xFF); };
    word(width);
    word(height);
    gif += std::string("\x80\x00\x00", 3);  // a global table of two colours
    gif += static_cast<char>(GetRValue(colour));
    gif += static_cast<char>(GetGValue(colour));
    gif += static_cast<char>(GetBValue(colour));
    gif += std::string(3, '\0');
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += std::string("\x00\x02", 2);  // no local table; LZW codes from 2 bits
    std::string data;
    unsigned bits = 0, count = 0;
    const auto code = [&](unsigned c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0)
            code(4);  // clear
        code(0);
    }
    code(5);  // end of information
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif += static_cast<char>(n);
        gif += data.substr(at, n);
    }
    gif += std::string("\x00;", 2);
    return gif;
}

// Writes a solid picture as PNG, JPEG (through the encoders of GDI+) or GIF.
bool WriteSolidImage(const std::wstring& path, const wchar_t* mimeType, Gdiplus::ARGB argb)
{
    if (std::wstring(mimeType) == L"image/gif") {
        TestFiles::WriteFile(path, SolidGif(40, 30, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)));
        return true;
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(encoders[i].MimeType) == mimeType) {
            const auto bitmap = TestImages::MakeBitmap(40, 30, [&](int, int) { return argb; });
            return bitmap->Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
        }
    return false;
}

} // namespace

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

namespace {

void AppendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    AppendBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
        static_cast<uInt>(body.size()))));
}

// A black one-bit PNG of any size: its pixels compress to almost nothing, so a file of a few
// tens of kilobytes asks for billions of pixels.
std::string BlackPng(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    AppendChunk(png, "IHDR", header);
    z_stream stream {};
    deflateInit(&stream, 9);
    const std::vector<Bytef> row((width + 7) / 8 + 1, 0);
    std::vector<Bytef> out(1 << 20);
    std::string data;
    for (uint32_t y = 0; y <= height; ++y) {
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, y < height ? Z_NO_FLUSH : Z_FINISH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", std::string());
    return png;
}

std::wstring Repeat(const std::wstring& text, int n)
{
    std::wstring out;
    out.reserve(text.size() * n);
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

} // namespace

TEST_F(WkeView, AGiantImageIsRefusedBeforeItIsDecoded)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_giant");
    TestFiles::WriteFile(folder + L"giant.png", BlackPng(20000, 20000));
    TestFiles::WriteFile(folder + L"page.html",
        std::string("<body style=\"margin:0\"><img src=\"giant.png\"><p>after</p></body>"));
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(m_events.back(), L"finish 0");
    // Not laid out at its size: the page fits the view, the wheel has nothing to move.
    EXPECT_FALSE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0)) << "the giant image was decoded";
}

TEST_F(WkeView, HostilePagesLoadWithinTheirBoundsAndSaySoWhenCut)
{
    const struct {
        const char* name;
        std::wstring html;
        bool cut;
    } cases[] = {
        { "nested 100,000 deep", Repeat(L"<div>", 100000) + L"deep" + Repeat(L"</div>", 100000), true },
        { "unclosed inline 100,000 deep", Repeat(L"<span>", 100000) + L"deep", true },
        { "nested inside noscript", L"<noscript>" + Repeat(L"<div>", 100000) + L"</noscript>", true },
        { "colspan of 10^8", L"<table><tr><td colspan=\"100000000\">a</td><td>b</td></tr></table>", true },
        { "rowspan of 10^8", L"<table><tr><td rowspan=100000000>a</td></tr><tr><td>b</td></tr></table>", true },
        { "spans within bounds", L"<table><tr><td colspan=\"2\" rowspan=\"0002\">a</td></tr></table>", false },
    };
    for (const auto& c : cases) {
        const size_t logged = m_console.size();
        const int finished = m_nFinished;
        Api().wkeLoadHTMLW(m_view, c.html.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << c.name;
        EXPECT_EQ(m_events.back(), L"finish 0") << c.name;
        EXPECT_EQ(m_console.size(), logged + (c.cut ? 1 : 0)) << c.name << ": the cut page was not reported";
    }
}

TEST_F(WkeView, ATinyTileOverATallPageIsBlendedOnlyWhereItIsPainted)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_tile");
    ASSERT_TRUE(WriteSolidImage(folder + L"dot.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"page.html", std::string("<body style=\"margin:0;background:url(dot.png)\">"
        "<div style=\"height:2000000px\"></div></body>"));
    Api().wkeLoadFileW(m_view, (folder + L"page.html").c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0));
    const std::vector<uint32_t> pixels = Picture();
    for (const size_t at : { size_t(0), size_t(kWidth * kHeight / 2 + 7), pixels.size() - 1 })
        EXPECT_EQ(pixels[at], 0xFFFF0000u) << "the tile is missing at " << at;
}

TEST_F(WkeView, AThousandFontSizesKeepTheProcessGdiHandlesBounded)
{
    // The handles this process holds; the emulated system may not count them.
    const auto handles = [] { return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)); };
    const long before = handles();
    if (before == 0)
        GTEST_SKIP() << "GetGuiResources does not count GDI objects here";
    std::wstring html = L"<body>";
    for (int size = 1; size <= 400; ++size)
        for (const wchar_t* style : { L"normal", L"italic" })
            for (int weight : { 100, 400, 700 })
                html += L"<span style=\"font-size:" + std::to_wstring(size) + L"px;font-style:" + style
                    + L";font-weight:" + std::to_wstring(weight) + L"\">x</span>";
    Api().wkeLoadHTMLW(m_view, html.c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_LT(handles() - before, 400) << "one font per size of the page";
    Api().wkeDestroyWebView(m_view);
    m_view = nullptr;
    Api().wkeFinalize();
    EXPECT_LE(handles(), before) << "handles left behind by the library";
}

TEST_F(WkeView, AViewDestroyedInACallbackThatRunsAModalLoopIsFreedAfterTheOutermostCall)
{
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_modal");
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"page.html", std::string("<title>t</title><img src=\"red.png\">"));
    // Which event of the closing view destroys it, inside which a message box would run its loop.
    static struct Closing {
        wkeWebView view;
        int destroyAt;  // 0 url, 1 title, 2 paint, 3 ready
        int events;
        std::vector<wkeWebView> others;
        int otherEvents;
    } closing;
    const auto close = [](int event) {
        if (!closing.view || event != closing.destroyAt)
            return;
        wkeWebView view = closing.view;
        closing.view = nullptr;
        Api().wkeDestroyWebView(view);
        MessagePump::RunQueued();
        // Views made now may take the place of the one destroyed.
        for (int i = 0; i < 4; ++i) {
            wkeWebView other = Api().wkeCreateWebView();
            Api().wkeOnLoadingFinish(other, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) {
                ++closing.otherEvents;
            }, nullptr);
            Api().wkeOnPaintUpdated(other, [](wkeWebView, void*, HDC, int, int, int, int) { ++closing.otherEvents; }, nullptr);
            closing.others.push_back(other);
        }
    };
    static decltype(close) s_close = close;
    for (int destroyAt = 0; destroyAt < 4; ++destroyAt) {
        closing = Closing { Api().wkeCreateWebView(), destroyAt, 0, {}, 0 };
        wkeWebView view = closing.view;
        Api().wkeResize(view, 100, 100);
        Api().wkeOnURLChanged(view, [](wkeWebView, void*, wkeString) { ++closing.events; s_close(0); }, nullptr);
        Api().wkeOnTitleChanged(view, [](wkeWebView, void*, wkeString) { ++closing.events; s_close(1); }, nullptr);
        Api().wkeOnPaintUpdated(view, [](wkeWebView, void*, HDC, int, int, int, int) { ++closing.events; s_close(2); }, nullptr);
        Api().wkeOnDocumentReady(view, [](wkeWebView, void*, void*) { ++closing.events; s_close(3); }, nullptr);
        Api().wkeOnLoadingFinish(view, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) {
            ++closing.events;
        }, nullptr);
        Api().wkeLoadFileW(view, (folder + L"page.html").c_str());
        ASSERT_TRUE(MessagePump::RunUntil([] { return closing.view == nullptr; }, kWaitMs)) << destroyAt;
        ASSERT_TRUE(MessagePump::RunQueued());
        ASSERT_TRUE(MessagePump::RunQueued());
        EXPECT_EQ(closing.events, destroyAt + 1) << "events after the view was destroyed at " << destroyAt;
        EXPECT_EQ(closing.otherEvents, 0) << "a new view heard the old one's events at " << destroyAt;
        EXPECT_FALSE(Api().wkeIsDirty(view));
        for (wkeWebView other : closing.others)
            Api().wkeDestroyWebView(other);
    }
}

TEST_F(WkeView, RedirectsReachTheNavigationCallbackHopByHop)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring page = StandInPage("https", L"/web/index.html");
    const std::wstring once = StandInPage("https", L"/redirect-https/web/index.html");
    const std::wstring twice = StandInPage("https", L"/redirect-https/redirect-https/web/index.html");
    const std::wstring toFile = StandInPage("https", L"/redirect-file/web/index.html");
    const struct {
        std::wstring url;
        int allowed;            // navigations the host allows
        std::wstring navigations;
        const wchar_t* finish;
    } cases[] = {
        { twice, -1, L"navigate 5 " + twice + L"\nnavigate 5 " + once + L"\nnavigate 5 " + page + L"\n", L"finish 0" },
        { twice, 1, L"navigate 5 " + twice + L"\nnavigate 5 " + once + L"\n", L"finish 2" },
        { toFile, -1, L"navigate 5 " + toFile + L"\n", L"finish 1" },
    };
    for (const auto& c : cases) {
        const size_t from = m_events.size();
        const size_t logged = m_console.size();
        const int finished = m_nFinished;
        m_nNavigationsAllowed = c.allowed;
        Api().wkeLoadURLW(m_view, c.url.c_str());
        ASSERT_TRUE(WaitFinished(finished + 1)) << Narrow(c.url);
        m_nNavigationsAllowed = -1;
        std::wstring navigations;
        for (size_t i = from; i < m_events.size(); ++i)
            if (m_events[i].compare(0, 9, L"navigate ") == 0)
                navigations += m_events[i] + L"\n";
        EXPECT_EQ(navigations, c.navigations) << Narrow(Events(from));
        EXPECT_EQ(m_events.back(), c.finish) << Narrow(Events(from));
        if (c.url == toFile) {
            EXPECT_EQ(m_console.size(), logged + 1) << "the redirect to a file was not refused";
        }
    }
}

TEST_F(WkeView, OneViewsSlowAnswersLeaveAWorkerForOtherViews)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    // The first view's images never come: two of them would hold both workers.
    const std::wstring stall = StandInPage("https", L"/stall/web/");
    const std::wstring slow = L"<img src=\"" + stall + L"a.png\"><img src=\"" + stall + L"b.png\"><img src=\"" + stall
        + L"c.png\">";
    Api().wkeLoadHTMLW(m_view, slow.c_str());
    wkeWebView other = Api().wkeCreateWebView();
    static int s_otherFinished;
    s_otherFinished = 0;
    Api().wkeOnLoadingFinish(other, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) { ++s_otherFinished; },
        nullptr);
    const std::wstring page = StandInPage("https", L"/web/index.html");
    Api().wkeLoadURLW(other, page.c_str());
    EXPECT_TRUE(MessagePump::RunUntil([] { return s_otherFinished > 0; }, 15000))
        << "the other view waited for the first view's answers";
    EXPECT_EQ(m_nFinished, 0) << "the first view's images are still on their way";
    Api().wkeStopLoading(m_view);
    Api().wkeDestroyWebView(other);
}

TEST_F(WkeView, APageFromTheNetworkNeitherEmbedsNorOpensTheProgramsFiles)
{
    ASSERT_NE(StandInPort("https"), 0) << "the stand-in service is not running";
    const std::wstring folder = TestFiles::MakeScratchFolder(L"wke_policy");
    ASSERT_TRUE(WriteSolidImage(folder + L"red.png", L"image/png", 0xFFFF0000));
    TestFiles::WriteFile(folder + L"next.html", std::string("<title>next</title>"));
    const std::wstring html = L"<body style=\"margin:0\"><img src=\"" + FileUrl(folder + L"red.png")
        + L"\"><br><a href=\"" + FileUrl(folder + L"next.html") + L"\" style=\"font-size:40px\">GO GO GO</a></body>";
    std::wstring escaped;
    for (wchar_t ch : html) {
        wchar_t hex[8];
        swprintf(hex, 8, L"%%%02X", static_cast<unsigned>(ch));
        escaped += (ch < 0x80 && (std::iswalnum(ch))) ? std::wstring(1, ch) : std::wstring(hex);
    }
    const std::wstring url = StandInPage("https", L"/web/echo?html=" + escaped);
    Api().wkeLoadURLW(m_view, url.c_str());
    ASSERT_TRUE(WaitFinished(1));
    const std::vector<uint32_t> pixels = Picture();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u), 0) << "the program's image was embedded";
    // The link, below the image's place.
    const size_t from = m_events.size();
    const size_t logged = m_console.size();
    for (int y = 10; y < 80; y += 10) {
        Api().wkeFireMouseEvent(m_view, WM_LBUTTONDOWN, 30, y, MK_LBUTTON);
        Api().wkeFireMouseEvent(m_view, WM_LBUTTONUP, 30, y, 0);
    }
    ASSERT_TRUE(MessagePump::RunQueued());
    EXPECT_EQ(Events(from).find(L"navigate"), std::wstring::npos) << Narrow(Events(from));
    EXPECT_GT(m_console.size(), logged) << "the link to the program's file was not refused";
}

namespace {

// A page of Traditional Chinese paragraphs of about the given size in UTF-8, with its title.
std::wstring ChineseParagraphs(const std::wstring& title, size_t bytes)
{
    const std::wstring paragraph = L"<p>" + Repeat(L"\x884C\x60C5\x5831\x50F9\x6210\x4EA4\x91CF\x59D4\x8CB7\x59D4\x8CE3", 12)
        + L"</p>\n";
    return L"<title>" + title + L"</title><body>" + Repeat(paragraph, static_cast<int>(bytes / (paragraph.size() * 3)))
        + L"</body>";
}

// A window of this thread that records, in its test's events, each message posted to it.
class Sentinel {
public:
    explicit Sentinel(std::vector<std::wstring>& events) : m_events(events)
    {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    }
    ~Sentinel() { ::DestroyWindow(m_hWnd); }
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;

    // Posts the sentinel; the time it waited is kept when it comes.
    void Post()
    {
        m_posted = ::GetTickCount();
        ::PostMessageW(m_hWnd, WM_APP, 0, 0);
    }
    DWORD Waited() const { return m_waited; }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_APP)
            return ::DefWindowProcW(hWnd, message, wParam, lParam);
        Sentinel* self = reinterpret_cast<Sentinel*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        self->m_waited = ::GetTickCount() - self->m_posted;
        self->m_events.push_back(L"sentinel");
        return 0;
    }

    std::vector<std::wstring>& m_events;
    HWND m_hWnd { nullptr };
    DWORD m_posted { 0 };
    DWORD m_waited { 0 };
};

size_t IndexOf(const std::vector<std::wstring>& events, const std::wstring& event, size_t from = 0)
{
    for (size_t i = from; i < events.size(); ++i)
        if (events[i] == event)
            return i;
    return events.size();
}

bool HasDarkPixel(const std::vector<uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return (pixel & 0xFF) < 0x80; });
}

} // namespace

TEST_F(WkeView, ALargePageIsReadAndLaidOutAgainWhileTheWindowKeepsAnswering)
{
    const DWORD kAnswerMs = 5000;  // generous: the load hands its work on and returns at once
    Sentinel sentinel(m_events);
    const std::wstring page = ChineseParagraphs(L"big", 600 * 1024);

    // Posted before the load: handled before the page is shown, and soon.
    sentinel.Post();
    Api().wkeLoadHTMLW(m_view, page.c_str());
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_LT(IndexOf(m_events, L"sentinel"), IndexOf(m_events, L"title big")) << Narrow(Events());
    EXPECT_LE(sentinel.Waited(), kAnswerMs);
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_TRUE(HasDarkPixel(Picture())) << "the page's text was not drawn";

    // A resize lays the page out again the same way; the old picture stays meanwhile.
    const size_t from = m_events.size();
    sentinel.Post();
    Api().wkeResize(m_view, kWidth / 2, kHeight);
    std::vector<uint32_t> half(kWidth / 2 * kHeight, 0);
    Api().wkePaint2(m_view, half.data(), 0);
    EXPECT_TRUE(HasDarkPixel(half)) << "the picture went blank while the page is laid out";
    ASSERT_TRUE(MessagePump::RunUntil([&] { return IndexOf(m_events, L"paint", from) < m_events.size(); }, kWaitMs));
    EXPECT_LT(IndexOf(m_events, L"sentinel", from), IndexOf(m_events, L"paint", from)) << Narrow(Events(from));
    EXPECT_LE(sentinel.Waited(), kAnswerMs);
    EXPECT_TRUE(Api().wkeFireMouseWheelEvent(m_view, 10, 10, -WHEEL_DELTA, 0)) << "the page was not laid out again";
}

TEST_F(WkeView, ALargePageALoadOrDestructionHasOvertakenIsNeverShown)
{
    // The worker takes its pages in turn: once the last is shown, the earlier ones have come back.
    const std::wstring first = ChineseParagraphs(L"first", 400 * 1024);
    const std::wstring last = ChineseParagraphs(L"last", 400 * 1024);
    static int s_goneEvents;
    s_goneEvents = 0;
    wkeWebView gone = Api().wkeCreateWebView();
    ASSERT_NE(gone, nullptr);
    Api().wkeResize(gone, 100, 100);
    Api().wkeOnTitleChanged(gone, [](wkeWebView, void*, wkeString) { ++s_goneEvents; }, nullptr);
    Api().wkeOnPaintUpdated(gone, [](wkeWebView, void*, HDC, int, int, int, int) { ++s_goneEvents; }, nullptr);
    Api().wkeOnDocumentReady(gone, [](wkeWebView, void*, void*) { ++s_goneEvents; }, nullptr);
    Api().wkeOnLoadingFinish(gone, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) { ++s_goneEvents; },
        nullptr);
    Api().wkeLoadHTMLW(gone, first.c_str());
    Api().wkeDestroyWebView(gone);

    Api().wkeLoadHTMLW(m_view, first.c_str());
    Api().wkeLoadHTMLW(m_view, L"<title>small</title>");
    Api().wkeLoadHTMLW(m_view, last.c_str());
    ASSERT_TRUE(MessagePump::RunUntil([&] { return IndexOf(m_events, L"title last") < m_events.size(); }, kWaitMs));
    ASSERT_TRUE(WaitFinished(3));
    EXPECT_EQ(IndexOf(m_events, L"title first"), m_events.size()) << Narrow(Events());
    EXPECT_EQ(m_events.back(), L"finish 0");
    EXPECT_EQ(s_goneEvents, 0) << "a destroyed view showed its page";
}

TEST_F(WkeView, PaintingIntoABufferSmallerThanTheViewStopsAtItsEnd)
{
    Api().wkeLoadHTMLW(m_view, L"<body style=\"margin:0\"><div style=\"background:#0000ff;height:1000px\"></div></body>");
    ASSERT_TRUE(WaitFinished(1));
    // A buffer of a few rows, followed by memory that may not be written; the view's rows take
    // kWidth * 4 bytes each.
    SYSTEM_INFO system {};
    ::GetSystemInfo(&system);
    const size_t committed = system.dwPageSize * 2;
    BYTE* buffer = static_cast<BYTE*>(::VirtualAlloc(nullptr, committed * 8, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(::VirtualAlloc(buffer, committed, MEM_COMMIT, PAGE_READWRITE), nullptr);
    for (const int pitch : { 0, kWidth * 4 + 64 }) {
        std::memset(buffer, 0, committed);
        Api().wkePaint2(m_view, buffer, pitch);
        const size_t rowBytes = pitch ? pitch : kWidth * 4;
        const size_t lastRow = (committed - kWidth * 4) / rowBytes;
        const uint32_t* last = reinterpret_cast<const uint32_t*>(buffer + lastRow * rowBytes);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(buffer)[0], 0xFF0000FFu) << pitch;
        EXPECT_EQ(last[kWidth - 1], 0xFF0000FFu) << "the last row that fits was not painted, pitch " << pitch;
    }
    ::VirtualFree(buffer, 0, MEM_RELEASE);
}
