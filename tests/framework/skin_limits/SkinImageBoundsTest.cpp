#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "SkinDialogKit.h"
#include "SkinFixtures.h"
#include "TestFiles.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/skin/CImageBounds.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"

#include <cmath>
#include <gtest/gtest.h>
#include <psapi.h>
#include <zlib.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using ComboTestKit::GifFrameSpec;
using ComboTestKit::MakeGif;
using DialogTestKit::PumpUntil;
using namespace SkinFixtures;

namespace {

// A black one-bit PNG of the size, its rows really there (deflated, they are a few bytes
// each); without rows the picture is cut short after its header.
Bytes BlackPng(int nWidth, int nHeight, bool bRows)
{
    Bytes out { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    Bytes header;
    PutBigEndian(header, static_cast<unsigned int>(nWidth));
    PutBigEndian(header, static_cast<unsigned int>(nHeight));
    header.insert(header.end(), { 1, 0, 0, 0, 0 });   // one bit of grey, no interlace
    PutChunk(out, "IHDR", header);
    if (bRows) {
        const Bytes row(1 + (static_cast<size_t>(nWidth) + 7) / 8, 0);
        z_stream stream {};
        deflateInit(&stream, Z_BEST_COMPRESSION);
        Bytes deflated;
        unsigned char chunk[65536];
        for (int y = 0; y <= nHeight; ++y) {
            stream.next_in = const_cast<Bytef*>(row.data());
            stream.avail_in = y < nHeight ? static_cast<uInt>(row.size()) : 0;
            const int nFlush = y < nHeight ? Z_NO_FLUSH : Z_FINISH;
            do {
                stream.next_out = chunk;
                stream.avail_out = sizeof(chunk);
                deflate(&stream, nFlush);
                deflated.insert(deflated.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        PutChunk(out, "IDAT", deflated);
    }
    PutChunk(out, "IEND", Bytes());
    return out;
}

// A baseline JPEG's markers up to its frame header, claiming the size.
Bytes JpegHeader(int nWidth, int nHeight)
{
    Bytes out { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 };
    out.insert(out.end(), { 0xFF, 0xC0, 0x00, 0x11, 0x08 });
    out.insert(out.end(), { static_cast<unsigned char>(nHeight >> 8), static_cast<unsigned char>(nHeight),
        static_cast<unsigned char>(nWidth >> 8), static_cast<unsigned char>(nWidth) });
    out.insert(out.end(), { 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9 });
    return out;
}

Bytes BmpHeader(int nWidth, int nHeight)
{
    const std::string strSmall = TestImages::BmpFile(2, 2, RGB(0, 0, 0));
    Bytes out(strSmall.begin(), strSmall.end());
    for (int i = 0; i < 4; ++i) {
        out[18 + i] = static_cast<unsigned char>(nWidth >> (8 * i));
        out[22 + i] = static_cast<unsigned char>(nHeight >> (8 * i));
    }
    return out;
}

// An animation of many one-pixel frames on a screen of the size.
Bytes TinyFrames(int nScreenWidth, int nScreenHeight, int nFrames)
{
    return MakeGif(nScreenWidth, nScreenHeight, std::vector<GifFrameSpec>(static_cast<size_t>(nFrames),
        GifFrameSpec { 0, 0, 1, 1, 1, 2, false }));
}

// A grey PNG of four by two with text, time, a compressed text of 4 MB inflated, a private
// chunk, and its gamma, sRGB and resolution.
Bytes PngWithMetadata()
{
    Bytes gamma, resolution;
    PutBigEndian(gamma, 45455);
    PutBigEndian(resolution, 2835);
    PutBigEndian(resolution, 2835);
    resolution.push_back(1);
    Bytes compressed = Text("Comment");
    compressed.push_back(0);
    const Bytes text = Deflated(Bytes(4 * 1024 * 1024, 'x'));
    compressed.insert(compressed.end(), text.begin(), text.end());
    return PngOf(4, 2, 0, 8, false, Zeros(2 * 5),
        { { "gAMA", gamma }, { "sRGB", { 0 } }, { "tEXt", Text("Title\0skin") }, { "zTXt", compressed },
            { "tIME", { 7, 230, 1, 1, 0, 0, 0 } }, { "prIv", { 1, 2, 3 } }, { "pHYs", resolution },
            { "iTXt", Text("Author") } });
}

// A grey PNG of one pixel after the chunks, all empty, of a private type.
Bytes PngOfChunks(int nChunks)
{
    return PngOf(1, 1, 0, 8, false, Zeros(2), std::vector<PngChunk>(static_cast<size_t>(nChunks), PngChunk { "prIv", {} }));
}

// An 8 x 8 grey progressive JPEG of the scans, every coefficient zero: one code each for a
// DC difference of nothing and an end of block, a byte of coded data a scan. Up to 64 scans
// a DC scan and the AC coefficients in bands; past that the DC in two steps, each AC
// coefficient alone, and the last band again.
Bytes ProgressiveJpeg(int nScans)
{
    Bytes out { 0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00 };
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), { 0xFF, 0xC2, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0 });
    out.insert(out.end(), { 0xFF, 0xC4, 0x00, 0x26 });
    for (unsigned char tableClass : { 0x00, 0x10 }) {
        out.push_back(tableClass);
        out.push_back(1);
        out.insert(out.end(), 15, 0);
        out.push_back(0);
    }
    struct Scan
    {
        int nStart, nEnd, nApproximation;
    };
    std::vector<Scan> scans;
    if (nScans <= 64) {
        scans.push_back({ 0, 0, 0 });
        const int nBands = nScans - 1;
        for (int i = 0; i < nBands; ++i)
            scans.push_back({ 1 + 63 * i / nBands, 63 * (i + 1) / nBands, 0 });
    } else {
        scans.push_back({ 0, 0, 0x01 });
        scans.push_back({ 0, 0, 0x10 });
        for (int k = 1; static_cast<int>(scans.size()) < nScans; k = std::min(k + 1, 63))
            scans.push_back({ k, k, 0 });
    }
    for (const Scan& scan : scans) {
        out.insert(out.end(), { 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00 });
        out.insert(out.end(), { static_cast<unsigned char>(scan.nStart), static_cast<unsigned char>(scan.nEnd),
            static_cast<unsigned char>(scan.nApproximation), 0x7F });
    }
    out.insert(out.end(), { 0xFF, 0xD9 });
    return out;
}

Bytes JpegWithComments(int nComments)
{
    Bytes out = ProgressiveJpeg(10);
    Bytes comments;
    for (int i = 0; i < nComments; ++i)
        comments.insert(comments.end(), { 0xFF, 0xFE, 0x00, 0x02 });
    out.insert(out.begin() + 2, comments.begin(), comments.end());
    return out;
}

const size_t kGifHeader = 13 + 12;   // MakeGif's header and colour table

// A one-pixel GIF with the blocks before its frame.
Bytes GifAfter(const Bytes& blocks)
{
    Bytes gif = MakeGif(1, 1, { GifFrameSpec { 0, 0, 1, 1, 1, 2, false } });
    gif.insert(gif.begin() + kGifHeader, blocks.begin(), blocks.end());
    return gif;
}

Bytes GifAfterComments(int nComments)
{
    Bytes blocks;
    for (int i = 0; i < nComments; ++i)
        blocks.insert(blocks.end(), { 0x21, 0xFE, 0x01, 'x', 0x00 });
    return GifAfter(blocks);
}

Bytes GifCommentOfSubBlocks(int nSubBlocks)
{
    Bytes blocks { 0x21, 0xFE };
    for (int i = 0; i < nSubBlocks; ++i)
        blocks.insert(blocks.end(), { 0x01, 'x' });
    blocks.push_back(0x00);
    return GifAfter(blocks);
}

// A graphic control block whose first sub-block is 17 bytes long, not 4. Read as fixed
// fields it is followed by a one-pixel frame; read as a decoder reads it, its sub-block
// swallows that frame's header and a frame of 8192 x 8192 follows, inside the small frame's
// data.
Bytes GifHidingAFrame()
{
    Bytes gif = MakeGif(1, 1, {});
    gif.pop_back();
    gif.insert(gif.end(), { 0x21, 0xF9, 17, 0, 0, 0, 0, 0 });
    gif.insert(gif.end(), { 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 14 });
    gif.push_back(0x00);
    gif.insert(gif.end(), { 0x2C, 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20, 0, 2, 1, 0x2C, 0x00 });
    gif.push_back(0x3B);
    return gif;
}

// An animation of three frames with a comment each, looping.
Bytes LoopingGif()
{
    Bytes gif = MakeGif(8, 8, std::vector<GifFrameSpec>(3, GifFrameSpec { 0, 0, 8, 8, 1, 5, true }));
    const Bytes loop { 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0 };
    gif.insert(gif.begin() + kGifHeader, loop.begin(), loop.end());
    return gif;
}

SIZE_T WorkingSet(bool bPeak)
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return bPeak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

enum class Outcome { Loaded, Refused, Cut };

struct ImageCase
{
    const char* pszWhat;
    const wchar_t* pszFile;       // under the package folder
    const wchar_t* pszElement;    // the control showing it, with %s for the file
    Bytes (*make)();
    Outcome outcome;
    int nFrames;                  // for an animation, the frames it plays
};

const wchar_t kPicture[] = L"<img name=\"c\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\%s\"/>";
const wchar_t kButton[] = L"<imgbtn name=\"c\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\%s\"/>";
const wchar_t kAnimation[] = L"<animateimg name=\"c\" pos=\"0,0,40,40\" img-gif=\"dlgtest_pkg\\%s\" run=\"1\"/>";

const ImageCase kCases[] = {
    { "an ordinary picture", L"plain.png", kPicture, [] { return BlackPng(40, 20, true); }, Outcome::Loaded, 0 },
    { "an ordinary animation", L"spin.gif", kAnimation, [] { return TinyFrames(8, 8, 12); }, Outcome::Loaded, 12 },
    { "an ordinary button face", L"face.bmp", kButton,
        [] { const std::string s = TestImages::BmpFile(16, 4, RGB(0, 0, 255)); return Bytes(s.begin(), s.end()); },
        Outcome::Loaded, 0 },
    { "a PNG of 30000x30000", L"huge.png", kPicture, [] { return BlackPng(30000, 30000, true); }, Outcome::Refused, 0 },
    { "a still GIF on a screen of 30000x30000", L"screen.gif", kPicture, [] { return TinyFrames(30000, 30000, 1); },
        Outcome::Refused, 0 },
    { "an animation on a screen of 65535x65535", L"screens.gif", kAnimation,
        [] { return TinyFrames(65535, 65535, 3); }, Outcome::Refused, 0 },
    { "an animation of 30000 frames", L"frames.gif", kAnimation, [] { return TinyFrames(8, 8, 30000); },
        Outcome::Cut, 256 },
    { "a picture of 30000 frames", L"framepic.gif", kPicture, [] { return TinyFrames(8, 8, 30000); },
        Outcome::Cut, 0 },
    { "a JPEG header of 30000x30000", L"huge.jpg", kButton, [] { return JpegHeader(30000, 30000); },
        Outcome::Refused, 0 },
    { "a BMP header of 30000x30000", L"huge.bmp", kButton, [] { return BmpHeader(30000, 30000); },
        Outcome::Refused, 0 },
};

// Pictures by what lies past their headers. A dialog of its own: controls added to the one
// above slow its showing down far more than their own cost, whichever they are.
const ImageCase kWalkedCases[] = {
    // Ordinary pictures past their headers: their chunks, passes, scans and blocks.
    { "a PNG with text, gamma and resolution", L"meta.png", kPicture, [] { return PngWithMetadata(); },
        Outcome::Loaded, 0 },
    { "an interlaced PNG of exactly its passes' rows", L"passes.png", kPicture,
        [] { return PngOf(3, 3, 0, 8, true, Zeros(15)); }, Outcome::Loaded, 0 },
    { "a palette PNG with transparency", L"palette.png", kButton,
        [] { return PngOf(5, 1, 3, 1, false, Zeros(2), { { "PLTE", { 0, 0, 0, 255, 255, 255 } }, { "tRNS", { 0 } } }); },
        Outcome::Loaded, 0 },
    { "a PNG of 16-bit colour and alpha", L"deep.png", kPicture, [] { return PngOf(2, 2, 6, 16, false, Zeros(2 * 17)); },
        Outcome::Loaded, 0 },
    { "a progressive JPEG of ten scans", L"ten.jpg", kPicture, [] { return ProgressiveJpeg(10); }, Outcome::Loaded, 0 },
    { "a looping animation with comments", L"loop.gif", kAnimation, [] { return LoopingGif(); }, Outcome::Loaded, 3 },
    // What a decoder would walk past the header, beyond its bounds.
    { "a progressive JPEG of 65 scans", L"scans.jpg", kPicture, [] { return ProgressiveJpeg(65); },
        Outcome::Refused, 0 },
    { "a JPEG of 1025 comment segments", L"segments.jpg", kPicture, [] { return JpegWithComments(1025); },
        Outcome::Refused, 0 },
    { "a PNG of 65539 chunks", L"chunks.png", kPicture, [] { return PngOfChunks(65536); }, Outcome::Refused, 0 },
    { "a one-pixel PNG whose data inflates to 1 MB", L"long.png", kPicture, [] { return PngOf(1, 1, 0, 8, false, Zeros(1 << 20)); },
        Outcome::Refused, 0 },
    { "an interlaced PNG one byte past its passes", L"pastpass.png", kPicture,
        [] { return PngOf(3, 3, 0, 8, true, Zeros(16)); }, Outcome::Refused, 0 },
    { "a GIF after 1025 comment blocks", L"comments.gif", kPicture, [] { return GifAfterComments(1025); },
        Outcome::Refused, 0 },
    { "a GIF comment of 16385 sub-blocks", L"subblocks.gif", kAnimation, [] { return GifCommentOfSubBlocks(16385); },
        Outcome::Refused, 0 },
    { "a GIF whose control block of the wrong length hides a frame of 8192x8192", L"hidden.gif", kPicture,
        [] { return GifHidingAFrame(); }, Outcome::Refused, 0 },
};

// The dialog of a control showing each case, each image loaded, refused or cut as the case
// says, with the log line that says so, and no decode near what the bytes claim or hide.
void ShowEachCase(const ImageCase* pCases, size_t nCases)
{
    const SIZE_T nBefore = WorkingSet(false);
    std::wstring strBody;
    for (size_t i = 0; i < nCases; ++i) {
        const ImageCase& c = pCases[i];
        ComboTestKit::WritePackageFile(c.pszFile, c.make());
        CString strElement;
        strElement.Format(c.pszElement, c.pszFile);
        strElement.Replace(L"name=\"c\"", CString(L"name=\"c") + CString(std::to_wstring(i).c_str()) + L"\"");
        strBody += strElement.GetString();
    }
    CDlgBase* pDialog = SkinDialogKit::Show(strBody);
    ASSERT_NE(pDialog, nullptr);
    ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    const std::string strLog = TestFiles::ReadFile(DialogTestKit::PackageFolder() + L"dlg.log");
    const auto logged = [&strLog](const std::string& strText) { return strLog.find(strText) != std::string::npos; };
    for (size_t i = 0; i < nCases; ++i) {
        const ImageCase& c = pCases[i];
        SCOPED_TRACE(c.pszWhat);
        CControlBase* pControl = pDialog->GetControl(CString((L"c" + std::to_wstring(i)).c_str()));
        ASSERT_NE(pControl, nullptr);
        const std::string strFile = "dlgtest_pkg\\" + std::string(CW2A(c.pszFile).m_psz);
        EXPECT_EQ(logged("Skin image " + strFile + " refused"), c.outcome == Outcome::Refused);
        EXPECT_EQ(logged("Skin image " + strFile + " cut to its first 256 frames"), c.outcome == Outcome::Cut);
        if (auto* pAnimation = dynamic_cast<CDuiAnimateImage*>(pControl)) {
            EXPECT_EQ(static_cast<int>(pAnimation->GetGifFrames().size()), c.nFrames);
            EXPECT_EQ(pAnimation->GetMaxIndex(), c.outcome == Outcome::Refused ? 10 : c.nFrames);
        } else {
            const Gdiplus::Image* pImage = static_cast<CControlBaseFont*>(pControl)->GetImage();
            EXPECT_EQ(pImage != nullptr, c.outcome != Outcome::Refused);
        }
    }
    EXPECT_LT(WorkingSet(true) - nBefore, static_cast<SIZE_T>(192) * 1024 * 1024);
    DialogTestKit::RemoveDialog(pDialog);
}

// Images of a skin package whose decoded size or frames are far beyond their bytes, shown in
// a dialog built from the package.
class SkinImageBoundsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DialogTestKit::StartFramework(); }
    static void TearDownTestSuite() { DialogTestKit::StopFramework(); }

    void SetUp() override
    {
        ::DeleteFileW(LogPath().c_str());
        // Each test starts on the package as read afresh: nothing decoded, nothing charged.
        DuiSystem::Instance()->LoadResource();
    }

    static std::wstring LogPath() { return DialogTestKit::PackageFolder() + L"dlg.log"; }

    static bool Logged(const std::string& strText)
    {
        return TestFiles::ReadFile(LogPath()).find(strText) != std::string::npos;
    }


    // The dialog of the controls, waited for until its window shows.
    static CDlgBase* Show(const std::wstring& strBody) { return SkinDialogKit::Show(strBody); }
};

} // namespace

TEST_F(SkinImageBoundsTest, DialogShowsWithEachImageLoadedRefusedOrCut)
{
    ShowEachCase(kCases, sizeof(kCases) / sizeof(kCases[0]));
}

// Past the header: a JPEG's scans and segments, a PNG's chunks and inflated data, a GIF's
// blocks, each counted, checked and bounded before a decoder walks them.
TEST_F(SkinImageBoundsTest, DialogShowsWithEachPictureBoundedPastItsHeader)
{
    ShowEachCase(kWalkedCases, sizeof(kWalkedCases) / sizeof(kWalkedCases[0]));
}

// Images each within the bound of one image still add up: past what the package may
// decode in all, the next one is refused, while one read before is read again as it was.
TEST_F(SkinImageBoundsTest, PackageRefusesImagesBeyondItsTotal)
{
    std::wstring strBody;
    // Five images of just under a fifth of the package's total fit; the sixth does not.
    const int kImages = 6;
    const int nSide = static_cast<int>(std::sqrt(static_cast<double>(CSkinImageBudget::kMaxPackagePixels / 5)));
    for (int i = 0; i < kImages; ++i) {
        const std::wstring strName = L"big" + std::to_wstring(i) + L".png";
        // Pictures that decode: one that does not gives back what it was charged.
        ComboTestKit::WritePackageFile(strName.c_str(), BlackPng(nSide, nSide, true));
        strBody += L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\" + strName + L"\"/>";
    }
    strBody += L"<img name=\"again\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\big0.png\"/>";
    CDlgBase* pDialog = Show(strBody);
    ASSERT_NE(pDialog, nullptr);
    for (int i = 0; i < kImages; ++i)
        EXPECT_EQ(Logged("Skin image dlgtest_pkg\\big" + std::to_string(i) + ".png refused"), i == kImages - 1)
            << "image " << i;
    const std::string strLog = TestFiles::ReadFile(LogPath());
    EXPECT_EQ(strLog.find("big0.png refused"), std::string::npos) << "read again, it is charged as before";
    DialogTestKit::RemoveDialog(pDialog);
}

namespace {

// An icon of one picture, a PNG of the size.
Bytes PngIcon(int nWidth, int nHeight)
{
    const Bytes png = BlackPng(nWidth, nHeight, true);
    Bytes out { 0, 0, 1, 0, 1, 0 };
    out.insert(out.end(), { static_cast<unsigned char>(nWidth < 256 ? nWidth : 0),
        static_cast<unsigned char>(nHeight < 256 ? nHeight : 0), 0, 0, 1, 0, 32, 0 });
    for (unsigned int n : { static_cast<unsigned int>(png.size()), 22u })
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(n >> (8 * i)));
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

UINT FramesOf(Gdiplus::Image& image)
{
    const GUID dimension = Gdiplus::FrameDimensionTime;
    return std::max(1u, image.GetFrameCount(&dimension));
}

struct DecodeCase
{
    const char* pszWhat;
    Bytes (*make)();
    bool bDecoded;
    UINT nFrames;
};

const DecodeCase kDecodeCases[] = {
    { "an ordinary GIF animation", [] { return TinyFrames(8, 8, 5); }, true, 5 },
    { "a GIF of 30000 frames", [] { return TinyFrames(8, 8, 30000); }, true, 256 },
    { "a PNG of 30000x30000", [] { return BlackPng(30000, 30000, true); }, false, 0 },
    { "a GIF whose frames lie past an unknown block", [] {
          Bytes gif = TinyFrames(8, 8, 2);
          const Bytes rest = TinyFrames(8, 8, 30000);
          gif.pop_back();   // the trailer
          gif.insert(gif.end(), { 0x21, 0x02, 0x00 });
          gif.insert(gif.end(), rest.begin() + 13 + 12, rest.end());
          return gif;
      }, true, 2 },
    { "an icon of a PNG of 30000x30000", [] { return PngIcon(30000, 30000); }, false, 0 },
    { "neither PNG, GIF, BMP, JPEG nor icon", [] { return Bytes { 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0 }; }, false, 0 },
    { "a PNG with text, gamma and resolution", [] { return PngWithMetadata(); }, true, 1 },
    { "a PNG whose data inflates past its rows", [] { return PngOf(2, 2, 2, 8, false, Zeros(2 * 7 + 1)); }, false, 0 },
    { "a progressive JPEG of 65 scans", [] { return ProgressiveJpeg(65); }, false, 0 },
    { "a GIF whose control block of the wrong length hides a large frame", [] { return GifHidingAFrame(); }, false, 0 },
    { "an icon of a PNG whose data inflates past its rows", [] {
          Bytes icon = PngIcon(16, 16);
          const Bytes png = PngOf(16, 16, 0, 8, false, Zeros(16 * 17 + 1));
          icon.resize(22);
          icon[14] = static_cast<unsigned char>(png.size());
          icon[15] = static_cast<unsigned char>(png.size() >> 8);
          icon.insert(icon.end(), png.begin(), png.end());
          return icon;
      }, false, 0 },
};

} // namespace

// Whatever asks for a decode of bytes (a program resource, a control splitting an animation)
// gets no more than the bounds of one image: the same rule as the package's, without its log.
TEST_F(SkinImageBoundsTest, EveryDecodeIsBoundedByTheImagesHeader)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.pszWhat);
        const Bytes bytes = c.make();
        Gdiplus::Image* pImage = nullptr;
        EXPECT_EQ(LoadImageFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()), FALSE, pImage) != FALSE,
            c.bDecoded);
        std::unique_ptr<Gdiplus::Image> image(pImage);
        if (image) {
            EXPECT_EQ(FramesOf(*image), c.nFrames);
        }
    }
    HICON hIcon = nullptr;
    const Bytes hugeIcon = PngIcon(30000, 30000);
    EXPECT_FALSE(LoadIconFromMemory(hugeIcon.data(), static_cast<DWORD>(hugeIcon.size()), hIcon));
    EXPECT_EQ(hIcon, nullptr);
}

// A PNG reaches the decoder with the chunks of its picture only, whatever else it carries:
// what a text chunk costs a decoder is never paid, and the picture is the same.
TEST_F(SkinImageBoundsTest, PngReachesTheDecoderWithTheChunksOfItsPictureOnly)
{
    std::vector<BYTE> bytes = PngWithMetadata();
    const CImageBounds bounds(bytes.data(), bytes.size());
    ASSERT_EQ(bounds.GetVerdict(), CImageBounds::kWhole);
    bounds.KeepIn(bytes);
    EXPECT_EQ(ChunksOf(bytes), (std::vector<std::string> { "IHDR", "gAMA", "sRGB", "pHYs", "IDAT", "IEND" }));
    Gdiplus::Image* pImage = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()), FALSE, pImage));
    std::unique_ptr<Gdiplus::Image> image(pImage);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(image->GetHeight(), 2u);

    // The chunks of a palette picture stay, in their order.
    std::vector<BYTE> palette = PngOf(5, 1, 3, 1, false, Zeros(2),
        { { "tEXt", Text("Title") }, { "PLTE", { 0, 0, 0, 255, 255, 255 } }, { "tRNS", { 0 } } });
    CImageBounds(palette.data(), palette.size()).KeepIn(palette);
    EXPECT_EQ(ChunksOf(palette), (std::vector<std::string> { "IHDR", "PLTE", "tRNS", "IDAT", "IEND" }));
}
