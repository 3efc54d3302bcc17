#include "service/DumpSender.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/CrashHandler.h"
#include "service/FeedbackClient.h"

namespace {

const int kKeptDumpFiles = 30;
const int kDumpAgeDays = 3;

std::atomic<bool>& StopRequested()
{
    static std::atomic<bool> stop { false };
    return stop;
}

int DateOf(const SYSTEMTIME& time)
{
    return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

// "YYYYMMDD" as a number; 0 when it is not eight digits.
int ParseListDate(const CStringA& text)
{
    if (text.GetLength() != 8)
        return 0;
    for (int i = 0; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return std::atoi(text.GetString());
}

struct DumpFile
{
    CStringW name;
    ULONGLONG writeTime;
};

CStringW FromAnsi(const CStringA& text)
{
    return CTextCodec::FromAnsi(text.GetString(), text.GetLength());
}

// The listed entry of that name, as it is now; false when it is not listed.
bool FindEntry(const CStringA& name, DumpListEntry& found)
{
    for (const DumpListEntry& entry : GetDumpListEntries())
    {
        if (entry.name == name)
        {
            found = entry;
            return true;
        }
    }
    return false;
}

// Uploads one pending dump. The entry is read again, the dump sent and the acknowledgement
// saved under one lock, so that a crash-report run sending the same dump either finds it
// sent or sends it itself, never both.
void SendListedDump(const CStringA& name)
{
    CDumpListLock lock;
    DumpListEntry entry;
    if (!LoadDumpList() || !FindEntry(name, entry) || entry.state || !entry.hasAllTexts)
        return;
    DumpRecord record;
    if (!MakeDumpRecord(entry, record))
        return;  // a dump whose digest differs is left as it is
    std::printf("Send: %s \n", entry.name.GetString());
    if (ParseReportAck(record))
        return;
    MarkDumpSent(name);
    SaveDumpList();
}

// A dump in the folder that the list does not name: its crash-report run could not start,
// or faulted itself before it listed the dump. It is listed now so that it is reported like
// any other, described by what this run can know of it: the machine (its system and
// address) but neither the crashed run's versions nor its account, which are left empty
// rather than taken from this run. The entry is marked stray: the dump's own report, should
// it come later, replaces it. With bHandled (the list was damaged, so whether a dump was
// reported cannot be known) the dumps are listed as reported, so that a damaged list sends
// nothing twice. Dumps older than the age limit are left to the clean-up. The caller
// holds the lock and saves. TRUE when it listed one.
bool ListStrayDumps(int nThresholdDate, bool bHandled)
{
    const CStringW folder = GetDumpFolder();
    std::vector<CStringA> listed;
    for (const DumpListEntry& entry : GetDumpListEntries())
        listed.push_back(entry.name);
    WIN32_FIND_DATAW data {};
    const HANDLE hFind = ::FindFirstFileW(folder + L"\\*.dmp", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    bool bListed = false;
    do
    {
        const CStringW fileName(data.cFileName);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsDumpFileName(fileName))
            continue;
        const CStringA name(fileName);
        if (std::find(listed.begin(), listed.end(), name) != listed.end() || ParseListDate(name.Left(8)) < nThresholdDate)
            continue;
        CStringW md5;
        if (!Md5OfFile(folder + L"\\" + fileName, md5))
            continue;
        DumpRecord record;
        record.md5 = CStringA(md5);
        record.product = CStringA(GetProductCode());
        record.mac = CStringA(g_strHardwareId);
        record.info = GetCrashInfo();
        record.info.strAppVersion.Empty();
        record.info.strQuoteVersion.Empty();
        record.info.strTradeVersion.Empty();
        AddDumpListEntry(record, name, name.Left(8), CStringW());
        MarkDumpStray(name);
        if (bHandled)
            MarkDumpSent(name);
        bListed = true;
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return bListed;
}

} // namespace

void RequestStopSendPendingDumps()
{
    StopRequested() = true;
}

int LocalDateDaysAgo(int nDays)
{
    FILETIME utcNow {};
    ::GetSystemTimeAsFileTime(&utcNow);
    FILETIME localNow {};
    ::FileTimeToLocalFileTime(&utcNow, &localNow);
    ULARGE_INTEGER value {};
    value.LowPart = localNow.dwLowDateTime;
    value.HighPart = localNow.dwHighDateTime;
    value.QuadPart -= static_cast<ULONGLONG>(nDays) * 24 * 3600 * 10000000ULL;
    FILETIME past {};
    past.dwLowDateTime = value.LowPart;
    past.dwHighDateTime = value.HighPart;
    SYSTEMTIME time {};
    ::FileTimeToSystemTime(&past, &time);
    return DateOf(time);
}

BOOL DeleteOldDumps(int nThresholdDate)
{
    const CStringW folder = GetDumpFolder();
    WIN32_FIND_DATAW data {};
    const HANDLE hFind = ::FindFirstFileW(folder + L"\\*.dmp", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL bDeleted = FALSE;
    std::vector<DumpFile> kept;
    do
    {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The last write time read as UTC gives the file's date.
        SYSTEMTIME written {};
        ::FileTimeToSystemTime(&data.ftLastWriteTime, &written);
        if (DateOf(written) < nThresholdDate)
        {
            std::printf("Delete dmp: %ls\n", data.cFileName);
            DeleteDumpFile(data.cFileName);
            bDeleted = TRUE;
        }
        else
        {
            ULARGE_INTEGER time {};
            time.LowPart = data.ftLastWriteTime.dwLowDateTime;
            time.HighPart = data.ftLastWriteTime.dwHighDateTime;
            kept.push_back(DumpFile { data.cFileName, time.QuadPart });
        }
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);

    if (static_cast<int>(kept.size()) > kKeptDumpFiles)
    {
        std::sort(kept.begin(), kept.end(),
                  [](const DumpFile& a, const DumpFile& b) { return a.writeTime < b.writeTime; });
        for (size_t i = 0; i < kept.size() - kKeptDumpFiles; ++i)
        {
            std::printf("Delete dmp: %ls\n", kept[i].name.GetString());
            DeleteDumpFile(kept[i].name);
            bDeleted = TRUE;
        }
    }
    return bDeleted;
}

BOOL MakeDumpRecord(const DumpListEntry& entry, DumpRecord& record)
{
    if (!IsDumpFileName(entry.name))
        return FALSE;
    const CStringW path = GetDumpFolder() + L"\\" + CStringW(entry.name);
    CStringW md5;
    if (!Md5OfFile(path, md5) || CStringA(md5) != entry.code)
        return FALSE;
    CStringW exceptionText;
    ReadDumpExceptionText(path, exceptionText);
    record.md5 = entry.code;
    record.path = CStringA(CTextCodec::ToUtf8(path).c_str());
    record.product = CStringA(GetProductCode());
    record.mac = entry.mac;
    record.report = CStringA(CTextCodec::ToUtf8(BuildReportText(FromAnsi(entry.loginid), exceptionText)).c_str());
    record.info = CrashInfo();
    record.info.strOs = entry.os;
    record.info.strAppVersion = entry.zelo;
    record.info.strQuoteVersion = entry.quote;
    record.info.strTradeVersion = entry.harbex;
    return TRUE;
}

UINT __cdecl SendPendingDumps(LPVOID pParam)
{
    std::printf("Start Check DmpList...\n");
    if (pParam)
        SetCrashInfo(*static_cast<const CrashInfo*>(pParam));
    const int nThreshold = LocalDateDaysAgo(kDumpAgeDays);

    // The walk: what to remove and what to send is collected under the lock.
    std::vector<CStringA> removals;
    std::vector<CStringA> aged;
    std::vector<CStringA> pending;
    bool bLoaded = false;
    {
        CDumpListLock lock;
        const CStringW folder = GetDumpFolder();
        // A list that cannot be read now is left alone for this run: no stray is listed
        // against it and nothing is sent from it.
        const DumpListRead read = ReadDumpList();
        bLoaded = read != DumpListRead::Unreadable;
        // A damaged list resends nothing: the dumps it may have named are listed as
        // reported, and only dumps that come after it count as strays. With no list yet,
        // every dump there is a stray to report, and the list is made, empty or not.
        const bool bListedStray = bLoaded && ListStrayDumps(nThreshold, read == DumpListRead::Damaged);
        if (bListedStray || read == DumpListRead::None)
            SaveDumpList();
        for (const DumpListEntry& entry : bLoaded ? GetDumpListEntries() : std::vector<DumpListEntry>())
        {
            if (!IsDumpFileName(entry.name) || !entry.hasState || !entry.hasDate)
            {
                removals.push_back(entry.name);
                continue;
            }
            if (!entry.state)
            {
                const CStringW path = folder + L"\\" + CStringW(entry.name);
                const HANDLE hFile =
                    ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                if (!entry.hasAllTexts || hFile == INVALID_HANDLE_VALUE)
                    removals.push_back(entry.name);
                else
                    pending.push_back(entry.name);
                if (hFile != INVALID_HANDLE_VALUE)
                    ::CloseHandle(hFile);
            }
            if (ParseListDate(entry.date) < nThreshold)
                aged.push_back(entry.name);
        }
    }

    for (const CStringA& name : pending)
    {
        if (StopRequested())
            break;
        SendListedDump(name);
    }

    {
        CDumpListLock lock;
        // Read again: the crash-report run may have listed or sent a dump meanwhile.
        if (bLoaded)
            LoadDumpList();
        // Removed entries count as a change too, so that an entry whose dump was deleted by
        // hand leaves the file and not only this run's copy.
        bool bChanged = !aged.empty() || !removals.empty();
        for (const CStringA& name : removals)
            RemoveDumpListEntry(name);
        for (const CStringA& name : aged)
            RemoveDumpListEntry(name);
        if (DeleteOldDumps(nThreshold))
            bChanged = true;
        if (bChanged)
            SaveDumpList();
    }
    std::printf("\nEnd Send CrashDump...\n");
    std::printf("End Check DmpList...\n");
    return 0;
}
