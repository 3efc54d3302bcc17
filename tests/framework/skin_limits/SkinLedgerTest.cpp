// GetProcessMemoryInfo of kernel32 itself.
#define PSAPI_VERSION 2

#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "SkinDialogKit.h"
#include "SkinFixtures.h"
#include "TestFiles.h"
#include "TestZipWriter.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CImageBounds.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/windows/CDlgBase.h"
#include <psapi.h>
#include <zlib.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using ComboTestKit::GifFrameSpec;
using ComboTestKit::MakeGif;
using namespace SkinFixtures;

namespace {

// The emulated 32-bit build runs some four times slower.
const DWORD kSlowerBuild = sizeof(void*) == 4 ? 4 : 1;
// A case ends cleanly within a few seconds; one that does not end in this never will.
const DWORD kCaseMs = 60000 * kSlowerBuild;
const long long kMB = 1024 * 1024;

// Ends the program with a failure when the case it watches has not ended in time: a case that
// does not end would otherwise hold the whole run until CI's own limit.
class Watchdog
{
public:
    Watchdog(const char* pszWhat, DWORD dwMs) : m_strWhat(pszWhat), m_dwMs(dwMs), m_thread([this] { Watch(); }) {}
    ~Watchdog()
    {
        m_bDone = true;
        m_thread.join();
    }

private:
    void Watch()
    {
        for (DWORD dwWaited = 0; !m_bDone; dwWaited += 50) {
            if (dwWaited >= m_dwMs) {
                std::fprintf(stderr, "FAILED: \"%s\" did not end within %lu ms\n", m_strWhat.c_str(),
                    static_cast<unsigned long>(m_dwMs));
                std::fflush(stderr);
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
            ::Sleep(50);
        }
    }

    std::string m_strWhat;
    DWORD m_dwMs;
    std::atomic<bool> m_bDone { false };
    std::thread m_thread;
};

long long MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// An icon whose entries all point at the one picture after the directory.
Bytes IconOf(int nEntries, const Bytes& picture)
{
    Bytes out { 0, 0, 1, 0, static_cast<unsigned char>(nEntries), static_cast<unsigned char>(nEntries >> 8) };
    const size_t nOffset = 6 + 16 * static_cast<size_t>(nEntries);
    for (int i = 0; i < nEntries; ++i) {
        out.insert(out.end(), { 0, 0, 0, 0, 1, 0, 32, 0 });
        PutLittleEndian(out, static_cast<unsigned int>(picture.size()));
        PutLittleEndian(out, static_cast<unsigned int>(nOffset));
    }
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

// An icon of nEntries entries at the one picture after the directory, each claiming one byte
// more than the one before, from the picture's own size: bytes past the picture pad the file.
Bytes IconOfGrowingSizes(int nEntries, const Bytes& picture)
{
    Bytes out = IconOf(nEntries, picture);
    for (int i = 0; i < nEntries; ++i) {
        Bytes size;
        PutLittleEndian(size, static_cast<unsigned int>(picture.size() + static_cast<size_t>(i)));
        std::copy(size.begin(), size.end(), out.begin() + 6 + 16 * i + 8);
    }
    out.insert(out.end(), static_cast<size_t>(nEntries), 0);
    return out;
}

// Many archive members of 4 MB (zeros, packed once), each named pics/zeroN.bin.
void WriteZeroMembers(TestZipWriter& writer, int nMembers)
{
    const Bytes raw = Zeros(4 * kMB);
    const auto pPacked = std::make_shared<const std::string>(TestZipWriter::Deflate(AsString(raw)));
    const unsigned int nCrc = crc32(0, raw.data(), static_cast<uInt>(raw.size()));
    for (int i = 0; i < nMembers; ++i)
        writer.AddPacked("pics/zero" + std::to_string(i) + ".bin", pPacked, nCrc, static_cast<uint32_t>(raw.size()));
}

// A one-entry icon of a 1x1 entry whose DIB header is nHeader bytes long: a core header
// (12 bytes, 16-bit sides) claiming a picture far beyond the entry's.
Bytes IconOfDib(unsigned int nHeader)
{
    Bytes dib;
    PutLittleEndian(dib, nHeader);
    if (nHeader == 12) {
        dib.insert(dib.end(), { 0xFF, 0xFF, 0xFE, 0xFF, 1, 0, 1, 0 });   // 65535 x 65534 (twice 32767), 1 bit
        dib.insert(dib.end(), { 0, 0, 0, 0xFF, 0xFF, 0xFF });              // two core palette entries
    } else {
        dib.insert(dib.end(), nHeader > 4 ? nHeader - 4 : 0, 0);
    }
    dib.insert(dib.end(), 64, 0);
    Bytes out = IconOf(1, dib);
    out[6] = out[7] = 1;
    return out;
}

// A 16-bit RGBA PNG of the size whose rows are there (zeros, a few KB deflated).
Bytes DeepPng(int nSide)
{
    return PngOf(nSide, nSide, 6, 16, false, Zeros(static_cast<size_t>(nSide) * (1 + 8 * static_cast<size_t>(nSide))));
}

Bytes IccpChunk(const char* pszName, size_t nProfile)
{
    Bytes data = Text(pszName);
    data.push_back(0);   // compression method
    const Bytes profile = Deflated(Zeros(nProfile));
    data.insert(data.end(), profile.begin(), profile.end());
    return data;
}

Bytes Header(int nWidth, int nHeight)
{
    Bytes header;
    PutBigEndian(header, static_cast<unsigned int>(nWidth));
    PutBigEndian(header, static_cast<unsigned int>(nHeight));
    header.insert(header.end(), { 8, 0, 0, 0, 0 });
    return header;
}

// Many frames of the size at the screen's corner.
Bytes Frames(int nScreenWidth, int nScreenHeight, int nFrameWidth, int nFrameHeight, int nFrames)
{
    return MakeGif(nScreenWidth, nScreenHeight, std::vector<GifFrameSpec>(static_cast<size_t>(nFrames),
        GifFrameSpec { 0, 0, nFrameWidth, nFrameHeight, 1, 2, false }));
}

// How many times the chunk type is in the bytes a decoder is given for the PNG.
int KeptChunks(const Bytes& png, const char* pszType)
{
    const CImageBounds bounds(png.data(), png.size());
    Bytes kept(bounds.GetKeptLength());
    bounds.CopyKept(png.data(), kept.data());
    int nCount = 0;
    for (const std::string& strType : ChunksOf(kept))
        nCount += strType == pszType ? 1 : 0;
    return nCount;
}

unsigned long long ChargedPixels()
{
    return DuiSystem::Instance()->GetSkinPackage().GetImageBudget().GetChargedPixels();
}

// Every GDI handle the process may have taken but one, for as long as it lives: the next
// memory DC finds its handle, and the bitmap after it none.
class GdiHandlesTaken
{
public:
    GdiHandlesTaken()
    {
        while (m_handles.size() < kMostHandles) {
            HBITMAP hBitmap = ::CreateBitmap(1, 1, 1, 1, nullptr);
            if (!hBitmap)
                break;
            m_handles.push_back(hBitmap);
        }
        if (!m_handles.empty()) {
            ::DeleteObject(m_handles.back());
            m_handles.pop_back();
        }
    }
    ~GdiHandlesTaken()
    {
        for (HBITMAP hBitmap : m_handles)
            ::DeleteObject(hBitmap);
    }
    GdiHandlesTaken(const GdiHandlesTaken&) = delete;
    GdiHandlesTaken& operator=(const GdiHandlesTaken&) = delete;

    // The process has a limit, and it was met.
    bool Reached() const { return !m_handles.empty() && m_handles.size() < kMostHandles; }

private:
    static const size_t kMostHandles = 1 << 17;
    std::vector<HBITMAP> m_handles;
};

// The hidden control c0 shown and drawn while no bitmap can be made: what it charged for its
// picture is given back at once; drawn again once handles are free, it shows its picture (of
// the colour at its centre) and charges it.
void CheckBitmapRetried(CDlgBase& dialog, COLORREF crShown)
{
    CControlBase* pControl = dialog.GetControl(L"c0");
    ASSERT_NE(pControl, nullptr);
    const CRect rc = pControl->GetRect();
    DialogTestKit::Canvas canvas(300, 200, RGB(255, 255, 255));
    CDC& dc = *CDC::FromHandle(canvas.GetDC());
    const unsigned long long nBefore = ChargedPixels();
    pControl->SetControlVisible(TRUE);
    {
        GdiHandlesTaken taken;
        ASSERT_TRUE(taken.Reached()) << "no limit of GDI handles met";
        pControl->Draw(dc, rc);
        EXPECT_EQ(ChargedPixels(), nBefore) << "a picture that has no bitmap is still charged";
    }
    pControl->Draw(dc, rc);
    EXPECT_GT(ChargedPixels(), nBefore) << "the picture drawn later is not charged";
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(rc.CenterPoint().x, rc.CenterPoint().y), crShown))
        << "the picture is not drawn once handles are free: "
        << DialogTestKit::Describe(canvas.Pixel(rc.CenterPoint().x, rc.CenterPoint().y));
}

// An animation of its own file shown in a dialog of its own and taken down: the ledger is
// back where it was, the frames decoded for it included.
void CheckAnimationGivenBack()
{
    std::vector<BYTE> walked;
    DuiSystem::Instance()->LoadImageBytes(L"pics\\gone.gif", walked);
    const unsigned long long nBefore = ChargedPixels();
    CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200,
        L"<animateimg name=\"gone\" pos=\"0,0,100,100\" img-gif=\"pics\\gone.gif\" run=\"1\"/>");
    ASSERT_NE(pDialog, nullptr);
    EXPECT_GT(ChargedPixels(), nBefore) << "the animation charged nothing";
    DialogTestKit::RemoveDialog(pDialog);
    EXPECT_EQ(ChargedPixels(), nBefore) << "the animation's charges outlive it";
}

struct LedgerCase
{
    const char* pszWhat;
    int nWidth, nHeight;                               // the dialog
    void (*write)(TestZipWriter& writer);              // the package's pictures
    std::wstring (*body)();                            // the dialog's controls
    const char* pszLogged;                             // the refusal it must log, or null
    long long nMaxGrowthMB;                            // what the dialog may add to the process
    std::function<void(CDlgBase& dialog)> check;      // what else the case shows, or null
};

CDuiAnimateImage* Animation(CDlgBase& dialog, const wchar_t* pszName)
{
    return dynamic_cast<CDuiAnimateImage*>(dialog.GetControl(pszName));
}

const LedgerCase kCases[] = {
    { "an icon of thousands of entries pointing at one large 16-bit PNG", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/many.ico", AsString(IconOf(4000, DeepPng(1024)))); },
        [] { return SkinDialogKit::Repeat(3, L"<img name=\"c%d\" pos=\"0,0,32,32\" image=\"pics\\many.ico\"/>"); },
        "Skin image pics\\many.ico refused", 64, nullptr },
    { "many archive members of 4 MB, each named by a one-pixel picture", 300, 200,
        [](TestZipWriter& writer) { WriteZeroMembers(writer, 100); },
        [] { return SkinDialogKit::Repeat(100, L"<img name=\"c%d\" pos=\"0,0,1,1\" image=\"pics\\zero%d.bin\"/>"); },
        "Skin image pics\\zero99.bin refused", 64, nullptr },
    // Files refused for what they are stay charged with what it took to refuse them, as they
    // are never read again: past the package's inflate work, members are refused by the sizes
    // they declare, however many members its pictures name. (What reads let go is given back:
    // WhatAReadLetsGoIsGivenBack.)
    { "500 archive members of 4 MB, each named by a one-pixel picture", 300, 200,
        [](TestZipWriter& writer) { WriteZeroMembers(writer, 500); },
        [] { return SkinDialogKit::Repeat(500, L"<img name=\"c%d\" pos=\"0,0,1,1\" image=\"pics\\zero%d.bin\"/>"); },
        "Skin image pics\\zero499.bin refused: past what is left of what the package may inflate", 64, nullptr },
    // Entries told apart by their sizes alone point at one picture: it is walked, and its image
    // data inflated, once.
    { "an icon of 64 entries at one offset, each claiming one byte more", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/sizes.ico", AsString(IconOfGrowingSizes(64, DeepPng(256)))); },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\sizes.ico\"/>"); },
        nullptr, 64,
        [](CDlgBase&) {
            const Bytes icon = IconOfGrowingSizes(64, DeepPng(256));
            const unsigned long long nRows = 256ull * (1 + 8 * 256);
            EXPECT_EQ(CImageBounds(icon.data(), icon.size()).GetInflatedBytes(), nRows);
        } },
    { "one animation within the bounds on 40 controls", 600, 400,
        [](TestZipWriter& writer) { writer.Add("pics/spin.gif", AsString(Frames(300, 300, 1, 1, 100))); },
        [] { return SkinDialogKit::Repeat(40, L"<animateimg name=\"c%d\" pos=\"0,0,20,20\" img-gif=\"pics\\spin.gif\"/>"); },
        nullptr, 96,
        [](CDlgBase& dialog) {
            const CDuiAnimateImage* pFirst = Animation(dialog, L"c0");
            const CDuiAnimateImage* pLast = Animation(dialog, L"c39");
            ASSERT_TRUE(pFirst && pLast);
            ASSERT_EQ(pLast->GetGifFrames().size(), 100u);
            EXPECT_EQ(pFirst->GetGifFrames()[0].pImage.get(), pLast->GetGifFrames()[0].pImage.get())
                << "the controls show the frames decoded once";
        } },
    { "frames one pixel high on controls of 1000x1000", 1000, 1000,
        [](TestZipWriter& writer) { writer.Add("pics/line.gif", AsString(Frames(1000, 1, 1000, 1, 256))); },
        [] { return SkinDialogKit::Repeat(2, L"<animateimg name=\"c%d\" pos=\"0,0,1000,1000\" img-gif=\"pics\\line.gif\"/>"); },
        nullptr, 96,
        [](CDlgBase& dialog) {
            // The first frame (green) shows along the control's top: its picture was had.
            const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::PaintDialog(&dialog, RGB(0, 0, 0));
            EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(500, 0), RGB(0, 255, 0)))
                << DialogTestKit::Describe(pCanvas->Pixel(500, 0));
        } },
    { "four running animations of 256 one-pixel frames over the whole dialog", 800, 600,
        [](TestZipWriter& writer) { writer.Add("pics/pixel.gif", AsString(Frames(1, 1, 1, 1, 256))); },
        [] { return SkinDialogKit::Repeat(4, L"<animateimg name=\"c%d\" pos=\"0,0,800,600\" img-gif=\"pics\\pixel.gif\" run=\"1\"/>"); },
        nullptr, 96,
        [](CDlgBase& dialog) {
            // Each shows a frame every tick: twenty ticks of each within a few seconds.
            const bool bPlayed = DialogTestKit::PumpUntil([&dialog] {
                for (const wchar_t* pszName : { L"c0", L"c1", L"c2", L"c3" }) {
                    const CDuiAnimateImage* pAnimation = Animation(dialog, pszName);
                    if (!pAnimation || pAnimation->GetIndex() < 20)
                        return false;
                }
                return true;
            }, 5000 * kSlowerBuild);
            EXPECT_TRUE(bPlayed) << "the animations did not play";
        } },
    { "an icon whose DIB has a core header of 65535x32767", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/core.ico", AsString(IconOfDib(12))); },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\core.ico\"/>"); },
        "Skin image pics\\core.ico refused", 64, nullptr },
    { "an icon whose DIB header is shorter than a core header", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/short.ico", AsString(IconOfDib(8))); },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\short.ico\"/>"); },
        "Skin image pics\\short.ico refused", 64, nullptr },
    { "a PNG with a second IHDR claiming 30000x30000", 300, 200,
        [](TestZipWriter& writer) {
            writer.Add("pics/twice.png", AsString(PngOf(2, 2, 0, 8, false, Zeros(2 * 3), { { "IHDR", Header(30000, 30000) } })));
        },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\twice.png\"/>"); },
        nullptr, 64,
        [](CDlgBase&) {
            EXPECT_EQ(KeptChunks(PngOf(2, 2, 0, 8, false, Zeros(2 * 3), { { "IHDR", Header(30000, 30000) } }), "IHDR"), 1);
        } },
    { "a PNG with a second iCCP whose profile inflates to 64 MB", 300, 200,
        [](TestZipWriter& writer) {
            writer.Add("pics/profiles.png", AsString(PngOf(2, 2, 0, 8, false, Zeros(2 * 3),
                { { "iCCP", IccpChunk("a", 128) }, { "iCCP", IccpChunk("b", 64 * kMB) } })));
        },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\profiles.png\"/>"); },
        nullptr, 64,
        [](CDlgBase&) {
            EXPECT_EQ(KeptChunks(PngOf(2, 2, 0, 8, false, Zeros(2 * 3),
                { { "iCCP", IccpChunk("a", 128) }, { "iCCP", IccpChunk("b", 1024) } }), "iCCP"), 1);
        } },
    { "a PNG whose iCCP has no keyword terminator", 300, 200,
        [](TestZipWriter& writer) {
            writer.Add("pics/noname.png", AsString(PngOf(2, 2, 0, 8, false, Zeros(2 * 3), { { "iCCP", Bytes(120, 'a') } })));
        },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"0,0,32,32\" image=\"pics\\noname.png\"/>"); },
        "Skin image pics\\noname.png refused", 64, nullptr },
    { "a picture whose face finds no GDI handle left, then finds one", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/black.png", AsString(PngOf(2, 2, 0, 8, false, Zeros(2 * 3)))); },
        [] { return std::wstring(L"<img name=\"c0\" pos=\"10,10,110,110\" mode=\"extrude\" show=\"0\" image=\"pics\\black.png\"/>"); },
        nullptr, 64, [](CDlgBase& dialog) { CheckBitmapRetried(dialog, RGB(0, 0, 0)); } },
    { "an animation whose bands find no GDI handle left, then find one", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/spin.gif", AsString(Frames(100, 100, 100, 100, 4))); },
        [] { return std::wstring(L"<animateimg name=\"c0\" pos=\"10,10,110,110\" show=\"0\" img-gif=\"pics\\spin.gif\"/>"); },
        nullptr, 64, [](CDlgBase& dialog) { CheckBitmapRetried(dialog, RGB(0, 255, 0)); } },
    { "an animation shown and taken down", 300, 200,
        [](TestZipWriter& writer) { writer.Add("pics/gone.gif", AsString(Frames(100, 100, 100, 100, 8))); },
        [] { return std::wstring(); }, nullptr, 64, [](CDlgBase&) { CheckAnimationGivenBack(); } },
};

const char kLedgerIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\dlg.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"cfg\" name=\"logFileSize\" value=\"1000000\"/>\n"
    "  <res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\n"
    "</root>\n";

// Skin packages (archives) whose pictures cost beyond their bytes in what is kept, walked,
// decoded or drawn, each shown in a dialog built from the package.
class SkinLedgerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DialogTestKit::StartFramework(); }
    static void TearDownTestSuite() { DialogTestKit::StopFramework(); }

    // The framework on an archive package of the index and the pictures the case writes.
    static void StartOnArchive(void (*write)(TestZipWriter& writer))
    {
        DuiSystem::Release();
        ::DeleteFileW(SkinDialogKit::LogPath().c_str());
        TestZipWriter writer;
        writer.Add("xml/resource.xml", kLedgerIndex);
        if (write)
            write(writer);
        TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"ledger.ui", AsString(writer.Build()));
        new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\ledger.ui", 1116, 102, CString());
    }
};

} // namespace

TEST_F(SkinLedgerTest, EachPackageShowsWithinItsLedger)
{
    for (const LedgerCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        StartOnArchive(c.write);
        const long long nBefore = MemoryInUse();
        {
            Watchdog watchdog(c.pszWhat, kCaseMs);
            CDlgBase* pDialog = SkinDialogKit::ShowPainted(c.nWidth, c.nHeight, c.body());
            ASSERT_NE(pDialog, nullptr);
            const long long nGrowth = MemoryInUse() - nBefore;
            EXPECT_LT(nGrowth, c.nMaxGrowthMB * kMB) << "the dialog took " << nGrowth / kMB << " MB";
            if (c.check)
                c.check(*pDialog);
            const CSkinImageBudget& ledger = DuiSystem::Instance()->GetSkinPackage().GetImageBudget();
            const unsigned long long nBound = CSkinImageBudget::kMaxPackagePixels;
            EXPECT_LE(ledger.GetChargedPixels(), nBound);
            DialogTestKit::RemoveDialog(pDialog);
        }
        if (c.pszLogged) {
            EXPECT_TRUE(SkinDialogKit::Logged(c.pszLogged)) << "no log line: " << c.pszLogged;
        }
    }
    DialogTestKit::StartFramework();
}

namespace {

// What a package charged for a picture that is not shown, or not kept, comes back.
struct GiveBackCase
{
    const char* pszWhat;
    void (*write)(TestZipWriter& writer);     // pics/p.* named by the dialog's one picture
    const wchar_t* pszFile;
    // Before the dialog: holds what the case needs held while it shows, or null.
    void (*arrange)(CDuiSkinPackage& package, CSkinImageBudget::CopyCharge& held);
    const char* pszLogged;                    // what the first dialog logs
    bool bShownAgain;                         // shown by a second dialog, once the held is let go
    bool bDecodedAgain;                       // and decoded for it
};

// A BMP of a 14-byte file header and a 12-byte core header claiming 4000x3000, no pixels.
Bytes BmpClaiming(int nWidth, int nHeight)
{
    Bytes out { 'B', 'M' };
    PutLittleEndian(out, 26);
    PutLittleEndian(out, 0);
    PutLittleEndian(out, 26);
    PutLittleEndian(out, 12);
    out.insert(out.end(), { static_cast<unsigned char>(nWidth), static_cast<unsigned char>(nWidth >> 8),
        static_cast<unsigned char>(nHeight), static_cast<unsigned char>(nHeight >> 8), 1, 0, 24, 0 });
    return out;
}

const GiveBackCase kGiveBackCases[] = {
    { "a 26-byte BMP claiming 4000x3000, which does not decode",
        [](TestZipWriter& writer) { writer.Add("pics/p.bmp", AsString(BmpClaiming(4000, 3000))); }, L"pics\\p.bmp",
        nullptr, "Skin image pics\\p.bmp could not be decoded", false, false },
    { "a picture whose decode cannot be kept",
        [](TestZipWriter& writer) { writer.Add("pics/p.png", AsString(PngOf(64, 64, 0, 8, false, Zeros(64 * 65)))); },
        L"pics\\p.png",
        [](CDuiSkinPackage& package, CSkinImageBudget::CopyCharge&) { package.GetImageCache().FailKeepAfter(0); },
        "Skin image pics\\p.png refused: out of memory", true, true },
    { "a picture refused while the ledger was all but full",
        [](TestZipWriter& writer) { writer.Add("pics/p.png", AsString(PngOf(64, 64, 0, 8, false, Zeros(64 * 65)))); },
        L"pics\\p.png",
        [](CDuiSkinPackage& package, CSkinImageBudget::CopyCharge& held) {
            ASSERT_TRUE(package.ChargeImageCopy(L"held", package.GetImageBudget().GetRemainingPixels() - 100, held));
        },
        "Skin image pics\\p.png refused", true, true },
};

} // namespace

// A picture that is not shown costs the ledger nothing: a decode that fails or cannot be kept
// gives its charge back, and a refusal for the ledger's room at the time stands only until
// the ledger has more; one for the file itself stands, and the file is not decoded again.
TEST_F(SkinLedgerTest, WhatIsNotShownIsGivenBack)
{
    for (const GiveBackCase& c : kGiveBackCases) {
        SCOPED_TRACE(c.pszWhat);
        StartOnArchive(c.write);
        CDuiSkinPackage& package = DuiSystem::Instance()->GetSkinPackage();
        CSkinImageBudget::CopyCharge held;
        if (c.arrange)
            c.arrange(package, held);
        const std::wstring strBody = std::wstring(L"<img name=\"p\" pos=\"0,0,32,32\" image=\"") + c.pszFile + L"\"/>";
        const unsigned long long nBefore = package.GetImageBudget().GetChargedPixels();
        Watchdog watchdog(c.pszWhat, kCaseMs);
        CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200, strBody);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(static_cast<CControlBaseFont*>(pDialog->GetControl(L"p"))->GetImage(), nullptr);
        EXPECT_EQ(package.GetImageBudget().GetChargedPixels(), nBefore) << "the ledger kept a charge for nothing";
        EXPECT_TRUE(SkinDialogKit::Logged(c.pszLogged)) << "no log line: " << c.pszLogged;
        DialogTestKit::RemoveDialog(pDialog);

        held.Release();
        const UINT nDecodes = package.GetImageDecodeCount();
        pDialog = SkinDialogKit::ShowPainted(300, 200, strBody);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(static_cast<CControlBaseFont*>(pDialog->GetControl(L"p"))->GetImage() != nullptr, c.bShownAgain);
        EXPECT_EQ(package.GetImageDecodeCount() > nDecodes, c.bDecodedAgain);
        DialogTestKit::RemoveDialog(pDialog);
    }
    DialogTestKit::StartFramework();
}

// An allocation that fails on the skin path (made to fail at the ledger's charge before it:
// a picture's decode, an animation's frames, a picture's face, an animation's bands) leaves
// that control without its picture, with a log line, and the dialog opens all the same.
TEST_F(SkinLedgerTest, AllocationFailureOnTheSkinPathIsARefusal)
{
    for (int nAfter = 0; nAfter < 4; ++nAfter) {
        SCOPED_TRACE("the allocation after " + std::to_string(nAfter) + " charges fails");
        StartOnArchive([](TestZipWriter& writer) {
            writer.Add("pics/grey.png", AsString(PngOf(2, 2, 0, 8, false, Zeros(2 * 3))));
            writer.Add("pics/spin.gif", AsString(Frames(40, 40, 1, 1, 8)));
        });
        DuiSystem::Instance()->GetSkinPackage().GetImageBudget().FailAllocationAfter(nAfter);
        Watchdog watchdog("a dialog whose picture's allocation fails", kCaseMs);
        CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200, L"<img name=\"p\" pos=\"0,0,40,40\" image=\"pics\\grey.png\"/>"
                                           L"<animateimg name=\"a\" pos=\"50,0,90,40\" img-gif=\"pics\\spin.gif\"/>");
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(::IsWindowVisible(pDialog->GetSafeHwnd()));
        EXPECT_TRUE(SkinDialogKit::Logged("refused: out of memory")) << "no refusal logged";
        DialogTestKit::RemoveDialog(pDialog);
    }
    DialogTestKit::StartFramework();
}

namespace {

const unsigned long long kMemberBytes = 4 * kMB;   // the largest member a package may hold
const int kPaddedAnimations = 8;

// An animation of four frames, stored (not deflated) in a member padded to the largest size.
std::string PaddedAnimation()
{
    std::string strGif = AsString(Frames(10, 10, 10, 10, 4));
    strGif.resize(static_cast<size_t>(kMemberBytes), '\0');
    return strGif;
}

// A member read again and again, each read let go: what the reads inflate counts only while
// they are held, however many there were in all.
struct ReadBackCase
{
    const char* pszWhat;
    void (*write)(TestZipWriter& writer);
    // Before the reads: holds what the case needs held while they run, or null.
    void (*arrange)(CDuiSkinPackage& package, CSkinImageBudget::CopyCharge& held);
    int nRounds;
    bool (*round)();                       // one read (and its letting go); whether it was had
    unsigned long long nHeldAfter;         // inflated bytes a round leaves held
};

bool ShowAndCloseAnimations()
{
    CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200, SkinDialogKit::Repeat(kPaddedAnimations,
        L"<animateimg name=\"c%d\" pos=\"0,0,20,20\" img-gif=\"pics\\pad%d.gif\"/>"));
    if (!pDialog)
        return false;
    bool bShown = true;
    for (int i = 0; i < kPaddedAnimations; ++i) {
        const CDuiAnimateImage* pAnimation = Animation(*pDialog, (L"c" + std::to_wstring(i)).c_str());
        bShown = bShown && pAnimation && pAnimation->GetGifFrames().size() == 4u;
    }
    DialogTestKit::RemoveDialog(pDialog);
    return bShown;
}

const ReadBackCase kReadBackCases[] = {
    // Each dialog splits its animations' frames again, their last holder gone with the dialog
    // before: opened and closed until more than the bound has been read in all.
    { "dialogs of animations opened and closed, past the bound in all",
        [](TestZipWriter& writer) {
            const std::string strGif = PaddedAnimation();
            for (int i = 0; i < kPaddedAnimations; ++i)
                writer.Add("pics/pad" + std::to_string(i) + ".gif", strGif, false);
        },
        nullptr, static_cast<int>(CSkinImageBudget::kMaxPackageInflateBytes / (kPaddedAnimations * kMemberBytes)) + 1,
        ShowAndCloseAnimations, 0 },
    { "a file read through, as a function button's template or a rich edit's file is",
        [](TestZipWriter& writer) { writer.Add("tpl/big.bin", std::string(static_cast<size_t>(kMemberBytes), 'a'), false); },
        nullptr, 2,
        [] {
            std::vector<BYTE> buffer;
            return DuiSystem::Instance()->LoadFileToBuffer(L"tpl\\big.bin", buffer) && buffer.size() == kMemberBytes;
        },
        0 },
    { "an XML member read through while the ledger keeps no more members",
        [](TestZipWriter& writer) { writer.Add("xml/big.xml", std::string(static_cast<size_t>(kMemberBytes), ' '), false); },
        [](CDuiSkinPackage& package, CSkinImageBudget::CopyCharge& held) {
            ASSERT_TRUE(package.ChargeImageCopy(L"held", package.GetImageBudget().GetRemainingPixels(), held));
        },
        3,
        [] {
            DWORD dwSize = 0;
            return DuiSystem::Instance()->LoadZipFile(L"xml\\big.xml", dwSize) != nullptr && dwSize == kMemberBytes;
        },
        kMemberBytes },
};

} // namespace

// The package's inflate work bounds what is inflated at once, not in the package's life: a
// read through (a member not kept, a template, a rich-edit file, an animation's frames split
// again) gives back its charge when its bytes go, and the ledger's count returns to what the
// kept members hold. The same dialogs and files read all day are never refused for it.
TEST_F(SkinLedgerTest, WhatAReadLetsGoIsGivenBack)
{
    for (const ReadBackCase& c : kReadBackCases) {
        SCOPED_TRACE(c.pszWhat);
        StartOnArchive(c.write);
        CDuiSkinPackage& package = DuiSystem::Instance()->GetSkinPackage();
        CSkinImageBudget::CopyCharge held;
        if (c.arrange)
            c.arrange(package, held);
        const unsigned long long nKept = package.GetImageBudget().GetInflatedBytes();
        Watchdog watchdog(c.pszWhat, kCaseMs);
        for (int i = 0; i < c.nRounds; ++i) {
            SCOPED_TRACE("round " + std::to_string(i + 1));
            if (!c.round()) {
                ADD_FAILURE() << "the read was refused";
                break;
            }
            EXPECT_EQ(package.GetImageBudget().GetInflatedBytes(), nKept + c.nHeldAfter)
                << "the ledger kept the inflating of bytes let go";
        }
    }
    DialogTestKit::StartFramework();
}

// A picture whose decoder ran out of memory is refused for the room the ledger has without
// the failed decode: a second control naming it in the same dialog does not read and decode
// it again while nothing was freed, and a dialog after room was freed does.
TEST_F(SkinLedgerTest, ARefusalForTheRoomLeftStandsUntilRoomIsFreed)
{
    StartOnArchive([](TestZipWriter& writer) {
        writer.Add("pics/p.png", AsString(PngOf(64, 64, 0, 8, false, Zeros(64 * 65))));
    });
    CDuiSkinPackage& package = DuiSystem::Instance()->GetSkinPackage();
    CSkinImageBudget::CopyCharge held;
    ASSERT_TRUE(package.ChargeImageCopy(L"held", 1000, held));
    package.GetImageStore().FailDecodeAfter(0);
    const UINT nDecodes = package.GetImageDecodeCount();
    Watchdog watchdog("a picture refused for the room left", kCaseMs);
    CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200,
        SkinDialogKit::Repeat(2, L"<img name=\"p%d\" pos=\"0,0,32,32\" image=\"pics\\p.png\"/>"));
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(package.GetImageDecodeCount(), nDecodes + 1) << "decoded again with no more room than at its refusal";
    EXPECT_EQ(static_cast<CControlBaseFont*>(pDialog->GetControl(L"p1"))->GetImage(), nullptr);
    EXPECT_TRUE(SkinDialogKit::Logged("Skin image pics\\p.png could not be decoded"));
    DialogTestKit::RemoveDialog(pDialog);

    held.Release();
    pDialog = SkinDialogKit::ShowPainted(300, 200, L"<img name=\"p\" pos=\"0,0,32,32\" image=\"pics\\p.png\"/>");
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(package.GetImageDecodeCount(), nDecodes + 2) << "not decoded again once room was freed";
    EXPECT_NE(static_cast<CControlBaseFont*>(pDialog->GetControl(L"p"))->GetImage(), nullptr);
    DialogTestKit::RemoveDialog(pDialog);
    DialogTestKit::StartFramework();
}
