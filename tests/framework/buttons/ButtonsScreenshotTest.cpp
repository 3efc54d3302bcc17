#include "ButtonsTestPackage.h"
#include "TestFiles.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/controls/CImageButton.h"
#include "framework/controls/CTextButton.h"
#include <memory>

namespace {

const int kSheetWidth = 900;
const int kSheetHeight = 560;
const COLORREF kSheetColor = RGB(236, 240, 245);
const WCHAR kCjkFace[] = L"WenQuanYi Micro Hei";

// A control whose whole memory strip can be copied out: every look it drew at once.
template <class T>
class StripOf : public T
{
public:
    using T::T;
    void CopyStrip(CDC& dc, int x, int y)
    {
        dc.BitBlt(x, y, this->m_sizeMemDC.cx, this->m_sizeMemDC.cy, &this->m_memDC, 0, 0, SRCCOPY);
    }
};

// Places a control at (x, y) with the size, draws it over the sheet and copies its strip
// there, so that the row shows every frame side by side.
template <class T>
void DrawStripRow(MemoryTarget& sheet, T& control, int x, int y, int nWidth, int nHeight)
{
    control.SetRect(CRect(x, y, x + nWidth, y + nHeight));
    control.SetUpdate(FALSE);
    control.Draw(sheet.DC(), CRect(0, 0, sheet.Width(), sheet.Height()));
    control.CopyStrip(sheet.DC(), x, y);
}

void SetFont(CControlBaseFont& control)
{
    control.SetAttribute(L"fontname", kCjkFace, TRUE);
}

} // namespace

typedef ButtonsTest ButtonsScreenshot;

TEST_F(ButtonsScreenshot, EveryControlInEveryStateIsWrittenToAPng)
{
    MemoryTarget sheet(kSheetWidth, kSheetHeight);
    sheet.Fill(kSheetColor);
    TestParent parent;
    int y = 8;

    // Push button: normal, hover, down, disabled, with icon and title; then with focus.
    for (int nFocus = 0; nFocus < 2; ++nFocus) {
        StripOf<CDuiButton> button(nullptr, &parent);
        SetFont(button);
        button.SetAttribute(L"image", Picture(L"btn4.png"), TRUE);
        button.SetAttribute(L"img-btn", Picture(L"icon.png"), TRUE);
        button.SetAttribute(L"title", L"\x78ba\x5b9a", TRUE);
        button.SetAttribute(L"crtext", L"FFFFFF", TRUE);
        if (nFocus)
            button.OnFocus(TRUE);
        DrawStripRow(sheet, button, 8 + nFocus * 340, y, 80, 44);
    }
    y += 52;

    // Image button: four states and ten fade steps.
    {
        StripOf<CImageButton> button(nullptr, &parent);
        SetFont(button);
        button.SetAttribute(L"image", Picture(L"btn4.png"), TRUE);
        button.SetAttribute(L"title", L"\x884c\x60c5", TRUE);
        DrawStripRow(sheet, button, 8, y, 60, 30);
    }
    y += 38;

    // Text button: normal, hover, pressed, disabled; plain and with the left bar.
    for (int nBar = 0; nBar < 2; ++nBar) {
        StripOf<CTextButton> button(nullptr, &parent);
        SetFont(button);
        button.SetAttribute(L"title", L"\x4f7f\x7528\x8aaa\x660e", TRUE);
        button.SetAttribute(L"valign", L"middle", TRUE);
        if (nBar) {
            button.SetAttribute(L"text_type", L"1", TRUE);
            button.SetAttribute(L"text_crline", L"255,128,0", TRUE);
        }
        DrawStripRow(sheet, button, 8 + nBar * 440, y, 100, 26);
    }
    y += 34;

    // Check box and radio button: six looks each, then with the focus mark.
    for (int nFocus = 0; nFocus < 2; ++nFocus) {
        StripOf<CDuiCheckButton> box(nullptr, &parent);
        SetFont(box);
        box.SetAttribute(L"image", Picture(L"box6.png"), TRUE);
        box.SetAttribute(L"title", L"\x8a18\x4f4f\x5e33\x865f", TRUE);
        if (nFocus)
            box.OnFocus(TRUE);
        DrawStripRow(sheet, box, 8, y, 110, 24);
        y += 30;

        StripOf<CDuiRadioButton> radio(nullptr, &parent);
        SetFont(radio);
        radio.SetAttribute(L"image", Picture(L"radio6.png"), TRUE);
        radio.SetAttribute(L"title", L"\x81ea\x52d5\x767b\x5165", TRUE);
        if (nFocus)
            radio.OnFocus(TRUE);
        DrawStripRow(sheet, radio, 8, y, 110, 24);
        y += 30;
    }

    // Edits: normal with text, hover, focused, disabled; placeholder, password, side
    // images, centred number.
    struct EditLook
    {
        std::vector<std::pair<LPCTSTR, LPCTSTR>> attributes;
        int nState;     // 0 normal, 1 hover, 2 focused, 3 disabled
    };
    const EditLook looks[] = {
        { { { L"title", L"\x81fa\x5317\x5e02" } }, 0 },
        { { { L"title", L"\x9ad8\x96c4\x5e02" } }, 1 },
        { { { L"title", L"\x53f0\x4e2d\x5e02" } }, 2 },
        { { { L"title", L"\x505c\x7528" } }, 3 },
        { { { L"tip", L"\x8acb\x8f38\x5165\x5e33\x865f" }, { L"crtip", L"160,160,160" } }, 0 },
        { { { L"title", L"s3cret" }, { L"password", L"1" } }, 0 },
        { { { L"title", L"2330" }, { L"left-image", L"btntest_pkg\\left.png" },
              { L"small-image", L"btntest_pkg\\side4.png" }, { L"crback", L"255,250,220" } }, 1 },
        { { { L"title", L"123.45" }, { L"editalign", L"right" }, { L"crtext", L"0,0,200" } }, 0 },
    };
    int nIndex = 0;
    for (const EditLook& look : looks) {
        const int x = 8 + (nIndex % 4) * 215;
        const int yEdit = y + (nIndex / 4) * 40;
        auto pEdit = std::make_unique<CDuiEdit>(nullptr, &parent);
        SetFont(*pEdit);
        pEdit->SetAttribute(L"image", Picture(L"edit4.png"), TRUE);
        for (const auto& attribute : look.attributes)
            pEdit->SetAttribute(attribute.first, attribute.second, TRUE);
        pEdit->SetRect(CRect(x, yEdit, x + 205, yEdit + 32));
        if (look.nState == 1)
            pEdit->OnMouseMove(0, CPoint(x + 100, yEdit + 16));
        else if (look.nState == 2)
            pEdit->OnFocus(TRUE);
        else if (look.nState == 3)
            pEdit->SetDisable(TRUE);
        pEdit->Draw(sheet.DC(), CRect(0, 0, kSheetWidth, kSheetHeight));
        ++nIndex;
    }
    y += 84;
    ASSERT_LE(y, kSheetHeight);

    const std::wstring strPath = TestFiles::ScreensFolder() + L"\\buttons.png";
    ::DeleteFileW(strPath.c_str());
    ASSERT_TRUE(sheet.SaveScreenshot(L"buttons.png"));
    EXPECT_TRUE(TestFiles::Exists(strPath));
}
