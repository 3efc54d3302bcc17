// The one rule for an account id in a file name, as the program and the quote module both
// use it: ids that name their files as they stand keep doing so, every other id is made
// safe, and the quote module keeps files only for the former.
#include "modules/common/CAccountFileName.h"
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CLayoutStore.h"
#include <gtest/gtest.h>
#include <string>

TEST(AccountFileName, EveryIdGetsAPartThatStaysInTheFolderAndOnlyPlainIdsOwnModuleFiles)
{
    const std::wstring strLong(65, L'a');
    struct Case
    {
        const char* pszWhat;
        std::wstring strUid;
        std::wstring strPart;
        bool bOwn;
    };
    const Case cases[] = {
        { "plain", L"A123456789", L"A123456789", true },
        { "dash and underscore", L"u-1_x", L"u-1_x", true },
        { "with a dot", L"john.doe", L"john.doe", true },
        { "ending in a dot", L"john.", L"john.", true },
        { "two dots", L"..", L"__", false },
        { "one dot", L".", L"_", false },
        { "slashes", L"a/b/c", L"a_b_c", false },
        { "backslashes and dots", L"..\\..\\evil", L"______evil", false },
        { "a dot beside a colon", L"c:a.b", L"c_a_b", false },
        { "Chinese", L"帳號", L"__", false },
        { "a space", L"a b", L"a_b", false },
        { "empty", L"", L"", false },
        { "longer than a module file name takes", strLong, strLong, false },
    };
    const CCustomViewStore views(L"C:\\prog");
    const CLayoutStore layouts(L"C:\\prog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const CStringW strUid = c.strUid.c_str();
        const CStringW strPart = CAccountFileName::Part(strUid);
        EXPECT_EQ(std::wstring(strPart.GetString()), c.strPart);
        EXPECT_EQ(strPart.FindOneOf(L"\\/:"), -1) << "the part leaves the folder";
        EXPECT_EQ(CAccountFileName::IsOwnName(strUid), c.bOwn);
        // The quote module names its files by the same part, and only for its own ids.
        const std::wstring strView = c.bOwn ? L"C:\\prog\\USER\\SCR\\" + c.strPart + L"_custom_2.json" : L"";
        EXPECT_EQ(std::wstring(views.ViewFile(strUid, 2).GetString()), strView);
        EXPECT_EQ(std::wstring(CAccountFileName::CustomViewFile(strUid, 2).GetString()),
            c.bOwn ? c.strPart + L"_custom_2.json" : L"");
        const std::wstring strLayout = c.bOwn ? L"C:\\prog\\USER\\SCR\\" + c.strPart + L"_layout.json" : L"";
        EXPECT_EQ(std::wstring(layouts.LayoutFile(strUid).GetString()), strLayout);
    }
}
