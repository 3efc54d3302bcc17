// Searching, editing, comparing and buffer access of CString as MFC code relies on them.
#include <gtest/gtest.h>
#include <cwchar>
#include <map>
#include <vector>
#include "platform/CStringT.h"

TEST(CString, FindHonoursTheStartAndAnswersMinusOne)
{
    struct Case { LPCWSTR pszSub; int nStart; int nExpected; };
    // Indexes in "訊息通知,訊息": the first 訊息 at 0, 通知 at 2, the comma at 4 and the second 訊息 at 5, for
    // a length of 7.
    const CString str(L"訊息通知,訊息");
    const Case cases[] = {
        { L"訊息", 0, 0 }, { L"訊息", 1, 5 }, { L"訊息", 5, 5 }, { L"訊息", 6, -1 },
        { L"通知", 0, 2 }, { L"none", 0, -1 }, { L"", 3, 3 }, { L"訊息", -1, -1 },
        { L"訊息", 100, -1 },
    };
    // A start past the first match finds the next one; a negative start or one past the end gives
    // -1; an empty substring matches at the start itself.
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, str.Find(c.pszSub, c.nStart)) << "sub index " << (&c - cases) ;

    EXPECT_EQ(4, str.Find(L',', 0));
    EXPECT_EQ(-1, str.Find(L',', 5));
    // A start equal to the length gives -1.
    EXPECT_EQ(-1, str.Find(L',', 7));
    EXPECT_EQ(5, str.ReverseFind(L'訊'));
    EXPECT_EQ(-1, str.ReverseFind(L'x'));
    // FindOneOf answers the first index that holds any of the given characters: 通 at 2 comes
    // before 知 at 3.
    EXPECT_EQ(2, str.FindOneOf(L"知通"));
    EXPECT_EQ(-1, str.FindOneOf(L"xyz"));
}

TEST(CString, ExtractionClampsOutOfRangeCounts)
{
    const CString str(L"abcdef");
    EXPECT_STREQ(L"abc", str.Left(3));
    // Counts outside the text are clamped: a negative count gives nothing and a count over the
    // length gives all of it.
    EXPECT_STREQ(L"", str.Left(-1));
    EXPECT_STREQ(L"abcdef", str.Left(99));
    EXPECT_STREQ(L"ef", str.Right(2));
    EXPECT_STREQ(L"abcdef", str.Right(99));
    EXPECT_STREQ(L"cd", str.Mid(2, 2));
    EXPECT_STREQ(L"cdef", str.Mid(2));
    EXPECT_STREQ(L"ef", str.Mid(4, 99));
    EXPECT_STREQ(L"", str.Mid(9));
    // A negative start is moved to 0 with the count kept, so Mid(-3, 2) gives the first two
    // characters.
    EXPECT_STREQ(L"ab", str.Mid(-3, 2));
    // SpanIncluding keeps the leading run of characters in the set; SpanExcluding keeps the run
    // before the first character that is in the set.
    EXPECT_STREQ(L"ab", str.SpanIncluding(L"ba"));
    EXPECT_STREQ(L"abc", str.SpanExcluding(L"dx"));
}

TEST(CString, TokenizeSkipsEmptyTokensAndEndsWithMinusOne)
{
    const CString str(L";;訊息;通知;;x;");
    std::vector<CString> tokens;
    int nPos = 0;
    // The loop tests nPos after each call, so the final call, which returns an empty token and
    // sets nPos to -1, is not stored; runs of delimiters yield no empty tokens.
    for (CString strToken = str.Tokenize(L";", nPos); nPos != -1; strToken = str.Tokenize(L";", nPos))
        tokens.push_back(strToken);
    ASSERT_EQ(3u, tokens.size());
    EXPECT_STREQ(L"訊息", tokens[0]);
    EXPECT_STREQ(L"通知", tokens[1]);
    EXPECT_STREQ(L"x", tokens[2]);

    nPos = 0;
    // A text made only of delimiters has no token: the first call already gives empty and -1.
    EXPECT_STREQ(L"", CString(L";;;").Tokenize(L";", nPos));
    EXPECT_EQ(-1, nPos);

    nPos = 0;
    // An empty delimiter set returns the whole text as one token, and the next call ends with -1.
    EXPECT_STREQ(L"a b", CString(L"a b").Tokenize(L"", nPos));
    EXPECT_STREQ(L"", CString(L"a b").Tokenize(L"", nPos));
    EXPECT_EQ(-1, nPos);
}

TEST(CString, ReplaceAndRemoveCountWhatTheyChanged)
{
    CString str(L"aaa-aaa");
    // Matches are taken left to right without overlap: "aaa" holds one "aa" and a leftover "a", so
    // each half becomes "ba".
    EXPECT_EQ(2, str.Replace(L"aa", L"b"));
    EXPECT_STREQ(L"ba-ba", str);

    CString strGrow(L"a.a");
    // The inserted text is not searched again, so replacing a with aa stops after two changes.
    EXPECT_EQ(2, strGrow.Replace(L"a", L"aa"));
    EXPECT_STREQ(L"aa.aa", strGrow);

    CString strSelf(L"x-y");
    // The new text is the string's own buffer "x-y", so it must be read before the string is
    // rewritten: x, then x-y, then y gives xx-yy.
    EXPECT_EQ(1, strSelf.Replace(L"-", strSelf.GetString()));
    EXPECT_STREQ(L"xx-yy", strSelf);

    CString strNone(L"abc");
    // An empty search text changes nothing and answers 0.
    EXPECT_EQ(0, strNone.Replace(L"", L"z"));
    EXPECT_EQ(0, strNone.Replace(L"q", L"z"));
    EXPECT_STREQ(L"abc", strNone);

    CString strChars(L"a\\b\\c");
    EXPECT_EQ(2, strChars.Replace(L'\\', L'/'));
    EXPECT_STREQ(L"a/b/c", strChars);
    EXPECT_EQ(2, strChars.Remove(L'/'));
    EXPECT_STREQ(L"abc", strChars);
}

TEST(CString, InsertAndDeleteClampTheIndex)
{
    CString str(L"通知");
    // Insert answers the new length, and an index past the end appends.
    EXPECT_EQ(4, str.Insert(0, L"訊息"));
    EXPECT_EQ(5, str.Insert(99, L'!'));
    EXPECT_STREQ(L"訊息通知!", str);
    // Delete(1, 2) removes 息 and 通 and answers the new length 3; a count beyond the end is
    // clamped, and Delete(9) removes nothing.
    EXPECT_EQ(3, str.Delete(1, 2));
    EXPECT_STREQ(L"訊知!", str);
    EXPECT_EQ(2, str.Delete(2, 99));
    EXPECT_EQ(2, str.Delete(9));
    EXPECT_STREQ(L"訊知", str);
}

TEST(CString, TrimRemovesWhiteSpaceCharactersAndSets)
{
    CString str(L" \t\r\n 訊息 \n");
    EXPECT_STREQ(L"訊息", str.Trim());
    EXPECT_STREQ(L"訊息  ", CString(L"  訊息  ").TrimLeft());
    EXPECT_STREQ(L"  訊息", CString(L"  訊息  ").TrimRight());
    EXPECT_STREQ(L"a,b", CString(L",,a,b,").Trim(L','));
    // A set trims any of its characters from both ends, here both kinds of quote.
    EXPECT_STREQ(L"x", CString(L"\"'x'\"").Trim(L"\"'"));
    // Text made only of white space trims to empty.
    EXPECT_STREQ(L"", CString(L"   ").Trim());
    EXPECT_STREQ("abc", CStringA(" abc\t").Trim());
}

TEST(CString, CompareIsOrdinalAndCompareNoCaseFoldsCase)
{
    // Each case gives the expected sign of Compare and of CompareNoCase; ordinal order goes by
    // code unit, so Ä (U+00C4) sorts before ä (U+00E4), while the no-case compare finds them
    // equal.
    struct Case { LPCWSTR psz1; LPCWSTR psz2; int nCompare; int nNoCase; };
    const Case cases[] = {
        { L"abc", L"abc", 0, 0 },
        { L"ABC", L"abc", -1, 0 },
        { L"B", L"a", -1, 1 },              // ordinal: capitals sort before small letters
        { L"a-b", L"ab", -1, -1 },          // a linguistic compare would ignore the hyphen
        { L"訊息", L"訊息通知", -1, -1 },
        { L"通知", L"訊息", 1, 1 },          // U+901A after U+8A0A
        { L"訊息A", L"訊息a", -1, 0 },
        { L"ÄÖ", L"äö", -1, 0 },
    };
    for (const Case& c : cases)
    {
        const CString str(c.psz1);
        // Compare may answer any negative or positive number, so its sign is reduced to -1, 0 or 1
        // before the check.
        EXPECT_EQ(c.nCompare, (str.Compare(c.psz2) > 0) - (str.Compare(c.psz2) < 0)) << c.psz1;
        EXPECT_EQ(c.nNoCase, (str.CompareNoCase(c.psz2) > 0) - (str.CompareNoCase(c.psz2) < 0)) << c.psz1;
    }
    EXPECT_TRUE(CString(L"訊息") == L"訊息");
    EXPECT_TRUE(L"訊息" != CString(L"通知"));
    // operator< uses the same ordinal order as Compare.
    EXPECT_TRUE(CString(L"B") < CString(L"a"));
    EXPECT_EQ(0, CStringA("Hello").CompareNoCase("hELLO"));
}

TEST(CString, OrdinalOrderMakesAStableMapKey)
{
    // std::map orders its keys by operator<, so the expected order is B (0x42), then b (0x62),
    // then 訊.
    std::map<CString, int> keys;
    keys[L"b"] = 2;
    keys[L"B"] = 1;
    keys[L"訊"] = 3;
    std::vector<CString> order;
    for (const auto& entry : keys)
        order.push_back(entry.first);
    ASSERT_EQ(3u, order.size());
    EXPECT_STREQ(L"B", order[0]);
    EXPECT_STREQ(L"b", order[1]);
    EXPECT_STREQ(L"訊", order[2]);
}

TEST(CString, CaseMappingCoversNonAsciiLetters)
{
    CString str(L"Äbc訊");
    // Each call changes str and returns it, so the three calls act on one string in turn: upper,
    // then lower, then reversed.
    EXPECT_STREQ(L"ÄBC訊", str.MakeUpper());
    EXPECT_STREQ(L"äbc訊", str.MakeLower());
    EXPECT_STREQ(L"訊cbä", str.MakeReverse());
}

TEST(CString, ConcatenationAndAssignmentMixTextKinds)
{
    const CString strA(L"訊息");
    CString str = strA + L"通知" + L'!';
    EXPECT_STREQ(L"訊息通知!", str);
    // A wide literal on the left of + also builds a CString.
    str = L"<" + strA;
    str += L'>';
    str += CString(L"x");
    EXPECT_STREQ(L"<訊息>x", str);
    // Assigning narrow text to a wide string converts it, and the copy into CStringA converts it
    // back.
    str = "narrow";
    EXPECT_STREQ(L"narrow", str);
    CStringA strNarrow = str;
    EXPECT_STREQ("narrow", strNarrow);
    // The character-and-count form repeats the character; the pointer-and-count form below copies
    // only that many characters.
    EXPECT_STREQ(L"---", CString(L'-', 3));
    EXPECT_STREQ(L"訊", CString(L"訊息", 1));
    // A null pointer gives an empty string.
    EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
}

TEST(CString, CharacterAccessOutsideTheTextIsHarmless)
{
    CString str(L"ab");
    EXPECT_EQ(L'b', str.GetAt(1));
    // Reading outside the text answers a null character instead of failing, and SetAt outside the
    // text leaves the string unchanged.
    EXPECT_EQ(L'\0', str.GetAt(2));
    EXPECT_EQ(L'\0', str.GetAt(-1));
    str.SetAt(0, L'訊');
    str.SetAt(5, L'x');
    EXPECT_STREQ(L"訊b", str);
}

TEST(CString, BufferAccessFollowsTheWrittenText)
{
    CString str(L"old");
    LPWSTR pszBuffer = str.GetBuffer(260);
    const DWORD nLength = ::GetModuleFileNameW(nullptr, pszBuffer, 260);
    // ReleaseBuffer without a length takes the text up to the first null, so the length matches
    // what GetModuleFileNameW wrote.
    str.ReleaseBuffer();
    ASSERT_GT(nLength, 0u);
    EXPECT_EQ(static_cast<int>(nLength), str.GetLength());
    EXPECT_EQ(static_cast<int>(nLength), static_cast<int>(std::wcslen(str)));

    wcscpy(str.GetBuffer(10), L"訊息通知");
    // Given a length, ReleaseBuffer cuts the text there: of the four characters copied, only the
    // first two remain.
    str.ReleaseBuffer(2);
    EXPECT_STREQ(L"訊息", str);

    // GetBufferSetLength(4) keeps 訊息 in the first two places and sets the length to 4, so the two
    // new characters go at indexes 2 and 3.
    LPWSTR pszFixed = str.GetBufferSetLength(4);
    pszFixed[2] = L'通';
    pszFixed[3] = L'知';
    str.ReleaseBuffer(4);
    EXPECT_STREQ(L"訊息通知", str);

    // Asking for a buffer smaller than the text keeps the text as it is.
    str.GetBuffer(0);
    str.ReleaseBuffer();
    EXPECT_STREQ(L"訊息通知", str);
}

TEST(CString, AllocSysStringCopiesTheTextIntoABstr)
{
    const CString str(L"訊息通知");
    BSTR bstr = str.AllocSysString();
    ASSERT_NE(nullptr, bstr);
    // SysStringLen counts characters, not bytes, so the four-character text gives 4.
    EXPECT_EQ(4u, ::SysStringLen(bstr));
    EXPECT_STREQ(L"訊息通知", bstr);
    ::SysFreeString(bstr);

    // A narrow string is widened as it is copied into the BSTR.
    BSTR bstrNarrow = CStringA("ab").AllocSysString();
    ASSERT_NE(nullptr, bstrNarrow);
    EXPECT_STREQ(L"ab", bstrNarrow);
    ::SysFreeString(bstrNarrow);
}
