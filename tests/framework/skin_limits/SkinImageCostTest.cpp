// GetProcessMemoryInfo of kernel32 itself.
#define PSAPI_VERSION 2

#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "SkinDialogKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/controls/CDuiPicture.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <psapi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ComboTestKit::GifFrameSpec;
using ComboTestKit::MakeGif;

namespace {

typedef std::vector<unsigned char> Bytes;

// A still GIF of the size: a few bytes whose picture decodes to the whole screen.
Bytes StillGif(int nWidth, int nHeight)
{
    return MakeGif(nWidth, nHeight, { GifFrameSpec { 0, 0, 1, 1, 1, -1, false } });
}

// An animation of one-pixel frames on a screen of the size.
Bytes PixelFrames(int nScreen, int nFrames)
{
    return MakeGif(nScreen, nScreen, std::vector<GifFrameSpec>(static_cast<size_t>(nFrames),
        GifFrameSpec { 0, 0, 1, 1, 2, 2, false }));
}

// The memory the process has in use.
long long MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

struct CostCase
{
    const char* pszWhat;
    int nWidth, nHeight;          // the dialog
    void (*write)();              // the package files
    std::wstring (*body)();       // the dialog's controls
    const char* pszLogged;        // a log line the case must leave, or null
    long long nMaxGrowthMB;       // what the dialog may add to the process, generously
};

const long long kMB = 1024 * 1024;

// Each kind costs what its size says: far beyond its bytes or many times over, the old ways
// took minutes and gigabytes.
const CostCase kCases[] = {
    { "a 1x1 picture tiled over a 1200x760 dialog", 1200, 760,
        [] { DialogTestKit::WriteSolidPng(L"dot.png", 1, 1, 0xFF2060A0); },
        [] { return std::wstring(L"<img name=\"c\" pos=\"0,0,-0,-0\" mode=\"tile\" image=\"dlgtest_pkg\\dot.png\"/>"); },
        nullptr, 64 },
    { "a picture at the bound of one image on 12 controls", 600, 400,
        [] { ComboTestKit::WritePackageFile(L"bound.gif", StillGif(5792, 5792)); },
        [] { return SkinDialogKit::Repeat(12, L"<img name=\"c%d\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\bound.gif\"/>"); },
        "Skin image dlgtest_pkg\\bound.gif refused", 96 },
    { "a 2048x2048 picture on 12 controls", 600, 400,
        [] { DialogTestKit::WriteSolidPng(L"big.png", 2048, 2048, 0xFF2060A0); },
        [] { return SkinDialogKit::Repeat(12, L"<img name=\"c%d\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\big.png\"/>"); },
        nullptr, 96 },
    { "a 1024x1024 picture on 400 buttons", 1200, 760,
        [] { DialogTestKit::WriteSolidPng(L"icon.png", 1024, 1024, 0xFF2060A0); },
        [] { return SkinDialogKit::Repeat(400, L"<button name=\"c%d\" pos=\"0,0,40,30\" img-btn=\"dlgtest_pkg\\icon.png\"/>"); },
        nullptr, 96 },
    // The animations lie one above the other and stand still: the frame one of them shows would
    // be a new background for the others, whose bands would all be drawn anew at each.
    { "four one-pixel animations of 256 frames on 800x600 controls", 800, 600,
        [] { ComboTestKit::WritePackageFile(L"pixel.gif", PixelFrames(1, 256)); },
        [] { return SkinDialogKit::Repeat(4, L"<animateimg name=\"c%d\" pos=\"0,0,800,600\" img-gif=\"dlgtest_pkg\\pixel.gif\"/>"); },
        nullptr, 96 },
    { "three animations whose bands pass the package's bound", 800, 600,
        [] { ComboTestKit::WritePackageFile(L"wide.gif", PixelFrames(144, 256)); },
        [] { return SkinDialogKit::Repeat(3, L"<animateimg name=\"c%d\" pos=\"0,0,800,600\" img-gif=\"dlgtest_pkg\\wide.gif\"/>"); },
        "Skin image dlgtest_pkg\\wide.gif cut to its first", 256 },
    { "five pictures each at the bound of one image", 600, 400,
        [] {
            for (int i = 0; i < 5; ++i)
                ComboTestKit::WritePackageFile((L"five" + std::to_wstring(i) + L".gif").c_str(), StillGif(5792, 5792));
        },
        [] { return SkinDialogKit::Repeat(5, L"<img name=\"c%d\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\five%d.gif\"/>"); },
        "Skin image dlgtest_pkg\\five0.gif refused", 96 },
};

// Skin pictures whose cost lies in how they are shown: tiled, on many controls, animated on
// large ones, or many at the bound of one image.
class SkinImageCostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DialogTestKit::StartFramework(); }
    static void TearDownTestSuite() { DialogTestKit::StopFramework(); }

    void SetUp() override
    {
        ::DeleteFileW(SkinDialogKit::LogPath().c_str());
        // Each case starts on the package as read afresh: nothing decoded, nothing charged.
        DuiSystem::Instance()->LoadResource();
    }

    static bool Logged(const std::string& strText) { return SkinDialogKit::Logged(strText); }
};

} // namespace

TEST_F(SkinImageCostTest, EachKindShowsWithinTheProcesssMemory)
{
    for (const CostCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        SetUp();
        c.write();
        const long long nBefore = MemoryInUse();
        CDlgBase* pDialog = SkinDialogKit::ShowPainted(c.nWidth, c.nHeight, c.body());
        ASSERT_NE(pDialog, nullptr);
        const long long nGrowth = MemoryInUse() - nBefore;
        EXPECT_LT(nGrowth, c.nMaxGrowthMB * kMB) << "the dialog took " << nGrowth / kMB << " MB";
        if (c.pszLogged) {
            EXPECT_TRUE(Logged(c.pszLogged)) << "no log line: " << c.pszLogged;
        }
        DialogTestKit::RemoveDialog(pDialog);
    }
}

// One decode and one kept picture, however many controls show the file.
TEST_F(SkinImageCostTest, FileOnManyControlsIsDecodedOnce)
{
    DialogTestKit::WriteSolidPng(L"big.png", 2048, 2048, 0xFF2060A0);
    CDuiSkinPackage& package = DuiSystem::Instance()->GetSkinPackage();
    const UINT nBefore = package.GetImageDecodeCount();
    CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200,
        SkinDialogKit::Repeat(6, L"<img name=\"p%d\" pos=\"0,0,40,40\" image=\"dlgtest_pkg\\big.png\"/>")
            + SkinDialogKit::Repeat(6, L"<button name=\"b%d\" pos=\"0,0,40,30\" img-btn=\"dlgtest_pkg\\big.png\"/>"));
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(package.GetImageDecodeCount(), nBefore + 1);
    DialogTestKit::RemoveDialog(pDialog);
}

// A tiled picture repeats its cell from the control's corner at its own size, the last row
// and column cut: a 3x2 cell of six colours over a 100x41 control.
TEST_F(SkinImageCostTest, TiledPictureRepeatsItsCellFromTheCorner)
{
    static const Gdiplus::ARGB kColours[2][3] = { { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF },
        { 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF } };
    DialogTestKit::WritePng(L"cell.png", 3, 2, [](int x, int y) { return kColours[y][x]; });
    CDlgBase* pDialog = SkinDialogKit::ShowPainted(300, 200,
        L"<img name=\"t\" pos=\"10,20,110,61\" mode=\"tile\" image=\"dlgtest_pkg\\cell.png\"/>"
        L"<img name=\"u\" pos=\"125,20,290,190\" mode=\"tile\" image=\"dlgtest_pkg\\tile30.png\"/>");
    ASSERT_NE(pDialog, nullptr);
    const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::PaintDialog(pDialog, RGB(0, 0, 0));
    for (int y : { 0, 1, 2, 39, 40 }) {
        for (int x : { 0, 1, 2, 3, 50, 97, 98, 99 }) {
            const Gdiplus::Color colour(kColours[y % 2][x % 3]);
            EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(10 + x, 20 + y),
                RGB(colour.GetR(), colour.GetG(), colour.GetB()), 0))
                << "at " << x << "," << y << ": " << DialogTestKit::Describe(pCanvas->Pixel(10 + x, 20 + y));
        }
    }
    pCanvas->SaveScreenshot(L"skin_tiled_pictures.png");
    // Nothing beyond the control.
    EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(110, 30), RGB(0xF5, 0xF7, 0xFA)));
    EXPECT_TRUE(DialogTestKit::Near(pCanvas->Pixel(50, 61), RGB(0xF5, 0xF7, 0xFA)));
    DialogTestKit::RemoveDialog(pDialog);
}
