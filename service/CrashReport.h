#pragma once
// What one dump report carries and how its texts are made from the dump file.
#include <string>

#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CrashInfo.h"

// One dump on its way to the feedback server. md5, path, product, mac and report are
// UTF-8; the machine description keeps the encodings of CrashInfo.
struct DumpRecord
{
    CStringA md5;        // 32 lower-case hex digits
    CStringA path;       // the dump file
    CStringA product;    // "JXQ"
    CStringA mac;        // twelve upper-case hex digits
    CStringA report;     // "LoginID: %s\n\n%s"
    CrashInfo info;
};

// Reads the dump's exception stream into "ErrorCode: 0x%x" and, when the system has a
// message for the code, "\n" and that message. FALSE (text empty) when it cannot be read.
BOOL ReadDumpModuleList(HANDLE hFile, CStringW& text);
// The same for a dump file by path.
BOOL ReadDumpExceptionText(const CStringW& path, CStringW& text);
CStringW BuildReportText(const CStringW& loginId, const CStringW& exceptionText);
// MD5 of the file's bytes, read in pieces; FALSE when the file cannot be read whole.
BOOL Md5OfFile(const CStringW& path, CStringW& md5);
