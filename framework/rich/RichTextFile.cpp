/*
 * Turns a file's bytes into text by their byte-order mark, decoding UTF-16 by hand and UTF-8
 * through MultiByteToWideChar.
 */
#include "framework/rich/RichTextFile.h"

namespace {

CString WideFromBytes(const BYTE* pBytes, size_t nBytes, bool bBigEndian)
{
    // An odd trailing byte is dropped by the division: 5 bytes give 2 characters.
    const size_t nChars = nBytes / 2;
    CString strText;
    if (nChars == 0)
        return strText;
    LPWSTR pszOut = strText.GetBuffer(static_cast<int>(nChars));
    for (size_t i = 0; i < nChars; ++i) {
        const BYTE b0 = pBytes[2 * i], b1 = pBytes[2 * i + 1];
        // Little endian puts the low byte first: bytes 0x41 0x00 give character 0x0041.
        pszOut[i] = static_cast<WCHAR>(bBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    strText.ReleaseBuffer(static_cast<int>(nChars));
    return strText;
}

// Multi-byte text in the code page. False when refused.
bool WideFromCodePage(const BYTE* pBytes, size_t nBytes, UINT uCodePage, DWORD dwFlags, CString& strText)
{
    strText.Empty();
    if (nBytes == 0)
        return true;
    const char* psz = reinterpret_cast<const char*>(pBytes);
    const int nIn = static_cast<int>(nBytes);
    // The first call only measures; the second fills a buffer of exactly that size.
    const int nChars = ::MultiByteToWideChar(uCodePage, dwFlags, psz, nIn, nullptr, 0);
    if (nChars <= 0)
        return false;
    LPWSTR pszOut = strText.GetBuffer(nChars);
    ::MultiByteToWideChar(uCodePage, dwFlags, psz, nIn, pszOut, nChars);
    strText.ReleaseBuffer(nChars);
    return true;
}

} // namespace

CString DecodeTextFile(const std::vector<BYTE>& buffer)
{
    const BYTE* p = buffer.data();
    const size_t n = buffer.size();
    // The UTF-16 marks are tested before the UTF-8 one, and each mark is skipped so it does not
    // appear in the text.
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return WideFromBytes(p + 2, n - 2, false);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return WideFromBytes(p + 2, n - 2, true);
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        CString strText;
        // A refused conversion leaves strText empty, because WideFromCodePage empties it first, so
        // the file reads as no text.
        WideFromCodePage(p + 3, n - 3, CP_UTF8, 0, strText);
        return strText;
    }
    // Without a mark the bytes are the field's own form: UTF-16, little endian.
    return WideFromBytes(p, n, false);
}
