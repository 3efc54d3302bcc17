// Service answers nested without end: every parser of the service layer refuses them as a
// bad answer, without running out of stack and without touching what it would fill.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "service/QRN.h"
#include "service/QRNFileList.h"
#include "service/QRNInfo.h"
#include "service/QRNLogin.h"
#include "service/ServiceJson.h"

namespace {

// A million open brackets: a recursive parser needs far more stack than a thread has.
std::string OpenBrackets()
{
    // The brackets are never closed, so a parser must refuse the text both as too deep and as
    // unfinished.
    return std::string(1000000, '[');
}

// A complete, well-formed answer whose "list" nests a hundred thousand arrays deep.
std::string DeepListAnswer()
{
    // Unlike OpenBrackets, this text is balanced and otherwise valid, so only its depth can make a
    // parser refuse it.
    const size_t nDepth = 100000;
    return R"({"code":"00000","ver":"2","path":"p","list":)" + std::string(nDepth, '[') + std::string(nDepth, ']') + "}";
}

// Pairs a parser with the name printed when an expectation fails.
struct AnswerParser
{
    const char* name;
    std::function<BOOL(const CStringA&)> parse;
};

class AnswerDepthTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Runs before and after each test so no test sees globals left by another. The "kept" values
    // mark fields that a refused answer must leave untouched.
    static void Reset()
    {
        QRN::g_qrnInfo = QRN::_QRN();
        QRN::g_patchFileList = QRN::PatchFileList();
        QRN::g_treeList = QRN::AATreeList();
        QRN::g_qrnInfo.appVer = L"kept";
        QRN::g_qrnInfo.token = L"kept";
        QRN::g_patchFileList.ver = L"kept";
        QRN::g_treeList.ver = L"kept";
    }

    CStringW m_code;
    CStringW m_message;
    // The lambdas capture this, so the parsers write their code or message into the fixture's
    // members; ParseUseTimeAnswer takes no output argument.
    const AnswerParser m_parsers[5] = {
        { "ParseQRNInfo", [this](const CStringA& answer) { return ParseQRNInfo(answer, m_code); } },
        { "ParseFileList", [this](const CStringA& answer) { return ParseFileList(answer, m_code); } },
        { "ParseTreeList", [this](const CStringA& answer) { return ParseTreeList(answer, m_code); } },
        { "ParseLoginAnswer", [this](const CStringA& answer) { return ParseLoginAnswer(answer, m_message); } },
        { "ParseUseTimeAnswer", [](const CStringA& answer) { return ParseUseTimeAnswer(answer); } },
    };
};

} // namespace

TEST_F(AnswerDepthTest, EveryParserRefusesAnEndlesslyNestedAnswer)
{
    const struct { const char* name; std::string text; } answers[] = {
        { "a million open brackets", OpenBrackets() },
        { "a list nested 100000 deep", DeepListAnswer() },
    };
    for (const auto& answer : answers)
    {
        // The length is passed explicitly, so all the text is copied without a scan for a
        // terminator.
        const CStringA text(answer.text.data(), static_cast<int>(answer.text.size()));
        for (const AnswerParser& parser : m_parsers)
        {
            EXPECT_FALSE(parser.parse(text)) << parser.name << " accepted " << answer.name;
            // The globals are checked after every single parser, so a parser that writes them
            // before failing is the one named.
            EXPECT_STREQ(L"kept", QRN::g_qrnInfo.appVer.GetString()) << parser.name << ", " << answer.name;
            EXPECT_STREQ(L"kept", QRN::g_qrnInfo.token.GetString()) << parser.name << ", " << answer.name;
            EXPECT_STREQ(L"kept", QRN::g_patchFileList.ver.GetString()) << parser.name << ", " << answer.name;
            EXPECT_STREQ(L"kept", QRN::g_treeList.ver.GetString()) << parser.name << ", " << answer.name;
        }
    }
    // Only ParseLoginAnswer writes m_message, and a refused answer must leave its failure text
    // there.
    EXPECT_STREQ(L"登入失敗", m_message.GetString()) << "a bad login answer gives the message for no usable answer";
}

TEST(ServiceAnswer, ParsesWithinTheDepthBoundAndRefusesBeyondIt)
{
    // n opening and n closing brackets give nesting exactly n deep.
    const auto nested = [](unsigned nDepth) {
        return CStringA((std::string(nDepth, '[') + std::string(nDepth, ']')).c_str());
    };
    rapidjson::Document document;
    // Exactly kMaxServiceAnswerDepth levels is accepted and one more is refused, so the bound
    // includes its own value.
    EXPECT_TRUE(ParseServiceAnswer(document, nested(kMaxServiceAnswerDepth)));
    EXPECT_TRUE(document.IsArray());
    EXPECT_FALSE(ParseServiceAnswer(document, nested(kMaxServiceAnswerDepth + 1)));
    EXPECT_FALSE(ParseServiceAnswer(document, CStringA(R"({"code":"00000",)")));
    EXPECT_TRUE(document.IsNull()) << "a refused answer leaves nothing to read";
    EXPECT_TRUE(ParseServiceAnswer(document, CStringA("\xEF\xBB\xBF{\"code\":\"00000\"}")));
    EXPECT_STREQ("00000", document["code"].GetString()) << "a byte-order mark is skipped as before";
}
