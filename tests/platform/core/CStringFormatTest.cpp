// Formatting follows the printf rules of the Windows CRT (msvcrt), which the code's
// format strings are written for: in a wide format %s is wide text and %S 8-bit text.
#include <gtest/gtest.h>
#include "platform/CStringT.h"

namespace
{

// Forwards its variable arguments to FormatV, as any caller with its own variable parameter list
// would.
CString FormatThroughV(LPCTSTR pszFormat, ...)
{
    CString str;
    va_list args;
    va_start(args, pszFormat);
    str.FormatV(pszFormat, args);
    va_end(args);
    return str;
}

} // namespace

TEST(CStringFormat, WidePercentSTakesWideTextAndCapitalSTakesNarrow)
{
    CString str;
    str.Format(L"[%s][%S]", L"訊息通知", "ascii");
    EXPECT_STREQ(L"[訊息通知][ascii]", str);
}

TEST(CStringFormat, NarrowPercentSTakesNarrowTextAndCapitalSTakesWide)
{
    CStringA str;
    // The narrow string mirrors the wide rules: in a narrow format %S converts wide text to
    // narrow.
    str.Format("[%s][%S][%d]", "narrow", L"wide", 7);
    EXPECT_STREQ("[narrow][wide][7]", str);
}

TEST(CStringFormat, IntegerAndFloatConversionsFollowTheCrt)
{
    struct Case { CString expected; CString actual; };
    CString s1, s2, s3, s4, s5, s6, s7;
    s1.Format(L"%d|%u|%x|%X", -5, 4000000000u, 255, 0xABCu);
    // Both the I64 and ll size prefixes must read 64-bit arguments; values beyond 32 bits show
    // whether the full width was taken.
    s2.Format(L"%I64d|%I64u", -9000000000LL, 18000000000ULL);
    s3.Format(L"%lld|%llu", -9000000000LL, 18000000000ULL);
    // A width is only a minimum, so 123 under %02d prints all three digits.
    s4.Format(L"%02d:%02d:%02d", 5, 7, 123);
    s5.Format(L"%.2f|%6.1f|%-4d|", 3.14159, 2.25, 9);
    // In a wide format %c takes a wide character; %5s pads on the left and %-5s on the right.
    s6.Format(L"%c%c|%%|%5s|%-5s|", L'訊', L'A', L"ab", L"cd");
    s7.Format(L"%08X", 0x1234u);
    const Case cases[] = {
        { L"-5|4000000000|ff|ABC", s1 },
        { L"-9000000000|18000000000", s2 },
        { L"-9000000000|18000000000", s3 },
        { L"05:07:123", s4 },
        { L"3.14|   2.3|9   |", s5 },       // msvcrt rounds a tie away from zero
        { L"訊A|%|   ab|cd   |", s6 },
        { L"00001234", s7 },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, c.actual);
}

TEST(CStringFormat, CStringArgumentPassesItsText)
{
    const CString strName(L"通知");
    const CStringA strAnsi("abc");
    CString str;
    // The last argument is str itself, still empty when the call starts, which is why the result
    // ends in a bare hyphen; CString objects pass straight through the variable arguments.
    str.Format(L"%s-%S-%s", strName, strAnsi, str);
    EXPECT_STREQ(L"通知-abc-", str);
}

TEST(CStringFormat, LongOutputIsNotTruncated)
{
    // 100000 copies of one character: with the brackets and two digits the result is 100004 long,
    // with '>' at index 100001.
    const CString strLong(L'訊', 100000);
    CString str;
    str.Format(L"<%s>%d", strLong.GetString(), 42);
    ASSERT_EQ(100004, str.GetLength());
    EXPECT_EQ(L'<', str[0]);
    EXPECT_EQ(L'>', str[100001]);
    EXPECT_STREQ(L"42", str.Right(2));

    CStringA strA;
    // Zero-padded to a width of 5000: 4999 zeros followed by the 1 as the last character.
    strA.Format("%05000d", 1);
    EXPECT_EQ(5000, strA.GetLength());
    EXPECT_EQ('1', strA[4999]);
}

TEST(CStringFormat, AppendFormatKeepsExistingText)
{
    CString str(L"價格:");
    str.AppendFormat(L"%d.%02d", 12, 5);
    str.AppendFormat(L"%s", L"元");
    EXPECT_STREQ(L"價格:12.05元", str);
}

TEST(CStringFormat, FormatReplacesAndFormatVTakesAVaList)
{
    CString str(L"old text");
    str.Format(L"%d", 1);
    EXPECT_STREQ(L"1", str);
    EXPECT_STREQ(L"x=3 y=訊", FormatThroughV(L"x=%d y=%s", 3, L"訊"));
}

TEST(CStringFormat, OwnTextMayBeAnArgument)
{
    CString str(L"訊息");
    // str is both the target and an argument, once as an object and once as a pointer into its
    // buffer, so the arguments must be read before the target is overwritten.
    str.Format(L"[%s|%s]", str, str.GetString());
    EXPECT_STREQ(L"[訊息|訊息]", str);
    // Appending str to itself doubles its text.
    str.AppendFormat(L"%s", str);
    EXPECT_STREQ(L"[訊息|訊息][訊息|訊息]", str);

    CStringA strA("ab");
    strA.Format("%s%s", strA, strA);
    EXPECT_STREQ("abab", strA);
}
