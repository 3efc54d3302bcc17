#pragma once
// The dump list "dmp.list" in the dump folder: one encrypted JSON object with a member per
// dump (its file name) recording what a report needs and whether the upload was
// acknowledged. In memory it is one process-wide document shared by the crash path, the
// crash-report run and the dump sender thread.
//
// Lock rule. Every use of the document and of the file holds a CDumpListLock: the
// process-wide lock and a named mutex of the dump folder, which the crash-report run, the
// dump sender of a fresh start and any other copy of the program share. A dump's upload
// runs under the lock together with the reading of its entry and the saving of its
// acknowledgement, so that two processes never send one dump twice nor lose each other's
// saves. The crash filter itself never takes it. The file is still replaced whole
// (temporary file, then a move), so a reader never finds half a list.
#include <vector>

#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CrashReport.h"

// Holds the dump list's lock for its lifetime (the same thread may take it again). A peer
// that holds the named mutex longer than one upload may last is taken for hung: the lock
// goes on without it (and logs nothing, being usable inside the crash-report run).
class CDumpListLock
{
public:
    CDumpListLock();
    ~CDumpListLock();
    CDumpListLock(const CDumpListLock&) = delete;
    CDumpListLock& operator=(const CDumpListLock&) = delete;

private:
    HANDLE m_hFolderMutex { nullptr };
    bool m_bOwned { false };
};

// The name of the dump folder's mutex: "Local\ZeloDumpList-" and the MD5 of the folder's
// upper-case path, so that every program folder has its own.
CStringW GetDumpListMutexName();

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
    // Listed by a later run that found the dump unlisted ("stray": true): described by what
    // that run could know. The dump's own crash report replaces the entry.
    bool stray { false };
};

// "YYYYMMDD_HHMMSS.dmp" and nothing else: the only names read from the list that may name
// a file, so that a forged entry cannot reach outside the dump folder.
bool IsDumpFileName(const CStringA& name);
bool IsDumpFileName(const CStringW& name);

// The program folder's "SYS\DMP" (created when missing) and its "dmp.list"; absolute paths.
CStringW GetDumpFolder();
CStringW GetDumpListPath();

// What reading the list found.
enum class DumpListRead
{
    Read,        // the list as it stands
    None,        // no list yet: the document is the empty list
    Damaged,     // a bad size, a text that does not decrypt or parse: what it named is lost
    Unreadable,  // the file is there but cannot be read now (held, denied)
};

// The document; the caller holds a CDumpListLock. A read empties the document first.
DumpListRead ReadDumpList();
// TRUE when the document is the list as it stands (read, or none there yet).
BOOL LoadDumpList();
// Replaces the list with the document. Refused (FALSE) unless the last read found the list
// or found none, or found it damaged: a list this run could not read is left as it is, never
// replaced by what this run knows without it.
BOOL SaveDumpList();
// Adds the member with "state" false; "loginid" is the account given, or the service
// information block's current account.
void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date);
void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date,
                      const CStringW& account);
// Marks the member as listed by another run than the crashed one (see DumpListEntry::stray).
void MarkDumpStray(const CStringA& fileName);
void MarkDumpSent(const CStringA& fileName);
void RemoveDumpListEntry(const CStringA& fileName);
// Removes the member and deletes the file of that name in the dump folder (a name not in
// the dump-file form deletes no file).
void DeleteDumpFile(const CStringW& fileName);
std::vector<DumpListEntry> GetDumpListEntries();
