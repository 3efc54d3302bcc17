#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <cstdarg>
#include <vector>

// The process's one text log: appends a line per event, moves a full file aside under a
// time stamp and keeps only the newest rotated files. DuiSystem configures it and holds
// its lock around every line (DuiSystem::LogEvent).
class DUIKIT_API CLogWriter
{
public:
    enum { LOG_BUFFER = 520, MAX_LISTED = 1024 };

    // construction
    static CLogWriter* GetInstance();
    static void Release();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // attributes
    void SetOptions(LPCTSTR pszPath);
    void SetLogLevel(int nLevel) { m_nLogLevel = nLevel; }
    void SetMaxFileSize(int nBytes) { m_nMaxFileSize = nBytes; }
    void SetMaxFileNumber(int nFiles) { m_nMaxFileNumber = nFiles; }
    int GetLogLevel() const { return m_nLogLevel; }
    BOOL IsEnabled() const { return m_bEnabled; }
    CString GetLogFile() const { return m_strLogFile; }
    CString GetLogFolder() const { return m_strLogFolder; }
    CString GetBaseName() const { return m_strBaseName; }

    // operations
    void Lock() { ::EnterCriticalSection(&m_lock); }
    void Unlock() { ::LeaveCriticalSection(&m_lock); }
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
    CRITICAL_SECTION m_lock;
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
