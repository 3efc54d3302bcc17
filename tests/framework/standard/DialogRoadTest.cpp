/*
 * Drives one dialog, built from XML once per suite, with real mouse input through its window. It
 * checks how the scrolling note, slider, hide button, link and running progress bar respond.
 * SetUpTestSuite writes the two skin pictures the XML names before creating the dialog. Each test
 * then finds its control by name and reads the notifications the recording handler kept, which
 * SetUp empties first. The dialog lives across tests, so state one test leaves in a control is
 * what the next one starts from.
 */
#include "StandardTestKit.h"
#include "framework/controls/CDuiProgress.h"
#include "framework/controls/CDuiSlider.h"
#include "framework/controls/CDuiText.h"
#include "framework/controls/CHideButton.h"
#include "framework/controls/CLinkButton.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"

using namespace PanelTestKit;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

// The note's text: the risk sentence forty times.
std::wstring NoteText()
{
    // Forty copies make the text far taller than the note's 120-pixel-high control, so its scroll
    // bar appears.
    std::wstring strText;
    for (int i = 0; i < 40; ++i)
        strText += L"\x8b49\x5238\x4ea4\x6613\x6709\x98a8\x96aa\xff0c\x6295\x8cc7\x4eba\x61c9\x5be9\x614e\x8a55\x4f30\x3002";
    return strText;
}

class DrawingControlsInADialog : public StandardTestKit::StandardControlsTest
{
protected:
    static void SetUpTestSuite()
    {
        StandardControlsTest::SetUpTestSuite();
        // The thumb strip is 40 by 16, made of four 10-pixel cells; x / 10 maps x from 0 to 39
        // onto cells 0 to 3.
        DialogTestKit::WritePng(L"road_thumb.png", 40, 16, [](int x, int) {
            const Gdiplus::ARGB cells[] = { 0xFF0C8BCF, 0xFF3AA3DB, 0xFF0A76B0, 0xFF000000 };
            return cells[x / 10];
        });
        DialogTestKit::WriteSolidPng(L"road_fore.png", 20, 8, 0xFF0C8BCF);
        const std::wstring strXml =
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            L"<dlg width=\"420\" height=\"360\" crbk=\"F5F7FA\" wnd-drag=\"0\">"
            L" <body>"
            L"  <text name=\"note\" pos=\"20,20,240,140\" img-scroll=\"dlgtest_pkg\\scrollv.png\" crback=\"FFFFFF\""
            L"   title=\"" + NoteText() + L"\"/>"
            L"  <slider name=\"volume\" pos=\"20,160,220,176\" img-thumb=\"dlgtest_pkg\\road_thumb.png\"/>"
            L"  <hidebtn name=\"quote\" pos=\"20,190,260,214\" text=\"\x4ee3\x78bc 2330\" title=\"\x8aaa\x660e\"/>"
            L"  <linkbtn name=\"help\" pos=\"20,224,260,248\" title=\"\x958b\x6236\x8aaa\x660e\"/>"
            L"  <progress name=\"busy\" pos=\"20,260,220,270\" img-fore=\"dlgtest_pkg\\road_fore.png\" run=\"true\""
            L"   timer-count=\"1\"/>"
            L" </body>"
            L"</dlg>";
        // The pos values in the XML fix the points the tests use: the note spans y 20 to 140, and
        // the slider spans x 20 to 220.
        s_pDialog = CreateDialogFromXml(strXml.c_str(), &s_pHandler);
    }

    static void TearDownTestSuite()
    {
        // The dialog is null if creation failed; SetUp then fails each test through its assert.
        if (s_pDialog)
            DestroyDialog(s_pDialog);
        s_pDialog = nullptr;
        StandardControlsTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_NE(s_pDialog, nullptr);
        // Clearing here means From sees only the notifications the current test's input produced.
        s_pHandler->m_records.clear();
    }

    template <class T>
    static T* Find(const wchar_t* lpszName)
    {
        // dynamic_cast gives nullptr when no control has that name or the control is of another
        // type, which the tests assert against.
        return dynamic_cast<T*>(s_pDialog->GetControl(CString(lpszName)));
    }

    static std::vector<Record> From(const wchar_t* lpszName)
    {
        std::vector<Record> found;
        for (const Record& record : s_pHandler->m_records) {
            // Mouse-move notifications are dropped so tests can compare exact sequences of down,
            // click and position records.
            if (record.strName == lpszName && record.uMsg != DuiKit::kNotifyMouseMove)
                found.push_back(record);
        }
        return found;
    }

    static CDlgBase* s_pDialog;
    static RecordingHandler* s_pHandler;
};

CDlgBase* DrawingControlsInADialog::s_pDialog = nullptr;
RecordingHandler* DrawingControlsInADialog::s_pHandler = nullptr;

// The agreement note's road: the wheel and the thumb take the note to its end, where the
// bar's position equals its range; the bar's moves reach the handler from the note.
TEST_F(DrawingControlsInADialog, NoteScrollsToItsEndByWheelAndThumb)
{
    HWND hWnd = s_pDialog->GetSafeHwnd();
    CDuiText* pNote = Find<CDuiText>(L"note");
    ASSERT_NE(pNote, nullptr);
    CDuiScrollVertical* pBar = pNote->GetScrollBar();
    ASSERT_TRUE(pBar->GetVisible()) << "the note is taller than its control";
    // nRange is the bar's maximum position, which the thumb drag must reach.
    const int nRange = pBar->GetScrollMaxRange();
    ASSERT_GT(nRange, 120);

    // The pointer goes over the note first so the wheel reaches it.
    DialogTestKit::MoveTo(hWnd, CPoint(100, 80));
    // A negative delta scrolls down; the test expects 40 per notch, and the opposite notch goes
    // back to 0.
    DialogTestKit::Wheel(-WHEEL_DELTA);
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 40) << "one notch down is one row";
    DialogTestKit::Wheel(WHEEL_DELTA);
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 0);

    // The thumb from the top of the track to below its end.
    const CRect rcThumb = pBar->GetThumbRect();
    // y 139 is the last row inside the note and below the end of the track, so the thumb stops at
    // the end.
    Drag(hWnd, rcThumb.CenterPoint(), CPoint(rcThumb.CenterPoint().x, 139));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), nRange) << "dragged to the end";
    // At the end, the text is offset by its height minus the 120 visible pixels.
    EXPECT_EQ(pNote->GetScrollOffset(), pNote->GetTextHeight() - 120);
    const std::vector<Record> moves = From(L"note");
    ASSERT_FALSE(moves.empty());
    // The last non-move record from the note is a position report, and its wParam is the final
    // position.
    EXPECT_EQ(moves.back().uMsg, DuiKit::kNotifyPosition);
    EXPECT_EQ(moves.back().wParam, static_cast<WPARAM>(nRange));

    // Dragging back to y 10, above the track, returns the note to 0 and leaves the shared dialog
    // scrolled to the top.
    Drag(hWnd, pBar->GetThumbRect().CenterPoint(), CPoint(rcThumb.CenterPoint().x, 10));
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 0);
}

TEST_F(DrawingControlsInADialog, SliderFollowsAPressAndReportsTheValue)
{
    HWND hWnd = s_pDialog->GetSafeHwnd();
    CDuiSlider* pSlider = Find<CDuiSlider>(L"volume");
    ASSERT_NE(pSlider, nullptr);
    // x 70 is 50 pixels into the 200-wide slider, a quarter of its length, so the value is 25.
    DialogTestKit::Click(hWnd, CPoint(20 + 50, 168));
    EXPECT_EQ(pSlider->GetValue(), 25);
    // x 400 is past the slider's right end, so the value is clamped at 100.
    Drag(hWnd, pSlider->GetThumbRect().CenterPoint(), CPoint(400, 168));
    EXPECT_EQ(pSlider->GetValue(), 100);
    const std::vector<Record> records = From(L"volume");
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().uMsg, DuiKit::kNotifyPosition);
    EXPECT_EQ(records.front().wParam, 25u);
    EXPECT_EQ(records.back().wParam, 100u);
}

TEST_F(DrawingControlsInADialog, HideButtonTitleIsClickedOnlyUnderTheMouse)
{
    HWND hWnd = s_pDialog->GetSafeHwnd();
    CHideButton* pButton = Find<CHideButton>(L"quote");
    ASSERT_NE(pButton, nullptr);
    // (10, 300) lies outside the button, which gives frame 0.
    DialogTestKit::MoveTo(hWnd, CPoint(10, 300));
    EXPECT_EQ(pButton->GetShownFrame(), 0);
    const CRect rcTitle = pButton->GetTitleRect();
    ASSERT_FALSE(rcTitle.IsRectEmpty()) << "the dialog drew the button";
    // (24, 200) is inside the button but left of the title, which gives frame 1.
    DialogTestKit::MoveTo(hWnd, CPoint(24, 200));
    EXPECT_EQ(pButton->GetShownFrame(), 1);
    DialogTestKit::Click(hWnd, rcTitle.CenterPoint());
    const std::vector<Record> records = From(L"quote");
    // Exactly two records are expected, the press and the click; frame 2 remains because the mouse
    // is still on the title.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].uMsg, DuiKit::kNotifyDown);
    EXPECT_EQ(records[1].uMsg, DuiKit::kNotifyClick);
    EXPECT_EQ(pButton->GetShownFrame(), 2);
}

TEST_F(DrawingControlsInADialog, LinkClickReachesTheHandler)
{
    HWND hWnd = s_pDialog->GetSafeHwnd();
    CLinkButton* pLink = Find<CLinkButton>(L"help");
    ASSERT_NE(pLink, nullptr);
    // The XML gives this link no href, so the test checks only the notifications and the state 1
    // left by the mouse still over it.
    DialogTestKit::Click(hWnd, pLink->GetLinkRect().CenterPoint());
    const std::vector<Record> records = From(L"help");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].uMsg, DuiKit::kNotifyDown);
    EXPECT_EQ(records[1].uMsg, DuiKit::kNotifyClick);
    EXPECT_EQ(pLink->GetButtonState(), 1);
}

TEST_F(DrawingControlsInADialog, RunningProgressAdvancesOnTheDialogsTimer)
{
    CDuiProgress* pProgress = Find<CDuiProgress>(L"busy");
    ASSERT_NE(pProgress, nullptr);
    ASSERT_TRUE(pProgress->IsRunning());
    const int nStart = pProgress->GetProgress();
    // The test passes when the value rises by 5 or drops below where it started, either of which
    // shows it moved; PumpUntil stops waiting at the limit of 3000.
    EXPECT_TRUE(PumpUntil([&] { return pProgress->GetProgress() >= nStart + 5 || pProgress->GetProgress() < nStart; }, 3000))
        << "the value steps on the animation tick";
}

} // namespace
