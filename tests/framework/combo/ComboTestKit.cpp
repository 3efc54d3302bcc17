/*
 * Support code for the combo box tests: it starts the framework on a package folder of generated
 * files and builds the dialogs, along with two message handlers that record or store what controls
 * send. StartFramework writes a resource list, a skin chooser layout, PNG strips and icons drawn
 * pixel by pixel, and a GIF built byte by byte. It then creates a new DuiSystem and installs a
 * builder, so every dialog it creates is a SkinDialog; OpenDialog relies on that in its cast. The
 * GIF code writes the header, the global colour table, an optional control and comment block per
 * frame, and LZW data kept at 3-bit codes.
 */
#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "framework/controls/CSelectBox.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace ComboTestKit
{
namespace {

// Resource list written as xml\resource.xml: two config values, the skin chooser layout, eight
// skin pictures and the delete button strip that the combo box uses as skin:IDB_LIST_DEL.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\combo.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"xml\" name=\"dlg_skin\" file=\"dlgtest_pkg\\dlg_skin.xml\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_0\" file=\"dlgtest_pkg\\skin0.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_1\" file=\"dlgtest_pkg\\skin1.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_2\" file=\"dlgtest_pkg\\skin2.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_3\" file=\"dlgtest_pkg\\skin3.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_4\" file=\"dlgtest_pkg\\skin4.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_5\" file=\"dlgtest_pkg\\skin5.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_6\" file=\"dlgtest_pkg\\skin6.png\"/>\n"
    "  <res type=\"img\" name=\"SKIN_PIC_7\" file=\"dlgtest_pkg\\skin7.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_LIST_DEL\" file=\"dlgtest_pkg\\del4.png\"/>\n"
    "</root>\n";

// The skin chooser: picture and colour tabs with the accent bar under the picture tab, the
// two boxes (pictures shown first), and the button for a picture of the user's own.
const char kSkinXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<popup width=\"264\" height=\"168\">\n"
    " <textbtn name=\"skin.button.image\" pos=\"16,8,56,32\" title=\"圖片\" crtext=\"1F2933\" crhover=\"0C8BCF\" valign=\"middle\" align=\"center\"/>\n"
    " <textbtn name=\"skin.button.color\" pos=\"56,8,96,32\" title=\"顏色\" crtext=\"1F2933\" crhover=\"0C8BCF\" valign=\"middle\" align=\"center\"/>\n"
    " <img name=\"skin.pic.select\" pos=\"16,32,56,34\" image=\"dlgtest_pkg\\accent40x2.png\"/>\n"
    " <img name=\"skin.line\" pos=\"8,34,256,35\" image=\"dlgtest_pkg\\line248x1.png\"/>\n"
    " <selectbox name=\"skin.box.image\" pos=\"16,44,248,124\" col=\"4\" row=\"2\" crframe=\"D9DEE4\" crhover=\"72,12,139,207\" crselect=\"0C8BCF\">\n"
    "  <item image=\"skin:SKIN_PIC_0\"/><item image=\"skin:SKIN_PIC_1\"/>\n"
    "  <item image=\"skin:SKIN_PIC_2\"/><item image=\"skin:SKIN_PIC_3\"/>\n"
    "  <item image=\"skin:SKIN_PIC_4\"/><item image=\"skin:SKIN_PIC_5\"/>\n"
    "  <item image=\"skin:SKIN_PIC_6\"/><item image=\"skin:SKIN_PIC_7\"/>\n"
    " </selectbox>\n"
    " <selectbox name=\"skin.box.color\" show=\"false\" pos=\"16,44,248,124\" col=\"6\" row=\"2\" crframe=\"FFFFFF\" crhover=\"96,255,255,255\" crselect=\"1F2933\">\n"
    "  <item color=\"0C8BCF\"/><item color=\"15191E\"/><item color=\"1E242B\"/><item color=\"5B6164\"/>\n"
    "  <item color=\"E53935\"/><item color=\"2E9E4F\"/><item color=\"F2C94C\"/><item color=\"A3AEB2\"/>\n"
    "  <item color=\"F5F7FA\"/><item color=\"616E7C\"/><item color=\"0093D1\"/><item color=\"2C343D\"/>\n"
    " </selectbox>\n"
    " <textbtn name=\"skin.button.customize\" pos=\"16,134,120,158\" title=\"自訂圖片…\" crtext=\"0C8BCF\" crhover=\"0A6FA6\" valign=\"middle\"/>\n"
    "</popup>\n";

// Installed through DuiSystem::SetDialogBuilder in StartFramework, so dialogs created from then on
// are SkinDialog objects; OpenDialog's static_cast depends on this.
class Builder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new SkinDialog(nIDTemplate, pParentDialog);
    }
};
Builder g_builder;

// Interpolates each colour channel linearly and rounds it, always with full alpha; for channel
// values 12 and 21 at t = 0.5 the result is 12 + 4.5 = 16.5, rounded to 17.
Gdiplus::ARGB Mix(Gdiplus::ARGB a, Gdiplus::ARGB b, double t)
{
    auto channel = [&](int shift) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return static_cast<Gdiplus::ARGB>(std::lround(ca + (cb - ca) * t)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// A skin picture: a diagonal gradient between two colours with a soft horizon band.
void WriteSkinPicture(const std::wstring& strName, int nWidth, int nHeight, Gdiplus::ARGB top, Gdiplus::ARGB bottom)
{
    DialogTestKit::WritePng(strName, nWidth, nHeight, [=](int x, int y) -> Gdiplus::ARGB {
        // t weights the vertical position by 0.8 and the horizontal by 0.2; on a 120 x 80 picture,
        // pixel 60,40 gives 0.4 + 0.1 = 0.5, halfway between the two colours.
        const double t = (static_cast<double>(y) / nHeight) * 0.8 + (static_cast<double>(x) / nWidth) * 0.2;
        return Mix(top, bottom, t);
    });
}

// Four frames of a 14 x 14 cross: normal, hover, pressed, disabled.
void WriteDeleteStrip()
{
    const Gdiplus::ARGB colours[4] = { 0xFF9AA5B1, 0xFFC62828, 0xFF8E1B1B, 0xFFD9DEE4 };
    DialogTestKit::WritePng(L"del4.png", 56, 14, [&](int x, int y) -> Gdiplus::ARGB {
        // nFrame picks the state colour from the 14-pixel block; x 17 is frame 1 at column 3, and
        // with y 3 it lies on the main diagonal of the cross.
        const int nFrame = x / 14, cx = x % 14;
        // A pixel is on the cross when it is on either diagonal (cx == y or cx + y == 13), limited
        // to the 3..10 square; an abs of at most 0 means exact equality.
        const bool bOnCross = cx >= 3 && cx <= 10 && y >= 3 && y <= 10 && (std::abs(cx - y) <= 0 || std::abs(cx + y - 13) <= 0);
        return bOnCross ? colours[nFrame] : 0x00000000u;
    });
}

// Two frames of a 20 x 20 ring round an icon: plain and accent.
void WriteHeadStrip()
{
    DialogTestKit::WritePng(L"head2.png", 40, 20, [](int x, int y) -> Gdiplus::ARGB {
        const int cx = x % 20;
        const bool bEdge = cx == 0 || cx == 19 || y == 0 || y == 19;
        // Only the one-pixel border of each 20 x 20 frame is drawn; the left frame (x < 20) takes
        // the first colour and the right one the second, and the inside is transparent.
        return bEdge ? (x < 20 ? 0xFFD9DEE4u : 0xFF0C8BCFu) : 0x00000000u;
    });
}

// A round 32 x 32 icon of one colour with a soft edge.
void WriteIcon(const std::wstring& strName, Gdiplus::ARGB colour)
{
    DialogTestKit::WritePng(strName, 32, 32, [=](int x, int y) -> Gdiplus::ARGB {
        // Distance from the pixel-grid centre 15.5,15.5; alpha is 12.5 - d clamped to 0..1, so
        // pixels within 11.5 are opaque, and one at d = 12 gets alpha 0.5, that is 128 after
        // rounding.
        const double d = std::sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5));
        const double a = std::max(0.0, std::min(1.0, 12.5 - d));
        return (static_cast<Gdiplus::ARGB>(std::lround(a * 255)) << 24) | (colour & 0x00FFFFFF);
    });
}

// An input frame strip: four 32 x 32 frames (normal, hover, focused, disabled) with a
// one-pixel border and cut corners over a white or grey fill.
void WriteEditStrip()
{
    const Gdiplus::ARGB borders[4] = { 0xFFD9DEE4, 0xFF0C8BCF, 0xFF0C8BCF, 0xFFE4E7EB };
    const Gdiplus::ARGB fills[4] = { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFE4E7EB };
    DialogTestKit::WritePng(L"edit4.png", 128, 32, [&](int x, int y) -> Gdiplus::ARGB {
        const int nFrame = x / 32, cx = x % 32;
        // dx and dy are the distances to the nearest vertical and horizontal edges of the 32-pixel
        // frame, so each corner pixel has dx + dy = 0 and is left transparent, which cuts the
        // corner.
        const int dx = std::min(cx, 31 - cx), dy = std::min(y, 31 - y);
        if (dx + dy < 1)
            return 0x00000000u;
        if (dx == 0 || dy == 0 || dx + dy == 1)
            return borders[nFrame];
        return fills[nFrame];
    });
}

// The side button of the combo box: four 16 x 16 frames of a down chevron.
void WriteArrowStrip()
{
    const Gdiplus::ARGB colours[4] = { 0xFF616E7C, 0xFF0C8BCF, 0xFF0A6FA6, 0xFF9AA5B1 };
    DialogTestKit::WritePng(L"arrow4.png", 64, 16, [&](int x, int y) -> Gdiplus::ARGB {
        const int nFrame = x / 16, cx = x % 16;
        // The chevron uses rows 6 to 9 only; on row r it draws columns 4+r, 5+r, 10-r and 11-r, so
        // row 0 is 4,5,10,11 and row 3 closes to 7,8 at the point.
        const int nRow = y - 6;
        const bool bOn = nRow >= 0 && nRow <= 3 && (cx == 4 + nRow || cx == 11 - nRow || cx == 5 + nRow || cx == 10 - nRow);
        return bOn ? colours[nFrame] : 0x00000000u;
    });
}

// LZW image data of a solid frame: literal codes of 3 bits, a clear code after every two,
// so that the code size never grows.
std::vector<unsigned char> SolidImageData(int nPixels, int nColour)
{
    // Code 4 is the clear code and 5 the end code for a minimum code size of 2, as the GIF format
    // defines; data starts with a clear code.
    std::vector<int> codes { 4 };
    for (int i = 0; i < nPixels; ++i) {
        codes.push_back(nColour);
        // A clear after each pair of pixels resets the decoder's table before it can grow past
        // what 3-bit codes can index.
        if (i % 2 == 1)
            codes.push_back(4);
    }
    codes.push_back(5);
    std::vector<unsigned char> packed;
    unsigned int nBits = 0, nCount = 0;
    for (int code : codes) {
        // Codes are packed least significant bit first, as GIF requires; 8 x 6 = 48 pixels give 1
        // + 48 + 24 + 1 = 74 codes, 222 bits, which fill 27 bytes with 6 bits left over.
        nBits |= static_cast<unsigned int>(code) << nCount;
        nCount += 3;
        while (nCount >= 8) {
            packed.push_back(static_cast<unsigned char>(nBits & 0xFF));
            nBits >>= 8;
            nCount -= 8;
        }
    }
    if (nCount > 0)
        packed.push_back(static_cast<unsigned char>(nBits & 0xFF));
    std::vector<unsigned char> data { 2 };   // LZW minimum code size
    // GIF image data is split into sub-blocks of at most 255 bytes, each with a length byte in
    // front, and ends with a zero-length block; 28 packed bytes make 1 + 1 + 28 + 1 = 31 bytes.
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        data.push_back(static_cast<unsigned char>(n));
        data.insert(data.end(), packed.begin() + i, packed.begin() + i + n);
    }
    data.push_back(0);
    return data;
}

// Writes a 16-bit value low byte first, the order GIF uses; 300 becomes 0x2C then 0x01.
void PutWord(std::vector<unsigned char>& out, int n)
{
    out.push_back(static_cast<unsigned char>(n & 0xFF));
    out.push_back(static_cast<unsigned char>((n >> 8) & 0xFF));
}

} // namespace

// SkinDialog

BEGIN_MESSAGE_MAP(SkinDialog, CDlgBase)
    ON_MESSAGE(WM_USER + 1, OnSkinAnswer)
END_MESSAGE_MAP()

LRESULT SkinDialog::OnSkinAnswer(WPARAM wParam, LPARAM lParam)
{
    // A file wanted opens no file dialog here: it is counted, when it is the chooser's own.
    if (wParam == 1002) {
        // Only a request that TakeFileWanted accepts is counted in m_fileRequests; other values of
        // wParam go on to OnSkinPicture with both parameters unchanged.
        if (GetSkinChoice().TakeFileWanted())
            m_fileRequests.push_back(wParam);
        return 0;
    }
    return OnSkinPicture(wParam, lParam);
}

// Every message is appended; for message 1 with a non-null lParam, lParam is read as a
// SelectBoxItemInfo and its type, colour and index are copied into info so that the record stays
// valid after the call.
LONG RecordingHandler::OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Record record { strName, uMsg, wParam, { 0, 0, 0 } };
    if (uMsg == 1 && lParam) {
        const SelectBoxItemInfo* pInfo = reinterpret_cast<const SelectBoxItemInfo*>(lParam);
        record.info[0] = pInfo->nType;
        record.info[1] = static_cast<INT32>(pInfo->clr);
        record.info[2] = pInfo->nIndex;
    }
    m_records.push_back(record);
    return 0;
}

// Answers only requests with ID 905 and returns 1 for the three message kinds it handles, 0 for
// anything else; callers must pass pointers of the types each case casts to.
LONG SkinStoreHandler::OnDuiMessage(UINT uID, CString /*strName*/, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID != 905)
        return 0;
    switch (uMsg) {
    case 1:
        *reinterpret_cast<int*>(wParam) = m_nType;
        return 1;
    case 2:
        // For a stored type other than 1 or 2, nothing is written to lParam, yet 1 is still
        // returned.
        if (m_nType == 1)
            *reinterpret_cast<COLORREF*>(lParam) = m_clr;
        else if (m_nType == 2)
            *reinterpret_cast<CString*>(lParam) = m_strFile;
        return 1;
    case 3:
        // Storing sets the type from wParam and takes the value from lParam, either as a colour or
        // by reading the CString it points to; m_nStored counts every store, whatever its type.
        m_nType = static_cast<int>(wParam);
        if (m_nType == 1)
            m_clr = static_cast<COLORREF>(lParam);
        else if (m_nType == 2)
            m_strFile = *reinterpret_cast<const CString*>(lParam);
        ++m_nStored;
        return 1;
    default:
        return 0;
    }
}

// set-up

void StartFramework()
{
    // The shared test framework starts first, then any existing DuiSystem is released so that the
    // new one is made from this package's resource list.
    DialogTestKit::StartFramework();
    DuiSystem::Release();
    const std::wstring strFolder = DialogTestKit::PackageFolder();
    // Every file the resource list and the dialog XML refer to is written before the DuiSystem is
    // constructed with the resource path.
    TestFiles::WriteFile(strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    TestFiles::WriteFile(strFolder + L"dlg_skin.xml", std::string(kSkinXml));
    WriteSkinPicture(L"skin0.png", 120, 80, 0xFF0C8BCF, 0xFF15191E);
    WriteSkinPicture(L"skin1.png", 121, 80, 0xFF2E9E4F, 0xFF1E242B);
    WriteSkinPicture(L"skin2.png", 122, 80, 0xFFF2C94C, 0xFFE53935);
    WriteSkinPicture(L"skin3.png", 123, 80, 0xFFA3AEB2, 0xFF2C343D);
    WriteSkinPicture(L"skin4.png", 124, 80, 0xFFF5F7FA, 0xFFA3AEB2);
    WriteSkinPicture(L"skin5.png", 125, 80, 0xFF5B6164, 0xFF15191E);
    WriteSkinPicture(L"skin6.png", 126, 80, 0xFF0093D1, 0xFF2E9E4F);
    WriteSkinPicture(L"skin7.png", 127, 80, 0xFFE53935, 0xFF1E242B);
    DialogTestKit::WriteSolidPng(L"accent40x2.png", 40, 2, 0xFF0C8BCF);
    DialogTestKit::WriteSolidPng(L"line248x1.png", 248, 1, 0xFFD9DEE4);
    WriteDeleteStrip();
    WriteHeadStrip();
    WriteEditStrip();
    WriteArrowStrip();
    WriteIcon(L"up.png", 0xFFE53935);
    WriteIcon(L"down.png", 0xFF2E9E4F);
    WriteIcon(L"flat.png", 0xFFF2C94C);
    // Three 8 x 6 frames, each with a delay of 3 in the GIF's hundredths of a second, which gives
    // the 30 ms frames the spinner test expects.
    WritePackageFile(L"spinner.gif", MakeGif(8, 6, { { 0, 0, 8, 6, 0, 3, false }, { 0, 0, 8, 6, 1, 3, false },
        { 0, 0, 8, 6, 2, 3, false } }));
    new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
    DuiSystem::SetDialogBuilder(&g_builder);
}

void StopFramework()
{
    // The builder is cleared before the framework stops, so no dialog is built through g_builder
    // after that point.
    DuiSystem::SetDialogBuilder(nullptr);
    DialogTestKit::StopFramework();
}

SkinDialog* OpenDialog(const wchar_t* pszXml)
{
    // Returns null if the dialog cannot be created from the XML; the fixture's ASSERT catches
    // that.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(pszXml, nullptr, L"combo", FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    pDialog->ShowWindow(SW_SHOW);
    // A failure to come to the front is reported but does not stop the caller, which still gets
    // the dialog.
    EXPECT_TRUE(DialogTestKit::BringToFront(pDialog->GetSafeHwnd())) << "the dialog did not come to the front";
    return static_cast<SkinDialog*>(pDialog);
}

void DestroyDialog(CDlgBase* pDialog)
{
    DialogTestKit::RemoveDialog(pDialog);
}

CString PackageFile(const wchar_t* pszName)
{
    return CString(L"dlgtest_pkg\\") + pszName;
}

// GIF files

size_t GifImageBlockSize(const GifFrameSpec& frame)
{
    // 10 bytes of image descriptor (the 0x2C separator, four 16-bit words and a flags byte) plus
    // the frame's encoded data.
    return 10 + SolidImageData(frame.nWidth * frame.nHeight, frame.nColour).size();
}

std::vector<unsigned char> MakeGif(int nWidth, int nHeight, const std::vector<GifFrameSpec>& frames)
{
    std::vector<unsigned char> out { 'G', 'I', 'F', '8', '9', 'a' };
    PutWord(out, nWidth);
    PutWord(out, nHeight);
    // Global colour table flag with a size field of 1, which gives 2^(1+1) = 4 entries of three
    // bytes each, the 12 bytes written below; then a background index of 0 and an aspect byte of
    // 0.
    out.push_back(0x81);   // a global table of four colours
    out.push_back(0);
    out.push_back(0);
    const unsigned char table[12] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };
    out.insert(out.end(), table, table + 12);
    for (const GifFrameSpec& frame : frames) {
        // A negative delay leaves out the graphic control block for that frame.
        if (frame.nDelay >= 0) {
            // Graphic control extension: a 4-byte block with the flags byte 0, then the delay
            // word, a transparent index of 0 and the block terminator.
            out.insert(out.end(), { 0x21, 0xF9, 0x04, 0x00 });
            PutWord(out, frame.nDelay);
            out.insert(out.end(), { 0x00, 0x00 });
        }
        if (frame.bComment)
            out.insert(out.end(), { 0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00 });
        out.push_back(0x2C);
        PutWord(out, frame.nLeft);
        PutWord(out, frame.nTop);
        PutWord(out, frame.nWidth);
        PutWord(out, frame.nHeight);
        // Flags 0: no local colour table and no interlace, so the frame uses the global table.
        out.push_back(0x00);
        const std::vector<unsigned char> data = SolidImageData(frame.nWidth * frame.nHeight, frame.nColour);
        out.insert(out.end(), data.begin(), data.end());
    }
    // 0x3B is the GIF trailer that ends the file.
    out.push_back(0x3B);
    return out;
}

void WritePackageFile(const wchar_t* pszName, const std::vector<unsigned char>& bytes)
{
    // The bytes are copied into a std::string unchanged, so any zero bytes in the GIF are kept.
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + pszName, std::string(bytes.begin(), bytes.end()));
}
}
