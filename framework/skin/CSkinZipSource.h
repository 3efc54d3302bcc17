#pragma once
#include "platform/Win32.h"
#include <cstdint>

// Where a skin archive's bytes come from: a block of memory (not copied, it must outlive
// the archive) or an open disk-file handle that this object owns and closes.
class CSkinZipSource
{
public:
    // construction
    CSkinZipSource() = default;
    ~CSkinZipSource();
    CSkinZipSource(const CSkinZipSource&) = delete;
    CSkinZipSource& operator=(const CSkinZipSource&) = delete;

    // operations
    void AttachMemory(const void* pData, uint32_t nLength);
    void AttachHandle(HANDLE hFile);   // takes ownership of the handle
    void Close();

    // attributes
    uint32_t GetLength() const;
    bool HadReadError() const { return m_bReadError != 0; }

    // Reads exactly nCount bytes at nPos; false (and the read-error flag) when the source
    // ends before that or the read fails.
    bool ReadAt(uint32_t nPos, void* pBuffer, uint32_t nCount);

    // The bytes at nPos in place, for a memory source that holds all nCount of them;
    // null otherwise (the caller then reads through a buffer).
    const uint8_t* PeekMemory(uint32_t nPos, uint32_t nCount) const;

private:
    // state
    uint8_t m_bIsHandle { 0 };
    uint8_t m_bCanSeek { 0 };
    HANDLE m_hFile { INVALID_HANDLE_VALUE };
    uint8_t m_bReadError { 0 };
    uint32_t m_nInitialOffset { 0 };
    const uint8_t* m_pMemory { nullptr };
    uint32_t m_nMemoryLength { 0 };
    uint32_t m_nMemoryPos { 0 };
};
