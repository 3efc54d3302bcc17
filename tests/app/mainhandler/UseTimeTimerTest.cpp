// The main window's named timers: the usage-time check reports the period once it has
// passed 15:00 (also when the tick at 15:00 was missed), the resend timer sends a stored
// report at most three times, the quote module's timers reach it, the layout timers fire
// once, and all of it runs on the user-interface thread.
#include "MainHandlerTestKit.h"
#include "app/CUseTime.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "service/ClientGlobals.h"
#include "service/UpdateNote.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

using namespace MainHandlerTestKit;

namespace {

SYSTEMTIME g_now {};
std::vector<std::wstring> g_posts;
std::vector<DWORD> g_postThreads;
BOOL g_bPostSucceeds = TRUE;

void FakeLocalTime(SYSTEMTIME* pTime)
{
    *pTime = g_now;
}

// As the service client does: a failed report waits as PostJson, a good one clears it.
BOOL FakePost(CStringW strLogin, CStringW strEnd, CStringW strPending)
{
    g_posts.push_back(std::wstring(strLogin) + L"|" + std::wstring(strEnd) + L"|" + std::wstring(strPending));
    g_postThreads.push_back(::GetCurrentThreadId());
    UpdateNote::SetUseTimeValue(L"PostJson", g_bPostSucceeds ? CStringW()
        : (strPending.IsEmpty() ? CStringW(L"{\"sdt\":\"") + strLogin + L"\"}" : strPending));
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
    void Tick(const wchar_t* pszTimer) { m_pHandler->OnTimer(0, pszTimer); }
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
    EXPECT_EQ(g_posts[4], L"||{\"sdt\":\"2026-12-11 09:00:00\"}");
    EXPECT_EQ(Value(L"PostJson"), L"") << "a good resend clears the stored report";
    Tick(L"WM_TIMER_RESEND_USE_TIME");
    EXPECT_EQ(g_posts.size(), 5u) << "nothing stored, nothing sent";
}

TEST_F(UseTimeTimerTest, NamedTimersRunOnTheUserInterfaceThreadAndLayoutTimersFireOnce)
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
        return g_posts.size() >= 3 && strCalls.find(L"timer:1148;") != std::wstring::npos
            && strCalls.find(L"timer:1198;") != std::wstring::npos
            && std::count(posted.begin(), posted.end(), 0x4ECu) >= 1 && std::count(posted.begin(), posted.end(), 0x4F7u) >= 1;
    }, 5000);
    DialogTestKit::PumpQueued();
    pSystem->KillMainTimerByName(L"WM_TIMER_RESEND_USE_TIME");
    pSystem->KillMainTimerByName(L"WM_TIMER_SEC");
    pSystem->KillMainTimerByName(L"WM_TIMER_GET_LAST_NEWS");

    EXPECT_EQ(g_posts.size(), 3u);
    for (DWORD dwThread : g_postThreads)
        EXPECT_EQ(dwThread, ::GetCurrentThreadId()) << "a usage-time post ran off the user-interface thread";
    const std::wstring strCalls = ModuleCalls();
    EXPECT_NE(strCalls.find(L"timer:1148;"), std::wstring::npos);
    EXPECT_NE(strCalls.find(L"timer:1198;"), std::wstring::npos);
    std::vector<UINT> posted;
    for (const auto& message : m_pMain->m_posted)
        posted.push_back(message.uMessage);
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<UINT> { 0x4EC, 0x4F7 })) << "each layout timer posts once and is killed";
}
