// Controls a module names to the main window by their address (title targets, price
// fields, quote-detail anchors) serve while their dialog holds them; once it has closed, a
// message for them does nothing to them and leaves a line in the log.
#include "MainWndTestKit.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <string>

using namespace MainWndTestKit;

namespace {

// Ends every quote detail that opens while it lives (it would run modal), and counts them.
class DetailCloser
{
public:
    // Resets the shared counters, since OnTick is a plain timer callback and can only reach static
    // state. It then starts a thread timer with no window and a 30 ms period, which fires only
    // while the test pumps messages.
    DetailCloser() { s_nOpened = 0; s_pLast = nullptr; m_uTimer = ::SetTimer(nullptr, 0, 30, OnTick); }
    // Kills the timer so no tick runs after the closer is gone; s_nOpened and s_pLast keep their
    // last values.
    ~DetailCloser() { ::KillTimer(nullptr, m_uTimer); }
    int Opened() const { return s_nOpened; }

private:
    // On each tick, finds an open quote detail, counts it once per distinct dialog, and posts a
    // cancel so that its modal loop returns instead of blocking the test.
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        CDlgBase* pDetail = DuiSystem::Instance()->FindDuiDialogByXml(L"quotesdetail");
        if (!pDetail)
            return;
        // A detail whose cancel has not yet been handled is seen again on the next tick with the
        // same pointer. For example, one dialog seen on three ticks still counts as 1.
        if (pDetail != s_pLast)
            ++s_nOpened;
        s_pLast = pDetail;
        pDetail->PostEndDialogCancel();
    }

    // Shared by every instance, and the constructor zeroes them, so only one closer should live at
    // a time.
    static int s_nOpened;
    static const CDlgBase* s_pLast;
    UINT_PTR m_uTimer { 0 };
};

int DetailCloser::s_nOpened = 0;
const CDlgBase* DetailCloser::s_pLast = nullptr;

class GoneControls : public MainWindowTest
{
protected:
    // Returns null when the holder has no control of that name or the control is not a font
    // control, which is why callers assert on the result.
    CControlBaseFont* HolderText(CDlgBase* pHolder, const wchar_t* pszName)
    {
        return dynamic_cast<CControlBaseFont*>(pHolder->GetControl(CString(pszName)));
    }
    // Searches the whole log written so far, not only the lines added since the last step.
    bool Logged(const char* pszText) const { return LogText().find(pszText) != std::string::npos; }
};

} // namespace

TEST_F(GoneControls, TitleForATargetWhoseDialogClosedIsDroppedAndLogged)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    struct Case
    {
        UINT nSetTarget;
        UINT nTitle;
        CControlBaseFont* (*pfnTarget)();
        const char* pszLog;
    };
    // Each case pairs the message that sets a title target with the title message that then writes
    // into that target.
    const Case cases[] = {
        { 0x5FF, 0x4BA, &CZeloMainDlg::GetTitleTargetA, "the title target holder.title" },
        { 0x600, 0x5FE, &CZeloMainDlg::GetTitleTargetB, "the title target holder.title" },
    };
    static const wchar_t kTitle[] = L"台積電 2330";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSetTarget);
        CDlgBase* pHolder = OpenHolder();
        ASSERT_NE(nullptr, pHolder);
        CControlBaseFont* pTarget = HolderText(pHolder, L"holder.title");
        ASSERT_NE(nullptr, pTarget);
        // Upcasts first so that wParam carries the CControlBase* address, which can differ from
        // the CControlBaseFont* address of the same object.
        EXPECT_EQ(1, Send(c.nSetTarget, reinterpret_cast<WPARAM>(static_cast<CControlBase*>(pTarget))));
        EXPECT_EQ(pTarget, c.pfnTarget());
        EXPECT_EQ(1, Send(c.nTitle, reinterpret_cast<WPARAM>(kTitle), 0));
        EXPECT_EQ(CString(kTitle), pTarget->GetTitle()) << "a live target takes the title";

        ASSERT_TRUE(CloseHolder());
        // Closing the holder must clear the target; otherwise the next title would be written into
        // a destroyed control.
        ASSERT_EQ(nullptr, c.pfnTarget()) << "the target outlived its dialog";
        // Clears the recorded module calls, so the Q:4C6 entry checked below can only come from
        // the title sent after the close.
        ResetModules();
        EXPECT_EQ(1, Send(c.nTitle, reinterpret_cast<WPARAM>(L"聯發科"), 0));
        EXPECT_TRUE(Logged(c.pszLog)) << LogText();
        // The dropped title is not redirected to either of the main window's own title controls.
        EXPECT_EQ(CString(), TextControl(L"title.a")->GetTitle());
        EXPECT_EQ(CString(), TextControl(L"title.b")->GetTitle());
        // The modules still hear the title.
        EXPECT_TRUE(PumpUntil([this] { return QuoteCalls().find(L"Q:4C6;") != std::wstring::npos; }, 2000));
    }
}

TEST_F(GoneControls, PriceStepDetailAndTargetForAControlThatHasGoneDoNothingButLog)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CDlgBase* pHolder = OpenHolder();
    ASSERT_NE(nullptr, pHolder);
    CControlBaseFont* pPrice = HolderText(pHolder, L"holder.price");
    CControlBase* pAnchor = pHolder->GetControl(CString(L"holder.anchor"));
    CControlBase* pTitle = pHolder->GetControl(CString(L"holder.title"));
    ASSERT_TRUE(pPrice && pAnchor && pTitle);
    // While the dialog is open its price field steps like the main window's.
    EXPECT_EQ(1, Send(0x607, reinterpret_cast<WPARAM>(static_cast<CControlBase*>(pPrice)),
                     reinterpret_cast<LPARAM>(L"2330|0100")));
    EXPECT_EQ(CString(L"10.05"), pPrice->GetTitle());
    ASSERT_TRUE(CloseHolder());

    // Started only after the holder has closed, so any quote detail that the anchor messages might
    // open is counted and ended rather than left running modal.
    const DetailCloser closer;
    struct Case
    {
        UINT nMessage;
        CControlBase* pGone;
        const wchar_t* pszText;
        const char* pszLog;
    };
    const Case cases[] = {
        { 0x607, pPrice, L"2330|0100", "the price field of a price step is no control of an open dialog" },
        { 0x608, pPrice, L"2330|0100", "the price field of a price step is no control of an open dialog" },
        { 0x601, pAnchor, L"2330", "the anchor of a quote detail is no control of an open dialog" },
        { 0x606, pAnchor, L"TXFA4", "the anchor of a quote detail is no control of an open dialog" },
        { 0x5FF, pTitle, nullptr, "0x5FF names no control of an open dialog" },
        { 0x600, pTitle, nullptr, "0x600 names no control of an open dialog" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMessage);
        // The pointers now hold the addresses of destroyed controls; each message still returns 1,
        // and it must only log, never touch them.
        EXPECT_EQ(1, Send(c.nMessage, reinterpret_cast<WPARAM>(c.pGone), reinterpret_cast<LPARAM>(c.pszText)));
        EXPECT_TRUE(Logged(c.pszLog)) << LogText();
    }
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetA());
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetB());
    EXPECT_EQ(0, closer.Opened()) << "a quote detail opened under a control that has gone";
}
