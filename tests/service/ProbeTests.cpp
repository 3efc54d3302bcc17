// The connection probe against the stand-in's peers: a quote server that only accepts, an
// "ai" server that echoes, one that never answers and one that echoes with a line feed.
#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <cstring>

#include "service/CProbeSocket.h"
#include "service/CTextCodec.h"
#include "service/CheckConnect.h"
#include "service/ConnectionProbe.h"
#include "service/QRN.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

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

// The results of the run that just ended, as a reader gets them.
checkconnect::_checkConnect Results()
{
    checkconnect::_checkConnect results;
    EXPECT_TRUE(CopyProbeResults(results)) << "an ended run has results";
    return results;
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
        { "nothing listens", StandIn::ClosedPort(), StandIn::ClosedPort(), 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.quotePort, 0);
        ASSERT_GT(c.aiPort, 0);
        SetServers(c.quotePort, c.aiPort);
        const ULONGLONG elapsed = RunProbe();
        const checkconnect::_checkConnect results = Results();
        EXPECT_EQ(c.quoteOk, results.quoteOk);
        EXPECT_EQ(c.aiOk, results.aiOk);
        EXPECT_EQ(0, results.tradeOk);
        EXPECT_STREQ(Bracketed(c.quotePort).GetString(), results.quoteText.GetString());
        EXPECT_STREQ(Bracketed(c.aiPort).GetString(), results.aiText.GetString());
        // Each worker's waits end 1000 ms after it started; the rest is thread start-up.
        EXPECT_LT(elapsed, 3000u) << "the workers ended by their own bounds";
    }
}

TEST(ConnectionProbe, EmptyServerListsLeaveTextsAndClearFlags)
{
    // A run against live peers leaves texts and set flags behind.
    SetServers(StandIn::Port("quote"), StandIn::Port("ai"));
    {
        QRN::CInfoLock lock;
        QRN::_trade_server trade;
        QRN::_ip_port address;
        address.ip = L"10.0.0.1";
        address.port = 443;
        trade.ip.Add(address);
        QRN::g_qrnInfo.tradeServers.Add(trade);
        QRN::g_qrnInfo.currentTrade = 0;
    }
    RunProbe();
    const checkconnect::_checkConnect before = Results();
    ASSERT_EQ(1, before.quoteOk);
    ASSERT_EQ(1, before.aiOk);
    ASSERT_FALSE(before.tradeText.IsEmpty());

    SetServers(0, 0);
    RunProbe();
    const checkconnect::_checkConnect after = Results();
    EXPECT_EQ(0, after.quoteOk);
    EXPECT_EQ(0, after.aiOk);
    EXPECT_STREQ(before.quoteText.GetString(), after.quoteText.GetString());
    EXPECT_STREQ(before.aiText.GetString(), after.aiText.GetString());
    EXPECT_STREQ(L"", after.tradeText.GetString()) << "no trade server: empty text";
}

DWORD WINAPI CopyWhileRunning(LPVOID pStop)
{
    // Copies as fast as it can while the probe publishes; the lock keeps every copy whole.
    checkconnect::_checkConnect results;
    while (*static_cast<volatile LONG*>(pStop) == 0)
        CopyProbeResults(results);
    return 0;
}

TEST(ConnectionProbe, RunStillGoingOnIsNotReadAndAReaderKeepsItsCopy)
{
    // An ended run against live peers: the copy a reader holds.
    SetServers(StandIn::Port("quote"), StandIn::Port("ai"));
    RunProbe();
    const checkconnect::_checkConnect held = Results();
    ASSERT_EQ(1, held.aiOk);

    // A run held at its start: it copies the service information block under the block's
    // lock, which this thread holds, so it is certainly still going on while we look. Its
    // "ai" server never answers, which holds it a second longer once it goes on.
    SetServers(StandIn::Port("silent"), StandIn::Port("silent"));
    volatile LONG nStop = 0;
    HANDLE hCopier = ::CreateThread(nullptr, 0, &CopyWhileRunning, const_cast<LONG*>(&nStop), 0, nullptr);
    ASSERT_NE(hCopier, nullptr);
    checkconnect::_checkConnect seen;
    seen.aiOk = 7;
    seen.aiText = L"(untouched)";
    bool bRefused = false;
    HANDLE hProbe = nullptr;
    {
        QRN::CInfoLock hold;
        hProbe = ::CreateThread(nullptr, 0, &ProbeThread, nullptr, 0, nullptr);
        ASSERT_NE(hProbe, nullptr);
        // Until the probe thread has begun its run, the last run's results are the ones read.
        for (int i = 0; i < 1000 && !bRefused; ++i) {
            checkconnect::_checkConnect scratch;
            bRefused = !CopyProbeResults(scratch);
            if (!bRefused)
                ::Sleep(5);
        }
        ASSERT_TRUE(bRefused) << "the probe never began its run";
        EXPECT_FALSE(CopyProbeResults(seen)) << "a running probe's results were read";
        EXPECT_EQ(7, seen.aiOk) << "a refused copy leaves the record as it was";
        EXPECT_STREQ(L"(untouched)", seen.aiText.GetString());
        EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(hProbe, 0)) << "the probe waits for the block";
    }

    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hProbe, 5000));
    ::CloseHandle(hProbe);
    ::InterlockedExchange(&nStop, 1);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hCopier, 5000));
    ::CloseHandle(hCopier);

    const checkconnect::_checkConnect ended = Results();
    EXPECT_EQ(0, ended.aiOk) << "the ended run is read";
    EXPECT_STREQ(Bracketed(StandIn::Port("silent")).GetString(), ended.aiText.GetString());
    EXPECT_EQ(1, held.aiOk) << "a copy taken before is the reader's own";
    EXPECT_STREQ(Bracketed(StandIn::Port("ai")).GetString(), held.aiText.GetString());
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
    const checkconnect::_checkConnect results = Results();
    EXPECT_STREQ(L"**.**.30.40:443", results.tradeText.GetString());
    EXPECT_STREQ(L"(https://api.******.**:****)", results.baseText.GetString());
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

namespace {

const char kHeldHost[] = "held.quote.test";
HANDLE g_hLookUpReleased = nullptr;

// The system's look-up, but one that never answers for the held host until released.
int WSAAPI HeldLookUp(const char* pszHost, const char* pszPort, const addrinfo* pHints, addrinfo** ppResult)
{
    if (pszHost && std::strcmp(pszHost, kHeldHost) == 0)
    {
        ::WaitForSingleObject(g_hLookUpReleased, 120000);
        return WSAHOST_NOT_FOUND;
    }
    return ::getaddrinfo(pszHost, pszPort, pHints, ppResult);
}

} // namespace

// A quote server whose name look-up never answers: the probe still ends within its
// workers' second, and what it hands over is this run's, not the last run's.
TEST(ConnectionProbe, NameLookUpThatNeverAnswersEndsWithTheWorkersDeadline)
{
    SetServers(StandIn::Port("quote"), StandIn::Port("ai"));
    RunProbe();
    ASSERT_EQ(1, Results().quoteOk) << "the last run reached its quote server";

    g_hLookUpReleased = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_hLookUpReleased, nullptr);
    CProbeSocket::SetNameLookUp(&HeldLookUp);
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.quoteServers[0].ip = CStringW(kHeldHost);
    }
    RunProbe();
    checkconnect::_checkConnect results;
    EXPECT_TRUE(CopyProbeResults(results)) << "the run has ended and is read";
    EXPECT_EQ(0, results.quoteOk) << "a look-up that never answered is no connection";
    CStringW expected;
    expected.Format(L"(****.*****.test:%d)", StandIn::Port("quote"));
    EXPECT_STREQ(expected.GetString(), results.quoteText.GetString());
    EXPECT_EQ(1, results.aiOk) << "the other workers went on";
    CProbeSocket::SetNameLookUp(nullptr);
    ::SetEvent(g_hLookUpReleased);
}
