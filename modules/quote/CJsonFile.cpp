/*
 * Reads and writes the module's JSON files with Win32 calls. Read loads the whole file within
 * kMaxFileBytes and parses it with the depth-bounded parser. Write pretty-prints the value into a
 * buffer, writes it to a temporary file named after the target and the process id, flushes it,
 * then moves it over the target. The UTF-8 helpers convert between CStringW and rapidjson's byte
 * strings, and StringMember combines member lookup with that conversion.
 */
#include "modules/quote/CJsonFile.h"
#include "framework/runtime/BoundedJson.h"
#include "platform/CHandle.h"
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <algorithm>
#include <climits>

namespace {

bool WriteWhole(const CStringW& strPath, const char* pData, size_t nSize)
{
    // CREATE_ALWAYS truncates any earlier temporary, and share mode 0 keeps other handles out
    // while it is written.
    CHandle file(::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    DWORD dwWritten = 0;
    // A short write counts as failure. The flush makes the data reach the disk before Write moves
    // the file over the target.
    if (!::WriteFile(file, pData, static_cast<DWORD>(nSize), &dwWritten, nullptr) || dwWritten != nSize)
        return false;
    return ::FlushFileBuffers(file) != FALSE;
}

bool ReadWhole(const CStringW& strPath, std::string& strData)
{
    CHandle file(::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    LARGE_INTEGER size {};
    // The size is checked before allocating, so an oversized file costs no memory; for example, a
    // 2 MiB file exceeds 1024 * 1024 bytes and is refused.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > CJsonFile::kMaxFileBytes)
        return false;
    strData.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD dwRead = 0;
    if (size.QuadPart > 0 && (!::ReadFile(file, &strData[0], static_cast<DWORD>(size.QuadPart), &dwRead, nullptr)
                              || dwRead != size.QuadPart))
        return false;
    return true;
}

} // namespace

bool CJsonFile::Read(const CStringW& strPath, rapidjson::Document& doc)
{
    std::string strData;
    if (strPath.IsEmpty() || !ReadWhole(strPath, strData))
        return false;
    return ParseBoundedJson(doc, strData.c_str(), strData.size());
}

bool CJsonFile::Write(const CStringW& strPath, const rapidjson::Value& value)
{
    if (strPath.IsEmpty())
        return false;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    if (!value.Accept(writer))
        return false;

    CStringW strTemp;
    // The process id keeps two processes from sharing one temporary; for example, "a.json" in
    // process 1234 is first written as "a.json.1234.tmp".
    strTemp.Format(L"%s.%lu.tmp", strPath.GetString(), ::GetCurrentProcessId());
    if (!WriteWhole(strTemp, buffer.GetString(), buffer.GetSize())
        || !::MoveFileExW(strTemp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(strTemp);
        return false;
    }
    return true;
}

bool CJsonFile::CreateUserFolders(const CStringW& strFolder)
{
    for (const wchar_t* pszSub : { L"USER", L"USER\\SCR" }) {
        const CStringW strSub = strFolder + pszSub;
        // ERROR_ALREADY_EXISTS counts as success, so repeated saves pass. "USER" comes first
        // because CreateDirectoryW does not create missing parents.
        if (!::CreateDirectoryW(strSub, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

std::string CJsonFile::ToUtf8(const CStringW& str)
{
    if (str.IsEmpty())
        return std::string();
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, str.GetString(), str.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string strUtf8(static_cast<size_t>(std::max(nBytes, 0)), '\0');
    if (nBytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, str.GetString(), str.GetLength(), &strUtf8[0], nBytes, nullptr, nullptr);
    return strUtf8;
}

CStringW CJsonFile::FromUtf8(const char* psz, size_t nLength)
{
    if (nLength == 0 || nLength > static_cast<size_t>(INT_MAX))
        return CStringW();
    const int nChars = ::MultiByteToWideChar(CP_UTF8, 0, psz, static_cast<int>(nLength), nullptr, 0);
    if (nChars <= 0)
        return CStringW();
    std::wstring str(static_cast<size_t>(nChars), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, psz, static_cast<int>(nLength), &str[0], nChars);
    return CStringW(str.c_str(), nChars);
}

bool CJsonFile::StringMember(const rapidjson::Value& object, const char* pszName, CStringW& strValue)
{
    if (!object.IsObject())
        return false;
    const auto it = object.FindMember(pszName);
    if (it == object.MemberEnd() || !it->value.IsString())
        return false;
    strValue = FromUtf8(it->value.GetString(), it->value.GetStringLength());
    return true;
}
