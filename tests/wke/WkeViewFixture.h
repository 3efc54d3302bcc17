// The web-view library driven through its exported functions, loaded by name as the control
// loads it: one view whose every event is recorded, and the pages and pictures the tests make.
#pragma once

#include "MessagePump.h"
#include "TestFiles.h"
#include "TestImages.h"

#include "tools/wke/wke.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class PostedSentinel;

namespace WkeTest {

// How long a test waits for what it needs before it gives up: a large page read on the worker
// of the emulated 32-bit build, on a loaded machine, takes over half a minute.
constexpr DWORD kWaitMs = 120000;

// Every function of the library, each given to F.
#define WKE_FUNCTIONS(F) \
    F(wkeInitialize) F(wkeConfigure) F(wkeFinalize) F(wkeGetStringW) F(wkeCreateWebView) F(wkeDestroyWebView) \
    F(wkeSetTransparent) F(wkeSetHostWindow) F(wkeOnTitleChanged) F(wkeOnURLChanged) F(wkeOnNavigation) \
    F(wkeOnPaintUpdated) F(wkeOnConsoleMessage) F(wkeOnDocumentReady) F(wkeOnLoadingFinish) F(wkeLoadURLW) \
    F(wkeLoadHTMLW) F(wkeLoadFileW) F(wkeStopLoading) F(wkeReload) F(wkeCanGoBack) F(wkeGoBack) F(wkeCanGoForward) \
    F(wkeGoForward) F(wkeResize) F(wkeSetDirty) F(wkeIsDirty) F(wkePaint2) F(wkeFireMouseEvent) \
    F(wkeFireContextMenuEvent) F(wkeFireMouseWheelEvent) F(wkeFireKeyDownEvent) F(wkeFireKeyUpEvent) \
    F(wkeFireKeyPressEvent) F(wkeSetFocus) F(wkeKillFocus) F(wkeGetCaretRect)

// The library's functions by name; a missing one is null. path: the library's file, found the way
// LoadLibrary finds it.
struct WkeApi {
    HMODULE module { nullptr };
#define WKE_FUNCTION(name) decltype(&::name) name { nullptr };
    WKE_FUNCTIONS(WKE_FUNCTION)
#undef WKE_FUNCTION
    std::vector<std::string> missing;

    explicit WkeApi(const std::wstring& path = L"wke.dll")
    {
        module = ::LoadLibraryW(path.c_str());
        if (!module) {
            missing.push_back(std::string(path.begin(), path.end()));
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

// The library, loaded once for the program.
WkeApi& Api();

// The stand-in's port of this key in its ports file, 0 when it is not running.
int StandInPort(const char* key);
std::wstring StandInPage(const char* key, const std::wstring& path);

std::wstring FileUrl(const std::wstring& path);
std::wstring Repeat(const std::wstring& text, int n);

// Writes a solid 40 x 30 picture as PNG, JPEG (through the encoders of GDI+) or GIF.
bool WriteSolidImage(const std::wstring& path, const wchar_t* mimeType, Gdiplus::ARGB argb);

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

    // Loads the page (of that title) behind a message posted just before it.
    void LoadBehindSentinel(PostedSentinel& sentinel, const std::wstring& page, const std::wstring& title);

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

} // namespace WkeTest
