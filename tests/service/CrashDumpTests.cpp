// The crash handler, the dump list and the dump sender against the stand-in feedback server.
#include "tests/framework/MessagePump.h"
#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/CrashContext.h"
#include "service/CrashHandler.h"
#include "service/CrashReport.h"
#include "service/CrashReportMode.h"
#include "service/DumpList.h"
#include "service/DumpSender.h"
#include "service/FeedbackClient.h"
#include "service/Md5.h"
#include "service/UpdateNote.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// Points the feedback server's two origins at the stand-in, under a tag of the test's own
// (and behaviour words, when given, on either).
void UseFeedbackStandIn(const TempProgramFolder& folder, const std::string& reportPrefix,
                        const std::string& uploadPrefix)
{
    const CStringW report = CTextCodec::FromUtf8("http://127.0.0.1:" + std::to_string(StandIn::Port("feedback")) + "/" +
                                                 reportPrefix);
    const CStringW upload = CTextCodec::FromUtf8("http://127.0.0.1:" + std::to_string(StandIn::Port("upload")) + "/" +
                                                 uploadPrefix);
    // Both origins go into the folder's SYS\SET\QRN.ini under FEEDBACK. Each test calls this
    // before it runs the sender or the crash child in that folder, so the ini file already names
    // the origins when they run.
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"FEEDBACK", L"Report", report);
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"FEEDBACK", L"Upload", upload);
}

// Hex MD5 of the bytes, returned as UTF-8 text. Tests compare it with a list entry's code and the
// form's "pm" value, and search for it inside upload bodies to tell which dump an upload carried.
std::string Md5Of(const std::string& bytes)
{
    CStringW md5;
    Md5HexOfBuffer(bytes.data(), bytes.size(), &md5);
    return CTextCodec::ToUtf8(md5);
}

// A FILETIME counts 100 ns units, so a second is 10,000,000 units. DaysAgo(2) moves back 172800 s.
// DaysAgo(0, 3950) moves back 3950 s, about an hour. nDays is widened before the multiply, so the
// whole offset is computed in 64 bits.
FILETIME DaysAgo(int nDays, int nExtraSeconds = 0)
{
    FILETIME now {};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value {};
    value.LowPart = now.dwLowDateTime;
    value.HighPart = now.dwHighDateTime;
    value.QuadPart -= (static_cast<ULONGLONG>(nDays) * 86400 + nExtraSeconds) * 10000000ULL;
    FILETIME result {};
    result.dwLowDateTime = value.LowPart;
    result.dwHighDateTime = value.HighPart;
    return result;
}

// Opens the file for attribute writes only, with read and write sharing, and sets just the last
// write time; the creation and access times are passed as null and stay as they were. ASSERT_NE in
// a void helper records a fatal failure and returns before SetFileTime.
void SetWriteTime(const CStringW& path, const FILETIME& time)
{
    const HANDLE hFile = ::CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    ::SetFileTime(hFile, nullptr, nullptr, &time);
    ::CloseHandle(hFile);
}

// The number from LocalDateDaysAgo, as decimal text. Tests use it both as an entry's date and to
// overwrite the first eight characters of a DumpName, so a name and its entry agree on the day.
std::string DateText(int nDaysAgo)
{
    return std::to_string(LocalDateDaysAgo(nDaysAgo));
}

// A listed dump: the file with the given bytes and an entry whose "code" is its MD5
// (unless code is given), "state" as asked.
struct ListedDump
{
    // The file name inside the dump folder; also the list entry's key.
    std::string name;
    // The file's content. It is written only when the name passes IsDumpFileName.
    std::string bytes;
    // True marks the entry sent through MarkDumpSent after it is added.
    bool state;
    std::string date;
    // Overrides the entry's MD5. Empty means the MD5 of bytes, so a non-empty wrong value makes
    // the entry disagree with its file.
    std::string code;
};

// One CDumpListLock spans load, add and save, so the new entries join whatever the list already
// holds instead of replacing it. WriteListedDumps is called in the middle of a sender run for that
// reason as well.
void WriteListedDumps(const std::vector<ListedDump>& dumps)
{
    CDumpListLock lock;
    LoadDumpList();
    const CStringW folder = GetDumpFolder();
    for (const ListedDump& dump : dumps)
    {
        // Names that fail IsDumpFileName, such as "..\\20240305_090702.dmp", still get a list
        // entry, but no file is written for them.
        if (IsDumpFileName(CStringA(dump.name.c_str())))
            WriteWholeFile(folder + L"\\" + CTextCodec::FromUtf8(dump.name), dump.bytes);
        DumpRecord record;
        // The c_str() pointer is used within the same full expression, while the temporary string
        // still exists.
        record.md5 = (dump.code.empty() ? Md5Of(dump.bytes) : dump.code).c_str();
        record.mac = "0A1B2C3D4E5F";
        record.info.strOs = "Windows 10 x64";
        record.info.strAppVersion = "19";
        record.info.strQuoteVersion = "3.2.1";
        AddDumpListEntry(record, dump.name.c_str(), dump.date.c_str());
        if (dump.state)
            MarkDumpSent(dump.name.c_str());
    }
    // Inside a helper a failed ASSERT only records a fatal failure; the calling test goes on.
    ASSERT_TRUE(SaveDumpList());
}

// A snapshot of the list keyed by entry name, taken under the lock. When LoadDumpList fails, the
// map is empty, so tests that must tell a missing list from an empty one also check
// FileExists(GetDumpListPath()).
std::map<std::string, DumpListEntry> ReadList()
{
    std::map<std::string, DumpListEntry> entries;
    CDumpListLock lock;
    if (!LoadDumpList())
        return entries;
    for (const DumpListEntry& entry : GetDumpListEntries())
        entries[entry.name.GetString()] = entry;
    return entries;
}

// Names of the *.dmp files in the dump folder, sorted so tests can compare whole vectors. A folder
// with no match, or no folder at all, gives an empty vector.
std::vector<std::string> DumpFilesOnDisk()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data {};
    const HANDLE hFind = ::FindFirstFileW(GetDumpFolder() + L"\\*.dmp", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(CTextCodec::ToUtf8(data.cFileName));
    while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    std::sort(names.begin(), names.end());
    return names;
}

// DumpName(5) gives "20261201_000005.dmp". %06d keeps the name at 19 characters for indexes up to
// 999999.
std::string DumpName(int nIndex)
{
    char szName[32];
    std::snprintf(szName, sizeof(szName), "20261201_%06d.dmp", nIndex);
    return szName;
}

// What the crash-report run that the filter starts does.
enum class Reporter
{
    // The ZELO_CRASH_REPORT variable is cleared, so the child runs RunCrashReportMode.
    Full,     // lists, reports and uploads the dump
    // ZELO_CRASH_REPORT=record: the child only calls RecordCrashDump.
    Record,   // only lists the dump
    // ZELO_CRASH_REPORT=none: the report run returns 0 at once.
    None,     // nothing
};

// Runs the crash child with the folder and the environment it needs; its exit code. A
// child that does not end within the bound (a filter that hangs) is ended, and 0xFFFFFFFE
// returned.
DWORD RunCrashChild(const TempProgramFolder& folder, const wchar_t* pszMode, Reporter reporter)
{
    // Finds crash_child.exe beside the test executable. The three variables are set in this
    // process; the child inherits them because CreateProcessW gets a null environment. A null
    // value for ZELO_CRASH_REPORT deletes the variable. Exit codes: 0xFFFFFFFF when the child
    // cannot start, 0xFFFFFFFE when it runs past 120 s and is terminated with that code. A child
    // that faults ends with EXCEPTION_ACCESS_VIOLATION as its code.
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    CStringW child(szSelf);
    // ReverseFind gives the index of the last backslash. Left(index + 1) keeps the folder with its
    // trailing backslash, and the child's file name is appended to it.
    child = child.Left(child.ReverseFind(L'\\') + 1) + L"crash_child.exe";
    ::SetEnvironmentVariableW(L"ZELO_CRASH_FOLDER", folder.Path());
    ::SetEnvironmentVariableW(L"ZELO_CRASH_ACCOUNT", L"demo");
    ::SetEnvironmentVariableW(L"ZELO_CRASH_REPORT",
                              reporter == Reporter::Full ? nullptr : (reporter == Reporter::Record ? L"record" : L"none"));
    CStringW commandLine;
    // pszMode may hold several arguments, such as "/crashreport NAME", and they go in unquoted.
    commandLine.Format(L"\"%s\" %s", child.GetString(), pszMode);
    // CreateProcessW may write into its command-line argument, so it gets a writable copy rather
    // than the CStringW's buffer.
    std::wstring buffer(commandLine.GetString());
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(child, &buffer[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    DWORD nExit = 0xFFFFFFFE;
    if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &nExit);
    else
        ::TerminateProcess(process.hProcess, nExit);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return nExit;
}

// Waits (bounded) for a file that another process writes when it is done.
bool WaitForFile(const CStringW& path)
{
    // Polls for the file while MessagePump::RunUntil pumps messages, up to 120 s, and returns
    // whether the file appeared.
    return MessagePump::RunUntil([&path] { return FileExists(path); }, 120000);
}

// Finds the value of key in an application/x-www-form-urlencoded body. With body "id=JXQ&pm=abc"
// and key "pm": rfind finds "&pm=" at 6, the body does not start with "pm=", so at becomes 7,
// start becomes 10, and with no later '&' the value is "abc". Key "id" matches the body's start,
// so at is 0. A key that is not there gives "<missing>".
std::string FormValue(const std::string& body, const std::string& key)
{
    const std::string field = key + "=";
    size_t at = body.rfind("&" + field);
    // A match at the body's start wins over any later "&key=". Otherwise the last occurrence is
    // taken, moved past its '&'.
    at = body.compare(0, field.size(), field) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    if (at == std::string::npos)
        return "<missing>";
    const size_t start = at + field.size();
    const size_t end = body.find('&', start);
    return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs the sender on a thread of its own, so the test thread can act while an upload is held.
DWORD WINAPI SenderThread(LPVOID)
{
    return SendPendingDumps(nullptr);
}

} // namespace

// The whole crash path runs in a child process: the fault, the dump, the reporter run, the list
// entry, the report form, the upload and the feedback file. The checks then compare each of them
// with the dump's bytes.
TEST(CrashHandler, AccessViolationLeavesDumpListEntryReportAndUpload)
{
    TempProgramFolder folder(L"crash");
    const std::string tag = StandIn::UniqueTag("crash");
    UseFeedbackStandIn(folder, tag, tag);

    const DWORD nExit = RunCrashChild(folder, L"crash", Reporter::Full);
    // An unhandled fault ends the process with the exception code as its exit code, so the filter
    // let the fault through after it handled it.
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), nExit) << "the process ends with the fault";
    // report.done holds the result of RunCrashReportMode as decimal text. "0" is the expected
    // result.
    ASSERT_TRUE(WaitForFile(folder.File(L"report.done"))) << "the crash-report run finished";
    EXPECT_EQ("0", ReadWholeFile(folder.File(L"report.done")));

    // The dump, written under the program folder's SYS\DMP.
    const std::vector<std::string> dumps = DumpFilesOnDisk();
    ASSERT_EQ(1u, dumps.size());
    const std::string name = dumps[0];
    EXPECT_TRUE(IsDumpFileName(CStringA(name.c_str()))) << name;
    const CStringW dumpPath = GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(name);
    const std::string dumpBytes = ReadWholeFile(dumpPath);
    ASSERT_GE(dumpBytes.size(), 4u);
    // "MDMP" is the minidump file signature.
    EXPECT_EQ("MDMP", dumpBytes.substr(0, 4));

    CStringW exceptionText;
    ASSERT_TRUE(ReadDumpExceptionText(dumpPath, exceptionText)) << "the dump has its exception stream";
    const std::string text = CTextCodec::ToUtf8(exceptionText);
    // The first check says the text starts with the error line. The second says that line stands
    // alone or is followed by a newline, so a longer code such as "0xc00000051" does not pass.
    EXPECT_EQ(0u, text.find("ErrorCode: 0xc0000005")) << text;
    EXPECT_TRUE(text == "ErrorCode: 0xc0000005" || text.find("ErrorCode: 0xc0000005\n") == 0) << text;

    // The list entry, acknowledged by the upload.
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(name));
    const DumpListEntry& entry = entries.at(name);
    EXPECT_TRUE(entry.state) << "an acknowledged upload marks the dump sent";
    // The entry's date equals the eight-digit date at the start of the dump's name.
    EXPECT_EQ(name.substr(0, 8), std::string(entry.date.GetString()));
    EXPECT_EQ(Md5Of(dumpBytes), std::string(entry.code.GetString()));
    // The account comes from ZELO_CRASH_ACCOUNT in the crashing run and reaches the reporter run
    // through the command line.
    EXPECT_STREQ("demo", entry.loginid.GetString());
    EXPECT_STREQ("Windows 10 x64", entry.os.GetString());
    EXPECT_STREQ("0A1B2C3D4E5F", entry.mac.GetString());
    EXPECT_STREQ("19", entry.zelo.GetString());
    EXPECT_STREQ("3.2.1", entry.quote.GetString());

    // The report and the upload reached the stand-in.
    const std::vector<StandInRecord> records = StandIn::Records(tag);
    const StandInRecord* pException = nullptr;
    const StandInRecord* pUpload = nullptr;
    // When several records share a path, the last one is kept.
    for (const StandInRecord& record : records)
    {
        if (record.path == "/" + tag + "/exception")
            pException = &record;
        if (record.path == "/" + tag + "/upload")
            pUpload = &record;
    }
    ASSERT_NE(pException, nullptr);
    ASSERT_NE(pUpload, nullptr);
    const std::string form = pException->body;
    // Form values arrive URL-encoded: a space is %20, ':' is %3A and a newline is %0A. So
    // "LoginID: demo" followed by a blank line reads as "LoginID%3A%20demo%0A%0A".
    EXPECT_EQ("JXQ", FormValue(form, "id"));
    EXPECT_EQ(Md5Of(dumpBytes), FormValue(form, "pm"));
    EXPECT_EQ("Windows%2010%20x64", FormValue(form, "os"));
    EXPECT_EQ(0u, FormValue(form, "st").find("LoginID%3A%20demo%0A%0AErrorCode%3A%200xc0000005"))
        << "the report text, URL-encoded: " << FormValue(form, "st");
    EXPECT_NE(std::string::npos, pUpload->Header("Content-Type").find("multipart/form-data"));
    // The first 64 bytes of the dump appear inside the multipart body, so the upload carries the
    // file itself and not only its digest.
    EXPECT_NE(std::string::npos, pUpload->body.find(dumpBytes.substr(0, 64))) << "the dump file travels";
    EXPECT_NE(std::string::npos, pUpload->body.find(Md5Of(dumpBytes)));

    // The feedback dialog got the digest and the form as its tail.
    const std::string feedback = ReadWholeFile(folder.File(L"feedback.txt"));
    // feedback.txt is the product code, the MD5 and the form body joined by newlines, the way
    // RecordFeedback in the child writes them.
    EXPECT_EQ("JXQ\n" + Md5Of(dumpBytes) + "\n" + form, feedback);
    // The crash time is kept as the usage end time.
    EXPECT_EQ(name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + "-" + name.substr(9, 2) + ":" +
                  name.substr(11, 2) + ":" + name.substr(13, 2),
              CTextCodec::ToUtf8(UpdateNote::GetUseTimeValue(L"EndTime")));
}

// Each case gets a fresh folder and tag. The child returns 8 when the C runtime heap is the
// process heap; the test is skipped then, since locking it would also stop the dump writer.
TEST(CrashHandler, FilterAllocatesNothingAndTheReporterRunListsTheDump)
{
    // The child's C runtime heap is held locked by another thread while it faults, as a
    // thread that crashed inside the allocator leaves it: a filter that allocated would
    // wait for ever. With no reporter run, nothing lists the dump.
    const struct
    {
        const char* what;
        Reporter reporter;
        bool listed;
    } cases[] = {
        { "reporter runs", Reporter::Full, true },
        { "no reporter run", Reporter::None, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempProgramFolder folder(L"heaplocked");
        const std::string tag = StandIn::UniqueTag("heaplocked");
        UseFeedbackStandIn(folder, tag, tag);

        const DWORD nExit = RunCrashChild(folder, L"heaplocked", c.reporter);
        if (nExit == 8)
            GTEST_SKIP() << "the C runtime allocates from the system's own heap, which the dump writer needs too";
        EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), nExit) << "the filter came back with the heap locked";
        const std::vector<std::string> dumps = DumpFilesOnDisk();
        ASSERT_EQ(1u, dumps.size()) << "the filter wrote the dump";
        // With Reporter::None the list file must not exist at all, so the filter itself wrote no
        // entry.
        if (!c.listed)
        {
            EXPECT_FALSE(FileExists(GetDumpListPath())) << "the filter itself lists nothing";
            continue;
        }
        ASSERT_TRUE(WaitForFile(folder.File(L"report.done"))) << "the reporter run was started and finished";
        EXPECT_EQ("0", ReadWholeFile(folder.File(L"report.done")));
        const auto entries = ReadList();
        ASSERT_EQ(1u, entries.count(dumps[0])) << "the reporter run listed the dump";
        EXPECT_TRUE(entries.at(dumps[0]).state);
        EXPECT_STREQ("demo", entries.at(dumps[0]).loginid.GetString()) << "the crashed run's account came along";
        EXPECT_STREQ("Windows 10 x64", entries.at(dumps[0]).os.GetString());
    }
}

// Encodes a context, places it after kCrashContextSwitch in a full command line, and reads back
// both the report name and every field. The cases cover empty values, quotes, blanks, dashes and
// non-ASCII text (UTF-8 bytes in strOs, UTF-16 in the account).
TEST(CrashReportRun, ContextTravelsWholeInTheCommandLine)
{
    const struct
    {
        const char* what;
        const char* os;
        const wchar_t* account;
    } cases[] = {
        { "plain", "Windows 10 x64", L"demo" },
        { "empty values", "", L"" },
        { "quotes, blanks and dashes", "Windows \"11\" -x64-", L"a b-\"c\"" },
        { "not ASCII", "\xe8\xa6\x96\xe7\xaa\x97", L"\u5e33\u865f" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CrashContext context;
        context.info.strOs = c.os;
        context.info.strCpu = "Test CPU";
        context.info.strQuoteVersion = "3.2.1";
        context.account = c.account;
        const CStringW commandLine = L"\"C:\\Kestrava\\Kestrava.exe\" /crashreport 20240305_090702.dmp " +
                                     CStringW(kCrashContextSwitch) + L" " + EncodeCrashContext(context);
        EXPECT_STREQ(L"20240305_090702.dmp", FindCrashReportSwitch(commandLine).GetString());
        const CrashContext read = FindCrashContextSwitch(commandLine);
        EXPECT_STREQ(c.os, read.info.strOs.GetString());
        EXPECT_STREQ("Test CPU", read.info.strCpu.GetString());
        EXPECT_STREQ("3.2.1", read.info.strQuoteVersion.GetString());
        // strTradeVersion is never set in these cases and reads back empty.
        EXPECT_STREQ("", read.info.strTradeVersion.GetString());
        EXPECT_STREQ(c.account, read.account.GetString());
    }
    // A damaged or missing context reads as empty values.
    for (const wchar_t* pszDamaged : { L"x /crashcontext 41-42", L"x /crashcontext zz-------", L"x" })
        EXPECT_STREQ(L"", FindCrashContextSwitch(pszDamaged).account.GetString());
}

TEST(CrashHandler, SecondEntryOnTheHandlingThreadReturnsAtOnceAndWritesNothing)
{
    TempProgramFolder folder(L"reenter");
    const std::string tag = StandIn::UniqueTag("reenter");
    UseFeedbackStandIn(folder, tag, tag);
    // Exit code 0 from the child means its second OnCrash returned EXCEPTION_EXECUTE_HANDLER and
    // left no new .dmp. With Reporter::Record, the only entry is the one recorded for the first
    // dump, which the child waited for before deleting that file.
    EXPECT_EQ(0u, RunCrashChild(folder, L"reenter", Reporter::Record));
    EXPECT_EQ(1u, ReadList().size()) << "one list entry: the first handling's";
}

TEST(CrashHandler, DumpNameTakenAlreadyEndsTheHandlingWithNothingFurther)
{
    TempProgramFolder folder(L"occupied");
    const std::string tag = StandIn::UniqueTag("occupied");
    UseFeedbackStandIn(folder, tag, tag);
    // The child fills the names for the current second and the four after it. The fault still ends
    // the process with the exception code.
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunCrashChild(folder, L"occupied", Reporter::Full));
    // Still five files: no further dump was written, and none of the five was overwritten.
    EXPECT_EQ(5u, DumpFilesOnDisk().size());
    for (const std::string& name : DumpFilesOnDisk())
        EXPECT_EQ("occupied", ReadWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(name))) << "not overwritten";
    EXPECT_FALSE(FileExists(GetDumpListPath())) << "no list entry";
    EXPECT_TRUE(StandIn::Records(tag).empty()) << "no report";
}

// Only a JSON object whose "code" is the four-character string "0000" counts. A five-zero string,
// a number, an array, another key, HTML or an empty answer does not.
TEST(DumpList, AcknowledgementIsTheFourZeroCodeOfAJsonObject)
{
    const struct
    {
        const char* answer;
        bool acknowledged;
    } cases[] = {
        { R"({"code":"0000"})", true },
        { R"({"code":"0000","message":"ok"})", true },
        { R"({"code":"00000"})", false },
        { R"({"code":0})", false },
        { R"(["0000"])", false },
        { R"({"message":"0000"})", false },
        { "<html>0000</html>", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.acknowledged, IsReportAcknowledged(c.answer)) << c.answer;
}

TEST(DumpList, ListIsEncryptedAndAFileOfBadLengthReadsAsMissing)
{
    TempProgramFolder folder(L"dmplist");
    // The file's size is a whole number of 16-byte blocks and the dump name does not appear in it.
    // Cutting one byte makes the load fail and leaves no entries in memory.
    WriteListedDumps({ { DumpName(1), "dump one", true, DateText(0), "" } });
    const std::string cipher = ReadWholeFile(GetDumpListPath());
    EXPECT_EQ(0u, cipher.size() % 16);
    EXPECT_EQ(std::string::npos, cipher.find(DumpName(1))) << "the names are not in plain text";
    EXPECT_EQ(1u, ReadList().size());

    WriteWholeFile(GetDumpListPath(), cipher.substr(0, cipher.size() - 1));
    CDumpListLock lock;
    EXPECT_FALSE(LoadDumpList());
    EXPECT_TRUE(GetDumpListEntries().empty());
}

// An accepted name is eight digits, '_', six digits and a lowercase ".dmp", with no path part. The
// cases reject parent steps, a drive, trailing "\\..", misplaced digits, an upper-case extension,
// a '-' separator, a letter O among the digits, and an empty name.
TEST(DumpList, OnlyDumpFileNamesAreAccepted)
{
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        { "20240305_090702.dmp", true },
        { "..\\..\\20240305_090702.dmp", false },
        { "..\\victim.dmp", false },
        { "C:\\20240305_090702.dmp", false },
        { "20240305_090702.dmp\\..", false },
        { "2024030_0907020.dmp", false },
        { "20240305_090702.DMP", false },
        { "20240305-090702.dmp", false },
        { "2024O305_090702.dmp", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, IsDumpFileName(CStringA(c.name))) << c.name;
}

// All three entries are sent. Only the file times decide: the five-day-old file and its entry go,
// and the two-day-old and new ones stay.
TEST(DumpSender, AgeOutDropsDumpsAndEntriesOlderThanThreeDays)
{
    TempProgramFolder folder(L"ageout");
    UseFeedbackStandIn(folder, StandIn::UniqueTag("ageout"), StandIn::UniqueTag("ageout"));
    // Dumps written 5, 2 and 0 days ago, all sent.
    WriteListedDumps({ { DumpName(5), "five", true, DateText(5), "" },
                       { DumpName(2), "two", true, DateText(2), "" },
                       { DumpName(0), "zero", true, DateText(0), "" } });
    // DumpName(0) keeps its fresh write time from WriteListedDumps.
    SetWriteTime(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(DumpName(5)), DaysAgo(5));
    SetWriteTime(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(DumpName(2)), DaysAgo(2));
    SendPendingDumps(nullptr);
    EXPECT_EQ((std::vector<std::string> { DumpName(0), DumpName(2) }), DumpFilesOnDisk());
    const auto entries = ReadList();
    EXPECT_EQ(0u, entries.count(DumpName(5)));
    EXPECT_EQ(1u, entries.count(DumpName(2)));
    EXPECT_EQ(1u, entries.count(DumpName(0)));
}

// Names: i < 5 gives DumpName(130..134), the highest names. The others give DumpName(100..129).
TEST(DumpSender, AgeOutKeepsTheNewest30DumpFiles)
{
    TempProgramFolder folder(L"keep30");
    UseFeedbackStandIn(folder, StandIn::UniqueTag("keep30"), StandIn::UniqueTag("keep30"));
    // 35 recent dumps; the lower the number, the older the file (names sort the other way
    // for the first ones, so that the order by name cannot pass for the order by time).
    std::vector<ListedDump> many;
    for (int i = 0; i < 35; ++i)
        many.push_back({ DumpName(100 + (i < 5 ? 30 + i : i - 5)), "dump " + std::to_string(i), true, DateText(0), "" });
    WriteListedDumps(many);
    // Write times: i = 0 is 3950 s old and i = 34 is 3610 s old, so i = 0..4 are the oldest files
    // even though their names sort last.
    for (int i = 0; i < 35; ++i)
        SetWriteTime(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(many[i].name), DaysAgo(0, 3600 + (35 - i) * 10));
    SendPendingDumps(nullptr);
    const std::vector<std::string> kept = DumpFilesOnDisk();
    EXPECT_EQ(30u, kept.size());
    const auto entries = ReadList();
    for (int i = 0; i < 35; ++i)
    {
        const bool bGone = std::find(kept.begin(), kept.end(), many[i].name) == kept.end();
        // Exactly the five oldest by time are removed, each with its list entry.
        EXPECT_EQ(i < 5, bGone) << many[i].name;
        EXPECT_EQ(i < 5 ? 0u : 1u, entries.count(many[i].name)) << "the entry goes with its file";
    }
}

// All cases share one folder. Each case gets its own tag and a dump named 201 upwards. The upload
// origin is the behaviour word, then '/', then the case tag; for example "nak/<tag>-2".
TEST(DumpSender, PendingDumpsAreUploadedAndOnlyAnAcknowledgementMarksThemSent)
{
    TempProgramFolder folder(L"pending");
    const std::string tag = StandIn::UniqueTag("pending");
    struct Case
    {
        const char* upload;   // behaviour word of the upload origin
        const char* code;     // a wrong "code", or none
        bool sent;
        bool uploaded;
    };
    const Case cases[] = {
        { "", nullptr, true, true },
        { "nak", nullptr, false, true },
        { "status500", nullptr, false, true },
        { "fail", nullptr, false, true },
        { "", "00000000000000000000000000000000", false, false },
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.upload) + (c.code ? " wrong code" : ""));
        const std::string caseTag = tag + "-" + std::to_string(++n);
        UseFeedbackStandIn(folder, caseTag, std::string(c.upload) + (*c.upload ? "/" : "") + caseTag);
        const std::string name = DumpName(200 + n);
        WriteListedDumps({ { name, "pending dump " + std::to_string(n), false, DateText(1), c.code ? c.code : "" } });
        SendPendingDumps(nullptr);
        const auto entries = ReadList();
        ASSERT_EQ(1u, entries.count(name)) << "a pending dump stays listed";
        EXPECT_EQ(c.sent, entries.at(name).state);
        const std::vector<StandInRecord> records = StandIn::Records(std::string(c.upload) + (*c.upload ? "/" : "") + caseTag);
        EXPECT_EQ(c.uploaded ? 1u : 0u, records.size());
        for (const StandInRecord& record : records)
            EXPECT_NE(std::string::npos, record.path.find("/upload")) << "pending dumps get no exception form";
        // Sent now: nothing more for the next case.
        CDumpListLock lock;
        LoadDumpList();
        MarkDumpSent(name.c_str());
        SaveDumpList();
    }
}

// The "slow/" origin holds the upload open. The test waits up to 5 s for the StandIn server to
// record the request, then adds a second entry through a full load, add and save under the lock
// while the sender is still mid-upload.
TEST(DumpSender, DumpRecordedDuringAnUploadIsKeptWhenTheSenderSaves)
{
    TempProgramFolder folder(L"concurrent");
    const std::string tag = StandIn::UniqueTag("concurrent");
    UseFeedbackStandIn(folder, tag, "slow/" + tag);
    WriteListedDumps({ { DumpName(301), "pending while a crash comes", false, DateText(0), "" } });
    HANDLE hSender = ::CreateThread(nullptr, 0, &SenderThread, nullptr, 0, nullptr);
    ASSERT_NE(hSender, nullptr);
    // While the stand-in holds the upload, a crash records its dump as the crash path does.
    MessagePump::RunUntil([&tag] { return !StandIn::Records("slow/" + tag).empty(); }, 5000);
    ASSERT_FALSE(StandIn::Records("slow/" + tag).empty()) << "the sender is uploading";
    WriteListedDumps({ { DumpName(302), "the crash's dump", false, DateText(0), "" } });
    // The sender's own save must keep entry 302, which it did not load, and also record its
    // acknowledgement of 301.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hSender, 60000));
    ::CloseHandle(hSender);
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(DumpName(301)));
    EXPECT_TRUE(entries.at(DumpName(301)).state) << "the upload's acknowledgement is saved";
    ASSERT_EQ(1u, entries.count(DumpName(302))) << "the crash's entry is not lost to the sender's save";
    EXPECT_FALSE(entries.at(DumpName(302)).state);
}

// The file one level above the dump folder is named by an entry whose code equals that file's MD5,
// so only the name check can stop it. DumpName(7) is listed, but its file is deleted.
TEST(DumpSender, ForgedAndBrokenEntriesLeaveTheListAndTouchNoFile)
{
    TempProgramFolder folder(L"forged");
    const std::string tag = StandIn::UniqueTag("forged");
    UseFeedbackStandIn(folder, tag, tag);
    // A file beside the program folder's SYS that a forged name points at.
    const CStringW victim = folder.File(L"SYS\\20240305_090702.dmp");
    WriteWholeFile(victim, "not a dump of ours");
    WriteListedDumps({ { "..\\20240305_090702.dmp", "", false, DateText(0), Md5Of("not a dump of ours") },
                       { DumpName(7), "", false, DateText(0), "" } });
    ::DeleteFileW(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(DumpName(7)));  // deleted by hand
    SendPendingDumps(nullptr);
    EXPECT_TRUE(FileExists(victim)) << "a forged name reaches no file";
    EXPECT_TRUE(StandIn::Records(tag).empty()) << "nothing was uploaded";
    // Both entries are gone from the list file as read back, so the sender saved the removals.
    EXPECT_TRUE(ReadList().empty()) << "both entries left the list, in the file too";
}

// A single sent, one-day-old entry leaves nothing to change. The list's write time, set two hours
// back, must stay exactly as it was.
TEST(DumpSender, ListWithoutChangesIsNotRewritten)
{
    TempProgramFolder folder(L"unchanged");
    UseFeedbackStandIn(folder, StandIn::UniqueTag("unchanged"), StandIn::UniqueTag("unchanged"));
    WriteListedDumps({ { DumpName(3), "sent dump", true, DateText(1), "" } });
    const FILETIME old = DaysAgo(0, 7200);
    SetWriteTime(GetDumpListPath(), old);
    SendPendingDumps(nullptr);
    WIN32_FILE_ATTRIBUTE_DATA data {};
    ASSERT_TRUE(::GetFileAttributesExW(GetDumpListPath(), GetFileExInfoStandard, &data));
    EXPECT_EQ(0, ::CompareFileTime(&old, &data.ftLastWriteTime));
}

// Fields come in a fixed order. Fields with no value set, such as vc and vn here, still appear
// with an empty value. '&' becomes %26 and '=' becomes %3D, so a report text cannot add fields.
TEST(FeedbackForm, ValuesAreUrlEncodedAndTheTailIsAppendedAsItIs)
{
    DumpRecord record;
    record.md5 = "0123456789abcdef0123456789abcdef";
    record.product = "JXQ";
    record.mac = "0A1B2C3D4E5F";
    record.report = "LoginID: a&b=c\n\nErrorCode: 0xc0000005";
    record.info.strOs = "Windows 10 x64";
    record.info.strAppVersion = "19";
    const std::string body = CTextCodec::ToUtf8(BuildExceptionForm(record));
    EXPECT_EQ("id=JXQ&pl=PC&pn=19&vc=&vn=&pm=0123456789abcdef0123456789abcdef&os=Windows%2010%20x64"
              "&st=LoginID%3A%20a%26b%3Dc%0A%0AErrorCode%3A%200xc0000005&im=0A1B2C3D4E5F&dev=PC",
              body);
}

namespace {

// The same call as SenderThread. It runs on the 1 MB reserved stack that RunSenderThread asks for.
DWORD WINAPI SenderThreadOfProgramStack(LPVOID)
{
    return SendPendingDumps(nullptr);
}

// Runs the sender as the program does, on a thread of its own with a thread's usual stack,
// and waits for it (bounded).
DWORD RunSenderThread()
{
    // STACK_SIZE_PARAM_IS_A_RESERVATION makes 1 MB the reserved size rather than the committed
    // size.
    HANDLE hSender = ::CreateThread(nullptr, 1024 * 1024, &SenderThreadOfProgramStack, nullptr,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (hSender == nullptr)
        return WAIT_FAILED;
    // WAIT_OBJECT_0 when the thread ended within 120 s, WAIT_TIMEOUT when it did not, WAIT_FAILED
    // when it could not be created. On a timeout the handle is closed and the thread is left
    // running.
    const DWORD nWait = ::WaitForSingleObject(hSender, 120000);
    ::CloseHandle(hSender);
    return nWait;
}

// Counts the requests recorded under the prefix whose path contains "/upload". Exception-form
// requests are not counted.
size_t UploadsOf(const std::string& prefix)
{
    size_t n = 0;
    for (const StandInRecord& record : StandIn::Records(prefix))
        n += record.path.find("/upload") != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

// An upload answer nested a million deep is no acknowledgement: the sender neither runs
// out of stack nor keeps the program from starting the next time, when it tries again.
TEST(DumpSender, DeeplyNestedUploadAnswerIsNoAcknowledgementAtEveryStart)
{
    TempProgramFolder folder(L"deepack");
    const std::string tag = StandIn::UniqueTag("deepack");
    // The "deep/" origin answers uploads with a deeply nested body. Each start uploads again, so
    // after start n the count is n, and the entry stays pending.
    UseFeedbackStandIn(folder, tag, "deep/" + tag);
    WriteListedDumps({ { DumpName(401), "dump answered too deeply", false, DateText(0), "" } });
    for (int nStart = 1; nStart <= 2; ++nStart)
    {
        SCOPED_TRACE("start " + std::to_string(nStart));
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread()) << "the sender ended";
        const auto entries = ReadList();
        ASSERT_EQ(1u, entries.count(DumpName(401)));
        EXPECT_FALSE(entries.at(DumpName(401)).state) << "still waits for an acknowledgement";
        EXPECT_EQ(static_cast<size_t>(nStart), UploadsOf("deep/" + tag));
    }
    // One million '[' characters passed straight to IsReportAcknowledged must return false.
    EXPECT_FALSE(IsReportAcknowledged(CStringA(std::string(1000000, '[').c_str())));
}

// A dump whose crash-report run never ran (or faulted itself) is listed by the next start's
// sender and reported once, described by what that run can know: neither the crashed run's
// versions nor its account are taken from the sender's run. One older than the age limit is
// only cleaned up.
TEST(DumpSender, DumpTheReporterNeverListedIsListedAndReportedOnce)
{
    TempProgramFolder folder(L"unlisted");
    const std::string tag = StandIn::UniqueTag("unlisted");
    UseFeedbackStandIn(folder, tag, tag);
    // The list of earlier crashes, one reported.
    const std::string reported = DumpName(404).replace(0, 8, DateText(1));
    WriteListedDumps({ { reported, "an earlier reported dump", true, DateText(1), "" } });
    // With Reporter::None the crash leaves a dump that nothing lists.
    const DWORD nExit = RunCrashChild(folder, L"crash", Reporter::None);
    ASSERT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), nExit);
    std::vector<std::string> dumps = DumpFilesOnDisk();
    // Drops the reported dump from the list of files, leaving only the crash's new dump.
    dumps.erase(std::remove(dumps.begin(), dumps.end(), reported), dumps.end());
    ASSERT_EQ(1u, dumps.size());
    // The dump of a crash-report run that faulted: it starts no reporter either.
    const std::string reporterDump = DumpName(402).replace(0, 8, DateText(0));
    WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(reporterDump), "a reporter's own dump");
    // A stray dump named five days ago.
    const std::string oldDump = DumpName(403).replace(0, 8, DateText(5));
    WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(oldDump), "an old dump");
    SetWriteTime(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(oldDump), DaysAgo(5));
    // The process-wide crash info is saved here and restored at the end. Between those points the
    // sender's own run carries versions "20" and "3.3.0", which the stray entries must not show.
    const CrashInfo before = GetCrashInfo();
    CrashInfo thisRun;
    thisRun.strOs = "Windows 10 x64";
    thisRun.strAppVersion = "20";
    thisRun.strQuoteVersion = "3.3.0";
    SetCrashInfo(thisRun);

    for (int nStart = 1; nStart <= 2; ++nStart)
    {
        SCOPED_TRACE("start " + std::to_string(nStart));
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        const auto entries = ReadList();
        for (const std::string& name : { dumps[0], reporterDump })
        {
            ASSERT_EQ(1u, entries.count(name)) << name;
            const DumpListEntry& entry = entries.at(name);
            EXPECT_TRUE(entry.state) << name;
            EXPECT_TRUE(entry.stray) << name;
            EXPECT_EQ(Md5Of(ReadWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(name))),
                      std::string(entry.code.GetString()));
            EXPECT_STREQ("", entry.zelo.GetString()) << "described with the sender's own version";
            EXPECT_STREQ("", entry.quote.GetString());
            EXPECT_STREQ("", entry.loginid.GetString());
        }
        EXPECT_EQ(0u, entries.count(oldDump));
        // Two uploads after the first start and still two after the second: each stray is uploaded
        // once, not again.
        EXPECT_EQ(2u, UploadsOf(tag)) << "each dump once, also after another start";
    }
    std::vector<std::string> kept { dumps[0], reporterDump, reported };
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, DumpFilesOnDisk()) << "the old stray dump is cleaned up";
    SetCrashInfo(before);
}

// A dump list that is damaged cannot tell which dumps were reported: none is sent again, and
// the dumps that come after it are strays like any other.
TEST(DumpSender, ADamagedListSendsNoDumpAgain)
{
    const struct
    {
        const char* pszCase;
        const char* pszList;  // the list's bytes
    } cases[] = {
        { "of a length no list has", "not a list" },
        { "that does not decrypt", "0123456789abcdef0123456789abcdef" },
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        TempProgramFolder folder((L"lostlist" + std::to_wstring(++nCase)).c_str());
        const std::string tag = StandIn::UniqueTag("lostlist");
        UseFeedbackStandIn(folder, tag, tag);
        // Two dated dumps with no entry, and a list file that cannot be read as a list: "not a
        // list" has the wrong length, and 32 bytes form two blocks that do not decrypt.
        const std::string sentBefore = DumpName(410).replace(0, 8, DateText(1));
        const std::string alsoSent = DumpName(411).replace(0, 8, DateText(0));
        WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(sentBefore), "reported before the list was lost");
        WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(alsoSent), "reported too");
        WriteWholeFile(GetDumpListPath(), c.pszList);
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        // Two sender runs upload nothing. The dumps are taken as reported: the next check finds
        // the yesterday-dated one listed as sent.
        EXPECT_EQ(0u, UploadsOf(tag)) << "a dump the lost list may have named was sent again";
        auto entries = ReadList();
        ASSERT_EQ(1u, entries.count(sentBefore));
        EXPECT_TRUE(entries.at(sentBefore).state);

        // A dump written after the list was made anew is a stray like any other. The next run
        // uploads it and marks it sent.
        const std::string laterStray = DumpName(412).replace(0, 8, DateText(0));
        WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(laterStray), "a crash after the list was made anew");
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        EXPECT_EQ(1u, UploadsOf(tag)) << "the stray that came after the new list";
        entries = ReadList();
        ASSERT_EQ(1u, entries.count(laterStray));
        EXPECT_TRUE(entries.at(laterStray).state);
    }
}

// The stray dump went up once and is listed as sent.
static void ExpectStrayReportedOnce(const std::string& tag, const std::string& stray)
{
    // Counts uploads across every run made in the folder, so a stray uploaded again on a later
    // start also fails this.
    EXPECT_EQ(1u, UploadsOf(tag)) << "the stray dump was not uploaded once";
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(stray));
    EXPECT_TRUE(entries.at(stray).state);
}

// No list yet is no lost list: a start that finds none makes it, and every stray dump,
// there already or come later (a machine's first crash whose reporter never ran), is
// reported once.
TEST(DumpSender, WithNoListYetEveryStrayDumpIsReported)
{
    const struct
    {
        const char* pszCase;
        bool bDumpBeforeFirstStart;
    } cases[] = {
        { "no dump at the first start", false },
        { "a stray dump at the first start", true },
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        // Each case gets its own folder, so it starts with no list file.
        TempProgramFolder folder((L"nolist" + std::to_wstring(++nCase)).c_str());
        const std::string tag = StandIn::UniqueTag("nolist");
        UseFeedbackStandIn(folder, tag, tag);
        const std::string stray = DumpName(430).replace(0, 8, DateText(0));
        const CStringW strayPath = GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(stray);
        if (c.bDumpBeforeFirstStart)
            WriteWholeFile(strayPath, "the machine's first crash");
        ASSERT_FALSE(FileExists(GetDumpListPath()));
        // The first start makes the list even when there is nothing to list.
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        EXPECT_TRUE(FileExists(GetDumpListPath())) << "the list was not made";
        if (!c.bDumpBeforeFirstStart)
        {
            EXPECT_TRUE(ReadList().empty());
            WriteWholeFile(strayPath, "the machine's first crash");
            ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        }
        // One more run, after which the stray must still have been uploaded only once.
        ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
        ExpectStrayReportedOnce(tag, stray);
    }
}

// A list that is there but cannot be read at the moment (another program holds it) is left
// as it is for the run: nothing is listed against it, marked or sent, and the next run
// reports the stray dump as usual.
TEST(DumpSender, AListThatCannotBeReadIsLeftAloneForTheRun)
{
    TempProgramFolder folder(L"heldlist");
    const std::string tag = StandIn::UniqueTag("heldlist");
    UseFeedbackStandIn(folder, tag, tag);
    const std::string reported = DumpName(440).replace(0, 8, DateText(1));
    WriteListedDumps({ { reported, "a reported dump", true, DateText(1), "" } });
    const std::string stray = DumpName(441).replace(0, 8, DateText(0));
    WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(stray), "a dump its reporter never listed");
    // The list's bytes as they are before the lock-out, compared again after it.
    const std::string before = ReadWholeFile(GetDumpListPath());

    // Held without read sharing, as a scanner might: it can be neither read nor opened.
    HANDLE hHeld = ::CreateFileW(GetDumpListPath(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    // The handle grants no read sharing, so the sender and RecordCrashDump cannot open the list
    // while it is held.
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
    CrashContext context;
    context.account = L"demo";
    // RecordCrashDump fails while the list is held, rather than recording against an empty list.
    EXPECT_FALSE(RecordCrashDump(CTextCodec::FromUtf8(stray), context)) << "listed against a list it could not read";
    ::CloseHandle(hHeld);
    // The sender left the held list byte for byte as it was, and uploaded nothing.
    EXPECT_EQ(before, ReadWholeFile(GetDumpListPath())) << "the list was replaced";
    EXPECT_EQ(0u, UploadsOf(tag));

    // With the handle closed, the next run reports the stray once, and the earlier reported entry
    // keeps its sent state.
    ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
    ExpectStrayReportedOnce(tag, stray);
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(reported));
    EXPECT_TRUE(entries.at(reported).state);
}

// A dump found stray by a fresh start while its own crash-report run is still to come: the
// report's own description (the crashed run's versions and account) replaces the stray one,
// and an upload already acknowledged is not made again.
TEST(DumpSender, TheDumpsOwnReportReplacesItsStrayEntry)
{
    TempProgramFolder folder(L"straythenown");
    const std::string tag = StandIn::UniqueTag("straythenown");
    UseFeedbackStandIn(folder, tag, tag);
    WriteListedDumps({ { DumpName(420).replace(0, 8, DateText(1)), "an earlier dump", true, DateText(1), "" } });
    const std::string name = DumpName(421).replace(0, 8, DateText(0));
    WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(name), "found before its reporter ran");
    // The sender finds the unlisted file, lists it as stray and uploads it; the final count of 1
    // includes this upload.
    ASSERT_EQ(WAIT_OBJECT_0, RunSenderThread());
    ASSERT_EQ(1u, ReadList().count(name));
    ASSERT_TRUE(ReadList().at(name).stray);

    CrashContext context;
    context.info.strOs = "Windows 10 x64";
    context.info.strAppVersion = "19";
    context.info.strQuoteVersion = "3.2.1";
    context.account = L"demo";
    // The crashed run's context replaces the stray description. The entry stays sent, so no second
    // upload is made, even after a second call with the same context.
    ASSERT_TRUE(RecordCrashDump(CTextCodec::FromUtf8(name), context));
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(name));
    const DumpListEntry& entry = entries.at(name);
    EXPECT_FALSE(entry.stray) << "the stray description was kept";
    EXPECT_STREQ("demo", entry.loginid.GetString());
    EXPECT_STREQ("19", entry.zelo.GetString());
    EXPECT_STREQ("3.2.1", entry.quote.GetString());
    EXPECT_TRUE(entry.state) << "the acknowledged upload is not made again";
    ASSERT_TRUE(RecordCrashDump(CTextCodec::FromUtf8(name), context));
    EXPECT_EQ(1u, UploadsOf(tag));
}

// A crash-report run and a fresh start's sender at the same time: each dump goes up once
// and neither save loses the other's acknowledgement.
TEST(DumpSender, ReporterRunAndSenderOfAnotherProcessSendEachDumpOnce)
{
    TempProgramFolder folder(L"twoprocs");
    const std::string tag = StandIn::UniqueTag("twoprocs");
    UseFeedbackStandIn(folder, tag, "slow/" + tag);
    const std::string reported = DumpName(0).replace(0, 8, DateText(0));
    const std::string pending = DumpName(1).replace(0, 8, DateText(0));
    WriteListedDumps({ { pending, "a dump left by an earlier run", false, DateText(0), "" } });
    // The crash's dump, listed by its crash-report run, which is about to send it.
    WriteWholeFile(GetDumpFolder() + L"\\" + CTextCodec::FromUtf8(reported), "the crash's dump");
    // Record mode lists the crash's dump from the child, as a crash-report run would before
    // sending it.
    ASSERT_EQ(0u, RunCrashChild(folder, (L"/crashreport " + CTextCodec::FromUtf8(reported)).GetString(),
                                Reporter::Record));

    // The sender thread, in this process, and a Full report run, in the child, now work on the
    // same list at once. The "slow/" upload origin holds each upload open so the two overlap.
    HANDLE hSender = ::CreateThread(nullptr, 0, &SenderThread, nullptr, 0, nullptr);
    ASSERT_NE(hSender, nullptr);
    const DWORD nExit = RunCrashChild(folder, (L"/crashreport " + CTextCodec::FromUtf8(reported)).GetString(),
                                      Reporter::Full);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hSender, 120000));
    ::CloseHandle(hSender);
    EXPECT_EQ(0u, nExit);

    size_t nReported = 0, nPending = 0;
    const std::string reportedMd5 = Md5Of("the crash's dump");
    const std::string pendingMd5 = Md5Of("a dump left by an earlier run");
    // Each upload is matched to a dump by finding that dump's MD5 in its body. Exception forms are
    // skipped.
    for (const StandInRecord& record : StandIn::Records("slow/" + tag))
    {
        if (record.path.find("/upload") == std::string::npos)
            continue;
        nReported += record.body.find(reportedMd5) != std::string::npos ? 1 : 0;
        nPending += record.body.find(pendingMd5) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(1u, nReported) << "the crash's dump went up once";
    EXPECT_EQ(1u, nPending) << "the earlier dump went up once";
    const auto entries = ReadList();
    ASSERT_EQ(1u, entries.count(reported));
    ASSERT_EQ(1u, entries.count(pending));
    // Both acknowledgements survived both processes' saves.
    EXPECT_TRUE(entries.at(reported).state);
    EXPECT_TRUE(entries.at(pending).state);
}
