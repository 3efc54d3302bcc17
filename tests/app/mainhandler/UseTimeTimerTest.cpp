// The main window's named timers: the usage-time check reports the period once it has
// passed 15:00 (also when the tick at 15:00 was missed), the resend timer sends a stored
// report at most three times, a period is reported exactly once, the quote module's
// timers reach it, and the layout timers fire once. The timers tick on the user-interface
// thread; the usage-time requests run on the task thread and their answers come back.
#include "MainHandlerTestKit.h"
#include "app/CUseTime.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"
#include "tests/service/ServiceTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace MainHandlerTestKit;

namespace {

SYSTEMTIME g_now {};
std::vector<std::wstring> g_posts;
std::vector<DWORD> g_postThreads;
// The periods (start, end) that the service accepted.
std::vector<std::pair<std::wstring, std::wstring>> g_accepted;
BOOL g_bPostSucceeds = TRUE;

void FakeLocalTime(SYSTEMTIME* pTime)
{
    *pTime = g_now;
}

std::wstring JsonText(const std::wstring& strBody, const wchar_t* pszKey)
{
    const std::wstring strKey = std::wstring(L"\"") + pszKey + L"\":\"";
    const size_t nAt = strBody.find(strKey);
    if (nAt == std::wstring::npos)
        return std::wstring();
    const size_t nStart = nAt + strKey.size();
    return strBody.substr(nStart, strBody.find(L'"', nStart) - nStart);
}

// As the service client does: a record carries its period; a failed one waits as
// PostJson, a good one clears it.
BOOL FakePost(CStringW strLogin, CStringW strEnd, CStringW strPending)
{
    g_posts.push_back(std::wstring(strLogin) + L"|" + std::wstring(strEnd) + L"|" + std::wstring(strPending));
    g_postThreads.push_back(::GetCurrentThreadId());
    const std::wstring strBody = strPending.IsEmpty()
        ? L"{\"sdt\":\"" + std::wstring(strLogin) + L"\",\"edt\":\"" + std::wstring(strEnd) + L"\"}"
        : std::wstring(strPending);
    if (g_bPostSucceeds)
        g_accepted.emplace_back(JsonText(strBody, L"sdt"), JsonText(strBody, L"edt"));
    UpdateNote::SetUseTimeValue(L"PostJson", g_bPostSucceeds ? CStringW() : CStringW(strBody.c_str()));
    return g_bPostSucceeds;
}

void SetNow(WORD wDay, WORD wHour, WORD wMinute)
{
    g_now = SYSTEMTIME {};
    g_now.wYear = 2026;
    g_now.wMonth = 12;
    g_now.wDay = wDay;
    g_now.wHour = wHour;
    g_now.wMinute = wMinute;
}

class UseTimeTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_posts.clear();
        g_postThreads.clear();
        g_accepted.clear();
        g_bPostSucceeds = TRUE;
        m_useTime.SetClock(FakeLocalTime);
        m_useTime.SetPoster(FakePost);
        Restart(L"", L"");
    }
    // A new main window over the stored usage-time values.
    void Restart(const wchar_t* pszLogin, const wchar_t* pszPending)
    {
        StartProgram();
        const std::wstring strFolder = ProgramFolder();
        g_strProgramFolder = strFolder.substr(0, strFolder.size() - 1).c_str();
        ::CreateDirectoryW((strFolder + L"USER").c_str(), nullptr);
        ::CreateDirectoryW((strFolder + L"USER\\UPDATE").c_str(), nullptr);
        Stored(pszLogin, L"", pszPending);
        m_pMain = OpenMainWindow(&m_useTime);
        ASSERT_NE(m_pMain, nullptr);
        m_pHandler = m_pMain->m_pTestHandler;
    }
    void TearDown() override { StopProgram(); }

    void Stored(const wchar_t* pszLogin, const wchar_t* pszEnd, const wchar_t* pszPending = L"")
    {
        UpdateNote::SetUseTimeValue(L"LoginTime", pszLogin);
        UpdateNote::SetUseTimeValue(L"EndTime", pszEnd);
        UpdateNote::SetUseTimeValue(L"PostJson", pszPending);
    }
    // A tick, and the answer of the request it started, back on this thread.
    void Tick(const wchar_t* pszTimer)
    {
        m_pHandler->OnTimer(0, pszTimer);
        EXPECT_TRUE(PumpUntil([this] { return !m_useTime.IsRequestUnderWay(); }, 30000))
            << "the usage-time request's answer came back";
    }
    std::wstring Value(const wchar_t* pszKey) { return std::wstring(UpdateNote::GetUseTimeValue(pszKey)); }

    CUseTime m_useTime;
    TestMainDlg* m_pMain { nullptr };
    CZeloMainHandler* m_pHandler { nullptr };
};

} // namespace

TEST_F(UseTimeTimerTest, CheckTickRefreshesTheEndTimeAndReportsThePeriodOnceAfterFifteenOClock)
{
    struct Step
    {
        WORD wDay, wHour, wMinute;
        size_t nPosts;              // posts so far
        const wchar_t* pszLogin;    // LoginTime after the tick
        const wchar_t* pszEnd;      // EndTime after the tick
    };
    struct Case
    {
        const char* pszWhat;
        const wchar_t* pszLogin;    // stored before the first tick
        std::vector<Step> ticks;
        const wchar_t* pszFirstPost;
    };
    const Case cases[] = {
        { "14:30 changes nothing", L"2026-12-11 09:00:00",
            { { 11, 14, 30, 0, L"2026-12-11 09:00:00", L"" } }, nullptr },
        { "the hour's tick only refreshes the end time", L"2026-12-11 09:00:00",
            { { 11, 14, 0, 0, L"2026-12-11 09:00:00", L"2026-12-11 14:00:00" } }, nullptr },
        { "15:00 reports and starts a new period", L"2026-12-11 09:00:00",
            { { 11, 15, 0, 1, L"2026-12-11 15:00:00", L"2026-12-11 15:00:00" },
                { 11, 15, 1, 1, L"2026-12-11 15:00:00", L"2026-12-11 15:00:00" },
                { 11, 16, 0, 1, L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } },
            L"2026-12-11 09:00:00|2026-12-11 15:00:00|" },
        { "15:23 with no login time stored starts one", L"",
            { { 11, 15, 23, 0, L"2026-12-11 15:23:00", L"2026-12-11 15:23:00" } }, nullptr },
        { "a missed 15:00 tick is reported late, once", L"2026-12-11 09:00:00",
            { { 11, 15, 7, 1, L"2026-12-11 15:07:00", L"2026-12-11 15:07:00" },
                { 11, 15, 8, 1, L"2026-12-11 15:07:00", L"2026-12-11 15:07:00" } },
            L"2026-12-11 09:00:00|2026-12-11 15:07:00|" },
        { "a period that slept over 15:00 is reported the next morning", L"2026-12-10 11:00:00",
            { { 11, 9, 12, 1, L"2026-12-11 09:12:00", L"2026-12-11 09:12:00" },
                { 11, 10, 0, 1, L"2026-12-11 09:12:00", L"2026-12-11 10:00:00" } },
            L"2026-12-10 11:00:00|2026-12-11 09:12:00|" },
        { "a new month's 15:00 boundary lies in the month before", L"2026-11-30 10:00:00",
            { { 1, 9, 30, 1, L"2026-12-01 09:30:00", L"2026-12-01 09:30:00" } },
            L"2026-11-30 10:00:00|2026-12-01 09:30:00|" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        g_posts.clear();
        Restart(c.pszLogin, L"");
        for (const Step& tick : c.ticks) {
            SCOPED_TRACE(testing::Message() << tick.wHour << ":" << tick.wMinute);
            SetNow(tick.wDay, tick.wHour, tick.wMinute);
            Tick(L"WM_TIMER_CHECK_TIME");
            EXPECT_EQ(g_posts.size(), tick.nPosts);
            EXPECT_EQ(Value(L"LoginTime"), tick.pszLogin);
            EXPECT_EQ(Value(L"EndTime"), tick.pszEnd);
        }
        if (c.pszFirstPost && !g_posts.empty()) {
            EXPECT_EQ(g_posts[0], c.pszFirstPost);
        }
    }
}

TEST_F(UseTimeTimerTest, StoredReportIsResentThreeTimesAndAgainAfterAFailedReport)
{
    Restart(L"2026-12-11 09:00:00", L"{\"stored\":1}");
    g_bPostSucceeds = FALSE;
    for (int i = 0; i < 5; ++i)
        Tick(L"WM_TIMER_RESEND_USE_TIME");
    ASSERT_EQ(g_posts.size(), 3u) << "the fourth and later ticks send nothing";
    for (const std::wstring& strPost : g_posts)
        EXPECT_EQ(strPost, L"||{\"stored\":1}");

    // The 15:00 report fails: its body waits, the count starts again, and the period is
    // not reported a second time by the next tick.
    SetNow(11, 15, 0);
    Tick(L"WM_TIMER_CHECK_TIME");
    ASSERT_EQ(g_posts.size(), 4u);
    EXPECT_EQ(g_posts[3], L"2026-12-11 09:00:00|2026-12-11 15:00:00|");
    EXPECT_EQ(m_pHandler->GetResendCount(), 0);
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 09:00:00") << "a failed report keeps the period's start";
    SetNow(11, 15, 1);
    Tick(L"WM_TIMER_CHECK_TIME");
    EXPECT_EQ(g_posts.size(), 4u);

    g_bPostSucceeds = TRUE;
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    ASSERT_EQ(g_posts.size(), 5u);
    EXPECT_EQ(g_posts[4], L"||{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11 15:00:00\"}");
    EXPECT_EQ(Value(L"PostJson"), L"") << "a good resend clears the stored report";
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 15:00:00") << "the resent period is not reported again";
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    EXPECT_EQ(g_posts.size(), 5u) << "nothing stored, nothing sent";
}

TEST_F(UseTimeTimerTest, PeriodIsReportedExactlyOnceWhenAFailedReportIsResent)
{
    // From a login at 09:00, the 15:00 report fails; what follows must report every
    // minute of the day once: no accepted period may overlap another.
    struct Case
    {
        const char* pszWhat;
        int nFailedResends;       // resend ticks that fail before one that succeeds
        bool bResendSucceeds;
        bool bNextDayReport;      // the next day's 15:00 report before the end of the run
        std::vector<std::pair<std::wstring, std::wstring>> accepted;
    };
    const Case cases[] = {
        { "a good resend, then the end of the run", 0, true, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } } },
        { "a good resend after a failed one, then the end of the run", 1, true, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } } },
        { "a good resend, then the next day's 15:00 report", 0, true, true,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-12 15:00:00" },
                { L"2026-12-12 15:00:00", L"2026-12-12 16:00:00" } } },
        { "no resend gets through: the end of the run reports the whole day", 3, false, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 16:00:00" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Restart(L"2026-12-11 09:00:00", L"");
        g_accepted.clear();
        g_bPostSucceeds = FALSE;
        SetNow(11, 15, 0);
        Tick(L"WM_TIMER_CHECK_TIME");
        for (int i = 0; i < c.nFailedResends; ++i)
            Tick(L"WM_TIMER_RESEND_USE_TIME");
        if (c.bResendSucceeds) {
            g_bPostSucceeds = TRUE;
            Tick(L"WM_TIMER_RESEND_USE_TIME");
        }
        g_bPostSucceeds = TRUE;
        if (c.bNextDayReport) {
            SetNow(12, 15, 0);
            Tick(L"WM_TIMER_CHECK_TIME");
            SetNow(12, 16, 0);
        } else {
            SetNow(11, 16, 0);
        }
        m_useTime.EndUseTime();
        EXPECT_EQ(g_accepted, c.accepted);
        EXPECT_EQ(Value(L"PostJson"), L"");
        EXPECT_EQ(Value(L"LoginTime"), L"") << "the end of the run closed the period";
    }
}

TEST_F(UseTimeTimerTest, AcceptedResendMovesTheLoginTimeOnlyPastItsOwnPeriod)
{
    // This run's period starts at 09:00 on the 11th; a stored record is resent and accepted.
    const struct
    {
        const char* pszWhat;
        const wchar_t* pszPending;
        const wchar_t* pszLogin;    // LoginTime afterwards
    } cases[] = {
        { "a record of this run's period", L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11 11:30:00\"}",
            L"2026-12-11 11:30:00" },
        { "its end in the crash path's form", L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11-11:30:00\"}",
            L"2026-12-11 11:30:00" },
        { "a record of an earlier run", L"{\"sdt\":\"2026-12-10 09:00:00\",\"edt\":\"2026-12-10-11:30:00\"}",
            L"2026-12-11 09:00:00" },
        { "a record without its period", L"{\"stored\":1}", L"2026-12-11 09:00:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Restart(L"2026-12-11 09:00:00", c.pszPending);
        Tick(L"WM_TIMER_RESEND_USE_TIME");
        EXPECT_EQ(Value(L"PostJson"), L"");
        EXPECT_EQ(Value(L"LoginTime"), c.pszLogin);
    }
}

TEST_F(UseTimeTimerTest, NamedTimersReachTheirWorkAndLayoutTimersFireOnce)
{
    Restart(L"", L"{\"stored\":1}");
    g_bPostSucceeds = FALSE;
    DuiSystem* pSystem = DuiSystem::Instance();
    ClearModuleCalls();
    ASSERT_NE(pSystem->SetMainTimer(20, L"WM_TIMER_RESEND_USE_TIME", 1), 0u);
    ASSERT_NE(pSystem->SetMainTimer(20, L"WM_TIMER_SEC", 1), 0u);
    ASSERT_NE(pSystem->SetMainTimer(25, L"WM_TIMER_GET_LAST_NEWS", 1), 0u);
    ASSERT_NE(pSystem->SetMainTimer(5, L"SHOW_ORDER_LAYOUT", 1), 0u);
    ASSERT_NE(pSystem->SetMainTimer(5, L"RESTORE_FULL_LAYOUT", 1), 0u);
    // Until each timer has done its part: the posts, the module's two timers, the two layouts.
    PumpUntil([this] {
        const std::wstring strCalls = ModuleCalls();
        std::vector<UINT> posted;
        for (const auto& message : m_pMain->m_posted)
            posted.push_back(message.uMessage);
        return g_posts.size() >= 3 && !m_useTime.IsRequestUnderWay() && strCalls.find(L"timer:1148;") != std::wstring::npos
            && strCalls.find(L"timer:1198;") != std::wstring::npos
            && std::count(posted.begin(), posted.end(), 0x4ECu) >= 1 && std::count(posted.begin(), posted.end(), 0x4F7u) >= 1;
    }, 5000);
    DialogTestKit::PumpQueued();
    pSystem->KillMainTimerByName(L"WM_TIMER_RESEND_USE_TIME");
    pSystem->KillMainTimerByName(L"WM_TIMER_SEC");
    pSystem->KillMainTimerByName(L"WM_TIMER_GET_LAST_NEWS");

    EXPECT_EQ(g_posts.size(), 3u);
    // The requests are not the user-interface thread's: a slow service must not hold it.
    for (DWORD dwThread : g_postThreads)
        EXPECT_NE(dwThread, ::GetCurrentThreadId()) << "a usage-time post ran on the user-interface thread";
    const std::wstring strCalls = ModuleCalls();
    EXPECT_NE(strCalls.find(L"timer:1148;"), std::wstring::npos);
    EXPECT_NE(strCalls.find(L"timer:1198;"), std::wstring::npos);
    std::vector<UINT> posted;
    for (const auto& message : m_pMain->m_posted)
        posted.push_back(message.uMessage);
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<UINT> { 0x4EC, 0x4F7 })) << "each layout timer posts once and is killed";
}

namespace {

struct StallWatch
{
    std::string tag;
    HWND hMain { nullptr };
    bool bRequestSeen { false };
    bool bAnswered { false };
    volatile LONG nDone { 0 };
};

// Waits until the stand-in holds the report, then asks the main window for an answer.
DWORD WINAPI WatchStall(LPVOID pParam)
{
    StallWatch& watch = *static_cast<StallWatch*>(pParam);
    for (int i = 0; i < 600 && !watch.bRequestSeen; ++i) {
        watch.bRequestSeen = !StandIn::Records(watch.tag).empty();
        if (!watch.bRequestSeen)
            ::Sleep(50);
    }
    DWORD_PTR nResult = 0;
    watch.bAnswered = watch.bRequestSeen
        && ::SendMessageTimeoutW(watch.hMain, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &nResult) != 0;
    ::InterlockedExchange(&watch.nDone, 1);
    return 0;
}

} // namespace

TEST_F(UseTimeTimerTest, MainWindowAnswersWhileTheServiceStallsAndTheAnswerIsAppliedAfter)
{
    // The service takes the 15:00 report and then says nothing: the request ends by its
    // own bound. Meanwhile the main window answers; afterwards the failure is applied.
    StallWatch watch;
    watch.tag = StandIn::UniqueTag("usetime-stall");
    m_useTime.SetPoster(PostUseTimeLog);
    Restart(L"2026-12-11 09:00:00", L"");
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.tf.RemoveAll();
        QRN::g_qrnInfo.tf.Add(StandIn::Base(watch.tag + "/stall"));
        QRN::g_qrnInfo.currentBase = 0;
    }
    // The stand-in's CA, which the test programs trust, beside this program in its own folder.
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"..\\curl-ca-bundle.crt").c_str(),
        (ProgramFolder() + L"curl-ca-bundle.crt").c_str(), FALSE));
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    ASSERT_EQ(m_pHandler->GetResendCount(), 2);

    watch.hMain = m_pMain->GetSafeHwnd();
    HANDLE hWatch = ::CreateThread(nullptr, 0, &WatchStall, &watch, 0, nullptr);
    ASSERT_NE(hWatch, nullptr);
    SetNow(11, 15, 0);
    m_pHandler->OnTimer(0, L"WM_TIMER_CHECK_TIME");
    EXPECT_TRUE(PumpUntil([&watch] { return watch.nDone != 0; }, 60000));
    ::WaitForSingleObject(hWatch, 60000);
    ::CloseHandle(hWatch);
    EXPECT_TRUE(watch.bRequestSeen) << "the report reached the stand-in";
    EXPECT_TRUE(watch.bAnswered) << "the main window did not answer while the service stalled";

    EXPECT_TRUE(PumpUntil([this] { return !m_useTime.IsRequestUnderWay(); }, 60000))
        << "the stalled request ended by its bound";
    EXPECT_EQ(m_pHandler->GetResendCount(), 0) << "the failed report was applied: the resends start again";
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 09:00:00");
    EXPECT_EQ(UseTimeRecordEnd(UpdateNote::GetUseTimeValue(L"PostJson")), CStringW(L"2026-12-11 15:00:00"))
        << "the report waits for a resend";
}

// A run that crashed left its period (LoginTime, and EndTime in the crash path's form) while
// an older record still waits. The service refuses both at the next start: both wait, the
// older one where earlier builds look for it. At the start after that the service takes
// them: each period reaches it once, oldest first, and nothing waits any more.
TEST_F(UseTimeTimerTest, CrashedPeriodAndAWaitingRecordBothWaitUntilEachIsTakenOnce)
{
    const std::wstring strOlder = L"{\"sdt\":\"2026-12-10 09:00:00\",\"edt\":\"2026-12-10 15:00:00\"}";
    m_useTime.SetPoster(PostUseTimeLog);
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"..\\curl-ca-bundle.crt").c_str(),
        (ProgramFolder() + L"curl-ca-bundle.crt").c_str(), FALSE));
    const auto useBase = [](const std::string& strPrefix) {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.tf.RemoveAll();
        QRN::g_qrnInfo.tf.Add(StandIn::Base(strPrefix));
        QRN::g_qrnInfo.currentBase = 0;
    };
    const auto periodOf = [](const std::string& strBody) {
        const std::wstring strWide(strBody.begin(), strBody.end());
        return JsonText(strWide, L"sdt") + L".." + std::wstring(CUseTime::NormalTime(JsonText(strWide, L"edt").c_str()));
    };
    const std::vector<std::wstring> periods = { L"2026-12-10 09:00:00..2026-12-10 15:00:00",
        L"2026-12-11 09:00:00..2026-12-11 10:15:00" };
    Stored(L"2026-12-11 09:00:00", L"2026-12-11-10:15:00", strOlder.c_str());
    SetNow(11, 11, 0);

    const std::string strRefusing = StandIn::UniqueTag("usetime-both-refused");
    useBase(strRefusing + "/reject");
    m_useTime.StartUseTime();
    std::vector<std::wstring> sent;
    for (const StandInRecord& record : StandIn::Records(strRefusing))
        sent.push_back(periodOf(record.body));
    EXPECT_EQ(sent, periods) << "both were offered, oldest first";
    EXPECT_EQ(Value(L"PostJson"), strOlder) << "the older record waits where it waited";

    const std::string strTaking = StandIn::UniqueTag("usetime-both-taken");
    useBase(strTaking);
    SetNow(12, 9, 0);
    m_useTime.StartUseTime();
    SetNow(12, 9, 30);
    m_useTime.StartUseTime();
    sent.clear();
    for (const StandInRecord& record : StandIn::Records(strTaking))
        sent.push_back(periodOf(record.body));
    EXPECT_EQ(sent, periods) << "each period reached the service once";
    EXPECT_EQ(Value(L"PostJson"), L"");
}
