/*
 * Helpers the service tests share. They read the loopback service's ports from a ports.json state
 * file, build its URLs, and fetch the requests it recorded. They also make temporary program
 * folders with INI access and read and write whole files. TempProgramFolder sets
 * g_strProgramFolder, so the service layer's files land in it while it lives, and its destructor
 * deletes the whole tree. Records asks the service's "/_records" endpoint for one path prefix, so
 * each test keeps its requests apart under a UniqueTag prefix.
 */
#include "tests/service/ServiceTestSupport.h"
#include "tests/framework/TestFiles.h"
#include "platform/Win32.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "service/Base64.h"
#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"

namespace {

// The file is read on every call. A parse error, a missing key or a non-integer value gives 0
// instead of throwing.
int ReadPort(const char* key)
{
    const std::string text = TestFiles::ReadFile(TestFiles::FromHostPath(ZELO_STANDIN_STATE "/ports.json"));
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember(key) || !document[key].IsInt())
        return 0;
    return document[key].GetInt();
}

// Works depth-first: files are deleted and subfolders emptied before RemoveDirectoryW, which
// removes only empty folders. Skipping "." and ".." keeps the recursion from reentering the folder
// itself or its parent.
void DeleteTree(const CStringW& folder)
{
    WIN32_FIND_DATAW data {};
    const HANDLE hFind = ::FindFirstFileW(folder + L"\\*", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const CStringW name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const CStringW path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                ::DeleteFileW(path);
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(folder);
}

} // namespace

// Header names compare case-insensitively, the first match wins, and an absent header gives an
// empty string.
std::string StandInRecord::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (_stricmp(header.first.c_str(), name.c_str()) == 0)
            return header.second;
    return std::string();
}

int StandIn::HttpsPort()
{
    // The function-local static reads ports.json once per process and later calls reuse the port.
    // Port(key) reads afresh each time.
    static const int port = ReadPort("https");
    return port;
}

int StandIn::HttpPort()
{
    static const int port = ReadPort("http");
    return port;
}

int StandIn::Port(const char* key)
{
    return ReadPort(key);
}

int StandIn::UntrustedPort()
{
    static const int port = ReadPort("untrusted");
    return port;
}

std::string StandIn::BaseA(const std::string& prefix)
{
    std::string base = "https://127.0.0.1:" + std::to_string(HttpsPort());
    if (!prefix.empty())
        base += "/" + prefix;
    return base;
}

// The zeroed address has port 0, so bind lets the system pick a free loopback port. getsockname
// reports that port, then the socket is closed, leaving nothing listening there. This is computed
// once per process.
int StandIn::ClosedPort()
{
    static const int port = [] {
        WSADATA data {};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int size = sizeof(address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::closesocket(s);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

CStringW StandIn::Base(const std::string& prefix)
{
    return CTextCodec::FromUtf8(BaseA(prefix));
}

std::string StandIn::UniqueTag(const char* name)
{
    // The process id, tick count and counter together keep tags distinct across test processes and
    // across calls within one process.
    static int counter = 0;
    return std::string(name) + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount()) +
           "-" + std::to_string(++counter);
}

std::vector<StandInRecord> StandIn::Records(const std::string& prefix)
{
    std::vector<StandInRecord> records;
    CMyCurl curl;
    // The escaped prefix follows "/", since recorded paths begin with "/". A failed request yields
    // an empty list.
    if (!curl.Get(BaseA("") + "/_records?prefix=/" + curl.Escape(prefix), "", ""))
        return records;
    rapidjson::Document document;
    document.Parse(curl.GetResponse().c_str());
    if (document.HasParseError() || !document.IsArray())
        return records;
    for (const rapidjson::Value& item : document.GetArray())
    {
        StandInRecord record;
        // Each item holds method, path, headers as [name, value] pairs, and a Base64 body that is
        // decoded back to raw bytes.
        record.method = item["method"].GetString();
        record.path = item["path"].GetString();
        for (const rapidjson::Value& header : item["headers"].GetArray())
            record.headers.emplace_back(header[0].GetString(), header[1].GetString());
        record.body = Base64Decode(item["body"].GetString());
        records.push_back(record);
    }
    return records;
}

TempProgramFolder::TempProgramFolder(const wchar_t* pszName)
{
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    // GetTempPathW returns a path ending in a backslash, so none is added. The process id and tick
    // count keep concurrent runs in separate folders.
    m_strPath.Format(L"%szelo-svc-%s-%lu-%lu", szTemp, pszName, ::GetCurrentProcessId(), ::GetTickCount());
    ::CreateDirectoryW(m_strPath, nullptr);
    ::CreateDirectoryW(m_strPath + L"\\SYS", nullptr);
    ::CreateDirectoryW(m_strPath + L"\\SYS\\SET", nullptr);
    ::CreateDirectoryW(m_strPath + L"\\USER", nullptr);
    ::CreateDirectoryW(m_strPath + L"\\USER\\UPDATE", nullptr);
    // Points the service layer at this folder, so the code under test reads and writes its INI and
    // update files here.
    g_strProgramFolder = m_strPath;
}

TempProgramFolder::~TempProgramFolder()
{
    DeleteTree(m_strPath);
}

void TempProgramFolder::WriteIni(const wchar_t* pszFile, const wchar_t* pszSection, const wchar_t* pszKey,
                                 const wchar_t* pszValue) const
{
    ::WritePrivateProfileStringW(pszSection, pszKey, pszValue, File(pszFile));
}

CStringW TempProgramFolder::ReadIni(const wchar_t* pszFile, const wchar_t* pszSection, const wchar_t* pszKey) const
{
    wchar_t szValue[4096] = {};
    ::GetPrivateProfileStringW(pszSection, pszKey, L"<missing>", szValue, 4096, File(pszFile));
    return szValue;
}

std::string ReadWholeFile(const CStringW& path)
{
    std::string data;
    FILE* pFile = _wfopen(path, L"rb");
    if (pFile == nullptr)
        return data;
    char buffer[4096];
    size_t n;
    // Reads 4096-byte blocks until fread returns 0. A file that cannot be opened reads as empty.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0)
        data.append(buffer, n);
    std::fclose(pFile);
    return data;
}

void WriteWholeFile(const CStringW& path, const std::string& data)
{
    // Binary mode writes "\r\n" and every other byte exactly as given. If the file cannot be
    // opened, nothing is written.
    FILE* pFile = _wfopen(path, L"wb");
    if (pFile == nullptr)
        return;
    std::fwrite(data.data(), 1, data.size(), pFile);
    std::fclose(pFile);
}

bool FileExists(const CStringW& path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

std::string ToAnsiBytes(const wchar_t* text)
{
    return CTextCodec::ToAnsi(text);
}

std::string ToUtf8Bytes(const wchar_t* text)
{
    return CTextCodec::ToUtf8(text);
}
