/*
 * Fetches the service information ("/v3/getInfo") into QRN::g_qrnInfo and keeps the list of
 * service bases. QRNGetInfo reloads the "tf" and "tfb" bases saved in VURUZ.ini, then asks one
 * base at a time through RequestInfoOnce, which picks its address with ChooseBase and hands the
 * answer to ParseQRNInfo. ParseQRNInfo fills a copy of the block and commits it only when every
 * required member reads. On success the bases are saved back and the host:port overrides of
 * QRN.ini are applied. Every write to the block in these functions holds CInfoLock.
 */
#include "service/QRNInfo.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "framework/runtime/DuiSystem.h"
#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/ServiceJson.h"

namespace {

const wchar_t* const kBuiltInBases[2] = {
    L"https://api1.ostrel-zelo.com.tw:443",
    L"https://api2.ostrel-zelo.com.tw:443",
};

// This is the index into tf of the base to ask next. It returns to 0 after a success and after
// every base has failed.
int g_nFailoverIndex = 0;

CStringW ReadProfile(const CStringW& path, const wchar_t* section, const wchar_t* key)
{
    // A missing key reads as empty, and a value longer than the 2047-character buffer comes back
    // cut short.
    wchar_t szValue[2048] = {};
    ::GetPrivateProfileStringW(section, key, L"", szValue, 2048, path);
    return szValue;
}

// "host:port" with a non-empty host and a port above 0; the split is at the first ":".
bool SplitHostPort(const CStringW& text, CStringW& host, int& port)
{
    const int nColon = text.Find(L':');
    // A colon at the start or at the end fails. For example, "quote:7000" gives host "quote" and
    // port 7000, while ":7000", "quote:" and "quote:abc" (port 0) fail. "quote:70:1" gives port
    // 70, because _wtoi stops at the second colon.
    if (nColon <= 0 || nColon == text.GetLength() - 1)
        return false;
    host = text.Left(nColon);
    port = _wtoi(text.Mid(nColon + 1));
    return !host.IsEmpty() && port > 0;
}

// Each of the SYS keys VIVA, TRADE and AI that holds a valid host:port replaces the whole quote,
// trade or AI list with that single address. A key that is empty or invalid leaves the service's
// list as it is.
void ApplyServerOverrides(QRN::_QRN& info)
{
    const CStringW path = GetQrnIniPath();
    CStringW host;
    int port = 0;
    if (SplitHostPort(ReadProfile(path, L"SYS", L"VIVA"), host, port))
    {
        info.quoteServers.RemoveAll();
        QRN::_quote_server server;
        server.ip = host;
        server.port = port;
        info.quoteServers.Add(server);
    }
    if (SplitHostPort(ReadProfile(path, L"SYS", L"TRADE"), host, port))
    {
        info.tradeServers.RemoveAll();
        QRN::_trade_server server;
        QRN::_ip_port address;
        address.ip = host;
        address.port = port;
        server.ip.Add(address);
        info.tradeServers.Add(server);
    }
    if (SplitHostPort(ReadProfile(path, L"SYS", L"AI"), host, port))
    {
        info.ai.RemoveAll();
        QRN::_ip_port address;
        address.ip = host;
        address.port = port;
        info.ai.Add(address);
    }
}

CStringW ChooseBase()
{
    CStringW base;
    bool bFromList = false;
    {
        QRN::CInfoLock lock;
        const QRN::_QRN& info = QRN::g_qrnInfo;
        if (info.tf.GetSize() > 0)
        {
            // An index past the end of tf falls back to entry 0. Entries loaded from the backup
            // file still carry ";location", which is cut off here at the first ";".
            const CStringW& entry = info.tf[g_nFailoverIndex < info.tf.GetSize() ? g_nFailoverIndex : 0];
            const int nSemicolon = entry.Find(L';');
            base = nSemicolon >= 0 ? entry.Left(nSemicolon) : entry;
            bFromList = true;
        }
    }
    // With no saved bases, one of the two built-in bases is picked at random.
    if (!bFromList)
    {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        base = GetBuiltInBase(std::rand() % 2);
    }
    const CStringW strOverride = ReadProfile(GetQrnIniPath(), L"SYS", L"QRN");
    // A non-empty SYS key QRN in QRN.ini replaces the chosen base on every attempt.
    return strOverride.IsEmpty() ? base : strOverride;
}

// Built by a JSON writer so that no value can change the request's structure.
CStringW BuildGetInfoBody()
{
    QRN::CInfoLock lock;
    const QRN::_QRN& info = QRN::g_qrnInfo;
    CServiceJsonWriter writer;
    writer.String("pid", info.pid);
    writer.String("app_key", info.app_key);
    writer.String("app_ver", g_strAppVersion);
    writer.String("platform", L"WINDOWS");
    writer.String("device", L"PC");
    writer.String("hid", g_strHardwareId);
    writer.String("platform_os", L"25");
    writer.String("conn_type", L"NET");
    return writer.Finish(true);
}

BOOL RequestInfoOnce(CStringW& code)
{
    const CStringW base = ChooseBase();
    CStringW url;
    url.Format(L"%s/v3/getInfo", base.GetString());
    CStringA answer;
    CStringW error;
    CMyCurl curl;
    const int nResult = curl.RequestJSON(url, BuildGetInfoBody(), answer, error);
    // A transport failure empties code, so the caller sees no service code from this attempt.
    if (nResult != 0)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"QRNGetInfo: %s", error.GetString());
        code.Empty();
        return FALSE;
    }
    return ParseQRNInfo(answer, code);
}

void SplitServerList(const rapidjson::Value& list, CArray<QRN::_ip_port>& out)
{
    // Items that are not strings, or not valid host:port text, are skipped. Valid ones are
    // appended to out, which is not cleared first.
    for (const rapidjson::Value& item : list.GetArray())
    {
        if (!item.IsString())
            continue;
        QRN::_ip_port address;
        if (SplitHostPort(CTextCodec::FromUtf8(item.GetString(), static_cast<int>(item.GetStringLength())),
                          address.ip, address.port))
            out.Add(address);
    }
}

} // namespace

CStringW GetQrnIniPath()
{
    return g_strProgramFolder + L"\\SYS\\SET\\QRN.ini";
}

CStringW GetBackupBasesPath()
{
    return g_strProgramFolder + L"\\SYS\\SET\\VURUZ.ini";
}

CStringW GetBuiltInBase(int nIndex)
{
    // Any index other than 1, negative ones included, selects entry 0.
    return kBuiltInBases[nIndex == 1 ? 1 : 0];
}

BOOL GetCurrentBase(CStringW& base)
{
    QRN::CInfoLock lock;
    const QRN::_QRN& info = QRN::g_qrnInfo;
    base.Empty();
    // currentBase must index tf. Once SaveBackupBases has run, the entry is a bare address without
    // ";location".
    if (info.currentBase < 0 || info.currentBase >= info.tf.GetSize())
        return FALSE;
    base = info.tf[info.currentBase];
    return !base.IsEmpty();
}

BOOL QRNGetInfo(CStringW& code)
{
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.pid = GetProductCode();
        QRN::g_qrnInfo.app_key = GetAppKey();
    }
    for (;;)
    {
        {
            // Both lists are read afresh, so that repeated calls do not pile up copies.
            QRN::CInfoLock lock;
            QRN::g_qrnInfo.tf.RemoveAll();
            QRN::g_qrnInfo.tfb.RemoveAll();
            LoadBackupBases();
        }
        if (RequestInfoOnce(code))
        {
            QRN::CInfoLock lock;
            g_nFailoverIndex = 0;
            SaveBackupBases();
            ApplyServerOverrides(QRN::g_qrnInfo);
            return TRUE;
        }
        // With three saved bases, the attempts use tf[0], tf[1] and tf[2] and then stop. With
        // none, one built-in base is tried once, because index 1 already reaches the empty list's
        // size.
        ++g_nFailoverIndex;
        QRN::CInfoLock lock;
        if (g_nFailoverIndex >= QRN::g_qrnInfo.tf.GetSize())
            break;
    }
    g_nFailoverIndex = 0;
    return FALSE;
}

BOOL ParseQRNInfo(const CStringA& answer, CStringW& code)
{
    rapidjson::Document document;
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return FALSE;

    // Filled on a copy: a rejected answer leaves the block as it was.
    QRN::CInfoLock lock;
    // The lock is held from the copy to the commit, so the assignment below cannot overwrite a
    // write made in between.
    QRN::_QRN info = QRN::g_qrnInfo;
    info.currentTrade = 0;
    info.spareValue = 0;

    auto member = [&document](const char* name) -> const rapidjson::Value* {
        const auto it = document.FindMember(name);
        return it == document.MemberEnd() ? nullptr : &it->value;
    };

    // A string code other than "00000" rejects the answer. A missing or non-string code does not,
    // and in that case code keeps whatever the caller passed in.
    if (const rapidjson::Value* pCode = member("code"))
    {
        if (pCode->IsString())
        {
            code = CTextCodec::FromUtf8(pCode->GetString(), static_cast<int>(pCode->GetStringLength()));
            if (code != L"00000")
                return FALSE;
        }
    }

    if (const rapidjson::Value* pApp = member("app"); pApp && pApp->IsObject())
    {
        CStringW enforce;
        GetJsonString(*pApp, "ver", info.appVer);
        GetJsonString(*pApp, "url", info.appUrl);
        GetJsonString(*pApp, "enforce", enforce);
        info.appEnforce = enforce == L"Y" || enforce == L"y";
        GetJsonString(*pApp, "desc", info.appDesc);
    }

    if (const rapidjson::Value* pDisclaimer = member("disclaimer"); pDisclaimer && pDisclaimer->IsObject())
    {
        GetJsonString(*pDisclaimer, "id", info.disclaimerId);
        GetJsonString(*pDisclaimer, "title", info.disclaimerTitle);
        const auto content = pDisclaimer->FindMember("content");
        if (content != pDisclaimer->MemberEnd() && content->value.IsString())
        {
            // The content arrives URL-encoded UTF-8, and the buffer from UrlDecode is released
            // right after the conversion.
            char* decoded = UrlDecode(content->value.GetString());
            info.disclaimerContent = CTextCodec::FromUtf8(decoded ? decoded : "", -1);
            delete[] decoded;
        }
    }

    if (const rapidjson::Value* pAnn = member("ann"); pAnn && pAnn->IsArray())
    {
        for (const rapidjson::Value& item : pAnn->GetArray())
        {
            if (!item.IsObject())
                continue;
            QRN::_announcement announcement;
            CStringW text;
            // Only the first character of type and occasion is kept; an empty or missing value
            // leaves it 0.
            if (GetJsonString(item, "type", text) && !text.IsEmpty())
                announcement.type = text[0];
            if (GetJsonString(item, "occasion", text) && !text.IsEmpty())
                announcement.occasion = text[0];
            GetJsonString(item, "title", announcement.title);
            GetJsonString(item, "url", announcement.url);
            GetJsonString(item, "sd", announcement.sd);
            GetJsonString(item, "ed", announcement.ed);
            info.announcements.Add(announcement);
        }
    }

    if (const rapidjson::Value* pTrade = member("trade"); pTrade && pTrade->IsArray())
    {
        for (const rapidjson::Value& item : pTrade->GetArray())
        {
            if (!item.IsObject())
                continue;
            QRN::_trade_server server;
            GetJsonString(item, "name", server.name);
            const auto addresses = item.FindMember("ip");
            if (addresses != item.MemberEnd() && addresses->value.IsArray())
                SplitServerList(addresses->value, server.ip);
            info.tradeServers.Add(server);
        }
    }

    // "quote" is required. Of its entries, only those named "VIVA" give quote servers, one per
    // valid host:port.
    const rapidjson::Value* pQuote = member("quote");
    if (pQuote == nullptr || !pQuote->IsArray())
        return FALSE;
    for (const rapidjson::Value& item : pQuote->GetArray())
    {
        CStringW name;
        if (!item.IsObject() || !GetJsonString(item, "name", name) || name != L"VIVA")
            continue;
        const auto addresses = item.FindMember("ip");
        if (addresses == item.MemberEnd() || !addresses->value.IsArray())
            continue;
        CArray<QRN::_ip_port> split;
        SplitServerList(addresses->value, split);
        for (INT_PTR i = 0; i < split.GetSize(); ++i)
        {
            QRN::_quote_server server;
            server.ip = split[i].ip;
            server.port = split[i].port;
            info.quoteServers.Add(server);
        }
    }

    // This is read before "tf" because each tf entry is matched against it to set currentBase.
    if (const rapidjson::Value* pLocation = member("server_location"); pLocation && pLocation->IsString())
        info.serverLocation = CTextCodec::FromUtf8(pLocation->GetString(), static_cast<int>(pLocation->GetStringLength()));

    const rapidjson::Value* pTf = member("tf");
    if (pTf == nullptr || !pTf->IsArray())
        return FALSE;
    // "tf" is required, and the answer's list replaces the one loaded from the backup file.
    info.tf.RemoveAll();
    for (const rapidjson::Value& item : pTf->GetArray())
    {
        if (!item.IsObject())
            continue;
        CStringW address, location, entry;
        GetJsonString(item, "ip", address);
        GetJsonString(item, "sl", location);
        // Entries are stored as "address;location". currentBase becomes the last entry whose
        // location equals serverLocation, and it keeps its old value when none does.
        entry.Format(L"%s;%s", address.GetString(), location.GetString());
        const INT_PTR nIndex = info.tf.Add(entry);
        if (location == info.serverLocation)
            info.currentBase = static_cast<int>(nIndex);
    }

    if (const rapidjson::Value* pTfb = member("tfb"); pTfb && pTfb->IsArray())
    {
        info.tfb.RemoveAll();
        for (const rapidjson::Value& item : pTfb->GetArray())
        {
            CStringW address;
            if (item.IsObject())
                GetJsonString(item, "ip", address);
            // Every item adds one entry, empty when the item is not an object or has no ip, so
            // positions follow the answer's array.
            info.tfb.Add(address);
        }
    }

    // An empty list is an answer like any other: only a step that must download needs an
    // address, and says so when there is none.
    const rapidjson::Value* pCdn = member("cdn");
    if (pCdn == nullptr || !pCdn->IsArray())
        return FALSE;
    for (const rapidjson::Value& item : pCdn->GetArray())
    {
        if (item.IsString())
            info.cdn.Add(CTextCodec::FromUtf8(item.GetString(), static_cast<int>(item.GetStringLength())));
    }

    if (const rapidjson::Value* pAi = member("ai"); pAi && pAi->IsArray())
        SplitServerList(*pAi, info.ai);

    QRN::g_qrnInfo = info;
    return TRUE;
}

void SaveBackupBases()
{
    QRN::CInfoLock lock;
    QRN::_QRN& info = QRN::g_qrnInfo;
    const CStringW path = GetBackupBasesPath();
    CStringW joined;
    for (INT_PTR i = 0; i < info.tf.GetSize(); ++i)
    {
        if (i > 0)
            joined += L',';
        joined += info.tf[i];
    }
    ::WritePrivateProfileStringW(L"QRN", L"tf", joined, path);
    // "tf" has just been written with each entry's ";location", so a later load still carries it
    // for ChooseBase to strip. The entries in memory are now cut at the last ";", leaving the bare
    // addresses that GetCurrentBase returns.
    for (INT_PTR i = 0; i < info.tf.GetSize(); ++i)
    {
        const int nSemicolon = info.tf[i].ReverseFind(L';');
        if (nSemicolon >= 0)
            info.tf[i] = info.tf[i].Left(nSemicolon);
    }
    joined.Empty();
    for (INT_PTR i = 0; i < info.tfb.GetSize(); ++i)
    {
        if (i > 0)
            joined += L',';
        joined += info.tfb[i];
    }
    ::WritePrivateProfileStringW(L"QRN", L"tfb", joined, path);
}

void LoadBackupBases()
{
    QRN::CInfoLock lock;
    QRN::_QRN& info = QRN::g_qrnInfo;
    const CStringW path = GetBackupBasesPath();
    // Both keys hold comma-separated lists, which are appended to tf and tfb. QRNGetInfo empties
    // both lists before calling this.
    const struct { const wchar_t* key; CArray<CStringW>* list; } keys[] = { { L"tf", &info.tf }, { L"tfb", &info.tfb } };
    for (const auto& key : keys)
    {
        const CStringW value = ReadProfile(path, L"QRN", key.key);
        if (value.IsEmpty())
            continue;
        int nStart = 0;
        while (nStart >= 0)
        {
            CStringW piece = value.Tokenize(L",", nStart);
            if (nStart < 0)
                break;
            piece.Trim();
            // Reading stops at the end of the text or at the first piece that is empty after
            // trimming; later pieces are not read.
            if (piece.IsEmpty())
                break;
            key.list->Add(piece);
        }
    }
}

bool GetJsonString(const rapidjson::Value& value, const char* key, CStringW& out)
{
    // out is emptied first, so a missing or non-string member leaves it empty and the function
    // returns false.
    out.Empty();
    if (!value.IsObject())
        return false;
    const auto it = value.FindMember(key);
    if (it == value.MemberEnd() || !it->value.IsString())
        return false;
    out = CTextCodec::FromUtf8(it->value.GetString(), static_cast<int>(it->value.GetStringLength()));
    return true;
}

char* UrlDecode(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t nLength = std::strlen(text);
    // The caller owns the result and frees it with delete[]. Decoding never lengthens the text, so
    // nLength + 1 bytes are enough.
    char* decoded = new char[nLength + 1];
    size_t out = 0;
    auto hexValue = [](char c) { return CTextCodec::HexDigitValue(static_cast<unsigned char>(c)); };
    for (size_t i = 0; i < nLength; ++i)
    {
        // For example, "a%20b+c" decodes to "a b c". "%zz" keeps the "%" and then copies "zz"
        // unchanged.
        if (text[i] == '%')
        {
            if (i + 2 >= nLength)
                continue;  // a "%" without two more characters is dropped
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
            {
                decoded[out++] = text[i];  // not an escape: kept as it stands
                continue;
            }
            decoded[out++] = static_cast<char>((high << 4) | low);
            i += 2;
        }
        else if (text[i] == '+')
            decoded[out++] = ' ';
        else
            decoded[out++] = text[i];
    }
    decoded[out] = 0;
    return decoded;
}
