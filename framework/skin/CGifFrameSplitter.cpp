/*
 * Walks a GIF in memory block by block, from a read position that starts past the header and
 * global colour table. GetNextFrame and SkipFrame take the same path: SkipToFrameStart, then for a
 * graphic control block SkipBlock and SkipToImage, then SkipBlock over the image or plain text
 * block. SkipBlock moves by the length GetBlockSizeAt computes and, for extensions, adds to
 * counters whose fault stays set until Rewind. Each frame is copied out as the header, its own
 * blocks and a trailer byte.
 */
#include "framework/skin/CGifFrameSplitter.h"
#include "framework/skin/ByteOrder.h"

namespace {

const size_t kScreenDescriptorEnd = 13;    // signature, version and logical screen descriptor
const size_t kPackedFieldOffset = 10;
const BYTE kExtensionByte = 0x21;
const BYTE kImageSeparatorByte = 0x2C;
const BYTE kTrailerByte = 0x3B;
const int kExtensionHeader = 2;            // introducer and label; sub-blocks follow
// One separator byte, nine descriptor bytes and the LZW minimum code size byte, before the image's
// sub-blocks.
const int kImageDescriptorSize = 11;       // separator, descriptor and LZW code size
// The first sub-block of these extensions has a fixed length; a graphic control block has
// that one sub-block only.
const int kGraphicControlData = 4;
const int kApplicationData = 11;
const int kPlainTextData = 12;
const int kWrongLengthSize = -2;

// Size of the colour table that a packed field announces (its top bit set), else 0.
int ColourTableSize(BYTE packed)
{
    // A packed field of 0x87 has its top bit set and 7 in the low bits, giving 3 * (1 << 8) = 768
    // bytes; 0x07 gives 0.
    return (packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0;
}

} // namespace

// construction

CGifFrameSplitter::CGifFrameSplitter(const BYTE* pData, size_t nLength)
    : m_pData(pData), m_nLength(pData ? nLength : 0)
{
    // Shorter than the descriptor or without "GIF": m_bGif stays FALSE, so GetNextFrame and
    // SkipBlock refuse at once.
    if (m_nLength < kScreenDescriptorEnd || m_pData[0] != 'G' || m_pData[1] != 'I' || m_pData[2] != 'F')
        return;
    // With 0x87 in the packed field the header is 13 + 768 = 781 bytes, and the first block is
    // read there.
    const size_t nHeader = kScreenDescriptorEnd + ColourTableSize(m_pData[kPackedFieldOffset]);
    if (nHeader > m_nLength)
        return;
    m_nHeaderLength = nHeader;
    m_nOffset = nHeader;
    m_sizeScreen = CSize(ReadWord(6), ReadWord(8));
    m_bGif = TRUE;
}

// operations

void CGifFrameSplitter::Rewind()
{
    m_nOffset = m_nHeaderLength;
    m_fault = kNoFault;
    m_nExtensions = 0;
    m_nExtensionSubBlocks = 0;
}

int CGifFrameSplitter::CountFrames()
{
    Rewind();
    int nFrames = 0;
    while (SkipFrame())
        ++nFrames;
    Rewind();
    return nFrames;
}

BOOL CGifFrameSplitter::SkipFrame()
{
    if (!SkipToFrameStart())
        return FALSE;
    if (GetBlockType() == kGraphicControl) {
        if (!SkipBlock() || !SkipToImage(nullptr))
            return FALSE;
    }
    return SkipBlock();
}

BOOL CGifFrameSplitter::GetNextFrame(GifFrameBytes& frame)
{
    if (!m_bGif || !SkipToFrameStart())
        return FALSE;
    const size_t nStart = m_nOffset;
    frame.nDelay = -1;
    if (GetBlockType() == kGraphicControl) {
        // The delay word follows the introducer, label, block size byte and packed byte of the
        // graphic control block.
        frame.nDelay = ReadWord(m_nOffset + 4);
        int nType = kUnknown;
        if (!SkipBlock() || !SkipToImage(&nType))
            return FALSE;
        // A plain text block after the graphic control gives no rectangle; left, top, width and
        // height are read only from an image descriptor.
        if (nType == kImage) {
            frame.nLeft = ReadWord(m_nOffset + 1);
            frame.nTop = ReadWord(m_nOffset + 3);
            frame.nWidth = ReadWord(m_nOffset + 5);
            frame.nHeight = ReadWord(m_nOffset + 7);
        }
    } else if (GetBlockType() == kImage) {
        frame.nLeft = ReadWord(m_nOffset + 1);
        frame.nTop = ReadWord(m_nOffset + 3);
        frame.nWidth = ReadWord(m_nOffset + 5);
        frame.nHeight = ReadWord(m_nOffset + 7);
    }
    if (!SkipBlock())
        return FALSE;
    const size_t nFrameLength = m_nOffset - nStart;
    // A 781-byte header and a 500-byte frame give 1282 bytes, the last one the trailer.
    frame.bytes.resize(m_nHeaderLength + nFrameLength + 1);
    memcpy(frame.bytes.data(), m_pData, m_nHeaderLength);
    memcpy(frame.bytes.data() + m_nHeaderLength, m_pData + nStart, nFrameLength);
    frame.bytes.back() = kTrailerByte;
    return TRUE;
}

// the block walker

int CGifFrameSplitter::GetBlockType() const
{
    return GetBlockTypeAt(m_nOffset);
}

int CGifFrameSplitter::GetBlockSize() const
{
    return GetBlockSizeAt(m_nOffset);
}

BOOL CGifFrameSplitter::SkipBlock()
{
    if (!m_bGif)
        return FALSE;
    int nSubBlocks = 0;
    const int nSize = GetBlockSizeAt(m_nOffset, &nSubBlocks);
    // The wrong-length case sets the fault, then fails the size check below like a truncated
    // block.
    if (nSize == kWrongLengthSize)
        m_fault = kWrongLength;
    if (nSize < 1 || m_nOffset + static_cast<size_t>(nSize) > m_nLength)
        return FALSE;
    // Only extensions count against the bounds, and they are counted before the position moves, so
    // a refused block stays unread.
    if (m_pData[m_nOffset] == kExtensionByte && !CountExtension(nSubBlocks))
        return FALSE;
    m_nOffset += static_cast<size_t>(nSize);
    return TRUE;
}

BOOL CGifFrameSplitter::CountExtension(int nSubBlocks)
{
    // The sub-block total is added only while the extension count is within its bound; a fault
    // once set makes every later call fail until Rewind.
    if (++m_nExtensions > kMaxExtensions)
        m_fault = kTooManyExtensions;
    else if ((m_nExtensionSubBlocks += nSubBlocks) > kMaxExtensionSubBlocks)
        m_fault = kTooManySubBlocks;
    return m_fault == kNoFault;
}

int CGifFrameSplitter::GetBlockTypeAt(size_t nOffset) const
{
    if (nOffset >= m_nLength)
        return kUnknown;
    switch (m_pData[nOffset]) {
    case kExtensionByte:
        if (nOffset + 1 >= m_nLength)
            return kUnknown;
        switch (m_pData[nOffset + 1]) {
        case 0xFF: return kApplication;
        case 0xFE: return kComment;
        case 0xF9: return kGraphicControl;
        case 0x01: return kPlainText;
        default: return kUnknown;
        }
    case kImageSeparatorByte:
        return kImage;
    case kTrailerByte:
        return kTrailer;
    default:
        return kUnknown;
    }
}

int CGifFrameSplitter::GetBlockSizeAt(size_t nOffset, int* pnSubBlocks) const
{
    long long nHead = kExtensionHeader;
    int nFixedData = 0;
    switch (GetBlockTypeAt(nOffset)) {
    case kApplication: nFixedData = kApplicationData; break;
    case kComment: break;
    case kGraphicControl: nFixedData = kGraphicControlData; break;
    case kPlainText: nFixedData = kPlainTextData; break;
    case kImage:
        // The packed field of the descriptor tells whether a local colour table follows.
        if (nOffset + kPackedFieldOffset - 1 >= m_nLength)
            return 0;
        // A packed field of 0x81 adds a local table of 3 * 4 = 12 bytes, so the head is 23.
        nHead = kImageDescriptorSize + ColourTableSize(m_pData[nOffset + 9]);
        break;
    case kTrailer: return 1;
    default: return -1;
    }
    int nCount = 0;
    const long long nSub = GetSubBlocksSize(nOffset + static_cast<size_t>(nHead), &nCount);
    if (pnSubBlocks)
        *pnSubBlocks = nCount;
    // A chain cut before its terminator (-1) or a block longer than an int counts as truncated.
    if (nSub <= 0 || nHead + nSub > 0x7FFFFFFF)
        return 0;
    // A decoder reads the chain whatever the first length says; a reader of fixed fields
    // would read other blocks than it does.
    if (nFixedData > 0 && m_pData[nOffset + kExtensionHeader] != nFixedData)
        return kWrongLengthSize;
    // A graphic control chain is exactly a length byte, four data bytes and the terminator: six
    // bytes.
    if (GetBlockTypeAt(nOffset) == kGraphicControl && nSub != 1 + kGraphicControlData + 1)
        return kWrongLengthSize;
    return static_cast<int>(nHead + nSub);
}

long long CGifFrameSplitter::GetSubBlocksSize(size_t nOffset, int* pnCount) const
{
    long long nSize = 0;
    int nCount = 0;
    size_t p = nOffset;
    for (;;) {
        if (p >= m_nLength)
            return -1;
        const BYTE n = m_pData[p];
        // Each sub-block adds its length byte and data; 03 a b c 00 sums to 4 + 1 = 5, with one
        // sub-block counted.
        nSize += 1 + n;
        if (n == 0) {
            if (pnCount)
                *pnCount = nCount;
            return nSize;
        }
        ++nCount;
        p += 1 + n;
    }
}

int CGifFrameSplitter::ReadWord(size_t nOffset) const
{
    if (nOffset + 1 >= m_nLength)
        return 0;
    return ByteOrder::Little16(m_pData + nOffset);
}

BOOL CGifFrameSplitter::SkipToFrameStart()
{
    for (;;) {
        const int nType = GetBlockType();
        // A plain text block starts a frame as well; the position stays on the block, and only a
        // positive size lets the caller go on.
        if (nType == kGraphicControl || nType == kImage || nType == kPlainText) {
            const int nSize = GetBlockSize();
            if (nSize == kWrongLengthSize)
                m_fault = kWrongLength;
            return nSize > 0;
        }
        // Application and comment extensions are skipped; any other block ends the walk.
        if (nType == kUnknown || nType == kTrailer || !SkipBlock())
            return FALSE;
    }
}

BOOL CGifFrameSplitter::SkipToImage(int* pnType)
{
    for (;;) {
        const int nType = GetBlockType();
        if (nType == kImage || nType == kPlainText) {
            if (pnType)
                *pnType = nType;
            return TRUE;
        }
        if (nType == kUnknown || nType == kTrailer || !SkipBlock())
            return FALSE;
    }
}
