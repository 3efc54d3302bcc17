#include "service/CrashReportMode.h"

#include "service/ClientGlobals.h"
#include "service/CrashHandler.h"
#include "service/CrashReport.h"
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
    return FindSwitchArgument(commandLine, kCrashReportSwitch);
}

BOOL RecordCrashDump(const CStringW& dumpName, const CrashContext& context)
{
    if (!IsDumpFileName(dumpName))
        return FALSE;
    CStringW md5;
    if (!Md5OfFile(GetDumpFolder() + L"\\" + dumpName, md5))
        return FALSE;
    const CStringA name(dumpName);
    CDumpListLock lock;
    LoadDumpList();
    bool bSent = false;
    for (const DumpListEntry& entry : GetDumpListEntries())
    {
        if (entry.name != name || entry.code != CStringA(md5))
            continue;
        // Listed already by a report started again: its state stays as it is. Listed by a
        // later run that found it stray: this run's description replaces that one's, and
        // an upload that run had acknowledged is not made again.
        if (!entry.stray)
            return TRUE;
        bSent = entry.state;
    }
    DumpRecord record;
    record.md5 = CStringA(md5);
    record.product = CStringA(GetProductCode());
    record.mac = CStringA(g_strHardwareId);
    record.info = context.info;
    AddDumpListEntry(record, name, name.Left(8), context.account);
    if (bSent)
        MarkDumpSent(name);
    return SaveDumpList();
}

int RunCrashReportMode(const CStringW& dumpName, const CrashContext& context, PFN_SHOW_CRASH_FEEDBACK pfnShowFeedback)
{
    if (!IsDumpFileName(dumpName))
        return 1;
    // The faulting process could not settle the usage time: its end is kept for the
    // resend at the next start.
    UpdateNote::SetUseTimeValue(L"EndTime", CrashTimeOf(dumpName));
    // This run describes the crashed one, also to a feedback dialog that reads the description.
    SetCrashInfo(context.info);
    SetCrashAccount(context.account);
    DumpRecord record;
    CStringW body;
    {
        // Listed and sent under one lock: a dump sender of a fresh start that found the dump
        // meanwhile has sent it already, or waits and then finds it sent.
        CDumpListLock lock;
        if (!RecordCrashDump(dumpName, context))
            return 2;
        DumpListEntry entry;
        if (!FindListedDump(CStringA(dumpName), entry))
            return 2;
        if (!MakeDumpRecord(entry, record))
            return 3;
        PostExceptionReport(record, body);
        if (!entry.state && !ParseReportAck(record))
        {
            LoadDumpList();
            MarkDumpSent(entry.name);
            SaveDumpList();
        }
    }
    if (pfnShowFeedback)
        pfnShowFeedback(CStringW(record.product), CStringW(record.md5), body);
    return 0;
}
