#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// Expected digest of the password "demo1234". It is also the upw value that must appear in the
// login body.
const wchar_t kDemoDigest[] = L"PuBJV1AGlvQuwr5v41yxzp2P9cPcIoeZUOD4VceINvigmGGZWZCNJeYKOQKC+zo49qdWWUwSS4ndY870sur7sQ==";

// Collects the top-level keys of a JSON object in document order, or none if the text is not an
// object, so tests can compare both the set and the order of keys.
std::vector<std::string> KeysOf(const std::string& json)
{
    std::vector<std::string> keys;
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.IsObject())
        for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
            keys.push_back(member->name.GetString());
    return keys;
}

class LoginTest : public ::testing::Test
{
protected:
    // Globals go back to defaults first, so one test's base, login result or tree list cannot leak
    // into the next. The version, hardware id and OS strings feed straight into the request bodies
    // checked below.
    void SetUp() override
    {
        QRN::g_qrnInfo = QRN::_QRN();
        QRN::g_treeList = QRN::AATreeList();
        g_strAppVersion = L"19";
        g_strHardwareId = L"0A1B2C3D4E5F";
        platform_os = L"Windows 10 x64";
        app_ver_name = L"Windows 10";
    }
    void TearDown() override
    {
        QRN::g_qrnInfo = QRN::_QRN();
        QRN::g_treeList = QRN::AATreeList();
    }
    void UseBase(const std::string& prefix)
    {
        QRN::g_qrnInfo.tf.RemoveAll();
        QRN::g_qrnInfo.tf.Add(StandIn::Base(prefix));
        QRN::g_qrnInfo.currentBase = 0;
    }

    // Each test gets its own temporary program folder, under which UpdateNote's ini file is
    // written.
    TempProgramFolder folder { L"login" };
};

} // namespace

TEST_F(LoginTest, PasswordDigestIsBase64OfSha512)
{
    // The digest is Base64 of 64 bytes, which encodes to 88 characters, so even the empty password
    // gives a length of 88.
    EXPECT_STREQ(kDemoDigest, HashLoginPassword(L"demo1234").GetString());
    EXPECT_EQ(88, HashLoginPassword(L"").GetLength());
}

TEST_F(LoginTest, DemoAccountSignsInAndFillsTheBlock)
{
    const std::string tag = StandIn::UniqueTag("login");
    UseBase(tag);
    CStringW message;
    // QRNGeneralLogin posts to the selected base and, on success, fills the shared login block
    // from the answer.
    ASSERT_TRUE(QRNGeneralLogin(L"demo", L"demo1234", message)) << CTextCodec::ToUtf8(message);
    EXPECT_STREQ(L"M000123456", QRN::g_qrnInfo.mem.GetString());
    EXPECT_STREQ(L"7f3c2a91d4e84b0f9a6b5c1d2e3f4a5b", QRN::g_qrnInfo.token.GetString());
    EXPECT_STREQ(L"U20261212000001", QRN::g_qrnInfo.uid.GetString());
    EXPECT_STREQ(L"OT-5d41402abc4b2a76b9719d911017c592", QRN::g_qrnInfo.ostrel_token.GetString());
    // device_mode is filled during the login and is also one of the keys sent in the body.
    EXPECT_FALSE(device_mode.IsEmpty());

    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + tag + "/v2/generalLogin", records[0].path);
    // The body keys must come in exactly this order. The prefix check below pins the fixed values,
    // including grade "1", and the digest sent in place of the password.
    const std::vector<std::string> expectedKeys = { "type", "pid", "app_key", "app_ver", "platform", "device", "hid", "acc", "upw",
                                                    "grade", "device_mode", "app_ver_name", "conn_type", "platform_os" };
    EXPECT_EQ(expectedKeys, KeysOf(records[0].body));
    EXPECT_EQ(0u, records[0].body.find(R"({"type":"ML","pid":"JXQ","app_key":"com.ostrel.zelo","app_ver":"19","platform":"WINDOWS",)"
                                       R"("device":"PC","hid":"0A1B2C3D4E5F","acc":"demo","upw":")" +
                                       CTextCodec::ToUtf8(kDemoDigest) + "\",\"grade\":\"1\""));
    EXPECT_NE(std::string::npos, records[0].body.find(R"("conn_type":"WIFI","platform_os":"Windows 10 x64"})"));
}

TEST_F(LoginTest, QuotesAndBackslashesInTheAccountStayInsideTheValue)
{
    const std::string tag = StandIn::UniqueTag("inject");
    UseBase(tag);
    // The account holds a quote, a comma and a trailing backslash, which would close the acc
    // string early and add keys if they were not escaped.
    const wchar_t* account = L"x\",\"acc\":\"demo\\";
    CStringW message;
    EXPECT_FALSE(QRNGeneralLogin(account, L"demo1234", message));
    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    rapidjson::Document document;
    document.Parse(records[0].body.c_str());
    ASSERT_FALSE(document.HasParseError()) << records[0].body;
    // The parsed acc value must equal the whole account in the ANSI code page, and no extra key
    // may appear: 14 is the key count of a normal login body.
    EXPECT_EQ(CTextCodec::ToAnsi(account), document["acc"].GetString());
    EXPECT_EQ(14u, KeysOf(records[0].body).size());
}

TEST_F(LoginTest, RefusalAndMissingAnswerGiveUserMessages)
{
    const std::string tag = StandIn::UniqueTag("refused");
    UseBase(tag);
    CStringW message;
    EXPECT_FALSE(QRNGeneralLogin(L"demo", L"wrong", message));
    // A refusal puts the code and message from the answer into the user message.
    EXPECT_STREQ(L"登入失敗\n錯誤代碼為：40001\n錯誤訊息為：帳號或密碼錯誤", message.GetString());

    // With a dropped connection there is no answer to quote, so only the bare failure text
    // remains.
    UseBase(StandIn::UniqueTag("down") + "/fail");
    EXPECT_FALSE(QRNGeneralLogin(L"demo", L"demo1234", message));
    EXPECT_STREQ(L"登入失敗", message.GetString());

    // With no base configured at all, the login fails with the same bare text.
    QRN::g_qrnInfo.tf.RemoveAll();
    EXPECT_FALSE(QRNGeneralLogin(L"demo", L"demo1234", message));
    EXPECT_STREQ(L"登入失敗", message.GetString());
}

TEST_F(LoginTest, LoginAnswerCases)
{
    // Each answer is parsed alone. A missing code counts as success, a numeric code is shown like
    // a string one, and a success code without a usable token gives the answer's message if there
    // is one, otherwise the bare failure text.
    const struct { const char* answer; BOOL result; const wchar_t* message; } cases[] = {
        { R"({"code":"00000","mem":"m","token":"t","uid":"u"})", TRUE, nullptr },
        { R"({"mem":"m","token":"t","uid":"u"})", TRUE, nullptr },
        { R"({"code":40001,"message":"x"})", FALSE, L"登入失敗\n錯誤代碼為：40001\n錯誤訊息為：x" },
        { R"({"code":"40002"})", FALSE, L"登入失敗\n錯誤代碼為：40002\n錯誤訊息為：" },
        { R"({"code":"00000","mem":"m","message":"token missing"})", FALSE, L"token missing" },
        { R"({"code":"00000","mem":"m"})", FALSE, L"登入失敗" },
        { R"({"code":"00000","mem":"m","token":7,"uid":"u"})", FALSE, L"登入失敗" },
        { R"({"code":"00000","mem":)", FALSE, L"登入失敗" },
        { "", FALSE, L"登入失敗" },
    };
    for (const auto& c : cases)
    {
        // Seeding both fields shows that a failed parse leaves mem untouched and that the parser
        // never writes the other token field, even on success.
        QRN::g_qrnInfo.ostrel_token = L"kept";
        QRN::g_qrnInfo.mem = L"before";
        CStringW message;
        EXPECT_EQ(c.result, ParseLoginAnswer(c.answer, message)) << c.answer;
        if (c.message)
        {
            EXPECT_STREQ(c.message, message.GetString()) << c.answer;
        }
        // mem changes only on a successful parse.
        EXPECT_STREQ(c.result ? L"m" : L"before", QRN::g_qrnInfo.mem.GetString()) << c.answer;
        EXPECT_STREQ(L"kept", QRN::g_qrnInfo.ostrel_token.GetString()) << c.answer;
    }
}

TEST_F(LoginTest, UsageRecordIsKeptUntilAcceptedAndResentUnchanged)
{
    QRN::g_qrnInfo.mem = L"M1";
    QRN::g_qrnInfo.ostrel_token = L"OT";
    const std::string down = StandIn::UniqueTag("usedown");
    UseBase(down + "/fail");
    // With the connection dropped, the newly built record is stored under PostJson so it can be
    // resent later.
    EXPECT_FALSE(PostUseTimeLog(L"2026-12-12 09:00:00", L"2026-12-12 10:30:00", L""));
    const CStringW kept = UpdateNote::GetUseTimeValue(L"PostJson");
    ASSERT_FALSE(kept.IsEmpty());
    // The stored record uses this key order with sdt and edt last, and the hardware id also fills
    // the mac key.
    const std::vector<std::string> expectedKeys = { "mem", "ostrel_token", "pid", "app_key", "app_ver", "platform", "device", "hid",
                                                    "mac", "device_mode", "app_ver_name", "ua", "conn_type", "platform_os", "ip",
                                                    "sdt", "edt" };
    EXPECT_EQ(expectedKeys, KeysOf(CTextCodec::ToUtf8(kept)));
    EXPECT_NE(-1, kept.Find(L"\"sdt\":\"2026-12-12 09:00:00\",\"edt\":\"2026-12-12 10:30:00\"}"));
    EXPECT_NE(-1, kept.Find(L"\"hid\":\"0A1B2C3D4E5F\",\"mac\":\"0A1B2C3D4E5F\""));
    // ip is filled as a side effect of building the record.
    EXPECT_FALSE(ip.IsEmpty());

    const std::string rejecting = StandIn::UniqueTag("usereject");
    UseBase(rejecting + "/reject");
    // When a stored record is passed in, the start and end arguments are not used and the stored
    // body is sent as it is. A refusal leaves the stored value unchanged.
    EXPECT_FALSE(PostUseTimeLog(L"other", L"times", kept));
    EXPECT_STREQ(kept.GetString(), UpdateNote::GetUseTimeValue(L"PostJson").GetString());

    const std::string up = StandIn::UniqueTag("useup");
    UseBase(up);
    // Once the service accepts the record, the body sent is exactly the stored record in the ANSI
    // code page, and the stored value is cleared both in memory and in the ini file.
    EXPECT_TRUE(PostUseTimeLog(L"other", L"times", kept));
    const auto records = StandIn::Records(up);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(CTextCodec::ToAnsi(kept), records[0].body);
    EXPECT_TRUE(UpdateNote::GetUseTimeValue(L"PostJson").IsEmpty());
    EXPECT_STREQ(L"", folder.ReadIni(L"USER\\UPDATE\\UpdateNote.ini", L"UseTime", L"PostJson").GetString());

    // With no base there is nowhere to send, so the stored value must stay as it is.
    QRN::g_qrnInfo.tf.RemoveAll();
    UpdateNote::SetUseTimeValue(L"PostJson", L"unchanged");
    EXPECT_FALSE(PostUseTimeLog(L"a", L"b", L""));
    EXPECT_STREQ(L"unchanged", UpdateNote::GetUseTimeValue(L"PostJson").GetString()) << "nothing sent, nothing stored";
}

// What the service's answer makes of a usage record: a JSON object with a "code" other than
// "00000", or the service's JSON (with its "code") under a lasting client error (4xx but 408
// and 429), is a refusal; a gateway's JSON without a "code" under such a status, any other
// error status, an answer that is no JSON object, or none at all is no delivery, and the
// record waits with no refusal counted.
TEST_F(LoginTest, UsageAnswerIsTakenRefusedOrNotDeliveredByItsStatusAndBody)
{
    enum Meaning { Taken, Refused, NotDelivered };
    const struct { const char* words; Meaning meaning; } cases[] = {
        { "", Taken },                            // 200 {"code":"00000"}
        { "nocode", Taken },                      // 200 {"message":...}
        { "reject", Refused },                    // 200 {"code":"40001"}
        { "numericcode", Refused },               // 200 {"code":40001}
        { "status503", NotDelivered },            // 503 HTML page
        { "status502", NotDelivered },
        { "status503/emptyanswer", NotDelivered },
        { "status503/nocode", NotDelivered },
        { "status500/numericcode", NotDelivered },
        { "status404", NotDelivered },            // 404 HTML page: not the service's
        { "status401/numericcode", Refused },     // 401 {"code":40001}
        { "status403/nocode", NotDelivered },     // 403 {"message":...}: a gateway's, not the service's
        { "status404/nocode", NotDelivered },
        { "status413/nocode", NotDelivered },
        { "status403/numericcode", Refused },     // 403 {"code":40001}: the service's own
        { "status400/numericcode", Refused },
        { "status401/emptyanswer", NotDelivered },
        { "status408/numericcode", NotDelivered },
        { "status429/nocode", NotDelivered },
        { "status502/numericcode", NotDelivered },
        { "emptyanswer", NotDelivered },          // 200 with no body
        { "malformed", NotDelivered },            // 200 cut-off JSON
        { "fail", NotDelivered },                 // the connection closes unanswered
    };
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        UseBase(StandIn::UniqueTag("useanswer") + (*c.words ? "/" : "") + c.words);
        // The waiting list is emptied so each case starts with no records.
        UpdateNote::SetWaitingUseTimeRecords({});
        CStringW body;
        // The edt minute counts up per case, so each case has its own body and a stale record
        // cannot pass the comparison: the first case gets 10:00, the second 10:01.
        body.Format(L"{\"sdt\":\"2026-12-12 09:00:00\",\"edt\":\"2026-12-12 10:%02d:00\"}", nCase++);
        EXPECT_EQ(c.meaning == Taken, PostUseTimeLog(L"", L"", body));
        const auto waiting = UpdateNote::GetWaitingUseTimeRecords();
        if (c.meaning == Taken) {
            EXPECT_TRUE(waiting.empty());
        } else {
            EXPECT_EQ(1u, waiting.size());
            // Without exactly one record there is nothing to compare, and the size failure has
            // already been reported.
            if (waiting.size() != 1u)
                continue;
            EXPECT_STREQ(body.GetString(), waiting[0].body.GetString());
            // Only a refusal adds to nRefusals; a record that was not delivered waits with a count
            // of zero.
            EXPECT_EQ(c.meaning == Refused ? 1 : 0, waiting[0].nRefusals);
        }
    }
}

TEST_F(LoginTest, UsageAnswerCases)
{
    // ParseUseTimeAnswer alone accepts a success code given as a string or as the number 0, and an
    // object with no code. A different code, cut-off JSON or an empty answer is not accepted.
    const struct { const char* answer; BOOL accepted; } cases[] = {
        { R"({"code":"00000"})", TRUE }, { R"({"message":"ok"})", TRUE }, { R"({"code":0})", TRUE },
        { R"({"code":"40001"})", FALSE }, { R"({"code":)", FALSE }, { "", FALSE } };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, ParseUseTimeAnswer(c.answer)) << c.answer;

    // With a status, a 2xx JSON object is judged by its code: only "00000" or the number 0
    // succeed, while "0" or null count as a refusal. A non-object answer, a 3xx, 5xx or zero
    // status, and 408 or 429 are undelivered. Under any other 4xx, an object with a code is
    // refused whatever the code, as 499 with "00000" shows, and one without a code is undelivered.
    const struct { long status; const char* answer; UseTimeOutcome outcome; } withStatus[] = {
        { 200, R"({"code":"00000"})", UseTimeOutcome::Accepted },
        { 201, R"({"message":"ok"})", UseTimeOutcome::Accepted },
        { 200, R"({"code":0})", UseTimeOutcome::Accepted },
        { 200, R"({"code":40001})", UseTimeOutcome::Refused },
        { 200, R"({"code":null})", UseTimeOutcome::Refused },
        { 200, R"({"code":"0"})", UseTimeOutcome::Refused },
        { 200, R"(["00000"])", UseTimeOutcome::Undelivered },
        { 200, R"("ok")", UseTimeOutcome::Undelivered },
        { 204, "", UseTimeOutcome::Undelivered },
        { 200, "<html><body>login</body></html>", UseTimeOutcome::Undelivered },
        { 302, R"({"code":"00000"})", UseTimeOutcome::Undelivered },
        { 429, R"({"code":"40001"})", UseTimeOutcome::Undelivered },
        { 408, R"({"code":"40001"})", UseTimeOutcome::Undelivered },
        { 401, R"({"code":"40101"})", UseTimeOutcome::Refused },
        { 403, R"({"message":"forbidden"})", UseTimeOutcome::Undelivered },
        { 413, R"({"error":"request entity too large"})", UseTimeOutcome::Undelivered },
        { 403, R"({"code":"40301","message":"forbidden"})", UseTimeOutcome::Refused },
        { 499, R"({"code":"00000"})", UseTimeOutcome::Refused },
        { 404, "<html><body>not found</body></html>", UseTimeOutcome::Undelivered },
        { 400, R"(["40001"])", UseTimeOutcome::Undelivered },
        { 500, R"({"code":"50000"})", UseTimeOutcome::Undelivered },
        { 503, R"({"message":"busy"})", UseTimeOutcome::Undelivered },
        { 0, R"({"code":"00000"})", UseTimeOutcome::Undelivered },
    };
    for (const auto& c : withStatus)
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(UseTimeAnswerOutcome(c.status, c.answer)))
            << c.status << " " << c.answer;
}

// Only a service that no connection reaches at all is unreachable: a record sent after it
// would fail the same way. One that takes the connection and drops it is no delivery.
TEST_F(LoginTest, UsageRecordForWhichNoConnectionIsMadeIsUnreachable)
{
    const CStringW body = L"{\"sdt\":\"2026-12-12 09:00:00\",\"edt\":\"2026-12-12 10:00:00\"}";
    QRN::g_qrnInfo.tf.RemoveAll();
    // StandIn::ClosedPort gives a port where nothing listens, so the connection attempt itself
    // fails.
    QRN::g_qrnInfo.tf.Add(CStringW(L"https://127.0.0.1:") + std::to_wstring(StandIn::ClosedPort()).c_str());
    QRN::g_qrnInfo.currentBase = 0;
    EXPECT_EQ(static_cast<int>(UseTimeOutcome::Unreachable), static_cast<int>(SendUseTimeRecord(body)));
    // The /fail suffix takes the connection and drops it, which counts as Undelivered rather than
    // Unreachable.
    UseBase(StandIn::UniqueTag("usedrop") + "/fail");
    EXPECT_EQ(static_cast<int>(UseTimeOutcome::Undelivered), static_cast<int>(SendUseTimeRecord(body)));
}

TEST_F(LoginTest, TreeRequestIsUtf8WithStoredVersionAndFillsTheList)
{
    const std::string tag = StandIn::UniqueTag("tree");
    UseBase(tag);
    // The non-ASCII last letter makes a UTF-8 body differ from an ANSI one, and the hardware id
    // fills both hid and uid.
    g_strHardwareId = L"0A1B2C3D4E5\u00e9";  // shows the body's encoding
    CStringW code;
    ASSERT_TRUE(QRNGetTree(code));
    EXPECT_STREQ(L"00000", code.GetString());
    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + tag + "/v1/getTree", records[0].path);
    // With no stored tree timestamp, tree_ver is sent as fourteen zeros.
    EXPECT_EQ(ToUtf8Bytes(L"{\"pid\":\"JXQ\",\"app_key\":\"com.ostrel.zelo\",\"app_ver\":\"19\",\"platform\":\"WINDOWS\",\"device\":\"PC\","
                          L"\"hid\":\"0A1B2C3D4E5\u00e9\",\"uid\":\"0A1B2C3D4E5\u00e9\",\"tree_ver\":\"00000000000000\"}"),
              records[0].body);
    // The answer fills g_treeList with two entries and its version. The second entry keeps the
    // space in its file name unescaped.
    ASSERT_EQ(2, QRN::g_treeList.list.GetSize());
    EXPECT_STREQ(L"future tree.json", QRN::g_treeList.list[1].fileName.GetString());
    EXPECT_STREQ(L"T02", QRN::g_treeList.list[1].treeID.GetString());
    EXPECT_STREQ(L"20261210170000", QRN::g_treeList.ver.GetString());

    // Once a timestamp is stored, the next request sends it as tree_ver.
    UpdateNote::SetTreeTimestamp(L"20261210170000");
    ASSERT_TRUE(QRNGetTree(code));
    EXPECT_NE(std::string::npos, StandIn::Records(tag).back().body.find("\"tree_ver\":\"20261210170000\"}"));
}

TEST_F(LoginTest, TreeAnswerCases)
{
    // Code "80009" and an empty object return TRUE but fill nothing. An "00000" answer lacking ver
    // or path or with a list that is not an array, an error code with data, or broken JSON returns
    // FALSE.
    const struct { const char* answer; BOOL result; } cases[] = {
        { R"({"code":"80009"})", TRUE }, { R"({})", TRUE }, { R"({"code":"00000","ver":"1"})", FALSE },
        { R"({"code":"00000","path":"p"})", FALSE }, { R"({"code":"50000","ver":"1","path":"p"})", FALSE },
        { R"({"code":"00000","ver":"1","path":"p","list":"x"})", FALSE }, { "{", FALSE } };
    for (const auto& c : cases)
    {
        CStringW code;
        EXPECT_EQ(c.result, ParseTreeList(c.answer, code)) << c.answer;
        // Whatever the result, none of these answers may leave entries or a version in g_treeList.
        EXPECT_EQ(0, QRN::g_treeList.list.GetSize()) << c.answer;
        EXPECT_TRUE(QRN::g_treeList.ver.IsEmpty()) << c.answer;
    }
}
