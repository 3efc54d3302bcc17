#pragma once
// Text conversions at the edge of the service layer: the wire speaks UTF-8, some request
// bodies and the remembered credentials travel in the thread's ANSI code page.
#include <string>

#include "platform/CStringT.h"

class CTextCodec
{
public:
    // operations
    static std::string ToUtf8(const wchar_t* text, int length = -1);
    static std::string ToUtf8(const CStringW& text) { return ToUtf8(text.GetString(), text.GetLength()); }
    static std::string ToAnsi(const wchar_t* text, int length = -1);
    static std::string ToAnsi(const CStringW& text) { return ToAnsi(text.GetString(), text.GetLength()); }
    static CStringW FromUtf8(const char* text, int length = -1);
    static CStringW FromUtf8(const std::string& text) { return FromUtf8(text.data(), static_cast<int>(text.size())); }
    static CStringW FromAnsi(const char* text, int length = -1);
    static CStringW FromAnsi(const std::string& text) { return FromAnsi(text.data(), static_cast<int>(text.size())); }
    // The value of one hex digit (either case), -1 for any other character.
    static int HexDigitValue(wchar_t ch);

private:
    static std::string Narrow(const wchar_t* text, int length, UINT codePage);
    static CStringW Widen(const char* text, int length, UINT codePage);
};
