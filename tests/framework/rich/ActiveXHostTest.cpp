// The "activex" control hosting the tests' own control under the display: made from its
// DLL, placed, drawn into the dialog (pixels read back), activated windowless and windowed,
// focused, firing events, deleted inside its own activation, and released with every reference
// given back; the cases that must fail cleanly; and the platform's own controls (Flash,
// WebBrowser, Media Player) as far as this platform has them.
#include "ActiveXTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/rich/CActiveXCtrl.h"
#include "framework/rich/CActiveXWnd.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CDuiFlashCtrl.h"
#include "framework/rich/CDuiMediaPlayer.h"
#include "framework/rich/CDuiWebBrowserCtrl.h"
#include "framework/windows/CDlgBase.h"
#include <string>
#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

using namespace ActiveXTestKit;
using DialogTestKit::PumpUntil;
using Microsoft::WRL::ComPtr;

namespace {

// Both rectangles match the pos strings given to the elements below, so placement and pixel checks
// can compare with them as text. The windowed one is 160 by 100, which is why its control reports
// 0,0,160,100 inside its own window.
const RECT kWindowlessRect = { 20, 20, 180, 120 };
const RECT kWindowedRect = { 200, 20, 360, 120 };

// Formats a rectangle in the same "left,top,right,bottom" form as the pos attribute, so a failed
// comparison prints readable coordinates; {20,20,180,120} gives "20,20,180,120".
std::string Text(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
        std::to_string(rc.bottom);
}

// Converts a wide string to UTF-8 for gtest messages. The first call returns the length including
// the terminator, so the string is sized n - 1 and the second call writes n bytes, the last being
// the terminator. When conversion fails (n is 0) or the input is empty (n is 1), an empty string
// comes back without a second call.
std::string Narrow(const wchar_t* psz)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string str(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, psz, -1, &str[0], n, nullptr, nullptr);
    return str;
}

// With a null buffer, CopyAcceleratorTableW returns the entry count of a live table, so a positive
// count shows the handle still names a table. A null handle counts as not living.
bool AcceleratorTableLives(HACCEL hAccel)
{
    return hAccel && ::CopyAcceleratorTableW(hAccel, nullptr, 0) > 0;
}

// Named subclass so the tests below group under ActiveXHost; it adds nothing to ActiveXFixture.
class ActiveXHost : public ActiveXFixture
{
};

TEST_F(ActiveXHost, AWindowlessControlLivesInTheDialogAndIsReleasedWhole)
{
    Open(TestElement(L"activex", L"ax", L"20,20,180,120", kWindowlessClsid));
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"ax");
    ASSERT_NE(pAx, nullptr);
    ComPtr<IOleObject> pControl;
    // GetControl hands out a reference, and the Reset below gives it back, so nHeldRefs can reach
    // zero once the host releases the control.
    ASSERT_EQ(pAx->GetControl(IID_PPV_ARGS(&pControl)), S_OK) << "made from the DLL named by modulename";
    pControl.Reset();

    // Stats returns a snapshot, so it is read again after each step whose effect is checked.
    AxTestStats stats = Stats();
    EXPECT_EQ(stats.nLiveControls, 1);
    EXPECT_EQ(stats.nInitNew, 1);
    EXPECT_TRUE(stats.bInPlaceActive);
    EXPECT_TRUE(stats.bWindowless);
    EXPECT_EQ(stats.hWndFromSite, Dialog()) << "the site's window is the dialog's, never 0";
    EXPECT_EQ(stats.hWndOfSiteDC, Dialog()) << "the site's DC draws on the dialog";
    EXPECT_EQ(Text(stats.rcPos), Text(kWindowlessRect)) << "placed at its rectangle in the dialog";
    EXPECT_TRUE(AcceleratorTableLives(stats.hAccel));
    EXPECT_EQ(pAx->GetNativeWindow(), nullptr) << "a windowless control has no window of its own";

    // Drawn into the dialog's own picture, at its place and nowhere else.
    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(255, 0, 255));
    // The point five pixels left of the rectangle lies outside it, so it must not carry the
    // control's colour.
    const POINT ptMiddle = Middle(kWindowlessRect);
    EXPECT_EQ(pCanvas->Pixel(ptMiddle.x, ptMiddle.y), kAxWindowlessColour);
    EXPECT_NE(pCanvas->Pixel(kWindowlessRect.left - 5, ptMiddle.y), kAxWindowlessColour);
    EXPECT_EQ(Text(Stats().rcDrawBounds), Text(kWindowlessRect));

    // The control asks to be drawn again: the dialog repaints it.
    const LONG nDraws = Stats().nDraws;
    // The draw count is taken before the invalidation, so the pump waits for a new draw and not
    // one already done. PumpUntil gives up after 5000 ms.
    EXPECT_EQ(AxTestInvalidate(), S_OK);
    EXPECT_TRUE(PumpUntil([nDraws] { return Stats().nDraws > nDraws; }, 5000)) << "no repaint after InvalidateRect";

    // Focus asked through the site reaches the control and is reported back.
    EXPECT_EQ(AxTestSetSiteFocus(TRUE), S_OK);
    // hrSiteFocus is what the site answered: S_OK when focus was given and S_FALSE when it was
    // taken away.
    EXPECT_EQ(Stats().hrSiteFocus, S_OK);
    EXPECT_TRUE(pAx->GetSite()->IsFocused());
    EXPECT_EQ(AxTestSetSiteFocus(FALSE), S_OK);
    EXPECT_EQ(Stats().hrSiteFocus, S_FALSE);

    // Hiding the control's window must not hide the dialog, which it never owned.
    pAx->SetControlWndVisible(FALSE);
    EXPECT_TRUE(::IsWindowVisible(Dialog()));

    // The handle is kept before the release so its table can be probed once the frame information
    // is freed.
    const HACCEL hAccel = Stats().hAccel;
    pAx->ReleaseControl();
    stats = Stats();
    EXPECT_EQ(stats.nCloses, 1);
    EXPECT_EQ(stats.nHeldRefs, 0);
    EXPECT_EQ(stats.nLiveControls, 0);
    EXPECT_EQ(stats.nSiteRefs, 0);
    EXPECT_FALSE(AcceleratorTableLives(hAccel)) << "the frame information's accelerator table is freed";
    // After release GetControl answers E_PENDING, the same code the failed classes below give.
    EXPECT_EQ(pAx->GetControl(IID_PPV_ARGS(&pControl)), E_PENDING);
}

TEST_F(ActiveXHost, AWindowedControlLivesInItsSiteWindowAndFollowsTheControl)
{
    Open(TestElement(L"activex", L"axw", L"200,20,360,120", kWindowedClsid));
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"axw");
    ASSERT_NE(pAx, nullptr);
    AxTestStats stats = Stats();
    ASSERT_EQ(stats.nLiveControls, 1);
    EXPECT_FALSE(stats.bWindowless);
    EXPECT_TRUE(stats.bInPlaceActive);
    // The native window is the host's site window. The control's own window is a child of it,
    // checked below.
    HWND hSite = pAx->GetNativeWindow();
    ASSERT_NE(hSite, nullptr);
    EXPECT_EQ(stats.hWndFromSite, hSite);
    EXPECT_EQ(::GetParent(hSite), Dialog());
    WCHAR szClass[64] = {};
    ::GetClassNameW(hSite, szClass, 64);
    EXPECT_STREQ(szClass, L"ActiveXWnd");
    EXPECT_EQ(::GetParent(stats.hWndControl), hSite);
    // Positions are relative to the site window, so the control starts at the origin with the
    // element's size.
    EXPECT_EQ(Text(stats.rcPos), "0,0,160,100") << "in its own window the control sits at (0, 0)";
    RECT rcSite {};
    ::GetWindowRect(hSite, &rcSite);
    ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&rcSite), 2);
    // MapWindowPoints with a null source maps screen coordinates to the dialog's client area,
    // treating the RECT as two POINTs.
    EXPECT_EQ(Text(rcSite), Text(kWindowedRect));

    // On the screen, its window shows its colour over the control's rectangle.
    ASSERT_TRUE(DialogTestKit::PumpUntilPictureSettled(Dialog()));
    // The capture covers the whole window, frame included. Client points are therefore moved to
    // the screen and then offset by the window's top-left corner to index the capture.
    auto pScreen = DialogTestKit::CaptureWindow(Dialog());
    POINT ptMiddle = Middle(kWindowedRect);
    POINT ptScreen = ptMiddle;
    ::ClientToScreen(Dialog(), &ptScreen);
    RECT rcWindow {};
    ::GetWindowRect(Dialog(), &rcWindow);
    // Near tolerates small colour differences in a screen capture. Describe prints the colour
    // actually found.
    EXPECT_TRUE(DialogTestKit::Near(pScreen->Pixel(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top),
        kAxWindowedColour))
        << DialogTestKit::Describe(pScreen->Pixel(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top));

    // A click focuses the control's window, and the site hears of it.
    DialogTestKit::Click(Dialog(), ptMiddle);
    // The handle comes from the snapshot taken before the click; the window is the same one.
    HWND hControl = stats.hWndControl;
    EXPECT_TRUE(PumpUntil([hControl] { return ::GetFocus() == hControl; }, 5000));
    EXPECT_TRUE(pAx->GetSite()->IsFocused());
    EXPECT_EQ(Stats().hrSiteFocus, S_OK);

    // Placed elsewhere, the site window follows.
    pAx->SetControlRect(CRect(210, 40, 330, 200));
    ::GetWindowRect(hSite, &rcSite);
    ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&rcSite), 2);
    // The new rectangle is 120 wide and 160 high, which is why the control reports 0,0,120,160 in
    // its site window.
    EXPECT_EQ(Text(rcSite), "210,40,330,200");
    EXPECT_EQ(Text(Stats().rcPos), "0,0,120,160");

    pAx->SetControlWndVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hSite));
    pAx->SetControlWndVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hSite));

    // Closing the dialog must destroy both windows and close the control exactly once.
    CloseDialog(m_pDialog);
    EXPECT_FALSE(::IsWindow(hSite));
    EXPECT_FALSE(::IsWindow(hControl));
    EXPECT_EQ(Stats().nCloses, 1);
}

namespace {

// A container that deletes the control when the control tells it of a verb carried out.
//
// Here freed memory stays as it was, so a window object read after its deletion would still
// pass its message on to the right procedure, and nothing would show. The watch therefore
// plays the allocator that hands the memory out again at once: right after the deletion it
// overwrites, in the freed window object, the previous window procedure the object kept (found
// by its value while the object lived, away from the allocator's own links at the start) with
// one that counts the calls it gets.
struct DeleteOnVerb
{
    // Container whose RemoveControl deletes the activex control.
    CControlBase* pBox;
    // Control to delete. It is cleared on the first verb, so any later verb leaves it alone.
    CDuiActiveX* pAx;
    // Slot in the site window's object that holds its previous procedure, found by OldProcSlot
    // while the object lived.
    WNDPROC* pOldProcSlot;
    // Verb the control reported, kept for the test to check.
    LONG iVerb;
    // Count of successful removals; the test expects exactly one.
    int nDeleted;
};

// Messages that reached CountStaleCall, that is, passed on through the freed window object. It is
// reset before each run.
int g_nStaleCalls = 0;

// Replaces the previous procedure in freed memory. It only counts and returns 0.
LRESULT CALLBACK CountStaleCall(HWND, UINT, WPARAM, LPARAM)
{
    ++g_nStaleCalls;
    return 0;
}

// Where the window object of the site window keeps its previous procedure, or null.
WNDPROC* OldProcSlot(HWND hSite)
{
    // The site window's GWLP_USERDATA holds its window object, read here as an array of
    // procedure-sized slots.
    auto* pSlots = reinterpret_cast<WNDPROC*>(::GetWindowLongPtrW(hSite, GWLP_USERDATA));
    if (!pSlots)
        return nullptr;
    // Held as a typed WNDPROC so the comparison is against the address of DefWindowProcW.
    const WNDPROC pfnDefault = ::DefWindowProcW;
    // The search skips the first two pointer-sized words and stops within the object's size. The
    // first slot holding DefWindowProcW is taken as the previous procedure.
    for (size_t i = 2; i < sizeof(CActiveXWnd) / sizeof(WNDPROC); ++i) {
        if (pSlots[i] == pfnDefault)
            return &pSlots[i];
    }
    return nullptr;
}

// Registered through AxTestOnVerb; the control calls it with the verb it carried out and the watch
// as context.
void CALLBACK DeleteControlOnVerb(LONG iVerb, void* pContext)
{
    auto* pWatch = static_cast<DeleteOnVerb*>(pContext);
    // A second verb after the deletion finds pAx null and returns, so the control is removed only
    // once.
    if (!pWatch->pAx)
        return;
    CDuiActiveX* pAx = pWatch->pAx;
    pWatch->pAx = nullptr;
    pWatch->iVerb = iVerb;
    // If the removal fails, nDeleted stays 0 and the slot is not touched, so the test fails on the
    // count.
    if (!pWatch->pBox->RemoveControl(pAx))
        return;
    ++pWatch->nDeleted;
    // The slot now lies in freed memory. It is overwritten only while it still holds the default
    // procedure.
    if (*pWatch->pOldProcSlot == static_cast<WNDPROC>(::DefWindowProcW))
        *pWatch->pOldProcSlot = &CountStaleCall;
}

} // namespace

// Focus on the site window asks the control to activate; the control's answer deletes the
// "activex" control and with it that window, whose handler is still running: the process
// goes on, the window is gone and every reference is given back.
TEST_F(ActiveXHost, AControlDeletedInsideTheVerbItsWindowAskedLeavesNothingBehind)
{
    // The control sits in a div named box, so the watch has a container that can remove it.
    Open(L"<div name=\"box\" pos=\"0,0,-0,-0\">" + TestElement(L"activex", L"axw", L"200,20,360,120", kWindowedClsid) +
        L"</div>");
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"axw");
    ASSERT_NE(pAx, nullptr);
    HWND hSite = pAx->GetNativeWindow();
    ASSERT_NE(hSite, nullptr);
    // Another part of the dialog took the focus and the control gave up its user interface.
    ::SetFocus(Dialog());
    {
        // With the user interface deactivated and focus elsewhere, focusing the site window below
        // must ask the control to activate again, and that activation fires the verb.
        ComPtr<IOleInPlaceObject> pInPlace;
        ASSERT_EQ(pAx->GetControl(IID_PPV_ARGS(&pInPlace)), S_OK);
        pInPlace->UIDeactivate();
    }
    ASSERT_FALSE(pAx->GetSite()->IsUIActive());
    ASSERT_NE(::GetFocus(), hSite);
    HWND hControl = Stats().hWndControl;
    // OldProcSlot has to run now, while the site window's object is still alive.
    DeleteOnVerb watch { m_pDialog->GetControl(CString(L"box")), pAx, OldProcSlot(hSite), 0, 0 };
    ASSERT_NE(watch.pBox, nullptr);
    ASSERT_NE(watch.pOldProcSlot, nullptr) << "the window object keeps the default procedure as its previous one";
    g_nStaleCalls = 0;

    // The hook is installed only around the SetFocus call and removed right after, so no later
    // verb reaches the watch.
    AxTestOnVerb(&DeleteControlOnVerb, &watch);
    ::SetFocus(hSite);
    AxTestOnVerb(nullptr, nullptr);

    EXPECT_EQ(watch.nDeleted, 1) << "the container deleted the control inside the verb";
    EXPECT_EQ(g_nStaleCalls, 0) << "the deleted window passed its message on through its freed object";
    // The verb the focus asked for is the one that activates the user interface.
    EXPECT_EQ(watch.iVerb, OLEIVERB_UIACTIVATE);
    EXPECT_EQ(FindActiveX(m_pDialog, L"axw"), nullptr);
    EXPECT_FALSE(::IsWindow(hSite));
    EXPECT_FALSE(::IsWindow(hControl));
    ::RedrawWindow(Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The dialog is repainted after the deletion to show it still paints with the control gone.
    EXPECT_TRUE(DialogTestKit::PumpUntilPainted(Dialog()));
    const AxTestStats stats = Stats();
    EXPECT_EQ(stats.nLiveControls, 0);
    EXPECT_EQ(stats.nSiteRefs, 0);
    // A single close shows the control was closed once, though it was deleted inside its own
    // activation.
    EXPECT_EQ(stats.nCloses, 1);
}

TEST_F(ActiveXHost, AWindowedControlOnAHiddenPageIsActivatedHiddenAndShowsWithThePage)
{
    // The page starts hidden with show="0", and the control must still be activated inside it.
    Open(L"<div name=\"page\" pos=\"0,0,400,240\" show=\"0\">" +
        TestElement(L"activex", L"axw", L"200,20,360,120", kWindowedClsid) + L"</div>");
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"axw");
    ASSERT_NE(pAx, nullptr);
    const AxTestStats stats = Stats();
    ASSERT_TRUE(stats.bInPlaceActive) << "activated while its page is hidden";
    HWND hSite = pAx->GetNativeWindow();
    ASSERT_NE(hSite, nullptr);
    EXPECT_FALSE(::IsWindowVisible(hSite)) << "nothing of a hidden page shows";
    CControlBase* pPage = m_pDialog->GetControl(CString(L"page"));
    ASSERT_NE(pPage, nullptr);
    // Showing the page must show both the site window and the control's window, and hiding the
    // page must hide the site window again.
    pPage->SetControlVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hSite));
    EXPECT_TRUE(::IsWindowVisible(stats.hWndControl));
    pPage->SetControlVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hSite));
}

TEST_F(ActiveXHost, ADialogOfBothKindsIsWrittenToAPng)
{
    // Both kinds of control sit side by side, with a caption line below them.
    Open(TestElement(L"activex", L"ax", L"20,20,180,120", kWindowlessClsid) +
        TestElement(L"activex", L"axw", L"200,20,360,120", kWindowedClsid) +
        L"<text name=\"t\" pos=\"20,140,380,170\" title=\"左：無視窗控制項　右：有視窗控制項\" crtext=\"D8DEE4\"/>");
    ASSERT_EQ(Stats().nLiveControls, 2);
    ASSERT_TRUE(DialogTestKit::PumpUntilPictureSettled(Dialog()));
    auto pScreen = DialogTestKit::CaptureWindow(Dialog());
    // The full path is built so any earlier screenshot can be deleted, which lets Exists prove
    // that this run wrote the file.
    const std::wstring strPath = TestFiles::ScreensFolder() + L"\\activex_host.png";
    ::DeleteFileW(strPath.c_str());
    ASSERT_TRUE(pScreen->SaveScreenshot(L"activex_host.png"));
    EXPECT_TRUE(TestFiles::Exists(strPath));
    POINT ptLeft = Middle(kWindowlessRect);
    POINT ptRight = Middle(kWindowedRect);
    ::ClientToScreen(Dialog(), &ptLeft);
    ::ClientToScreen(Dialog(), &ptRight);
    RECT rcWindow {};
    ::GetWindowRect(Dialog(), &rcWindow);
    EXPECT_TRUE(DialogTestKit::Near(pScreen->Pixel(ptLeft.x - rcWindow.left, ptLeft.y - rcWindow.top), kAxWindowlessColour));
    EXPECT_TRUE(DialogTestKit::Near(pScreen->Pixel(ptRight.x - rcWindow.left, ptRight.y - rcWindow.top), kAxWindowedColour));
}

TEST_F(ActiveXHost, AProgIdNamesTheClassAsItsCLSIDTextDoes)
{
    // The name alone is registered for the test (the class's server stays unregistered), in
    // the machine's classes: Wine reads no user classes for a ProgID.
    HKEY hKey = nullptr;
    // Only the ProgID's CLSID subkey is created, under the machine's classes. Its default value is
    // the windowless CLSID text, with its size in bytes counting the terminator.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Kestrava.AxTest\\CLSID", 0, nullptr, 0,
                  KEY_WRITE, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kWindowlessClsid),
        static_cast<DWORD>((wcslen(kWindowlessClsid) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
    // The key is removed right after Open, so the name must be resolved while the dialog is built.
    Open(TestElement(L"activex", L"ax", L"20,20,180,120", L"Kestrava.AxTest"));
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Kestrava.AxTest");
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"ax");
    ASSERT_NE(pAx, nullptr);
    CLSID clsid {};
    ::CLSIDFromString(kWindowlessClsid, &clsid);
    // The stored class must equal the one parsed from the CLSID text.
    EXPECT_TRUE(::IsEqualGUID(pAx->GetCLSID(), clsid));
    EXPECT_EQ(Stats().nLiveControls, 1);
    EXPECT_TRUE(Stats().bWindowless);
}

TEST_F(ActiveXHost, DelayCreateStoresTheClassUntilTheFirstPlacement)
{
    Open(TestElement(L"activex", L"ax", L"20,20,180,120", kWindowlessClsid));
    CDuiActiveX* pAx = FindActiveX(m_pDialog, L"ax");
    ASSERT_NE(pAx, nullptr);
    ASSERT_EQ(Stats().nLiveControls, 1);
    // delaycreate is set first, so the clsid change that follows is only stored and makes nothing.
    EXPECT_EQ(pAx->SetAttribute(L"delaycreate", L"true", FALSE), S_OK);
    EXPECT_EQ(pAx->SetAttribute(L"clsid", kWindowedClsid, FALSE), S_OK);
    EXPECT_FALSE(pAx->IsCreated());
    EXPECT_EQ(Stats().nLiveControls, 1) << "nothing made while creation is delayed";
    EXPECT_TRUE(Stats().bWindowless);

    // Counters are reset before the placement, so the stats that follow describe what the
    // placement triggered.
    AxTestReset();
    // The first placement after the delay makes the stored windowed class.
    pAx->SetControlRect(CRect(200, 20, 360, 120));
    EXPECT_TRUE(pAx->IsCreated());
    const AxTestStats stats = Stats();
    EXPECT_EQ(stats.nLiveControls, 1) << "the first control was released when the second was made";
    EXPECT_FALSE(stats.bWindowless);
    EXPECT_NE(pAx->GetNativeWindow(), nullptr);
}

// Each of these leaves the control empty: no control, no window, nothing drawn, nothing held.
TEST_F(ActiveXHost, ClassesThatCannotBeMadeLeaveTheControlEmpty)
{
    // A copy of the control's DLL outside the program's folder.
    WCHAR szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    // The copy goes into the temporary folder, which lies outside the program's folder.
    const std::wstring strOutside = std::wstring(szTemp) + L"KestravaAxOutside.dll";
    // FALSE lets the copy overwrite one left behind by an earlier run.
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + kModule).c_str(), strOutside.c_str(), FALSE));

    struct Case
    {
        const wchar_t* pszWhat;
        std::wstring strElement;
    };
    // Element names run c0 to c5 in array order. The check loop rebuilds each name from its index,
    // so the two must stay aligned.
    const Case cases[] = {
        { L"a CLSID nobody serves",
            TestElement(L"activex", L"c0", L"10,10,60,60", L"{4B7A1E20-5C3D-4E8F-9A11-3C5D7E9F0AFF}") },
        { L"a CLSID text that does not parse", TestElement(L"activex", L"c1", L"70,10,120,60", L"{not-a-clsid}") },
        { L"an unknown ProgID", TestElement(L"activex", L"c2", L"130,10,180,60", L"Kestrava.NoSuchControl") },
        { L"a module outside the program's folder",
            L"<activex name=\"c3\" pos=\"190,10,240,60\" modulename=\"" + strOutside + L"\" clsid=\"" +
                kWindowlessClsid + L"\"/>" },
        { L"a module outside the program's folder by a relative name",
            std::wstring(L"<activex name=\"c4\" pos=\"250,10,300,60\" modulename=\"..\\KestravaAxTest.dll\" clsid=\"") +
                kWindowlessClsid + L"\"/>" },
        { L"a module without a class factory",
            std::wstring(L"<activex name=\"c5\" pos=\"310,10,360,60\" modulename=\"KestravaAxNoFactory.dll\" clsid=\"") +
                kWindowlessClsid + L"\"/>" },
    };
    std::wstring strElements;
    for (const Case& c : cases)
        strElements += c.strElement;
    // All six elements go into one dialog, so each failure must stay confined to its own element.
    Open(strElements);

    auto pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(255, 0, 255));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::wstring strName = L"c" + std::to_wstring(i);
        CDuiActiveX* pAx = FindActiveX(m_pDialog, strName.c_str());
        ASSERT_NE(pAx, nullptr) << "the element itself is kept";
        ComPtr<IUnknown> pControl;
        EXPECT_EQ(pAx->GetControl(IID_PPV_ARGS(&pControl)), E_PENDING) << "made from " << Narrow(cases[i].pszWhat);
        EXPECT_EQ(pAx->GetNativeWindow(), nullptr);
        EXPECT_EQ(pAx->GetSite(), nullptr);
        const CRect rc = pAx->GetRect();
        // The centre of each element must not show the test control's colour.
        EXPECT_NE(pCanvas->Pixel(rc.CenterPoint().x, rc.CenterPoint().y), kAxWindowlessColour);
    }
    EXPECT_EQ(Stats().nLiveControls, 0);
    // A null handle for the copy's full path shows that the copy was never loaded.
    EXPECT_EQ(::GetModuleHandleW(strOutside.c_str()), nullptr) << "a DLL outside the program's folder is never loaded";
    CloseDialog(m_pDialog);
    ::DeleteFileW(strOutside.c_str());
}

TEST_F(ActiveXHost, BrowserEventsReachTheParentWhenDuimsgNamesInvoke)
{
    EventRecorder recorder;
    // The webbrowser element hosts the test control here, and duimsg="invoke" asks for its events
    // to be passed to the handler.
    Open(TestElement(L"webbrowser", L"web", L"20,20,180,120", kWindowlessClsid, L"duimsg=\"invoke\""));
    CDuiActiveX* pWeb = FindActiveX(m_pDialog, L"web");
    ASSERT_NE(pWeb, nullptr);
    pWeb->RegisterHandler(&recorder);
    ASSERT_EQ(Stats().nAdvised, 1) << "the site is advised of the browser's events";

    VARIANT_BOOL bCancel = VARIANT_FALSE;
    // DISPPARAMS lists arguments in reverse. args[0] is therefore NewWindow2's last parameter,
    // Cancel, and args[1] its first, ppDisp.
    VARIANTARG args[2];
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &bCancel;
    args[1].vt = VT_BYREF | VT_DISPATCH;
    IDispatch* pNoWindow = nullptr;
    args[1].ppdispVal = &pNoWindow;
    // The fields are rgvarg, rgdispidNamedArgs, cArgs and cNamedArgs: two positional arguments and
    // no named ones.
    DISPPARAMS params = { args, nullptr, 2, 0 };
    VARIANT result;
    ::VariantInit(&result);
    AxTestFireEvent(DISPID_NEWWINDOW2, &params, &result);
    ASSERT_EQ(recorder.m_events.size(), 1u);
    EXPECT_EQ(recorder.m_events[0].uMsg, static_cast<UINT>(DISPID_NEWWINDOW2));
    // The handler receives the dispid as its message, with pointers to the parameters and the
    // result as wParam and lParam.
    EXPECT_EQ(recorder.m_events[0].wParam, reinterpret_cast<WPARAM>(&params));
    EXPECT_EQ(recorder.m_events[0].lParam, reinterpret_cast<LPARAM>(&result));
    EXPECT_EQ(bCancel, VARIANT_TRUE) << "a new window is refused even when the parent hears the event";
    // The handler is unregistered before the recorder goes out of scope.
    pWeb->RegisterHandler(nullptr);
}

TEST_F(ActiveXHost, TheBrowserSiteRefusesNewWindowsDownloadsAndForeignNavigation)
{
    Open(TestElement(L"webbrowser", L"web", L"20,20,180,120", kWindowlessClsid));
    ASSERT_EQ(Stats().nAdvised, 1);
    // The program's own help page is the one local file that navigation must allow.
    const std::wstring strOwnPage = L"file:///" + ProgramFolder() + L"help/index.html";
    struct Case
    {
        DISPID dispid;
        std::wstring strUrl;      // BeforeNavigate2's URL
        VARIANT_BOOL bDocument;   // FileDownload's ActiveDocument
        bool bCancelled;
    };
    // New windows are always refused. A download is refused unless it is an active document.
    // Navigation is allowed for https and the program's own page, and refused for other files, ftp
    // and javascript.
    const Case cases[] = {
        { DISPID_NEWWINDOW2, L"", VARIANT_FALSE, true },
        { DISPID_NEWWINDOW3, L"", VARIANT_FALSE, true },
        { DISPID_FILEDOWNLOAD, L"", VARIANT_FALSE, true },
        { DISPID_FILEDOWNLOAD, L"", VARIANT_TRUE, false },
        { DISPID_BEFORENAVIGATE2, L"https://www.kestrava.com.tw/", VARIANT_FALSE, false },
        { DISPID_BEFORENAVIGATE2, strOwnPage, VARIANT_FALSE, false },
        { DISPID_BEFORENAVIGATE2, L"file:///C:/windows/win.ini", VARIANT_FALSE, true },
        { DISPID_BEFORENAVIGATE2, L"ftp://example.com/a", VARIANT_FALSE, true },
        { DISPID_BEFORENAVIGATE2, L"javascript:alert(1)", VARIANT_FALSE, true },
    };
    for (const Case& c : cases) {
        VARIANT_BOOL bCancel = VARIANT_FALSE;
        // Seven slots cover BeforeNavigate2's seven parameters. Each is initialised, so unused
        // slots are VT_EMPTY.
        VARIANTARG args[7];
        for (VARIANTARG& a : args)
            ::VariantInit(&a);
        UINT cArgs = 0;
        VARIANT url;
        ::VariantInit(&url);
        if (c.dispid == DISPID_NEWWINDOW2 || c.dispid == DISPID_NEWWINDOW3) {
            // Cancel is the second argument of both.
            cArgs = c.dispid == DISPID_NEWWINDOW2 ? 2 : 5;
            args[cArgs - 2].vt = VT_BYREF | VT_BOOL;
            args[cArgs - 2].pboolVal = &bCancel;
        } else if (c.dispid == DISPID_FILEDOWNLOAD) {
            // FileDownload takes (ActiveDocument, Cancel), so reversed, args[1] is ActiveDocument
            // and args[0] is Cancel.
            cArgs = 2;
            args[1].vt = VT_BOOL;
            args[1].boolVal = c.bDocument;
            args[0].vt = VT_BYREF | VT_BOOL;
            args[0].pboolVal = &bCancel;
        } else {
            // The URL is BeforeNavigate2's second of seven parameters, so it lands at args[5], and
            // Cancel, the last, lands at args[0]. The URL is passed by reference to a VARIANT
            // holding a BSTR.
            cArgs = 7;
            url.vt = VT_BSTR;
            url.bstrVal = ::SysAllocString(c.strUrl.c_str());
            args[5].vt = VT_BYREF | VT_VARIANT;
            args[5].pvarVal = &url;
            args[0].vt = VT_BYREF | VT_BOOL;
            args[0].pboolVal = &bCancel;
        }
        // No named arguments; cArgs tells the site how many slots of args to read.
        DISPPARAMS params = { args, nullptr, cArgs, 0 };
        EXPECT_EQ(AxTestFireEvent(c.dispid, &params, nullptr), S_OK);
        EXPECT_EQ(bCancel, c.bCancelled ? VARIANT_TRUE : VARIANT_FALSE)
            << "event " << c.dispid << " " << Narrow(c.strUrl.c_str());
        ::VariantClear(&url);
    }
    DISPPARAMS none = { nullptr, nullptr, 0, 0 };
    // A dispid the site does not handle must answer E_NOTIMPL.
    EXPECT_EQ(AxTestFireEvent(999, &none, nullptr), E_NOTIMPL);
}

TEST_F(ActiveXHost, FlashYieldsNoControlWithoutItsPlayer)
{
    // Only the absence of a player is tested, so the test is skipped where one exists.
    if (CDuiFlashCtrl::IsPlayerInstalled())
        GTEST_SKIP() << "a Flash player is installed here";
    Open(L"<flash name=\"fl\" pos=\"20,20,180,120\" url=\"movie.swf\"/>");
    // Without a player, no control object is kept under the element's name at all.
    EXPECT_EQ(m_pDialog->GetControl(CString(L"fl")), nullptr);
}

TEST_F(ActiveXHost, TheWebBrowserIsHostedWhereThePlatformHasOne)
{
    Open(L"<webbrowser name=\"web\" pos=\"20,20,380,220\"/>");
    CDuiActiveX* pWeb = FindActiveX(m_pDialog, L"web");
    ASSERT_NE(pWeb, nullptr);
    ComPtr<IWebBrowser2> pBrowser;
    // Where the platform cannot make its WebBrowser, nothing below can be checked.
    if (FAILED(pWeb->GetControl(IID_PPV_ARGS(&pBrowser))))
        GTEST_SKIP() << "the platform's WebBrowser control cannot be created here";
    // These navigations must be refused with E_ACCESSDENIED, about:blank included.
    EXPECT_EQ(pWeb->Navigate(L"file:///C:/windows/win.ini"), E_ACCESSDENIED);
    EXPECT_EQ(pWeb->Navigate(L"ftp://example.com/"), E_ACCESSDENIED);
    EXPECT_EQ(pWeb->Navigate(L"about:blank"), E_ACCESSDENIED);  // as the web view refuses it
    const std::wstring strPage = TestFiles::MakeScratchFolder(L"activex_web") + L"page.html";
    TestFiles::WriteFile(strPage, std::string("<title>page</title>"));
    // A local page written for the test is one navigation that must succeed.
    EXPECT_TRUE(SUCCEEDED(pWeb->Navigate(strPage.c_str())));
    if (!pWeb->GetNativeWindow())
        GTEST_SKIP() << "the platform's WebBrowser control was made but not activated in place here";
    pWeb->SetControlWndVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(pWeb->GetNativeWindow()));
}

TEST_F(ActiveXHost, AHiddenMediaPlayersWindowIsHidden)
{
    Open(L"<mediaplayer name=\"mp\" pos=\"20,20,380,220\"/>");
    CDuiActiveX* pPlayer = FindActiveX(m_pDialog, L"mp");
    ASSERT_NE(pPlayer, nullptr);
    ComPtr<IOleObject> pControl;
    // Each skip covers a platform without the player or without in-place activation in a window.
    if (FAILED(pPlayer->GetControl(IID_PPV_ARGS(&pControl))))
        GTEST_SKIP() << "the platform's Media Player control cannot be created here";
    HWND hWnd = pPlayer->GetNativeWindow();
    if (!hWnd)
        GTEST_SKIP() << "the platform's Media Player control does not activate in a window here";
    pPlayer->SetControlWndVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    pPlayer->SetControlWndVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
}

} // namespace

namespace {

// None: the thread has no COM. SingleThreaded: the thread is already in a single-threaded
// apartment. Other: any other result, including a thread already in the multithreaded apartment.
enum class Apartment { None, SingleThreaded, Other };

// Asks for the multithreaded apartment: a thread already in a single-threaded one refuses it.
Apartment ThisThreadsApartment()
{
    // S_OK means COM was not started on this thread, while S_FALSE means it already was in this
    // mode. Every success is balanced by the CoUninitialize below.
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) {
        ::CoUninitialize();
        return hr == S_OK ? Apartment::None : Apartment::Other;
    }
    // RPC_E_CHANGED_MODE is the answer of a thread already in a single-threaded apartment.
    return hr == RPC_E_CHANGED_MODE ? Apartment::SingleThreaded : Apartment::Other;
}

} // namespace

// A program that never called OLE itself: the framework starts COM when a dialog first needs
// it, not while it is constructed, and ends it when it is released.
TEST(ActiveXWithoutOle, AControlIsMadeWhenTheFrameworkStartedWithoutCom)
{
    // This test has no fixture, so it starts and stops the framework and opens its own dialog.
    ASSERT_EQ(Apartment::None, ThisThreadsApartment()) << "an earlier test left COM on this thread";
    // Starting the framework must leave the thread without COM.
    DialogTestKit::StartFramework();
    EXPECT_EQ(Apartment::None, ThisThreadsApartment()) << "construction started COM before anything needed it";

    CDlgBase* pDialog = OpenDialog(TestElement(L"activex", L"ax", L"20,20,180,120", kWindowlessClsid));
    ASSERT_NE(pDialog, nullptr);
    CDuiActiveX* pAx = FindActiveX(pDialog, L"ax");
    ASSERT_NE(pAx, nullptr);
    ComPtr<IOleObject> pControl;
    EXPECT_EQ(pAx->GetControl(IID_PPV_ARGS(&pControl)), S_OK) << "no control without COM started by the program";
    pControl.Reset();
    // Once a control has been made, the thread is in a single-threaded apartment, started by the
    // framework.
    EXPECT_EQ(Apartment::SingleThreaded, ThisThreadsApartment());

    CloseDialog(pDialog);
    DialogTestKit::StopFramework();
    // Stopping the framework after the dialog closes must end the COM it started.
    EXPECT_EQ(Apartment::None, ThisThreadsApartment()) << "the framework left COM started";
}
