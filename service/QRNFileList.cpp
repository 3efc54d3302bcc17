/*
 * Fetches the update file list from the service and stores it in QRN::g_patchFileList.
 * QRNGetFileList builds the request from the current service base, the version timestamp and the
 * client identity, posts it, and hands the answer to ParseFileList. ParseFileList commits a new
 * list only when the answer's code is "00000" and its required members read. The request fails at
 * once while GetCurrentBase has no base to give.
 */
#include "service/QRNFileList.h"

#include <rapidjson/document.h>

#include "framework/runtime/DuiSystem.h"
#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include "service/ServiceJson.h"
#include "service/UpdateNote.h"

CStringW GetFileListClientUid()
{
    return L"100000000000019";
}

bool IsPathExist(const CStringW& path)
{
    WIN32_FIND_DATAW data {};
    // Any match of the path, file or folder, counts; a path with wildcards matches if any entry
    // does.
    const HANDLE hFind = ::FindFirstFileW(path, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(hFind);
    return data.cFileName[0] != 0;
}

BOOL QRNGetFileList(CStringW& code)
{
    code.Empty();
    CStringW fileVer;
    UpdateNote::GetVerTimestamp(fileVer);
    if (fileVer.IsEmpty())
        fileVer = L"0";
    CStringW base;
    if (!GetCurrentBase(base))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGetFileList: no service base address");
        return FALSE;
    }
    CStringW url;
    url.Format(L"%s/v1/getFileList", base.GetString());

    CServiceJsonWriter writer;
    writer.String("pid", GetProductCode());
    writer.String("app_key", GetAppKey());
    writer.String("app_ver", g_strAppVersion);
    writer.String("file_ver", fileVer);
    writer.String("platform", L"WINDOWS");
    writer.String("device", L"PC");
    writer.String("hid", g_strHardwareId);
    writer.String("uid", GetFileListClientUid());

    CStringA answer;
    CStringW error;
    CMyCurl curl;
    // A transport error is only logged. The answer, whatever it holds, still goes to
    // ParseFileList, whose result is returned.
    if (curl.RequestJSON(url, writer.Finish(true), answer, error) != 0)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGetFileList: %s", error.GetString());
    return ParseFileList(answer, code);
}

BOOL ParseFileList(const CStringA& answer, CStringW& code)
{
    code.Empty();
    rapidjson::Document document;
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return FALSE;
    const auto codeMember = document.FindMember("code");
    // An answer without "code" counts as success and leaves the list untouched, and so does
    // "80009". Any other code but "00000" fails.
    if (codeMember == document.MemberEnd())
        return TRUE;
    if (!codeMember->value.IsString())
        return FALSE;
    code = CTextCodec::FromUtf8(codeMember->value.GetString(), static_cast<int>(codeMember->value.GetStringLength()));
    if (code == L"80009")
        return TRUE;
    if (code != L"00000")
        return FALSE;

    // Read into a copy: a rejected answer leaves the list as it was.
    QRN::PatchFileList fileList = QRN::g_patchFileList;
    // Both members are required, and a missing one fails before anything is committed. "list" is
    // optional: items that are not objects are skipped, and items lacking name or ver are kept
    // with empty fields.
    if (!GetJsonString(document, "ver", fileList.ver) || !GetJsonString(document, "path", fileList.path))
        return FALSE;
    const auto list = document.FindMember("list");
    if (list != document.MemberEnd())
    {
        if (!list->value.IsArray())
            return FALSE;
        for (const rapidjson::Value& item : list->value.GetArray())
        {
            if (!item.IsObject())
                continue;
            QRN::PatchFileList::FileInfo info;
            GetJsonString(item, "name", info.name);
            GetJsonString(item, "ver", info.ver);
            fileList.list.Add(info);
        }
    }
    QRN::g_patchFileList = fileList;
    return TRUE;
}
