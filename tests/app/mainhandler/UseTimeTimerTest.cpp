// The usage-time record: the main window's check timer keeps the end time at every tick and
// closes the period once it has passed 15:00 (also when the tick at 15:00 was missed), the
// resend timer sends the waiting records at most three times, a session end closes the
// period to the file, every span of use is in one record only, a record the
// service keeps refusing or that cannot be read goes, start-up never waits for the service,
// and the minutes the service takes across runs are the minutes of use. The timers tick on
// the user-interface thread; the records are sent on the task thread and their answers
// come back.
#include "MainHandlerTestKit.h"
#include "app/CUseTime.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "TestFiles.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"
#include "service/UseTimeRecords.h"
#include "platform/CW2A.h"
#include "tests/service/ServiceTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

using namespace MainHandlerTestKit;

namespace {

SYSTEMTIME g_now {};
std::vector<std::wstring> g_posts;
// The account member ("mem") of each post.
std::vector<std::wstring> g_postMembers;
std::vector<DWORD> g_postThreads;
// The periods (start, end) that the service accepted.
std::vector<std::pair<std::wstring, std::wstring>> g_accepted;
BOOL g_bPostSucceeds = TRUE;
// What a send that does not succeed comes to.
UseTimeOutcome g_failure = UseTimeOutcome::Refused;
// Bodies containing this text are always refused; empty: none.
std::wstring g_strPoison;
// While set, a send waits for this event first (a service that holds the request).
HANDLE g_hHoldSends = nullptr;
// Sends begun, held or not.
std::atomic<int> g_nSendsBegun { 0 };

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

// A record's body is its period; the real body's other members change nothing here.
CStringW FakeRecord(const CStringW& strStart, const CStringW& strEnd, const CStringW& = CStringW())
{
    return L"{\"sdt\":\"" + strStart + L"\",\"edt\":\"" + strEnd + L"\"}";
}

// "start|end" of a record's period, or the body itself when it names none.
std::wstring PostText(const std::wstring& strBody)
{
    const std::wstring strStart = JsonText(strBody, L"sdt");
    return strStart.empty() ? strBody : strStart + L"|" + JsonText(strBody, L"edt");
}

UseTimeOutcome FakeSend(const CStringW& strBody)
{
    ++g_nSendsBegun;
    if (g_hHoldSends)
        ::WaitForSingleObject(g_hHoldSends, 60000);
    const std::wstring strText(strBody.GetString());
    g_posts.push_back(PostText(strText));
    g_postMembers.push_back(JsonText(strText, L"mem"));
    g_postThreads.push_back(::GetCurrentThreadId());
    const bool bPoison = !g_strPoison.empty() && strText.find(g_strPoison) != std::wstring::npos;
    if (!g_bPostSucceeds || bPoison)
        return bPoison ? UseTimeOutcome::Refused : g_failure;
    g_accepted.emplace_back(JsonText(strText, L"sdt"), JsonText(strText, L"edt"));
    return UseTimeOutcome::Accepted;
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

// The waiting records' bodies, oldest first.
std::vector<std::wstring> Waiting()
{
    std::vector<std::wstring> bodies;
    for (const auto& record : UpdateNote::GetWaitingUseTimeRecords())
        bodies.push_back(std::wstring(record.body.GetString()));
    return bodies;
}

class UseTimeTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_posts.clear();
        g_postMembers.clear();
        g_postThreads.clear();
        g_accepted.clear();
        g_bPostSucceeds = TRUE;
        g_failure = UseTimeOutcome::Refused;
        g_strPoison.clear();
        g_hHoldSends = nullptr;
        g_nSendsBegun = 0;
        UseFakes(m_useTime);
        Restart(L"", L"");
    }
    static void UseFakes(CUseTime& useTime)
    {
        useTime.SetClock(FakeLocalTime);
        useTime.SetSender(FakeSend);
        useTime.SetRecordMaker(FakeRecord);
    }
    // A new main window over the stored usage-time values; with bKeepFiles, over what the
    // run before left.
    void Restart(const wchar_t* pszLogin, const wchar_t* pszPending, bool bKeepFiles = false)
    {
        StartProgram(bKeepFiles);
        const std::wstring strFolder = ProgramFolder();
        g_strProgramFolder = strFolder.substr(0, strFolder.size() - 1).c_str();
        ::CreateDirectoryW((strFolder + L"USER").c_str(), nullptr);
        ::CreateDirectoryW((strFolder + L"USER\\UPDATE").c_str(), nullptr);
        if (!bKeepFiles)
            Stored(pszLogin, L"", pszPending);
        m_pMain = OpenMainWindow(&m_useTime);
        ASSERT_NE(m_pMain, nullptr);
        m_pHandler = m_pMain->m_pTestHandler;
    }
    void TearDown() override
    {
        if (g_hHoldSends)
            ::SetEvent(g_hHoldSends);
        StopProgram();
        if (g_hHoldSends)
            ::CloseHandle(g_hHoldSends);
        g_hHoldSends = nullptr;
    }

    void Stored(const wchar_t* pszLogin, const wchar_t* pszEnd, const wchar_t* pszPending = L"")
    {
        UpdateNote::SetUseTimeValue(L"LoginTime", pszLogin);
        UpdateNote::SetUseTimeValue(L"EndTime", pszEnd);
        std::vector<UpdateNote::WaitingUseTimeRecord> records;
        if (*pszPending)
            records.push_back({ pszPending, 0 });
        UpdateNote::SetWaitingUseTimeRecords(records);
    }
    // A tick, and the answers of the requests it started, back on this thread.
    void Tick(const wchar_t* pszTimer)
    {
        m_pHandler->OnTimer(0, pszTimer);
        WaitForSending(m_useTime);
    }
    static void WaitForSending(CUseTime& useTime)
    {
        EXPECT_TRUE(PumpUntil([&useTime] { return !useTime.IsSending(); }, 60000))
            << "the usage-time requests' answers came back";
    }
    std::wstring Value(const wchar_t* pszKey) { return std::wstring(UpdateNote::GetUseTimeValue(pszKey)); }

    CUseTime m_useTime;
    TestMainDlg* m_pMain { nullptr };
    CZeloMainHandler* m_pHandler { nullptr };
};

} // namespace

TEST_F(UseTimeTimerTest, EveryCheckTickRefreshesTheEndTimeAndClosesThePeriodOnceAfterFifteenOClock)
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
        { "14:30 only refreshes the end time", L"2026-12-11 09:00:00",
            { { 11, 14, 30, 0, L"2026-12-11 09:00:00", L"2026-12-11 14:30:00" } }, nullptr },
        { "the hour's tick only refreshes the end time", L"2026-12-11 09:00:00",
            { { 11, 14, 0, 0, L"2026-12-11 09:00:00", L"2026-12-11 14:00:00" } }, nullptr },
        { "15:00 reports and starts a new period", L"2026-12-11 09:00:00",
            { { 11, 15, 0, 1, L"2026-12-11 15:00:00", L"2026-12-11 15:00:00" },
                { 11, 15, 1, 1, L"2026-12-11 15:00:00", L"2026-12-11 15:01:00" },
                { 11, 16, 0, 1, L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } },
            L"2026-12-11 09:00:00|2026-12-11 15:00:00" },
        { "15:23 with no login time stored starts one", L"",
            { { 11, 15, 23, 0, L"2026-12-11 15:23:00", L"2026-12-11 15:23:00" } }, nullptr },
        { "a missed 15:00 tick is reported late, once", L"2026-12-11 09:00:00",
            { { 11, 15, 7, 1, L"2026-12-11 15:07:00", L"2026-12-11 15:07:00" },
                { 11, 15, 8, 1, L"2026-12-11 15:07:00", L"2026-12-11 15:08:00" } },
            L"2026-12-11 09:00:00|2026-12-11 15:07:00" },
        { "a period that slept over 15:00 is reported the next morning", L"2026-12-10 11:00:00",
            { { 11, 9, 12, 1, L"2026-12-11 09:12:00", L"2026-12-11 09:12:00" },
                { 11, 10, 0, 1, L"2026-12-11 09:12:00", L"2026-12-11 10:00:00" } },
            L"2026-12-10 11:00:00|2026-12-11 09:12:00" },
        { "a new month's 15:00 boundary lies in the month before", L"2026-11-30 10:00:00",
            { { 1, 9, 30, 1, L"2026-12-01 09:30:00", L"2026-12-01 09:30:00" } },
            L"2026-11-30 10:00:00|2026-12-01 09:30:00" },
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
        EXPECT_EQ(strPost, L"{\"stored\":1}");

    // The 15:00 report fails: its record waits behind the stored one, both were offered,
    // the count starts again, and the period is not closed a second time by the next tick.
    SetNow(11, 15, 0);
    Tick(L"WM_TIMER_CHECK_TIME");
    ASSERT_EQ(g_posts.size(), 5u);
    EXPECT_EQ(g_posts[3], L"{\"stored\":1}");
    EXPECT_EQ(g_posts[4], L"2026-12-11 09:00:00|2026-12-11 15:00:00");
    EXPECT_EQ(m_pHandler->GetResendCount(), 0);
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 15:00:00") << "the period up to 15:00 is in its record, and there only";
    SetNow(11, 15, 1);
    Tick(L"WM_TIMER_CHECK_TIME");
    EXPECT_EQ(g_posts.size(), 5u);

    g_bPostSucceeds = TRUE;
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    ASSERT_EQ(g_posts.size(), 7u) << "a resend sends every waiting record";
    EXPECT_EQ(g_posts[5], L"{\"stored\":1}");
    EXPECT_EQ(g_posts[6], L"2026-12-11 09:00:00|2026-12-11 15:00:00");
    EXPECT_EQ(Value(L"PostJson"), L"") << "the taken records wait no more";
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 15:00:00");
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    EXPECT_EQ(g_posts.size(), 7u) << "nothing stored, nothing sent";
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
        UseTimeOutcome failure { UseTimeOutcome::Refused };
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
        { "no resend gets through: the end of the run sends the waiting period and the rest", 3, false, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } } },
        { "the service cannot be reached until the end of the run", 3, false, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } }, UseTimeOutcome::Undelivered },
        { "no connection to the service until the end of the run", 3, false, false,
            { { L"2026-12-11 09:00:00", L"2026-12-11 15:00:00" },
                { L"2026-12-11 15:00:00", L"2026-12-11 16:00:00" } }, UseTimeOutcome::Unreachable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Restart(L"2026-12-11 09:00:00", L"");
        g_accepted.clear();
        g_bPostSucceeds = FALSE;
        g_failure = c.failure;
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
        EXPECT_FALSE(m_useTime.IsSending()) << "the end of the run waited for its records";
        EXPECT_EQ(Value(L"LoginTime"), L"") << "the end of the run closed the period";
    }
}

// A run left its period open (LoginTime 09:00, EndTime 18:00) while records of earlier
// builds wait, which may hold the first part of that very period: the next start sends each
// minute once.
TEST_F(UseTimeTimerTest, PeriodLeftOpenIsClosedAfterTheRecordsThatHoldItsFirstPart)
{
    const struct
    {
        const char* pszWhat;
        const wchar_t* pszPending;
        std::vector<std::wstring> sent;
    } cases[] = {
        { "a record of its first part", L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11 15:00:00\"}",
            { L"2026-12-11 09:00:00|2026-12-11 15:00:00", L"2026-12-11 15:00:00|2026-12-11 18:00:00" } },
        { "its end in the crash path's form", L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11-15:00:00\"}",
            { L"2026-12-11 09:00:00|2026-12-11-15:00:00", L"2026-12-11 15:00:00|2026-12-11 18:00:00" } },
        { "a record of the whole period", L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11 18:00:00\"}",
            { L"2026-12-11 09:00:00|2026-12-11 18:00:00" } },
        { "a record of an earlier day", L"{\"sdt\":\"2026-12-10 09:00:00\",\"edt\":\"2026-12-10-11:30:00\"}",
            { L"2026-12-10 09:00:00|2026-12-10-11:30:00", L"2026-12-11 09:00:00|2026-12-11 18:00:00" } },
        { "a record without its period", L"{\"stored\":1}",
            { L"{\"stored\":1}", L"2026-12-11 09:00:00|2026-12-11 18:00:00" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Restart(L"", L"");
        Stored(L"2026-12-11 09:00:00", L"2026-12-11 18:00:00", c.pszPending);
        g_posts.clear();
        SetNow(12, 9, 0);
        m_useTime.StartUseTime();
        WaitForSending(m_useTime);
        EXPECT_EQ(g_posts, c.sent);
        EXPECT_TRUE(Waiting().empty());
        EXPECT_EQ(Value(L"LoginTime"), L"2026-12-12 09:00:00");
        EXPECT_EQ(Value(L"EndTime"), L"2026-12-12 09:00:00") << "the new period has its end";
    }
}

// Start-up hands every record to the task thread and goes on, while the service still holds
// the first; neither start nor end sends anything on the user-interface thread.
TEST_F(UseTimeTimerTest, StartUpNeverWaitsForTheServiceAndNoSendRunsOnTheUserInterfaceThread)
{
    std::vector<UpdateNote::WaitingUseTimeRecord> records;
    for (int nDay = 1; nDay <= 3; ++nDay) {
        CStringW strStart, strEnd;
        strStart.Format(L"2026-12-%02d 09:00:00", nDay);
        strEnd.Format(L"2026-12-%02d 10:00:00", nDay);
        records.push_back({ FakeRecord(strStart, strEnd), 0 });
    }
    Stored(L"2026-12-10 09:00:00", L"2026-12-10 12:00:00");
    UpdateNote::SetWaitingUseTimeRecords(records);
    g_hHoldSends = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_hHoldSends, nullptr);

    SetNow(11, 9, 0);
    m_useTime.StartUseTime();
    EXPECT_TRUE(m_useTime.IsSending()) << "start-up returned with the records on their way";
    EXPECT_TRUE(g_posts.empty()) << "start-up waited for the service";
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 09:00:00") << "this run's period starts at once";
    ::SetEvent(g_hHoldSends);
    WaitForSending(m_useTime);
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-01 09:00:00|2026-12-01 10:00:00",
                           L"2026-12-02 09:00:00|2026-12-02 10:00:00", L"2026-12-03 09:00:00|2026-12-03 10:00:00",
                           L"2026-12-10 09:00:00|2026-12-10 12:00:00" }));

    SetNow(11, 17, 0);
    m_useTime.EndUseTime();
    ASSERT_EQ(g_posts.size(), 5u);
    EXPECT_EQ(g_posts[4], L"2026-12-11 09:00:00|2026-12-11 17:00:00");
    for (DWORD dwThread : g_postThreads)
        EXPECT_NE(dwThread, ::GetCurrentThreadId()) << "a usage-time post ran on the user-interface thread";
}

// A record the service always refuses, and one that is no record at all, hide none of the
// others: the unreadable one goes at once, the refused one after UseTimeRefusalLimit
// refusals, each with a log line; every other record is taken in the first pass.
TEST_F(UseTimeTimerTest, RecordRefusedTooOftenOrUnreadableIsDroppedAndHidesNoOther)
{
    // A mark of this run in the bodies, so that the log lines found are this run's.
    CStringW strRun;
    strRun.Format(L"%lu-%llu", ::GetCurrentProcessId(), static_cast<unsigned long long>(::GetTickCount64()));
    const CStringW strPoison = L"{\"sdt\":\"2026-12-01 09:00:00\",\"edt\":\"2026-12-01 10:00:00\",\"poison\":\"" + strRun + L"\"}";
    const CStringW strCut = L"{\"run\":\"" + strRun + L"\",\"sdt\":\"2026-12-02 09:00:00\",\"ed";
    const CStringW strGood = FakeRecord(L"2026-12-03 09:00:00", L"2026-12-03 10:00:00");
    // The log and the backups it was moved to: other programs of the tests' stage share it and
    // any of them may move it aside meanwhile; the run's mark finds this run's lines.
    const auto logText = [] {
        const std::wstring strLog = CLogWriter::GetInstance()->GetLogFile().GetString();
        std::string strText = TestFiles::ReadFile(strLog);
        const std::wstring strFolder = strLog.substr(0, strLog.find_last_of(L"\\/") + 1);
        WIN32_FIND_DATAW data {};
        const HANDLE hFind = ::FindFirstFileW((strFolder + L"*.logbak.*").c_str(), &data);
        if (hFind != INVALID_HANDLE_VALUE) {
            do
                strText += TestFiles::ReadFile(strFolder + data.cFileName);
            while (::FindNextFileW(hFind, &data));
            ::FindClose(hFind);
        }
        return strText;
    };
    UpdateNote::SetWaitingUseTimeRecords({ { strPoison, 0 }, { strCut, 0 }, { strGood, 0 } });
    g_strPoison = L"poison";
    SetNow(11, 9, 0);
    m_useTime.StartUseTime();
    WaitForSending(m_useTime);
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-01 09:00:00|2026-12-01 10:00:00",
                           L"2026-12-03 09:00:00|2026-12-03 10:00:00" }))
        << "the refused record hid the one behind it, or the unreadable one was sent";
    EXPECT_EQ(Waiting(), (std::vector<std::wstring> { std::wstring(strPoison) }));
    EXPECT_NE(logText().find("unreadable usage record is dropped: " + std::string(CW2A(strCut.GetString()).m_psz)),
        std::string::npos);

    // Runs that restart the program count on: the refusals are kept with the record.
    for (int nRun = 2; nRun <= UseTimeRefusalLimit; ++nRun) {
        SCOPED_TRACE(nRun);
        ASSERT_EQ(Waiting().size(), 1u) << "given up too early";
        Restart(L"", L"", true);
        m_useTime.StartUseTime();
        WaitForSending(m_useTime);
    }
    EXPECT_TRUE(Waiting().empty()) << "a record the service always refuses never leaves";
    EXPECT_EQ(g_posts.size(), 1u + UseTimeRefusalLimit);
    const std::string strLine = "refused " + std::to_string(UseTimeRefusalLimit) + " times is dropped: ";
    EXPECT_NE(logText().find(strLine + std::string(CW2A(strPoison.GetString()).m_psz)), std::string::npos);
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
        return g_posts.size() >= 3 && !m_useTime.IsSending() && strCalls.find(L"timer:1148;") != std::wstring::npos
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
    m_useTime.SetSender(SendUseTimeRecord);
    m_useTime.SetRecordMaker(MakeUseTimeRecord);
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

    EXPECT_TRUE(PumpUntil([this] { return !m_useTime.IsSending(); }, 60000))
        << "the stalled request ended by its bound";
    EXPECT_EQ(m_pHandler->GetResendCount(), 0) << "the failed report was applied: the resends start again";
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 15:00:00");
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
    m_useTime.SetSender(SendUseTimeRecord);
    m_useTime.SetRecordMaker(MakeUseTimeRecord);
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
    WaitForSending(m_useTime);
    std::vector<std::wstring> sent;
    for (const StandInRecord& record : StandIn::Records(strRefusing))
        sent.push_back(periodOf(record.body));
    EXPECT_EQ(sent, periods) << "both were offered, oldest first";
    EXPECT_EQ(Value(L"PostJson"), strOlder) << "the older record waits where it waited";

    const std::string strTaking = StandIn::UniqueTag("usetime-both-taken");
    useBase(strTaking);
    SetNow(12, 9, 0);
    m_useTime.StartUseTime();
    WaitForSending(m_useTime);
    SetNow(12, 9, 30);
    m_useTime.StartUseTime();
    WaitForSending(m_useTime);
    sent.clear();
    for (const StandInRecord& record : StandIn::Records(strTaking))
        sent.push_back(periodOf(record.body));
    EXPECT_EQ(sent, periods) << "each period reached the service once";
    EXPECT_EQ(Value(L"PostJson"), L"");
}

namespace {

// Minutes since 1601 of a stored time in either form.
LONGLONG MinuteOf(const std::wstring& strTime)
{
    SYSTEMTIME st {};
    if (swscanf(std::wstring(CUseTime::NormalTime(strTime.c_str())).c_str(), L"%hu-%hu-%hu %hu:%hu:%hu", &st.wYear,
            &st.wMonth, &st.wDay, &st.wHour, &st.wMinute, &st.wSecond) != 6)
        return -1;
    FILETIME ft {};
    ::SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER value { { ft.dwLowDateTime, ft.dwHighDateTime } };
    return static_cast<LONGLONG>(value.QuadPart / (60ULL * 10000000ULL));
}

void UseServiceBase(const CStringW& strBase)
{
    QRN::CInfoLock lock;
    QRN::g_qrnInfo.tf.RemoveAll();
    QRN::g_qrnInfo.tf.Add(strBase);
    QRN::g_qrnInfo.currentBase = 0;
}

void UseStandIn(const std::string& strPrefix)
{
    UseServiceBase(StandIn::Base(strPrefix));
}

} // namespace

// Two runs against the stand-in, which refuses, holds without an answer ("stall") or takes
// what it is sent, as each case says for each step. Run one: login 09:00, the 15:00 report
// and three resends, the end at 18:00; run two: start at 09:00 the next day, end at 10:00.
// The periods the service took add up to exactly the minutes of use and never overlap.
TEST_F(UseTimeTimerTest, MinutesTheServiceTookAcrossTwoRunsAreExactlyTheMinutesOfUse)
{
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"..\\curl-ca-bundle.crt").c_str(),
        (ProgramFolder() + L"curl-ca-bundle.crt").c_str(), FALSE));
    struct Case
    {
        const char* pszWhat;
        const char* pszReport;    // the 15:00 report; "" takes it
        const char* pszResends;
        const char* pszEnd;       // the end of run one
        const char* pszNextStart;
    };
    const Case cases[] = {
        { "report and resends refused, the end taken, the rest at the next start", "reject", "reject", "", "" },
        { "report held, resends and end refused, all taken at the next start", "stall", "reject", "reject", "" },
        { "end held, next start held, all taken at the end of run two", "", "", "stall", "stall" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string strTag = StandIn::UniqueTag("usetime-runs");
        const auto behave = [&strTag](const char* pszWord) { UseStandIn(*pszWord ? strTag + "/" + pszWord : strTag); };
        const auto useReal = [](CUseTime& useTime) {
            useTime.SetClock(FakeLocalTime);
            useTime.SetSender(SendUseTimeRecord);
            useTime.SetRecordMaker(MakeUseTimeRecord);
        };

        // Run one.
        useReal(m_useTime);
        Restart(L"", L"");
        SetNow(11, 9, 0);
        m_useTime.StartUseTime();
        WaitForSending(m_useTime);
        behave(c.pszReport);
        SetNow(11, 15, 0);
        Tick(L"WM_TIMER_CHECK_TIME");
        behave(c.pszResends);
        for (int i = 0; i < 3; ++i)
            Tick(L"WM_TIMER_RESEND_USE_TIME");
        behave(c.pszEnd);
        SetNow(11, 18, 0);
        m_useTime.EndUseTime();

        // Run two, over what run one left.
        StopProgram();
        CUseTime nextRun;
        useReal(nextRun);
        StartProgram(true);
        behave(c.pszNextStart);
        SetNow(12, 9, 0);
        nextRun.StartUseTime();
        WaitForSending(nextRun);
        behave("");
        SetNow(12, 10, 0);
        nextRun.EndUseTime();
        EXPECT_TRUE(Waiting().empty()) << "a record is still waiting";

        std::vector<std::pair<LONGLONG, LONGLONG>> taken;
        const std::string strTakenPath = "/" + strTag + "/v1/useTimeLog";
        for (const StandInRecord& record : StandIn::Records(strTag)) {
            if (record.path != strTakenPath)
                continue;
            const std::wstring strBody(record.body.begin(), record.body.end());
            taken.emplace_back(MinuteOf(JsonText(strBody, L"sdt")), MinuteOf(JsonText(strBody, L"edt")));
        }
        std::sort(taken.begin(), taken.end());
        LONGLONG nMinutes = 0;
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_LT(taken[i].first, taken[i].second);
            nMinutes += taken[i].second - taken[i].first;
            if (i > 0) {
                EXPECT_LE(taken[i - 1].second, taken[i].first) << "two periods the service took overlap";
            }
        }
        EXPECT_EQ(nMinutes, 9 * 60 + 60) << "the minutes the service took are not the minutes of use";
    }
}

// The session ends (logoff, shutdown): the query keeps the end time, the end closes the
// period to the file, and nothing is sent or waited for. A run killed right after loses
// nothing, and its next start sends the period once. A cancelled end closes nothing.
TEST_F(UseTimeTimerTest, SessionEndClosesThePeriodToTheFileWithoutSending)
{
    Restart(L"2026-12-11 09:00:00", L"");
    const HWND hMain = m_pMain->GetSafeHwnd();
    SetNow(11, 17, 20);
    EXPECT_NE(::SendMessageW(hMain, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0) << "the session may end";
    EXPECT_EQ(Value(L"EndTime"), L"2026-12-11 17:20:00");
    EXPECT_TRUE(Waiting().empty());

    SetNow(11, 17, 21);
    ::SendMessageW(hMain, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(Waiting().empty()) << "a cancelled end closed the period";
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-11 09:00:00");

    SetNow(11, 17, 22);
    ::SendMessageW(hMain, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(Waiting(), (std::vector<std::wstring> { std::wstring(FakeRecord(L"2026-12-11 09:00:00", L"2026-12-11 17:22:00")) }));
    EXPECT_FALSE(m_useTime.IsSending()) << "the end of the session sent the period";
    DialogTestKit::PumpQueued();
    EXPECT_TRUE(g_posts.empty());

    // Killed here: the next start sends the period once and starts its own.
    Restart(L"", L"", true);
    CUseTime nextRun;
    UseFakes(nextRun);
    SetNow(12, 9, 0);
    nextRun.StartUseTime();
    WaitForSending(nextRun);
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-11 09:00:00|2026-12-11 17:22:00" }));
    EXPECT_EQ(Value(L"LoginTime"), L"2026-12-12 09:00:00");
}

// A start makes several passes over the waiting records (its own and the resend ticks'); a
// record the service refuses counts one refusal a run, however often it is offered.
TEST_F(UseTimeTimerTest, RecordRefusedInSeveralPassesOfARunCountsOneRefusal)
{
    const CStringW strRecord = FakeRecord(L"2026-12-01 09:00:00", L"2026-12-01 10:00:00");
    UpdateNote::SetWaitingUseTimeRecords({ { strRecord, 0 } });
    g_bPostSucceeds = FALSE;
    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE(nRun);
        g_posts.clear();
        Restart(L"", L"", true);
        SetNow(11, 9, 0);
        m_useTime.StartUseTime();
        WaitForSending(m_useTime);
        for (int i = 0; i < 3; ++i)
            Tick(L"WM_TIMER_RESEND_USE_TIME");
        EXPECT_EQ(g_posts.size(), 4u) << "offered by the start and each resend";
        const auto records = UpdateNote::GetWaitingUseTimeRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].nRefusals, nRun);
    }
}

// A run that ended without closing its period leaves it to the next start, which may sign in
// another account: the period is reported for the account that used it.
TEST_F(UseTimeTimerTest, PeriodLeftOpenIsReportedForTheAccountThatUsedIt)
{
    m_useTime.SetRecordMaker(MakeUseTimeRecord);
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.mem = L"M-FIRST";
    }
    SetNow(11, 9, 0);
    m_useTime.StartUseTime();
    WaitForSending(m_useTime);
    SetNow(11, 10, 0);
    Tick(L"WM_TIMER_CHECK_TIME");

    // The run ends without its end; the next signs in another account.
    Restart(L"", L"", true);
    CUseTime nextRun;
    UseFakes(nextRun);
    nextRun.SetRecordMaker(MakeUseTimeRecord);
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.mem = L"M-SECOND";
    }
    g_posts.clear();
    g_postMembers.clear();
    SetNow(12, 9, 0);
    nextRun.StartUseTime();
    WaitForSending(nextRun);
    SetNow(12, 11, 0);
    nextRun.EndUseTime();
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-11 09:00:00|2026-12-11 10:00:00",
                           L"2026-12-12 09:00:00|2026-12-12 11:00:00" }));
    EXPECT_EQ(g_postMembers, (std::vector<std::wstring> { L"M-FIRST", L"M-SECOND" }));
    QRN::CInfoLock lock;
    QRN::g_qrnInfo.mem.Empty();
}

namespace {

// A task for the user-interface thread that only says it ran.
class SignalTask : public DuiKit::IBaseTask
{
public:
    explicit SignalTask(std::atomic<bool>& bRan) : DuiKit::IBaseTask(0, 0x10000, TRUE), m_bRan(bRan) {}
    BOOL TaskProcess(CTaskRunner* /*pManager*/) override
    {
        m_bRan = true;
        return TRUE;
    }

private:
    std::atomic<bool>& m_bRan;
};

} // namespace

// The end's wait runs out while the service holds a record: the pass is let go of. Nothing
// of it comes back once the framework is gone: no answer applied, no next record sent, no
// one told, and no framework made again to send it; the late answer still settles the list.
TEST_F(UseTimeTimerTest, EndWaitThatRunsOutLetsGoOfThePassForGood)
{
    std::vector<UpdateNote::WaitingUseTimeRecord> records;
    records.push_back({ FakeRecord(L"2026-12-01 09:00:00", L"2026-12-01 10:00:00"), 0 });
    records.push_back({ FakeRecord(L"2026-12-02 09:00:00", L"2026-12-02 10:00:00"), 0 });
    UpdateNote::SetWaitingUseTimeRecords(records);
    g_hHoldSends = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_hHoldSends, nullptr);

    SetNow(11, 9, 0);
    m_useTime.StartUseTime();
    int nTold = 0;
    m_useTime.SendWaitingRecords([&nTold](BOOL) { ++nTold; });
    ASSERT_TRUE(m_useTime.IsSending());
    SetNow(11, 17, 0);
    m_useTime.SetEndWait(0);
    m_useTime.EndUseTime();
    EXPECT_FALSE(m_useTime.IsSending()) << "the pass was not let go of";

    // The service answers the held record while the framework goes away.
    ::SetEvent(g_hHoldSends);
    StopProgram();
    EXPECT_EQ(nTold, 0) << "the pass told its end after the framework was gone";
    EXPECT_FALSE(m_useTime.IsSending()) << "a pass started again after the framework was gone";
    EXPECT_TRUE(PumpUntil([] { return Waiting().size() == 2; }, 60000)) << "the late answer settled the list";
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-01 09:00:00|2026-12-01 10:00:00" }));
    EXPECT_EQ(nTold, 0);
}

// A slow usage request holds no task of the user-interface thread (a tray click, an action
// string): those go through the framework's task thread, which the request must not occupy.
TEST_F(UseTimeTimerTest, SlowUsageRequestHoldsNoTaskOfTheUserInterfaceThread)
{
    Stored(L"2026-12-10 09:00:00", L"2026-12-10 12:00:00");
    g_hHoldSends = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_hHoldSends, nullptr);
    SetNow(11, 9, 0);
    m_useTime.StartUseTime();
    ASSERT_TRUE(PumpUntil([] { return g_nSendsBegun == 1; }, 60000)) << "the request did not start";

    std::atomic<bool> bRan { false };
    DuiSystem::Instance()->GetTaskRunner().AddTask(new SignalTask(bRan));
    EXPECT_TRUE(PumpUntil([&bRan] { return bRan.load(); }, 60000))
        << "a task of the user-interface thread waited for the usage request";
    EXPECT_TRUE(g_posts.empty()) << "the request was answered before the task ran";
    ::SetEvent(g_hHoldSends);
    WaitForSending(m_useTime);
    EXPECT_EQ(g_posts, (std::vector<std::wstring> { L"2026-12-10 09:00:00|2026-12-10 12:00:00" }));
}

namespace {

// Where a record goes: the one marked "oldest" to g_strOldestBase, every other to
// g_strOthersBase. The records of a pass go one after another, so the base can be set
// for each.
std::wstring g_strOldestBase;
std::wstring g_strOthersBase;

UseTimeOutcome RoutedSend(const CStringW& strBody)
{
    const bool bOldest = std::wstring(strBody.GetString()).find(L"\"oldest\"") != std::wstring::npos;
    UseServiceBase((bOldest ? g_strOldestBase : g_strOthersBase).c_str());
    return SendUseTimeRecord(strBody);
}

} // namespace

// The oldest record meets an answer of its own from the stand-in; the younger ones are
// taken in the same pass all the same, unless no connection to the service can be made at
// all (then every record would fail alike, and they wait for the next pass). The service's
// JSON under a lasting client error is a refusal, and a record at its last refusal goes; a
// passing failure (408, 429, 5xx, a page that is not the service's, a dropped connection)
// counts none.
TEST_F(UseTimeTimerTest, RecordAnsweredWithAnErrorStatusHoldsNoYoungerOneBack)
{
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"..\\curl-ca-bundle.crt").c_str(),
        (ProgramFolder() + L"curl-ca-bundle.crt").c_str(), FALSE));
    struct Case
    {
        const char* pszWhat;
        const char* pszWords;   // the oldest record's behaviour words; null: nothing listens
        bool bRefused;
        bool bYoungerTaken;
    };
    const Case cases[] = {
        { "401 with the service's answer", "status401/numericcode", true, true },
        { "403 with the service's answer", "status403/numericcode", true, true },
        { "403 of a gateway (JSON without the service's code)", "status403/nocode", false, true },
        { "404 error page", "status404", false, true },
        { "408", "status408/numericcode", false, true },
        { "429", "status429/numericcode", false, true },
        { "500", "status500/numericcode", false, true },
        { "503 error page", "status503", false, true },
        { "connection dropped unanswered", "fail", false, true },
        { "nothing listens", nullptr, false, false },
    };
    m_useTime.SetSender(RoutedSend);
    const int nLastRefusal = UseTimeRefusalLimit - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string strTag = StandIn::UniqueTag("usetime-oldest");
        g_strOthersBase = StandIn::Base(strTag).GetString();
        g_strOldestBase = c.pszWords ? std::wstring(StandIn::Base(strTag + "/" + c.pszWords).GetString())
                                     : L"https://127.0.0.1:" + std::to_wstring(StandIn::ClosedPort());
        const CStringW strOldest = L"{\"oldest\":1,\"sdt\":\"2026-12-01 09:00:00\",\"edt\":\"2026-12-01 10:00:00\"}";
        const CStringW strSecond = FakeRecord(L"2026-12-02 09:00:00", L"2026-12-02 10:00:00");
        const CStringW strThird = FakeRecord(L"2026-12-03 09:00:00", L"2026-12-03 10:00:00");
        Stored(L"", L"");
        UpdateNote::SetWaitingUseTimeRecords({ { strOldest, nLastRefusal }, { strSecond, 0 }, { strThird, 0 } });
        SetNow(11, 9, 0);
        m_useTime.StartUseTime();
        WaitForSending(m_useTime);

        size_t nTaken = 0;
        for (const StandInRecord& record : StandIn::Records(strTag))
            nTaken += record.path == "/" + strTag + "/v1/useTimeLog" ? 1 : 0;
        EXPECT_EQ(nTaken, c.bYoungerTaken ? 2u : 0u) << "the younger records went in the same pass";
        std::vector<UpdateNote::WaitingUseTimeRecord> expected;
        if (!c.bRefused)
            expected.push_back({ strOldest, nLastRefusal });
        if (!c.bYoungerTaken) {
            expected.push_back({ strSecond, 0 });
            expected.push_back({ strThird, 0 });
        }
        const auto waiting = UpdateNote::GetWaitingUseTimeRecords();
        EXPECT_EQ(waiting.size(), expected.size());
        for (size_t i = 0; i < std::min(waiting.size(), expected.size()); ++i) {
            EXPECT_EQ(std::wstring(waiting[i].body.GetString()), std::wstring(expected[i].body.GetString()));
            EXPECT_EQ(waiting[i].nRefusals, expected[i].nRefusals) << "a passing failure counted a refusal";
        }
    }
}
