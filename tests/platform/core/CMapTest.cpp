// CMap: lookup, replacement, removal and iteration over a hash table of fixed buckets.
#include <gtest/gtest.h>
#include <set>
#include "platform/CMap.h"
#include "platform/CStringT.h"

namespace
{

// A text-keyed table: keys and values are stored as CString and passed in as LPCTSTR.
typedef CMap<CString, LPCTSTR, CString, LPCTSTR> CStringTable;

CString KeyOf(int i)
{
    CString str;
    str.Format(L"鍵%d", i);
    return str;
}

} // namespace

TEST(CMap, StoresAndFindsManyTextKeys)
{
    CStringTable table(10);
    // InitHashTable on an empty map sets 17 buckets, so 1000 keys average about 59 per chain and
    // every lookup walks a long chain.
    table.InitHashTable(17);
    for (int i = 0; i < 1000; ++i)
        table.SetAt(KeyOf(i), KeyOf(i * 2));
    EXPECT_EQ(1000, table.GetCount());
    EXPECT_EQ(17u, table.GetHashTableSize());
    for (int i = 0; i < 1000; ++i)
    {
        CString strValue;
        ASSERT_TRUE(table.Lookup(KeyOf(i), strValue)) << i;
        EXPECT_STREQ(KeyOf(i * 2), strValue);
    }
    // A failed Lookup must leave its out argument as it was.
    CString strMissing(L"unchanged");
    EXPECT_FALSE(table.Lookup(L"鍵1000", strMissing));
    EXPECT_STREQ(L"unchanged", strMissing);
}

TEST(CMap, KeysAreCaseSensitiveAndSetAtReplaces)
{
    CStringTable table;
    table.SetAt(L"Title", L"訊息");
    table.SetAt(L"title", L"通知");
    table.SetAt(L"Title", L"公告");
    // Keys that differ only in case are two entries; setting "Title" again replaces its value
    // without adding an entry.
    EXPECT_EQ(2, table.GetCount());
    CString strValue;
    ASSERT_TRUE(table.Lookup(L"Title", strValue));
    EXPECT_STREQ(L"公告", strValue);
    ASSERT_TRUE(table.Lookup(L"title", strValue));
    EXPECT_STREQ(L"通知", strValue);
}

TEST(CMap, SubscriptAddsADefaultValue)
{
    CMap<int, int, int, int> counts;
    EXPECT_TRUE(counts.IsEmpty());
    // The subscript inserts a zero value for a new key, so the first += gives 2 and the second 3.
    counts[-3] += 2;
    counts[-3] += 1;
    counts[0] = 5;
    EXPECT_EQ(2, counts.GetCount());
    EXPECT_EQ(3, counts[-3]);
}

TEST(CMap, RemoveKeyAndIterationVisitEachRemainingEntryOnce)
{
    CStringTable table;
    for (int i = 0; i < 200; ++i)
        table[KeyOf(i)] = L"v";
    for (int i = 0; i < 200; i += 2)
        EXPECT_TRUE(table.RemoveKey(KeyOf(i)));
    // Removing a key that is already gone answers FALSE.
    EXPECT_FALSE(table.RemoveKey(KeyOf(0)));
    EXPECT_EQ(100, table.GetCount());

    std::set<CString> seen;
    POSITION pos = table.GetStartPosition();
    while (pos != nullptr)
    {
        CString strKey, strValue;
        // GetNextAssoc hands out the entry at pos and moves pos on, setting it to null after the
        // last entry.
        table.GetNextAssoc(pos, strKey, strValue);
        EXPECT_TRUE(seen.insert(strKey).second) << "visited twice";
    }
    EXPECT_EQ(100u, seen.size());
    // The even keys were removed and the odd ones kept, so 0 is absent and 199 present.
    EXPECT_EQ(0u, seen.count(KeyOf(0)));
    EXPECT_EQ(1u, seen.count(KeyOf(199)));
}

TEST(CMap, RehashingAFilledTableKeepsItsEntries)
{
    CStringTable table;
    for (int i = 0; i < 50; ++i)
        table[KeyOf(i)] = KeyOf(i);
    // Rebuilding with 101 buckets while 50 entries are stored must move them, not drop them.
    table.InitHashTable(101);
    EXPECT_EQ(50, table.GetCount());
    CString strValue;
    EXPECT_TRUE(table.Lookup(KeyOf(49), strValue));
    EXPECT_STREQ(KeyOf(49), strValue);
}

TEST(CMap, RemoveAllEmptiesAndTheMapStaysUsable)
{
    CMap<CStringA, const CStringA&, int, int> table;
    table[CStringA("a")] = 1;
    table.RemoveAll();
    EXPECT_TRUE(table.IsEmpty());
    // After RemoveAll there is nothing left to iterate.
    EXPECT_EQ(nullptr, table.GetStartPosition());
    int nValue = 0;
    EXPECT_FALSE(table.Lookup(CStringA("a"), nValue));
    table[CStringA("b")] = 2;
    EXPECT_TRUE(table.Lookup(CStringA("b"), nValue));
    EXPECT_EQ(2, nValue);
}

TEST(CMap, TextHashDependsOnEveryCharacter)
{
    // A CString key and an LPCTSTR argument must hash alike, or a lookup by pointer would miss
    // keys stored as CString.
    EXPECT_EQ(HashKey<LPCTSTR>(L"訊息"), HashKey<const CString&>(CString(L"訊息")));
    // The same characters in another order, and a prefix, must hash differently, so the hash
    // covers both order and length.
    EXPECT_NE(HashKey<LPCTSTR>(L"ab"), HashKey<LPCTSTR>(L"ba"));
    EXPECT_NE(HashKey<LPCTSTR>(L"訊息通知"), HashKey<LPCTSTR>(L"訊息通"));
}
