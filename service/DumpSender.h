#pragma once
// The dump sender thread: uploads the dumps the dump list holds as pending, drops entries
// and dump files older than three days and keeps the newest 30 dump files.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CrashReport.h"
#include "service/DumpList.h"

// Thread function (AfxBeginThread); the parameter is the application's CrashInfo record,
// valid for the whole run. Returns 0.
UINT __cdecl SendPendingDumps(LPVOID pParam);

// Asks a running SendPendingDumps to stop: it uploads no further dump, saves what it has
// learnt and returns. The current upload ends within the HTTP client's bounds. Called by
// the application's end sequence before it joins the thread with a bounded wait.
void RequestStopSendPendingDumps();

// Deletes the dump files last written before the threshold date (YYYYMMDD as a number)
// and the oldest beyond the newest 30, with their list entries. TRUE when it deleted one.
// The caller holds a CDumpListLock.
BOOL DeleteOldDumps(int nThresholdDate);

// Today's local date less the given days, as YYYYMMDD.
int LocalDateDaysAgo(int nDays);

// The record that reports a listed dump: MD5 of the file equal to the entry's "code", the
// exception text read from the dump and the entry's texts. FALSE when the file cannot be
// read or its digest differs.
BOOL MakeDumpRecord(const DumpListEntry& entry, DumpRecord& record);
