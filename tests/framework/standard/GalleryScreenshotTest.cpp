/*
 * Draws a skin of rounded pictures with GDI+, builds one dialog holding every drawing control from
 * XML, paints it and saves the result as a PNG screenshot. WriteGallerySkin must run before the
 * dialog is created, because the XML refers to its pictures by path in the package folder. The
 * dialog is painted twice. The first paint lets the controls learn where they drew. The second
 * comes after the hide button is put under the mouse, onto the canvas that is saved. The test also
 * checks the image string's cell size and that the long note needs its scroll bar.
 */
#include "StandardTestKit.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "framework/controls/CDuiImageString.h"
#include "framework/controls/CDuiText.h"
#include "framework/controls/CHideButton.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include <functional>

using namespace PanelTestKit;
using DialogTestKit::Canvas;

namespace {

// One face serves both the drawn digits and every text control in the XML.
const wchar_t kFace[] = L"WenQuanYi Micro Hei";

// A picture of the gallery's skin, drawn by the test.
void WriteDrawnPng(const std::wstring& strName, int nWidth, int nHeight,
    const std::function<void(Gdiplus::Graphics&)>& fnDraw)
{
    // An ASSERT inside this void helper ends only the helper, not the calling test, which goes on
    // to the next picture.
    ASSERT_TRUE(TestImages::WriteDrawnPng(DialogTestKit::PackageFolder() + strName, nWidth, nHeight,
        [&fnDraw](Gdiplus::Graphics& graphics) {
            // Anti-aliasing is set once here for every picture, so rounded edges and glyph
            // outlines come out smooth.
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
            fnDraw(graphics);
        }))
        << "GDI+ did not write the picture";
}

void FillRound(Gdiplus::Graphics& graphics, Gdiplus::ARGB argb, float x, float y, float w, float h, float r)
{
    // Builds a rounded rectangle from four quarter arcs of radius r, clockwise from the top-left
    // corner; CloseFigure adds the straight edges between them. w and h must each be at least 2r,
    // or the corner arcs overlap.
    Gdiplus::GraphicsPath path;
    path.AddArc(x, y, 2 * r, 2 * r, 180, 90);
    path.AddArc(x + w - 2 * r, y, 2 * r, 2 * r, 270, 90);
    path.AddArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, 90);
    path.AddArc(x, y + h - 2 * r, 2 * r, 2 * r, 90, 90);
    path.CloseFigure();
    Gdiplus::SolidBrush brush { Gdiplus::Color(argb) };
    graphics.FillPath(&brush, &path);
}

void WriteGallerySkin()
{
    // Scroll bar: 4 x 3 cells of 8: track, thumb normal, hover, dragging; rounded caps.
    const Gdiplus::ARGB scroll[] = { 0xFFEEF1F4, 0xFFC1C8CF, 0xFFA3AEB2, 0xFF8796A0 };
    // Each pill is 6 wide and starts at 8i + 1, leaving a 1-pixel margin on each side of its
    // 8-pixel cell; radius 3 makes its ends fully round.
    WriteDrawnPng(L"gallery_scroll.png", 32, 24, [&scroll](Gdiplus::Graphics& g) {
        for (int i = 0; i < 4; ++i)
            FillRound(g, scroll[i], 8.0f * i + 1, 0, 6, 24, 3);
    });
    // Slider: track, filled part, and four thumb cells (white disc, accent ring).
    WriteDrawnPng(L"gallery_track.png", 24, 6, [](Gdiplus::Graphics& g) { FillRound(g, 0xFFD9DEE4, 0, 0, 24, 6, 3); });
    WriteDrawnPng(L"gallery_fill.png", 24, 6, [](Gdiplus::Graphics& g) { FillRound(g, 0xFF0C8BCF, 0, 0, 24, 6, 3); });
    // Four 16-pixel cells. In each, a 15-pixel ring at 0.5 and a 9-pixel white disc at 3.5 share
    // the centre 8, which leaves a 3-pixel coloured ring.
    WriteDrawnPng(L"gallery_thumb.png", 64, 16, [](Gdiplus::Graphics& g) {
        const Gdiplus::ARGB rings[] = { 0xFF0C8BCF, 0xFF3AA3DB, 0xFF0A76B0, 0xFF9AA5B1 };
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush ring { Gdiplus::Color(rings[i]) };
            Gdiplus::SolidBrush disc { Gdiplus::Color(0xFFFFFFFF) };
            g.FillEllipse(&ring, 16.0f * i + 0.5f, 0.5f, 15.0f, 15.0f);
            g.FillEllipse(&disc, 16.0f * i + 3.5f, 3.5f, 9.0f, 9.0f);
        }
    });
    // Progress: 18 high, rounded ends kept by a head length of 6.
    WriteDrawnPng(L"gallery_pback.png", 24, 18, [](Gdiplus::Graphics& g) { FillRound(g, 0xFFE4E7EB, 0, 0, 24, 18, 6); });
    // This has the same 18-high shape as the back picture, so the fill's rounded ends line up with
    // the track's.
    WriteDrawnPng(L"gallery_pfore.png", 24, 18, [](Gdiplus::Graphics& g) { FillRound(g, 0xFF0C8BCF, 0, 0, 24, 18, 6); });
    // Price digits in the market's "up" red: "0" to "9", then ".".
    WriteDrawnPng(L"gallery_digits.png", 11 * 18, 30, [](Gdiplus::Graphics& g) {
        // As outlines: text drawn into a picture with an alpha channel would stay transparent.
        Gdiplus::FontFamily family(kFace);
        Gdiplus::SolidBrush brush { Gdiplus::Color(0xFFE53935) };
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        // Eleven cells, matching the 11 * 18 picture width and the mask the XML gives the image
        // string.
        const wchar_t cells[] = L"0123456789.";
        Gdiplus::GraphicsPath path;
        for (int i = 0; i < 11; ++i) {
            // Each glyph goes into its own 18-wide cell. The box is 60 high so the font's line
            // spacing cannot clip a glyph before the shift below.
            const Gdiplus::RectF rc(18.0f * i, 0.0f, 18.0f, 60.0f);
            path.AddString(&cells[i], 1, &family, Gdiplus::FontStyleBold, 28.0f, rc, &format);
        }
        // The digits' own height centred in the cell, whatever the font's line spacing.
        Gdiplus::RectF bounds;
        path.GetBounds(&bounds);
        Gdiplus::Matrix shift;
        // For example, bounds with Y 14 and height 20 give (30 - 20) / 2 - 14 = -9, which moves
        // the glyphs to span y 5 to 25.
        shift.Translate(0.0f, (30.0f - bounds.Height) / 2 - bounds.Y);
        path.Transform(&shift);
        g.FillPath(&brush, &path);
    });
}

std::wstring Note()
{
    // &#10; is an XML character reference, so the parser puts a real line break into the title
    // attribute; a literal newline there would be normalised to a space.
    return L"一、證券交易具有風險，投資人於開戶及交易前，應審慎評估自身財務狀況與風險承受能力。"
           L"過去之績效不代表未來之報酬，行情資訊僅供參考，投資人應自行判斷並承擔交易結果。&#10;"
           L"二、本系統提供之報價、新聞與分析內容，係由資訊來源提供，如有延遲、中斷或錯誤，"
           L"本公司不負任何賠償責任。&#10;"
           L"三、委託下單前請確認帳號、商品代碼、價格與數量，委託一經送出即依交易所規定處理。&#10;"
           L"四、網路傳輸可能因壅塞或中斷而延遲，請勿於同一時間重複送出相同委託。&#10;"
           L"五、請妥善保管帳號及密碼，切勿交付他人使用，以確保交易安全。&#10;"
           L"六、有價證券之價格可能因市場因素而劇烈波動，投資人可能損失部分或全部之投資本金。&#10;"
           L"七、投資人如對交易內容有疑義，請洽詢營業員或本公司客服專線。&#10;"
           L"八、本預告書無法揭露所有風險及影響市場行情之因素，投資人於交易前應充分瞭解相關法令及交易規則。&#10;"
           L"九、投資人同意本預告書後，視為已詳閱並瞭解上述內容，並願自負交易之盈虧。";
}

std::wstring GalleryXml()
{
    // f is appended to each text-bearing element so they all draw in kFace.
    const std::wstring f = std::wstring(L" fontname=\"") + kFace + L"\"";
    // The image string's mask lists the same eleven characters as the digits picture. The slider's
    // and progress bar's head-len values equal the corner radii of their pictures, 3 and 6. The
    // shade area sets only its two ramp ends, so it keeps the default direction.
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           L"<dlg width=\"660\" height=\"470\" crbk=\"F5F7FA\" wnd-drag=\"0\">"
           L" <body>"
           L"  <rect name=\"bar\" pos=\"0,0,-0,44\" color=\"FFFFFF\" frame-width=\"0\"/>"
           L"  <area name=\"bar.shade\" pos=\"0,44,-0,52\" color=\"1F2933\" begin-transparent=\"88\" end-transparent=\"100\"/>"
           L"  <rect name=\"bar.accent\" pos=\"0,0,4,44\" color=\"0C8BCF\" frame-width=\"0\"/>"
           L"  <text name=\"bar.title\" pos=\"20,0,400,44\" title=\"控制項一覽\" fontwidth=\"18\" valign=\"middle\""
           L"   crtext=\"1F2933\" single-line=\"1\"" + f + L"/>"
           // The note card.
           L"  <rect name=\"card\" pos=\"20,64,340,450\" color=\"FFFFFF\" crframe=\"D9DEE4\" frame-width=\"1\"/>"
           L"  <text name=\"card.title\" pos=\"36,76,320,100\" title=\"風險預告書\" fontwidth=\"16\" crtext=\"1F2933\""
           L"   single-line=\"1\" crback=\"FFFFFF\"" + f + L"/>"
           L"  <rect name=\"card.line\" pos=\"36,106,324,107\" color=\"D9DEE4\" frame-width=\"0\"/>"
           L"  <text name=\"note\" pos=\"36,116,326,398\" fontwidth=\"13\" crtext=\"1F2933\" crback=\"FFFFFF\""
           L"   img-scroll=\"dlgtest_pkg\\gallery_scroll.png\" scroll-width=\"6\" title=\"" + Note() + L"\"" + f + L"/>"
           L"  <rect name=\"card.line2\" pos=\"36,406,324,407\" color=\"D9DEE4\" frame-width=\"0\"/>"
           L"  <text name=\"note.hint\" pos=\"36,414,326,440\" title=\"請閱讀至最後再按下同意，才能繼續登入。\" mask=\"同意\""
           L"   crmark=\"C62828\" crtext=\"616E7C\" fontwidth=\"13\" valign=\"middle\" crback=\"FFFFFF\"" + f + L"/>"
           // The quote card, dark as the market views are.
           L"  <rect name=\"quote\" pos=\"360,64,640,156\" color=\"1E242B\" frame-width=\"0\"/>"
           L"  <text name=\"quote.name\" pos=\"376,74,630,96\" title=\"台積電  2330\" fontwidth=\"14\" crtext=\"D8DEE4\""
           L"   single-line=\"1\" crback=\"1E242B\"" + f + L"/>"
           L"  <imgstr name=\"quote.price\" pos=\"376,100,520,130\" image=\"dlgtest_pkg\\gallery_digits.png\""
           L"   mask=\"0123456789.\" title=\"1085.00\"/>"
           L"  <text name=\"quote.change\" pos=\"376,132,630,152\" title=\"▲ 15.00  (+1.40%)\" fontwidth=\"13\" crtext=\"E53935\""
           L"   single-line=\"1\" crback=\"1E242B\"" + f + L"/>"
           L"  <text name=\"quote.volume\" pos=\"528,104,630,128\" title=\"成交 28,416 張\" fontwidth=\"12\" crtext=\"A3AEB2\""
           L"   single-line=\"1\" align=\"right\" valign=\"middle\" crback=\"1E242B\"" + f + L"/>"
           // Buttons, link and the value controls.
           L"  <hidebtn name=\"watch\" pos=\"360,172,640,196\" text=\"自選股：2330 台積電\" title=\"移除\" crtip=\"1F2933\""
           L"   crtext=\"0C8BCF\" crhover=\"3AA3DB\" crpush=\"0A76B0\" fontwidth=\"14\"" + f + L"/>"
           L"  <linkbtn name=\"help\" pos=\"360,204,640,228\" title=\"開戶說明與常見問題\" href=\"https://www.example.com.tw/help\""
           L"   crtext=\"0C8BCF\" crhover=\"3AA3DB\" crpush=\"0A76B0\" fontwidth=\"14\"" + f + L"/>"
           L"  <text name=\"volume.label\" pos=\"360,244,420,264\" title=\"音量\" fontwidth=\"14\" crtext=\"616E7C\""
           L"   valign=\"middle\" single-line=\"1\"" + f + L"/>"
           L"  <slider name=\"volume\" pos=\"420,244,598,264\" img-back=\"dlgtest_pkg\\gallery_track.png\""
           L"   img-fore=\"dlgtest_pkg\\gallery_fill.png\" img-thumb=\"dlgtest_pkg\\gallery_thumb.png\" head-len=\"3\""
           L"   thumb-top=\"7\" slider-height=\"6\" thumb-height=\"16\" value=\"60\"/>"
           L"  <text name=\"volume.value\" pos=\"604,244,640,264\" title=\"60%\" fontwidth=\"13\" crtext=\"1F2933\""
           L"   valign=\"middle\" align=\"right\" single-line=\"1\"" + f + L"/>"
           L"  <text name=\"download.label\" pos=\"360,280,640,300\" title=\"更新中…  Zelo.ui\" fontwidth=\"14\""
           L"   crtext=\"616E7C\" valign=\"middle\" single-line=\"1\"" + f + L"/>"
           L"  <progress name=\"download\" pos=\"360,306,640,324\" img-back=\"dlgtest_pkg\\gallery_pback.png\""
           L"   img-fore=\"dlgtest_pkg\\gallery_pfore.png\" head-len=\"6\" value=\"42\" show-text=\"true\" crtext=\"1F2933\""
           L"   fontwidth=\"12\"" + f + L"/>"
           L"  <rect name=\"drop\" pos=\"360,344,640,450\" color=\"FFFFFF\" crframe=\"A3AEB2\" dashstyle=\"dash\" frame-width=\"1\"/>"
           L"  <text name=\"drop.text\" pos=\"372,356,628,438\" title=\"將意見回饋檔案拖曳至此處\" mask=\"意見回饋\""
           L"   crmark=\"0C8BCF\" crtext=\"616E7C\" fontwidth=\"14\" crback=\"FFFFFF\"" + f + L"/>"
           L" </body>"
           L"</dlg>";
}

// Alias so this test is reported under Gallery while sharing the StandardControlsTest set-up.
typedef StandardTestKit::StandardControlsTest Gallery;

TEST_F(Gallery, EveryDrawingControlInOneDialogIsWrittenToAPng)
{
    WriteGallerySkin();
    RecordingHandler* pHandler = nullptr;
    CDlgBase* pDialog = CreateDialogFromXml(GalleryXml().c_str(), &pHandler);
    ASSERT_NE(pDialog, nullptr);
    // Show the hide button as under the mouse, its title hovered.
    auto* pWatch = dynamic_cast<CHideButton*>(pDialog->GetControl(CString(L"watch")));
    ASSERT_NE(pWatch, nullptr);
    auto* pNote = dynamic_cast<CDuiText*>(pDialog->GetControl(CString(L"note")));
    ASSERT_NE(pNote, nullptr);
    auto* pPrice = dynamic_cast<CDuiImageString*>(pDialog->GetControl(CString(L"quote.price")));
    ASSERT_NE(pPrice, nullptr);
    // The 198-by-30 strip split by an eleven-character mask gives cells of 18 by 30.
    EXPECT_EQ(pPrice->GetCellSize(), CSize(18, 30)) << "the digit strip is cut by its mask";
    EXPECT_EQ(pPrice->GetTitle(), CString(L"1085.00"));
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    {
        // The first paint goes onto a throwaway canvas so the hide button learns its title rect,
        // which the mouse move below needs. Magenta shows any pixel the dialog leaves unpainted.
        Canvas first(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        pDialog->PaintUpdateRect(*CDC::FromHandle(first.GetDC()), rcClient);
    }
    // Moving to the title's centre puts the button into its hover look before the paint that is
    // kept.
    pWatch->OnMouseMove(0, pWatch->GetTitleRect().CenterPoint());
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    EXPECT_TRUE(pNote->GetScrollBar()->GetVisible()) << "the note is longer than its card";

    // The old file is deleted first, so Exists can pass only if this run saved the screenshot.
    const std::wstring strPath = TestFiles::ScreensFolder() + L"\\drawing_controls.png";
    ::DeleteFileW(strPath.c_str());
    // SaveScreenshot is given only the file name, and Exists then checks for it in the screens
    // folder.
    canvas.SaveScreenshot(L"drawing_controls.png");
    EXPECT_TRUE(TestFiles::Exists(strPath));
    DestroyDialog(pDialog);
}

} // namespace
