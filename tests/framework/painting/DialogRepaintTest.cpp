/*
 * Tests how the dialog repaints from its back buffer: which controls get drawn, and what picture
 * ends up in the buffer that is copied to the screen. A control factory adds SwatchControl, which
 * fills a cached face with the colour parsed from its title and counts its draws and the times it
 * rebuilds that face. A dialog builder makes every new dialog a PeekingDialog, so the tests can
 * read back-buffer pixels. One dialog is built per suite and shared by all tests: SetUp resets the
 * counters, and tests that change the size or the background put it back.
 */
#include "DialogTestKit.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include <gtest/gtest.h>
#include <cwchar>
#include <functional>

using namespace DialogTestKit;

namespace {

// A control whose cached face is one colour, given by its title as "RRGGBB". It counts the
// times it is drawn and the times its face is made again.
class SwatchControl : public CControlBaseFont
{
public:
    SwatchControl(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}
    SwatchControl(HWND hWnd, CDuiObject* pParent, CRect rc, CString strTitle)
        : CControlBaseFont(hWnd, pParent, 0, rc, strTitle)
    {
    }
    // The face is rebuilt only while m_bUpdate is FALSE; in either case the cached face is copied
    // into the control's rectangle, so m_nFaces counts rebuilds and m_nDraws counts every draw.
    void DrawControl(CDC& dc, CRect /*rcUpdate*/) override
    {
        const int w = m_rc.Width(), h = m_rc.Height();
        if (!m_bUpdate) {
            PrepareMemDC(dc, w, h);
            m_memDC.FillSolidRect(0, 0, w, h, Colour());
            ++m_nFaces;
        }
        dc.BitBlt(m_rc.left, m_rc.top, w, h, &m_memDC, 0, 0, SRCCOPY);
        ++m_nDraws;
    }
    COLORREF Colour() const
    {
        // Parses the title as base-16; for example "00ff80" gives 0x00FF80, so RGB(0x00, 0xFF,
        // 0x80). A title that does not parse yields 0, which is black.
        const unsigned long v = std::wcstoul(m_strTitle.GetString(), nullptr, 16);
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // A change that reaches the window only through the control's own invalidation.
    void RecolourByInvalidation(CString strTitle)
    {
        m_strTitle = strTitle;
        // Clearing m_bUpdate makes the next DrawControl rebuild the face with the new colour; the
        // invalidation alone only copies the old one.
        m_bUpdate = FALSE;
        InvalidateRect(&m_rc, TRUE);
    }
    int m_nDraws { 0 };
    int m_nFaces { 0 };
};

LPCTSTR SwatchName()
{
    return L"swatch";
}

// Creates a SwatchControl only for the tag 'swatch' and returns null for any other tag.
CControlBase* CreateSwatch(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"swatch") == 0 ? new SwatchControl(hWnd, pParent) : nullptr;
}

// Lets the test read the picture that the window copies to the screen.
class PeekingDialog : public CDlgBase
{
public:
    PeekingDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    // Reads from the back buffer that the window copies to the screen, not from the screen, so
    // covering windows do not affect the result.
    COLORREF Shown(int x, int y) { return ::GetPixel(m_BackBufferDC.GetSafeHdc(), x, y); }
};

class PeekingBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* /*pParentDialog*/) override
    {
        return new PeekingDialog(nIDTemplate, nullptr);
    }
};

// Installed for the whole suite so the dialog built in SetUpTestSuite is a PeekingDialog, which
// makes the static_cast there valid.
PeekingBuilder g_builder;

// "under" lies below "top", whose change makes "under" draw its whole face again; "over"
// lies on "under" but away from "top", and must stay on top. On the right, an animation of
// three frames of one colour each, stopped until a test runs it, holds a label and a
// second animation, whose frames are clear but for a dot in a corner.
const wchar_t kRepaintXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"500\" height=\"200\" crbk=\"102030\" wnd-drag=\"0\">"
    L" <body>"
    L"  <swatch name=\"state\" pos=\"10,10\" width=\"50\" height=\"50\" title=\"ff0000\"/>"
    L"  <swatch name=\"shown\" pos=\"10,80\" width=\"50\" height=\"50\" title=\"00ff00\"/>"
    L"  <swatch name=\"moved\" pos=\"80,80\" width=\"50\" height=\"50\" title=\"0000ff\"/>"
    L"  <swatch name=\"invalidated\" pos=\"80,10\" width=\"50\" height=\"50\" title=\"808080\"/>"
    L"  <swatch name=\"under\" pos=\"200,10\" width=\"100\" height=\"50\" title=\"808000\"/>"
    L"  <swatch name=\"top\" pos=\"180,10\" width=\"40\" height=\"50\" title=\"ff00ff\"/>"
    L"  <swatch name=\"over\" pos=\"260,10\" width=\"60\" height=\"50\" title=\"00ffff\"/>"
    L"  <swatch name=\"far\" pos=\"300,120\" width=\"50\" height=\"50\" title=\"ffffff\"/>"
    L"  <animateimg name=\"film\" pos=\"410,10\" width=\"60\" height=\"60\" image=\"dlgtest_pkg\\film3.png\""
    L"   maxindex=\"3\" timer-count=\"1\"/>"
    L"  <text name=\"caption\" pos=\"420,20\" width=\"20\" height=\"20\" title=\"\"/>"
    L"  <animateimg name=\"veil\" pos=\"440,40\" width=\"20\" height=\"20\" image=\"dlgtest_pkg\\veil2.png\""
    L"   maxindex=\"2\" timer-count=\"1\"/>"
    L" </body>"
    L"</dlg>";

const COLORREF kBackground = RGB(0x10, 0x20, 0x30);
// Opaque ARGB colours of the three film frames, indexed by frame number.
const Gdiplus::ARGB kFilmColours[] = { 0xFFC01010, 0xFF10C010, 0xFF1010C0 };

// A strip of nFrames frames side by side, each pixel from fnPixel(frame, x, y).
void WriteStripPng(const wchar_t* pszName, int nFrameWidth, int nHeight, int nFrames,
    const std::function<Gdiplus::ARGB(int, int, int)>& fnPixel)
{
    // A pixel's frame is x / nFrameWidth and its column within that frame is x % nFrameWidth; with
    // a frame width of 60, x = 130 is column 10 of frame 2.
    WritePng(pszName, nFrameWidth * nFrames, nHeight,
        [=](int x, int y) { return fnPixel(x / nFrameWidth, x % nFrameWidth, y); });
}

COLORREF FilmColour(int nFrame)
{
    // Drops the alpha byte and takes the red, green and blue bytes; for example 0xFF112233 gives
    // RGB(0x11, 0x22, 0x33).
    const Gdiplus::ARGB argb = kFilmColours[nFrame];
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class DialogRepaintTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        WriteStripPng(L"film3.png", 60, 60, 3, [](int nFrame, int, int) { return kFilmColours[nFrame]; });
        // Each 20x20 veil frame is transparent except for an opaque white 2x2 dot in its top-left
        // corner.
        WriteStripPng(L"veil2.png", 20, 20, 2, [](int, int x, int y) { return x < 2 && y < 2 ? 0xFFFFFFFFu : 0u; });
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &SwatchName;
        pFactory->pfnCreateControl = &CreateSwatch;
        DuiSystem::Instance()->AddControlFactory(pFactory);
        DuiSystem::SetDialogBuilder(&g_builder);
        // The builder set just before makes this a PeekingDialog.
        s_pDialog = static_cast<PeekingDialog*>(DuiSystem::CreateDuiDialog(kRepaintXml, nullptr, L"repaint", FALSE, 102, TRUE));
        ASSERT_NE(s_pDialog, nullptr);
        s_hWnd = s_pDialog->GetSafeHwnd();
        ::RedrawWindow(s_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(PumpUntilPainted(s_hWnd)) << "the dialog did not show";
    }
    static void TearDownTestSuite()
    {
        DuiSystem::SetDialogBuilder(nullptr);
        s_pDialog = nullptr;
        StopFramework();
    }
    void SetUp() override
    {
        ASSERT_NE(s_pDialog, nullptr);
        ::UpdateWindow(s_hWnd);
        for (const wchar_t* pszName : { L"state", L"shown", L"moved", L"invalidated", L"under", L"top", L"over", L"far" })
            Swatch(pszName)->m_nDraws = Swatch(pszName)->m_nFaces = 0;
    }

    static SwatchControl* Swatch(const wchar_t* pszName)
    {
        return static_cast<SwatchControl*>(s_pDialog->GetControl(CString(pszName)));
    }
    static void ExpectShown(int x, int y, COLORREF cr, const char* pszWhat)
    {
        const COLORREF crShown = s_pDialog->Shown(x, y);
        EXPECT_TRUE(Near(crShown, cr, 0)) << pszWhat << ": (" << x << "," << y << ") shows " << Describe(crShown)
                                          << ", expected " << Describe(cr);
    }

    static PeekingDialog* s_pDialog;
    static HWND s_hWnd;
};

PeekingDialog* DialogRepaintTest::s_pDialog = nullptr;
HWND DialogRepaintTest::s_hWnd = nullptr;

} // namespace

TEST_F(DialogRepaintTest, ExposeWithoutChangesCopiesThePictureWithoutDrawingControls)
{
    ::RedrawWindow(s_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::InvalidateRect(s_hWnd, CRect(0, 0, 200, 100), FALSE);
    ::UpdateWindow(s_hWnd);
    for (const wchar_t* pszName : { L"state", L"shown", L"moved", L"under", L"top", L"over", L"far" })
        EXPECT_EQ(Swatch(pszName)->m_nDraws, 0) << pszName << " was drawn for an expose that changed nothing";
    ExpectShown(30, 30, RGB(0xff, 0, 0), "state");
    ExpectShown(390, 190, kBackground, "background");
}

TEST_F(DialogRepaintTest, ChangedTitleIsShownAndOnlyControlsMeetingItAreDrawn)
{
    // 'state' sits at 10,10 with size 50x50, so (30,30) lies inside it; 'far' at 300,120 is
    // nowhere near.
    Swatch(L"state")->SetControlTitle(L"00ff80");
    ::UpdateWindow(s_hWnd);
    ExpectShown(30, 30, RGB(0, 0xff, 0x80), "new title's face");
    EXPECT_EQ(Swatch(L"state")->m_nFaces, 1);
    EXPECT_EQ(Swatch(L"far")->m_nDraws, 0) << "a control away from the change was drawn";
}

TEST_F(DialogRepaintTest, HiddenControlLeavesTheBackgroundAndShowsAgain)
{
    Swatch(L"shown")->SetVisible(FALSE);
    ::UpdateWindow(s_hWnd);
    ExpectShown(30, 100, kBackground, "hidden control's place");
    Swatch(L"shown")->SetVisible(TRUE);
    ::UpdateWindow(s_hWnd);
    ExpectShown(30, 100, RGB(0, 0xff, 0), "shown again");
}

TEST_F(DialogRepaintTest, MovedControlClearsItsOldPlace)
{
    // The old rectangle covered (100,100) and the new one covers (100,160).
    Swatch(L"moved")->SetRect(CRect(80, 140, 130, 190));
    ::UpdateWindow(s_hWnd);
    ExpectShown(100, 100, kBackground, "old place");
    ExpectShown(100, 160, RGB(0, 0, 0xff), "new place");
}

TEST_F(DialogRepaintTest, ControlsOwnInvalidationIsComposedAgain)
{
    Swatch(L"invalidated")->RecolourByInvalidation(L"ffff00");
    ::UpdateWindow(s_hWnd);
    ExpectShown(100, 30, RGB(0xff, 0xff, 0), "control that invalidated itself");
}

TEST_F(DialogRepaintTest, RedrawnControlUnderneathDoesNotCoverLaterControlsAwayFromTheChange)
{
    // 'top' spans x 180 to 220 and overlaps 'under' (x 200 to 300) only at 200 to 220; 'over'
    // spans 260 to 320, so it sits on 'under' but away from 'top'. The points 190, 240 and 280
    // fall one in each control.
    Swatch(L"top")->SetControlTitle(L"ff8000");
    ::UpdateWindow(s_hWnd);
    ExpectShown(190, 30, RGB(0xff, 0x80, 0), "changed control");
    ExpectShown(240, 30, RGB(0x80, 0x80, 0), "the control under it");
    ExpectShown(280, 30, RGB(0, 0xff, 0xff), "the later control on the one underneath");
    EXPECT_EQ(Swatch(L"over")->m_nDraws, 0);
}

TEST_F(DialogRepaintTest, NewBackgroundColourRepaintsEverything)
{
    // FALSE leaves the change unapplied until OnAttributeImageBk is called, which applies the new
    // background.
    s_pDialog->SetAttribute(L"crbk", L"405060", FALSE);
    s_pDialog->OnAttributeImageBk();
    ::UpdateWindow(s_hWnd);
    ExpectShown(390, 190, RGB(0x40, 0x50, 0x60), "background");
    EXPECT_EQ(Swatch(L"far")->m_nFaces, 1) << "faces are made again on a new background";
    ExpectShown(320, 140, RGB(0xff, 0xff, 0xff), "far");
    // Puts back the suite's background so the later tests' kBackground checks still hold.
    s_pDialog->SetAttribute(L"crbk", L"102030", FALSE);
    s_pDialog->OnAttributeImageBk();
    ::UpdateWindow(s_hWnd);
}

TEST_F(DialogRepaintTest, ResizedWindowComposesTheWholeNewPicture)
{
    CRect rcWindow;
    ::GetWindowRect(s_hWnd, &rcWindow);
    ::SetWindowPos(s_hWnd, nullptr, 0, 0, rcWindow.Width() + 40, rcWindow.Height() + 20, SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(s_hWnd);
    CRect rcClient;
    ::GetClientRect(s_hWnd, &rcClient);
    // The bottom-right client pixel lies in the area added by growing the window 40 by 20, where
    // only background is drawn.
    ExpectShown(rcClient.right - 1, rcClient.bottom - 1, kBackground, "the new corner");
    ExpectShown(320, 140, RGB(0xff, 0xff, 0xff), "far");
    ::SetWindowPos(s_hWnd, nullptr, 0, 0, rcWindow.Width(), rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(s_hWnd);
}

TEST_F(DialogRepaintTest, AddedAndRemovedControlsShowAtTheNextExpose)
{
    SwatchControl* pHost = Swatch(L"far");
    // Added at 200,120 to 240,160, away from every other swatch; the child covers (320,140) inside
    // 'far'.
    auto* pAdded = new SwatchControl(s_hWnd, s_pDialog, CRect(200, 120, 240, 160), L"000080");
    s_pDialog->AddControl(pAdded);
    auto* pChild = new SwatchControl(s_hWnd, pHost, CRect(310, 130, 330, 150), L"800000");
    pHost->AddControl(pChild);
    ::RedrawWindow(s_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ExpectShown(220, 140, RGB(0, 0, 0x80), "added control");
    ExpectShown(320, 140, RGB(0x80, 0, 0), "added child");

    pHost->RemoveControl(pChild);
    ::RedrawWindow(s_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ExpectShown(320, 140, RGB(0xff, 0xff, 0xff), "the parent where its child was");
    // The added control stays in the dialog, so it is hidden to keep it out of the shared picture
    // for later tests.
    pAdded->SetVisible(FALSE);
    ::UpdateWindow(s_hWnd);
}

// What lies over a running animation holds the frame under it: each tick shows the new frame
// through a label and through a second animation's clear part, as beside them.
TEST_F(DialogRepaintTest, ControlsOverARunningAnimationShowEachFrame)
{
    CControlBase* pFilm = s_pDialog->GetControl(CString(L"film"));
    ASSERT_NE(pFilm, nullptr);
    // Check points: (465,15) is in the film but outside the label and the veil; (430,30) is in the
    // label; (455,55) is in a clear part of the veil, away from its 2x2 dot.
    const struct { const char* pszWhat; int x; int y; } rows[] = {
        { "the animation beside the others", 465, 15 },
        { "through the label", 430, 30 },
        { "through the second animation", 455, 55 },
    };
    pFilm->SetAttribute(L"run", L"1", FALSE);
    // Each OnTimer moves one frame ahead, so tick n shows frame n % 3: ticks 1 to 4 give frames 1,
    // 2, 0, 1, which also covers the wrap from the last frame back to the first.
    for (int nTick = 1; nTick <= 4; ++nTick) {
        pFilm->OnTimer();
        ::UpdateWindow(s_hWnd);
        for (const auto& row : rows)
            ExpectShown(row.x, row.y, FilmColour(nTick % 3), row.pszWhat);
    }
    // Stops the film again so the animation cannot repaint during later tests.
    pFilm->SetAttribute(L"run", L"0", FALSE);
}
