#include "service/CrashReportMode.h"

#include "service/CrashHandler.h"
#include "service/DumpList.h"
#include "service/DumpSender.h"
#include "service/FeedbackClient.h"
#include "service/UpdateNote.h"

namespace {

// "YYYYMMDD_HHMMSS.dmp" -> "YYYY-MM-DD-HH:MM:SS", the crash's end time of the usage record.
CStringW CrashTimeOf(const CStringW& dumpName)
{
    CStringW text;
    text.Format(L"%s-%s-%s-%s:%s:%s", dumpName.Mid(0, 4).GetString(), dumpName.Mid(4, 2).GetString(),
                dumpName.Mid(6, 2).GetString(), dumpName.Mid(9, 2).GetString(), dumpName.Mid(11, 2).GetString(),
                dumpName.Mid(13, 2).GetString());
    return text;
}

bool FindListedDump(const CStringA& name, DumpListEntry& found)
{
    CDumpListLock lock;
    if (!LoadDumpList())
        return false;
    for (const DumpListEntry& entry : GetDumpListEntries())
    {
        if (entry.name == name && entry.hasAllTexts)
        {
            found = entry;
            return true;
        }
    }
    return false;
}

} // namespace

CStringW FindCrashReportSwitch(const CStringW& commandLine)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(commandLine, &nArgs);
    CStringW name;
    for (int i = 0; ppArgs && i + 1 < nArgs; ++i)
    {
        if (_wcsicmp(ppArgs[i], kCrashReportSwitch) == 0)
        {
            name = ppArgs[i + 1];
            break;
        }
    }
    if (ppArgs)
        ::LocalFree(ppArgs);
    return name;
}

int RunCrashReportMode(const CStringW& dumpName, PFN_SHOW_CRASH_FEEDBACK pfnShowFeedback)
{
    if (!IsDumpFileName(dumpName))
        return 1;
    // The faulting process could not settle the usage time: its end is kept for the
    // resend at the next start.
    UpdateNote::SetUseTimeValue(L"EndTime", CrashTimeOf(dumpName));

    DumpListEntry entry;
    if (!FindListedDump(CStringA(dumpName), entry))
        return 2;
    DumpRecord record;
    if (!MakeDumpRecord(entry, record))
        return 3;
    CStringW body;
    PostExceptionReport(record, body);
    if (!ParseReportAck(record))
    {
        CDumpListLock lock;
        LoadDumpList();
        MarkDumpSent(entry.name);
        SaveDumpList();
    }
    if (pfnShowFeedback)
        pfnShowFeedback(CStringW(record.product), CStringW(record.md5), body);
    return 0;
}
