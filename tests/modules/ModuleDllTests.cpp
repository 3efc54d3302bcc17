// The staged module DLLs as the program uses them: every export by its decorated name,
// the start-up report to the main window, and the per-account layout files.
#include "ModuleTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "service/CheckConnect.h"
#include "service/QRN.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ModuleTestKit;

namespace {

class ModuleDllTest : public ::testing::Test
{
protected:
    // The framework starts first, then the windows made on this thread at start-up are counted, so
    // ReportStopped can compare against that number later.
    void SetUp() override
    {
        DialogTestKit::StartFramework();
        // The pump's own message-only window is made now, so that it is counted in the start;
        // so is COM's, which the module's first dialog would otherwise start on this thread.
        DialogTestKit::PumpQueued();
        DuiSystem::EnsureComInitialised();
        m_nWindowsAtStart = MessageOnlyWindows();
    }
    void TearDown() override { DialogTestKit::StopFramework(); }

    // The quote module's report runs in a message-only window of this thread, and that
    // window goes when the report stops: with no window left, no report can follow.
    static int MessageOnlyWindows()
    {
        int nCount = 0;
        // FindWindowExW with HWND_MESSAGE walks every message-only window; only those owned by
        // this thread are counted, since other threads can own some as well.
        for (HWND hWnd = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hWnd;
             hWnd = ::FindWindowExW(HWND_MESSAGE, hWnd, nullptr, nullptr)) {
            if (::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId())
                ++nCount;
        }
        return nCount;
    }
    // The report has stopped once the count is back to its start-up value, that is, once the
    // report's own window is gone.
    bool ReportStopped() const { return MessageOnlyWindows() == m_nWindowsAtStart; }

    int m_nWindowsAtStart { 0 };
};

// "ZeloDlg_Init" from "?ZeloDlg_Init@@YAXPAVCWnd@@@Z": the definition's own name.
std::string PlainName(const char* pszDecorated)
{
    // The leading '?' is skipped and the text is cut at the first "@@"; for example,
    // "?Harbex_GetCAExpired@@YAHXZ" gives "Harbex_GetCAExpired".
    const std::string str(pszDecorated + 1);
    return str.substr(0, str.find("@@"));
}

} // namespace

TEST(ModuleExports, EveryDecoratedNameResolvesInTheProgramsOrderAndNoPlainNameIsExported)
{
    // The fixed counts make the test fail when a name is added to or dropped from either export
    // list.
    const struct { const wchar_t* pszFile; const std::vector<const char*>& names; size_t nCount; } modules[] = {
        { L"ZeloQuote.dll", kQuoteExports, 18 },
        { L"Harbex.dll", kTradeExports, 13 },
    };
    for (const auto& m : modules) {
        Module module(m.pszFile);
        ASSERT_TRUE(module.Handle()) << "cannot load " << testing::PrintToString(StagedModulePath(m.pszFile))
                                     << ", error " << ::GetLastError();
        EXPECT_EQ(m.names.size(), m.nCount);
        for (const char* pszName : m.names) {
            EXPECT_TRUE(::GetProcAddress(module.Handle(), pszName)) << "missing export " << pszName;
            // The plain name must not resolve, so each function is reachable only by its decorated
            // name.
            EXPECT_FALSE(::GetProcAddress(module.Handle(), PlainName(pszName).c_str()))
                << "exported without decoration: " << PlainName(pszName);
        }
    }
}

TEST_F(ModuleDllTest, QuoteModuleReportsItsLinesInOrderThenTheEndOnce)
{
    Module quote(L"ZeloQuote.dll");
    ASSERT_TRUE(quote.Handle());
    auto setQrnInfo = quote.Get<ZeloDlg::SetQRNInfo>(QuoteExport::SetQRNInfo);
    auto init = quote.Get<ZeloDlg::Init>(QuoteExport::Init);
    auto finish = quote.Get<ZeloDlg::Finish>(QuoteExport::Finish);
    ASSERT_TRUE(setQrnInfo && init && finish);

    QRN::_QRN qrn;
    qrn.uid = L"A100";
    // Only the quote line of the probe is filled in; its text reappears in the third expected
    // report line.
    checkconnect::_checkConnect probe;
    probe.quoteOk = 1;
    probe.quoteText = L"(10.0.*.*:7000)";
    setQrnInfo(qrn, probe);
    // The third expected line still shows the text given at the call, so the module kept its own
    // copy.
    probe.quoteText = L"(changed after the call)";   // lent, not kept: the module holds a copy

    TargetWindow main;
    init(main.Wnd());
    // Wait up to 10 s for the 0x4AA end, then up to 5 s for the report's window to go.
    EXPECT_TRUE(DialogTestKit::PumpUntil([&] { return main.HasEnded(); }, 10000)) << "no end message";
    // Nothing may follow the end.
    EXPECT_TRUE(DialogTestKit::PumpUntil([this] { return ReportStopped(); }, 5000)) << "the report goes on after its end";
    // A last pump delivers anything posted late, so an extra message after the end would show up
    // in the count below.
    DialogTestKit::PumpQueued();

    const std::vector<std::wstring> expected = { L"讀取系統設定", L"載入商品資料", L"連線報價主機(10.0.*.*:7000)",
        L"載入版面設定" };
    const auto& reports = main.Reports();
    // Exactly four text lines, then exactly one end: a repeated end or a line after the end
    // changes the size.
    ASSERT_EQ(reports.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reports[i].uMsg, 0x4A3u) << "report " << i;
        EXPECT_EQ(reports[i].strText, expected[i]) << "report " << i;
    }
    EXPECT_EQ(reports.back().uMsg, 0x4AAu);
    finish(main.Wnd());
}

TEST_F(ModuleDllTest, QuoteModuleReportToAMainWindowThatIsGoneEndsQuietlyAndTheNextOneIsServed)
{
    Module quote(L"ZeloQuote.dll");
    auto init = quote.Get<ZeloDlg::Init>(QuoteExport::Init);
    auto finish = quote.Get<ZeloDlg::Finish>(QuoteExport::Finish);
    ASSERT_TRUE(init && finish);

    // The target is destroyed right after Init, so the report has no window to send to and must
    // still stop, as the window count returning to its start value shows.
    TargetWindow gone;
    init(gone.Wnd());
    gone.Destroy();
    EXPECT_TRUE(DialogTestKit::PumpUntil([this] { return ReportStopped(); }, 10000))
        << "the report to the window that is gone did not end";

    TargetWindow main;
    init(main.Wnd());
    EXPECT_TRUE(DialogTestKit::PumpUntil([&] { return main.HasEnded(); }, 10000));
    // The second report, to a live window, still delivers all four lines and the end, so the
    // report that failed left nothing behind that blocks the next.
    EXPECT_EQ(main.Reports().size(), 5u);
    finish(main.Wnd());
}

TEST_F(ModuleDllTest, QuoteModuleFinishStopsAReportUnderWay)
{
    Module quote(L"ZeloQuote.dll");
    auto init = quote.Get<ZeloDlg::Init>(QuoteExport::Init);
    auto finish = quote.Get<ZeloDlg::Finish>(QuoteExport::Finish);
    ASSERT_TRUE(init && finish);
    TargetWindow main;
    // Finish comes before any message is pumped; the report's window must already be gone when
    // Finish returns, and pumping afterwards must deliver no report.
    init(main.Wnd());
    finish(main.Wnd());
    EXPECT_TRUE(ReportStopped()) << "the report goes on after the finish";
    DialogTestKit::PumpQueued();
    EXPECT_TRUE(main.Reports().empty());
}

TEST_F(ModuleDllTest, QuoteModuleKeepsTheLayoutOfEachAccountInItsOwnFile)
{
    Module quote(L"ZeloQuote.dll");
    auto setQrnInfo = quote.Get<ZeloDlg::SetQRNInfo>(QuoteExport::SetQRNInfo);
    auto save = quote.Get<ZeloDlg::SaveLayoutSetting>(QuoteExport::SaveLayoutSetting);
    auto load = quote.Get<ZeloDlg::LoadLayoutSetting>(QuoteExport::LoadLayoutSetting);
    ASSERT_TRUE(setQrnInfo && save && load);
    // The USER tree is removed first, so no layout file from an earlier run can be loaded.
    const std::wstring strScr = TestFiles::ProgramFolder() + L"USER\\SCR\\";
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");

    // The module's account is switched by SetQRNInfo alone, with an empty probe.
    auto useAccount = [&](const wchar_t* pszUid) {
        QRN::_QRN qrn;
        qrn.uid = pszUid;
        checkconnect::_checkConnect probe;
        setQrnInfo(qrn, probe);
    };
    // The panel's name is what the save writes into the account's file, as the check on
    // alice_layout.json shows.
    std::unique_ptr<CDuiPanel> panel(new CDuiPanel(nullptr, nullptr));
    panel->SetName(L"layout_full");

    useAccount(L"alice");
    EXPECT_FALSE(load(panel.get())) << "no layout saved yet";
    EXPECT_TRUE(save(panel.get()));
    EXPECT_NE(TestFiles::ReadFile(strScr + L"alice_layout.json").find("\"layout_full\""), std::string::npos);
    EXPECT_TRUE(load(panel.get()));

    useAccount(L"bob");
    EXPECT_FALSE(load(panel.get())) << "alice's layout is not bob's";
    // A panel given as an array makes bob's file malformed, so the load is refused.
    TestFiles::WriteFile(strScr + L"bob_layout.json", "{\"panel\": [], \"splitXml\": \"x.xml\"}");
    EXPECT_FALSE(load(panel.get())) << "a malformed file is refused";

    // An id with backslashes and dots is refused, and nothing lands at the program folder's root.
    useAccount(L"..\\..\\evil");
    EXPECT_FALSE(save(panel.get()));
    EXPECT_FALSE(TestFiles::Exists(TestFiles::ProgramFolder() + L"evil_layout.json"));
    EXPECT_FALSE(save(nullptr));
    EXPECT_FALSE(load(nullptr));
    TestFiles::RemoveTree(TestFiles::ProgramFolder() + L"USER");
}

TEST(ModuleAnswers, MessageHooksDeclineAndTheSmallQuestionsAnswerPlainly)
{
    Module quote(L"ZeloQuote.dll");
    Module trade(L"Harbex.dll");
    ASSERT_TRUE(quote.Handle() && trade.Handle());
    auto marketType = quote.Get<ZeloDlg::GetStockMarketType>(QuoteExport::GetStockMarketType);
    auto profiles = quote.Get<ZeloDlg::GetAllStockProfile>(QuoteExport::GetAllStockProfile);
    auto quoteDef = quote.Get<ZeloDlg::DefWindowProc>(QuoteExport::DefWindowProc_);
    auto quoteCreate = quote.Get<ZeloDlg::CreateDialog>(QuoteExport::CreateDialog_);
    auto quoteHandler = quote.Get<ZeloDlg::GetPanelHandler>(QuoteExport::GetPanelHandler);
    auto tradeDef = trade.Get<Harbex::DefWindowProc>(TradeExport::DefWindowProc_);
    auto tradeHandler = trade.Get<Harbex::GetPanelHandler>(TradeExport::GetPanelHandler);
    auto caExpired = trade.Get<Harbex::GetCAExpired>(TradeExport::GetCAExpired);
    ASSERT_TRUE(marketType && profiles && quoteDef && quoteCreate && quoteHandler && tradeDef && tradeHandler && caExpired);

    // Codes that match none of the shown forms, and the empty code, give an empty market string.
    const struct { const wchar_t* pszCode; const wchar_t* pszMarket; } codes[] = {
        { L"2330", L"0100" }, { L"6488", L"0200" }, { L"0050", L"010F" }, { L"00878", L"010F" },
        { L"TXFA4", L"0300" }, { L"MTXA4", L"0300" }, { L"TXO18000L4", L"0400" }, { L"ABC", L"" }, { L"", L"" },
    };
    for (const auto& c : codes)
        EXPECT_EQ(marketType(c.pszCode), CStringW(c.pszMarket)) << testing::PrintToString(std::wstring(c.pszCode));

    EXPECT_TRUE(profiles());
    // Every call returns the same pointer to the module's profile table.
    EXPECT_EQ(profiles(), profiles()) << "one table, owned by the module";
    // Each listed message, WM_PAINT included, gets 0 from both modules' message hooks and from the
    // quote module's CreateDialog export.
    for (UINT uMsg : { 0x489u, 0x4E0u, 0x4C6u, 0x4D1u, static_cast<UINT>(WM_PAINT) }) {
        EXPECT_EQ(quoteDef(uMsg, 1, 2), 0) << uMsg;
        EXPECT_EQ(quoteCreate(uMsg, 1, 2), 0) << uMsg;
        EXPECT_EQ(tradeDef(uMsg, 1, 2), 0) << uMsg;
    }
    // The quote module's handlers, by the names the program and the skin use; no others.
    for (const wchar_t* pszName : { L"DuiHandlerSaveCustomView", L"DuiHandlerLoadCustomView", L"DuiHandlerSplitTab" }) {
        // The test takes each handler into a unique_ptr, so every handler it asks for is deleted
        // at the end of the loop.
        std::unique_ptr<CDuiHandler> pHandler(quoteHandler(nullptr, pszName));
        EXPECT_NE(pHandler, nullptr) << testing::PrintToString(std::wstring(pszName));
    }
    std::unique_ptr<CDuiHandler> pSplitTab(quoteHandler(nullptr, L"DuiHandlerSplitTab"));
    ASSERT_NE(pSplitTab, nullptr);
    EXPECT_STREQ(pSplitTab->GetClassName(), L"class CDuiHandlerSplitTab");
    // The lookup is case-sensitive: the same name in lower case gives no handler, and neither
    // module gives one for an unknown name.
    EXPECT_EQ(quoteHandler(nullptr, L"duihandlersplittab"), nullptr);
    EXPECT_EQ(quoteHandler(nullptr, L"any"), nullptr);
    EXPECT_EQ(tradeHandler(nullptr, L"any"), nullptr);
    // The trade module's GetCAExpired export answers 0.
    EXPECT_EQ(caExpired(), 0);
}
