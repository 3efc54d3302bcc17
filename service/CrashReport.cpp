/*
 * Turns a minidump file into the texts a crash report carries. ReadDumpExceptionText opens the
 * dump by path and hands the handle to ReadDumpModuleList, which maps the file read-only, finds
 * its exception stream and formats the exception code. It adds the system's message for that code,
 * taken from ExceptionCodeMessage. BuildReportText puts the login id in front of that text, and
 * Md5OfFile hashes the dump's bytes in 16 KB pieces. Each function opens and releases its own
 * handles, and none keeps state between calls.
 */
#include "service/CrashReport.h"

#include <dbghelp.h>

#include "service/CrashHandler.h"
#include "service/Md5.h"

namespace {

// The system's text for an exception code, from the message table of the module the skin
// package names for "ntdll" (US English); empty when it has none.
CStringW ExceptionCodeMessage(DWORD nCode)
{
    // The recorded module name is used when there is one; an empty g_strNtdllModule falls back to
    // ntdll.dll.
    const CStringW module = g_strNtdllModule.IsEmpty() ? CStringW(L"ntdll.dll") : g_strNtdllModule;
    HMODULE hModule = ::GetModuleHandleW(module);
    HMODULE hLoaded = nullptr;
    // A module not yet in the process is loaded only as a data file for its message table and
    // freed before returning; a module already loaded is borrowed and not freed.
    if (hModule == nullptr)
        hModule = hLoaded = ::LoadLibraryExW(module, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    CStringW message;
    if (hModule != nullptr)
    {
        wchar_t* pszText = nullptr;
        const DWORD nLength = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, hModule,
            nCode, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
        // FormatMessageW allocated the buffer itself, so it is copied by the returned length and
        // then released with LocalFree.
        if (nLength > 0 && pszText != nullptr)
            message = CStringW(pszText, static_cast<int>(nLength));
        if (pszText != nullptr)
            ::LocalFree(pszText);
    }
    if (hLoaded != nullptr)
        ::FreeLibrary(hLoaded);
    return message;
}

} // namespace

BOOL ReadDumpModuleList(HANDLE hFile, CStringW& text)
{
    // Emptied first, so every FALSE return leaves the text empty.
    text.Empty();
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    // A size of 0, 0 maps the whole file, so an empty dump fails here and gives FALSE.
    const HANDLE hMapping = ::CreateFileMappingW(hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (hMapping == nullptr)
        return FALSE;
    void* pBase = ::MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0);
    BOOL bRead = FALSE;
    if (pBase != nullptr)
    {
        PMINIDUMP_DIRECTORY pDirectory = nullptr;
        void* pStream = nullptr;
        ULONG nStreamSize = 0;
        // The size check keeps the cast below from reading past a stream shorter than the record.
        if (::MiniDumpReadDumpStream(pBase, ExceptionStream, &pDirectory, &pStream, &nStreamSize) && pStream &&
            nStreamSize >= sizeof(MINIDUMP_EXCEPTION_STREAM))
        {
            const DWORD nCode = static_cast<const MINIDUMP_EXCEPTION_STREAM*>(pStream)->ExceptionRecord.ExceptionCode;
            // For example, code 0xC0000005 gives "ErrorCode: 0xc0000005", because %x prints lower
            // case.
            text.Format(L"ErrorCode: 0x%x", nCode);
            const CStringW message = ExceptionCodeMessage(nCode);
            if (!message.IsEmpty())
                text += L"\n" + message;
            bRead = TRUE;
        }
        ::UnmapViewOfFile(pBase);
    }
    ::CloseHandle(hMapping);
    return bRead;
}

BOOL ReadDumpExceptionText(const CStringW& path, CStringW& text)
{
    // Only read sharing is allowed, so a dump that another handle still holds open for writing
    // fails to open and gives FALSE.
    const HANDLE hFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        text.Empty();
        return FALSE;
    }
    const BOOL bRead = ReadDumpModuleList(hFile, text);
    ::CloseHandle(hFile);
    return bRead;
}

CStringW BuildReportText(const CStringW& loginId, const CStringW& exceptionText)
{
    CStringW report;
    // For example, login "abc" gives "LoginID: abc", a blank line, and then the exception text.
    report.Format(L"LoginID: %s\n\n%s", loginId.GetString(), exceptionText.GetString());
    return report;
}

BOOL Md5OfFile(const CStringW& path, CStringW& md5)
{
    // Emptied first, so every failure leaves md5 empty.
    md5.Empty();
    const HANDLE hFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    Md5Context context;
    unsigned char buffer[16384];
    DWORD nRead = 0;
    BOOL bOk = TRUE;
    for (;;)
    {
        // A failed read ends the loop, and the function returns FALSE with no digest; a read of
        // zero bytes marks the end of the file.
        if (!::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr))
        {
            bOk = FALSE;
            break;
        }
        if (nRead == 0)
            break;
        Md5Update(context, buffer, nRead);
    }
    ::CloseHandle(hFile);
    if (!bOk)
        return FALSE;
    Md5Final(context);
    md5 = CStringW(Md5HexDigest(context).c_str());
    return TRUE;
}
