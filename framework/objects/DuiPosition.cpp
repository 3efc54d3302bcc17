#include "framework/objects/DuiPosition.h"
#include "framework/drawing/DuiDpi.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

namespace {

int ClampToInt(double dValue)
{
    if (!(dValue == dValue))   // NaN from a text such as "nan"
        return 0;
    if (dValue >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dValue <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(dValue);
}

int ClampToInt(long long nValue)
{
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

// Nearly every item is a plain whole number: read here, it is what wcstod reads, at a
// fraction of its cost (a window of thousands of controls parses one or two per control).
// FALSE for any other text, which wcstod then reads.
bool ReadWholeNumber(LPCTSTR lpsz, LPCTSTR lpszEnd, double& dValue)
{
    const int kMaxDigits = 9;
    long long nValue = 0;
    int nDigits = 0;
    for (; lpsz < lpszEnd && *lpsz >= L'0' && *lpsz <= L'9'; ++lpsz) {
        if (++nDigits > kMaxDigits)
            return false;
        nValue = nValue * 10 + (*lpsz - L'0');
    }
    if (nDigits == 0)
        return false;
    for (; lpsz < lpszEnd; ++lpsz) {
        if (*lpsz != L' ' && *lpsz != L'\t')
            return false;
    }
    dValue = static_cast<double>(nValue);
    return true;
}

// Reads one item starting at lpsz; returns the position just past its text (at "," or the end).
LPCTSTR ParseItem(LPCTSTR lpsz, DuiPositionItem& item)
{
    item = DuiPositionItem {};
    while (*lpsz == L' ' || *lpsz == L'\t')
        ++lpsz;
    if (*lpsz == L'|') {
        item.nKind = POS_KIND_CENTER;
        ++lpsz;
    } else if (*lpsz == L'%') {
        item.nKind = POS_KIND_PERCENT;
        ++lpsz;
    }
    if (*lpsz == L'-') {
        item.bFromFar = true;
        ++lpsz;
    }
    LPCTSTR lpszEnd = lpsz;
    while (*lpszEnd && *lpszEnd != L',')
        ++lpszEnd;
    double dValue = 0;
    if (!ReadWholeNumber(lpsz, lpszEnd, dValue)) {
        // wcstod stops at the first character that is no number; an item without one reads 0.
        const std::wstring strNumber(lpsz, static_cast<size_t>(lpszEnd - lpsz));
        dValue = std::wcstod(strNumber.c_str(), nullptr);
    }
    item.fValue = static_cast<float>(std::fmax(std::fmin(dValue, 3.0e38), -3.0e38));
    return lpszEnd;
}

} // namespace

void ParsePosition(LPCTSTR lpszPos, DuiPosition& pos)
{
    pos = DuiPosition {};
    if (!lpszPos)
        return;
    LPCTSTR lpsz = lpszPos;
    while (pos.nCount < 4) {
        lpsz = ParseItem(lpsz, pos.items[pos.nCount]);
        ++pos.nCount;
        if (*lpsz != L',')
            break;
        ++lpsz;
    }
}

int EvaluatePositionItem(const DuiPositionItem& item, int nMin, int nMax)
{
    const long long nExtent = static_cast<long long>(nMax) - nMin;
    if (item.nKind == POS_KIND_PERCENT) {
        const double dResult = nMin + static_cast<double>(nExtent) * item.fValue / 100.0;
        return std::min(ClampToInt(dResult), nMax);
    }
    int nValue = ClampToInt(static_cast<double>(item.fValue));
    if (item.nKind == POS_KIND_CENTER) {
        const long long nCentre = nMin + nExtent / 2;
        return ClampToInt(item.bFromFar ? nCentre - nValue : nCentre + nValue);
    }
    DuiDpiScale(nValue);
    return ClampToInt(item.bFromFar ? static_cast<long long>(nMax) - nValue : static_cast<long long>(nMin) + nValue);
}
