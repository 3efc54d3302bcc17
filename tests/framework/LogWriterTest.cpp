/*
 * Tests the log writer singleton by logging through DuiSystem::LogEvent and reading the log file
 * back. SetUp releases any writer left over and makes a fresh one for dui.log in a new scratch
 * folder, at level 1, with a size limit of 1 << 20, five backups, and no rotation in the way of
 * most tests. The tests cover level filtering, the line layout (level word, date and time, a
 * bracketed number, " : ", the text, then CR), cutting of long text, rotation into dui.logbak.*
 * backups and their purge, lines from several threads, and the code page of the bytes written.
 */
#include "MessagePump.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <regex>
#include <sstream>
#include <atomic>
#include <thread>

namespace {

class LogWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing first means GetInstance below makes a new writer, so options a previous test
        // set (a level, a zero size limit, an empty path) do not carry over.
        CLogWriter::Release();
        m_strFolder = TestFiles::MakeScratchFolder(L"fwtest_log");
        // The scratch folder's path ends in a separator, so names are appended directly; TearDown
        // drops that last character before removing the tree.
        m_strLog = m_strFolder + L"dui.log";
        CLogWriter* pLog = CLogWriter::GetInstance();
        pLog->SetOptions(m_strLog.c_str());
        pLog->SetLogLevel(1);
        pLog->SetMaxFileSize(1 << 20);
        pLog->SetMaxFileNumber(5);
    }
    void TearDown() override
    {
        CLogWriter::Release();
        TestFiles::RemoveTree(m_strFolder.substr(0, m_strFolder.size() - 1));
    }
    // Splits only at '\n', so each line keeps the '\r' the writer puts before it, which is why the
    // tests' patterns end in \r; an empty or missing file gives no lines.
    std::vector<std::string> Lines(const std::wstring& strPath) const
    {
        std::vector<std::string> lines;
        std::istringstream in(TestFiles::ReadFile(strPath));
        for (std::string strLine; std::getline(in, strLine);)
            lines.push_back(strLine);
        return lines;
    }
    // ListFiles gives bare names without the folder, which is why the rotation test prefixes
    // m_strFolder before reading a backup.
    std::vector<std::wstring> Backups() const { return TestFiles::ListFiles(m_strFolder + L"dui.logbak.*"); }

    std::wstring m_strFolder;
    std::wstring m_strLog;
};

} // namespace

// With the minimum at 4, the debug and info calls write nothing and only the error and critical
// lines land, so exactly two lines are expected.
TEST_F(LogWriterTest, WritesLevelsAtOrAboveTheMinimum)
{
    CLogWriter::GetInstance()->SetLogLevel(4);
    DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"debug %d", 1);
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"info %d", 2);
    DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"error %s %d", L"text", 4);
    DuiSystem::LogEvent(LOG_LEVEL_CRITICAL, L"critical");
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 2u);
    // The whole first line must match: level word, a yyyy-mm-dd hh:mm:ss stamp, a bracketed
    // number, " : ", the formatted text with its wide %s argument, and the trailing CR.
    const std::regex pattern("ERROR \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\[\\d+\\] : error text 4\r");
    EXPECT_TRUE(std::regex_match(lines[0], pattern)) << lines[0];
    // "CRITICAL " is nine characters, so only the level word and its space are checked.
    EXPECT_EQ(lines[1].substr(0, 9), "CRITICAL ");
}

TEST_F(LogWriterTest, DisabledWriterCreatesNoFile)
{
    CLogWriter::Release();
    // An empty path leaves the writer with nothing to open, so not even a critical line makes the
    // file.
    CLogWriter::GetInstance()->SetOptions(L"");
    DuiSystem::LogEvent(LOG_LEVEL_CRITICAL, L"nothing");
    EXPECT_FALSE(TestFiles::Exists(m_strLog));
}

// The writer adds its own line end, and a text that already ends in \n must not give an extra
// empty line: two calls give exactly two lines.
TEST_F(LogWriterTest, TextWithItsOwnLineEndGivesOneLine)
{
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"first\n");
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"second");
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(": first\r"), std::string::npos);
    EXPECT_NE(lines[1].find(": second\r"), std::string::npos);
}

TEST_F(LogWriterTest, LongTextIsCutTo519Characters)
{
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"%s", std::wstring(600, L'x').c_str());
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 1u);
    const size_t nStart = lines[0].find(" : ") + 3;
    // The text is what follows " : "; less the final CR, the 600 x's must come back as 519
    // characters.
    EXPECT_EQ(lines[0].size() - nStart - 1, 519u);   // less the CR
}

// With a limit of 0 the first line goes into an empty file and no backup is made; before the
// second line the file has content, so it is renamed to a dated backup and "two" starts a new log
// by itself.
TEST_F(LogWriterTest, SizeLimitZeroRotatesBeforeEveryLineOnceFileHasContent)
{
    CLogWriter::GetInstance()->SetMaxFileSize(0);
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"one");
    EXPECT_TRUE(Backups().empty());
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"two");
    const std::vector<std::wstring> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(std::regex_match(backups[0], std::wregex(L"dui\\.logbak\\.\\d{4}(-\\d{2}){5}\\.log"))) << backups[0];
    EXPECT_NE(TestFiles::ReadFile(m_strFolder + backups[0]).find(": one"), std::string::npos);
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": two"), std::string::npos);
}

TEST_F(LogWriterTest, FailedRotationKeepsAppendingToTheCurrentLog)
{
    CLogWriter::GetInstance()->SetMaxFileSize(0);
    // This first line makes the file non-empty, so with the limit of 0 the next line tries a
    // rotation.
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"kept one");
    // A reader that does not share deletion keeps the file from being renamed.
    HANDLE hHold = ::CreateFileW(m_strLog.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle is opened without FILE_SHARE_DELETE, so the rename the rotation needs cannot
    // happen while it is held.
    ASSERT_NE(hHold, INVALID_HANDLE_VALUE);
    DuiSystem::LogEvent(LOG_LEVEL_INFO, L"kept two");
    ::CloseHandle(hHold);
    // The failed rotation leaves no backup and loses no line: both lines sit in the one log.
    EXPECT_TRUE(Backups().empty());
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("kept one"), std::string::npos);
    EXPECT_NE(lines[1].find("kept two"), std::string::npos);
}

// Seven backups are made whose names and dates run in opposite orders, so the test shows
// PurgeBackups goes by file time and not by name.
TEST_F(LogWriterTest, PurgeDeletesTheOldestBackupsBeyondTheNumber)
{
    for (int i = 0; i < 7; ++i) {
        // Names count down: i = 0 gives day 07 in the name, i = 6 gives day 01.
        const std::wstring strPath = m_strFolder + L"dui.logbak.2024-01-0" + std::to_wstring(7 - i) + L"-00-00-00.log";
        TestFiles::WriteFile(strPath, "old");
        HANDLE hFile = ::CreateFileW(strPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // Dates count up: the fourth field is the day of the month, so i = 0 is dated 1 January
        // and i = 6 is dated 7 January.
        SYSTEMTIME st { 2024, 1, 0, static_cast<WORD>(1 + i), 0, 0, 0, 0 };   // file i is the i-th oldest
        FILETIME ft;
        ::SystemTimeToFileTime(&st, &ft);
        ::SetFileTime(hFile, nullptr, nullptr, &ft);
        ::CloseHandle(hFile);
    }
    TestFiles::WriteFile(m_strFolder + L"other.log", "unrelated");
    // Keeping 5 of the 7 matches deletes the two dated oldest, i = 0 and i = 1, named ...-07 and
    // ...-06; other.log does not match the pattern and stays.
    CLogWriter::GetInstance()->PurgeBackups(m_strFolder.c_str(), L"dui.logbak.*", 5);
    EXPECT_EQ(Backups().size(), 5u);
    // Written first with the names ...-07 and ...-06 but dated oldest: those two go.
    EXPECT_FALSE(TestFiles::Exists(m_strFolder + L"dui.logbak.2024-01-07-00-00-00.log"));
    EXPECT_FALSE(TestFiles::Exists(m_strFolder + L"dui.logbak.2024-01-06-00-00-00.log"));
    EXPECT_TRUE(TestFiles::Exists(m_strFolder + L"dui.logbak.2024-01-05-00-00-00.log"));
    EXPECT_TRUE(TestFiles::Exists(m_strFolder + L"other.log"));
}

// Four threads of 50 calls give 200 lines; each must end in one complete " : thread t line i" with
// its CR, so no two calls' text shares a line.
TEST_F(LogWriterTest, LinesFromManyThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                DuiSystem::LogEvent(LOG_LEVEL_INFO, L"thread %d line %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 200u);
    for (const std::string& strLine : lines)
        EXPECT_TRUE(std::regex_search(strLine, std::regex(" : thread \\d line \\d+\r$"))) << strLine;
}

TEST_F(LogWriterTest, LoggingOnAnotherThreadWhileTheWriterIsReleasedNeverMeetsAFreedWriter)
{
    // The writer is released and made anew over and over while another thread logs; a line
    // either lands whole in the file or is dropped while no writer exists.
    std::atomic<bool> bStop { false };
    // Counts finished log calls, so the main thread can tell the other thread has started and how
    // far it got.
    std::atomic<int> nLogged { 0 };
    std::thread logger([&] {
        while (!bStop) {
            DuiSystem::LogEvent(LOG_LEVEL_INFO, L"from the other thread %d", nLogged.load());
            ++nLogged;
        }
    });
    // The releases start once the other thread logs, and go on until it has logged a while.
    const DWORD dwEnd = ::GetTickCount() + 10000;
    // The release loop waits up to 10 s for the other thread's first call to return, so the two
    // really overlap.
    MessagePump::RunUntil([&nLogged] { return nLogged.load() > 0; }, 10000);
    const int nFirst = nLogged.load();
    // The loop runs at least 500 release cycles and goes on until the other thread has logged 200
    // more lines, but stops at dwEnd whatever the counts; e.g. 500 cycles done with only nFirst +
    // 150 logged means it keeps cycling.
    for (int i = 0; (i < 500 || nLogged.load() < nFirst + 200) && ::GetTickCount() < dwEnd; ++i) {
        CLogWriter::Release();
        CLogWriter* pLog = CLogWriter::GetInstance();
        pLog->SetOptions(m_strLog.c_str());
        pLog->SetLogLevel(1);
        // Each new writer gets the same path and level as in SetUp, so lines logged between
        // releases keep going to the same file.
        pLog->SetMaxFileSize(1 << 24);
        if (i % 50 == 0)
            ::Sleep(1);   // leaves the other thread its turn: the interleaving is the point
    }
    bStop = true;
    logger.join();
    // Checks the overlap really happened, not just that the loop ran.
    EXPECT_GE(nLogged.load(), nFirst + 200) << "the other thread hardly logged";
    // The number of lines is not checked, since calls made while no writer exists are dropped;
    // every line that is there must be whole.
    for (const std::string& strLine : Lines(m_strLog))
        EXPECT_TRUE(std::regex_search(strLine, std::regex("^INFO .* : from the other thread \\d+\r$"))) << strLine;
}

// The three texts are logged and each line's bytes after " : " are decoded with the ANSI code page
// to compare with the text written.
TEST_F(LogWriterTest, ChineseTextReadsBackInTheUsersAnsiCodePage)
{
    // The log is 8-bit text in the user's ANSI code page; on a Traditional Chinese Windows
    // (the tests' prefix) every character of the program's own texts must survive.
    ASSERT_EQ(950u, ::GetACP()) << "the tests' Wine prefix must run with code page 950 (scripts/wine-prefix.sh)";
    const wchar_t* const texts[] = {
        L"登入失敗\n",
        L"檔案更新伺服器 連線失敗 錯誤類型(1) 錯誤代碼(40001)",
        L"更新 商品樹.json失敗, 帳號不能為空；密碼：「******」",
    };
    for (const wchar_t* pszText : texts)
        DuiSystem::LogEvent(LOG_LEVEL_INFO, L"%s", pszText);
    const std::vector<std::string> lines = Lines(m_strLog);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The bytes taken include the trailing CR, which is why the expected text gets L"\r"
        // appended below.
        const std::string strBytes = lines[i].substr(lines[i].find(" : ") + 3);
        // With MB_ERR_INVALID_CHARS the length is 0 when the bytes are not valid in the code page;
        // then strText stays empty and the comparison fails for that line.
        const int nWide = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, strBytes.data(),
            static_cast<int>(strBytes.size()), nullptr, 0);
        std::wstring strText(static_cast<size_t>(std::max(nWide, 0)), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, strBytes.data(), static_cast<int>(strBytes.size()), &strText[0], nWide);
        std::wstring strExpected = texts[i];
        // The first text ends in \n, which the writer does not repeat, so it is dropped from the
        // expected text.
        if (!strExpected.empty() && strExpected.back() == L'\n')
            strExpected.pop_back();
        EXPECT_TRUE(strText == strExpected + L"\r") << "line " << i + 1 << ": " << lines[i];
    }
}
