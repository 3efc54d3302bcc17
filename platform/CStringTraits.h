#pragma once
// The character-type dependent work of CStringT: formatting through the Windows CRT,
// case and white-space rules, and conversion between UTF-16 and 8-bit code pages.
// It lives in the DLL so that every module formats and converts the same way.
#include <cstdarg>
#include <string>
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

template <typename TChar>
class CStringTraits;

template <>
class PLATFORM_API CStringTraits<wchar_t>
{
public:
    typedef wchar_t XCHAR;
    typedef char YCHAR;

    // operations
    static int Length(const wchar_t* psz);
    // The CRT's printf rules (msvcrt): in a wide format %s is a wide string, %S an 8-bit one.
    static bool FormatV(std::wstring& strOut, const wchar_t* pszFormat, va_list args);
    static int Compare(const wchar_t* psz1, int n1, const wchar_t* psz2, int n2);
    static int CompareNoCase(const wchar_t* psz1, int n1, const wchar_t* psz2, int n2);
    static void MakeLower(wchar_t* psz, int nLength);
    static void MakeUpper(wchar_t* psz, int nLength);
    static bool IsSpace(wchar_t ch);
    // 8-bit text in the given code page to UTF-16; nLength -1 means up to the NUL.
    static std::wstring Convert(const char* psz, int nLength, UINT nCodePage);
    static BSTR AllocSysString(const wchar_t* psz, int nLength);
};

template <>
class PLATFORM_API CStringTraits<char>
{
public:
    typedef char XCHAR;
    typedef wchar_t YCHAR;

    // operations
    static int Length(const char* psz);
    // The CRT's printf rules (msvcrt): in an 8-bit format %s is an 8-bit string, %S a wide one.
    static bool FormatV(std::string& strOut, const char* pszFormat, va_list args);
    static int Compare(const char* psz1, int n1, const char* psz2, int n2);
    static int CompareNoCase(const char* psz1, int n1, const char* psz2, int n2);
    static void MakeLower(char* psz, int nLength);
    static void MakeUpper(char* psz, int nLength);
    static bool IsSpace(char ch);
    // UTF-16 text to the given code page; nLength -1 means up to the NUL.
    static std::string Convert(const wchar_t* psz, int nLength, UINT nCodePage);
    // A BSTR holds UTF-16, so 8-bit text is widened through the thread's ANSI code page.
    static BSTR AllocSysString(const char* psz, int nLength);
};
