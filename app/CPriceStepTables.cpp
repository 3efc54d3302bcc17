/*
 * Loads price step tables from a JSON file and answers the tick for a class and a price. There are
 * three tables (stocks, futures, options), each a list of records with a class text and price
 * ranges. Instance reads the program's default file once, on first use. LoadFile and LoadJson
 * clear every table before reading, so a failed load leaves them empty and FindTick answers with
 * the table's fallback tick. Bad records and ranges are logged and skipped, and do not stop the
 * load.
 */
#include "app/CPriceStepTables.h"
#include "app/CZeloApp.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CA2W.h"
#include "platform/CHandle.h"
#include "service/ServiceJson.h"
#include <rapidjson/document.h>
#include <cmath>

namespace {

// Indexed by Table, so the order must match that enum; these are the JSON object's member names.
const char* const kTableNames[CPriceStepTables::TableCount] = { "stocks", "futures", "options" };

// Stocks and ETFs trade in steps of at least 0.01; the currency futures and options of the
// futures exchange in steps of 0.0001.
const int kFallbackTicks[CPriceStepTables::TableCount] = { 100, 1, 1 };

// A data file of a few kilobytes; anything far larger is not ours.
const DWORD kMaxFileSize = 1024 * 1024;

// False when the file cannot be opened, its size is unknown or above 1 MB, or fewer bytes arrive
// than the size said; an empty file counts as read.
bool ReadFileText(const CString& strFile, std::string& strText)
{
    CHandle hFile(::CreateFileW(strFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hFile.IsValid())
        return false;
    const DWORD dwSize = ::GetFileSize(hFile, nullptr);
    if (dwSize == INVALID_FILE_SIZE || dwSize > kMaxFileSize)
        return false;
    strText.assign(dwSize, '\0');
    DWORD dwRead = 0;
    return dwSize == 0 || (::ReadFile(hFile, &strText[0], dwSize, &dwRead, nullptr) && dwRead == dwSize);
}

} // namespace

// construction

CPriceStepTables& CPriceStepTables::Instance()
{
    // A function-local static, so the file is read once, on the first call; a failed read leaves
    // empty tables rather than an error.
    static CPriceStepTables tables = [] {
        CPriceStepTables loaded;
        loaded.LoadFile(GetDefaultFile());
        return loaded;
    }();
    return tables;
}

// attributes

int CPriceStepTables::GetFallbackTick(Table eTable)
{
    return kFallbackTicks[eTable];
}

CString CPriceStepTables::GetDefaultFile()
{
    return CZeloApp::GetProgramFolder() + L"\\SYS\\SET\\PriceStep.json";
}

// operations

BOOL CPriceStepTables::LoadFile(const CString& strFile)
{
    std::string strText;
    // LoadJson, which would clear the tables, is not reached on this path, so they are emptied
    // here.
    if (!ReadFileText(strFile, strText)) {
        for (std::vector<Record>& table : m_tables)
            table.clear();
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PriceStep: cannot read %s", strFile.GetString());
        return FALSE;
    }
    return LoadJson(strText);
}

BOOL CPriceStepTables::LoadJson(const std::string& strJson)
{
    for (std::vector<Record>& table : m_tables)
        table.clear();
    rapidjson::Document document;
    if (!ParseBoundedJson(document, strJson.c_str(), strJson.size()) || !document.IsObject()) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PriceStep: the data is not a JSON object");
        return FALSE;
    }
    // A missing key leaves its table empty, and a key that is not a list is logged and skipped;
    // either way the load still returns TRUE.
    for (int nTable = 0; nTable < TableCount; ++nTable) {
        const auto member = document.FindMember(kTableNames[nTable]);
        if (member == document.MemberEnd())
            continue;
        if (!member->value.IsArray()) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PriceStep: \"%s\" is not a list",
                CString(CA2W(kTableNames[nTable])).GetString());
            continue;
        }
        LoadTable(static_cast<Table>(nTable), member->value);
    }
    return TRUE;
}

// Only the first record with the class is searched. Its ranges are tried first with the
// direction's edge rule, then inclusive on both ends; with no match, or no record of that class,
// the fallback is returned.
int CPriceStepTables::FindTick(Table eTable, const CString& strClass, double dPrice, bool bUp) const
{
    for (const Record& record : m_tables[eTable]) {
        if (record.strClass != strClass)
            continue;
        // A price on the edge between two ranges belongs to the range the step goes into.
        for (const Range& range : record.ranges) {
            // E.g. ranges 0-10 and 10-50 at price 10: going up picks 10-50 (10 is its low), going
            // down picks 0-10 (10 is its high).
            const bool bInside = bUp ? (range.dLow <= dPrice && dPrice < range.dHigh)
                                     : (range.dLow < dPrice && dPrice <= range.dHigh);
            if (bInside)
                return range.nTick;
        }
        // Catches an outer edge, e.g. price 0 going down with a range 0-10, which fails the
        // half-open test above.
        for (const Range& range : record.ranges) {
            if (range.dLow <= dPrice && dPrice <= range.dHigh)
                return range.nTick;
        }
        break;
    }
    return GetFallbackTick(eTable);
}

// helpers

void CPriceStepTables::LoadTable(Table eTable, const rapidjson::Value& table)
{
    const CString strTable(CA2W(kTableNames[eTable]));
    for (rapidjson::SizeType nRecord = 0; nRecord < table.Size(); ++nRecord) {
        const rapidjson::Value& value = table[nRecord];
        if (!value.IsObject() || !value.HasMember("class") || !value["class"].IsString() || !value.HasMember("ranges")
            || !value["ranges"].IsArray()) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PriceStep: %s record %u skipped: it needs a class text and a list of ranges",
                strTable.GetString(), nRecord);
            continue;
        }
        Record record;
        record.strClass = CString(CA2W(value["class"].GetString(), CP_UTF8));
        const rapidjson::Value& ranges = value["ranges"];
        for (rapidjson::SizeType nRange = 0; nRange < ranges.Size(); ++nRange) {
            Range range {};
            if (ReadRange(ranges[nRange], range))
                record.ranges.push_back(range);
            else
                DuiSystem::LogEvent(LOG_LEVEL_ERROR,
                    L"PriceStep: %s class %s range %u skipped: it needs low <= high and a whole tick above 0",
                    strTable.GetString(), record.strClass.GetString(), nRange);
        }
        if (record.ranges.empty()) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PriceStep: %s class %s skipped: no usable range",
                strTable.GetString(), record.strClass.GetString());
            continue;
        }
        m_tables[eTable].push_back(record);
    }
}

// The tick must be a JSON integer, so 1.0 is refused, while low and high may be any finite numbers
// with low <= high.
bool CPriceStepTables::ReadRange(const rapidjson::Value& value, Range& range)
{
    if (!value.IsObject() || !value.HasMember("low") || !value.HasMember("high") || !value.HasMember("tick"))
        return false;
    const rapidjson::Value& low = value["low"];
    const rapidjson::Value& high = value["high"];
    const rapidjson::Value& tick = value["tick"];
    if (!low.IsNumber() || !high.IsNumber() || !tick.IsInt())
        return false;
    range.dLow = low.GetDouble();
    range.dHigh = high.GetDouble();
    range.nTick = tick.GetInt();
    return std::isfinite(range.dLow) && std::isfinite(range.dHigh) && range.dLow <= range.dHigh && range.nTick > 0;
}
