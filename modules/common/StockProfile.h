#pragma once
// One row of the stock profile table that the quote module hands out (GetAllStockProfile)
// and the trade module is given (SetAllStockProfile). The table ends with a row whose
// code is empty; the quote module owns it for as long as it is loaded.
struct StockProfile
{
    const wchar_t* pszCode;
    const wchar_t* pszName;
    const wchar_t* pszMarket;
};
