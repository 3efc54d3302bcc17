// The main window's private messages: what reaches the modules and their views, the order
// bar and who frees its record, the busy count, the layout, the titles, the news dialog,
// the message boxes, the tray icon, and the hand-over of the window to the modules.
#include "MainWndTestKit.h"
#include "app/CMessageLedger.h"
#include "DialogTestKit.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "modules/common/ZeloOrderRecord.h"
#include "platform/CW2A.h"
#include <algorithm>
#include <string>
#include <vector>

using namespace MainWndTestKit;

namespace {

// Records the names of the main timers that tick.
class TimerRecorder : public CDuiHandler
{
public:
    explicit TimerRecorder(std::vector<CString>& names) : m_names(names) {}
    void OnTimer(UINT, CString strTimerName) override
    {
        // Keeps each name once, in the order of its first tick, so a timer that ticks many times
        // gives a single entry.
        if (std::find(m_names.begin(), m_names.end(), strTimerName) == m_names.end())
            m_names.push_back(strTimerName);
    }
    std::vector<CString>& m_names;
};

std::string Narrow(const std::wstring& strText)
{
    // Converts to UTF-8 so that gtest failure output shows the wide texts; the CW2A temporary
    // lives until the std::string has been built from it.
    return CW2A(strText.c_str(), CP_UTF8).m_psz;
}

bool Contains(const std::wstring& strText, const wchar_t* pszPart)
{
    return strText.find(pszPart) != std::wstring::npos;
}

class MainWindowMessages : public MainWindowTest
{
protected:
    std::vector<CString> m_timers;

    // The recorder writes into m_timers by reference for as long as DuiSystem calls it, so
    // m_timers must not be cleared by reassignment, only with clear().
    void RecordTimers() { DuiSystem::Instance()->AddDuiHandler(new TimerRecorder(m_timers)); }
    bool TimerTicked(const wchar_t* pszName) const
    {
        return std::find(m_timers.begin(), m_timers.end(), CString(pszName)) != m_timers.end();
    }
    void StopOrderTimers()
    {
        // These are the two timers an order-bar request starts; killing them keeps them from
        // ticking into the next case.
        DuiSystem::Instance()->KillMainTimerByName(L"SHOW_ORDER_LAYOUT");
        DuiSystem::Instance()->KillMainTimerByName(L"CHANGE_FULL_LAYOUT");
    }
    // The box's title and text while it shows; the user then clicks its OK button (a box
    // the click did not close is ended, so that the test goes on).
    void ReadNextMessageBox(CString& strTitle, CString& strText, bool& bClosedByClick)
    {
        // Reset first, so that a box that never appears leaves the flag false.
        bClosedByClick = false;
        // Armed before the message that opens the box is sent. The lambdas capture the caller's
        // locals by reference, so those locals must outlive the Send.
        RunWhen([] {
            CDlgBase* pBox = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_msgbox");
            return pBox && ::IsWindowVisible(pBox->GetSafeHwnd());
        },
            [&strTitle, &strText, &bClosedByClick](bool bReady) {
                CDlgBase* pBox = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_msgbox");
                if (!pBox)
                    return;
                if (auto* pTitle = dynamic_cast<CControlBaseFont*>(pBox->GetControl(L"msgbox.title")))
                    strTitle = pTitle->GetTitle();
                if (auto* pText = dynamic_cast<CControlBaseFont*>(pBox->GetControl(L"msgbox.text")))
                    strText = pText->GetTitle();
                const HWND hBox = pBox->GetSafeHwnd();
                CControlBase* pOK = pBox->GetControl(L"button.ok");
                // Only a box reported ready is clicked, at the centre of its OK button; otherwise
                // its texts are still read.
                if (bReady && pOK)
                    DialogTestKit::Click(hBox, pOK->GetRect().CenterPoint());
                // Counts as closed by the click only when the click actually set IDOK as the box's
                // modal result.
                bClosedByClick = bReady && pOK && pBox->GetModalResult() == IDOK;
                // Ends any box the click did not close, so its modal loop returns and the Send
                // that opened it can come back.
                if (!bClosedByClick)
                    ::PostMessageW(hBox, DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
            });
    }
};

} // namespace

TEST_F(MainWindowMessages, BroadcastsReachEveryModuleViewAfterTheModulesDeclined)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    struct Case
    {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
        const wchar_t* pszViews;
    };
    // Most numbers reach both views unchanged. The last three reach them under another number:
    // 0x4AD arrives as 0x4A9 with lParam 1, and both 0x4D3 and 0x4DE arrive as 0x4DB, as the
    // expected strings show.
    const Case cases[] = {
        { 0x46F, 5, 6, L"viewA:46F,5,6;viewB:46F,5,6;" },
        { 0x481, 7, 0, L"viewA:481,7,0;viewB:481,7,0;" },
        { 0x482, 0, 8, L"viewA:482,0,8;viewB:482,0,8;" },
        { 0x483, 1, 1, L"viewA:483,1,1;viewB:483,1,1;" },
        { 0x4ED, 2, 3, L"viewA:4ED,2,3;viewB:4ED,2,3;" },
        { 0x4F0, 4, 5, L"viewA:4F0,4,5;viewB:4F0,4,5;" },
        { 0x4F1, 6, 7, L"viewA:4F1,6,7;viewB:4F1,6,7;" },
        { 0x4AD, 9, 0, L"viewA:4A9,9,1;viewB:4A9,9,1;" },
        { 0x4D3, 3, 4, L"viewA:4DB,3,4;viewB:4DB,3,4;" },
        { 0x4DE, 5, 2, L"viewA:4DB,5,2;viewB:4DB,5,2;" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMessage);
        // Clears both the quote module's calls and the views' messages, so each case sees only its
        // own.
        ResetModules();
        EXPECT_EQ(1, Send(c.nMessage, c.wParam, c.lParam));
        // The views are reached through queued messages, hence the pump. The EXPECT that follows
        // gives a readable difference if the wait timed out.
        PumpUntil([&] { return ViewMessages() == c.pszViews; }, 2000);
        EXPECT_EQ(Narrow(c.pszViews), Narrow(ViewMessages()));
        wchar_t szAsked[16] {};
        // For example, 0x46F gives "Q:46F;": the quote module logs the hex number of each message
        // it is asked about, and it must be asked before any view is reached.
        _snwprintf(szAsked, 16, L"Q:%X;", c.nMessage);
        EXPECT_TRUE(Contains(QuoteCalls(), szAsked)) << "the quote module was not asked first";
    }

    // A message the quote module serves goes no further.
    ResetModules();
    // Makes the quote module report 0x481 as served.
    ConsumeInQuoteModule(0x481);
    EXPECT_EQ(1, Send(0x481, 1, 2));
    PumpQueued();
    // Empty: a message the quote module served was not broadcast to the views.
    EXPECT_EQ("", Narrow(ViewMessages()));
}

TEST_F(MainWindowMessages, ModuleValuesReachBothModulesWhateverTheyAnswer)
{
    LoadTradeModule();
    ASSERT_NE(nullptr, OpenMainWindow());
    struct Case
    {
        UINT nMessage;
        bool bConsumedByQuote;
        bool bTradeAsked;
    };
    // Per the cases, 0x489 and 0x4E0 are asked of the trade module even when the quote module
    // served them, while 0x4B3 stops at a quote module that serves it.
    const Case cases[] = {
        { 0x489, true, true },
        { 0x4E0, false, true },
        { 0x4B3, true, false },   // any other message: a module that serves it ends the call
        { 0x4B3, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMessage);
        ResetModules();
        if (c.bConsumedByQuote)
            ConsumeInQuoteModule(c.nMessage);
        EXPECT_EQ(1, Send(c.nMessage, 1, 2));
        wchar_t szTrade[16] {};
        // For example, "T:489;", the trade module's log entry for a message it was asked about.
        _snwprintf(szTrade, 16, L"T:%X;", c.nMessage);
        EXPECT_EQ(c.bTradeAsked, Contains(TradeCalls(), szTrade)) << Narrow(TradeCalls());
    }
}

TEST_F(MainWindowMessages, OrderBusyCountNeverGoesBelowZero)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    struct Step
    {
        UINT nMessage;
        LRESULT nResult;
        int nCount;
        bool bBusy;
    };
    // Trace: from 0, 0x4DA leaves the count at 0 and returns 1. Two 0x4D9 raise it to 2. The next
    // 0x4DA drops it to 1 but returns 0 because the window is still busy. Two more 0x4DA leave it
    // at 0 and return 1 each.
    const Step steps[] = {
        { 0x4DA, 1, 0, false },   // from 0: stays 0, not busy
        { 0x4D9, 1, 1, true },
        { 0x4D9, 1, 2, true },
        { 0x4DA, 0, 1, true },    // still busy: left to the dialog's own handling
        { 0x4DA, 1, 0, false },
        { 0x4DA, 1, 0, false },
    };
    int nStep = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(nStep++);
        EXPECT_EQ(step.nResult, Send(step.nMessage));
        EXPECT_EQ(step.nCount, m_pMain->GetOrderBusyCount());
        EXPECT_EQ(step.bBusy, m_pMain->IsOrderBusy());
    }

    // A busy count the quote module serves is not counted here.
    ConsumeInQuoteModule(0x4D9);
    EXPECT_EQ(1, Send(0x4D9));
    // The count stays at the 0 left by the last step, because a 0x4D9 served by the quote module
    // is not counted by the window.
    EXPECT_EQ(0, m_pMain->GetOrderBusyCount());
}

TEST_F(MainWindowMessages, OrderRequestOpensTheBarOrGoesToTheModulesWhichKeepItsRecord)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    RecordTimers();
    struct Case
    {
        const char* pszWhat;
        bool bBusy;
        LPARAM lParam;
        const char* pszLayoutText;
        bool bOpens;
    };
    // An idle window opens the bar whatever the layout text. A busy window without lParam does not
    // open it. lParam 1 forces the bar open while busy.
    const Case cases[] = {
        { "idle, layout text", false, 0, "B", true },
        { "idle, no layout text", false, 0, "", true },
        { "busy", true, 0, "B", false },
        { "busy but forced", true, 1, "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The request flag is static, so it would otherwise carry over from the previous case.
        CZeloMainDlg::SetOrderBarRequested(false);
        // Drains the busy count to 0 with 0x4DA, which never takes it below zero, so each case
        // starts from the same state.
        while (m_pMain->GetOrderBusyCount() > 0)
            Send(0x4DA);
        if (c.bBusy)
            Send(0x4D9);
        ResetModules();
        m_timers.clear();
        auto* pRecord = new ZeloOrderRecord;
        pRecord->texts[ZeloOrderRecord::LayoutTextIndex] = c.pszLayoutText;
        WatchDeletes(pRecord);
        // From here the window owns the record until it offers the record to the modules.
        m_pMain->AdoptOrderRecord(pRecord);   // as the order button does
        EXPECT_EQ(1, Send(0x4CF, reinterpret_cast<WPARAM>(pRecord), c.lParam));
        // The pending list is already empty when Send returns: offering the record hands it over
        // at once.
        EXPECT_EQ(0u, m_pMain->GetPendingOrderRecordCount()) << "the modules were offered the record: it is theirs";
        if (c.bOpens)
            PumpUntil([&] { return TimerTicked(L"SHOW_ORDER_LAYOUT"); }, 3000);
        // Runs the queued messages before the delete count is read, so that a late free by the
        // window would also be caught.
        PumpQueued();
        EXPECT_EQ(0, WatchedDeletes()) << "the shell freed a record the modules may keep";
        EXPECT_TRUE(Contains(QuoteCalls(), L"Q:4CF;")) << "the modules were not offered the record";
        // Theirs from that offer on: the shell posts it no more.
        EXPECT_EQ(0, OfferCount(L'Q', 0x4D1)) << "the shell posted a record that is the modules'";
        EXPECT_EQ(c.bOpens, CZeloMainDlg::IsOrderBarRequested());
        EXPECT_EQ(c.bOpens, TimerTicked(L"SHOW_ORDER_LAYOUT"));
        // CHANGE_FULL_LAYOUT starts only when the bar opens and the layout text is non-empty: "B"
        // starts it, while "" does not.
        EXPECT_EQ(c.bOpens && *c.pszLayoutText != '\0', TimerTicked(L"CHANGE_FULL_LAYOUT"));
        StopOrderTimers();
        // The modules' to free; this test stands in for them.
        delete pRecord;
    }
}

// Who frees an order record, over every way it can take: the window frees a record of its
// own once where no module can have seen it, and never one that a module was offered.
TEST_F(MainWindowMessages, OrderRecordIsFreedByTheWindowOnlyWhereNoModuleCanHaveSeenIt)
{
    enum Way
    {
        Served,              // the request and the record's message are served
        WindowGoesAfterRequest,   // the window goes with the record's message on its way
        WindowGoesBeforeRequest,  // the order button's request is still queued when it goes
    };
    struct Case
    {
        const char* pszWhat;
        const wchar_t* pszTemplate;
        bool bModules;
        bool bBusy;
        UINT uConsumed;      // the message the quote module takes for itself, or 0
        Way way;
        int nFreed;
    };
    // A count of 1 appears only where no module can have seen the record: whenever no module is
    // loaded, or, with modules loaded, only when the window goes before its queued request is
    // handled.
    const Case cases[] = {
        { "modules: the order bar opens", L"dlg_main", true, false, 0, Served, 0 },
        { "modules: busy, the request goes to them", L"dlg_main", true, true, 0, Served, 0 },
        { "modules: one takes the request", L"dlg_main", true, false, 0x4CF, Served, 0 },
        { "modules: one takes the record", L"dlg_main", true, false, 0x4D1, Served, 0 },
        { "modules: no order bar", L"dlg_main_lite", true, false, 0, Served, 0 },
        { "modules: the window goes after the request", L"dlg_main", true, false, 0, WindowGoesAfterRequest, 0 },
        { "modules: the window goes before the request", L"dlg_main", true, false, 0, WindowGoesBeforeRequest, 1 },
        { "no module: the order bar opens", L"dlg_main", false, false, 0, Served, 1 },
        { "no module: busy", L"dlg_main", false, true, 0, Served, 1 },
        { "no module: no order bar", L"dlg_main_lite", false, false, 0, Served, 1 },
        { "no module: the window goes after the request", L"dlg_main", false, false, 0, WindowGoesAfterRequest, 1 },
        { "no module: the window goes before the request", L"dlg_main", false, false, 0, WindowGoesBeforeRequest, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The modules are never reloaded in this loop, so the cases are ordered with every module
        // case first.
        if (!c.bModules)
            m_pApp->GetModuleHost().UnloadModules();
        CZeloMainDlg::SetOrderBarRequested(false);
        ASSERT_NE(nullptr, OpenMainWindow(c.pszTemplate));
        ResetModules();
        if (c.uConsumed)
            ConsumeInQuoteModule(c.uConsumed);
        if (c.bBusy)
            Send(0x4D9);
        ZeloOrderRecord* pRecord = nullptr;
        if (c.way == WindowGoesBeforeRequest) {
            // Simulates the order button's click. Its request is queued rather than handled at
            // once, so the record stays pending when the window goes.
            m_pMain->GetMainHandler()->OnDuiMessage(0, L"statusbar_btn_order", DuiKit::kNotifyLButtonDown, 0, 0);
            // The request is on its way: the window owns its record, and the ledger holds it.
            ASSERT_EQ(1u, m_pMain->GetPendingOrderRecords().size());
            // ASSERT_LE, because the ledger may hold other pending messages besides this request.
            ASSERT_LE(1u, CMessageLedger::GetPendingCount());
            pRecord = m_pMain->GetPendingOrderRecords().front();
            WatchDeletes(pRecord);
        } else {
            pRecord = new ZeloOrderRecord;
            WatchDeletes(pRecord);
            m_pMain->AdoptOrderRecord(pRecord);   // as the order button does
            EXPECT_EQ(1, Send(0x4CF, reinterpret_cast<WPARAM>(pRecord), 0));
            // Only Served pumps here. WindowGoesAfterRequest leaves the messages that follow 0x4CF
            // still queued when the window is removed.
            if (c.way == Served)
                PumpQueued();
        }
        StopOrderTimers();
        m_pMain->SetExitCode(1);
        DuiSystem::Instance()->RemoveDuiDialog(m_pMain);
        m_pMain = nullptr;
        // Lets the messages still queued for the removed window run or be dropped before the
        // delete count is read.
        PumpQueued();
        EXPECT_EQ(c.nFreed, WatchedDeletes());
        // The test frees the record only when the window did not, so each record is freed exactly
        // once.
        if (WatchedDeletes() == 0)
            delete pRecord;   // the modules' to free; this test stands in for them
        WatchDeletes(nullptr);
    }
}

TEST_F(MainWindowMessages, OrderBarShowsClosesAndTheFullLayoutMoves)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CControlBase* pBar = m_pMain->GetControl(L"order_bar");
    CControlBaseFont* pButton = TextControl(L"statusbar_btn_order");
    CControlBase* pFull = m_pMain->GetControl(L"layout_full");
    ASSERT_TRUE(pBar && pButton && pFull);
    CRect rcClient;
    m_pMain->GetClientRect(&rcClient);

    // 0x4EC shows the bar and switches the order button to its close text and skin.
    EXPECT_EQ(1, Send(0x4EC));
    EXPECT_TRUE(pBar->IsControlVisible());
    EXPECT_EQ(CString(L"關閉下單"), pButton->GetTitle());
    EXPECT_EQ(CString(L"IDB_BT_CLOSEORDER"), pButton->GetSkin());

    EXPECT_EQ(1, Send(0x4F8));
    // Negative position values count from the right and bottom edges. Trace: -176 puts the bottom
    // at rcClient.bottom - 176 after 0x4F8, and -33 at rcClient.bottom - 33 after 0x4F7.
    EXPECT_EQ(CString(L"3,75,-3,-176"), pFull->GetPosStr());
    EXPECT_EQ(rcClient.bottom - 176, pFull->GetRect().bottom);
    EXPECT_EQ(1, Send(0x4F7));
    EXPECT_EQ(CString(L"3,75,-3,-33"), pFull->GetPosStr());
    EXPECT_EQ(rcClient.bottom - 33, pFull->GetRect().bottom);

    CZeloMainDlg::SetOrderBarRequested(true);
    // Besides hiding the bar and restoring the button, 0x4D0 also clears the static request flag.
    EXPECT_EQ(1, Send(0x4D0));
    EXPECT_FALSE(CZeloMainDlg::IsOrderBarRequested());
    EXPECT_FALSE(pBar->IsControlVisible());
    EXPECT_EQ(CString(L"開啟下單"), pButton->GetTitle());
    EXPECT_EQ(CString(L"IDB_BT_OPENORDER"), pButton->GetSkin());
}

TEST_F(MainWindowMessages, LayoutMessagesAreNotTakenWithoutTheFullLayout)
{
    ASSERT_NE(nullptr, OpenMainWindow(L"dlg_main_lite"));
    // Without layout_full the two layout messages return 0, while the bar messages below still
    // return 1.
    EXPECT_EQ(0, Send(0x4F7));
    EXPECT_EQ(0, Send(0x4F8));
    EXPECT_EQ(1, Send(0x4EC));
    EXPECT_EQ(1, Send(0x4D0));
    // No module views: the broadcasts reach nobody.
    EXPECT_EQ(1, Send(0x46F, 1, 2));
    PumpQueued();
    EXPECT_EQ("", Narrow(ViewMessages()));
}

TEST_F(MainWindowMessages, TitleTargetsTakeTheTextsAndTheModulesHearThem)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CControlBaseFont* pTitleA = TextControl(L"title.a");
    CControlBaseFont* pTitleB = TextControl(L"title.b");
    ASSERT_TRUE(pTitleA && pTitleB);
    static const wchar_t kFirst[] = L"台積電 2330";
    static const wchar_t kSecond[] = L"加權指數";

    // Without targets only the modules hear the titles.
    EXPECT_EQ(1, Send(0x4BA, reinterpret_cast<WPARAM>(kFirst), 3));
    // The title is passed on to the quote module as 0x4C6, whether or not a target is set.
    PumpUntil([&] { return Contains(QuoteCalls(), L"Q:4C6;"); }, 2000);
    EXPECT_TRUE(Contains(QuoteCalls(), L"Q:4C6;"));
    // With no target set, no control takes the title.
    EXPECT_EQ(CString(), pTitleA->GetTitle());

    EXPECT_EQ(1, Send(0x5FF, reinterpret_cast<WPARAM>(static_cast<CControlBase*>(pTitleA))));
    EXPECT_EQ(1, Send(0x600, reinterpret_cast<WPARAM>(static_cast<CControlBase*>(pTitleB))));
    EXPECT_EQ(pTitleA, CZeloMainDlg::GetTitleTargetA());
    EXPECT_EQ(pTitleB, CZeloMainDlg::GetTitleTargetB());
    ResetModules();
    EXPECT_EQ(1, Send(0x4BA, reinterpret_cast<WPARAM>(kFirst), 3));
    EXPECT_EQ(1, Send(0x5FE, reinterpret_cast<WPARAM>(kSecond), 4));
    EXPECT_EQ(CString(kFirst), pTitleA->GetTitle());
    EXPECT_EQ(CString(kSecond), pTitleB->GetTitle());
    // A find result different from rfind means at least two entries, one per title. For example,
    // "Q:4C6;Q:4C6;" gives 0 and 6.
    PumpUntil([&] { return QuoteCalls().find(L"Q:4C6;") != QuoteCalls().rfind(L"Q:4C6;"); }, 2000);
    EXPECT_NE(QuoteCalls().find(L"Q:4C6;"), QuoteCalls().rfind(L"Q:4C6;")) << "both titles reach the modules";

    // The targets go with the window whose dialogs hold them.
    m_pMain->SetExitCode(1);
    // Removing the main window must clear both static targets, which would otherwise point into
    // destroyed dialogs.
    DuiSystem::Instance()->RemoveDuiDialog(m_pMain);
    m_pMain = nullptr;
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetA());
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetB());
}

TEST_F(MainWindowMessages, NewsOpensOneNewsDialogWhoseBodyViewGetsTheNews)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    // The first 0x4B2 opens dlg_news; the second reuses the same dialog.
    EXPECT_EQ(1, Send(0x4B2, 11, 22));
    CDlgBase* pNews = DuiSystem::Instance()->GetDuiDialogByName(L"dlg_news");
    ASSERT_NE(nullptr, pNews);
    EXPECT_TRUE(::IsWindowVisible(pNews->GetSafeHwnd()));
    EXPECT_EQ(1, Send(0x4B2, 33, 44));
    EXPECT_EQ(pNews, DuiSystem::Instance()->GetDuiDialogByName(L"dlg_news")) << "a second news dialog opened";
    // The news body view gets each pair as 0x4A3, in the order sent.
    const std::wstring strExpected = L"news:4A3,11,22;news:4A3,33,44;";
    PumpUntil([&] { return ViewMessages() == strExpected; }, 2000);
    EXPECT_EQ(Narrow(strExpected), Narrow(ViewMessages()));
}

TEST_F(MainWindowMessages, MessageBoxesShowTheTextAndTheErrorTextIsFreedOnce)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CString strTitle, strText;
    bool bShown = false;   // and closed by the user's click
    static const wchar_t kNotice[] = L"委託已送出";
    ReadNextMessageBox(strTitle, strText, bShown);
    // Here the text is a static array passed in lParam, and the window does not free it.
    EXPECT_EQ(1, Send(0x4FA, 0, reinterpret_cast<LPARAM>(kNotice)));
    EXPECT_TRUE(bShown);
    EXPECT_EQ(CString(L"訊息通知"), strTitle);
    EXPECT_EQ(CString(kNotice), strText);

    auto* pError = new CStringW(L"下單失敗：餘額不足");
    WatchDeletes(pError);
    bShown = false;
    ReadNextMessageBox(strTitle, strText, bShown);
    // 0x5F6 takes a heap CStringW in lParam; after showing it, the window frees it exactly once,
    // as the count of 1 shows.
    EXPECT_EQ(1, Send(0x5F6, 0, reinterpret_cast<LPARAM>(pError)));
    EXPECT_TRUE(bShown);
    EXPECT_EQ(CString(L"訊息通知"), strTitle);
    EXPECT_EQ(CString(L"下單失敗：餘額不足"), strText);
    EXPECT_EQ(1, WatchedDeletes());
}

TEST_F(MainWindowMessages, ErrorTextIsFreedAlsoWhenNoBoxCanBeShown)
{
    RestartWithoutMessageBox();
    ASSERT_NE(nullptr, OpenMainWindow());
    auto* pError = new CStringW(L"連線中斷");
    WatchDeletes(pError);
    // The text is freed even when no box can be shown.
    EXPECT_EQ(1, Send(0x5F6, 0, reinterpret_cast<LPARAM>(pError)));
    EXPECT_EQ(1, WatchedDeletes());
    // A null lParam is accepted and returns 1 without showing a box.
    EXPECT_EQ(1, Send(0x5F6, 0, 0)) << "no text, no box";
}

TEST_F(MainWindowMessages, FuzzySearchAndStockProfilesGoToTheModules)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CControlBase* pEdit = m_pMain->GetControl(L"price");
    const INT_PTR nEdit = reinterpret_cast<INT_PTR>(pEdit);
    EXPECT_EQ(1, Send(0x603, static_cast<WPARAM>(nEdit), 5));
    EXPECT_EQ(1, Send(0x605, static_cast<WPARAM>(nEdit), 6));
    wchar_t szExpected[96] {};
    // Each entry logs the edit's address, the lParam, and a third value the window adds: 1 for
    // 0x603 and 3 for 0x605. %Id prints an INT_PTR.
    _snwprintf(szExpected, 96, L"Fuzzy:%Id,5,1;", nEdit);
    EXPECT_TRUE(Contains(QuoteCalls(), szExpected)) << Narrow(QuoteCalls());
    _snwprintf(szExpected, 96, L"Fuzzy:%Id,6,3;", nEdit);
    EXPECT_TRUE(Contains(QuoteCalls(), szExpected)) << Narrow(QuoteCalls());

    // Without the trade module nobody takes the profile; with it, it gets the quote module's.
    EXPECT_EQ(1, Send(0x604));
    LoadTradeModule();
    EXPECT_EQ(1, Send(0x604));
    // Once the trade module is loaded, it receives the address of the quote module's stock
    // profile.
    _snwprintf(szExpected, 96, L"Profile:%Id;", reinterpret_cast<INT_PTR>(StockProfile()));
    EXPECT_TRUE(Contains(TradeCalls(), szExpected)) << Narrow(TradeCalls());
}

TEST_F(MainWindowMessages, TrayLeftClickBringsTheWindowBackMaximisedRightClickDoesNot)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    const HWND hWnd = MainHwnd();
    ::ShowWindow(hWnd, SW_HIDE);
    PumpQueued();
    // Tray messages return 0. A right button release leaves the hidden window hidden, and a mouse
    // move does nothing.
    EXPECT_EQ(0, Send(DuiKit::kMsgTrayIcon, 0, WM_RBUTTONUP));
    PumpQueued();
    EXPECT_FALSE(::IsWindowVisible(hWnd)) << "the right button only saves the layout";
    EXPECT_EQ(0, Send(DuiKit::kMsgTrayIcon, 0, WM_MOUSEMOVE));
    EXPECT_FALSE(::IsWindowVisible(hWnd));

    EXPECT_EQ(0, Send(DuiKit::kMsgTrayIcon, 0, WM_LBUTTONDOWN));
    // Waits for the window to be both visible and in the foreground before checking the maximised
    // state.
    PumpUntil([hWnd] { return ::IsWindowVisible(hWnd) && ::GetForegroundWindow() == hWnd; }, 2000);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_TRUE(::IsZoomed(hWnd));
    EXPECT_EQ(hWnd, ::GetForegroundWindow());
}

TEST_F(MainWindowMessages, CreatedWindowHasItsMainHandlerAndTellsTheModulesOfARealExitOnly)
{
    struct Case
    {
        BOOL bRebuilt;
        int nExitCode;
        const wchar_t* pszCalls;
    };
    // A non-rebuilt window closing with ExitProgram makes the quote module see Init and Finish. A
    // rebuilt window closing with code 2 makes it see only SetAppMainWnd.
    const Case cases[] = {
        { FALSE, CZeloMainDlg::ExitProgram, L"Init;Finish;" },
        { TRUE, 2, L"SetAppMainWnd;" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pszCalls));
        ResetModules();
        auto* pMain = new CZeloMainDlg;
        pMain->SetRebuilt(c.bRebuilt);
        ASSERT_TRUE(pMain->CreateMainWindow());
        ASSERT_NE(nullptr, pMain->GetMainHandler());
        EXPECT_EQ(pMain, pMain->GetMainHandler()->GetMainWindow());
        // The main handler must also be the window's DUI handler, not only a handler that knows
        // the window.
        EXPECT_EQ(pMain->GetMainHandler(), pMain->GetDuiHandler()) << "the handler is not the window's";
        pMain->SetExitCode(c.nExitCode);
        DuiSystem::Instance()->RemoveDuiDialog(pMain);
        EXPECT_EQ(Narrow(c.pszCalls), Narrow(QuoteCalls()));
    }
}

// 0x4FA names the box's owner by its address: an owner that has closed since is not
// touched; the box shows without one and the log says so.
TEST_F(MainWindowMessages, MessageBoxOwnerThatHasClosedIsNotTouched)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    static const wchar_t kNotice[] = L"委託已送出";
    const char kLogLine[] = "the owner of a message box is no open dialog";
    // The open pass shows the box with no log line. The closed pass shows it too, without an
    // owner, and logs.
    for (const bool bClosed : { false, true }) {
        SCOPED_TRACE(bClosed ? "closed owner" : "open owner");
        // In the closed pass pOwner keeps the address of a destroyed dialog, and that stale
        // address is what 0x4FA receives.
        CDlgBase* pOwner = OpenHolder();
        ASSERT_NE(nullptr, pOwner);
        if (bClosed) {
            ASSERT_TRUE(CloseHolder());
        }
        CString strTitle, strText;
        bool bShown = false;
        ReadNextMessageBox(strTitle, strText, bShown);
        EXPECT_EQ(1, Send(0x4FA, reinterpret_cast<WPARAM>(pOwner), reinterpret_cast<LPARAM>(kNotice)));
        EXPECT_TRUE(bShown);
        EXPECT_EQ(CString(kNotice), strText);
        EXPECT_EQ(bClosed, LogText().find(kLogLine) != std::string::npos) << LogText();
        // In the open pass the holder is closed afterwards, so the next pass opens a fresh one.
        if (!bClosed) {
            ASSERT_TRUE(CloseHolder());
        }
    }
}
