#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <cstdarg>
#include <vector>

// The process's one text log: appends a line per event, moves a full file aside under a
// time stamp and keeps only the newest rotated files. DuiSystem configures it, and every
// line goes through LogEvent. Any thread may log: one process-wide lock guards the
// writer's creation, its release, its settings and each line, so a line written on one
// thread never meets a writer that another thread is deleting.
class DUIKIT_API CLogWriter
{
public:
    enum { LOG_BUFFER = 520, MAX_LISTED = 1024 };

    // construction
    static CLogWriter* GetInstance();
    static void Release();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // attributes (each under the lock)
    void SetOptions(LPCTSTR pszPath);
    void SetLogLevel(int nLevel);
    void SetMaxFileSize(int nBytes);
    void SetMaxFileNumber(int nFiles);
    int GetLogLevel() const;
    BOOL IsEnabled() const;
    CString GetLogFile() const;
    CString GetLogFolder() const;
    CString GetBaseName() const;

    // operations
    // Writes the line when a writer exists, is enabled and nLevel is at least its minimum;
    // a line logged while no writer exists (before the first or after Release) is dropped.
    static void LogEvent(int nLevel, LPCTSTR pszFormat, va_list args);
    // The process-wide lock; it outlives every writer. Recursive on one thread.
    static void Lock();
    static void Unlock();
    // The caller holds the lock.
    int WriteLog(int nLevel, LPCTSTR pszFormat, va_list args);
    int WriteLog(int nLevel, LPCTSTR pszFormat, ...);
    void PurgeBackups(LPCTSTR pszFolder, LPCTSTR pszPattern, int nKeep);

private:
    struct ListedFile
    {
        WCHAR szPath[1024];
        ULONGLONG nLastWrite;
    };

    CLogWriter();
    ~CLogWriter();
    bool BackupLogFile();
    void ListFolder(LPCTSTR pszFolder, LPCTSTR pszPattern);
    void SortListing();
    static LPCTSTR LevelName(int nLevel);

    // state
    CString m_strLogFolder;
    CString m_strLogFile;
    CString m_strBaseName;
    int m_nLogLevel { 4 };
    BOOL m_bEnabled { FALSE };
    int m_nMaxFileSize { 0x100000 };
    int m_nMaxFileNumber { 5 };
    WCHAR m_szListFolder[1024] {};
    std::vector<ListedFile> m_listing;   // filled only while purging
};
