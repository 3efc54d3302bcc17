// Conversions between UTF-16 and 8-bit text: UTF-8 on the wire, the thread's ANSI code
// page for the service bodies and INI text, and CString's own 8-bit constructors.
#include <gtest/gtest.h>
#include <cstring>
#include "platform/CA2W.h"
#include "platform/CStringT.h"
#include "platform/CW2A.h"
#include "platform/CW2W.h"

namespace
{

const wchar_t kMessage[] = L"訊息通知";
const char kMessageUtf8[] = "\xE8\xA8\x8A\xE6\x81\xAF\xE9\x80\x9A\xE7\x9F\xA5";

} // namespace

TEST(TextConversion, Utf8EncodesTraditionalChineseAndRoundTrips)
{
    CW2A utf8(kMessage, CP_UTF8);
    EXPECT_STREQ(kMessageUtf8, utf8);
    EXPECT_EQ(12, utf8.GetLength());

    CA2W wide(utf8, CP_UTF8);
    EXPECT_STREQ(kMessage, wide);
}

TEST(TextConversion, Utf8KeepsCharactersOutsideTheBasicPlane)
{
    const CString strText = CString(L"A\U00020000B") + kMessage;   // a surrogate pair
    CW2A utf8(strText, CP_UTF8);
    EXPECT_EQ(0, std::memcmp("A\xF0\xA0\x80\x80" "B", utf8.m_psz, 6));
    EXPECT_STREQ(strText, CA2W(utf8, CP_UTF8));
}

TEST(TextConversion, LongTextRoundTripsThroughUtf8)
{
    CString strLong;
    for (int i = 0; i < 20000; ++i)
        strLong += kMessage;
    CW2A utf8(strLong, CP_UTF8);
    EXPECT_EQ(20000 * 12, utf8.GetLength());
    EXPECT_TRUE(strLong == CString(CA2W(utf8, CP_UTF8).m_psz));
}

TEST(TextConversion, Big5CodePageRoundTripsWhenInstalled)
{
    if (!::IsValidCodePage(950))
        GTEST_SKIP() << "code page 950 is not installed";
    CW2A big5(kMessage, 950);
    EXPECT_STREQ("\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE", big5);
    EXPECT_STREQ(kMessage, CA2W(big5, 950));
}

TEST(TextConversion, CStringNarrowTextUsesTheThreadAnsiCodePage)
{
    // Bytes above 0x7F show which code page CString's 8-bit constructor reads with.
    const char kHighBytes[] = "\xA4\xA4\xA4\xE5 ok";
    const CStringW strFromNarrow(kHighBytes);
    EXPECT_STREQ(CA2W(kHighBytes, CP_THREAD_ACP), strFromNarrow);
    EXPECT_STREQ(CA2W(kHighBytes), strFromNarrow);

    const CStringA strBack(strFromNarrow);
    EXPECT_STREQ(CW2A(strFromNarrow, CP_THREAD_ACP), strBack);
    if (::GetACP() == 950)
    {
        EXPECT_STREQ(L"中文 ok", strFromNarrow);
    }
}

TEST(TextConversion, NullSourceGivesNullAndEmptyGivesEmpty)
{
    EXPECT_EQ(nullptr, static_cast<LPSTR>(CW2A(nullptr)));
    EXPECT_EQ(nullptr, static_cast<LPWSTR>(CA2W(nullptr, CP_UTF8)));
    EXPECT_EQ(nullptr, static_cast<LPWSTR>(CW2T(nullptr)));
    EXPECT_STREQ("", CW2A(L"", CP_UTF8));
    EXPECT_STREQ(L"", CA2W("", CP_UTF8));
}

TEST(TextConversion, TcharAliasesFollowTheUnicodeBuild)
{
    CT2A narrow(L"abc", CP_UTF8);
    CA2T wide("abc", CP_UTF8);
    EXPECT_STREQ("abc", narrow);
    EXPECT_STREQ(L"abc", wide);

    // The wide-to-wide forms hand out a private copy the caller may change.
    const CString strSource(kMessage);
    CT2W copy(strSource);
    copy.m_psz[0] = L'X';
    EXPECT_STREQ(kMessage, strSource);
    EXPECT_STREQ(L"X息通知", copy);
}
