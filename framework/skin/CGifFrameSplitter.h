#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CSize.h"
#include <vector>

// One frame of an animated GIF made into a GIF of its own: the file's header and colour
// table, the frame's blocks and a trailer, so that any image decoder shows it alone.
struct GifFrameBytes
{
    std::vector<BYTE> bytes;
    int nLeft { 0 };
    int nTop { 0 };
    int nWidth { 0 };
    int nHeight { 0 };
    int nDelay { -1 };   // hundredths of a second; -1 without a graphic control block
};

// Walks the blocks of a GIF held in memory and splits it into single-frame GIFs. Every
// read stays inside the data: a block or a chain of sub-blocks that runs past the end
// counts as truncated, which ends the walk with the frames found before it. An extension
// is walked as a decoder reads it, as a chain of sub-blocks; one whose fixed first
// sub-block has the wrong length, or extensions past their bound, spoil the file: the walk
// ends there and says why, so that no decoder is handed what the walk read otherwise.
class DUIKIT_API CGifFrameSplitter
{
public:
    enum BlockType { kUnknown = 0, kApplication = 1, kComment = 2, kGraphicControl = 3, kPlainText = 4,
        kImage = 5, kTrailer = 6 };
    enum Fault { kNoFault = 0, kWrongLength = 1, kTooManyExtensions = 2, kTooManySubBlocks = 3 };

    // A decoder keeps every extension block and sub-block it meets, each at a cost of its
    // own. A frame has one graphic control block and perhaps a comment; a file adds a loop
    // block and its metadata: four blocks a frame for the most frames one image keeps.
    static constexpr int kMaxExtensions = 1024;
    // The sub-blocks of all extensions: XMP metadata, the largest, reads as a few hundred.
    static constexpr int kMaxExtensionSubBlocks = 16384;

    // construction: the data is borrowed and must outlive the splitter
    CGifFrameSplitter(const BYTE* pData, size_t nLength);

    // attributes
    // Whether the data begins with "GIF" and holds its whole header and colour table.
    BOOL IsGif() const { return m_bGif; }
    CSize GetScreenSize() const { return m_sizeScreen; }
    size_t GetHeaderLength() const { return m_nHeaderLength; }
    size_t GetOffset() const { return m_nOffset; }
    // Why the walk stopped short of the trailer where the file is no GIF a decoder reads as
    // walked; kNoFault at a plain end, an unknown block or a cut.
    Fault GetFault() const { return m_fault; }

    // operations
    void Rewind();
    // Counts the frames from the start; the read position is back at the start afterwards.
    int CountFrames();
    BOOL SkipFrame();
    // The next frame as a complete GIF; FALSE at the end, at an unknown block or where
    // the data is cut.
    BOOL GetNextFrame(GifFrameBytes& frame);

    // the block walker, at the read position
    int GetBlockType() const;
    // The block's length in bytes; -1 for an unknown block, 0 when it is truncated, -2 for
    // an extension whose first sub-block has the wrong length.
    int GetBlockSize() const;
    BOOL SkipBlock();

private:
    int GetBlockTypeAt(size_t nOffset) const;
    int GetBlockSizeAt(size_t nOffset, int* pnSubBlocks = nullptr) const;
    // Length of the chain of data sub-blocks at nOffset with its terminator; -1 when the
    // chain runs past the end of the data. *pnCount gets the sub-blocks, terminator aside.
    long long GetSubBlocksSize(size_t nOffset, int* pnCount = nullptr) const;
    // Counts an extension walked past; FALSE, with the fault, beyond the bounds.
    BOOL CountExtension(int nSubBlocks);
    int ReadWord(size_t nOffset) const;
    // Skips blocks up to the next graphic control, image or plain text block; FALSE at an
    // unknown block, the trailer or a truncated block.
    BOOL SkipToFrameStart();
    // From a graphic control block, skips to the image that it belongs to; *pnType gets
    // the type of the block reached (an image or a plain text block).
    BOOL SkipToImage(int* pnType);

    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nOffset { 0 };
    size_t m_nHeaderLength { 0 };
    CSize m_sizeScreen { 0, 0 };
    BOOL m_bGif { FALSE };
    Fault m_fault { kNoFault };
    int m_nExtensions { 0 };
    int m_nExtensionSubBlocks { 0 };
};
