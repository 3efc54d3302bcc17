// The quote module's per-account layout files: round trips, refused account ids and
// refused files.
#include "modules/quote/CLayoutStore.h"
#include "modules/common/CAccountFileName.h"
#include "TestFiles.h"
#include <gtest/gtest.h>

namespace {

// Every test gets a fresh scratch folder as its program folder, which is removed afterwards.
class LayoutStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { m_strFolder = TestFiles::MakeScratchFolder(L"layout_store"); }
    void TearDown() override { TestFiles::RemoveTree(m_strFolder); }

    std::wstring FileOf(const std::wstring& strUid) const { return m_strFolder + L"USER\\SCR\\" + strUid + L"_layout.json"; }
    CLayoutStore Store() const { return CLayoutStore(m_strFolder.c_str()); }

    std::wstring m_strFolder;
};

} // namespace

TEST_F(LayoutStoreTest, EachAccountReadsBackWhatItSaved)
{
    const CLayoutStore store = Store();
    // The ids cover letters with digits, a dot, dash and underscore, and a single digit; the
    // arrangement names include non-ASCII text, and the last account has empty strings, which must
    // still round trip.
    const struct { const wchar_t* pszUid; const wchar_t* pszPanel; const wchar_t* pszXml; } accounts[] = {
        { L"A1234567", L"layout_full", L"xml\\layout_split_03.xml" },
        { L"user.name-2_b", L"layout_full", L"xml\\版面_10.xml" },
        { L"9", L"", L"" },
    };
    for (const auto& a : accounts)
        ASSERT_TRUE(store.Save(a.pszUid, { a.pszPanel, a.pszXml })) << a.pszUid;
    for (const auto& a : accounts) {
        CLayoutStore::Layout layout;
        ASSERT_TRUE(store.Load(a.pszUid, layout)) << a.pszUid;
        EXPECT_EQ(layout.strPanel, CStringW(a.pszPanel));
        EXPECT_EQ(layout.strSplitXml, CStringW(a.pszXml));
    }
    // An id that is accepted but was never saved has no file, and Load returns false.
    CLayoutStore::Layout layout;
    EXPECT_FALSE(store.Load(L"nobody", layout)) << "an account without a file has no layout";
}

TEST_F(LayoutStoreTest, SavingReplacesTheFileWholeAndLeavesNoTemporaryBehind)
{
    const CLayoutStore store = Store();
    // The first arrangement name is longer than the second, so a save that only overwrote bytes in
    // place would leave a tail behind; reading back exactly b.xml shows the whole file was
    // replaced.
    ASSERT_TRUE(store.Save(L"u1", { L"layout_full", L"a_rather_long_first_arrangement_name.xml" }));
    ASSERT_TRUE(store.Save(L"u1", { L"layout_full", L"b.xml" }));
    CLayoutStore::Layout layout;
    ASSERT_TRUE(store.Load(L"u1", layout));
    EXPECT_EQ(layout.strSplitXml, CStringW(L"b.xml"));
    const auto files = TestFiles::ListFiles(m_strFolder + L"USER\\SCR\\*");
    // The single file listed shows that the second save left neither a temporary file nor a copy
    // behind.
    EXPECT_EQ(files.size(), 1u) << "only u1_layout.json should be left";
}

TEST_F(LayoutStoreTest, AnAccountIdThatIsNotSafeInAFileNameIsRefused)
{
    const CLayoutStore store = Store();
    // Empty, dots, separators, a colon, non-ASCII, a space, a wildcard and a 70-character id are
    // all refused; the account file name test already refuses 65 characters.
    const wchar_t* unsafe[] = { L"", L"..", L".", L"..\\..\\evil", L"a/b", L"a:b", L"名字", L"a b",
        L"x*", L"0123456789012345678901234567890123456789012345678901234567890123456789" };
    for (const wchar_t* pszUid : unsafe) {
        EXPECT_FALSE(CAccountFileName::IsOwnName(pszUid)) << testing::PrintToString(std::wstring(pszUid));
        EXPECT_TRUE(store.LayoutFile(pszUid).IsEmpty());
        EXPECT_FALSE(store.Save(pszUid, { L"layout_full", L"x.xml" }));
    }
    // Neither USER\SCR nor the program folder itself gains any file, so a refused id writes
    // nothing anywhere.
    EXPECT_TRUE(TestFiles::ListFiles(m_strFolder + L"USER\\SCR\\*").empty());
    EXPECT_TRUE(TestFiles::ListFiles(m_strFolder + L"*.json").empty());
}

TEST_F(LayoutStoreTest, AFileThatIsNotTheExpectedJsonIsRefusedAndChangesNothing)
{
    const CLayoutStore store = Store();
    ASSERT_TRUE(store.Save(L"u2", { L"p", L"x.xml" }));   // makes the folders
    const struct { const char* pszWhat; std::string strData; } files[] = {
        { "empty", "" },
        { "not JSON", "layout_split_01" },
        { "cut short", "{\"panel\": \"p\", \"splitXml\": \"x" },
        { "array root", "[\"p\", \"x.xml\"]" },
        { "splitXml a number", "{\"panel\": \"p\", \"splitXml\": 3}" },
        { "panel missing", "{\"splitXml\": \"x.xml\"}" },
        { "splitXml null", "{\"panel\": \"p\", \"splitXml\": null}" },
        { "nested a hundred thousand deep", std::string(100000, '[') },
    };
    for (const auto& f : files) {
        TestFiles::WriteFile(FileOf(L"u2"), f.strData);
        // The layout is filled with "kept" values first, so the check below can see that a refused
        // load leaves the caller's struct as it was.
        CLayoutStore::Layout layout { L"kept", L"kept.xml" };
        EXPECT_FALSE(store.Load(L"u2", layout)) << f.pszWhat;
        EXPECT_EQ(layout.strSplitXml, CStringW(L"kept.xml")) << f.pszWhat;
    }
}

TEST_F(LayoutStoreTest, ThePanesOfEachArrangementReadBackAndWrongShapesAreRefused)
{
    const CLayoutStore store = Store();
    // The arrangements map each arrangement name to its panes as JSON text.
    CLayoutStore::Layout saved { L"layout_full", L"layout_split_02" };
    saved.arrangements[L"layout_split_02"] = "[{\"tabs\":[{\"xml\":\"view_quote\",\"handler\":null}],\"selected\":0},null]";
    saved.arrangements[L"版面_10"] = "[]";
    // The save still succeeds, but this entry is dropped, which is why two entries read back
    // instead of three.
    saved.arrangements[L"broken"] = "[{";   // never written: not a panes array
    ASSERT_TRUE(store.Save(L"u3", saved));
    CLayoutStore::Layout read;
    ASSERT_TRUE(store.Load(L"u3", read));
    EXPECT_EQ(read.arrangements.size(), 2u);
    EXPECT_EQ(read.arrangements[L"layout_split_02"], saved.arrangements[L"layout_split_02"]);
    EXPECT_EQ(read.arrangements[L"版面_10"], "[]");

    // The arrangements must be an object whose values are JSON arrays: an array, a nested object,
    // or a string holding "[]" each make the whole load fail.
    const struct { const char* pszWhat; std::string strData; } files[] = {
        { "arrangements an array", "{\"panel\": \"p\", \"splitXml\": \"x\", \"arrangements\": []}" },
        { "an arrangement an object", "{\"panel\": \"p\", \"splitXml\": \"x\", \"arrangements\": {\"x\": {}}}" },
        { "an arrangement a text", "{\"panel\": \"p\", \"splitXml\": \"x\", \"arrangements\": {\"x\": \"[]\"}}" },
    };
    for (const auto& f : files) {
        TestFiles::WriteFile(FileOf(L"u3"), f.strData);
        CLayoutStore::Layout layout;
        EXPECT_FALSE(store.Load(L"u3", layout)) << f.pszWhat;
    }
}
