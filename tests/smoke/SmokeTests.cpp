// The platform the client stands on, checked end to end under this machine's Windows layer.
#include "platform/Win32.h"

#include <gdiplus.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "LoopbackTlsServer.h"
#include "TestCertificates.h"

namespace {

class GdiplusSession
{
public:
    // Ok stays false when startup fails, and only a successful startup is shut down.
    GdiplusSession() { Gdiplus::GdiplusStartupInput input; m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok; }
    ~GdiplusSession() { if (m_ok) Gdiplus::GdiplusShutdown(m_token); }
    bool Ok() const { return m_ok; }
private:
    ULONG_PTR m_token { 0 };
    bool m_ok { false };
};

// GetTempFileNameW with unique 0 creates an empty file with a new name, so the returned path
// already exists and the caller must delete it.
std::wstring TempFilePath(const wchar_t* prefix)
{
    wchar_t folder[MAX_PATH] {};
    wchar_t file[MAX_PATH] {};
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, prefix, 0, file);
    return file;
}

bool WriteText(const std::wstring& path, const std::string& text)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    fclose(f);
    return ok;
}

// Returning the full size * count keeps the transfer going; libcurl treats a smaller return as an
// error.
size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Trusts only the PEM bundle at caBundle and requires the host to match the certificate. The
// bundle path is converted to the ANSI code page for CURLOPT_CAINFO. body grows by whatever
// arrives, and error, if given, receives the text of libcurl's error buffer.
CURLcode FetchOnce(const std::string& url, const std::wstring& caBundle, std::string& body,
    std::string* error = nullptr)
{
    char errorText[CURL_ERROR_SIZE] {};
    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    char caPath[MAX_PATH] {};
    ::WideCharToMultiByte(CP_ACP, 0, caBundle.c_str(), -1, caPath, MAX_PATH, nullptr, nullptr);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caPath);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    if (error)
        *error = errorText;
    curl_easy_cleanup(curl);
    return rc;
}

class WinsockSession
{
public:
    WinsockSession() { WSADATA data; ::WSAStartup(MAKEWORD(2, 2), &data); }
    ~WinsockSession() { ::WSACleanup(); }
};

} // namespace

TEST(Gdiplus, DrawsTraditionalChineseTextIntoMemoryBitmap)
{
    GdiplusSession session;
    ASSERT_TRUE(session.Ok());

    // The skins name this family; the test prefix maps it onto an installed CJK font.
    Gdiplus::FontFamily family(L"微軟正黑體");
    ASSERT_EQ(Gdiplus::Ok, family.GetLastStatus()) << "font family not mapped in the Wine prefix";

    Gdiplus::Bitmap bitmap(160, 40, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::Font font(&family, 18, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
        ASSERT_EQ(Gdiplus::Ok, graphics.DrawString(L"訊息通知", -1, &font, Gdiplus::PointF(2, 2), &brush));
    }

    // Counts pixels whose red channel is below 128 among the 160 by 40, 6400 in all, that were
    // cleared to white, so only drawn glyphs add to the count.
    int inked = 0;
    for (UINT y = 0; y < bitmap.GetHeight(); ++y) {
        for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, y, &c);
            if (c.GetR() < 128)
                ++inked;
        }
    }
    // Four ideographs of 18 pixels leave far more than a few stray dark pixels.
    EXPECT_GT(inked, 100) << "no text was drawn";
}

// Shared by the test thread and the timer callback; count and tickThread are atomic because the
// callback writes them from another thread.
struct Ticks
{
    std::atomic<int> count { 0 };
    DWORD callerThread { 0 };
    std::atomic<DWORD> tickThread { 0 };
    HANDLE done { nullptr };
};

void CALLBACK OnTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* t = reinterpret_cast<Ticks*>(user);
    t->tickThread = ::GetCurrentThreadId();
    // Only the fifth tick sets the event; later ticks, until the timer is killed, only raise
    // count.
    if (++t->count == 5)
        ::SetEvent(t->done);
}

TEST(MultimediaTimer, PeriodicTimerTicksOnItsOwnThread)
{
    Ticks ticks;
    ticks.callerThread = ::GetCurrentThreadId();
    // Manual reset keeps the event signalled once set, so the wait cannot miss it.
    ticks.done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ::timeBeginPeriod(1);
    // A 10 ms period means five ticks take about 50 ms, far inside the 5000 ms wait.
    const MMRESULT id = ::timeSetEvent(10, 1, OnTick, reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(0u, id);
    // Whatever the wait returns, the timer is killed and the 1 ms resolution released before the
    // event it sets is closed.
    const DWORD wait = ::WaitForSingleObject(ticks.done, 5000);
    ::timeKillEvent(id);
    ::timeEndPeriod(1);
    ::CloseHandle(ticks.done);

    EXPECT_EQ(WAIT_OBJECT_0, wait) << "only " << ticks.count << " ticks in 5 seconds";
    EXPECT_NE(ticks.callerThread, ticks.tickThread.load());
}

TEST(Curl, FetchesOverHttpsVerifiedAgainstPrivateCaBundle)
{
    WinsockSession winsock;
    ASSERT_EQ(CURLE_OK, curl_global_init(CURL_GLOBAL_DEFAULT));
    // Two separate authorities: the server presents a certificate signed by trusted, and
    // stranger's CA is the one that must be refused.
    TestCertificates trusted;
    TestCertificates stranger;
    ASSERT_TRUE(trusted.IsValid());
    ASSERT_TRUE(stranger.IsValid());

    LoopbackTlsServer server(trusted.ServerCertPem(), trusted.ServerKeyPem(), "{\"code\":\"00000\"}");
    ASSERT_TRUE(server.IsListening());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/v3/getInfo";

    const std::wstring goodBundle = TempFilePath(L"cab");
    const std::wstring otherBundle = TempFilePath(L"cab");
    ASSERT_TRUE(WriteText(goodBundle, trusted.CaCertPem()));
    ASSERT_TRUE(WriteText(otherBundle, stranger.CaCertPem()));

    std::string body;
    EXPECT_EQ(CURLE_OK, FetchOnce(url, goodBundle, body));
    EXPECT_EQ("{\"code\":\"00000\"}", body);

    std::string refused;
    std::string error;
    // With only the stranger CA in the bundle, the handshake must fail verification and no body
    // may reach the write callback.
    EXPECT_EQ(CURLE_PEER_FAILED_VERIFICATION, FetchOnce(url, otherBundle, refused, &error))
        << "a certificate from an unknown CA was not refused as such: " << error;
    EXPECT_TRUE(refused.empty());

    ::DeleteFileW(goodBundle.c_str());
    ::DeleteFileW(otherBundle.c_str());
    curl_global_cleanup();
}

TEST(ModuleExports, DecoratedNameFromDefinitionFileIsFoundExactly)
{
    HMODULE module = ::LoadLibraryW(L"smoke_decorated.dll");
    ASSERT_NE(nullptr, module);
    using Fn = int (*)(int);
    auto fn = reinterpret_cast<Fn>(::GetProcAddress(module, "?ZeloDlg_Smoke@@YAHH@Z"));
    ASSERT_NE(nullptr, fn) << "decorated export not found";
    // 41 is what value * 2 + 1 gives for 20.
    EXPECT_EQ(41, fn(20));
    // The plain name must not resolve, so only the decorated name is exported.
    EXPECT_EQ(nullptr, ::GetProcAddress(module, "ZeloDlg_Smoke"));
    ::FreeLibrary(module);
}
