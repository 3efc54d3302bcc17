#include "framework/skin/CImageBounds.h"
#include "framework/skin/ByteOrder.h"
#include "framework/skin/CGifFrameSplitter.h"
#include <algorithm>
#include <cstring>

namespace {

const BYTE kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
const size_t kPngIhdrEnd = 24;          // signature, chunk length and type, width, height
const size_t kBmpInfoStart = 14;
const DWORD kBmpCoreHeader = 12;
const size_t kIconDirectory = 6;
const size_t kIconEntry = 16;
const int kIconSideOfZero = 256;
const BYTE kGifTrailer = 0x3B;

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

} // namespace

// construction

CImageBounds::CImageBounds(const BYTE* pData, size_t nLength, unsigned long long nMaxPixels, int nMaxFrames)
    : m_nLength(pData ? nLength : 0)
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
}

// attributes

unsigned long long CImageBounds::GetPixels() const
{
    return static_cast<unsigned long long>(m_nWidth) * static_cast<unsigned long long>(m_nHeight)
        * static_cast<unsigned long long>(std::max(m_nKeptFrames, 1));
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
    // A GIF is kept up to the end of its last kept frame, and a trailer: what the walk did
    // not understand is no decoder's either, so frames past an unknown block cannot slip by.
    return m_frameEnds.empty() ? m_nLength : m_frameEnds[static_cast<size_t>(m_nKeptFrames) - 1] + 1;
}

void CImageBounds::CopyKept(const BYTE* pData, BYTE* pTarget) const
{
    const size_t nKept = GetKeptLength();
    if (nKept == 0)
        return;
    if (m_frameEnds.empty()) {
        memcpy(pTarget, pData, nKept);
        return;
    }
    memcpy(pTarget, pData, nKept - 1);
    pTarget[nKept - 1] = kGifTrailer;
}

void CImageBounds::KeepIn(std::vector<BYTE>& data) const
{
    const size_t nKept = GetKeptLength();
    data.resize(nKept);
    if (nKept > 0 && !m_frameEnds.empty())
        data[nKept - 1] = kGifTrailer;
}

// the header readers: FALSE when the header is cut short or not what it claims

BOOL CImageBounds::ReadPng(const BYTE* pData, size_t nLength)
{
    if (nLength < kPngIhdrEnd || memcmp(pData + 12, "IHDR", 4) != 0)
        return FALSE;
    m_nWidth = Side(ByteOrder::Big32(pData + 16));
    m_nHeight = Side(ByteOrder::Big32(pData + 20));
    return TRUE;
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

// Walks the marker segments up to the first start of frame; one without it is not read.
BOOL CImageBounds::ReadJpeg(const BYTE* pData, size_t nLength)
{
    size_t nAt = 2;
    while (nAt + 1 < nLength) {
        if (pData[nAt] != 0xFF)
            return FALSE;
        const BYTE marker = pData[nAt + 1];
        if (marker == 0xFF) {   // fill byte
            ++nAt;
            continue;
        }
        if (IsStandaloneMarker(marker)) {
            nAt += 2;
            continue;
        }
        if (nAt + 4 > nLength || marker == 0xDA)
            return FALSE;
        if (IsStartOfFrame(marker)) {
            if (nAt + 9 > nLength)
                return FALSE;
            m_nHeight = ByteOrder::Big16(pData + nAt + 5);
            m_nWidth = ByteOrder::Big16(pData + nAt + 7);
            return TRUE;
        }
        nAt += 2 + static_cast<size_t>(ByteOrder::Big16(pData + nAt + 2));
    }
    return FALSE;
}

// The largest of the icon's pictures, each by its entry and by the header of its data
// (a PNG, or a DIB of twice the height for the mask).
BOOL CImageBounds::ReadIcon(const BYTE* pData, size_t nLength)
{
    const int nCount = ByteOrder::Little16(pData + 4);
    if (nCount == 0 || nLength < kIconDirectory + kIconEntry * static_cast<size_t>(nCount))
        return FALSE;
    for (int i = 0; i < nCount; ++i) {
        const BYTE* pEntry = pData + kIconDirectory + kIconEntry * static_cast<size_t>(i);
        int nWidth = pEntry[0] ? pEntry[0] : kIconSideOfZero;
        int nHeight = pEntry[1] ? pEntry[1] : kIconSideOfZero;
        const size_t nOffset = ByteOrder::Little32(pEntry + 12);
        if (nOffset < nLength) {
            const BYTE* pImage = pData + nOffset;
            const size_t nLeft = nLength - nOffset;
            CImageBounds inner(nullptr, 0);
            if (IsPng(pImage, nLeft) && inner.ReadPng(pImage, nLeft)) {
                nWidth = std::max(nWidth, inner.m_nWidth);
                nHeight = std::max(nHeight, inner.m_nHeight);
            } else if (nLeft >= 12 && ByteOrder::Little32(pImage) > kBmpCoreHeader) {
                nWidth = std::max(nWidth, Side(static_cast<LONG>(ByteOrder::Little32(pImage + 4))));
                nHeight = std::max(nHeight, Side(static_cast<LONG>(ByteOrder::Little32(pImage + 8))) / 2);
            }
        }
        m_nWidth = std::max(m_nWidth, nWidth);
        m_nHeight = std::max(m_nHeight, nHeight);
    }
    return TRUE;
}

void CImageBounds::Decide(unsigned long long nMaxPixels, int nMaxFrames)
{
    m_verdict = kRefused;
    m_nKeptFrames = 0;
    if (!m_bKnown || m_nWidth > kMaxSide || m_nHeight > kMaxSide)
        return;
    const unsigned long long nFramePixels = std::max(1ull,
        static_cast<unsigned long long>(m_nWidth) * static_cast<unsigned long long>(m_nHeight));
    const unsigned long long nFitting = std::min<unsigned long long>(nMaxPixels / nFramePixels,
        static_cast<unsigned long long>(std::max(nMaxFrames, 0)));
    if (nFitting == 0)
        return;
    if (static_cast<unsigned long long>(m_nFrames) <= nFitting) {
        m_nKeptFrames = m_nFrames;
        m_verdict = kWhole;
        return;
    }
    // Only a GIF has frames to cut; the frames counted cover any cut within the bounds.
    m_nKeptFrames = static_cast<int>(std::min<unsigned long long>(nFitting, m_frameEnds.size()));
    m_verdict = m_nKeptFrames > 0 ? kCut : kRefused;
}
