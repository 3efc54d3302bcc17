// The windows the modules give "myview" controls: children of the given parent that live
// until the control that took them destroys them, the count of windows outside the main
// one, and how a view looks.
#include "ModuleTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiNativeWnd.h"
#include "platform/CWnd.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ModuleTestKit;

namespace {

// Each test runs between a framework start and stop, so the controls made and the messages pumped
// below always have a running framework.
class ModuleViewTest : public ::testing::Test
{
protected:
    void SetUp() override { DialogTestKit::StartFramework(); }
    void TearDown() override { DialogTestKit::StopFramework(); }
};

// The shell's side of a view: a native-window control that owns what it is given.
std::unique_ptr<CDuiNativeWnd> TakeOver(HWND hWndParent, CWnd* pView)
{
    // The control is made for the parent window with nullptr as its second argument, then given
    // the view; the returned pointer is the only owner of the control.
    std::unique_ptr<CDuiNativeWnd> control(new CDuiNativeWnd(hWndParent, nullptr));
    control->SetNativeWnd(pView);
    return control;
}

} // namespace

// The cases include an unknown type name and a null type and parameter, and the test still expects
// a view from every one of them.
TEST_F(ModuleViewTest, AViewIsAChildOfItsParentThatLivesUntilTheControlDestroysIt)
{
    Module quote(L"ZeloQuote.dll");
    Module trade(L"Harbex.dll");
    const struct { const Module& module; const char* pszExport; const wchar_t* pszType; const wchar_t* pszParam; } cases[] = {
        { quote, QuoteExport::GetView, L"報價列表", L"2330" },
        { quote, QuoteExport::GetView, L"no.such.view", L"" },
        { quote, QuoteExport::GetView, nullptr, nullptr },
        { trade, TradeExport::GetView, L"下單", L"buy" },
        { trade, TradeExport::GetView, L"unknown", nullptr },
    };
    for (const auto& c : cases) {
        // A null type is shown as "(null)" because a std::wstring cannot be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.pszExport) + " " + testing::PrintToString(std::wstring(c.pszType ? c.pszType : L"(null)")));
        // Get answers null when the DLL lacks the export, and the assertion below reports that for
        // the case at hand.
        auto getView = c.module.Get<ZeloDlg::GetView>(c.pszExport);
        ASSERT_TRUE(getView);
        // Each case gets a fresh parent; it outlives the control, which is reset before the
        // iteration ends.
        TargetWindow parent;
        CWnd* pView = getView(parent.Wnd(), c.pszType, c.pszParam);
        ASSERT_TRUE(pView);
        // The handle is kept because after control.reset() the CWnd is deleted, and only IsWindow
        // on the saved handle can show that the window is gone.
        const HWND hView = pView->GetSafeHwnd();
        EXPECT_EQ(::GetParent(hView), parent.Handle());
        EXPECT_TRUE(::GetWindowLongW(hView, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(CWnd::FromHandlePermanent(hView), pView) << "the object handed over must own its window";

        auto control = TakeOver(parent.Handle(), pView);
        EXPECT_EQ(control->GetNativeWnd(), pView);
        control->SetControlWndVisible(TRUE);
        // Pumping lets any messages the module posted to the view run while the control holds it.
        DialogTestKit::Pump(200);
        EXPECT_TRUE(::IsWindow(hView)) << "the module must not take its view back";
        control.reset();   // destroys the window and deletes the object: the module must not do either again
        EXPECT_FALSE(::IsWindow(hView));
        // Lets messages left over from the destroyed view drain before the next case builds its
        // parent.
        DialogTestKit::Pump(100);
    }
}

TEST_F(ModuleViewTest, NoParentGivesNoView)
{
    Module quote(L"ZeloQuote.dll");
    Module trade(L"Harbex.dll");
    // With a null parent both modules must answer a null view, whatever the type asked for.
    EXPECT_EQ(quote.Get<ZeloDlg::GetView>(QuoteExport::GetView)(nullptr, L"報價列表", L""), nullptr);
    EXPECT_EQ(trade.Get<Harbex::GetView>(TradeExport::GetView)(nullptr, L"下單", L""), nullptr);
}

TEST_F(ModuleViewTest, OutsideWindowsReachTheLimitAtEightAndFreeItWhenClosed)
{
    Module quote(L"ZeloQuote.dll");
    auto getView = quote.Get<ZeloDlg::GetView>(QuoteExport::GetView);
    auto setMain = quote.Get<ZeloDlg::SetAppMainWnd>(QuoteExport::SetAppMainWnd);
    auto isMax = quote.Get<ZeloDlg::IsMaxGroupNumber>(QuoteExport::IsMaxGroupNumber);
    ASSERT_TRUE(getView && setMain && isMax);

    std::vector<std::unique_ptr<CDuiNativeWnd>> controls;   // go before the windows
    TargetWindow main;
    // The module learns the main window before the three views below are made, so they are views
    // of the main window and not of an outside one.
    setMain(main.Wnd());
    for (int i = 0; i < 3; ++i)
        controls.push_back(TakeOver(main.Handle(), getView(main.Wnd(), L"報價列表", L"")));

    std::vector<std::unique_ptr<TargetWindow>> outside;
    // Each call opens one top-level window of 200 by 120 and puts nViews views in it, each owned
    // by a control kept in controls.
    auto openOutside = [&](int nViews) {
        outside.emplace_back(new TargetWindow(200, 120));
        for (int i = 0; i < nViews; ++i)
            controls.push_back(TakeOver(outside.back()->Handle(), getView(outside.back()->Wnd(), L"即時走勢", L"")));
    };
    openOutside(2);   // one window with two views counts once
    for (int i = 0; i < 6; ++i)
        openOutside(1);
    // At this point there are seven outside windows holding eight views, so a false here also
    // shows that windows are counted, not views.
    EXPECT_FALSE(isMax(2)) << "seven outside windows are below the limit; the main window's views never count";
    openOutside(1);
    EXPECT_TRUE(isMax(2)) << "eight outside windows reach the limit";
    EXPECT_FALSE(isMax(1)) << "only the outside-window group has a limit";
    // Destroying the eighth window also destroys its child view window; its control stays in
    // controls until the clear below.
    outside.back()->Destroy();
    EXPECT_FALSE(isMax(2)) << "a closed window frees its place";
    // The controls go while main and the outside windows still exist; the later destructors then
    // only free the windows.
    controls.clear();
}

TEST_F(ModuleViewTest, AViewShowsItsTypeAndParameterOnTheDarkPanel)
{
    Module quote(L"ZeloQuote.dll");
    auto getView = quote.Get<ZeloDlg::GetView>(QuoteExport::GetView);
    ASSERT_TRUE(getView);
    const int nWidth = 480, nHeight = 300;
    TargetWindow dialog(nWidth, nHeight);
    ::SetWindowPos(dialog.Handle(), HWND_TOPMOST, 40, 40, nWidth, nHeight, SWP_SHOWWINDOW);
    auto control = TakeOver(dialog.Handle(), getView(dialog.Wnd(), L"報價列表", L"2330 台積電"));
    ASSERT_TRUE(control->GetNativeWnd());
    const HWND hView = control->GetNativeHWnd();
    ::MoveWindow(hView, 8, 8, nWidth - 16, nHeight - 16, TRUE);
    ::ShowWindow(hView, SW_SHOW);
    ::UpdateWindow(dialog.Handle());
    // Gives the view time to paint before the capture.
    DialogTestKit::Pump(400);

    const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::CaptureWindow(dialog.Handle());
    const DialogTestKit::Canvas& canvas = *pCanvas;
    canvas.SaveScreenshot(L"module_view.png");

    // The point (240,260) lies inside the view and well below the text box, so it samples the bare
    // panel.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(nWidth / 2, nHeight - 40), RGB(0x1E, 0x24, 0x2B)))
        << "panel: " << DialogTestKit::Describe(canvas.Pixel(nWidth / 2, nHeight - 40));
    // Row 9 is the view's second row, just under its top edge at 8, where the accent line is
    // expected.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(nWidth / 2, 9), RGB(0x0C, 0x8B, 0xCF)))
        << "accent line: " << DialogTestKit::Describe(canvas.Pixel(nWidth / 2, 9));
    // Counts the pixels of a 176 by 24 box near the view's top left that do not match the panel
    // colour; more than 20 of them means text was drawn there.
    int nTextPixels = 0;
    for (int y = 24; y < 48; ++y)
        for (int x = 24; x < 200; ++x)
            if (!DialogTestKit::Near(canvas.Pixel(x, y), RGB(0x1E, 0x24, 0x2B), 24))
                ++nTextPixels;
    EXPECT_GT(nTextPixels, 20) << "the type's text is not drawn";
}
