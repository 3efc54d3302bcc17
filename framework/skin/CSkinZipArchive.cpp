/*
 * Reads a single-disk zip archive from a CSkinZipSource. ZipOpenArchive scans backwards for the
 * end record, checks it and puts a cursor on the first central-directory header. ZipGoToNextEntry,
 * ZipGoToEntry and ZipLocateEntry move that cursor, and each step re-reads the header into
 * m_header and m_szName. ZipOpenEntry checks the member's local header against the cursor's and
 * creates a ReadState, which ZipReadEntry drains through FillInput and either a plain copy or
 * zlib's raw inflate, keeping a running CRC. Moving the cursor or opening another member closes
 * the open one.
 */
#include "framework/skin/CSkinZipArchive.h"
#include "framework/skin/ByteOrder.h"
#include <zlib.h>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Signatures and fixed sizes of the zip end record, central header and local header; the sizes
// exclude the variable-length name, extra and comment fields that follow each header.
const uint32_t kEndRecordSignature = 0x06054B50;
const uint32_t kCentralSignature = 0x02014B50;
const uint32_t kLocalSignature = 0x04034B50;
const uint32_t kEndRecordSize = 22;
const uint32_t kCentralHeaderSize = 46;
const uint32_t kLocalHeaderSize = 30;
// The end-record search looks back at most this many bytes from the end of the source, reading
// windows of kSearchWindow plus four bytes.
const uint32_t kSearchLimit = 0xFFFF;
const uint32_t kSearchWindow = 1024;
// General-purpose flag bit set when the CRC and sizes follow the member's data instead of being
// filled in the local header.
const uint16_t kDataDescriptorFlag = 0x0008;

// With bIgnoreCase, folds ASCII lower case to upper and backslash to slash, so "Img\A.png" matches
// "img/a.png"; without it every byte compares unchanged.
char FoldForSearch(char c, bool bIgnoreCase)
{
    if (!bIgnoreCase)
        return c;
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    // Packages are written on machines of both slash habits; a look-up must not care.
    if (c == '\\')
        return '/';
    return c;
}

// Compares two NUL-terminated names after folding; a shorter name fails at its terminator because
// the other side's character differs there, so equality is reached only when both end together.
bool NamesEqual(const char* pStored, const char* pWanted, bool bIgnoreCase)
{
    for (;; ++pStored, ++pWanted) {
        if (FoldForSearch(*pStored, bIgnoreCase) != FoldForSearch(*pWanted, bIgnoreCase))
            return false;
        if (*pStored == '\0')
            return true;
    }
}

} // namespace

// Per-member read cursor, created by ZipOpenEntry and destroyed by ZipCloseEntry; pInput and
// nInputLeft hold fetched input not yet consumed, while nNextPos and nCompressedLeft track what is
// still to be fetched from the source.
struct CSkinZipArchive::ReadState
{
    uint8_t buffer[READ_BUFFER_SIZE];
    z_stream stream {};
    // Set only after inflateInit2 succeeds, so the destructor calls inflateEnd only on a stream
    // that was initialised.
    bool bInflateReady { false };
    bool bStreamEnd { false };
    // Set when input runs out before the member does, when inflate fails or stalls, or when the
    // deflate stream ends short of the directory's size.
    bool bStreamError { false };
    uint32_t nNextPos { 0 };
    uint32_t nCompressedLeft { 0 };
    uint32_t nUncompressedLeft { 0 };
    uint32_t nCrc { 0 };
    uint32_t nExpectedCrc { 0 };
    uint16_t nMethod { 0 };
    const uint8_t* pInput { nullptr };
    uint32_t nInputLeft { 0 };

    ~ReadState()
    {
        if (bInflateReady)
            inflateEnd(&stream);
    }
};

CSkinZipArchive::CSkinZipArchive() = default;

CSkinZipArchive::~CSkinZipArchive()
{
    ZipCloseEntry();
}

bool CSkinZipArchive::HasStreamError() const
{
    return m_pRead && m_pRead->bStreamError;
}

bool CSkinZipArchive::IsEntryFullyRead() const
{
    return m_pRead && m_pRead->nUncompressedLeft == 0;
}

// Meaningful only once every byte has been read, since nCrc covers only the bytes produced so far.
bool CSkinZipArchive::HasCrcMismatch() const
{
    return IsEntryFullyRead() && m_pRead->nCrc != m_pRead->nExpectedCrc;
}

// Scans backwards for the end-record signature, so the last one in the searched range wins;
// windows overlap by four bytes so a signature split across two reads is still seen. With a
// 3000-byte source the windows are 1972..3000, 948..1976 and 0..952.
int CSkinZipArchive::ZipSearchCentralDir(uint32_t& nPos)
{
    const uint32_t nLength = m_source.GetLength();
    if (nLength < 5)
        return ZIP_ERRNO;
    const uint32_t nLowest = nLength > kSearchLimit ? nLength - kSearchLimit : 0;
    uint8_t window[kSearchWindow + 4];
    uint32_t nWindowEnd = nLength;
    while (nWindowEnd > nLowest) {
        const uint32_t nWindowStart = nWindowEnd - nLowest > kSearchWindow + 4
            ? nWindowEnd - (kSearchWindow + 4) : nLowest;
        const uint32_t nCount = nWindowEnd - nWindowStart;
        if (!m_source.ReadAt(nWindowStart, window, nCount))
            return ZIP_ERRNO;
        // i starts four bytes short of the window end so Little32 reads only inside the window.
        for (int i = static_cast<int>(nCount) - 4; i >= 0; --i) {
            if (ByteOrder::Little32(window + i) == kEndRecordSignature) {
                nPos = nWindowStart + static_cast<uint32_t>(i);
                return ZIP_OK;
            }
        }
        if (nWindowStart == nLowest)
            break;
        nWindowEnd = nWindowStart + 4;   // windows overlap by four bytes
    }
    return ZIP_ERRNO;
}

// Reads the end record, accepts only single-disk archives whose central directory ends at or
// before the record, and derives m_nBytesBefore from where the directory should have ended.
int CSkinZipArchive::ZipOpenArchive()
{
    uint32_t nEndPos = 0;
    if (ZipSearchCentralDir(nEndPos) != ZIP_OK)
        return ZIP_ERRNO;
    uint8_t record[kEndRecordSize];
    if (!m_source.ReadAt(nEndPos, record, kEndRecordSize))
        return ZIP_BADZIPFILE;
    const uint16_t nDisk = ByteOrder::Little16(record + 4);
    const uint16_t nCentralDisk = ByteOrder::Little16(record + 6);
    const uint16_t nDiskEntries = ByteOrder::Little16(record + 8);
    const uint16_t nTotalEntries = ByteOrder::Little16(record + 10);
    m_nCentralSize = ByteOrder::Little32(record + 12);
    m_nCentralOffset = ByteOrder::Little32(record + 16);
    m_nCommentLength = ByteOrder::Little16(record + 20);
    const uint64_t nCentralEnd = static_cast<uint64_t>(m_nCentralOffset) + m_nCentralSize;
    if (nDisk != 0 || nCentralDisk != 0 || nDiskEntries != nTotalEntries || nEndPos < nCentralEnd)
        return ZIP_BADZIPFILE;
    m_nEntries = nTotalEntries;
    m_nEndRecordPos = nEndPos;
    // Bytes sitting before the archive proper, added to every stored offset. With the record at
    // 1100 and a 100-byte directory recorded at offset 900, this is 100, so the directory is read
    // from 1000.
    m_nBytesBefore = nEndPos - static_cast<uint32_t>(nCentralEnd);
    // An empty archive gives ZIP_END_OF_LIST here, which still counts as an opened archive; only a
    // bad first header fails the open.
    return ZipGoToFirstEntry() == ZIP_BADZIPFILE ? ZIP_BADZIPFILE : ZIP_OK;
}

// Loads the header at m_nEntryPos into m_header and m_szName; m_bEntryValid stays false unless
// both reads succeed and the signature matches.
int CSkinZipArchive::ZipReadCentralHeader()
{
    m_bEntryValid = false;
    uint8_t raw[kCentralHeaderSize];
    if (!m_source.ReadAt(m_nEntryPos, raw, kCentralHeaderSize) || ByteOrder::Little32(raw) != kCentralSignature)
        return ZIP_BADZIPFILE;
    CentralHeader& h = m_header;
    h.nVersion = ByteOrder::Little16(raw + 4);
    h.nVersionNeeded = ByteOrder::Little16(raw + 6);
    h.nFlags = ByteOrder::Little16(raw + 8);
    h.nMethod = ByteOrder::Little16(raw + 10);
    h.nDosDateTime = ByteOrder::Little32(raw + 12);
    h.nCrc = ByteOrder::Little32(raw + 16);
    h.nCompressedSize = ByteOrder::Little32(raw + 20);
    h.nUncompressedSize = ByteOrder::Little32(raw + 24);
    h.nNameLength = ByteOrder::Little16(raw + 28);
    h.nExtraLength = ByteOrder::Little16(raw + 30);
    h.nCommentLength = ByteOrder::Little16(raw + 32);
    h.nDiskStart = ByteOrder::Little16(raw + 34);
    h.nInternalAttributes = ByteOrder::Little16(raw + 36);
    h.nExternalAttributes = ByteOrder::Little32(raw + 38);
    h.nLocalHeaderOffset = ByteOrder::Little32(raw + 42);
    // Names longer than MAX_NAME - 1 are cut to 259 bytes so the terminator always fits; the full
    // length stays in nNameLength and is still used to step to the next header.
    const uint32_t nCopy = std::min<uint32_t>(h.nNameLength, MAX_NAME - 1);
    if (!m_source.ReadAt(m_nEntryPos + kCentralHeaderSize, m_szName, nCopy))
        return ZIP_BADZIPFILE;
    m_szName[nCopy] = '\0';
    m_bEntryValid = true;
    return ZIP_OK;
}

// Closes any open member and puts the cursor on entry 0; an empty directory returns
// ZIP_END_OF_LIST with the cursor left invalid.
int CSkinZipArchive::ZipGoToFirstEntry()
{
    ZipCloseEntry();
    m_nEntryNumber = 0;
    m_bEntryValid = false;
    const uint64_t nPos = static_cast<uint64_t>(m_nCentralOffset) + m_nBytesBefore;
    if (nPos > 0xFFFFFFFFu)
        return ZIP_BADZIPFILE;
    m_nEntryPos = static_cast<uint32_t>(nPos);
    if (m_nEntries == 0)
        return ZIP_END_OF_LIST;
    return ZipReadCentralHeader();
}

// The next header follows the current one's fixed part, name, extra field and comment; the sum is
// done in 64 bits so a position past 32-bit range is refused instead of wrapping.
int CSkinZipArchive::ZipGoToNextEntry()
{
    // Needs a valid cursor; the entry count from the end record ends the walk, whatever bytes
    // follow the last counted header.
    if (!m_bEntryValid || m_nEntryNumber + 1 >= m_nEntries)
        return ZIP_END_OF_LIST;
    ZipCloseEntry();
    const uint64_t nNext = static_cast<uint64_t>(m_nEntryPos) + kCentralHeaderSize
        + m_header.nNameLength + m_header.nExtraLength + m_header.nCommentLength;
    if (nNext > 0xFFFFFFFFu) {
        m_bEntryValid = false;
        return ZIP_BADZIPFILE;
    }
    m_nEntryPos = static_cast<uint32_t>(nNext);
    ++m_nEntryNumber;
    return ZipReadCentralHeader();
}

// Walks forward from the current entry when it can, restarting from the first entry only for an
// earlier index or an invalid cursor.
int CSkinZipArchive::ZipGoToEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nEntries)
        return ZIP_PARAMERROR;
    const uint32_t nTarget = static_cast<uint32_t>(nIndex);
    if (!m_bEntryValid || nTarget < m_nEntryNumber) {
        const int nResult = ZipGoToFirstEntry();
        if (nResult != ZIP_OK)
            return nResult;
    }
    while (m_nEntryNumber < nTarget) {
        const int nResult = ZipGoToNextEntry();
        if (nResult != ZIP_OK)
            return nResult;
    }
    return ZIP_OK;
}

// Linear search from the first entry. On a match the cursor stays there; otherwise the earlier
// cursor, header and name are restored, though a member open before the call stays closed because
// ZipGoToFirstEntry closed it.
int CSkinZipArchive::ZipLocateEntry(const char* pszName, bool bIgnoreCase)
{
    if (!pszName || std::strlen(pszName) >= 256)
        return ZIP_PARAMERROR;
    const uint32_t nSavedNumber = m_nEntryNumber;
    const uint32_t nSavedPos = m_nEntryPos;
    const bool bSavedValid = m_bEntryValid;
    const CentralHeader savedHeader = m_header;
    char szSavedName[MAX_NAME];
    std::memcpy(szSavedName, m_szName, MAX_NAME);

    int nResult = ZipGoToFirstEntry();
    while (nResult == ZIP_OK) {
        // A stored name longer than the look-up buffer can never be the one asked for.
        if (m_header.nNameLength < 256 && NamesEqual(m_szName, pszName, bIgnoreCase))
            return ZIP_OK;
        nResult = ZipGoToNextEntry();
    }
    m_nEntryNumber = nSavedNumber;
    m_nEntryPos = nSavedPos;
    m_bEntryValid = bSavedValid;
    m_header = savedHeader;
    std::memcpy(m_szName, szSavedName, MAX_NAME);
    return nResult == ZIP_END_OF_LIST ? ZIP_END_OF_LIST : nResult;
}

// Reads the member's local header and checks it against the cursor's central header; on success
// returns where the local extra field and the data begin.
int CSkinZipArchive::ZipCheckLocalHeader(uint32_t& nDataPos, uint32_t& nExtraPos, uint16_t& nExtraLength)
{
    if (!m_bEntryValid)
        return ZIP_PARAMERROR;
    const uint64_t nHeaderPos = static_cast<uint64_t>(m_header.nLocalHeaderOffset) + m_nBytesBefore;
    uint8_t raw[kLocalHeaderSize];
    if (nHeaderPos > 0xFFFFFFFFu || !m_source.ReadAt(static_cast<uint32_t>(nHeaderPos), raw, kLocalHeaderSize))
        return ZIP_BADZIPFILE;
    const uint16_t nFlags = ByteOrder::Little16(raw + 6);
    const uint16_t nMethod = ByteOrder::Little16(raw + 8);
    // Only stored (method 0) and deflated members pass, and the local method must equal the
    // central one.
    if (ByteOrder::Little32(raw) != kLocalSignature || nMethod != m_header.nMethod || (nMethod != 0 && nMethod != Z_DEFLATED))
        return ZIP_BADZIPFILE;
    // When the data-descriptor bit is clear the local CRC and sizes must repeat the central ones;
    // when it is set they are not compared.
    if (!(nFlags & kDataDescriptorFlag)
        && (ByteOrder::Little32(raw + 14) != m_header.nCrc || ByteOrder::Little32(raw + 18) != m_header.nCompressedSize
            || ByteOrder::Little32(raw + 22) != m_header.nUncompressedSize))
        return ZIP_BADZIPFILE;
    const uint16_t nNameLength = ByteOrder::Little16(raw + 26);
    if (nNameLength != m_header.nNameLength)
        return ZIP_BADZIPFILE;
    // The local extra field may differ in length from the central one, so the data offset uses the
    // local value: header position + 30 + name + extra.
    nExtraLength = ByteOrder::Little16(raw + 28);
    const uint64_t nExtra = nHeaderPos + kLocalHeaderSize + nNameLength;
    const uint64_t nData = nExtra + nExtraLength;
    if (nData > 0xFFFFFFFFu)
        return ZIP_BADZIPFILE;
    nExtraPos = static_cast<uint32_t>(nExtra);
    nDataPos = static_cast<uint32_t>(nData);
    return ZIP_OK;
}

int CSkinZipArchive::ZipOpenEntry()
{
    ZipCloseEntry();
    uint32_t nDataPos = 0, nExtraPos = 0;
    uint16_t nExtraLength = 0;
    if (ZipCheckLocalHeader(nDataPos, nExtraPos, nExtraLength) != ZIP_OK)
        return ZIP_BADZIPFILE;
    // A member whose data would run past the archive is truncated or forged: refuse it
    // here instead of finding out halfway through.
    if (static_cast<uint64_t>(nDataPos) + m_header.nCompressedSize > m_source.GetLength())
        return ZIP_BADZIPFILE;
    // A stored member is copied unchanged, so its two sizes must agree.
    if (m_header.nMethod == 0 && m_header.nCompressedSize != m_header.nUncompressedSize)
        return ZIP_BADZIPFILE;

    // ReadState embeds a 16 KiB buffer; it is allocated without throwing and a failure becomes
    // ZIP_INTERNALERROR.
    std::unique_ptr<ReadState> pRead(new (std::nothrow) ReadState);
    if (!pRead)
        return ZIP_INTERNALERROR;
    if (m_header.nMethod == Z_DEFLATED) {
        // Negative window bits select raw deflate with no zlib header or trailer, the form zip
        // members use; the CRC is computed separately as bytes come out.
        if (inflateInit2(&pRead->stream, -MAX_WBITS) != Z_OK)
            return ZIP_INTERNALERROR;
        pRead->bInflateReady = true;
    }
    pRead->nMethod = m_header.nMethod;
    pRead->nNextPos = nDataPos;
    pRead->nCompressedLeft = m_header.nCompressedSize;
    pRead->nUncompressedLeft = m_header.nUncompressedSize;
    pRead->nExpectedCrc = m_header.nCrc;
    pRead->nCrc = 0;
    m_pRead = std::move(pRead);
    return ZIP_OK;
}

// Refills only when earlier input is used up; with nothing left to fetch it returns ZIP_OK with
// nInputLeft still 0, which both readers treat as truncated data.
int CSkinZipArchive::FillInput()
{
    ReadState& r = *m_pRead;
    if (r.nInputLeft > 0 || r.nCompressedLeft == 0)
        return ZIP_OK;
    // An archive in memory is read in place; a file goes through the read buffer.
    if (const uint8_t* pInPlace = m_source.PeekMemory(r.nNextPos, r.nCompressedLeft)) {
        r.pInput = pInPlace;
        r.nInputLeft = r.nCompressedLeft;
        r.nNextPos += r.nCompressedLeft;
        r.nCompressedLeft = 0;
        return ZIP_OK;
    }
    // A file source is fetched at most READ_BUFFER_SIZE bytes at a time; a 40000-byte member takes
    // reads of 16384, 16384 and 7232.
    const uint32_t nCount = std::min<uint32_t>(r.nCompressedLeft, READ_BUFFER_SIZE);
    if (!m_source.ReadAt(r.nNextPos, r.buffer, nCount))
        return ZIP_ERRNO;
    r.nNextPos += nCount;
    r.nCompressedLeft -= nCount;
    r.pInput = r.buffer;
    r.nInputLeft = nCount;
    return ZIP_OK;
}

// Copies straight from input to the caller's buffer, updating the CRC and both counters; returns
// the bytes copied, or ZIP_ERRNO if a source read fails.
int CSkinZipArchive::ReadStored(uint8_t* pOut, uint32_t nWant)
{
    ReadState& r = *m_pRead;
    uint32_t nDone = 0;
    while (nDone < nWant) {
        if (FillInput() != ZIP_OK)
            return ZIP_ERRNO;
        if (r.nInputLeft == 0) {
            r.bStreamError = true;
            break;
        }
        const uint32_t nCopy = std::min(r.nInputLeft, nWant - nDone);
        std::memcpy(pOut + nDone, r.pInput, nCopy);
        r.nCrc = crc32(r.nCrc, pOut + nDone, nCopy);
        r.pInput += nCopy;
        r.nInputLeft -= nCopy;
        r.nUncompressedLeft -= nCopy;
        nDone += nCopy;
    }
    return static_cast<int>(nDone);
}

int CSkinZipArchive::ReadDeflated(uint8_t* pOut, uint32_t nWant)
{
    ReadState& r = *m_pRead;
    uint32_t nDone = 0;
    // Stops once nWant bytes are produced, the stream ends or an error was recorded; after an end
    // or error, later calls return 0.
    while (nDone < nWant && !r.bStreamEnd && !r.bStreamError) {
        if (FillInput() != ZIP_OK)
            return ZIP_ERRNO;
        if (r.nInputLeft == 0) {
            r.bStreamError = true;   // the compressed data ended before the member did
            break;
        }
        r.stream.next_in = const_cast<Bytef*>(r.pInput);
        r.stream.avail_in = r.nInputLeft;
        r.stream.next_out = pOut + nDone;
        r.stream.avail_out = nWant - nDone;
        // Z_SYNC_FLUSH lets inflate hand back all it can for this output space; produced and
        // consumed counts come from how far avail_out and avail_in moved.
        const int nZResult = inflate(&r.stream, Z_SYNC_FLUSH);
        const uint32_t nProduced = (nWant - nDone) - r.stream.avail_out;
        const uint32_t nConsumed = r.nInputLeft - r.stream.avail_in;
        r.pInput += nConsumed;
        r.nInputLeft -= nConsumed;
        r.nCrc = crc32(r.nCrc, pOut + nDone, nProduced);
        r.nUncompressedLeft -= nProduced;
        nDone += nProduced;
        if (nZResult == Z_STREAM_END) {
            r.bStreamEnd = true;
            if (r.nUncompressedLeft > 0)
                r.bStreamError = true;   // fewer bytes than the directory promised
        }
        else if (nZResult != Z_OK || (nProduced == 0 && nConsumed == 0))
            r.bStreamError = true;
    }
    return static_cast<int>(nDone);
}

int CSkinZipArchive::ZipReadEntry(void* pBuffer, uint32_t nLength)
{
    if (!m_pRead || !pBuffer)
        return ZIP_PARAMERROR;
    // Reads never pass the member's declared size and the count fits the int result; once the
    // member is fully read the result is 0.
    const uint32_t nWant = std::min<uint32_t>({ nLength, m_pRead->nUncompressedLeft, static_cast<uint32_t>(INT_MAX) });
    uint8_t* pOut = static_cast<uint8_t*>(pBuffer);
    return m_pRead->nMethod == 0 ? ReadStored(pOut, nWant) : ReadDeflated(pOut, nWant);
}

// Drops the read state; returns ZIP_CRCERROR only when the member was read to its declared end and
// the running CRC differs, so a partial read closes with ZIP_OK.
int CSkinZipArchive::ZipCloseEntry()
{
    if (!m_pRead)
        return ZIP_OK;
    int nResult = ZIP_OK;
    if (m_pRead->nUncompressedLeft == 0 && m_pRead->nCrc != m_pRead->nExpectedCrc)
        nResult = ZIP_CRCERROR;
    m_pRead.reset();
    return nResult;
}
