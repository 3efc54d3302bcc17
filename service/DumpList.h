#pragma once
// The dump list "dmp.list" in the dump folder: one encrypted JSON object with a member per
// dump (its file name) recording what a report needs and whether the upload was
// acknowledged. In memory it is one process-wide document shared by the crash path, the
// crash-report run and the dump sender thread.
//
// Thread rule. Every use of the document holds a CDumpListLock, and nobody holds it across
// a network request, so the crash path never waits long for the sender. Other processes
// (the crash-report run, the next start) meet only through the file, which is replaced
// whole (temporary file, then a move), so a reader sees the old list or the new one.
#include <vector>

#include "platform/CStringT.h"
#include "service/CrashReport.h"

// Holds the dump list's lock for its lifetime (the same thread may take it again).
class CDumpListLock
{
public:
    CDumpListLock();
    ~CDumpListLock();
    CDumpListLock(const CDumpListLock&) = delete;
    CDumpListLock& operator=(const CDumpListLock&) = delete;
};

// One member of the list as read; the flags tell which keys it had.
struct DumpListEntry
{
    CStringA name;           // the dump's file name
    bool hasState { false };
    bool state { false };
    bool hasDate { false };
    CStringA date;           // "YYYYMMDD"
    bool hasAllTexts { false };  // "code", "loginid", "os", "mac", "zelo", "quote" and "harbex"
    CStringA code, loginid, os, mac, zelo, quote, harbex;
};

// "YYYYMMDD_HHMMSS.dmp" and nothing else: the only names read from the list that may name
// a file, so that a forged entry cannot reach outside the dump folder.
bool IsDumpFileName(const CStringA& name);
bool IsDumpFileName(const CStringW& name);

// The program folder's "SYS\DMP" (created when missing) and its "dmp.list"; absolute paths.
CStringW GetDumpFolder();
CStringW GetDumpListPath();

// The document; the caller holds a CDumpListLock.
BOOL LoadDumpList();
BOOL SaveDumpList();
// Adds the member with "state" false; "loginid" is the account given, or the service
// information block's current account.
void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date);
void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date,
                      const CStringW& account);
void MarkDumpSent(const CStringA& fileName);
void RemoveDumpListEntry(const CStringA& fileName);
// Removes the member and deletes the file of that name in the dump folder (a name not in
// the dump-file form deletes no file).
void DeleteDumpFile(const CStringW& fileName);
std::vector<DumpListEntry> GetDumpListEntries();
