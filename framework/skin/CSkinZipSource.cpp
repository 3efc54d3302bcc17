/*
 * Serves byte ranges of an archive from a memory block or a disk-file handle, with offsets counted
 * from where the data starts. Each attach closes the previous source first. A failed read sets an
 * error flag that only Close clears.
 */
#include "framework/skin/CSkinZipSource.h"
#include <cstring>

CSkinZipSource::~CSkinZipSource()
{
    Close();
}

void CSkinZipSource::AttachMemory(const void* pData, uint32_t nLength)
{
    Close();
    m_pMemory = static_cast<const uint8_t*>(pData);
    m_nMemoryLength = nLength;
    m_nMemoryPos = 0;
    m_bCanSeek = 1;
}

void CSkinZipSource::AttachHandle(HANDLE hFile)
{
    Close();
    m_bIsHandle = 1;
    m_hFile = hFile;
    m_bCanSeek = (::GetFileType(hFile) == FILE_TYPE_DISK) ? 1 : 0;
    LARGE_INTEGER zero {}, pos {};
    // Offsets count from the handle's position at attach time, so an archive that starts partway
    // into a file reads as if it began at 0. A failed query or a position past 4 GiB leaves the
    // base at 0.
    if (m_bCanSeek && ::SetFilePointerEx(hFile, zero, &pos, FILE_CURRENT) && pos.QuadPart <= 0xFFFFFFFFLL)
        m_nInitialOffset = static_cast<uint32_t>(pos.QuadPart);
}

void CSkinZipSource::Close()
{
    if (m_bIsHandle && m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bIsHandle = 0;
    m_bCanSeek = 0;
    m_bReadError = 0;
    m_nInitialOffset = 0;
    m_pMemory = nullptr;
    m_nMemoryLength = 0;
    m_nMemoryPos = 0;
}

uint32_t CSkinZipSource::GetLength() const
{
    if (!m_bIsHandle)
        return m_nMemoryLength;
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(m_hFile, &size) || size.QuadPart < m_nInitialOffset)
        return 0;
    // Archives past 4 GiB are zip64, which this reader does not take.
    const int64_t nRest = size.QuadPart - m_nInitialOffset;
    return nRest > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(nRest);
}

bool CSkinZipSource::ReadAt(uint32_t nPos, void* pBuffer, uint32_t nCount)
{
    if (!m_bIsHandle) {
        // The sum is formed in 64 bits, so an nPos near 4 GiB cannot wrap past the length check.
        if (static_cast<uint64_t>(nPos) + nCount > m_nMemoryLength) {
            m_bReadError = 1;
            return false;
        }
        std::memcpy(pBuffer, m_pMemory + nPos, nCount);
        m_nMemoryPos = nPos + nCount;
        return true;
    }
    LARGE_INTEGER target {};
    target.QuadPart = static_cast<int64_t>(m_nInitialOffset) + nPos;
    DWORD nRead = 0;
    if (!m_bCanSeek || !::SetFilePointerEx(m_hFile, target, nullptr, FILE_BEGIN)
        || !::ReadFile(m_hFile, pBuffer, nCount, &nRead, nullptr) || nRead != nCount) {
        m_bReadError = 1;
        return false;
    }
    return true;
}

const uint8_t* CSkinZipSource::PeekMemory(uint32_t nPos, uint32_t nCount) const
{
    if (m_bIsHandle || !m_pMemory || static_cast<uint64_t>(nPos) + nCount > m_nMemoryLength)
        return nullptr;
    return m_pMemory + nPos;
}
