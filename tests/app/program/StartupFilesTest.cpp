// The per-account view-mode file and the usage-time record of UpdateNote.ini.
#include "app/CUseTime.h"
#include "app/CViewModeFile.h"
#include "framework/runtime/DuiSystem.h"
#include "service/ClientGlobals.h"
#include "service/UpdateNote.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Gives each test a new scratch folder as the program folder, with USER\UPDATE already created.
// TearDown removes the whole tree.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strFolder = TestFiles::MakeScratchFolder(L"app_files");
        // The last character is dropped before the folder serves as the root. Every path built
        // below adds its own leading backslash.
        m_strFolder.pop_back();
        // Code under test that reads g_strProgramFolder now works inside this test's scratch
        // folder.
        g_strProgramFolder = m_strFolder.c_str();
        ::CreateDirectoryW((m_strFolder + L"\\USER").c_str(), nullptr);
        ::CreateDirectoryW((m_strFolder + L"\\USER\\UPDATE").c_str(), nullptr);
    }
    void TearDown() override { TestFiles::RemoveTree(m_strFolder); }

    std::wstring m_strFolder;
};

} // namespace

// view-mode file

TEST_F(ProgramFolderTest, ViewModeFileGivesTheTemplateOfEachStoredMode)
{
    struct Case
    {
        // A null content means no file is written, so ReadMode sees no file at all.
        const char* pszContent;   // null: no file
        int nMode;
        const wchar_t* pszTemplate;
    };
    // A missing file and mode 0 both give the default template. Mode 7 is read back as 7 but still
    // maps to "dlg_main", and the non-number "lite" reads as 0.
    const Case cases[] = {
        { nullptr, 0, L"dlg_main" },
        { "[dialog]\r\nmode=0\r\n", 0, L"dlg_main" },
        { "[dialog]\r\nmode=1\r\n", 1, L"dlg_main_single_line" },
        { "[dialog]\r\nmode=2\r\n", 2, L"dlg_main_lite" },
        { "[dialog]\r\nmode=7\r\n", 7, L"dlg_main" },
        { "[dialog]\r\nmode=lite\r\n", 0, L"dlg_main" },
    };
    for (const Case& c : cases) {
        const CViewModeFile file(m_strFolder.c_str(), L"A123");
        ::DeleteFileW(file.GetPath());
        if (c.pszContent)
            TestFiles::WriteFile(file.GetPath().GetString(), c.pszContent);
        const int nMode = file.ReadMode();
        EXPECT_EQ(c.nMode, nMode) << (c.pszContent ? c.pszContent : "no file");
        EXPECT_EQ(CString(c.pszTemplate), CViewModeFile::TemplateForMode(nMode));
    }
}

TEST_F(ProgramFolderTest, ViewModeFileIsWrittenPerAccountUnderUserScr)
{
    const CViewModeFile first(m_strFolder.c_str(), L"A123");
    const CViewModeFile second(m_strFolder.c_str(), L"B456");
    // The account id becomes part of the file name: "<folder>\USER\SCR\A123_dialog_mode.ini".
    EXPECT_EQ(CString((m_strFolder + L"\\USER\\SCR\\A123_dialog_mode.ini").c_str()), first.GetPath());
    // SetUp creates no SCR folder, so the read-back of 1 after this call depends on WriteMode
    // producing it.
    first.WriteMode(1);
    EXPECT_EQ(1, first.ReadMode());
    EXPECT_EQ(0, second.ReadMode()) << "another account's mode leaked";
}

TEST_F(ProgramFolderTest, AccountIdInTheFileNameKeepsOnlySafeCharacters)
{
    struct Case
    {
        const wchar_t* pszUid;
        const wchar_t* pszSafe;
    };
    // In these rows, letters, digits, '-' and '_' stay and every other character becomes '_'.
    // "..\\..\\evil" has six such characters and gives "______evil". The two non-ASCII characters
    // give "__".
    const Case cases[] = {
        { L"abc-XYZ_019", L"abc-XYZ_019" },
        { L"..\\..\\evil", L"______evil" },
        { L"a/b:c*d", L"a_b_c_d" },
        { L"帳號", L"__" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.pszSafe), CViewModeFile::SafeFileNamePart(c.pszUid));
        const CViewModeFile file(m_strFolder.c_str(), c.pszUid);
        const CString strFolder = (m_strFolder + L"\\USER\\SCR\\").c_str();
        EXPECT_EQ(strFolder, file.GetPath().Left(strFolder.GetLength()));
        EXPECT_EQ(-1, file.GetPath().Mid(strFolder.GetLength()).FindOneOf(L"\\/:"));
    }
}

// usage time

namespace {

// State shared by the fakes: the time the clock reports, every body the sender received, and
// whether the sender accepts.
SYSTEMTIME g_now {};
std::vector<std::wstring> g_posts;
BOOL g_bPostSucceeds = TRUE;

void FakeLocalTime(SYSTEMTIME* pTime)
{
    *pTime = g_now;
}

// Finds "key":" and returns the text up to the next quote. For {"sdt":"A","edt":"B"} and "edt" it
// returns B. A missing key gives an empty string.
std::wstring JsonText(const std::wstring& strBody, const wchar_t* pszKey)
{
    const std::wstring strKey = std::wstring(L"\"") + pszKey + L"\":\"";
    const size_t nAt = strBody.find(strKey);
    if (nAt == std::wstring::npos)
        return std::wstring();
    const size_t nStart = nAt + strKey.size();
    return strBody.substr(nStart, strBody.find(L'"', nStart) - nStart);
}

// The third argument is ignored; the fake record holds only the start and the end.
CStringW FakeRecord(const CStringW& strStart, const CStringW& strEnd, const CStringW& = CStringW())
{
    return L"{\"sdt\":\"" + strStart + L"\",\"edt\":\"" + strEnd + L"\"}";
}

// "start|end" of the record sent, or its body when it names no period.
UseTimeOutcome FakeSend(const CStringW& strBody)
{
    // A body with an sdt field is recorded as "start|end". Any other body is recorded whole.
    const std::wstring strText(strBody.GetString());
    const std::wstring strStart = JsonText(strText, L"sdt");
    g_posts.push_back(strStart.empty() ? strText : strStart + L"|" + JsonText(strText, L"edt"));
    return g_bPostSucceeds ? UseTimeOutcome::Accepted : UseTimeOutcome::Refused;
}

void SetNow(WORD wHour, WORD wMinute)
{
    // The date is always 2026-12-11 with zero seconds, so expected times read "2026-12-11
    // HH:MM:00".
    g_now = SYSTEMTIME {};
    g_now.wYear = 2026;
    g_now.wMonth = 12;
    g_now.wDay = 11;
    g_now.wHour = wHour;
    g_now.wMinute = wMinute;
}

class UseTimeTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        g_posts.clear();
        g_bPostSucceeds = TRUE;
        // The clock, sender and record maker are replaced before any start, so no real time or
        // network reaches the tests.
        m_useTime.SetClock(FakeLocalTime);
        m_useTime.SetSender(FakeSend);
        m_useTime.SetRecordMaker(FakeRecord);
    }
    // The records go out on threads of their own; the framework ends with the test.
    void TearDown() override
    {
        DuiSystem::Release();
        ProgramFolderTest::TearDown();
    }
    // Start-up sends in the background: its answers are applied here.
    void StartUseTime()
    {
        m_useTime.StartUseTime();
        // Keeps applying finished requests while any are outstanding, waiting up to 30 seconds for
        // each. A wait that gives up ends the loop with sending still true, which the check below
        // reports.
        while (m_useTime.IsSending() && m_useTime.FinishRequest(30000)) {
        }
        EXPECT_FALSE(m_useTime.IsSending());
    }

    CUseTime m_useTime;
};

} // namespace

TEST_F(UseTimeTest, LoginTimeIsRecordedOutsideTheQuietHour)
{
    struct Case
    {
        WORD wHour;
        WORD wMinute;
        const wchar_t* pszLoginTime;
        size_t nPostsAtEnd;
    };
    // 13:30 and 15:00 record a login time, while 13:45 and 14:10 fall in the quiet time and record
    // none. Only a recorded login leads to a post at the end.
    const Case cases[] = {
        { 13, 30, L"2026-12-11 13:30:00", 1 },
        { 13, 45, L"", 0 },
        { 14, 10, L"", 0 },
        { 15, 0, L"2026-12-11 15:00:00", 1 },
    };
    for (const Case& c : cases) {
        ::DeleteFileW(UpdateNote::GetPath());
        g_posts.clear();
        SetNow(c.wHour, c.wMinute);
        StartUseTime();
        EXPECT_EQ(CStringW(c.pszLoginTime), UpdateNote::GetUseTimeValue(L"LoginTime")) << c.wHour << ":" << c.wMinute;
        // Ending at 16:00 after a 13:30 login posts "2026-12-11 13:30:00|2026-12-11 16:00:00".
        // Either way the login time is cleared afterwards.
        SetNow(16, 0);
        m_useTime.EndUseTime();
        EXPECT_EQ(c.nPostsAtEnd, g_posts.size()) << c.wHour << ":" << c.wMinute;
        if (!g_posts.empty()) {
            EXPECT_EQ(std::wstring(c.pszLoginTime) + L"|2026-12-11 16:00:00", g_posts[0]);
        }
        EXPECT_EQ(CStringW(), UpdateNote::GetUseTimeValue(L"LoginTime"));
    }
}

// The period of a run whose end was refused is in its waiting record, and only there: the
// next start sends that record once, then records its own login.
TEST_F(UseTimeTest, FailedPostAtTheEndWaitsAsARecordForTheNextStart)
{
    SetNow(9, 0);
    StartUseTime();
    g_bPostSucceeds = FALSE;
    SetNow(10, 15);
    m_useTime.EndUseTime();
    // After a refused end, both times are cleared and the period survives only as the waiting
    // PostJson record that FakeRecord built.
    EXPECT_EQ(CStringW(), UpdateNote::GetUseTimeValue(L"EndTime"));
    EXPECT_EQ(CStringW(), UpdateNote::GetUseTimeValue(L"LoginTime"));
    EXPECT_EQ(CStringW(FakeRecord(L"2026-12-11 09:00:00", L"2026-12-11 10:15:00")),
        UpdateNote::GetUseTimeValue(L"PostJson"));

    g_posts.clear();
    g_bPostSucceeds = TRUE;
    SetNow(11, 0);
    StartUseTime();
    ASSERT_EQ(1u, g_posts.size());
    EXPECT_EQ(L"2026-12-11 09:00:00|2026-12-11 10:15:00", g_posts[0]);
    EXPECT_EQ(CStringW(), UpdateNote::GetUseTimeValue(L"PostJson"));
    // After the waiting record has gone out, the new period starts with its end equal to its
    // login, 11:00.
    EXPECT_EQ(CStringW(L"2026-12-11 11:00:00"), UpdateNote::GetUseTimeValue(L"EndTime")) << "the new period has its end";
    EXPECT_EQ(CStringW(L"2026-12-11 11:00:00"), UpdateNote::GetUseTimeValue(L"LoginTime"));
}

TEST_F(UseTimeTest, PendingBodyIsResentAtStartEvenWithoutTimes)
{
    // This body has no sdt field, so FakeSend records it whole. At 13:50, in the quiet time, it is
    // still sent although no login is recorded.
    UpdateNote::SetUseTimeValue(L"PostJson", L"{\"pending\":1}");
    SetNow(13, 50);
    StartUseTime();
    ASSERT_EQ(1u, g_posts.size());
    EXPECT_EQ(L"{\"pending\":1}", g_posts[0]);
    EXPECT_EQ(CStringW(), UpdateNote::GetUseTimeValue(L"LoginTime"));
}

// A run that crashed leaves its login time and, kept by the crash-report run, its crash
// time; an older record may wait beside them. Every minute goes out once at the next start.
TEST_F(UseTimeTest, PeriodOfACrashedRunIsSentOnceBesideAWaitingRecord)
{
    // kOlder is a period of the day before; kSamePeriod is exactly the crashed run's period.
    const wchar_t kOlder[] = L"{\"sdt\":\"2026-12-10 09:00:00\",\"edt\":\"2026-12-10 15:00:00\"}";
    const wchar_t kSamePeriod[] = L"{\"sdt\":\"2026-12-11 09:00:00\",\"edt\":\"2026-12-11 10:15:00\"}";
    struct Case
    {
        const char* pszWhat;
        const wchar_t* pszPending;
        BOOL bPostSucceeds;
        std::vector<std::wstring> posts;
    };
    const std::wstring strOlder = L"2026-12-10 09:00:00|2026-12-10 15:00:00";
    const std::wstring strCrashed = L"2026-12-11 09:00:00|2026-12-11 10:15:00";
    // A waiting older record goes out first and the crashed period next, even when the older one
    // is refused again. A waiting record that is the crashed period itself goes out once only.
    const Case cases[] = {
        { "older record taken", kOlder, TRUE, { strOlder, strCrashed } },
        { "older record refused again", kOlder, FALSE, { strOlder, strCrashed } },
        { "no older record", L"", TRUE, { strCrashed } },
        // The record that waits is the crashed period itself: sent once, as it stands.
        { "the period waits already", kSamePeriod, FALSE, { strCrashed } },
        { "the period waits already and is taken", kSamePeriod, TRUE, { strCrashed } },
    };
    for (const Case& c : cases) {
        ::DeleteFileW(UpdateNote::GetPath());
        g_posts.clear();
        g_bPostSucceeds = c.bPostSucceeds;
        UpdateNote::SetUseTimeValue(L"LoginTime", L"2026-12-11 09:00:00");
        // The crash time is stored as "2026-12-11-10:15:00", with a hyphen before the hour, yet it
        // must be posted as "2026-12-11 10:15:00".
        UpdateNote::SetUseTimeValue(L"EndTime", L"2026-12-11-10:15:00");
        UpdateNote::SetUseTimeValue(L"PostJson", c.pszPending);
        SetNow(11, 0);
        StartUseTime();
        EXPECT_EQ(c.posts, g_posts) << c.pszWhat;
        // Whatever went out before, the new run's period starts at 11:00 with its end equal to its
        // login.
        EXPECT_EQ(CStringW(L"2026-12-11 11:00:00"), UpdateNote::GetUseTimeValue(L"EndTime")) << c.pszWhat;
        EXPECT_EQ(CStringW(L"2026-12-11 11:00:00"), UpdateNote::GetUseTimeValue(L"LoginTime")) << c.pszWhat;
    }
}
