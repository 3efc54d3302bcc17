/*
 * All state is one std::basic_string. MFC-style members clamp out-of-range indexes, treat null
 * pointers as empty text, or answer 0 or -1 where a lookup fails. Conversion, comparison, case
 * changes, white-space tests, formatting and BSTR creation are delegated to CStringTraits for the
 * character type. Format and AppendFormat map each argument through PlatformFormat::Arg, then pass
 * the mapped values through a C variadic helper to the va_list form. The free operators
 * concatenate on a copy and compare ordinally through Compare.
 */
#pragma once
// MFC-style text: CStringW holds UTF-16, CStringA 8-bit text in a code page; CString is
// CStringW (the build is UNICODE). The only state is one std::basic_string, so a CString
// passes by value between the program, the framework and the modules, which share one
// C++ runtime. 8-bit text meets wide text through the thread's ANSI code page, as in MFC.
#include <algorithm>
#include <cstdarg>
#include <string>
#include <type_traits>
#include "platform/Win32.h"
#include "platform/CStringTraits.h"

// Declared ahead so the Arg overload below can name CStringT before its definition.
template <typename TChar>
class CStringT;

namespace PlatformFormat
{
// Format takes its arguments through a template so that a CString given for %s passes
// its text, as MFC code expects: GCC passes a class object through "..." as a pointer to
// the object, never as its text. Other printf-style functions can map their arguments
// through Arg the same way.
template <typename T>
std::decay_t<const T> Arg(const T& value)
{
    // A class such as std::string is not trivially copyable, so passing it is a compile error
    // instead of garbage in the output.
    static_assert(std::is_trivially_copyable<std::decay_t<const T>>::value,
                  "Format: pass text as a CString or a character pointer (c_str())");
    // Decay turns a string literal's array type into a character pointer, so it passes as one.
    return value;
}

// For a CStringT this more specific overload wins over the template above and passes the text
// pointer.
template <typename C>
const C* Arg(const CStringT<C>& str)
{
    return str.GetString();
}
} // namespace PlatformFormat

template <typename TChar>
class CStringT
{
public:
    typedef TChar XCHAR;
    typedef TChar* PXSTR;
    typedef const TChar* PCXSTR;
    typedef CStringTraits<TChar> Traits;
    // YCHAR is the character type that the conversion constructors and assignments accept.
    typedef typename Traits::YCHAR YCHAR;
    typedef const YCHAR* PCYSTR;
    typedef std::basic_string<TChar> StringType;

    // construction
    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(PCXSTR psz) { SetString(psz); }
    CStringT(PCXSTR psz, int nLength) { SetString(psz, nLength); }
    // A repeat count of zero or less leaves the string empty.
    CStringT(XCHAR ch, int nRepeat = 1) { if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch); }
    // Text of the other character type is converted through the thread's ANSI code page.
    CStringT(PCYSTR psz) : m_str(Traits::Convert(psz, -1, CP_THREAD_ACP)) {}
    // A negative length is raised to 0 before conversion, unlike the -1 that the single-argument
    // form passes.
    CStringT(PCYSTR psz, int nLength) : m_str(Traits::Convert(psz, std::max(nLength, 0), CP_THREAD_ACP)) {}
    // The source length is passed explicitly rather than found by a scan for a NUL.
    CStringT(const CStringT<YCHAR>& str) : m_str(Traits::Convert(str.GetString(), str.GetLength(), CP_THREAD_ACP)) {}

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR psz) { SetString(psz); return *this; }
    CStringT& operator=(XCHAR ch) { m_str.assign(1, ch); return *this; }
    CStringT& operator=(PCYSTR psz) { m_str = Traits::Convert(psz, -1, CP_THREAD_ACP); return *this; }
    CStringT& operator=(const CStringT<YCHAR>& str)
    {
        m_str = Traits::Convert(str.GetString(), str.GetLength(), CP_THREAD_ACP);
        return *this;
    }

    // attributes
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    // An out-of-range index reads as NUL instead of touching memory.
    XCHAR GetAt(int nIndex) const { return IsIndex(nIndex) ? m_str[static_cast<size_t>(nIndex)] : XCHAR(0); }
    XCHAR operator[](int nIndex) const { return GetAt(nIndex); }
    // A write to an out-of-range index is ignored.
    void SetAt(int nIndex, XCHAR ch) { if (IsIndex(nIndex)) m_str[static_cast<size_t>(nIndex)] = ch; }

    // operations: assignment and appending
    void Empty() { m_str.clear(); }
    void SetString(PCXSTR psz) { if (psz == nullptr) m_str.clear(); else m_str.assign(psz); }
    void SetString(PCXSTR psz, int nLength)
    {
        // A null pointer or a non-positive length clears the string.
        if (psz == nullptr || nLength <= 0) m_str.clear();
        else m_str.assign(psz, static_cast<size_t>(nLength));
    }
    void Append(PCXSTR psz) { if (psz != nullptr) m_str.append(psz); }
    void Append(PCXSTR psz, int nLength) { if (psz != nullptr && nLength > 0) m_str.append(psz, static_cast<size_t>(nLength)); }
    void Append(const CStringT& str) { m_str.append(str.m_str); }
    void AppendChar(XCHAR ch) { m_str.push_back(ch); }
    // Only shortens: a negative length or one at or past the current length leaves the text
    // unchanged.
    void Truncate(int nNewLength) { if (nNewLength >= 0 && nNewLength < GetLength()) m_str.resize(static_cast<size_t>(nNewLength)); }

    CStringT& operator+=(const CStringT& str) { Append(str); return *this; }
    CStringT& operator+=(PCXSTR psz) { Append(psz); return *this; }
    CStringT& operator+=(XCHAR ch) { AppendChar(ch); return *this; }
    CStringT& operator+=(PCYSTR psz) { m_str += Traits::Convert(psz, -1, CP_THREAD_ACP); return *this; }

    // operations: comparison (ordinal, by code unit)
    int Compare(PCXSTR psz) const
    {
        // Both texts are passed with their lengths, so the traits compare counted text, and Nz
        // turns a null pointer into empty text.
        return Traits::Compare(m_str.c_str(), GetLength(), Nz(psz), Traits::Length(psz));
    }
    int CompareNoCase(PCXSTR psz) const
    {
        return Traits::CompareNoCase(m_str.c_str(), GetLength(), Nz(psz), Traits::Length(psz));
    }
    int Compare(const CStringT& str) const
    {
        return Traits::Compare(m_str.c_str(), GetLength(), str.m_str.c_str(), str.GetLength());
    }
    int CompareNoCase(const CStringT& str) const
    {
        return Traits::CompareNoCase(m_str.c_str(), GetLength(), str.m_str.c_str(), str.GetLength());
    }

    // operations: searching; every search answers -1 when nothing is found
    int Find(XCHAR ch, int nStart = 0) const
    {
        // A start at or past the end answers -1, so any search in an empty string fails.
        if (nStart < 0 || nStart >= GetLength())
            return -1;
        return ToIndex(m_str.find(ch, static_cast<size_t>(nStart)));
    }
    int Find(PCXSTR pszSub, int nStart = 0) const
    {
        // Unlike the character search, a start equal to the length is allowed, so Find of empty
        // text in "abc" from 3 answers 3.
        if (pszSub == nullptr || nStart < 0 || nStart > GetLength())
            return -1;
        return ToIndex(m_str.find(pszSub, static_cast<size_t>(nStart)));
    }
    int ReverseFind(XCHAR ch) const { return ToIndex(m_str.rfind(ch)); }
    int FindOneOf(PCXSTR pszCharSet) const
    {
        return pszCharSet == nullptr ? -1 : ToIndex(m_str.find_first_of(pszCharSet));
    }

    // operations: extraction
    CStringT Left(int nCount) const { return Mid(0, nCount); }
    // The count is clamped first, so "abcdef".Right(10) becomes Mid(0, 6), which is the whole
    // string.
    CStringT Right(int nCount) const
    {
        nCount = Clamp(nCount, 0, GetLength());
        return Mid(GetLength() - nCount, nCount);
    }
    // Passes the full length as the count and lets Mid clamp it to what remains.
    CStringT Mid(int nFirst) const { return Mid(nFirst, GetLength()); }
    CStringT Mid(int nFirst, int nCount) const
    {
        // Clamping keeps every range inside the text: "abcdef".Mid(4, 5) gives "ef", and Mid(-2,
        // 3) gives "abc".
        nFirst = Clamp(nFirst, 0, GetLength());
        nCount = Clamp(nCount, 0, GetLength() - nFirst);
        CStringT strResult;
        strResult.m_str.assign(m_str, static_cast<size_t>(nFirst), static_cast<size_t>(nCount));
        return strResult;
    }
    CStringT SpanIncluding(PCXSTR pszCharSet) const
    {
        // Takes the leading characters that are in the set: "123abc" with the digits gives "123".
        // A string made only of set characters is returned whole, because npos maps to the full
        // length.
        return pszCharSet == nullptr ? CStringT() : Left(PrefixEnd(m_str.find_first_not_of(pszCharSet)));
    }
    CStringT SpanExcluding(PCXSTR pszCharSet) const
    {
        // With a null set nothing stops the span, so a copy of the whole string is returned.
        return pszCharSet == nullptr ? *this : Left(PrefixEnd(m_str.find_first_of(pszCharSet)));
    }
    // MFC's tokenizer: skips leading delimiters, and at the end answers an empty string
    // with nStart set to -1.
    CStringT Tokenize(PCXSTR pszTokens, int& nStart) const
    {
        if (nStart < 0 || nStart >= GetLength())
            return EndOfTokens(nStart);
        if (pszTokens == nullptr || *pszTokens == 0)
        {
            // Without delimiters the rest is one token; moving past it ends the loop.
            CStringT strRest = Mid(nStart);
            nStart = GetLength();
            return strRest;
        }
        const size_t nFrom = m_str.find_first_not_of(pszTokens, static_cast<size_t>(nStart));
        if (nFrom == StringType::npos)
            return EndOfTokens(nStart);
        size_t nUntil = m_str.find_first_of(pszTokens, nFrom);
        if (nUntil == StringType::npos)
            nUntil = m_str.size();
        // nStart moves one past the delimiter. At the end of the text it becomes length + 1, which
        // the first test then reports as the end.
        nStart = static_cast<int>(nUntil) + 1;
        return Mid(static_cast<int>(nFrom), static_cast<int>(nUntil - nFrom));
    }

    // operations: editing
    int Replace(XCHAR chOld, XCHAR chNew)
    {
        int nCount = 0;
        for (XCHAR& ch : m_str)
        {
            if (ch == chOld)
            {
                ch = chNew;
                ++nCount;
            }
        }
        return nCount;
    }
    int Replace(PCXSTR pszOld, PCXSTR pszNew)
    {
        // Empty old text replaces nothing; otherwise it would match at every position and never
        // advance.
        const size_t nOld = static_cast<size_t>(Traits::Length(pszOld));
        if (nOld == 0)
            return 0;
        const StringType strNew(Nz(pszNew));   // a copy: pszNew may point into this string
        const StringType strOld(pszOld, nOld);
        StringType strResult;
        int nCount = 0;
        size_t nPos = 0;
        // Each search resumes after the previous match, so replaced text is never scanned again:
        // "aaa" with "aa" replaced by "b" gives "ba" and a count of 1.
        for (size_t nHit = m_str.find(strOld); nHit != StringType::npos; nHit = m_str.find(strOld, nPos))
        {
            strResult.append(m_str, nPos, nHit - nPos).append(strNew);
            nPos = nHit + nOld;
            ++nCount;
        }
        // With no match, m_str is left exactly as it was.
        if (nCount == 0)
            return 0;
        strResult.append(m_str, nPos, StringType::npos);
        // The result is built apart and swapped in, so the search always reads the unchanged
        // original.
        m_str.swap(strResult);
        return nCount;
    }
    int Remove(XCHAR chRemove)
    {
        const size_t nBefore = m_str.size();
        size_t nKept = 0;
        // Characters are compacted in place. Each write lands at or before the read position, so
        // unread characters are never overwritten.
        for (XCHAR ch : m_str)
        {
            if (ch != chRemove)
                m_str[nKept++] = ch;
        }
        m_str.resize(nKept);
        return static_cast<int>(nBefore - nKept);
    }
    int Insert(int nIndex, XCHAR ch)
    {
        // The index is clamped, so Insert(-5, 'x') prepends and any index past the end appends.
        // The new length is returned.
        m_str.insert(static_cast<size_t>(Clamp(nIndex, 0, GetLength())), 1, ch);
        return GetLength();
    }
    int Insert(int nIndex, PCXSTR psz)
    {
        if (psz != nullptr)
            m_str.insert(static_cast<size_t>(Clamp(nIndex, 0, GetLength())), StringType(psz));
        return GetLength();
    }
    int Delete(int nIndex, int nCount = 1)
    {
        // A negative index counts as 0, and the count is capped at the characters that remain.
        nIndex = std::max(nIndex, 0);
        if (nIndex < GetLength() && nCount > 0)
            m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(std::min(nCount, GetLength() - nIndex)));
        return GetLength();
    }
    // Data gives a writable pointer, so the traits change case in place over GetLength code units.
    CStringT& MakeLower() { Traits::MakeLower(Data(), GetLength()); return *this; }
    CStringT& MakeUpper() { Traits::MakeUpper(Data(), GetLength()); return *this; }
    CStringT& MakeReverse() { std::reverse(m_str.begin(), m_str.end()); return *this; }

    // operations: trimming (white space by the CRT's rules, one character, or a set)
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(XCHAR chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
    CStringT& Trim(PCXSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    CStringT& TrimLeft()
    {
        size_t nFirst = 0;
        // The white-space test comes from the traits, which follow the CRT's rules.
        while (nFirst < m_str.size() && Traits::IsSpace(m_str[nFirst]))
            ++nFirst;
        m_str.erase(0, nFirst);
        return *this;
    }
    // If every character matches, npos maps to the full length and the whole text is erased.
    CStringT& TrimLeft(XCHAR chTarget) { m_str.erase(0, PrefixEnd(m_str.find_first_not_of(chTarget))); return *this; }
    CStringT& TrimLeft(PCXSTR pszTargets)
    {
        // A null or empty set leaves the string unchanged.
        if (pszTargets != nullptr && *pszTargets != 0)
            m_str.erase(0, PrefixEnd(m_str.find_first_not_of(pszTargets)));
        return *this;
    }
    CStringT& TrimRight()
    {
        size_t nEnd = m_str.size();
        while (nEnd > 0 && Traits::IsSpace(m_str[nEnd - 1]))
            --nEnd;
        m_str.resize(nEnd);
        return *this;
    }
    // SuffixStart keeps up to the last non-matching character: "abxx" trimmed of 'x' gives "ab",
    // and "xx" gives the empty string.
    CStringT& TrimRight(XCHAR chTarget) { m_str.resize(SuffixStart(m_str.find_last_not_of(chTarget))); return *this; }
    CStringT& TrimRight(PCXSTR pszTargets)
    {
        if (pszTargets != nullptr && *pszTargets != 0)
            m_str.resize(SuffixStart(m_str.find_last_not_of(pszTargets)));
        return *this;
    }

    // operations: formatting with the printf rules of the Windows CRT
    template <typename... Args>
    void Format(PCXSTR pszFormat, const Args&... args)
    {
        // Mapping happens before the values reach "...", so a CString argument arrives as its text
        // pointer.
        FormatVarArgs(pszFormat, PlatformFormat::Arg(args)...);
    }
    template <typename... Args>
    void AppendFormat(PCXSTR pszFormat, const Args&... args)
    {
        AppendFormatVarArgs(pszFormat, PlatformFormat::Arg(args)...);
    }
    void FormatV(PCXSTR pszFormat, va_list args) { Traits::FormatV(m_str, pszFormat, args); }
    void AppendFormatV(PCXSTR pszFormat, va_list args)
    {
        StringType strMore;
        // The text is formatted into a separate string and appended only when the traits report
        // success, so a failed format leaves the text unchanged.
        if (Traits::FormatV(strMore, pszFormat, args))
            m_str += strMore;
    }

    // operations: direct access to the buffer
    // The buffer holds at least nMinBufLength characters plus the terminating NUL.
    PXSTR GetBuffer(int nMinBufLength = 0)
    {
        // Only grows the text; new cells are NUL, and a shorter request keeps the current text.
        if (nMinBufLength > GetLength())
            m_str.resize(static_cast<size_t>(nMinBufLength), XCHAR(0));
        return Data();
    }
    PXSTR GetBufferSetLength(int nLength)
    {
        // A negative length gives an empty buffer.
        m_str.resize(static_cast<size_t>(std::max(nLength, 0)), XCHAR(0));
        return Data();
    }
    // nNewLength -1 takes the text up to the first NUL the caller wrote.
    void ReleaseBuffer(int nNewLength = -1)
    {
        // -1 scans from the start up to the first NUL that the caller wrote.
        if (nNewLength < 0)
            nNewLength = Traits::Length(m_str.c_str());
        // Never grows the text: after GetBuffer(260) and writing "abc" and a NUL, ReleaseBuffer()
        // sets the length to 3.
        m_str.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
    }
    BSTR AllocSysString() const { return Traits::AllocSysString(m_str.c_str(), GetLength()); }

private:
    bool IsIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetLength(); }
    // Writable even for an empty string, where it points at the terminating NUL.
    PXSTR Data() { return &m_str[0]; }
    // A static NUL lets a null pointer read as empty text without a copy.
    static PCXSTR Nz(PCXSTR psz) { static const XCHAR chNul = 0; return psz == nullptr ? &chNul : psz; }
    static int Clamp(int nValue, int nLow, int nHigh) { return std::min(std::max(nValue, nLow), nHigh); }
    static int ToIndex(size_t nPos) { return nPos == StringType::npos ? -1 : static_cast<int>(nPos); }
    // npos means no character stopped the span, so the prefix is the whole text.
    size_t PrefixEnd(size_t nPos) const { return nPos == StringType::npos ? m_str.size() : nPos; }
    // npos means every character matched, so nothing is kept; otherwise the kept text runs through
    // the last non-matching character.
    static size_t SuffixStart(size_t nPos) { return nPos == StringType::npos ? 0 : nPos + 1; }
    // -1 in nStart is the end marker that a tokenize loop tests for.
    static CStringT EndOfTokens(int& nStart) { nStart = -1; return CStringT(); }
    // A C variadic function is needed so va_start can build the va_list; its arguments are already
    // mapped by Arg.
    void FormatVarArgs(PCXSTR pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        FormatV(pszFormat, args);
        va_end(args);
    }
    void AppendFormatVarArgs(PCXSTR pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        AppendFormatV(pszFormat, args);
        va_end(args);
    }

    // state
    StringType m_str;
};

// ---------------------------------------------------------------- concatenation
template <typename C>
CStringT<C> operator+(const CStringT<C>& str1, const CStringT<C>& str2) { CStringT<C> s(str1); s += str2; return s; }
template <typename C>
CStringT<C> operator+(const CStringT<C>& str1, const C* psz2) { CStringT<C> s(str1); s += psz2; return s; }
// A null pointer on the left gives an empty start, because the constructor goes through SetString.
template <typename C>
CStringT<C> operator+(const C* psz1, const CStringT<C>& str2) { CStringT<C> s(psz1); s += str2; return s; }
template <typename C>
CStringT<C> operator+(const CStringT<C>& str1, C ch2) { CStringT<C> s(str1); s += ch2; return s; }
// Uses the character constructor with a repeat count of 1.
template <typename C>
CStringT<C> operator+(C ch1, const CStringT<C>& str2) { CStringT<C> s(ch1); s += str2; return s; }

// ---------------------------------------------------------------- comparison (ordinal)
template <typename C>
bool operator==(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) == 0; }
template <typename C>
bool operator==(const CStringT<C>& str1, const C* psz2) { return str1.Compare(psz2) == 0; }
template <typename C>
bool operator==(const C* psz1, const CStringT<C>& str2) { return str2.Compare(psz1) == 0; }
template <typename C>
bool operator!=(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) != 0; }
template <typename C>
bool operator!=(const CStringT<C>& str1, const C* psz2) { return str1.Compare(psz2) != 0; }
template <typename C>
bool operator!=(const C* psz1, const CStringT<C>& str2) { return str2.Compare(psz1) != 0; }
template <typename C>
bool operator<(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) < 0; }
template <typename C>
bool operator<(const CStringT<C>& str1, const C* psz2) { return str1.Compare(psz2) < 0; }
// The operands are reversed, so text-less-than-string means the string compares greater.
template <typename C>
bool operator<(const C* psz1, const CStringT<C>& str2) { return str2.Compare(psz1) > 0; }
template <typename C>
bool operator>(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) > 0; }
template <typename C>
bool operator<=(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) <= 0; }
template <typename C>
bool operator>=(const CStringT<C>& str1, const CStringT<C>& str2) { return str1.Compare(str2) >= 0; }

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
// CString is the wide form because the build is UNICODE.
typedef CStringW CString;
