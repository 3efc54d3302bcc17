/*
 * Reads skin archives for the rest of the framework. Open attaches the bytes (memory, a duplicated
 * handle or a named file) to a CSkinZipArchive and parses its directory, and the other public
 * calls then query or extract members by index. GetEntryInfo, FindEntry and ExtractToFile each
 * close any member that ExtractToMemory left open, so streaming into memory only goes on while no
 * other call comes in between. The information of the last member read is cached by index. File
 * output lands under the process's current folder as it was at Open, after a check that the name
 * stays inside it.
 */
#include "framework/skin/CSkinZipReader.h"
#include "framework/skin/ByteOrder.h"
#include "framework/skin/CSkinZipArchive.h"
#include "framework/skin/SkinZip.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const uint16_t kTimestampBlockId = 0x5455;   // "UT"
// Bytes moved per read and write round in CopyEntryToHandle (16 KiB).
const DWORD kCopyChunk = 16384;

// Unpacks a zip header's packed DOS date-time: seconds in 2-second steps in bits 0-4, minutes in
// 5-10, hours in 11-15, day in 16-20, month in 21-24 and years since 1980 from bit 25. A field out
// of range, such as month 0, makes SystemTimeToFileTime fail, and the result is then an all-zero
// FILETIME.
FILETIME DosTimeToFileTime(uint32_t nDosDateTime)
{
    const uint32_t t = nDosDateTime;
    SYSTEMTIME st {};
    st.wSecond = static_cast<WORD>((t & 31) * 2);
    st.wMinute = static_cast<WORD>((t >> 5) & 63);
    st.wHour = static_cast<WORD>((t >> 11) & 31);
    st.wDay = static_cast<WORD>((t >> 16) & 31);
    st.wMonth = static_cast<WORD>((t >> 21) & 15);   // SYSTEMTIME counts months from 1
    st.wYear = static_cast<WORD>((t >> 25) + 1980);
    FILETIME ft {};
    if (!::SystemTimeToFileTime(&st, &ft))
        ft = FILETIME {};
    return ft;
}

FILETIME UnixTimeToFileTime(uint32_t nSeconds)
{
    // FILETIME counts 100-nanosecond ticks from 1601. The offset moves the 1970 epoch there and
    // each second is 10,000,000 ticks, so 0 gives 116444736000000000. No 32-bit input can overflow
    // the 64-bit product.
    const uint64_t nTicks = (static_cast<uint64_t>(nSeconds) + 11644473600ULL) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(nTicks);
    ft.dwHighDateTime = static_cast<DWORD>(nTicks >> 32);
    return ft;
}

// FILE_ATTRIBUTE_NORMAL is in every result, and either of two directory bits marks a folder.
// Read-only is set unless bit 0x00800000 is present and bit 0x01 absent, so 0x20 gives NORMAL |
// ARCHIVE | READONLY.
DWORD AttributesFromExternal(uint32_t a)
{
    DWORD nAttr = FILE_ATTRIBUTE_NORMAL;
    if ((a & 0x40000000) || (a & 0x10))
        nAttr |= FILE_ATTRIBUTE_DIRECTORY;
    if (a & 0x20)
        nAttr |= FILE_ATTRIBUTE_ARCHIVE;
    if (a & 0x02)
        nAttr |= FILE_ATTRIBUTE_HIDDEN;
    if (!(a & 0x00800000) || (a & 0x01))
        nAttr |= FILE_ATTRIBUTE_READONLY;
    if (a & 0x04)
        nAttr |= FILE_ATTRIBUTE_SYSTEM;
    return nAttr;
}

// Walks the local extra field as records of a 2-byte id, a 2-byte size and that many data bytes,
// and takes Unix times from the first record with the timestamp id. Times not found keep their
// DOS-derived values.
void ApplyTimestampBlock(const std::vector<uint8_t>& extra, SkinZipEntry& entry)
{
    size_t nPos = 0;
    // Five bytes are the least a record header plus the flags byte need, so extra[nData] is always
    // in range. nPos never exceeds the size here, so the subtraction cannot wrap.
    while (extra.size() - nPos >= 5) {
        const uint16_t nId = ByteOrder::Little16(&extra[nPos]);
        const uint16_t nSize = ByteOrder::Little16(&extra[nPos + 2]);
        const size_t nData = nPos + 4;
        // A record claiming more bytes than remain is clamped to the buffer's end.
        const size_t nEnd = std::min(extra.size(), nData + nSize);
        if (nId == kTimestampBlockId) {
            const uint8_t nFlags = extra[nData];
            size_t nTime = nData + 1;
            FILETIME* targets[3] = { &entry.mtime, &entry.atime, &entry.ctime };
            // Flag bits 0, 1 and 2 pick mtime, atime and ctime, and times follow only for set
            // bits. Flags 0x05 read mtime from the first 4 bytes and ctime from the next 4, and
            // atime stays as it was.
            for (int bit = 0; bit < 3; ++bit) {
                if (!(nFlags & (1 << bit)))
                    continue;
                // A record too short for a flagged time ends the parse; the times read before it
                // stay.
                if (nTime + 4 > nEnd)
                    break;
                const uint32_t nUnix = ByteOrder::Little32(&extra[nTime]);
                *targets[bit] = UnixTimeToFileTime(nUnix);
                nTime += 4;
            }
            return;
        }
        nPos = nData + nSize;
        if (nPos > extra.size())
            return;
    }
}

// True for absolute names (a leading slash or backslash, or any colon in second place) and for
// names with a ".." segment bounded by separators or the ends. "a/../b" and ".." are refused;
// "a..b" and "..x" are not.
bool IsEscapingPath(LPCWSTR pszPath)
{
    if (pszPath[0] == L'/' || pszPath[0] == L'\\' || (pszPath[0] && pszPath[1] == L':'))
        return true;
    for (LPCWSTR p = pszPath; *p; ++p) {
        const bool bSegmentStart = (p == pszPath || p[-1] == L'/' || p[-1] == L'\\');
        if (bSegmentStart && p[0] == L'.' && p[1] == L'.' && (p[2] == 0 || p[2] == L'/' || p[2] == L'\\'))
            return true;
    }
    return false;
}

// Creates root + path and every folder above it; existing folders are no error.
bool EnsureFolderPath(LPCWSTR pszRoot, const std::wstring& strPath)
{
    if (strPath.empty())
        return true;
    // Parents are made first by recursing on the part before the last separator, so "a/b/c"
    // creates a, then a/b, then a/b/c. A separator at position 0 does not recurse.
    const size_t nSlash = strPath.find_last_of(L"/\\");
    if (nSlash != std::wstring::npos && nSlash > 0 && !EnsureFolderPath(pszRoot, strPath.substr(0, nSlash)))
        return false;
    const std::wstring strFull = std::wstring(pszRoot) + strPath;
    // Each level checks its own full length, so a deep path fails at the first level that reaches
    // MAX_PATH.
    if (strFull.size() >= MAX_PATH)
        return false;
    // An existing folder counts as success, so extracting into the same tree again passes.
    return ::CreateDirectoryW(strFull.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

CSkinZipReader::CSkinZipReader() = default;

// Destruction ends any open member and releases the archive.
CSkinZipReader::~CSkinZipReader()
{
    Close();
}

// Returns SKINZIP_ALREADY while an archive is open. nLength is only read for memory. Every failure
// releases the archive again, so a set m_pArchive means a fully opened archive.
DWORD CSkinZipReader::Open(void* pSource, DWORD nLength, DWORD nKind)
{
    if (m_pArchive)
        return SKINZIP_ALREADY;
    if (!pSource)
        return SKINZIP_ARGS;
    // GetCurrentDirectoryW returns the needed size when the buffer is too small. That case and
    // failure both leave an empty root, so names stay relative. Capping at MAX_PATH - 2 characters
    // leaves room for the backslash and terminator added below.
    DWORD nLen = ::GetCurrentDirectoryW(MAX_PATH - 1, m_szRoot);
    if (nLen == 0 || nLen >= MAX_PATH - 1)
        nLen = 0;
    m_szRoot[nLen] = 0;
    if (nLen > 0 && m_szRoot[nLen - 1] != L'\\')
        std::wcscat(m_szRoot, L"\\");

    // The archive must exist first because the source is reached through it.
    m_pArchive.reset(new CSkinZipArchive);
    const DWORD nResult = OpenSource(pSource, nLength, nKind);
    if (nResult != SKINZIP_OK) {
        m_pArchive.reset();
        return nResult;
    }
    // A failure code from the archive is returned cast to DWORD, not mapped to a SKINZIP_* value.
    const int nZip = m_pArchive->ZipOpenArchive();
    if (nZip != CSkinZipArchive::ZIP_OK) {
        m_pArchive.reset();
        return static_cast<DWORD>(nZip);
    }
    m_nOpenEntry = -1;
    m_nCachedIndex = -1;
    return SKINZIP_OK;
}

// Memory is attached as is and must outlive the archive. A caller's handle is duplicated so the
// source can close its copy while the caller keeps the original. A named file is opened read-only
// and shared for reading.
DWORD CSkinZipReader::OpenSource(void* pSource, DWORD nLength, DWORD nKind)
{
    CSkinZipSource& source = m_pArchive->GetSource();
    HANDLE hFile = INVALID_HANDLE_VALUE;
    switch (nKind) {
    case SKINZIP_KIND_MEMORY:
        source.AttachMemory(pSource, nLength);
        return SKINZIP_OK;
    case SKINZIP_KIND_HANDLE:
        if (!::DuplicateHandle(::GetCurrentProcess(), static_cast<HANDLE>(pSource), ::GetCurrentProcess(),
                &hFile, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return SKINZIP_DUPHANDLE;
        break;
    case SKINZIP_KIND_FILENAME:
        hFile = ::CreateFileW(static_cast<LPCWSTR>(pSource), GENERIC_READ, FILE_SHARE_READ, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return SKINZIP_NOFILE;
        break;
    default:
        return SKINZIP_ARGS;
    }
    // Only disk files are taken, since every read seeks to an absolute offset. A handle opened or
    // duplicated here is closed when it is refused.
    if (::GetFileType(hFile) != FILE_TYPE_DISK) {
        ::CloseHandle(hFile);
        return SKINZIP_SEEK;
    }
    source.AttachHandle(hFile);
    return SKINZIP_OK;
}

// With nothing open it returns SKINZIP_ARGS, so a second Close reports that.
DWORD CSkinZipReader::Close()
{
    if (!m_pArchive)
        return SKINZIP_ARGS;
    CloseOpenEntry();
    m_pArchive.reset();
    m_nCachedIndex = -1;
    return SKINZIP_OK;
}

void CSkinZipReader::CloseOpenEntry()
{
    if (m_pArchive && m_pArchive->IsEntryOpen())
        m_pArchive->ZipCloseEntry();
    m_nOpenEntry = -1;
}

// nIndex -1 returns the member count in entry.index, with the other fields zeroed. Otherwise the
// central header gives the name, attributes, sizes and DOS time, and the local extra field may
// replace the times.
DWORD CSkinZipReader::GetEntryInfo(int nIndex, SkinZipEntry& entry)
{
    if (!m_pArchive)
        return SKINZIP_ARGS;
    // Moving to another member would break one being streamed, so it is closed first, even for a
    // count or a cache hit.
    CloseOpenEntry();
    if (nIndex == -1) {
        entry = SkinZipEntry {};
        entry.index = m_pArchive->GetEntryCount();
        return SKINZIP_OK;
    }
    if (nIndex < -1 || nIndex >= m_pArchive->GetEntryCount())
        return SKINZIP_ARGS;
    if (nIndex == m_nCachedIndex) {
        entry = m_cachedEntry;
        return SKINZIP_OK;
    }
    if (m_pArchive->ZipGoToEntry(nIndex) != CSkinZipArchive::ZIP_OK)
        return SKINZIP_CORRUPT;
    uint32_t nDataPos = 0, nExtraPos = 0;
    uint16_t nExtraLength = 0;
    if (m_pArchive->ZipCheckLocalHeader(nDataPos, nExtraPos, nExtraLength) != CSkinZipArchive::ZIP_OK)
        return SKINZIP_CORRUPT;
    // The extra field is read straight from the source at the offset the local-header check
    // reported. An empty field skips the read and leaves the DOS times.
    std::vector<uint8_t> extra(nExtraLength);
    if (nExtraLength > 0 && !m_pArchive->GetSource().ReadAt(nExtraPos, extra.data(), nExtraLength))
        return SKINZIP_READ;

    const CSkinZipArchive::CentralHeader& h = m_pArchive->GetCurrentHeader();
    SkinZipEntry info;
    info.index = nIndex;
    ::MultiByteToWideChar(CP_ACP, 0, m_pArchive->GetCurrentName(), -1, info.name, MAX_PATH - 1);
    // The name is decoded with the ANSI code page and cut to MAX_PATH - 1 characters. The explicit
    // terminator covers truncation, where MultiByteToWideChar writes none.
    info.name[MAX_PATH - 1] = 0;
    info.attr = AttributesFromExternal(h.nExternalAttributes);
    info.mtime = info.atime = info.ctime = DosTimeToFileTime(h.nDosDateTime);
    ApplyTimestampBlock(extra, info);
    info.comp_size = static_cast<LONG>(h.nCompressedSize);
    info.unc_size = static_cast<LONG>(h.nUncompressedSize);
    // Only a complete read reaches the cache, so a failing index never replaces it.
    m_cachedEntry = info;
    m_nCachedIndex = nIndex;
    entry = info;
    return SKINZIP_OK;
}

// nIndex is -1 on every failure. Names of 256 wide characters or more, or ones that do not fit 256
// bytes in the ANSI code page, count as not found.
DWORD CSkinZipReader::FindEntry(LPCWSTR pszName, bool bIgnoreCase, int& nIndex, SkinZipEntry& entry)
{
    nIndex = -1;
    if (!m_pArchive || !pszName)
        return SKINZIP_ARGS;
    CloseOpenEntry();
    char szName[256];
    if (std::wcslen(pszName) >= 256
        || ::WideCharToMultiByte(CP_ACP, 0, pszName, -1, szName, sizeof(szName), nullptr, nullptr) == 0)
        return SKINZIP_NOTFOUND;
    // The search keeps the current entry where it was; the info read below moves it.
    if (m_pArchive->ZipLocateEntry(szName, bIgnoreCase) != CSkinZipArchive::ZIP_OK)
        return SKINZIP_NOTFOUND;
    const int nFound = m_pArchive->GetEntryNumber();
    const DWORD nResult = GetEntryInfo(nFound, entry);
    if (nResult != SKINZIP_OK)
        return nResult;
    nIndex = nFound;
    return SKINZIP_OK;
}

// nLength matters only for memory targets. Directory members are handled by the file path alone.
DWORD CSkinZipReader::Extract(int nIndex, void* pTarget, DWORD nLength, DWORD nKind)
{
    if (!m_pArchive || !pTarget)
        return SKINZIP_ARGS;
    if (nIndex < 0 || nIndex >= m_pArchive->GetEntryCount())
        return SKINZIP_ARGS;
    if (nKind == SKINZIP_KIND_MEMORY)
        return ExtractToMemory(nIndex, pTarget, nLength);
    if (nKind == SKINZIP_KIND_HANDLE || nKind == SKINZIP_KIND_FILENAME)
        return ExtractToFile(nIndex, pTarget, nKind);
    return SKINZIP_ARGS;
}

// The first call for an index opens the member, and later calls with the same index go on where
// the last one stopped. The return carries no byte count, so unc_size from GetEntryInfo tells how
// much the buffers hold. With a 4-byte buffer, a 10-byte member gives MORE three times and then
// OK.
DWORD CSkinZipReader::ExtractToMemory(int nIndex, void* pBuffer, DWORD nLength)
{
    if (m_nOpenEntry != nIndex) {
        CloseOpenEntry();
        if (m_pArchive->ZipGoToEntry(nIndex) != CSkinZipArchive::ZIP_OK)
            return SKINZIP_CORRUPT;
        const int nOpen = m_pArchive->ZipOpenEntry();
        // A damaged header is reported as corrupt, any other open failure as a decompression
        // error.
        if (nOpen == CSkinZipArchive::ZIP_BADZIPFILE)
            return SKINZIP_CORRUPT;
        if (nOpen != CSkinZipArchive::ZIP_OK)
            return SKINZIP_FLATE;
        m_nOpenEntry = nIndex;
    }
    uint8_t* pOut = static_cast<uint8_t*>(pBuffer);
    DWORD nTotal = 0;
    // With nLength 0 the loop does not run, and the call ends the member with SKINZIP_OK.
    while (nTotal < nLength) {
        const int nRead = m_pArchive->ZipReadEntry(pOut + nTotal, nLength - nTotal);
        // A negative read is a decode error. The member is closed so that the next call starts
        // over.
        if (nRead < 0) {
            CloseOpenEntry();
            return SKINZIP_FLATE;
        }
        if (nRead == 0)
            break;
        nTotal += static_cast<DWORD>(nRead);
    }
    // A damaged member must never pass for a good one: a stream that broke off early or
    // a checksum that does not match fails the extraction.
    if (m_pArchive->HasStreamError() || (nTotal < nLength && !m_pArchive->IsEntryFullyRead())) {
        CloseOpenEntry();
        return SKINZIP_FLATE;
    }
    if (m_pArchive->HasCrcMismatch()) {
        CloseOpenEntry();
        return SKINZIP_FLATE;
    }
    // A full buffer stays open so that a further call with the same index goes on from
    // here; the call that finds nothing left closes the member.
    if (nTotal > 0)
        return SKINZIP_MORE;
    CloseOpenEntry();
    return SKINZIP_OK;
}

// pszPath must hold MAX_PATH characters. If root plus name does not fit with its terminator, the
// call fails without writing.
bool CSkinZipReader::MakeOutputPath(LPCWSTR pszName, WCHAR* pszPath)
{
    // An output name may not climb out of the folder it is written under.
    if (IsEscapingPath(pszName))
        return false;
    const size_t nLength = std::wcslen(m_szRoot) + std::wcslen(pszName);
    if (nLength >= MAX_PATH)
        return false;
    std::wcscpy(pszPath, m_szRoot);
    std::wcscat(pszPath, pszName);
    return true;
}

// With a file name, the file is created or overwritten under the root after its parent folders are
// made. With a handle, data goes to the handle's current position and the handle stays the
// caller's. Directory members make a folder, or nothing for a handle, and write no data.
DWORD CSkinZipReader::ExtractToFile(int nIndex, void* pTarget, DWORD nKind)
{
    CloseOpenEntry();
    SkinZipEntry entry;
    const DWORD nInfo = GetEntryInfo(nIndex, entry);
    if (nInfo != SKINZIP_OK)
        return nInfo;

    HANDLE hOut = static_cast<HANDLE>(pTarget);
    if (nKind == SKINZIP_KIND_FILENAME) {
        const std::wstring strName = static_cast<LPCWSTR>(pTarget);
        WCHAR szPath[MAX_PATH];
        if (!MakeOutputPath(strName.c_str(), szPath))
            return SKINZIP_NOFILE;
        if (entry.attr & FILE_ATTRIBUTE_DIRECTORY) {
            std::wstring strFolder = strName;
            // Trailing separators are dropped, so "skin/icons/" is made as the folder skin/icons.
            while (!strFolder.empty() && (strFolder.back() == L'/' || strFolder.back() == L'\\'))
                strFolder.pop_back();
            return EnsureFolderPath(m_szRoot, strFolder) ? SKINZIP_OK : SKINZIP_NOFILE;
        }
        const size_t nSlash = strName.find_last_of(L"/\\");
        // Only the part before the last separator is made as folders; a bare name needs none.
        if (nSlash != std::wstring::npos && !EnsureFolderPath(m_szRoot, strName.substr(0, nSlash)))
            return SKINZIP_NOFILE;
        // The new file gets the member's attributes without the directory flag. CREATE_ALWAYS
        // replaces an existing file.
        hOut = ::CreateFileW(szPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            entry.attr & ~FILE_ATTRIBUTE_DIRECTORY, nullptr);
        if (hOut == INVALID_HANDLE_VALUE)
            return SKINZIP_NOFILE;
    } else if (entry.attr & FILE_ATTRIBUTE_DIRECTORY) {
        return SKINZIP_OK;
    }

    const DWORD nResult = CopyEntryToHandle(hOut);
    // Times are set only after a fully checked copy and only on disk files. Setting them after the
    // last write keeps writing from changing them.
    if (nResult == SKINZIP_OK && ::GetFileType(hOut) == FILE_TYPE_DISK)
        ::SetFileTime(hOut, &entry.ctime, &entry.atime, &entry.mtime);
    if (nKind == SKINZIP_KIND_FILENAME)
        ::CloseHandle(hOut);
    return nResult;
}

// Once the member is open, it is copied out in 16 KiB pieces and closed whatever failed. The first
// error found is kept: a read or write error, then a stream error, then a checksum mismatch
// reported on close.
DWORD CSkinZipReader::CopyEntryToHandle(HANDLE hOut)
{
    const int nOpen = m_pArchive->ZipOpenEntry();
    if (nOpen != CSkinZipArchive::ZIP_OK)
        return nOpen == CSkinZipArchive::ZIP_BADZIPFILE ? SKINZIP_CORRUPT : SKINZIP_FLATE;
    std::vector<uint8_t> chunk(kCopyChunk);
    DWORD nResult = SKINZIP_OK;
    for (;;) {
        const int nRead = m_pArchive->ZipReadEntry(chunk.data(), kCopyChunk);
        if (nRead < 0) {
            nResult = SKINZIP_FLATE;
            break;
        }
        if (nRead == 0)
            break;
        DWORD nWritten = 0;
        // A short write fails the copy, so a truncated file is never reported as success.
        if (!::WriteFile(hOut, chunk.data(), static_cast<DWORD>(nRead), &nWritten, nullptr)
            || nWritten != static_cast<DWORD>(nRead)) {
            nResult = SKINZIP_WRITE;
            break;
        }
    }
    if (nResult == SKINZIP_OK && m_pArchive->HasStreamError())
        nResult = SKINZIP_FLATE;
    const int nClose = m_pArchive->ZipCloseEntry();
    if (nResult == SKINZIP_OK && nClose == CSkinZipArchive::ZIP_CRCERROR)
        nResult = SKINZIP_FLATE;
    return nResult;
}
