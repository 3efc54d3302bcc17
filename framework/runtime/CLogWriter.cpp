/*
 * Writes formatted lines to one log file under a process-wide critical section, and rolls the file
 * into timestamped backups once it grows past a size, keeping only the newest few. GetInstance
 * creates the single writer and Release deletes it. SetOptions must give a path with a folder
 * before anything is written. LogEvent drops lines below the level, or while the writer is
 * disabled, before handing them to WriteLog. Every member takes the same lock, which a critical
 * section lets one thread enter again, so nested calls such as WriteLog into PurgeBackups do not
 * block.
 */
#include "framework/runtime/CLogWriter.h"
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Read and replaced only while the log lock is held.
CLogWriter* g_pLogWriter = nullptr;

// Never destroyed: a thread may still be waiting for it while the process ends.
CRITICAL_SECTION& LogLock()
{
    static CRITICAL_SECTION* const pLock = [] {
        CRITICAL_SECTION* pSection = new CRITICAL_SECTION;
        ::InitializeCriticalSection(pSection);
        return pSection;
    }();
    return *pLock;
}

// Holds the log lock for a scope.
class LogLockScope
{
public:
    LogLockScope() { CLogWriter::Lock(); }
    ~LogLockScope() { CLogWriter::Unlock(); }
    LogLockScope(const LogLockScope&) = delete;
    LogLockScope& operator=(const LogLockScope&) = delete;
};

// Fields are level, date, time, thread id in brackets, then the text; the year prints in full,
// since %02d only sets a minimum width.
const WCHAR kLinePattern[] = L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s\n";

// Bounded formatting: text longer than the buffer is cut, never overrun.
template <size_t N>
void FormatBounded(WCHAR (&buffer)[N], LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // _vsnwprintf writes no terminator when the text fills the count, hence the explicit one after
    // it.
    _vsnwprintf(buffer, N - 1, pszFormat, args);
    va_end(args);
    buffer[N - 1] = 0;
}

ULONGLONG ToUInt64(const FILETIME& ft)
{
    // Joins the two halves so file times compare as one number, with the oldest smallest.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

bool FolderExists(LPCWSTR pszFolder)
{
    const DWORD nAttr = ::GetFileAttributesW(pszFolder);
    // A missing path gives INVALID_FILE_ATTRIBUTES, which is ruled out before the directory bit is
    // tested.
    return nAttr != INVALID_FILE_ATTRIBUTES && (nAttr & FILE_ATTRIBUTE_DIRECTORY);
}

FILE* OpenLog(LPCWSTR pszPath, LPCWSTR pszMode)
{
    return _wfopen(pszPath, pszMode);
}

} // namespace

CLogWriter* CLogWriter::GetInstance()
{
    LogLockScope lock;
    // Made on first use under the lock, so two threads never create two writers.
    if (!g_pLogWriter)
        g_pLogWriter = new CLogWriter;
    return g_pLogWriter;
}

void CLogWriter::Release()
{
    // Waits for a line being written on another thread; later lines find no writer.
    LogLockScope lock;
    delete g_pLogWriter;
    g_pLogWriter = nullptr;
}

CLogWriter::CLogWriter() = default;

CLogWriter::~CLogWriter() = default;

void CLogWriter::Lock()
{
    ::EnterCriticalSection(&LogLock());
}

void CLogWriter::Unlock()
{
    ::LeaveCriticalSection(&LogLock());
}

void CLogWriter::LogEvent(int nLevel, LPCTSTR pszFormat, va_list args)
{
    LogLockScope lock;
    CLogWriter* pLog = g_pLogWriter;
    // Lines below the set level, lines before SetOptions enables the writer, and lines after
    // Release are dropped. The lock is held through WriteLog, so Release cannot delete the writer
    // in the middle of a line.
    if (!pLog || !pLog->m_bEnabled || nLevel < pLog->m_nLogLevel)
        return;
    pLog->WriteLog(nLevel, pszFormat, args);
}

// attributes

void CLogWriter::SetLogLevel(int nLevel)
{
    LogLockScope lock;
    m_nLogLevel = nLevel;
}

void CLogWriter::SetMaxFileSize(int nBytes)
{
    LogLockScope lock;
    m_nMaxFileSize = nBytes;
}

void CLogWriter::SetMaxFileNumber(int nFiles)
{
    LogLockScope lock;
    m_nMaxFileNumber = nFiles;
}

int CLogWriter::GetLogLevel() const
{
    LogLockScope lock;
    return m_nLogLevel;
}

BOOL CLogWriter::IsEnabled() const
{
    LogLockScope lock;
    return m_bEnabled;
}

CString CLogWriter::GetLogFile() const
{
    LogLockScope lock;
    return m_strLogFile;
}

CString CLogWriter::GetLogFolder() const
{
    LogLockScope lock;
    return m_strLogFolder;
}

CString CLogWriter::GetBaseName() const
{
    LogLockScope lock;
    return m_strBaseName;
}

void CLogWriter::SetOptions(LPCTSTR pszPath)
{
    LogLockScope lock;
    m_strLogFile = pszPath ? pszPath : L"";
    if (m_strLogFolder.IsEmpty()) {
        // Either slash may separate folders in the configured name.
        const int nSlash = std::max(m_strLogFile.ReverseFind(L'\\'), m_strLogFile.ReverseFind(L'/'));
        if (nSlash >= 0) {
            m_strLogFolder = m_strLogFile.Left(nSlash + 1);
            m_strBaseName = m_strLogFile.Mid(nSlash + 1);
            const int nDot = m_strBaseName.ReverseFind(L'.');
            // A dot at position 0, as in .log, is kept as part of the base name.
            if (nDot > 0)
                m_strBaseName = m_strBaseName.Left(nDot);
        }
    }
    // A path without any separator leaves the folder empty and the writer disabled.
    m_bEnabled = (!m_strLogFile.IsEmpty() && !m_strLogFolder.IsEmpty()) ? TRUE : FALSE;
}

LPCTSTR CLogWriter::LevelName(int nLevel)
{
    // Levels 2, 4 and 8 have names; every other value is written as DEBUG.
    switch (nLevel) {
    case 2: return L"INFO";
    case 4: return L"ERROR";
    case 8: return L"CRITICAL";
    default: return L"DEBUG";
    }
}

int CLogWriter::WriteLog(int nLevel, LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    const int nResult = WriteLog(nLevel, pszFormat, args);
    va_end(args);
    return nResult;
}

int CLogWriter::WriteLog(int nLevel, LPCTSTR pszFormat, va_list args)
{
    LogLockScope lock;
    // A null format writes nothing and returns 0.
    if (!pszFormat)
        return 0;
    WCHAR szText[LOG_BUFFER];
    _vsnwprintf(szText, LOG_BUFFER - 1, pszFormat, args);
    szText[LOG_BUFFER - 1] = 0;

    // The file is opened for each line and closed before returning. The result is 0 when it cannot
    // be opened, -1 when its size cannot be read, and -2 when reopening after the size check
    // fails.
    FILE* pFile = OpenLog(m_strLogFile, L"a+");
    if (!pFile)
        return 0;
    if (_fseeki64(pFile, 0, SEEK_END) != 0) {
        fclose(pFile);
        return -1;
    }
    const long long nSize = _ftelli64(pFile);
    if (nSize < 0) {
        fclose(pFile);
        return -1;
    }
    // Rollover happens only when the size is strictly above the limit, measured before this line
    // is added.
    if (nSize > m_nMaxFileSize) {
        fclose(pFile);
        // A log that cannot be moved aside keeps growing: its lines are never thrown away.
        if (BackupLogFile()) {
            PurgeBackups(m_strLogFolder, m_strBaseName + L".logbak.*", m_nMaxFileNumber);
            // w+ starts the file empty once its contents have moved to the backup.
            pFile = OpenLog(m_strLogFile, L"w+");
        } else {
            pFile = OpenLog(m_strLogFile, L"a+");
        }
        if (!pFile)
            return -2;
    }

    SYSTEMTIME st;
    ::GetLocalTime(&st);
    // A text that brings its own line end gets no second one.
    const size_t nTextLength = std::wcslen(szText);
    const bool bOwnLineEnd = nTextLength > 0 && szText[nTextLength - 1] == L'\n';
    std::wstring strPattern(kLinePattern);
    // Dropping the pattern's last character removes its \n.
    if (bOwnLineEnd)
        strPattern.pop_back();
    // The 64 spare characters hold the level, stamp and thread id around a text of up to
    // LOG_BUFFER - 1 characters.
    WCHAR szLine[LOG_BUFFER + 64];
    FormatBounded(szLine, strPattern.c_str(), LevelName(nLevel), st.wYear, st.wMonth, st.wDay,
        st.wHour, st.wMinute, st.wSecond, static_cast<unsigned>(::GetCurrentThreadId()), szText);

    // 8-bit text in the user's ANSI code page, never the runtime's "C" locale: a Traditional
    // Chinese Windows (code page 950) keeps every character of the program's texts.
    const int nBytes = ::WideCharToMultiByte(CP_ACP, 0, szLine, -1, nullptr, 0, nullptr, nullptr);
    // With -1 as the length, the byte count includes the terminating zero, so c_str stops at the
    // real end of the line.
    if (nBytes > 0) {
        std::string strLine(static_cast<size_t>(nBytes), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, szLine, -1, &strLine[0], nBytes, nullptr, nullptr);
        fputs(strLine.c_str(), pFile);
    }
    fclose(pFile);
    return 0;
}

bool CLogWriter::BackupLogFile()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    WCHAR szStamp[32];
    // The stamp has one-second resolution; a second rollover within the same second finds the
    // target taken, MoveFileW fails and the log keeps growing.
    FormatBounded(szStamp, L"%02d-%02d-%02d-%02d-%02d-%02d", st.wYear, st.wMonth, st.wDay,
        st.wHour, st.wMinute, st.wSecond);
    WCHAR szBackup[1024];
    const CString strName = m_strBaseName + L".logbak";
    FormatBounded(szBackup, L"%s%s.%s.log", m_strLogFolder.GetString(), strName.GetString(), szStamp);
    return ::MoveFileW(m_strLogFile, szBackup) != FALSE;
}

void CLogWriter::SortListing()
{
    // Ascending by last write time, so the oldest file comes first.
    std::sort(m_listing.begin(), m_listing.end(),
        [](const ListedFile& a, const ListedFile& b) { return a.nLastWrite < b.nLastWrite; });
}

void CLogWriter::ListFolder(LPCTSTR pszFolder, LPCTSTR pszPattern)
{
    std::wstring strFolder(pszFolder);
    // Trailing separators are cut so the joins below never double them.
    while (!strFolder.empty() && (strFolder.back() == L'\\' || strFolder.back() == L'/'))
        strFolder.pop_back();
    FormatBounded(m_szListFolder, L"%s", strFolder.c_str());
    WCHAR szSearch[1024];
    FormatBounded(szSearch, L"%s\\%s", strFolder.c_str(), pszPattern);

    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(szSearch, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        ListedFile file;
        FormatBounded(file.szPath, L"%s\\%s", strFolder.c_str(), data.cFileName);
        file.nLastWrite = ToUInt64(data.ftLastWriteTime);
        if (m_listing.size() < MAX_LISTED) {
            m_listing.push_back(file);
            continue;
        }
        // A full table makes room by deleting its oldest file at once.
        SortListing();
        ::DeleteFileW(m_listing.front().szPath);
        m_listing.front() = file;
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
}

void CLogWriter::PurgeBackups(LPCTSTR pszFolder, LPCTSTR pszPattern, int nKeep)
{
    LogLockScope lock;
    m_listing.clear();
    // The listing is emptied first, so an early return leaves nothing from an earlier call.
    if (!pszFolder || !pszPattern || !FolderExists(pszFolder))
        return;
    ListFolder(pszFolder, pszPattern);
    const int nCount = static_cast<int>(m_listing.size());
    // A negative count to keep counts as 0, which deletes every match. Example: 7 backups with
    // nKeep 5 are sorted and the 2 oldest deleted.
    if (nCount > std::max(nKeep, 0)) {
        SortListing();
        for (int i = 0; i < nCount - std::max(nKeep, 0); ++i)
            ::DeleteFileW(m_listing[static_cast<size_t>(i)].szPath);
    }
    m_listing.clear();
    // shrink_to_fit releases the listing's memory between rollovers.
    m_listing.shrink_to_fit();
}
