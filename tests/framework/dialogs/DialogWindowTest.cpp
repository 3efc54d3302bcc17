/*
 * Builds one translucent, resizable sample dialog from XML for the whole suite and checks what it
 * is made of, how it hit-tests and resizes, its layered attributes and the pixels it paints. Later
 * tests use fresh CDlgBase objects that never become windows, to check attribute results and
 * background fading, and a modal dialog whose handler refuses OK. The suite setup starts the
 * framework before any dialog is made, and the teardown stops it after clearing the shared
 * pointer. The shared dialog is not rebuilt between tests, so each test sees what earlier ones
 * left.
 */
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/controls/CDuiPicture.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>

using namespace DialogTestKit;

namespace {

// The sample dialog: a background picture smaller than the window (so it fades into its
// average colour), a nine-grid frame, a caption and pictures in each show mode. It is
// resizable and translucent, and the caller's values override its XML.
const wchar_t kSampleXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg title=\"From XML\" width=\"400\" height=\"300\" bkimg=\"skin:IDB_BACK\" frame=\"skin:IDB_FRAME\""
    L" framesize=\"3\" resize=\"1\" translucent=\"200\" crtransparent=\"FF00FF\" appwin=\"0\">"
    L" <base>"
    L"  <img name=\"win.caption\" pos=\"0,0,-0,30\" image=\"skin:IDB_TILE\" mode=\"tile\"/>"
    L"  <nosuchcontrol name=\"ghost\"/>"
    L" </base>"
    L" <body>"
    L"  <img name=\"pic.normal\" pos=\"20,50\" width=\"100\" height=\"50\" image=\"skin:IDB_RED\""
    L"   align=\"center\" valign=\"middle\"/>"
    L"  <img name=\"pic.tile\" pos=\"140,50\" width=\"100\" height=\"40\" image=\"skin:IDB_TILE\" mode=\"tile\"/>"
    L"  <img name=\"pic.frame\" pos=\"20,120,-20,-20\" image=\"skin:IDB_FRAME\" mode=\"frame\" framesize=\"3\"/>"
    L"  <img name=\"pic.hidden\" pos=\"260,50\" width=\"40\" height=\"40\" image=\"skin:IDB_RED\"/>"
    L" </body>"
    L"</dlg>";

// One sample dialog is built for all the tests; s_pDialog points to it between setup and teardown.
class DialogWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        // Values set between CreateDuiDialog and Create are held as pending and win over the XML
        // once the window exists: a width of 420 against the XML's 400, and the title.
        s_pDialog = DuiSystem::CreateDuiDialog(kSampleXml, nullptr, L"sample", TRUE, 102, TRUE);
        ASSERT_NE(s_pDialog, nullptr);
        s_pDialog->SetControlValue(CString(), L"width", L"420");
        s_pDialog->SetControlValue(CString(), L"title", L"Pending title");
        s_pDialog->SetControlValue(L"pic.hidden", L"show", L"0");
        // Create needs template 102, the one StartFramework registers.
        ASSERT_TRUE(s_pDialog->Create(102, nullptr));
        // Gives the new window time to be shown and laid out before any test reads it.
        Pump(300);
    }
    static void TearDownTestSuite()
    {
        s_pDialog = nullptr;
        StopFramework();
    }

    static CDlgBase* s_pDialog;
};

CDlgBase* DialogWindowTest::s_pDialog = nullptr;

} // namespace

TEST_F(DialogWindowTest, BuildsBaseAndBodyFromXmlWithPendingValuesWinning)
{
    CString strTitle;
    s_pDialog->GetWindowText(strTitle);
    EXPECT_EQ(strTitle, L"Pending title");
    EXPECT_EQ(s_pDialog->GetName(), L"sample");
    CRect rcWindow;
    s_pDialog->GetWindowRect(&rcWindow);
    EXPECT_EQ(rcWindow.Width(), 420) << "a pending width overrides the XML";
    EXPECT_EQ(rcWindow.Height(), 300);
    EXPECT_TRUE(s_pDialog->IsWindowVisible());
    EXPECT_EQ(s_pDialog->GetStyle() & WS_CAPTION, 0u);
    EXPECT_NE(s_pDialog->GetExStyle() & WS_EX_TOOLWINDOW, 0u) << "appwin 0 makes a tool window";

    // Worked: the 420 x 300 window has a 418 x 298 client, so the right offset of -20 gives 398
    // and the bottom offset of -20 gives 278.
    ASSERT_NE(s_pDialog->GetControl(L"pic.frame"), nullptr);
    EXPECT_EQ(s_pDialog->GetControl(L"pic.frame")->GetRect(), CRect(20, 120, 398, 278))
        << "four-item pos against the client area (the resizable window's client is inset by 1)";
    EXPECT_FALSE(s_pDialog->GetControl(L"pic.hidden")->GetVisible());
    EXPECT_EQ(s_pDialog->GetControl(L"win.caption"), nullptr) << "body look-ups do not see the base";
    EXPECT_NE(s_pDialog->GetBaseControl(L"win.caption"), nullptr);
    EXPECT_EQ(s_pDialog->GetBaseControl(L"ghost"), nullptr);

    // The base picture with id 903 spans the whole 418 x 298 client area and draws in frame mode.
    CControlBase* pFrame = s_pDialog->GetBaseControl(903u);
    ASSERT_NE(pFrame, nullptr) << "the frame picture";
    ASSERT_TRUE(pFrame->IsClass(L"img"));
    EXPECT_EQ(static_cast<CDuiPicture*>(pFrame)->GetShowMode(), CDuiPicture::MODE_FRAME);
    EXPECT_EQ(pFrame->GetRect(), CRect(0, 0, 418, 298));
    EXPECT_NE(s_pDialog->GetAnimationTimerID(), 0u);
    EXPECT_NE(s_pDialog->GetTooltipWnd(), nullptr);
}

TEST_F(DialogWindowTest, ResizableWindowHasBorderZonesAndNeverShrinksBelowItsSize)
{
    HWND hWnd = s_pDialog->GetSafeHwnd();
    CRect rcWindow;
    ::GetWindowRect(hWnd, &rcWindow);
    // The client area starts one pixel in, so window pixel (1, 1) is client (0, 0).
    const auto hitAt = [&](int x, int y) {
        return ::SendMessageW(hWnd, WM_NCHITTEST, 0, MAKELPARAM(rcWindow.left + x, rcWindow.top + y));
    };
    // hitAt turns window-relative offsets into the screen coordinates WM_NCHITTEST takes; client
    // (0, 0) still counts as the top-left resize zone, while the window's centre is client.
    EXPECT_EQ(hitAt(1, 1), HTTOPLEFT);
    EXPECT_EQ(hitAt(rcWindow.Width() - 1, rcWindow.Height() - 1), HTBOTTOMRIGHT);
    EXPECT_EQ(hitAt(rcWindow.Width() / 2, 2), HTTOP);
    EXPECT_EQ(hitAt(rcWindow.Width() / 2, rcWindow.Height() / 2), HTCLIENT);

    ::SetWindowPos(hWnd, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The attempt to shrink to 100 x 80 is refused, and the window keeps the 420 x 300 it was
    // built with.
    Pump(50);
    ::GetWindowRect(hWnd, &rcWindow);
    EXPECT_EQ(rcWindow.Width(), 420);
    EXPECT_EQ(rcWindow.Height(), 300);
}

TEST_F(DialogWindowTest, TranslucencyUsesTheAlphaBeforeTheColourKey)
{
    COLORREF crKey = 0;
    BYTE byAlpha = 0;
    DWORD dwFlags = 0;
    ASSERT_NE(s_pDialog->GetExStyle() & WS_EX_LAYERED, 0u);
    ASSERT_TRUE(::GetLayeredWindowAttributes(s_pDialog->GetSafeHwnd(), &crKey, &byAlpha, &dwFlags));
    // The alpha 200 comes from translucent; the flags hold LWA_ALPHA alone, so the XML's
    // crtransparent colour key is not applied.
    EXPECT_EQ(byAlpha, 200);
    EXPECT_EQ(dwFlags, static_cast<DWORD>(LWA_ALPHA));
}

TEST_F(DialogWindowTest, PaintsFadedBackgroundFrameAndPicturesAndWritesAScreenshot)
{
    CRect rcClient;
    s_pDialog->GetClientRect(&rcClient);
    // The canvas has the client's size and a magenta fill, so any pixel the dialog leaves
    // unpainted stands out.
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    // Paints the whole client area into the memory canvas, with no screen involved.
    s_pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);

    // Background: 500 x 300 picture, 350 green columns then blue; average RGB(0, 178, 76).
    EXPECT_EQ(s_pDialog->GetBackgroundImageSize(), CSize(500, 300));
    // Worked: 350 green columns out of 500 give 255 * 350 / 500 = 178.5 for green, and the 150
    // blue columns give 76.5 for blue; these become 178 and 76.
    EXPECT_EQ(s_pDialog->GetBkColor(), RGB(0, 178, 76));
    // Client coordinates: the red 40 x 20 image, centred in the 100 x 50 picture at (20, 50),
    // starts at (50, 65), so (21, 51) falls in the picture's empty part.
    const struct { int x, y; COLORREF cr; const char* pszWhat; } pixels[] = {
        { 10, 40, RGB(0, 255, 0), "background picture" },
        { 10, 110, RGB(0, 255, 0), "background picture between pictures" },
        { 21, 51, RGB(0, 255, 0), "normal picture's empty part shows the background" },
        { 50, 65, RGB(255, 0, 0), "centred red picture" },
        { 140, 50, RGB(0, 0, 0), "tile marker" },
        { 21, 130, RGB(0, 0, 255), "frame picture border" },
        { 100, 200, RGB(0, 255, 0), "frame picture's clear centre" },
        { 270, 60, RGB(0, 255, 0), "hidden picture is not drawn" },
        { 1, 150, RGB(0, 0, 255), "frame of the dialog" },
        { 1, 1, RGB(255, 0, 0), "caption over the frame" },
    };
    for (const auto& p : pixels) {
        const COLORREF cr = canvas.Pixel(p.x, p.y);
        EXPECT_TRUE(Near(cr, p.cr)) << p.pszWhat << " at (" << p.x << ", " << p.y << "): " << Describe(cr);
    }

    // The file is only for a person to look at; its result is not checked.
    canvas.SaveScreenshot(L"dialog.png");
}

TEST_F(DialogWindowTest, AttributesReportTheirResults)
{
    // The dialog is never created as a window, yet its attributes can still be set.
    CDlgBase dialog(102, nullptr);
    // The value 1 equals S_FALSE; an empty value, an unknown skin image or an unknown name each
    // give E_FAIL.
    const struct { const wchar_t* pszName; const wchar_t* pszValue; HRESULT hr; } cases[] = {
        { L"img-ecm", L"1", S_OK }, { L"resize", L"", E_FAIL }, { L"resize", L"0", 1 }, { L"title", L"x", 1 },
        { L"gravity", L"3", 1 }, { L"img-shadow", L"", E_FAIL }, { L"img-shadow", L"skin:NO_SUCH", E_FAIL },
        { L"img-shadow", L"skin:IDB_FRAME", 1 }, { L"no-such", L"1", E_FAIL }, { L"name", L"n", S_FALSE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog.SetAttribute(c.pszName, c.pszValue, TRUE), c.hr) << CW2A(c.pszName).m_psz;
}

TEST_F(DialogWindowTest, BackgroundFadesOnlyWhereTheWindowIsWiderThanThePicture)
{
    // Window and picture are square, so one number covers both axes. An 800 window over a 500
    // picture fades 100 pixels, and 98 and 97 in a 100 window sit on either side of where fading
    // starts.
    const struct { int nWindow, nPicture, nFade; } cases[] = {
        { 800, 500, 100 }, { 800, 50, 48 }, { 100, 98, 0 }, { 100, 97, 95 },
    };
    for (const auto& c : cases) {
        const std::wstring strName = L"fade" + std::to_wstring(c.nPicture) + L".png";
        // Each case writes its own file, named after the picture size, so no case loads another
        // case's image.
        WriteSolidPng(strName, c.nPicture, c.nPicture, 0xFF336699);
        CDlgBase dialog(102, nullptr);
        dialog.SetAttribute(L"width", std::to_wstring(c.nWindow).c_str(), TRUE);
        dialog.SetAttribute(L"height", std::to_wstring(c.nWindow).c_str(), TRUE);
        dialog.SetBackgroundImage(CString((L"dlgtest_pkg\\" + strName).c_str()));
        EXPECT_EQ(dialog.GetBackgroundFade(), CSize(c.nFade, c.nFade)) << c.nWindow << " / " << c.nPicture;
    }
}

TEST_F(DialogWindowTest, FadedEdgeBlendsThePictureIntoItsAverageColour)
{
    CDlgBase dialog(102, nullptr);
    dialog.SetAttribute(L"width", L"800", TRUE);
    dialog.SetAttribute(L"height", L"400", TRUE);
    dialog.SetBackgroundImage(CString(L"dlgtest_pkg\\back.png"));
    Canvas canvas(800, 400, RGB(255, 0, 255));
    dialog.PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 800, 400));
    const COLORREF crAverage = RGB(0, 178, 76);
    EXPECT_TRUE(Near(canvas.Pixel(100, 100), RGB(0, 255, 0))) << "unfaded part";
    EXPECT_TRUE(Near(canvas.Pixel(400, 100), RGB(0, 0, 255), 4)) << "fade starts opaque: " << Describe(canvas.Pixel(400, 100));
    // Worked: the 800 window is wider than the 500 picture, so columns 400 to 499 blend toward the
    // average; halfway, at 450, blue (0, 0, 255) and the average (0, 178, 76) meet at about (0,
    // 89, 165).
    EXPECT_TRUE(Near(canvas.Pixel(450, 100), RGB(0, 89, 165), 4)) << "half way: " << Describe(canvas.Pixel(450, 100));
    EXPECT_TRUE(Near(canvas.Pixel(499, 100), crAverage, 5)) << "fade ends in the average: " << Describe(canvas.Pixel(499, 100));
    // This pixel lies past the picture in both x and y, and only the average colour is painted
    // there.
    EXPECT_TRUE(Near(canvas.Pixel(700, 350), crAverage)) << "beyond the picture";
}

namespace {

// Asks its dialog to end with OK (which it refuses), then with Cancel, as soon as the
// dialog is built.
class EndingHandler : public CDuiHandler
{
public:
    // Both ends are posted at once, so DoModal's own loop handles the refused OK before the Cancel
    // arrives.
    void OnInit() override
    {
        HWND hWnd = static_cast<CDlgBase*>(GetDuiObject())->GetSafeHwnd();
        ::PostMessageW(hWnd, WM_USER + 5, 1, 0);
        ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    }
    // Counts each time the dialog asks whether it may end; refusing every time still lets Cancel
    // through.
    BOOL CanEndDialog() override
    {
        ++m_nAsked;
        return FALSE;
    }
    int m_nAsked { 0 };
};

} // namespace

TEST_F(DialogWindowTest, ModalDialogEndsWithTheCodeItIsAskedForUnlessItsHandlerRefusesOk)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"120\" height=\"80\" crbk=\"102030\"/>", nullptr, CString(), TRUE, 102, TRUE);
    ASSERT_NE(pDialog, nullptr);
    EndingHandler* pHandler = new EndingHandler;
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    // OK is refused after one question to the handler; the Cancel that follows ends DoModal with
    // IDCANCEL without asking, so m_nAsked stays at 1.
    EXPECT_EQ(pDialog->DoModal(), IDCANCEL);
    EXPECT_EQ(pHandler->m_nAsked, 1);
    // The dialog and then the handler are removed from DuiSystem's registries, so the framework
    // keeps neither.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
}
