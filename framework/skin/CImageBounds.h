#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// What an image file decodes to, read from its header (PNG, GIF, BMP, JPEG, icon) before
// any decoder sees it, and whether that stays within bounds: a few bytes can claim a
// picture of gigabytes or an animation of tens of thousands of frames. A GIF over the frame
// bound is cut to its first frames; anything else over a bound, or of a format whose size
// cannot be read, is refused. Frames are counted by walking the blocks, never decoded.
// Beyond the header, everything a decoder would walk is walked here first and bounded: a
// JPEG's segments and scans, a PNG's chunks and its inflated image data, a GIF's blocks, an
// icon's directory (bounded, each picture of it walked once whatever its entries claim, and
// all of them within the inflate work of one picture). A PNG reaches the
// decoder with only the chunks that make its picture, its first header and profile among
// them; a profile without a name's terminator is refused.
class DUIKIT_API CImageBounds
{
public:
    // A side no screen or skin strip reaches, and what GDI's 16-bit coordinates still draw.
    static constexpr int kMaxSide = 32767;
    // 32 million pixels (128 MB decoded): four 4K screens; a skin's largest picture is one
    // window background.
    static constexpr unsigned long long kMaxImagePixels = 32ull * 1024 * 1024;
    // An animation keeps a band of the control's size per frame; skin animations (spinners,
    // progress marks) have tens of frames, and 256 at the fastest GIF rate run five seconds.
    static constexpr int kMaxImageFrames = 256;
    // A progressive JPEG is decoded scan by scan, each a pass over the whole picture. The
    // scripts encoders write hold 10 scans (libjpeg's for colour) to 18 (four components)
    // and rarely past 20 when searched; a stall takes thousands. 64 passes over the largest
    // picture allowed stay within a second.
    static constexpr int kMaxJpegScans = 64;
    // Segments besides: tables, a table set per scan, metadata in pieces of 64 KB.
    static constexpr int kMaxJpegSegments = 1024;
    // A PNG's chunks: its image data comes in pieces of 8 KB from common encoders, 32768
    // of them in the largest file a skin image may be.
    static constexpr int kMaxPngChunks = 65536;
    // An embedded colour profile: a display's is kilobytes; a printer's, the largest kind,
    // a few megabytes and no PNG's.
    static constexpr unsigned long long kMaxColourProfileBytes = 4ull * 1024 * 1024;
    // An icon's pictures: real icons hold a few dozen sizes and depths.
    static constexpr int kMaxIconEntries = 64;
    // What one walk may inflate to check its image data and profile: the rows of a picture
    // at the bound of one image in 16-bit colour and alpha, a filter byte for each row, and
    // the largest profile. An icon's pictures share it.
    static constexpr unsigned long long kMaxWalkInflateBytes = kMaxImagePixels * 8 + kMaxSide * 8ull
        + kMaxColourProfileBytes;

    enum Verdict { kWhole, kCut, kRefused };

    // construction: the data is only read here; the limits may be below the image's own
    CImageBounds(const BYTE* pData, size_t nLength, unsigned long long nMaxPixels = kMaxImagePixels,
        int nMaxFrames = kMaxImageFrames, unsigned long long nMaxInflate = kMaxWalkInflateBytes);

    // attributes
    Verdict GetVerdict() const { return m_verdict; }
    // Whether the header was read: a format without one readable here is refused.
    BOOL IsKnown() const { return m_bKnown; }
    // Why a file whose header was read is refused for what lies past it (too many scans,
    // chunks or blocks, a block of the wrong length, image data longer than its picture);
    // empty when nothing past the header refuses it.
    const CString& GetFault() const { return m_strFault; }
    // The picture one frame decodes to (for a GIF, its logical screen grown to its frames).
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The frames kept, and how many there were (counted up to one past the bound).
    int GetFrames() const { return m_nKeptFrames; }
    int GetFramesFound() const { return m_nFrames; }
    // What the kept frames decode to together.
    unsigned long long GetPixels() const;
    // The length of the data read at construction.
    size_t GetLength() const { return m_nLength; }
    // What the walk inflated to check the image data (of every picture of an icon).
    unsigned long long GetInflatedBytes() const { return m_nInflated; }
    // Whether the file is refused for what it is, whatever is left of the package's bounds:
    // its bytes are at fault, or it is beyond the bounds of one image.
    BOOL IsRefusedByItself() const;
    // For the log: the size and the frames.
    CString Describe() const;

    // operations
    // The bytes to decode: the whole, a PNG's chunks kept, or a GIF's frames kept and a
    // trailer; none when refused.
    size_t GetKeptLength() const;
    // Writes them (GetKeptLength bytes) from the data read at construction.
    void CopyKept(const BYTE* pData, BYTE* pTarget) const;
    // Makes the data read at construction, held in data, the bytes to decode, in place.
    void KeepIn(std::vector<BYTE>& data) const;

private:
    struct Span
    {
        size_t nOffset;
        size_t nLength;
    };

    BOOL ReadPng(const BYTE* pData, size_t nLength);
    void KeepPngChunk(size_t nOffset, size_t nLength);
    // What the decoder inflates stays within what the header and the bounds imply.
    void CheckPngData(const BYTE* pData);
    BOOL ReadGif(const BYTE* pData, size_t nLength, int nMaxFrames);
    BOOL ReadBmp(const BYTE* pData, size_t nLength);
    BOOL ReadJpeg(const BYTE* pData, size_t nLength);
    BOOL ReadIcon(const BYTE* pData, size_t nLength);
    // Sizes one distinct picture of an icon into nWidth and nHeight; FALSE, refused, when it
    // cannot be shown as read.
    BOOL ReadIconPicture(const BYTE* pImage, size_t nLeft, int& nWidth, int& nHeight);
    void Decide(unsigned long long nMaxPixels, int nMaxFrames);
    // Whether the pieces inflate to nLimit bytes at most; what was inflated is counted.
    bool InflatesWithin(const BYTE* pData, const std::vector<Span>& pieces, unsigned long long nLimit);
    void Refuse(const CString& strFault);

    Verdict m_verdict { kRefused };
    BOOL m_bKnown { FALSE };
    unsigned long long m_nMaxInflate { kMaxWalkInflateBytes };
    unsigned long long m_nInflated { 0 };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    int m_nFrames { 1 };
    int m_nKeptFrames { 0 };
    size_t m_nLength { 0 };
    CString m_strFault;
    // For a GIF: where each counted frame ends, so that a cut keeps whole frames.
    std::vector<size_t> m_frameEnds;
    // The bytes kept, in order; empty keeps the whole. A GIF's get a trailer after them.
    std::vector<Span> m_kept;
    BOOL m_bTrailer { FALSE };
    // For a PNG: its image data and colour profile as the decoder inflates them, and the
    // length of the rows its header implies.
    std::vector<Span> m_pngData;
    Span m_pngProfile { 0, 0 };
    BOOL m_bPngProfile { FALSE };
    // A second header or profile, which a decoder would take for the first: it is left out.
    BOOL m_bPngRepeat { FALSE };
    unsigned long long m_nPngRowBytes { 0 };
};
