// Loading the quote and trade modules: every export found by its decorated name, and a
// module that cannot serve stops with the message naming its file, unloaded exactly once.
#include "app/CZeloModuleHost.h"
#include "ProgramTestKit.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Collects every text the host hands to its message-box hook, so that tests can count and compare
// the messages instead of seeing a dialog. SetUp empties it before each test.
std::vector<std::wstring> g_messages;

// Matches the hook's shape (text, type, help id), ignores the type and help id, and answers IDOK
// as a user pressing OK would.
int RecordMessage(LPCTSTR lpszText, UINT /*nType*/, UINT /*nIDHelp*/)
{
    g_messages.push_back(lpszText);
    return IDOK;
}

class ModuleHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_messages.clear();
        // The hook goes in before any load call, so the first failure's message is recorded rather
        // than shown.
        m_host.SetMessageBox(RecordMessage);
    }

    CZeloModuleHost m_host;
};

} // namespace

TEST_F(ModuleHostTest, ResolvesEveryExportOfCompleteModules)
{
    m_host.SetQuoteFile(ProgramTestKit::FixtureModule(L"FixtureQuote.dll").c_str());
    m_host.SetTradeFile(ProgramTestKit::FixtureModule(L"FixtureTrade.dll").c_str());
    ASSERT_TRUE(m_host.LoadQuoteModule());
    ASSERT_TRUE(m_host.LoadTradeModule());
    // A load that succeeds reports nothing through the hook.
    EXPECT_TRUE(g_messages.empty());

    const auto& quote = m_host.Quote();
    // Each flag is one entry of the quote table, in this order. A failure message such as "quote
    // entry 2" therefore points at Init.
    const bool quoteEntries[] = { quote.SetQRNInfo != nullptr, quote.SetDuiSystem != nullptr,
        quote.Init != nullptr, quote.Finish != nullptr, quote.GetView != nullptr,
        quote.GetPanelHandler != nullptr, quote.DefWindowProc != nullptr,
        quote.OnTimer != nullptr, quote.SetDlgBuilder != nullptr,
        quote.IsMaxGroupNumber != nullptr, quote.SaveLayoutSetting != nullptr,
        quote.LoadLayoutSetting != nullptr, quote.ControlFUZZYVIew != nullptr,
        quote.GetAllStockProfile != nullptr, quote.GetStockMarketType != nullptr,
        quote.CreateDialog != nullptr, quote.SetSystemInfo != nullptr,
        quote.SetAppMainWnd != nullptr };
    // The sizeof division gives the number of flags, 18 for the quote table and 13 for the trade
    // table below.
    for (size_t i = 0; i < sizeof(quoteEntries) / sizeof(quoteEntries[0]); ++i)
        EXPECT_TRUE(quoteEntries[i]) << "quote entry " << i;
    const auto& trade = m_host.Trade();
    const bool tradeEntries[] = { trade.SetQRNInfo != nullptr, trade.SetDuiSystem != nullptr,
        trade.Init != nullptr, trade.SetDlgWnd != nullptr, trade.Finish != nullptr,
        trade.SetDlgBuilder != nullptr, trade.GetView != nullptr,
        trade.GetPanelHandler != nullptr, trade.DefWindowProc != nullptr,
        trade.SetAllStockProfile != nullptr, trade.GetCAExpired != nullptr,
        trade.GetDecrypt != nullptr, trade.GetEncrypt != nullptr };
    for (size_t i = 0; i < sizeof(tradeEntries) / sizeof(tradeEntries[0]); ++i)
        EXPECT_TRUE(tradeEntries[i]) << "trade entry " << i;

    m_host.UnloadModules();
    // GetModuleHandleW with the bare file name finds the DLL only while it is mapped in this
    // process. Unloading must also clear the table, as Init shows.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"FixtureQuote.dll")) << "the quote module stayed loaded";
    EXPECT_EQ(nullptr, m_host.Quote().Init);
}

// A module that fails is released by the host exactly once: the test holds one reference
// of its own, which must be the only one left afterwards.
TEST_F(ModuleHostTest, ModuleMissingOneExportStopsWithItsFileAndIsUnloadedOnce)
{
    const std::wstring strFile = ProgramTestKit::FixtureModule(L"FixtureQuoteMissingExport.dll");
    // The test's own reference keeps the DLL mapped after the host lets go. This is how the checks
    // below can tell a host that released once from one that released twice.
    HMODULE hOwn = ::LoadLibraryW(strFile.c_str());
    ASSERT_NE(nullptr, hOwn);
    // The decorated name is looked up exactly as written.
    ASSERT_EQ(nullptr, ::GetProcAddress(hOwn, "?ZeloDlg_SetAppMainWnd@@YAXPAVCWnd@@@Z"))
        << "the fixture must lack exactly this export";

    m_host.SetQuoteFile(strFile.c_str());
    EXPECT_FALSE(m_host.LoadQuoteModule());
    EXPECT_FALSE(m_host.IsQuoteLoaded());
    // A refused module leaves no partial table: even entries that the DLL does export stay null.
    EXPECT_EQ(nullptr, m_host.Quote().SetQRNInfo) << "entries of a refused module stay empty";
    ASSERT_EQ(1u, g_messages.size());
    // The message names the full file and the system error 127 (ERROR_PROC_NOT_FOUND), which
    // GetProcAddress reports for an export that is not there.
    EXPECT_EQ(L"ERROR: unable to find " + strFile + L" function (127)", g_messages[0]);

    // Still mapped here means the host gave up at most its own reference. Unmapped after the test
    // frees its one means the host did give up its own.
    EXPECT_NE(nullptr, ::GetModuleHandleW(strFile.c_str())) << "the host released more than its own reference";
    ::FreeLibrary(hOwn);
    EXPECT_EQ(nullptr, ::GetModuleHandleW(strFile.c_str())) << "the host kept its reference";
    // Unloading after a refused load must do no harm.
    m_host.UnloadModules();
}

TEST_F(ModuleHostTest, UnloadableModulesStopWithTheLoadMessage)
{
    // bTrade chooses the trade setter and loader; otherwise the quote ones are used.
    struct Case
    {
        const wchar_t* pszFile;
        bool bTrade;
    };
    const Case cases[] = {
        { L"NoSuchQuoteModule.dll", false },
        { L"", false },   // no "zeloquote" entry in the skin package
        { L"NoSuchTradeModule.dll", true },
    };
    for (const Case& c : cases) {
        g_messages.clear();
        // BOOL, because the loaders return BOOL.
        BOOL bLoaded;
        if (c.bTrade) {
            m_host.SetTradeFile(c.pszFile);
            bLoaded = m_host.LoadTradeModule();
        } else {
            m_host.SetQuoteFile(c.pszFile);
            bLoaded = m_host.LoadQuoteModule();
        }
        EXPECT_FALSE(bLoaded) << c.pszFile;
        // A failed load of either kind leaves both loaded flags false.
        EXPECT_FALSE(m_host.IsQuoteLoaded() || m_host.IsTradeLoaded()) << c.pszFile;
        ASSERT_EQ(1u, g_messages.size()) << c.pszFile;
        // Only the prefix is compared, because the text after "(" is not fixed by the test. For
        // the empty file name the prefix is "ERROR: unable to load  (", with two spaces.
        const std::wstring strPrefix = std::wstring(L"ERROR: unable to load ") + c.pszFile + L" (";
        EXPECT_EQ(0u, g_messages[0].find(strPrefix)) << "got: " << std::string(g_messages[0].begin(), g_messages[0].end());
    }
}

TEST_F(ModuleHostTest, TakesOnlyItsOwnApiValuesExactly)
{
    // Keys are matched exactly and case-sensitively. "ZeloQuote" and "HARBEX" are ignored,
    // "zeloquote" sets the quote file and "harbex" the trade file, and other keys such as
    // "msftedit" change neither.
    m_host.OnLoadValue(L"ZeloQuote", L"Wrong.dll");
    m_host.OnLoadValue(L"zeloquote", L"ZeloQuote.dll");
    m_host.OnLoadValue(L"HARBEX", L"Wrong.dll");
    m_host.OnLoadValue(L"harbex", L"Harbex.dll");
    m_host.OnLoadValue(L"msftedit", L"Wrong.dll");
    EXPECT_EQ(CString(L"ZeloQuote.dll"), m_host.GetQuoteFile());
    EXPECT_EQ(CString(L"Harbex.dll"), m_host.GetTradeFile());
    // A later package (the main one after the update one) replaces the value.
    m_host.OnLoadValue(L"zeloquote", L"Other.dll");
    EXPECT_EQ(CString(L"Other.dll"), m_host.GetQuoteFile());
}
