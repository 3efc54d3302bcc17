/*
 * Converts between wide text and byte text in UTF-8 or the thread's ANSI code page. Each public
 * conversion is a one-line call into Narrow or Widen with a fixed code page, and both of those use
 * the same measure-then-convert steps.
 */
#include "service/CTextCodec.h"

#include <cstring>
#include <cwchar>

std::string CTextCodec::ToUtf8(const wchar_t* text, int length)
{
    return Narrow(text, length, CP_UTF8);
}

std::string CTextCodec::ToAnsi(const wchar_t* text, int length)
{
    return Narrow(text, length, CP_THREAD_ACP);
}

// Example: L'c' gives 12 and L'G' gives -1, so callers must check for a negative result before
// using the value.
int CTextCodec::HexDigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

CStringW CTextCodec::FromUtf8(const char* text, int length)
{
    return Widen(text, length, CP_UTF8);
}

CStringW CTextCodec::FromAnsi(const char* text, int length)
{
    return Widen(text, length, CP_THREAD_ACP);
}

std::string CTextCodec::Narrow(const wchar_t* text, int length, UINT codePage)
{
    if (text == nullptr)
        return std::string();
    // A negative length means the text runs to its terminator, and the terminator itself is left
    // out, so the result never ends in a NUL.
    if (length < 0)
        length = static_cast<int>(std::wcslen(text));
    if (length == 0)
        return std::string();
    // The first call, made with no buffer, asks for the output size. A failed conversion yields an
    // empty string, which looks the same as empty input.
    const int size = ::WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

CStringW CTextCodec::Widen(const char* text, int length, UINT codePage)
{
    if (text == nullptr)
        return CStringW();
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return CStringW();
    const int size = ::MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (size <= 0)
        return CStringW();
    std::wstring out(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, text, length, &out[0], size);
    return CStringW(out.c_str(), size);
}
