/*
 * Implements the two character-width specializations of CStringTraits as stateless static
 * functions: length, printf-style formatting, ordinal and case-insensitive comparison, in-place
 * case changes, white-space tests, code-page conversion and BSTR allocation. Helpers in the
 * anonymous namespace do the width-independent work: ToInt clamps size_t lengths to int,
 * CompareOrdinal compares counted buffers, and FormatWith drives a CRT count-then-print pair. The
 * 8-bit side leans on the wide side: its case-insensitive comparison and its BSTR allocation both
 * widen the text through Convert with the thread's ANSI code page first. Lengths are counts of
 * code units, not including a terminating NUL.
 */
#include "platform/CStringTraits.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace
{

// Lengths are int in this layer's interface (as in MFC); a std::string never grows past
// what the callers put in, so the narrowing is checked once here.
int ToInt(size_t nLength)
{
    // Clamps rather than wraps: on a 64-bit build a length of 3,000,000,000 becomes INT_MAX
    // (2,147,483,647), so callers see a large positive count instead of a negative one.
    return nLength > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(nLength);
}

// Ordinal comparison of code units as unsigned values, the order wcscmp/strcmp give.
template <typename TChar>
int CompareOrdinal(const TChar* psz1, int n1, const TChar* psz2, int n2)
{
    // Both counts must be non-negative and within their buffers; only the common prefix is
    // compared here.
    const int nCommon = std::min(n1, n2);
    // char_traits::compare may return any negative or positive value, so the result is folded to
    // -1 or 1. For char it ranks bytes as unsigned char, so 0xE9 sorts after 'z' (0x7A).
    const int nResult = std::char_traits<TChar>::compare(psz1, psz2, static_cast<size_t>(nCommon));
    if (nResult != 0)
        return nResult < 0 ? -1 : 1;
    // Equal prefixes: the shorter string sorts first, e.g. "ab" (2) against "abc" (3) gives -1.
    if (n1 == n2)
        return 0;
    return n1 < n2 ? -1 : 1;
}

// Formats in two passes, counting first, on msvcrt's printf rules. The arguments may be
// this very string's text, so it is replaced only at the end.
template <typename TChar>
bool FormatWith(std::basic_string<TChar>& strOut, const TChar* pszFormat, va_list args,
    int (*pfnCount)(const TChar*, va_list), int (*pfnPrint)(TChar*, size_t, const TChar*, va_list))
{
    // A null format empties the output and reports failure, so the caller's string never keeps
    // stale text.
    if (pszFormat == nullptr)
    {
        strOut.clear();
        return false;
    }

    va_list argsForSize;
    // The count pass walks a copy of the argument list, leaving args unread for the print pass; a
    // va_list cannot be walked twice.
    va_copy(argsForSize, args);
    const int nLength = pfnCount(pszFormat, argsForSize);
    va_end(argsForSize);
    // A negative count means the CRT rejected the format or an argument; the output is emptied
    // rather than left half-built.
    if (nLength < 0)
    {
        strOut.clear();
        return false;
    }

    // The CRT writes the terminating NUL into the string's own terminator slot.
    std::basic_string<TChar> strText(static_cast<size_t>(nLength), TChar(0));
    // The size passed is nLength + 1, so the CRT has room for its NUL. args can be used directly
    // because only the copy was consumed.
    const int nWritten = pfnPrint(&strText[0], static_cast<size_t>(nLength) + 1, pszFormat, args);
    if (nWritten < 0)
    {
        strOut.clear();
        return false;
    }
    // If the print pass reports fewer characters than counted, the text shrinks to that; it never
    // grows past nLength.
    strText.resize(static_cast<size_t>(std::min(nWritten, nLength)));
    // swap hands over the new buffer without a copy; strOut's old text is freed when strText
    // leaves scope.
    strOut.swap(strText);
    return true;
}

} // namespace

// ---------------------------------------------------------------- wide text

int CStringTraits<wchar_t>::Length(const wchar_t* psz)
{
    // Null counts as empty. The length is in wchar_t units, so a surrogate pair counts as 2.
    return psz == nullptr ? 0 : ToInt(std::wcslen(psz));
}

bool CStringTraits<wchar_t>::FormatV(std::wstring& strOut, const wchar_t* pszFormat, va_list args)
{
    // _vscwprintf returns the needed character count without the NUL; _vsnwprintf writes into the
    // buffer sized from it.
    return FormatWith(strOut, pszFormat, args, &_vscwprintf, &_vsnwprintf);
}

int CStringTraits<wchar_t>::Compare(const wchar_t* psz1, int n1, const wchar_t* psz2, int n2)
{
    return CompareOrdinal(psz1, n1, psz2, n2);
}

int CStringTraits<wchar_t>::CompareNoCase(const wchar_t* psz1, int n1, const wchar_t* psz2, int n2)
{
    // Ordinal after case folding: independent of the user's locale, stable for keys.
    const int nResult = ::CompareStringOrdinal(psz1, n1, psz2, n2, TRUE);
    // 0 means the API call failed; the result then falls back to case-sensitive ordinal order
    // instead of reporting equality.
    if (nResult == 0)
        return CompareOrdinal(psz1, n1, psz2, n2);
    // Subtracting CSTR_EQUAL maps CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN (1, 2, 3) to
    // -1, 0 and 1.
    return nResult - CSTR_EQUAL;
}

void CStringTraits<wchar_t>::MakeLower(wchar_t* psz, int nLength)
{
    // Null buffers and lengths of zero or less are skipped; exactly nLength characters are
    // changed, in place.
    if (psz != nullptr && nLength > 0)
        ::CharLowerBuffW(psz, static_cast<DWORD>(nLength));
}

void CStringTraits<wchar_t>::MakeUpper(wchar_t* psz, int nLength)
{
    if (psz != nullptr && nLength > 0)
        ::CharUpperBuffW(psz, static_cast<DWORD>(nLength));
}

bool CStringTraits<wchar_t>::IsSpace(wchar_t ch)
{
    // The wide test defers to the CRT's iswspace, unlike the 8-bit IsSpace below, which checks a
    // fixed set.
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

std::wstring CStringTraits<wchar_t>::Convert(const char* psz, int nLength, UINT nCodePage)
{
    if (psz == nullptr)
        return std::wstring();
    // A negative length means NUL-terminated input, measured with strlen.
    if (nLength < 0)
        nLength = ToInt(std::strlen(psz));
    // Empty input returns at once, because MultiByteToWideChar rejects a zero length.
    if (nLength == 0)
        return std::wstring();

    // The first call has no buffer and returns the number of UTF-16 units needed. nLength is
    // explicit, so that count excludes any terminating NUL.
    const int nWide = ::MultiByteToWideChar(nCodePage, 0, psz, nLength, nullptr, 0);
    // 0 signals failure, such as an unknown code page; the result is then empty rather than
    // partial.
    if (nWide <= 0)
        return std::wstring();
    std::wstring strWide(static_cast<size_t>(nWide), L'\0');
    const int nDone = ::MultiByteToWideChar(nCodePage, 0, psz, nLength, &strWide[0], nWide);
    // The second call may write fewer units, or 0 on failure; resize trims the string to what was
    // written.
    strWide.resize(static_cast<size_t>(std::max(nDone, 0)));
    return strWide;
}

BSTR CStringTraits<wchar_t>::AllocSysString(const wchar_t* psz, int nLength)
{
    // Negative lengths count as 0. The caller owns the returned BSTR and frees it with
    // SysFreeString.
    return ::SysAllocStringLen(psz, static_cast<UINT>(std::max(nLength, 0)));
}

// ---------------------------------------------------------------- 8-bit text

int CStringTraits<char>::Length(const char* psz)
{
    // Null counts as empty; the length is in bytes, so a double-byte character counts as 2.
    return psz == nullptr ? 0 : ToInt(std::strlen(psz));
}

bool CStringTraits<char>::FormatV(std::string& strOut, const char* pszFormat, va_list args)
{
    // The 8-bit CRT pair: _vscprintf counts and _vsnprintf prints.
    return FormatWith(strOut, pszFormat, args, &_vscprintf, &_vsnprintf);
}

int CStringTraits<char>::Compare(const char* psz1, int n1, const char* psz2, int n2)
{
    // Bytes rank as unsigned values, so any byte from 0x80 up sorts after every ASCII character.
    return CompareOrdinal(psz1, n1, psz2, n2);
}

int CStringTraits<char>::CompareNoCase(const char* psz1, int n1, const char* psz2, int n2)
{
    // Folding byte by byte would confuse double-byte trail bytes with ASCII letters.
    const std::wstring str1 = CStringTraits<wchar_t>::Convert(psz1, n1, CP_THREAD_ACP);
    // The wide comparison gets the widened counts: 4 bytes holding two double-byte characters
    // become 2 wchar_t.
    const std::wstring str2 = CStringTraits<wchar_t>::Convert(psz2, n2, CP_THREAD_ACP);
    return CStringTraits<wchar_t>::CompareNoCase(str1.c_str(), ToInt(str1.size()),
                                                 str2.c_str(), ToInt(str2.size()));
}

void CStringTraits<char>::MakeLower(char* psz, int nLength)
{
    if (psz != nullptr && nLength > 0)
        ::CharLowerBuffA(psz, static_cast<DWORD>(nLength));
}

void CStringTraits<char>::MakeUpper(char* psz, int nLength)
{
    if (psz != nullptr && nLength > 0)
        ::CharUpperBuffA(psz, static_cast<DWORD>(nLength));
}

bool CStringTraits<char>::IsSpace(char ch)
{
    // A fixed set: space, plus '\t' through '\r' (tab, line feed, vertical tab, form feed and
    // carriage return). It ignores the locale, so bytes from 0x80 up never count, whether char is
    // signed or not.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

std::string CStringTraits<char>::Convert(const wchar_t* psz, int nLength, UINT nCodePage)
{
    if (psz == nullptr)
        return std::string();
    // A negative length means NUL-terminated input; empty input returns before the API, which
    // rejects a zero length.
    if (nLength < 0)
        nLength = ToInt(std::wcslen(psz));
    if (nLength == 0)
        return std::string();

    // The first call returns the byte count needed. The two trailing nulls are the
    // default-character arguments, so unmappable characters get the code page's default and are
    // not reported.
    const int nBytes = ::WideCharToMultiByte(nCodePage, 0, psz, nLength, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return std::string();
    std::string strBytes(static_cast<size_t>(nBytes), '\0');
    const int nDone = ::WideCharToMultiByte(nCodePage, 0, psz, nLength, &strBytes[0], nBytes,
                                            nullptr, nullptr);
    // Trims to the bytes actually written; a failed second call leaves an empty string.
    strBytes.resize(static_cast<size_t>(std::max(nDone, 0)));
    return strBytes;
}

BSTR CStringTraits<char>::AllocSysString(const char* psz, int nLength)
{
    // A null or empty source widens to an empty string, so the result is an empty BSTR rather than
    // null.
    const std::wstring strWide = CStringTraits<wchar_t>::Convert(psz, nLength, CP_THREAD_ACP);
    return ::SysAllocStringLen(strWide.c_str(), static_cast<UINT>(strWide.size()));
}
