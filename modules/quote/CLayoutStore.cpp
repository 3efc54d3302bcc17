#include "modules/quote/CLayoutStore.h"
#include "platform/CHandle.h"
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string>
#include <vector>

namespace {

const DWORD kMaxFileBytes = 1024 * 1024;   // a layout record is a few hundred bytes

std::string ToUtf8(const CStringW& str)
{
    if (str.IsEmpty())
        return std::string();
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, str.GetString(), str.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string strUtf8(static_cast<size_t>(std::max(nBytes, 0)), '\0');
    if (nBytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, str.GetString(), str.GetLength(), &strUtf8[0], nBytes, nullptr, nullptr);
    return strUtf8;
}

CStringW FromUtf8(const char* psz, size_t nLength)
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

bool WriteWhole(const CStringW& strPath, const std::string& strData)
{
    CHandle file(::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    DWORD dwWritten = 0;
    if (!::WriteFile(file, strData.data(), static_cast<DWORD>(strData.size()), &dwWritten, nullptr)
        || dwWritten != strData.size())
        return false;
    return ::FlushFileBuffers(file) != FALSE;
}

bool ReadWhole(const CStringW& strPath, std::string& strData)
{
    CHandle file(::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > kMaxFileBytes)
        return false;
    strData.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD dwRead = 0;
    if (size.QuadPart > 0 && (!::ReadFile(file, &strData[0], static_cast<DWORD>(size.QuadPart), &dwRead, nullptr)
                              || dwRead != size.QuadPart))
        return false;
    return true;
}

bool StringMember(const rapidjson::Value& object, const char* pszName, CStringW& strValue)
{
    const auto it = object.FindMember(pszName);
    if (it == object.MemberEnd() || !it->value.IsString())
        return false;
    strValue = FromUtf8(it->value.GetString(), it->value.GetStringLength());
    return true;
}

} // namespace

// construction

CLayoutStore::CLayoutStore(const CStringW& strProgramFolder) : m_strFolder(strProgramFolder)
{
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != L'\\')
        m_strFolder += L'\\';
}

bool CLayoutStore::IsSafeAccountId(const CStringW& strUid)
{
    const int nLength = strUid.GetLength();
    if (nLength == 0 || nLength > 64)
        return false;
    bool bOnlyDots = true;
    for (int i = 0; i < nLength; ++i) {
        const wchar_t ch = strUid[i];
        const bool bAlnum = (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
        if (!bAlnum && ch != L'-' && ch != L'_' && ch != L'.')
            return false;
        if (ch != L'.')
            bOnlyDots = false;
    }
    return !bOnlyDots;
}

CStringW CLayoutStore::LayoutFile(const CStringW& strUid) const
{
    if (!IsSafeAccountId(strUid) || m_strFolder.IsEmpty())
        return CStringW();
    return m_strFolder + L"USER\\SCR\\" + strUid + L"_layout.json";
}

// operations

bool CLayoutStore::Save(const CStringW& strUid, const Layout& layout) const
{
    const CStringW strFile = LayoutFile(strUid);
    if (strFile.IsEmpty() || !CreateFolders())
        return false;

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    const std::string strPanel = ToUtf8(layout.strPanel);
    const std::string strSplitXml = ToUtf8(layout.strSplitXml);
    writer.StartObject();
    writer.Key("panel");
    writer.String(strPanel.c_str(), static_cast<rapidjson::SizeType>(strPanel.size()));
    writer.Key("splitXml");
    writer.String(strSplitXml.c_str(), static_cast<rapidjson::SizeType>(strSplitXml.size()));
    writer.EndObject();

    // The old file stays whole until the new one is complete.
    CStringW strTemp;
    strTemp.Format(L"%s.%lu.tmp", strFile, ::GetCurrentProcessId());
    if (!WriteWhole(strTemp, std::string(buffer.GetString(), buffer.GetSize()))) {
        ::DeleteFileW(strTemp);
        return false;
    }
    if (!::MoveFileExW(strTemp, strFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(strTemp);
        return false;
    }
    return true;
}

bool CLayoutStore::Load(const CStringW& strUid, Layout& layout) const
{
    const CStringW strFile = LayoutFile(strUid);
    std::string strData;
    if (strFile.IsEmpty() || !ReadWhole(strFile, strData))
        return false;
    rapidjson::Document doc;
    doc.Parse(strData.c_str(), strData.size());
    if (doc.HasParseError() || !doc.IsObject())
        return false;
    Layout read;
    if (!StringMember(doc, "panel", read.strPanel) || !StringMember(doc, "splitXml", read.strSplitXml))
        return false;
    layout = read;
    return true;
}

bool CLayoutStore::CreateFolders() const
{
    for (const wchar_t* pszSub : { L"USER", L"USER\\SCR" }) {
        const CStringW strFolder = m_strFolder + pszSub;
        if (!::CreateDirectoryW(strFolder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}
