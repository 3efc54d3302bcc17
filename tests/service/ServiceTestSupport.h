#pragma once
// Shared helpers of the service tests: temporary program folders, the stand-in service's
// ports and the requests it recorded.
#include <string>
#include <vector>

#include "platform/CStringT.h"

struct StandInRecord
{
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // raw bytes as received

    std::string Header(const std::string& name) const;
};

class StandIn
{
public:
    static int HttpsPort();
    static int HttpPort();
    static int UntrustedPort();
    // A loopback port that nothing listens on: a listener bound and closed again.
    static int ClosedPort();
    // Any port of ports.json by its key ("feedback", "upload", "quote", "ai", "silent", "wrongecho").
    static int Port(const char* key);
    // "https://127.0.0.1:<port>" followed by "/" and the prefix when one is given.
    static CStringW Base(const std::string& prefix);
    static std::string BaseA(const std::string& prefix);
    // A prefix segment that no other test uses, so records never mix.
    static std::string UniqueTag(const char* name);
    static std::vector<StandInRecord> Records(const std::string& prefix);
};

// A fresh program folder under %TEMP% with "SYS\SET" and "USER\UPDATE"; it becomes the
// service layer's program folder and is deleted with its content afterwards.
class TempProgramFolder
{
public:
    explicit TempProgramFolder(const wchar_t* pszName);
    ~TempProgramFolder();
    const CStringW& Path() const { return m_strPath; }
    CStringW File(const wchar_t* pszRelative) const { return m_strPath + L"\\" + pszRelative; }
    void WriteIni(const wchar_t* pszFile, const wchar_t* pszSection, const wchar_t* pszKey, const wchar_t* pszValue) const;
    CStringW ReadIni(const wchar_t* pszFile, const wchar_t* pszSection, const wchar_t* pszKey) const;

private:
    CStringW m_strPath;
};

std::string ReadWholeFile(const CStringW& path);
void WriteWholeFile(const CStringW& path, const std::string& data);
bool FileExists(const CStringW& path);
std::string ToAnsiBytes(const wchar_t* text);
std::string ToUtf8Bytes(const wchar_t* text);
