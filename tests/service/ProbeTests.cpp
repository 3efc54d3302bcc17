// The connection probe against the stand-in's peers: a quote server that only accepts, an
// "ai" server that echoes, one that never answers and one that echoes with a line feed.
#include "platform/Win32.h"

#include <gtest/gtest.h>

#include "service/CTextCodec.h"
#include "service/CheckConnect.h"
#include "service/ConnectionProbe.h"
#include "service/QRN.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// A loopback port that nothing listens on: a listener bound and closed again.
int ClosedPort()
{
    static const int port = [] {
        WSADATA data {};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int size = sizeof(address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::closesocket(s);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

void SetServers(int nQuotePort, int nAiPort)
{
    QRN::CInfoLock lock;
    QRN::_QRN& info = QRN::g_qrnInfo;
    info.quoteServers.RemoveAll();
    info.ai.RemoveAll();
    info.tradeServers.RemoveAll();
    info.tf.RemoveAll();
    if (nQuotePort > 0)
    {
        QRN::_quote_server quote;
        quote.ip = L"127.0.0.1";
        quote.port = nQuotePort;
        info.quoteServers.Add(quote);
    }
    if (nAiPort > 0)
    {
        QRN::_ip_port ai;
        ai.ip = L"127.0.0.1";
        ai.port = nAiPort;
        info.ai.Add(ai);
    }
}

DWORD WINAPI ProbeThread(LPVOID)
{
    return RunConnectionProbe(nullptr);
}

// Runs the probe on a thread of its own as the application does; its time in ms.
ULONGLONG RunProbe()
{
    const ULONGLONG start = ::GetTickCount64();
    HANDLE hThread = ::CreateThread(nullptr, 0, &ProbeThread, nullptr, 0, nullptr);
    EXPECT_NE(hThread, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 5000)) << "the probe ends within the application's wait";
    ::CloseHandle(hThread);
    return ::GetTickCount64() - start;
}

CStringW Bracketed(int nPort)
{
    CStringW text;
    text.Format(L"(***.*.0.1:%d)", nPort);
    return text;
}

} // namespace

TEST(ConnectionProbe, ResultsAgainstLiveSilentWrongAndClosedPeers)
{
    const struct
    {
        const char* what;
        int quotePort;
        int aiPort;
        int quoteOk;
        int aiOk;
    } cases[] = {
        { "live peers", StandIn::Port("quote"), StandIn::Port("ai"), 1, 1 },
        { "echo with a line feed", StandIn::Port("quote"), StandIn::Port("wrongecho"), 1, 0 },
        { "silent ai server", StandIn::Port("silent"), StandIn::Port("silent"), 1, 0 },
        { "nothing listens", ClosedPort(), ClosedPort(), 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.quotePort, 0);
        ASSERT_GT(c.aiPort, 0);
        SetServers(c.quotePort, c.aiPort);
        g_checkConnect.quoteOk = g_checkConnect.aiOk = 7;
        const ULONGLONG elapsed = RunProbe();
        EXPECT_EQ(c.quoteOk, g_checkConnect.quoteOk);
        EXPECT_EQ(c.aiOk, g_checkConnect.aiOk);
        EXPECT_EQ(0, g_checkConnect.tradeOk);
        EXPECT_STREQ(Bracketed(c.quotePort).GetString(), g_checkConnect.quoteText.GetString());
        EXPECT_STREQ(Bracketed(c.aiPort).GetString(), g_checkConnect.aiText.GetString());
        // Each worker's waits end 1000 ms after it started; the rest is thread start-up.
        EXPECT_LT(elapsed, 3000u) << "the workers ended by their own bounds";
    }
}

TEST(ConnectionProbe, EmptyServerListsLeaveTextsAndClearFlags)
{
    SetServers(0, 0);
    g_checkConnect.quoteText = L"(kept)";
    g_checkConnect.aiText = L"(kept too)";
    g_checkConnect.tradeText = L"old";
    g_checkConnect.quoteOk = g_checkConnect.aiOk = g_checkConnect.tradeOk = 1;
    RunProbe();
    EXPECT_EQ(0, g_checkConnect.quoteOk);
    EXPECT_EQ(0, g_checkConnect.aiOk);
    EXPECT_STREQ(L"(kept)", g_checkConnect.quoteText.GetString());
    EXPECT_STREQ(L"(kept too)", g_checkConnect.aiText.GetString());
    EXPECT_STREQ(L"", g_checkConnect.tradeText.GetString()) << "no trade server: empty text";
}

TEST(ConnectionProbe, TradeAndBaseTextsAreMasked)
{
    SetServers(0, 0);
    {
        QRN::CInfoLock lock;
        QRN::_QRN& info = QRN::g_qrnInfo;
        for (const wchar_t* host : { L"10.0.0.1", L"10.20.30.40" })
        {
            QRN::_trade_server trade;
            QRN::_ip_port address;
            address.ip = host;
            address.port = 443;
            trade.ip.Add(address);
            info.tradeServers.Add(trade);
        }
        info.currentTrade = 1;
        info.tf.Add(L"https://a.example");
        info.tf.Add(L"https://api.ostrel.com.tw:8443");
        info.currentBase = 1;
    }
    RunProbe();
    EXPECT_STREQ(L"**.**.30.40:443", g_checkConnect.tradeText.GetString());
    EXPECT_STREQ(L"(https://api.******.**:****)", g_checkConnect.baseText.GetString());
}

TEST(ConnectionProbe, MaskingOfAddressesAndBases)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* masked;
    } addresses[] = {
        { L"10.1.2.3:6000", L"**.*.2.3:6000" },
        { L"10.20.30.40:443", L"**.**.30.40:443" },
        { L"quote.example.com:80", L"*****.*******.com:80" },
        { L"localhost:80", L"************" },
        { L"", L"" },
    };
    for (const auto& c : addresses)
        EXPECT_STREQ(c.masked, MaskHostPort(c.text).GetString()) << CTextCodec::ToUtf8(c.text);

    const struct
    {
        const wchar_t* base;
        const wchar_t* shown;
    } bases[] = {
        { L"https://127.0.0.1:8443", L"https://127.0.0.1:8443" },
        { L"https://zelo.ostrel.com.tw", L"https://zelo.******.**:****" },
        { L"ostrel.com", L"ostrel.com" },
        { L"xostrel", L"x******.**:****" },
    };
    for (const auto& c : bases)
        EXPECT_STREQ(c.shown, HideServiceBase(c.base).GetString()) << CTextCodec::ToUtf8(c.base);
}
