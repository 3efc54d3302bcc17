// Product classes and price steps: the class of each market type, a price field stepped by
// the module's messages on the program's own tick tables, the text of each tick size, and
// tables whose bad records are left out.
#include "MainWndTestKit.h"
#include "app/CPriceStepTables.h"
#include "framework/objects/CControlBaseFont.h"
#include "platform/CW2A.h"

using namespace MainWndTestKit;

namespace {

// Converts wide text to UTF-8 so gtest can compare and print it. The std::string is built from the
// temporary CW2A's buffer before that temporary ends with the full expression.
std::string Narrow(const CString& strText)
{
    return CW2A(strText.GetString(), CP_UTF8).m_psz;
}

// Adds nothing to MainWindowTest. It only names the group of tests that open the main window
// through the kit.
class PriceStep : public MainWindowTest
{
};

} // namespace

// The fixture module gives the market type written after the code's "|".
TEST_F(PriceStep, ProductClassFollowsTheMarketTypeTable)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    struct Case
    {
        const wchar_t* pszCode;
        const wchar_t* pszClass;
    };
    // In these rows 0100 and 0200 shrink to 01 and 02, while 010F, 010G and 020B keep all four
    // characters. An AU code under 0601 becomes 06GD, and futures and options take their product
    // from the code's leading letters. An unknown prefix gives Default. Types such as 0500, TSE or
    // no type at all give an empty class.
    const Case cases[] = {
        { L"2330|0100", L"01" },
        { L"0050|010F", L"010F" },
        { L"2881|010G", L"010G" },
        { L"6488|0200", L"02" },
        { L"6488|020G", L"02" },       // "0G" is special on the listed market only
        { L"00679B|020B", L"020B" },
        { L"AU9999|0601", L"06GD" },
        { L"AG9999|0601", L"0601" },
        { L"X|0702", L"0702" },
        { L"X|0705", L"07" },
        { L"X|0803", L"0803" },
        { L"X|0804", L"08" },
        { L"X|0977", L"09" },
        { L"TXFA4|0300", L"TX" },
        { L"*TXFA4|0300", L"TX" },     // "*" marks are not part of the product
        { L"MTXA4|0300", L"MTX" },
        { L"TEFA4|0300", L"TE" },
        { L"CDFA4|0300", L"Default" },
        { L"NYFA4|0307", L"ETF" },
        { L"TXO18000L4|0400", L"TXO" },
        { L"TEO900L4|0400", L"TEO" },
        { L"CAO45L4|0400", L"Default" },
        { L"2330|0500", L"" },
        { L"2330|TSE", L"" },
        { L"2330", L"" },               // no market type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pszCode));
        // Comparing as UTF-8 lets a failure print both classes readably, with the code as the
        // trace.
        EXPECT_EQ(Narrow(c.pszClass), Narrow(m_pMain->GetProductClass(c.pszCode)));
    }
}

TEST_F(PriceStep, PriceFieldStepsByTheExchangesTicks)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    CControlBaseFont* pPrice = TextControl(L"price");
    ASSERT_NE(nullptr, pPrice);
    struct Case
    {
        const wchar_t* pszCode;
        const wchar_t* pszPrice;
        bool bUp;
        const wchar_t* pszStepped;
    };
    // Prices are text, and the expected value is the exact text the field shows afterwards, so
    // these rows also pin the decimals. For example, 55 up becomes 55.1, not 55.10.
    const Case cases[] = {
        // Stocks: on a tick down goes one lower; between ticks to the tick below.
        { L"2330|0100", L"10.05", false, L"10.00" },
        { L"2330|0100", L"10.07", false, L"10.05" },
        { L"2330|0100", L"10.07", true, L"10.10" },
        { L"2330|0100", L"9.99", true, L"10.00" },
        { L"2330|0100", L"55", true, L"55.1" },
        { L"2330|0100", L"150", true, L"150.5" },
        { L"2330|0100", L"600", true, L"601" },
        { L"2330|0100", L"1500", false, L"1495" },
        // On the edge of two ranges the step takes the tick of the range it goes into.
        { L"2330|0100", L"10", true, L"10.05" },
        { L"2330|0100", L"10", false, L"9.99" },
        { L"2330|0100", L"1000", true, L"1005" },
        { L"2330|0100", L"1000", false, L"999" },
        { L"6488|0200", L"48.20", true, L"48.25" },
        // ETFs.
        { L"0050|010F", L"45.00", true, L"45.01" },
        { L"0050|010F", L"50", true, L"50.05" },
        { L"0050|010F", L"50", false, L"49.99" },
        { L"0050|010F", L"120.00", true, L"120.05" },
        // Index futures beyond 32 bits of hundred-thousandths.
        { L"TXFA4|0300", L"30000", true, L"30001" },
        { L"TXFA4|0300", L"30000", false, L"29999" },
        { L"MTXA4|0300", L"17500", false, L"17499" },
        { L"TEFA4|0300", L"850.25", true, L"850.30" },
        { L"CDFA4|0300", L"62.3", true, L"62.4" },    // stock futures step as the stock
        { L"NYFA4|0307", L"32.10", true, L"32.11" },
        // Index options.
        { L"TXO18000L4|0400", L"5.5", true, L"5.6" },
        { L"TXO18000L4|0400", L"12.5", true, L"13.0" },
        { L"TXO18000L4|0400", L"123", false, L"122" },
        { L"TXO18000L4|0400", L"505", true, L"510" },
        { L"TXO18000L4|0400", L"1010", true, L"1020" },
        // A class without a table record steps by the table's fallback.
        { L"AG9999|0601", L"12.34", true, L"12.35" },
        { L"XEFA4|0300", L"1.0850", true, L"1.0851" },
        { L"2330", L"12.34", false, L"12.33" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CString(c.pszCode) + L" " + c.pszPrice + (c.bUp ? L" up" : L" down")));
        pPrice->SetControlTitle(c.pszPrice);
        // The control is cast to CControlBase* before it becomes a WPARAM, so a receiver reading a
        // CControlBase* gets the base sub-object's address. The message number picks the
        // direction, and the module answers 1 when it has stepped the field.
        EXPECT_EQ(1, Send(c.bUp ? 0x607 : 0x608, reinterpret_cast<WPARAM>(static_cast<CControlBase*>(pPrice)),
                         reinterpret_cast<LPARAM>(c.pszCode)));
        EXPECT_EQ(Narrow(c.pszStepped), Narrow(pPrice->GetTitle()));
    }
}

TEST(PriceStepText, DecimalsFollowTheTick)
{
    struct Case
    {
        double dPrice;
        int nTick;
        bool bUp;
        const wchar_t* pszText;
    };
    const Case cases[] = {
        { 12.3450, 50, true, L"12.350" },
        { 12.3450, 25, true, L"12.3475" },
        { 12.3450, 10, true, L"12.346" },
        { 12.3450, 3, false, L"12.3447" },
        { 12.34, 100, true, L"12.35" },
        { 12.34, 250, true, L"12.350" },
        { 12.5, 1000, true, L"12.6" },
        { 12.5, 2500, false, L"12.25" },
        { 12.5, 10000, true, L"13" },
        { 31000.0, 100000, false, L"30990" },
        { 9999999.0, 10000, true, L"10000000" },
        { -3.5, 1000, false, L"-3.6" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTick);
        CString strText;
        ASSERT_TRUE(CZeloMainDlg::StepPriceText(c.dPrice, c.nTick, c.bUp, strText));
        EXPECT_EQ(Narrow(c.pszText), Narrow(strText));
    }
    CString strText;
    // A price too large to count in ticks and a zero tick both make StepPriceText return false
    // instead of producing text.
    EXPECT_FALSE(CZeloMainDlg::StepPriceText(1e300, 100, true, strText));
    EXPECT_FALSE(CZeloMainDlg::StepPriceText(12.0, 0, true, strText));
}

TEST_F(PriceStep, TablesLeaveOutBadRecordsAndSayWhich)
{
    CPriceStepTables tables;
    // The JSON holds one valid stock range and five bad ones. It also has records with a numeric
    // class, with no ranges and with only a negative tick, a futures entry that is an object
    // rather than a list, and one valid options record.
    ASSERT_TRUE(tables.LoadJson(R"({
        "stocks": [
            {"class": "01", "ranges": [
                {"low": 0, "high": 10, "tick": 100},
                {"low": 50, "high": 10, "tick": 500},
                {"low": 10, "high": 50, "tick": 0},
                {"low": "10", "high": 50, "tick": 500},
                {"low": 10, "high": 50, "tick": 2.5},
                {"low": 10, "high": 50, "tick": 500}]},
            {"class": 1, "ranges": []},
            {"class": "02"},
            {"class": "03", "ranges": [{"low": 0, "high": 1, "tick": -5}]}
        ],
        "futures": {"class": "TX"},
        "options": [{"class": "TXO", "ranges": [{"low": 0, "high": 1000000, "tick": 1000}]}]
    })"));
    // Only class 01 survives. Of its six ranges the first and the last are kept, so ranges[1] is
    // the 10 to 50 range with tick 500. Ranges that run backwards, have a zero or fractional tick,
    // or have a quoted bound are dropped. A class with no usable range is dropped whole.
    ASSERT_EQ(1u, tables.GetRecords(CPriceStepTables::Stocks).size());
    const CPriceStepTables::Record& record = tables.GetRecords(CPriceStepTables::Stocks)[0];
    EXPECT_EQ(CString(L"01"), record.strClass);
    ASSERT_EQ(2u, record.ranges.size());
    EXPECT_EQ(500, record.ranges[1].nTick);
    EXPECT_TRUE(tables.GetRecords(CPriceStepTables::Futures).empty());
    EXPECT_EQ(1u, tables.GetRecords(CPriceStepTables::Options).size());

    // Log lines count records and ranges from zero. They name a record by its class when the class
    // is readable and by its position otherwise.
    const std::string strLog = LogText();
    for (const char* pszLine : { "stocks class 01 range 1 skipped", "stocks class 01 range 2 skipped",
             "stocks class 01 range 3 skipped", "stocks class 01 range 4 skipped", "stocks record 1 skipped",
             "stocks record 2 skipped", "stocks class 03 skipped", "\"futures\" is not a list" })
        EXPECT_NE(std::string::npos, strLog.find(pszLine)) << pszLine << " in:\n" << strLog;

    // An empty or unreadable table steps by the fallback, never by zero.
    EXPECT_FALSE(tables.LoadJson("not json"));
    EXPECT_FALSE(tables.LoadFile(L"no\\such\\PriceStep.json"));
    // A failed load leaves every table empty, even after the earlier good load. FindTick then
    // answers each table's fallback tick, which must be positive so that no step is zero.
    for (int nTable = 0; nTable < CPriceStepTables::TableCount; ++nTable) {
        const auto eTable = static_cast<CPriceStepTables::Table>(nTable);
        EXPECT_TRUE(tables.GetRecords(eTable).empty());
        EXPECT_EQ(CPriceStepTables::GetFallbackTick(eTable), tables.FindTick(eTable, L"01", 12.0, true));
        EXPECT_GT(CPriceStepTables::GetFallbackTick(eTable), 0);
    }
}

TEST(PriceStepTables, ProgramTablesComeFromItsDataFile)
{
    CPriceStepTables tables;
    // GetDefaultFile names the program's own data file, and these rows check a few of its values
    // in ten-thousandths. A tick of 100 is 0.01 for a stock under 10, 10000 is one point for TX at
    // 17000, and 50000 is five points for TXO at 700.
    ASSERT_TRUE(tables.LoadFile(CPriceStepTables::GetDefaultFile()));
    struct Case
    {
        CPriceStepTables::Table eTable;
        const wchar_t* pszClass;
        double dPrice;
        int nTick;
    };
    const Case cases[] = {
        { CPriceStepTables::Stocks, L"01", 9.5, 100 },
        { CPriceStepTables::Stocks, L"02", 75, 1000 },
        { CPriceStepTables::Stocks, L"020F", 80, 500 },
        { CPriceStepTables::Futures, L"TX", 17000, 10000 },
        { CPriceStepTables::Futures, L"TF", 1700, 2000 },
        { CPriceStepTables::Options, L"TXO", 700, 50000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nTick, tables.FindTick(c.eTable, c.pszClass, c.dPrice, true)) << c.dPrice;
}
