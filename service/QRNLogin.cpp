/*
 * Builds, sends and reads the service's login, usage-time and product-tree requests. Each request
 * asks GetCurrentBase for the address, writes its body with CServiceJsonWriter and posts it
 * through CMyCurl. A failed transfer is only logged: the answer text still goes to a parse
 * function, which can also be called on its own and decides the result. Login hashes the password
 * with SHA-512 from a libcrypto loaded at run time, and stores mem, token, uid and ostrel_token in
 * QRN::g_qrnInfo under QRN::CInfoLock. Usage records are classed by UseTimeAnswerOutcome and
 * handed to SettleUseTimeRecord, which keeps the ones not yet taken.
 */
#include "service/QRNLogin.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "framework/runtime/DuiSystem.h"
#include "service/Base64.h"
#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include "service/ServiceJson.h"
#include "service/UpdateNote.h"
#include "service/UseTimeRecords.h"

namespace {

// Matches the SHA512 export of libcrypto: it hashes length bytes of data into digest, which must
// hold 64 bytes.
typedef unsigned char* (*Sha512Function)(const unsigned char* data, size_t length, unsigned char* digest);

#ifdef _WIN64
// The DLL name differs by build bitness, and only this one name is tried.
const wchar_t kCryptoLibrary[] = L"libcrypto-3-x64.dll";
#else
const wchar_t kCryptoLibrary[] = L"libcrypto-3.dll";
#endif

// libcrypto is loaded on the first login and stays loaded for the process.
Sha512Function LoadSha512()
{
    // call_once makes concurrent first logins load the library only once. A failed load or a
    // missing export is not retried, so pSha512 stays null and every later hash is empty for the
    // rest of the process; the module is never freed, which keeps the pointer valid.
    static std::once_flag once;
    static Sha512Function pSha512 = nullptr;
    std::call_once(once, [] {
        const HMODULE hCrypto = ::LoadLibraryW(kCryptoLibrary);
        if (hCrypto == nullptr)
        {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"cannot load %s (%lu)", kCryptoLibrary, ::GetLastError());
            return;
        }
        pSha512 = reinterpret_cast<Sha512Function>(::GetProcAddress(hCrypto, "SHA512"));
    });
    return pSha512;
}

const wchar_t kLoginFailed[] = L"登入失敗";

// Returns null instead of the end iterator, so a caller can test for the member and read it in one
// step; object must be a JSON object.
const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* name)
{
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Pairs WSAStartup with WSACleanup for one scope; cleanup runs only when startup succeeded, which
// keeps Winsock's start count balanced.
class CWinsockUser
{
public:
    CWinsockUser() { m_bStarted = ::WSAStartup(MAKEWORD(2, 2), &m_data) == 0; }
    ~CWinsockUser()
    {
        if (m_bStarted)
            ::WSACleanup();
    }

private:
    WSADATA m_data {};
    bool m_bStarted { false };
};

} // namespace

CStringW HashLoginPassword(const CStringW& password)
{
    const Sha512Function pSha512 = LoadSha512();
    if (pSha512 == nullptr)
        return CStringW();
    std::string bytes = CTextCodec::ToAnsi(password);
    // strlen stops the hashed length at the first zero byte of the converted text.
    const size_t nLength = std::strlen(bytes.c_str());
    unsigned char digest[64] = {};
    pSha512(reinterpret_cast<const unsigned char*>(bytes.data()), nLength, digest);
    // Overwrites the ANSI copy of the password before the string is freed.
    std::fill(bytes.begin(), bytes.end(), '\0');
    return CTextCodec::FromAnsi(Base64Encode(digest, sizeof(digest)));
}

BOOL QRNGeneralLogin(const CStringW& account, const CStringW& password, CStringW& message)
{
    // Preset so every early FALSE shows the generic failure text; ParseLoginAnswer replaces it
    // with details.
    message = kLoginFailed;
    const CStringW upw = HashLoginPassword(password);
    if (upw.IsEmpty())
        return FALSE;
    wchar_t szComputer[33] = {};
    // nSize is in characters on input and receives the name's length on success; SetDeviceMode
    // runs only when the name was read, and before the client texts are copied below.
    DWORD nSize = 33;
    if (::GetComputerNameW(szComputer, &nSize))
        SetDeviceMode(szComputer);
    CStringW base;
    // Without a base there is nowhere to send to, so the login fails before any body is built.
    if (!GetCurrentBase(base))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGeneralLogin: no service base address");
        return FALSE;
    }
    CStringW url;
    url.Format(L"%s/v2/generalLogin", base.GetString());

    const ClientTexts texts = CopyClientTexts();
    CServiceJsonWriter writer;
    writer.String("type", L"ML");
    writer.String("pid", GetProductCode());
    writer.String("app_key", GetAppKey());
    writer.String("app_ver", g_strAppVersion);
    writer.String("platform", L"WINDOWS");
    writer.String("device", L"PC");
    writer.String("hid", g_strHardwareId);
    writer.String("acc", account);
    writer.String("upw", upw);
    writer.String("grade", L"1");
    writer.String("device_mode", texts.device_mode);
    writer.String("app_ver_name", texts.app_ver_name);
    writer.String("conn_type", L"WIFI");
    writer.String("platform_os", texts.platform_os);

    CStringA answer;
    CStringW error;
    CMyCurl curl;
    // The transfer result only decides logging: an answer that is not a usable JSON object makes
    // ParseLoginAnswer fail.
    if (curl.RequestJSON(url, writer.Finish(), answer, error) != 0)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGeneralLogin: %s", error.GetString());
    return ParseLoginAnswer(answer, message);
}

BOOL ParseLoginAnswer(const CStringA& answer, CStringW& message)
{
    message = kLoginFailed;
    rapidjson::Document document;
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return FALSE;

    CStringW code, text;
    const bool bHasCode = GetJsonString(document, "code", code);
    // When code exists but GetJsonString yields no text for it, a 64-bit integer is shown in
    // decimal (10023 becomes "10023") and any other type as "?". An absent code counts as "00000",
    // so the answer must then prove itself through mem, token and uid.
    if (!bHasCode && FindMember(document, "code") != nullptr)
    {
        // A number where the service sends text: shown as it stands.
        const rapidjson::Value& value = *FindMember(document, "code");
        if (value.IsInt64())
            code.Format(L"%lld", static_cast<long long>(value.GetInt64()));
        else
            code = L"?";
    }
    else if (!bHasCode)
        code = L"00000";
    GetJsonString(document, "message", text);
    // Any other code fails, with the code and the service's message; a numeric 0 also fails here,
    // because it is formatted as "0".
    if (code != L"00000")
    {
        message.Format(L"登入失敗\n錯誤代碼為：%s\n錯誤訊息為：%s", code.GetString(), text.GetString());
        return FALSE;
    }

    CStringW mem, token, uid, ostrelToken;
    // Success needs all three of mem, token and uid; the service's message, when there is one,
    // replaces the generic text.
    if (!GetJsonString(document, "mem", mem) || !GetJsonString(document, "token", token) ||
        !GetJsonString(document, "uid", uid))
    {
        if (!text.IsEmpty())
            message = text;
        return FALSE;
    }
    // Fields are written only after every check has passed, so a failed answer leaves the stored
    // login untouched and the fields change together under the lock.
    QRN::CInfoLock lock;
    QRN::_QRN& info = QRN::g_qrnInfo;
    info.mem = mem;
    info.token = token;
    info.uid = uid;
    // ostrel_token is optional; when it is absent the earlier value stays.
    if (GetJsonString(document, "ostrel_token", ostrelToken))
        info.ostrel_token = ostrelToken;
    return TRUE;
}

CStringW MakeUseTimeRecord(const CStringW& sdt, const CStringW& edt, const CStringW& member)
{
    SetLocalIp(GetLocalIPAddress());
    // Read once, so mem and ostrel_token below come from the same copy.
    const QRN::_QRN info = QRN::CopyInfo();
    const ClientTexts texts = CopyClientTexts();
    // The token is the signed-in account's: another account's period goes without one.
    const bool bSignedIn = member.IsEmpty() || member == info.mem;
    CServiceJsonWriter writer;
    // E.g. member "A" while "B" is signed in sends mem "A" with an empty ostrel_token; an empty
    // member sends the signed-in mem and its token.
    writer.String("mem", bSignedIn ? info.mem : member);
    writer.String("ostrel_token", bSignedIn ? info.ostrel_token : CStringW());
    writer.String("pid", GetProductCode());
    writer.String("app_key", GetAppKey());
    writer.String("app_ver", g_strAppVersion);
    writer.String("platform", L"WINDOWS");
    writer.String("device", L"PC");
    writer.String("hid", g_strHardwareId);
    writer.String("mac", g_strHardwareId);
    writer.String("device_mode", texts.device_mode);
    writer.String("app_ver_name", texts.app_ver_name);
    writer.String("ua", L"");
    writer.String("conn_type", L"WIFI");
    writer.String("platform_os", texts.platform_os);
    writer.String("ip", texts.ip);
    writer.String("sdt", sdt);
    writer.String("edt", edt);
    // Records are later matched by their exact body text, so changing the key order or the fields
    // makes bodies that differ from the ones already stored.
    return writer.Finish();
}

UseTimeOutcome SendUseTimeRecord(const CStringW& body)
{
    CStringW base;
    // No base means nothing was sent; NotSent tells SettleUseTimeRecord to store nothing.
    if (!GetCurrentBase(base))
        return UseTimeOutcome::NotSent;
    CStringW url;
    url.Format(L"%s/v1/useTimeLog", base.GetString());
    CStringA answer;
    CStringW error;
    CMyCurl curl;
    // A transfer error is Undelivered when curl reports that a connection was made, else
    // Unreachable; the answer is not looked at.
    if (curl.RequestJSON(url, body, answer, error) != 0) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PostUseTimeLog: %s", error.GetString());
        return curl.HasConnected() ? UseTimeOutcome::Undelivered : UseTimeOutcome::Unreachable;
    }
    const UseTimeOutcome outcome = UseTimeAnswerOutcome(curl.GetHttpStatus(), answer);
    if (outcome == UseTimeOutcome::Undelivered)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"PostUseTimeLog: no usable answer (HTTP %ld)", curl.GetHttpStatus());
    return outcome;
}

BOOL PostUseTimeLog(CStringW sdt, CStringW edt, CStringW postJson)
{
    if (!postJson.IsEmpty())
        SetLocalIp(GetLocalIPAddress());
    // An empty postJson makes a new record for sdt..edt for the signed-in account; a given body is
    // resent unchanged, so it keeps the period and account it was made with.
    const CStringW body = postJson.IsEmpty() ? MakeUseTimeRecord(sdt, edt, CStringW()) : postJson;
    const UseTimeOutcome outcome = SendUseTimeRecord(body);
    // A record the service did not take waits, unchanged, beside the others, until it is
    // taken or given up; with no service address nothing was sent and nothing is stored.
    SettleUseTimeRecord(body, outcome);
    // TRUE only when the service took the record; refused and undelivered records both give FALSE.
    return outcome == UseTimeOutcome::Accepted;
}

namespace {

// A client error the service answers for the record itself, so that sending the same body
// again gets the same answer; a time-out (408) and "too many requests" (429) are the
// moment's, not the record's.
bool IsLastingClientError(long nHttpStatus)
{
    // E.g. 400, 404 and 422 count as lasting; 408, 429, 302 and 500 do not.
    return nHttpStatus >= 400 && nHttpStatus <= 499 && nHttpStatus != 408 && nHttpStatus != 429;
}

} // namespace

UseTimeOutcome UseTimeAnswerOutcome(long nHttpStatus, const CStringA& answer)
{
    const bool bSuccess = nHttpStatus >= 200 && nHttpStatus <= 299;
    // A status that is neither 2xx nor a lasting client error, e.g. 503, is no delivery whatever
    // its body says.
    if (!bSuccess && !IsLastingClientError(nHttpStatus))
        return UseTimeOutcome::Undelivered;
    rapidjson::Document document;
    // Even a 2xx whose body is not a JSON object, such as an HTML page, is Undelivered, so the
    // record is tried again.
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return UseTimeOutcome::Undelivered;
    const rapidjson::Value* pCode = FindMember(document, "code");
    // Under a lasting client error only the service's own reply, which carries its code,
    // refuses the record: whatever the code says, it would not be taken again. A proxy's or
    // a firewall's JSON error page has no code and says nothing of the record.
    if (!bSuccess)
        return pCode != nullptr ? UseTimeOutcome::Refused : UseTimeOutcome::Undelivered;
    // A successful object without code, e.g. {}, takes the record.
    if (pCode == nullptr)
        return UseTimeOutcome::Accepted;
    // 0 is "00000" written as a number; any other code, of any type, is a refusal.
    const bool bTaken = pCode->IsString() ? std::strcmp(pCode->GetString(), "00000") == 0
                                          : pCode->IsNumber() && pCode->GetDouble() == 0.0;
    return bTaken ? UseTimeOutcome::Accepted : UseTimeOutcome::Refused;
}

BOOL ParseUseTimeAnswer(const CStringA& answer)
{
    // The fixed status 200 runs only the success branch: {"code":"00000"} or {} gives TRUE.
    return UseTimeAnswerOutcome(200, answer) == UseTimeOutcome::Accepted;
}

CStringW UseTimeRecordEnd(const CStringW& body)
{
    rapidjson::Document document;
    CStringW end;
    // The body is converted to UTF-8 so it goes through the same bounded parser as the answers; a
    // body that does not parse gives an empty end.
    if (ParseServiceAnswer(document, CStringA(CTextCodec::ToUtf8(body).c_str())) && document.IsObject())
        GetJsonString(document, "edt", end);
    return end;
}

CStringW GetLocalIPAddress()
{
    // gethostname and gethostbyname need Winsock started; the guard stops it again on every
    // return.
    CWinsockUser winsock;
    char szHost[260] = {};
    // Passing the size minus one into a zeroed buffer keeps a terminator even when the name fills
    // it.
    if (::gethostname(szHost, sizeof(szHost) - 1) != 0)
        return L"127.0.0.1";
    const hostent* pHost = ::gethostbyname(szHost);
    // Only the first address of an IPv4 host is used; any failure gives the loopback text.
    if (pHost == nullptr || pHost->h_addrtype != AF_INET || pHost->h_addr_list == nullptr ||
        pHost->h_addr_list[0] == nullptr)
        return L"127.0.0.1";
    in_addr address {};
    std::memcpy(&address, pHost->h_addr_list[0], sizeof(address));
    return CTextCodec::FromAnsi(::inet_ntoa(address));
}

BOOL QRNGetTree(CStringW& code)
{
    // Cleared first, so a failure before the answer is parsed leaves no stale code.
    code.Empty();
    CStringW base;
    if (!GetCurrentBase(base))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGetTree: no service base address");
        return FALSE;
    }
    // The URL and body are UTF-8 byte strings here, unlike the wide strings the other requests
    // pass.
    const std::string url = CTextCodec::ToUtf8(base) + "/v1/getTree";
    CStringW treeVer;
    UpdateNote::GetTreeTimestamp(treeVer);

    CServiceJsonWriter writer;
    writer.String("pid", GetProductCode());
    writer.String("app_key", GetAppKey());
    writer.String("app_ver", g_strAppVersion);
    writer.String("platform", L"WINDOWS");
    writer.String("device", L"PC");
    writer.String("hid", g_strHardwareId);
    writer.String("uid", g_strHardwareId);
    writer.String("tree_ver", treeVer);
    const std::string body = CTextCodec::ToUtf8(writer.Finish());

    CStringA answer;
    CStringW error;
    CMyCurl curl;
    // The explicit length keeps the body's bytes exact.
    if (curl.RequestJSON(url.c_str(), CStringA(body.data(), static_cast<int>(body.size())), answer, error) != 0)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGetTree: %s", error.GetString());
    return ParseTreeList(answer, code);
}

BOOL ParseTreeList(const CStringA& answer, CStringW& code)
{
    code.Empty();
    rapidjson::Document document;
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return FALSE;
    const rapidjson::Value* pCode = FindMember(document, "code");
    // An object without code is success that changes nothing.
    if (pCode == nullptr)
        return TRUE;
    // A code that is not text fails and leaves code empty.
    if (!pCode->IsString())
        return FALSE;
    code = CTextCodec::FromUtf8(pCode->GetString(), static_cast<int>(pCode->GetStringLength()));
    // "80009" is success without a tree in the answer: the stored tree stays as it is, and the
    // caller sees the code.
    if (code == L"80009")
        return TRUE;
    if (code != L"00000")
        return FALSE;

    // The tree is built in a copy and stored only at the end, so an answer missing ver or path, or
    // whose list is not an array, leaves g_treeList unchanged.
    QRN::AATreeList tree = QRN::g_treeList;
    if (!GetJsonString(document, "ver", tree.ver) || !GetJsonString(document, "path", tree.path))
        return FALSE;
    if (const rapidjson::Value* pList = FindMember(document, "list"))
    {
        if (!pList->IsArray())
            return FALSE;
        for (const rapidjson::Value& item : pList->GetArray())
        {
            // Items that are not objects are skipped instead of failing the whole answer.
            if (!item.IsObject())
                continue;
            QRN::AATreeList::AATreeInfo info;
            GetJsonString(item, "treeID", info.treeID);
            GetJsonString(item, "func", info.func);
            GetJsonString(item, "type", info.type);
            GetJsonString(item, "ver", info.ver);
            GetJsonString(item, "fileName", info.fileName);
            tree.list.Add(info);
        }
    }
    QRN::g_treeList = tree;
    return TRUE;
}
