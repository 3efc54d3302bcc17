/*
 * Declares the zip entry reader and its state: the archive's geometry taken from the end record,
 * the current central header and name, and the read state of the one member that may be open at a
 * time. Members are reached in directory order, so GetEntryNumber, GetCurrentHeader and
 * GetCurrentName describe whatever header the last move loaded.
 */
#pragma once
#include "framework/skin/CSkinZipSource.h"
#include <memory>
#include <vector>

// The entry layer of the skin archive reader: walks the central directory of a
// single-disk zip archive and reads stored and deflated members through zlib.
// Results are the entry-layer codes below (0 success, negative failure).
class CSkinZipArchive
{
public:
    enum
    {
        ZIP_OK = 0,
        ZIP_ERRNO = -1,
        ZIP_END_OF_LIST = -100,
        ZIP_PARAMERROR = -102,
        ZIP_BADZIPFILE = -103,
        ZIP_INTERNALERROR = -104,
        ZIP_CRCERROR = -105,
    };
    // Name buffer size including the terminator, and the chunk size for reads from a file source.
    enum { MAX_NAME = 260, READ_BUFFER_SIZE = 16384 };

    // One central directory header.
    struct CentralHeader
    {
        uint16_t nVersion { 0 };
        uint16_t nVersionNeeded { 0 };
        uint16_t nFlags { 0 };
        uint16_t nMethod { 0 };
        uint32_t nDosDateTime { 0 };
        uint32_t nCrc { 0 };
        uint32_t nCompressedSize { 0 };
        uint32_t nUncompressedSize { 0 };
        uint16_t nNameLength { 0 };
        uint16_t nExtraLength { 0 };
        uint16_t nCommentLength { 0 };
        uint16_t nDiskStart { 0 };
        uint16_t nInternalAttributes { 0 };
        uint32_t nExternalAttributes { 0 };
        uint32_t nLocalHeaderOffset { 0 };
    };

    // construction
    CSkinZipArchive();
    ~CSkinZipArchive();
    CSkinZipArchive(const CSkinZipArchive&) = delete;
    CSkinZipArchive& operator=(const CSkinZipArchive&) = delete;

    // attributes
    CSkinZipSource& GetSource() { return m_source; }
    // Comes from the end record's 16-bit field, so at most 65535 members are reachable.
    uint16_t GetEntryCount() const { return m_nEntries; }
    int GetEntryNumber() const { return static_cast<int>(m_nEntryNumber); }
    const CentralHeader& GetCurrentHeader() const { return m_header; }
    const char* GetCurrentName() const { return m_szName; }
    bool IsEntryOpen() const { return m_pRead != nullptr; }
    bool HasStreamError() const;
    bool IsEntryFullyRead() const;
    bool HasCrcMismatch() const;

    // operations
    int ZipOpenArchive();
    int ZipGoToFirstEntry();
    int ZipGoToNextEntry();
    int ZipGoToEntry(int nIndex);
    int ZipLocateEntry(const char* pszName, bool bIgnoreCase);
    int ZipCheckLocalHeader(uint32_t& nDataPos, uint32_t& nExtraPos, uint16_t& nExtraLength);
    int ZipOpenEntry();
    int ZipReadEntry(void* pBuffer, uint32_t nLength);
    int ZipCloseEntry();

private:
    struct ReadState;

    int ZipSearchCentralDir(uint32_t& nPos);
    int ZipReadCentralHeader();
    int FillInput();
    int ReadStored(uint8_t* pOut, uint32_t nWant);
    int ReadDeflated(uint8_t* pOut, uint32_t nWant);

    // state
    CSkinZipSource m_source;
    uint16_t m_nEntries { 0 };
    uint16_t m_nCommentLength { 0 };
    // Offset added to every directory and local-header offset to account for data placed before
    // the archive.
    uint32_t m_nBytesBefore { 0 };
    // Zero-based index of the cursor's entry; meaningful only while m_bEntryValid is set.
    uint32_t m_nEntryNumber { 0 };
    uint32_t m_nEntryPos { 0 };
    // False before the first move, after a failed header read and for an empty directory;
    // ZipGoToNextEntry and ZipCheckLocalHeader refuse an invalid cursor.
    bool m_bEntryValid { false };
    uint32_t m_nEndRecordPos { 0 };
    uint32_t m_nCentralSize { 0 };
    uint32_t m_nCentralOffset { 0 };
    CentralHeader m_header;
    char m_szName[MAX_NAME] {};
    // Non-null exactly while a member is open; IsEntryOpen and the stream queries read it.
    std::unique_ptr<ReadState> m_pRead;
};
