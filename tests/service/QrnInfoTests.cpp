#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

#include <string>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// A well-formed answer with traps: a non-object announcement, an announcement with no type, trade
// addresses without a colon or that are not strings, a second quote server, and a disclaimer with
// both good and broken percent escapes.
const char kGoodAnswer[] = R"({"code":"00000","message":"ok",
  "app":{"ver":"19","url":"https://x/setup.exe","enforce":"y","desc":"d"},
  "disclaimer":{"id":"D1","title":"T","content":"a%20b+c%E9%A2%A8%zz%4"},
  "ann":[{"type":"1x","occasion":"L","title":"t","url":"u","sd":"s","ed":"e"},"skip",{"title":"no type"}],
  "trade":[{"name":"A","ip":["10.0.0.1:7001","nocolon",5]}],
  "quote":[{"name":"VIVA","ip":["10.1.2.3:6000"]},{"name":"OTHER","ip":["10.9.9.9:1"]}],
  "server_location":"Y",
  "tf":[{"ip":"https://a:443","sl":"X"},{"ip":"https://b:443","sl":"Y"}],
  "tfb":[{"ip":"https://c:443"}],
  "cdn":["https://cdn"],
  "ai":["10.2.2.2:8000"]})";

// Reserializes the good answer with one member removed, so each rejection test lacks exactly one
// required list.
std::string Without(const char* member)
{
    rapidjson::Document document;
    document.Parse(kGoodAnswer);
    document.RemoveMember(member);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

class QrnInfoTest : public ::testing::Test
{
protected:
    // The block is global, so it is cleared here; otherwise one test's lists would carry into the
    // next.
    void SetUp() override
    {
        QRN::g_qrnInfo = QRN::_QRN();
        g_strAppVersion = L"19";
        g_strHardwareId = L"0A1B2C3D4E5F";
    }
    void TearDown() override { QRN::g_qrnInfo = QRN::_QRN(); }

    TempProgramFolder folder { L"qrn" };
};

} // namespace

TEST_F(QrnInfoTest, GoodAnswerFillsTheBlock)
{
    CStringW code;
    ASSERT_TRUE(ParseQRNInfo(kGoodAnswer, code));
    const QRN::_QRN& info = QRN::g_qrnInfo;
    EXPECT_STREQ(L"00000", code.GetString());
    EXPECT_STREQ(L"19", info.appVer.GetString());
    EXPECT_TRUE(info.appEnforce);
    // The input is a%20b+c%E9%A2%A8%zz%4. Both %20 and + become spaces, and the three escaped
    // bytes form one character. The malformed %zz is kept as it is, and the trailing %4 loses only
    // its percent sign.
    EXPECT_STREQ(L"a b c\u98a8%zz4", info.disclaimerContent.GetString());
    ASSERT_EQ(2, info.announcements.GetSize());
    EXPECT_EQ(L'1', info.announcements[0].type);
    EXPECT_EQ(L'L', info.announcements[0].occasion);
    // The "skip" string entry is dropped, which leaves two announcements. The one without a type
    // field gets type 0.
    EXPECT_EQ(0, info.announcements[1].type);
    ASSERT_EQ(1, info.tradeServers.GetSize());
    ASSERT_EQ(1, info.tradeServers[0].ip.GetSize());
    EXPECT_STREQ(L"10.0.0.1", info.tradeServers[0].ip[0].ip.GetString());
    EXPECT_EQ(7001, info.tradeServers[0].ip[0].port);
    // Only the VIVA quote server is kept; OTHER is dropped.
    ASSERT_EQ(1, info.quoteServers.GetSize());
    EXPECT_STREQ(L"10.1.2.3", info.quoteServers[0].ip.GetString());
    EXPECT_EQ(6000, info.quoteServers[0].port);
    ASSERT_EQ(2, info.tf.GetSize());
    EXPECT_STREQ(L"https://a:443;X", info.tf[0].GetString());
    // The second tf entry, whose sl matches server_location Y, becomes the current base.
    EXPECT_EQ(1, info.currentBase);
    ASSERT_EQ(1, info.cdn.GetSize());
    ASSERT_EQ(1, info.ai.GetSize());
    EXPECT_EQ(8000, info.ai[0].port);
    EXPECT_EQ(0, info.appSources.GetSize());
}

TEST_F(QrnInfoTest, EnforceIsSetOnlyByYes)
{
    const struct { const char* value; bool expected; } cases[] = { { "\"Y\"", true }, { "\"y\"", true }, { "\"N\"", false },
                                                                   { "\"\"", false }, { nullptr, false } };
    for (const auto& c : cases)
    {
        std::string answer = R"({"code":"00000","app":{"ver":"19")";
        if (c.value)
            answer += std::string(",\"enforce\":") + c.value;
        answer += R"(},"quote":[],"tf":[],"cdn":["x"]})";
        // Each case starts from the opposite flag, so a value left unchanged cannot pass by
        // chance.
        QRN::g_qrnInfo.appEnforce = !c.expected;
        CStringW code;
        ASSERT_TRUE(ParseQRNInfo(answer.c_str(), code)) << answer;
        EXPECT_EQ(c.expected, QRN::g_qrnInfo.appEnforce) << answer;
    }
}

TEST_F(QrnInfoTest, BadAnswersAreRejectedAndLeaveTheBlockAsItWas)
{
    // Filling the block first gives the counts that every rejected answer must leave unchanged.
    ASSERT_TRUE(ParseQRNInfo(kGoodAnswer, *std::make_unique<CStringW>()));
    // The replace calls move the original array to a new key, so the JSON stays well formed while
    // quote or cdn gets the wrong type.
    const std::string rejected[] = {
        "", "{\"code\":\"00000\",", "[1,2]", Without("quote"), Without("tf"), Without("cdn"),
        std::string(kGoodAnswer).replace(std::string(kGoodAnswer).find("\"quote\":["), 9, "\"quote\":7,\"x\":["),
        std::string(kGoodAnswer).replace(std::string(kGoodAnswer).find("\"cdn\":["), 7, "\"cdn\":\"x\",\"y\":["),
    };
    for (const std::string& answer : rejected)
    {
        CStringW code;
        EXPECT_FALSE(ParseQRNInfo(CStringA(answer.c_str()), code)) << answer;
        EXPECT_EQ(1, QRN::g_qrnInfo.announcements.GetSize() / 2) << "lists grew from: " << answer;
        EXPECT_EQ(1, QRN::g_qrnInfo.quoteServers.GetSize()) << answer;
        EXPECT_EQ(2, QRN::g_qrnInfo.tf.GetSize()) << answer;
        EXPECT_EQ(1, QRN::g_qrnInfo.cdn.GetSize()) << answer;
    }
    CStringW code;
    // A well-formed answer with a non-success code still fails, but its code is handed back to the
    // caller.
    EXPECT_FALSE(ParseQRNInfo(R"({"code":"40001","quote":[],"tf":[],"cdn":["x"]})", code));
    EXPECT_STREQ(L"40001", code.GetString());
}

TEST_F(QrnInfoTest, EmptyCdnListIsAcceptedAndAddsNoAddress)
{
    // Replaces the cdn array with an empty one; an empty list counts as present, unlike a missing
    // one.
    const std::string answer =
        std::string(kGoodAnswer).replace(std::string(kGoodAnswer).find("[\"https://cdn\"]"), 15, "[]");
    CStringW code;
    ASSERT_TRUE(ParseQRNInfo(CStringA(answer.c_str()), code)) << answer;
    EXPECT_STREQ(L"00000", code.GetString());
    EXPECT_EQ(0, QRN::g_qrnInfo.cdn.GetSize());
    EXPECT_EQ(1, QRN::g_qrnInfo.quoteServers.GetSize()) << "the rest of the answer is taken";
    EXPECT_EQ(2, QRN::g_qrnInfo.tf.GetSize());
}

TEST_F(QrnInfoTest, GoodAnswerSavesBackupBasesAndOverridesApply)
{
    const std::string tag = StandIn::UniqueTag("info");
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"QRN", StandIn::Base(tag));
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"VIVA", L"127.0.0.1:6500");
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"TRADE", L":7000");  // no host: ignored
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"AI", L"127.0.0.1:0");  // no port: ignored
    CStringW code;
    ASSERT_TRUE(QRNGetInfo(code));
    EXPECT_STREQ(L"00000", code.GetString());

    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + tag + "/v3/getInfo", records[0].path);
    // The request body is compared byte for byte, including the space before the colon after
    // "platform".
    EXPECT_EQ(R"({"pid":"JXQ","app_key":"com.ostrel.zelo","app_ver":"19","platform" :"WINDOWS","device":"PC",)"
              R"("hid":"0A1B2C3D4E5F","platform_os":"25","conn_type":"NET"})",
              records[0].body);

    const QRN::_QRN& info = QRN::g_qrnInfo;
    const CStringW base = StandIn::Base(tag);
    EXPECT_STREQ((base + L";HK," + base + L";TW").GetString(), folder.ReadIni(L"SYS\\SET\\VURUZ.ini", L"QRN", L"tf").GetString());
    ASSERT_EQ(2, info.tf.GetSize());
    EXPECT_STREQ(base.GetString(), info.tf[1].GetString());
    EXPECT_EQ(1, info.currentBase);
    ASSERT_EQ(1, info.quoteServers.GetSize());
    EXPECT_EQ(6500, info.quoteServers[0].port);
    EXPECT_EQ(2, info.tradeServers.GetSize());
    ASSERT_EQ(1, info.ai.GetSize());
    EXPECT_EQ(StandIn::Port("ai"), info.ai[0].port) << "the stand-in's echo peer";
    EXPECT_STREQ(L"JXQ", info.pid.GetString());
    EXPECT_STREQ(L"com.ostrel.zelo", info.app_key.GetString());
}

// Three backup bases that all fail are tried in list order. After that the call fails and clears
// the code.
TEST_F(QrnInfoTest, FailoverTriesBackupBasesInOrderThenStartsAgain)
{
    const std::string tag = StandIn::UniqueTag("failover");
    CStringW list;
    for (const char* name : { "first", "second", "third" })
    {
        if (!list.IsEmpty())
            list += L",";
        list += StandIn::Base(tag + "/" + name + "/fail") + L";TW";
    }
    folder.WriteIni(L"SYS\\SET\\VURUZ.ini", L"QRN", L"tf", list);
    CStringW code = L"stale";
    EXPECT_FALSE(QRNGetInfo(code));
    EXPECT_TRUE(code.IsEmpty());
    auto records = StandIn::Records(tag);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(0u, records[0].path.find("/" + tag + "/first/"));
    EXPECT_EQ(0u, records[1].path.find("/" + tag + "/second/"));
    EXPECT_EQ(0u, records[2].path.find("/" + tag + "/third/"));

    EXPECT_FALSE(QRNGetInfo(code));
    records = StandIn::Records(tag);
    ASSERT_EQ(6u, records.size());
    // The failover position is not remembered: the second call makes three more attempts, and the
    // fourth record starts at the first entry again.
    EXPECT_EQ(0u, records[3].path.find("/" + tag + "/first/")) << "the next call must start with the first entry";
}

TEST_F(QrnInfoTest, OverrideBaseServesEveryAttemptAndRejectsGiveTheCode)
{
    const std::string tag = StandIn::UniqueTag("override");
    // Both backup entries have a QRN override, so each of the two attempts goes to the override
    // base.
    folder.WriteIni(L"SYS\\SET\\VURUZ.ini", L"QRN", L"tf", L"https://127.0.0.1:1;A, https://127.0.0.1:2;B");
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"QRN", StandIn::Base(tag + "/reject"));
    CStringW code;
    EXPECT_FALSE(QRNGetInfo(code));
    EXPECT_STREQ(L"40001", code.GetString());
    EXPECT_EQ(2u, StandIn::Records(tag).size());
}

TEST_F(QrnInfoTest, WithoutBackupListThereIsExactlyOneAttempt)
{
    const std::string tag = StandIn::UniqueTag("single");
    // The override base is used with no backup list, so one failure ends the call.
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"SYS", L"QRN", StandIn::Base(tag + "/malformed"));
    CStringW code;
    EXPECT_FALSE(QRNGetInfo(code));
    EXPECT_EQ(1u, StandIn::Records(tag).size());
    EXPECT_EQ(0, QRN::g_qrnInfo.tf.GetSize());
    // The built-in bases are only checked for their shape: https at the start and :443 at the end.
    const CStringW builtIn[] = { GetBuiltInBase(0), GetBuiltInBase(1) };
    for (const CStringW& base : builtIn)
    {
        EXPECT_EQ(0, base.Find(L"https://"));
        EXPECT_EQ(base.GetLength() - 4, base.Find(L":443"));
    }
}

TEST_F(QrnInfoTest, LaterRequestsNeedABaseInsideTheList)
{
    CStringW base;
    // Fails on an empty list. With one entry, currentBase 1 is out of range and also fails;
    // currentBase 0 succeeds.
    EXPECT_FALSE(GetCurrentBase(base));
    QRN::g_qrnInfo.tf.Add(L"https://a");
    QRN::g_qrnInfo.currentBase = 1;
    EXPECT_FALSE(GetCurrentBase(base));
    QRN::g_qrnInfo.currentBase = 0;
    EXPECT_TRUE(GetCurrentBase(base));
    EXPECT_STREQ(L"https://a", base.GetString());
}

TEST_F(QrnInfoTest, BackupListReadingStopsAtEmptyPiece)
{
    folder.WriteIni(L"SYS\\SET\\VURUZ.ini", L"QRN", L"tf", L" https://a;X , https://b;Y , , https://c;Z");
    folder.WriteIni(L"SYS\\SET\\VURUZ.ini", L"QRN", L"tfb", L"https://d");
    LoadBackupBases();
    ASSERT_EQ(2, QRN::g_qrnInfo.tf.GetSize());
    EXPECT_STREQ(L"https://b;Y", QRN::g_qrnInfo.tf[1].GetString());
    ASSERT_EQ(1, QRN::g_qrnInfo.tfb.GetSize());
}
