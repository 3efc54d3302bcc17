// The quote module's custom-view files: one per account and slot 1-5, read back as written,
// and refused when the account id, the slot or the file's shape is wrong.
#include "modules/quote/CCustomViewStore.h"
#include "TestFiles.h"
#include <gtest/gtest.h>

namespace {

// Every test gets a fresh scratch folder as its program folder and removes it afterwards, so no
// file from one test is seen by another.
class CustomViewStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { m_strFolder = TestFiles::MakeScratchFolder(L"custom_views"); }
    void TearDown() override { TestFiles::RemoveTree(m_strFolder); }

    // The path the store is expected to use; for example, uid A100 and slot 3 give
    // <folder>USER\SCR\A100_custom_3.json, with no separator added after the folder.
    std::wstring FileOf(const std::wstring& strUid, int nSlot) const
    {
        return m_strFolder + L"USER\\SCR\\" + strUid + L"_custom_" + std::to_wstring(nSlot) + L".json";
    }
    CCustomViewStore Store() const { return CCustomViewStore(m_strFolder.c_str()); }

    std::wstring m_strFolder;
};

} // namespace

TEST_F(CustomViewStoreTest, EachSlotReadsBackWhatWasSavedAndOnlySlotsOneToFiveExist)
{
    const CCustomViewStore store = Store();
    for (int nSlot = 1; nSlot <= 5; ++nSlot) {
        // Every slot gets its own arrangement name and panes text, so reading one slot's file back
        // in place of another's would fail the checks below.
        CCustomViewStore::View view { L"layout_split_0" + CStringW(std::to_wstring(nSlot).c_str()),
            "[null,{\"tabs\":[],\"selected\":" + std::to_string(nSlot) + "}]" };
        ASSERT_TRUE(store.Save(L"A100", nSlot, view)) << nSlot;
    }
    for (int nSlot = 1; nSlot <= 5; ++nSlot) {
        CCustomViewStore::View view;
        ASSERT_TRUE(store.Load(L"A100", nSlot, view)) << nSlot;
        EXPECT_EQ(view.strSplitXml, L"layout_split_0" + CStringW(std::to_wstring(nSlot).c_str()));
        EXPECT_EQ(view.strPanes, "[null,{\"tabs\":[],\"selected\":" + std::to_string(nSlot) + "}]");
    }
    EXPECT_TRUE(TestFiles::Exists(FileOf(L"A100", 3)));
    // Slots 0, 6 and -1 lie outside 1-5: they get no file name, and a save to them is refused.
    for (int nSlot : { 0, 6, -1 }) {
        EXPECT_TRUE(store.ViewFile(L"A100", nSlot).IsEmpty()) << nSlot;
        EXPECT_FALSE(store.Save(L"A100", nSlot, { L"layout_split_01", "[]" })) << nSlot;
    }
    EXPECT_FALSE(store.Save(L"..\\evil", 1, { L"layout_split_01", "[]" }));
    EXPECT_FALSE(store.Save(L"A100", 1, { L"", "[]" })) << "a view without an arrangement";
    EXPECT_FALSE(store.Save(L"A100", 1, { L"layout_split_01", "{}" })) << "panes that are not an array";
    EXPECT_FALSE(store.Save(L"A100", 1, { L"layout_split_01", std::string(100000, '[') })) << "panes nested past reading";
    // Slot 1 still holds its first save after the four refused saves above, which shows that a
    // refusal leaves the existing file untouched.
    CCustomViewStore::View kept;
    ASSERT_TRUE(store.Load(L"A100", 1, kept));
    EXPECT_EQ(kept.strSplitXml, L"layout_split_01") << "a refused save leaves the slot as it was";
    // No file matching *.tmp may be left in USER\SCR after the saves and the refusals.
    EXPECT_EQ(TestFiles::ListFiles(m_strFolder + L"USER\\SCR\\*.tmp").size(), 0u);
}

TEST_F(CustomViewStoreTest, AFileThatIsNotAViewIsRefused)
{
    const CCustomViewStore store = Store();
    // The first save creates USER\SCR, so WriteFile can then put raw text where the store reads.
    ASSERT_TRUE(store.Save(L"u", 2, { L"x", "[]" }));   // makes the folders
    const struct { const char* pszWhat; std::string strData; bool bLoads; } files[] = {
        { "not JSON", "layout_split_01", false },
        { "array root", "[\"layout_split_01\"]", false },
        { "splitXml a number", "{\"splitXml\": 1, \"panes\": []}", false },
        { "splitXml empty", "{\"splitXml\": \"\", \"panes\": []}", false },
        { "panes an object", "{\"splitXml\": \"x\", \"panes\": {}}", false },
        { "no panes: the arrangement alone", "{\"splitXml\": \"x\"}", true },
        { "nested a hundred thousand deep", std::string(100000, '['), false },
        { "panes nested a hundred thousand deep", "{\"splitXml\": \"x\", \"panes\": " + std::string(100000, '[') + "}",
            false },
    };
    // Every case overwrites the same slot-2 file and loads it again; only the file without a panes
    // key loads, and its panes then read back as "[]".
    for (const auto& f : files) {
        TestFiles::WriteFile(FileOf(L"u", 2), f.strData);
        CCustomViewStore::View view;
        EXPECT_EQ(store.Load(L"u", 2, view), f.bLoads) << f.pszWhat;
        if (f.bLoads) {
            EXPECT_EQ(view.strPanes, "[]") << f.pszWhat;
        }
    }
}
