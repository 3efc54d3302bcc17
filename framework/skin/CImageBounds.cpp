#include "framework/skin/CImageBounds.h"
#include "framework/skin/ByteOrder.h"
#include "framework/skin/CGifFrameSplitter.h"
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

const BYTE kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
const size_t kPngIhdrEnd = 24;          // signature, chunk length and type, width, height
const size_t kBmpInfoStart = 14;
const DWORD kBmpCoreHeader = 12;
const size_t kIconDirectory = 6;
const size_t kIconEntry = 16;
const int kIconSideOfZero = 256;
const BYTE kGifTrailer = 0x3B;
const size_t kPngChunkFrame = 12;       // length, type, and the check after the data
const unsigned long long kPngMaxChunkLength = 0x7FFFFFFF;
const size_t kPngMaxKeyword = 79;
const BYTE kJpegStartOfScan = 0xDA;
const BYTE kJpegEndOfImage = 0xD9;

// A side as a header stores it, held within int: anything past the bound is refused anyway.
int Side(long long nSide)
{
    if (nSide < 0)
        nSide = -nSide;
    return static_cast<int>(std::min<long long>(nSide, 0x7FFFFFFF));
}

bool IsPng(const BYTE* pData, size_t nLength)
{
    return nLength >= sizeof(kPngSignature) && memcmp(pData, kPngSignature, sizeof(kPngSignature)) == 0;
}

// JPEG markers that stand alone, without a length: TEM, RST0-7, SOI, EOI.
bool IsStandaloneMarker(BYTE marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

// The start-of-frame markers (every coding), which hold the picture's size.
bool IsStartOfFrame(BYTE marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Where a scan's coded data ends: at the first marker that is no stuffed zero, fill byte or
// restart marker, as a decoder reads it.
size_t EndOfScanData(const BYTE* pData, size_t nLength, size_t nAt)
{
    while (nAt + 1 < nLength) {
        const void* pFound = memchr(pData + nAt, 0xFF, nLength - nAt - 1);
        if (!pFound)
            return nLength;
        nAt = static_cast<size_t>(static_cast<const BYTE*>(pFound) - pData);
        const BYTE next = pData[nAt + 1];
        if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
            return nAt;
        nAt += next == 0xFF ? 1 : 2;
    }
    return nLength;
}

// The chunks that make a PNG's picture: header, palette, transparency, data, end, and what
// gives its colours (gamma, primaries, sRGB, a profile) and its resolution (a picture drawn
// at its own size is scaled by it). Text, time, histograms and private chunks make nothing
// a control shows, and some cost a decoder much (a compressed text is inflated whole).
bool IsPictureChunk(const BYTE* pType)
{
    static const char* const kTypes[] = { "IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA", "cHRM", "sRGB", "iCCP",
        "pHYs" };
    for (const char* pszType : kTypes) {
        if (memcmp(pType, pszType, 4) == 0)
            return true;
    }
    return false;
}

// Bits a pixel takes for the colour type and bit depth; 0 for a pair no PNG has.
int PngPixelBits(BYTE colourType, BYTE bitDepth)
{
    const bool bByteDepth = bitDepth == 8 || bitDepth == 16;
    switch (colourType) {
    case 0: return (bByteDepth || bitDepth == 1 || bitDepth == 2 || bitDepth == 4) ? bitDepth : 0;
    case 2: return bByteDepth ? 3 * bitDepth : 0;
    case 3: return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? bitDepth : 0;
    case 4: return bByteDepth ? 2 * bitDepth : 0;
    case 6: return bByteDepth ? 4 * bitDepth : 0;
    default: return 0;
    }
}

// Filtered rows as a PNG stores them: a filter byte before each row.
unsigned long long PngRowsBytes(unsigned long long nWidth, unsigned long long nHeight, int nBits)
{
    if (nWidth == 0 || nHeight == 0)
        return 0;
    return nHeight * (1 + (nWidth * static_cast<unsigned long long>(nBits) + 7) / 8);
}

// The rows of the picture, or of the seven passes of an interlaced one, each pass the
// pixels of its grid (start and step across and down).
unsigned long long PngImageBytes(unsigned long long nWidth, unsigned long long nHeight, int nBits, bool bInterlaced)
{
    if (!bInterlaced)
        return PngRowsBytes(nWidth, nHeight, nBits);
    static const int kPasses[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    unsigned long long nTotal = 0;
    for (const int* pass : kPasses) {
        const unsigned long long nPassWidth = nWidth > static_cast<unsigned long long>(pass[0])
            ? (nWidth - pass[0] + pass[2] - 1) / pass[2] : 0;
        const unsigned long long nPassHeight = nHeight > static_cast<unsigned long long>(pass[1])
            ? (nHeight - pass[1] + pass[3] - 1) / pass[3] : 0;
        nTotal += PngRowsBytes(nPassWidth, nPassHeight, nBits);
    }
    return nTotal;
}

} // namespace

// construction

CImageBounds::CImageBounds(const BYTE* pData, size_t nLength, unsigned long long nMaxPixels, int nMaxFrames,
    unsigned long long nMaxInflate)
    : m_nMaxInflate(nMaxInflate), m_nLength(pData ? nLength : 0)
{
    if (!pData || nLength == 0)
        return;
    if (IsPng(pData, nLength))
        m_bKnown = ReadPng(pData, nLength);
    else if (nLength >= 3 && memcmp(pData, "GIF", 3) == 0)
        m_bKnown = ReadGif(pData, nLength, std::max(nMaxFrames, 1));
    else if (nLength >= 2 && pData[0] == 'B' && pData[1] == 'M')
        m_bKnown = ReadBmp(pData, nLength);
    else if (nLength >= 2 && pData[0] == 0xFF && pData[1] == 0xD8)
        m_bKnown = ReadJpeg(pData, nLength);
    else if (nLength >= kIconDirectory && pData[0] == 0 && pData[1] == 0 && (pData[2] == 1 || pData[2] == 2) && pData[3] == 0)
        m_bKnown = ReadIcon(pData, nLength);
    Decide(nMaxPixels, nMaxFrames);
    // Only a picture within the bounds is worth inflating to check.
    if (m_verdict != kRefused && m_nPngRowBytes > 0)
        CheckPngData(pData);
    // The walk's tables served its check: only what the bytes to decode need stays.
    std::vector<Span>().swap(m_pngData);
    if (m_verdict == kRefused)
        std::vector<size_t>().swap(m_frameEnds);
}

// attributes

unsigned long long CImageBounds::GetPixels() const
{
    return static_cast<unsigned long long>(m_nWidth) * static_cast<unsigned long long>(m_nHeight)
        * static_cast<unsigned long long>(std::max(m_nKeptFrames, 1));
}

BOOL CImageBounds::IsRefusedByItself() const
{
    if (m_verdict != kRefused)
        return FALSE;
    if (!m_bKnown || !m_strFault.IsEmpty() || m_nWidth > kMaxSide || m_nHeight > kMaxSide)
        return TRUE;
    return static_cast<unsigned long long>(m_nWidth) * static_cast<unsigned long long>(m_nHeight) > kMaxImagePixels;
}

CString CImageBounds::Describe() const
{
    CString strText;
    if (!m_bKnown)
        return strText;
    const BOOL bMore = !m_frameEnds.empty() && m_nFrames > static_cast<int>(m_frameEnds.size());
    strText.Format(L"%dx%d pixels, %s%d frame(s)", m_nWidth, m_nHeight, bMore ? L"more than " : L"",
        bMore ? m_nFrames - 1 : m_nFrames);
    return strText;
}

// operations

size_t CImageBounds::GetKeptLength() const
{
    if (m_verdict == kRefused)
        return 0;
    if (m_kept.empty())
        return m_nLength;
    size_t nKept = m_bTrailer ? 1 : 0;
    for (const Span& span : m_kept)
        nKept += span.nLength;
    return nKept;
}

void CImageBounds::CopyKept(const BYTE* pData, BYTE* pTarget) const
{
    if (m_verdict == kRefused)
        return;
    if (m_kept.empty()) {
        memcpy(pTarget, pData, m_nLength);
        return;
    }
    for (const Span& span : m_kept) {
        memcpy(pTarget, pData + span.nOffset, span.nLength);
        pTarget += span.nLength;
    }
    if (m_bTrailer)
        *pTarget = kGifTrailer;
}

void CImageBounds::KeepIn(std::vector<BYTE>& data) const
{
    const size_t nKept = GetKeptLength();
    // The pieces lie in order and each moves only towards the front.
    size_t nAt = 0;
    for (const Span& span : m_kept) {
        if (m_verdict == kRefused)
            break;
        if (nAt != span.nOffset)
            memmove(data.data() + nAt, data.data() + span.nOffset, span.nLength);
        nAt += span.nLength;
    }
    data.resize(nKept);
    if (nKept > 0 && m_bTrailer)
        data[nKept - 1] = kGifTrailer;
}

// the readers: FALSE when the header is cut short or not what it claims

// Walks every chunk, keeping those of the picture; a chunk cut by the end of the file ends
// the walk (the image data in it is kept, for the decoder to show what it can).
BOOL CImageBounds::ReadPng(const BYTE* pData, size_t nLength)
{
    if (nLength < kPngIhdrEnd + 5 || memcmp(pData + 12, "IHDR", 4) != 0)
        return FALSE;
    m_nWidth = Side(ByteOrder::Big32(pData + 16));
    m_nHeight = Side(ByteOrder::Big32(pData + 20));
    const int nBits = PngPixelBits(pData[25], pData[24]);
    if (nBits == 0 || pData[28] > 1) {
        Refuse(L"a colour type, bit depth or interlace no PNG has");
        return TRUE;
    }
    m_nPngRowBytes = PngImageBytes(ByteOrder::Big32(pData + 16), ByteOrder::Big32(pData + 20), nBits, pData[28] == 1);
    KeepPngChunk(0, sizeof(kPngSignature));
    int nChunks = 0;
    for (size_t nAt = sizeof(kPngSignature); nAt + 8 <= nLength;) {
        if (++nChunks > kMaxPngChunks) {
            CString strFault;
            strFault.Format(L"more than %d chunks", kMaxPngChunks);
            Refuse(strFault);
            return TRUE;
        }
        const unsigned long long nData = ByteOrder::Big32(pData + nAt);
        const BYTE* pType = pData + nAt + 4;
        const bool bImageData = memcmp(pType, "IDAT", 4) == 0;
        // A decoder stops at a length past the format's own bound, as at the end.
        if (nData > kPngMaxChunkLength)
            break;
        if (nAt + kPngChunkFrame + nData > nLength) {
            if (bImageData) {
                KeepPngChunk(nAt, nLength - nAt);
                m_pngData.push_back(Span { nAt + 8, nLength - nAt - 8 });
            }
            break;
        }
        const size_t nEnd = nAt + kPngChunkFrame + static_cast<size_t>(nData);
        const bool bProfile = memcmp(pType, "iCCP", 4) == 0;
        const bool bRepeat = (memcmp(pType, "IHDR", 4) == 0 && nAt != sizeof(kPngSignature))
            || (bProfile && m_bPngProfile);
        m_bPngRepeat |= bRepeat ? TRUE : FALSE;
        if (IsPictureChunk(pType) && !bRepeat)
            KeepPngChunk(nAt, nEnd - nAt);
        if (bImageData)
            m_pngData.push_back(Span { nAt + 8, static_cast<size_t>(nData) });
        else if (bProfile && !m_bPngProfile) {
            m_pngProfile = Span { nAt + 8, static_cast<size_t>(nData) };
            m_bPngProfile = TRUE;
        }
        if (memcmp(pType, "IEND", 4) == 0)
            break;
        nAt = nEnd;
    }
    return TRUE;
}

void CImageBounds::KeepPngChunk(size_t nOffset, size_t nLength)
{
    if (!m_kept.empty() && m_kept.back().nOffset + m_kept.back().nLength == nOffset)
        m_kept.back().nLength += nLength;
    else
        m_kept.push_back(Span { nOffset, nLength });
}

void CImageBounds::CheckPngData(const BYTE* pData)
{
    if (m_nPngRowBytes > m_nMaxInflate) {
        CString strFault;
        strFault.Format(L"image data of %s bytes, beyond the %s bytes left to inflate",
            std::to_wstring(m_nPngRowBytes).c_str(), std::to_wstring(m_nMaxInflate).c_str());
        Refuse(strFault);
        return;
    }
    if (!InflatesWithin(pData, m_pngData, m_nPngRowBytes)) {
        CString strFault;
        strFault.Format(L"image data that inflates past the %s bytes of its %dx%d picture",
            std::to_wstring(m_nPngRowBytes).c_str(), m_nWidth, m_nHeight);
        Refuse(strFault);
        return;
    }
    // A profile: its name, a zero, the compression method, then its stream.
    const BYTE* pProfile = pData + m_pngProfile.nOffset;
    const size_t nName = std::min(m_pngProfile.nLength, kPngMaxKeyword + 1);
    const void* pEnd = nName > 0 ? memchr(pProfile, 0, nName) : nullptr;
    if (!pEnd) {
        // A decoder reading the name would run on into the profile's stream.
        if (m_bPngProfile)
            Refuse(L"a colour profile whose name has no terminator");
        return;
    }
    const size_t nStream = static_cast<size_t>(static_cast<const BYTE*>(pEnd) - pProfile) + 2;
    if (nStream >= m_pngProfile.nLength)
        return;
    const std::vector<Span> stream { Span { m_pngProfile.nOffset + nStream, m_pngProfile.nLength - nStream } };
    const unsigned long long nProfileLimit = std::min(kMaxColourProfileBytes, m_nMaxInflate - std::min(m_nMaxInflate, m_nInflated));
    if (!InflatesWithin(pData, stream, nProfileLimit)) {
        CString strFault;
        strFault.Format(L"a colour profile that inflates past %s bytes", std::to_wstring(nProfileLimit).c_str());
        Refuse(strFault);
    }
}

bool CImageBounds::InflatesWithin(const BYTE* pData, const std::vector<Span>& pieces, unsigned long long nLimit)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<BYTE> scratch(64 * 1024);
    unsigned long long nTotal = 0;
    int nResult = Z_OK;
    for (size_t i = 0; i < pieces.size() && nResult == Z_OK && nTotal <= nLimit; ++i) {
        stream.next_in = const_cast<Bytef*>(pData + pieces[i].nOffset);
        size_t nLeft = pieces[i].nLength;
        while (nLeft > 0 && nResult == Z_OK && nTotal <= nLimit) {
            const uInt nIn = static_cast<uInt>(std::min<size_t>(nLeft, 1u << 30));
            const uInt nRoom = static_cast<uInt>(std::min<unsigned long long>(scratch.size(), nLimit + 1 - nTotal));
            stream.avail_in = nIn;
            stream.next_out = scratch.data();
            stream.avail_out = nRoom;
            nResult = inflate(&stream, Z_NO_FLUSH);
            nTotal += nRoom - stream.avail_out;
            nLeft -= nIn - stream.avail_in;
            // No input taken and no room used: nothing more comes of this stream.
            if (nResult == Z_OK && stream.avail_in == nIn && stream.avail_out == nRoom)
                break;
        }
    }
    inflateEnd(&stream);
    m_nInflated += nTotal;
    return nTotal <= nLimit;
}

// Decoders differ in what a frame decodes to: some compose every frame on the logical
// screen, so each frame counts as the screen grown to hold every frame's rectangle.
BOOL CImageBounds::ReadGif(const BYTE* pData, size_t nLength, int nMaxFrames)
{
    CGifFrameSplitter splitter(pData, nLength);
    if (!splitter.IsGif())
        return FALSE;
    m_nWidth = splitter.GetScreenSize().cx;
    m_nHeight = splitter.GetScreenSize().cy;
    m_nFrames = 0;
    GifFrameBytes frame;
    while (m_nFrames <= nMaxFrames && splitter.GetNextFrame(frame)) {
        ++m_nFrames;
        if (m_nFrames > nMaxFrames)
            break;
        m_frameEnds.push_back(splitter.GetOffset());
        m_nWidth = std::max(m_nWidth, frame.nLeft + frame.nWidth);
        m_nHeight = std::max(m_nHeight, frame.nTop + frame.nHeight);
    }
    switch (splitter.GetFault()) {
    case CGifFrameSplitter::kNoFault:
        break;
    case CGifFrameSplitter::kWrongLength:
        Refuse(L"an extension block of the wrong length");
        return TRUE;
    case CGifFrameSplitter::kTooManyExtensions: {
        CString strFault;
        strFault.Format(L"more than %d extension blocks", CGifFrameSplitter::kMaxExtensions);
        Refuse(strFault);
        return TRUE;
    }
    case CGifFrameSplitter::kTooManySubBlocks: {
        CString strFault;
        strFault.Format(L"more than %d sub-blocks of extensions", CGifFrameSplitter::kMaxExtensionSubBlocks);
        Refuse(strFault);
        return TRUE;
    }
    }
    // A GIF without a frame that the walk can read is not read at all.
    return m_nFrames > 0;
}

BOOL CImageBounds::ReadBmp(const BYTE* pData, size_t nLength)
{
    if (nLength < kBmpInfoStart + 4)
        return FALSE;
    const DWORD dwHeader = ByteOrder::Little32(pData + kBmpInfoStart);
    if (dwHeader == kBmpCoreHeader) {
        if (nLength < kBmpInfoStart + 8)
            return FALSE;
        m_nWidth = ByteOrder::Little16(pData + 18);
        m_nHeight = ByteOrder::Little16(pData + 20);
        return TRUE;
    }
    if (nLength < kBmpInfoStart + 12)
        return FALSE;
    m_nWidth = Side(static_cast<LONG>(ByteOrder::Little32(pData + 18)));
    m_nHeight = Side(static_cast<LONG>(ByteOrder::Little32(pData + 22)));
    return TRUE;
}

// Walks every marker segment and scan to the end of the image, as a decoder does: bytes
// between segments are skipped to the next marker, a scan's coded data to the marker after
// it. The size is the first frame header's; a scan before it leaves the file unread.
BOOL CImageBounds::ReadJpeg(const BYTE* pData, size_t nLength)
{
    BOOL bFrame = FALSE;
    int nSegments = 0;
    int nScans = 0;
    size_t nAt = 2;
    while (nAt + 1 < nLength) {
        if (pData[nAt] != 0xFF) {
            const void* pMarker = memchr(pData + nAt, 0xFF, nLength - nAt);
            if (!pMarker)
                break;
            nAt = static_cast<size_t>(static_cast<const BYTE*>(pMarker) - pData);
            continue;
        }
        const BYTE marker = pData[nAt + 1];
        if (marker == 0xFF) {   // fill byte
            ++nAt;
            continue;
        }
        if (marker == 0x00) {   // a stuffed zero outside a scan: no marker
            nAt += 2;
            continue;
        }
        if (marker == kJpegEndOfImage)
            break;
        if (++nSegments > kMaxJpegSegments) {
            CString strFault;
            strFault.Format(L"more than %d marker segments", kMaxJpegSegments);
            Refuse(strFault);
            return TRUE;
        }
        if (IsStandaloneMarker(marker)) {
            nAt += 2;
            continue;
        }
        if (nAt + 4 > nLength)
            break;
        // A length below its own two bytes skips nothing past them.
        const size_t nEnd = nAt + 2 + std::max<size_t>(2, ByteOrder::Big16(pData + nAt + 2));
        if (IsStartOfFrame(marker) && !bFrame) {
            if (nAt + 9 > nLength)
                break;
            m_nHeight = ByteOrder::Big16(pData + nAt + 5);
            m_nWidth = ByteOrder::Big16(pData + nAt + 7);
            bFrame = TRUE;
        }
        if (marker != kJpegStartOfScan) {
            nAt = nEnd;
            continue;
        }
        if (!bFrame)
            return FALSE;
        if (++nScans > kMaxJpegScans) {
            CString strFault;
            strFault.Format(L"more than %d scans", kMaxJpegScans);
            Refuse(strFault);
            return TRUE;
        }
        nAt = EndOfScanData(pData, nLength, nEnd);
    }
    return bFrame;
}

// The largest of the icon's pictures, each by its entry and by the header of its data
// (a PNG, or a DIB of twice the height for the mask). A PNG inside is walked as one alone,
// once for every entry that points at it, as far as the longest of their sizes reaches: what
// a shorter entry gives a decoder lies within. The walks share one picture's inflate work.
BOOL CImageBounds::ReadIcon(const BYTE* pData, size_t nLength)
{
    const int nCount = ByteOrder::Little16(pData + 4);
    if (nCount == 0 || nLength < kIconDirectory + kIconEntry * static_cast<size_t>(nCount))
        return FALSE;
    if (nCount > kMaxIconEntries) {
        CString strFault;
        strFault.Format(L"more than %d entries", kMaxIconEntries);
        Refuse(strFault);
        return TRUE;
    }
    std::vector<Span> pictures;
    for (int i = 0; i < nCount; ++i) {
        const BYTE* pEntry = pData + kIconDirectory + kIconEntry * static_cast<size_t>(i);
        m_nWidth = std::max(m_nWidth, pEntry[0] ? static_cast<int>(pEntry[0]) : kIconSideOfZero);
        m_nHeight = std::max(m_nHeight, pEntry[1] ? static_cast<int>(pEntry[1]) : kIconSideOfZero);
        const size_t nOffset = ByteOrder::Little32(pEntry + 12);
        if (nOffset >= nLength)
            continue;
        const size_t nLeft = std::min<size_t>(nLength - nOffset, ByteOrder::Little32(pEntry + 8));
        const auto it = std::find_if(pictures.begin(), pictures.end(),
            [nOffset](const Span& span) { return span.nOffset == nOffset; });
        if (it == pictures.end())
            pictures.push_back(Span { nOffset, nLeft });
        else
            it->nLength = std::max(it->nLength, nLeft);
    }
    for (const Span& picture : pictures) {
        if (!ReadIconPicture(pData + picture.nOffset, picture.nLength, m_nWidth, m_nHeight))
            return TRUE;
    }
    return TRUE;
}

BOOL CImageBounds::ReadIconPicture(const BYTE* pImage, size_t nLeft, int& nWidth, int& nHeight)
{
    if (IsPng(pImage, nLeft)) {
        const CImageBounds inner(pImage, nLeft, kMaxImagePixels, kMaxImageFrames,
            m_nMaxInflate - std::min(m_nMaxInflate, m_nInflated));
        m_nInflated += inner.m_nInflated;
        if (!inner.GetFault().IsEmpty()) {
            Refuse(L"a picture inside with " + inner.GetFault());
            return FALSE;
        }
        // The icon reaches the decoder whole: a chunk the walk would leave out cannot be.
        if (inner.m_bPngRepeat) {
            Refuse(L"a picture inside with a second header or colour profile");
            return FALSE;
        }
        if (inner.IsKnown()) {
            nWidth = std::max(nWidth, inner.m_nWidth);
            nHeight = std::max(nHeight, inner.m_nHeight);
        }
        return TRUE;
    }
    // A DIB: a core header (16-bit sides) or a longer one (32-bit sides), as ReadBmp reads them.
    const DWORD dwHeader = nLeft >= 4 ? ByteOrder::Little32(pImage) : 0;
    if (dwHeader < kBmpCoreHeader || nLeft < kBmpCoreHeader) {
        Refuse(L"a picture inside whose header is shorter than 12 bytes");
        return FALSE;
    }
    if (dwHeader == kBmpCoreHeader) {
        nWidth = std::max(nWidth, static_cast<int>(ByteOrder::Little16(pImage + 4)));
        nHeight = std::max(nHeight, static_cast<int>(ByteOrder::Little16(pImage + 6)) / 2);
    } else {
        nWidth = std::max(nWidth, Side(static_cast<LONG>(ByteOrder::Little32(pImage + 4))));
        nHeight = std::max(nHeight, Side(static_cast<LONG>(ByteOrder::Little32(pImage + 8))) / 2);
    }
    return TRUE;
}

void CImageBounds::Refuse(const CString& strFault)
{
    m_strFault = strFault;
    m_verdict = kRefused;
    m_nKeptFrames = 0;
    m_kept.clear();
    m_bTrailer = FALSE;
}

void CImageBounds::Decide(unsigned long long nMaxPixels, int nMaxFrames)
{
    m_verdict = kRefused;
    m_nKeptFrames = 0;
    if (!m_bKnown || !m_strFault.IsEmpty() || m_nWidth > kMaxSide || m_nHeight > kMaxSide) {
        m_kept.clear();
        return;
    }
    const unsigned long long nFramePixels = std::max(1ull,
        static_cast<unsigned long long>(m_nWidth) * static_cast<unsigned long long>(m_nHeight));
    const unsigned long long nFitting = std::min<unsigned long long>(nMaxPixels / nFramePixels,
        static_cast<unsigned long long>(std::max(nMaxFrames, 0)));
    if (nFitting == 0) {
        m_kept.clear();
        return;
    }
    if (static_cast<unsigned long long>(m_nFrames) <= nFitting) {
        m_nKeptFrames = m_nFrames;
        m_verdict = kWhole;
    } else {
        // Only a GIF has frames to cut; the frames counted cover any cut within the bounds.
        m_nKeptFrames = static_cast<int>(std::min<unsigned long long>(nFitting, m_frameEnds.size()));
        m_verdict = m_nKeptFrames > 0 ? kCut : kRefused;
    }
    // A GIF is kept up to the end of its last kept frame, and a trailer: what the walk did
    // not understand is no decoder's either, so frames past an unknown block cannot slip by.
    if (m_verdict != kRefused && !m_frameEnds.empty()) {
        m_kept.assign(1, Span { 0, m_frameEnds[static_cast<size_t>(m_nKeptFrames) - 1] });
        m_bTrailer = TRUE;
    }
}
