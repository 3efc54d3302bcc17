#pragma once
// The exchanges' tick tables that the main window steps price fields by: for stocks,
// futures and options, records of one product class each, with price ranges and the tick
// of each range in ten-thousandths of a price unit. The program reads them once from
// "SYS\SET\PriceStep.json" under its folder:
//   {"stocks": [{"class": "01", "ranges": [{"low": 0, "high": 10, "tick": 100}, ...]}, ...],
//    "futures": [...], "options": [...]}
// A record or range that is not well formed is left out and logged, so that no tick is
// ever zero.
#include "platform/CStringT.h"
#include <rapidjson/fwd.h>
#include <string>
#include <vector>

class CPriceStepTables
{
public:
    enum Table { Stocks, Futures, Options, TableCount };

    struct Range
    {
        double dLow;
        double dHigh;
        int nTick;
    };

    struct Record
    {
        CString strClass;
        std::vector<Range> ranges;
    };

    // construction
    CPriceStepTables() = default;
    // The program's tables, read from its data file at the first use.
    static CPriceStepTables& Instance();

    // attributes
    const std::vector<Record>& GetRecords(Table eTable) const { return m_tables[eTable]; }
    // The tick of a price no record covers: the finest tick of the table's products, so
    // an unknown product never moves by more than the smallest step.
    static int GetFallbackTick(Table eTable);
    // "<program folder>\SYS\SET\PriceStep.json".
    static CString GetDefaultFile();

    // operations
    // Replaces the tables with the file's; FALSE when it cannot be read or parsed (the
    // tables are then empty).
    BOOL LoadFile(const CString& strFile);
    BOOL LoadJson(const std::string& strJson);
    // The tick for a price of the class: the first record of the class, its first range
    // that holds the price. A price on the edge between two ranges takes the range the
    // step goes into, so that a step always lands on a price the exchange accepts.
    int FindTick(Table eTable, const CString& strClass, double dPrice, bool bUp) const;

private:
    void LoadTable(Table eTable, const rapidjson::Value& table);
    static bool ReadRange(const rapidjson::Value& value, Range& range);

    // state
    std::vector<Record> m_tables[TableCount];
};
