// CArray: growth, insertion and removal, and refusal of indexes outside the array.
#include <gtest/gtest.h>
#include <stdexcept>
#include "platform/CArray.h"
#include "platform/CStringT.h"

TEST(CArray, GrowsContiguouslyAndKeepsOrder)
{
    CArray<CString> arr;
    EXPECT_TRUE(arr.IsEmpty());
    // An empty array holds no buffer, so GetData is null before the first Add.
    EXPECT_EQ(nullptr, arr.GetData());
    for (int i = 0; i < 1000; ++i)
    {
        CString str;
        str.Format(L"項目%d", i);
        // Add answers the index of the new element, which equals the count before the call.
        EXPECT_EQ(i, arr.Add(str));
    }
    ASSERT_EQ(1000, arr.GetSize());
    EXPECT_EQ(1000, arr.GetCount());
    EXPECT_EQ(999, arr.GetUpperBound());
    EXPECT_STREQ(L"項目0", arr[0]);
    EXPECT_STREQ(L"項目999", arr.GetAt(999));
    // Reading through GetData checks that the 1000 elements sit in one block after all the
    // regrowth.
    EXPECT_STREQ(L"項目500", arr.GetData()[500]);
}

TEST(CArray, SetSizeGrowsWithDefaultsAndShrinks)
{
    CArray<int, int> arr;
    // Elements added by SetSize are value-initialized, so an int reads 0.
    arr.SetSize(5);
    EXPECT_EQ(5, arr.GetSize());
    EXPECT_EQ(0, arr[4]);
    arr[4] = 7;
    // Shrinking to 2 drops the 7 at index 4.
    arr.SetSize(2, 10);
    EXPECT_EQ(2, arr.GetSize());
    // SetAtGrow past the end grows the size to the index plus one and fills the gap at 2 and 3
    // with defaults.
    arr.SetAtGrow(4, 9);
    EXPECT_EQ(5, arr.GetSize());
    EXPECT_EQ(0, arr[3]);
    EXPECT_EQ(9, arr[4]);
}

TEST(CArray, InsertAndRemoveShiftTheElements)
{
    CArray<int, int> arr;
    for (int i = 0; i < 5; ++i)
        arr.Add(i);                       // 0 1 2 3 4
    arr.InsertAt(2, 9, 2);                // 0 1 9 9 2 3 4
    arr.RemoveAt(0);                      // 1 9 9 2 3 4
    arr.RemoveAt(3, 2);                   // 1 9 9 4
    const int expected[] = { 1, 9, 9, 4 };
    ASSERT_EQ(4, arr.GetSize());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], arr[i]) << "index " << i;

    arr.InsertAt(6, 5);                   // past the end: grows with defaults first
    ASSERT_EQ(7, arr.GetSize());
    EXPECT_EQ(0, arr[4]);
    EXPECT_EQ(5, arr[6]);

    CArray<int, int> other;
    other.Add(7);
    arr.InsertAt(0, &other);
    EXPECT_EQ(7, arr[0]);
    arr.RemoveAll();
    EXPECT_TRUE(arr.IsEmpty());
}

TEST(CArray, ElementsOfTheSameArrayCanBeAddedAndAppended)
{
    CArray<CString> arr;
    arr.Add(L"訊息");
    for (int i = 0; i < 100; ++i)
        arr.Add(arr[0]);                  // the reference must survive the reallocation
    EXPECT_STREQ(L"訊息", arr[100]);
    // InsertAt reads arr[100] from the array it is shifting, so the value must be taken before any
    // element moves.
    arr.InsertAt(0, arr[100]);
    EXPECT_STREQ(L"訊息", arr[0]);

    // Appending the array to itself answers 102, the index where the copy begins, and doubles the
    // size to 204.
    EXPECT_EQ(102, arr.Append(arr));
    EXPECT_EQ(204, arr.GetSize());
    EXPECT_STREQ(L"訊息", arr[203]);

    CArray<CString> copy;
    copy.Copy(arr);
    EXPECT_EQ(204, copy.GetSize());
}

TEST(CArray, RefusesIndexesOutsideTheArray)
{
    CArray<int, int> arr;
    arr.Add(1);
    EXPECT_THROW(arr.GetAt(1), std::out_of_range);
    EXPECT_THROW(arr[-1], std::out_of_range);
    EXPECT_THROW(arr.SetAt(5, 0), std::out_of_range);
    // RemoveAt(0, 2) asks for two elements where only one exists; the whole call is refused
    // instead of removing what it can.
    EXPECT_THROW(arr.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(arr.RemoveAt(-1), std::out_of_range);
    // None of the refused calls changed the array.
    EXPECT_EQ(1, arr.GetSize());
}
