/*
 * Reads the window attributes shared by dialogs and popups through one static table that maps each
 * name to a field and a reader.
 */
#include "framework/windows/CDuiWindowAttributes.h"
#include "framework/objects/DuiAttributeTable.h"
#include <algorithm>

// operations

int CDuiWindowAttributes::ReadNumber(LPCWSTR lpszValue)
{
    // A null value reads 0; StrToIntW takes the leading digits, so "12px" gives 12 and "abc" gives
    // 0.
    return lpszValue ? ::StrToIntW(lpszValue) : 0;
}

int CDuiWindowAttributes::ReadOpacity(LPCWSTR lpszValue)
{
    // "300" gives 255, "-5" gives 0.
    return std::min(std::max(ReadNumber(lpszValue), 0), 255);
}

HRESULT CDuiWindowAttributes::SetWindowAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    typedef DuiAttributeTable<CDuiWindowAttributes> Table;
    // Built once, on the first call. Each entry pairs an attribute name with its field, an HRESULT
    // and its reader; img-ecm alone has S_OK where the others have S_FALSE.
    static const Table table {
        Table::Number(L"width", &CDuiWindowAttributes::m_nWidth, S_FALSE, &ReadNumber),
        Table::Number(L"height", &CDuiWindowAttributes::m_nHeight, S_FALSE, &ReadNumber),
        Table::Number(L"framesize", &CDuiWindowAttributes::m_nFrameSize, S_FALSE, &ReadNumber),
        Table::Number(L"width-lt", &CDuiWindowAttributes::m_nFrameWLT, S_FALSE, &ReadNumber),
        Table::Number(L"height-lt", &CDuiWindowAttributes::m_nFrameHLT, S_FALSE, &ReadNumber),
        Table::Number(L"width-rb", &CDuiWindowAttributes::m_nFrameWRB, S_FALSE, &ReadNumber),
        Table::Number(L"height-rb", &CDuiWindowAttributes::m_nFrameHRB, S_FALSE, &ReadNumber),
        Table::Number(L"img-ecm", &CDuiWindowAttributes::m_nImageEcm, S_OK, &ReadNumber),
        Table::Number(L"topmost", &CDuiWindowAttributes::m_bTopMost, S_FALSE, &ReadNumber),
        Table::Number(L"autoclose", &CDuiWindowAttributes::m_bAutoClose, S_FALSE, &ReadNumber),
    };
    return table.Set(*this, strName, strValue, bLoading);
}
