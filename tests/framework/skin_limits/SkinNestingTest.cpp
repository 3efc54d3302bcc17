/*
 * Checks that the skin builder stops following controls nested too deep, or XML files that load
 * themselves, at a fixed bound, and that the dialog is still built and shown. Each case writes its
 * skin text or files, shows the dialog, looks up controls by level name and counts bound messages
 * in dlg.log. The log is deleted before each case so that its counts belong to that case alone.
 * The framework starts once per suite, and every dialog is removed and pumped before the next
 * case.
 */
#include "DialogTestKit.h"
#include "SkinDialogKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/controls/CMenuItem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using DialogTestKit::PumpUntil;

namespace {

// A damaged or hostile skin: how deep the builder follows it, and that it still shows.
class SkinNestingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DialogTestKit::StartFramework(); }
    static void TearDownTestSuite() { DialogTestKit::StopFramework(); }

    void SetUp() override { ::DeleteFileW(LogPath().c_str()); }

    static std::wstring LogPath() { return DialogTestKit::PackageFolder() + L"dlg.log"; }

    // Counts occurrences rather than lines, so a line holding the text twice counts twice. The
    // search restarts one character after each hit, so overlapping hits are counted as well.
    static int LogLinesWith(const std::string& strText)
    {
        const std::string strLog = TestFiles::ReadFile(LogPath());
        int nCount = 0;
        for (size_t nAt = strLog.find(strText); nAt != std::string::npos; nAt = strLog.find(strText, nAt + 1))
            ++nCount;
        return nCount;
    }

    // Creates the dialog of the XML text, waits until it is shown and paints it whole.
    static CDlgBase* Show(const std::wstring& strBody)
    {
        CDlgBase* pDialog = SkinDialogKit::Show(strBody);
        // RDW_UPDATENOW paints at once, including every child, so the deep tree is drawn before
        // the test inspects it. A null dialog is returned unchanged, so the caller's ASSERT
        // reports it.
        if (pDialog)
            ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return pDialog;
    }

    static void Close(CDlgBase* pDialog)
    {
        DuiSystem::Instance()->RemoveDuiDialog(pDialog);
        // Lets the window messages caused by the removal run before the next case creates a
        // dialog.
        DialogTestKit::Pump(20);
    }

    // Gives "n1", "n2" and so on, the same names that Nest writes into each level's opening tag.
    static CString LevelName(int nLevel) { return CString((L"n" + std::to_wstring(nLevel)).c_str()); }
};

const char kNestedTooDeep[] = "controls nested deeper than 256 levels";
const char kFilesTooDeep[] = "XML files nested deeper than 32 levels";

struct NestingCase
{
    const char* pszWhat;
    const wchar_t* pszOpen;   // one level; the container element is named by its level
    const wchar_t* pszClose;
    // Number of controls one level adds toward the nesting bound: a panel adds one, a tab control
    // with its page or a splitter with its pane adds two.
    int nControlsPerLevel;
};

const NestingCase kNestingCases[] = {
    { "panels", L"<div name=\"n%d\" pos=\"0,0,-0,-0\">", L"</div>", 1 },
    { "tab pages", L"<tabctrl name=\"n%d\" pos=\"0,0,-0,-0\"><tab name=\"page\" title=\"page\">", L"</tab></tabctrl>", 2 },
    { "splitter panes", L"<layout name=\"n%d\" pos=\"0,0,-0,-0\"><layout-div div-pos=\"%100\">",
        L"</layout-div></layout>", 2 },
};

// Writes every opening tag, outermost (level 1) first, and then all the closing tags. Only the
// first "%d" in pszOpen is replaced. For panels at two levels the result is <div name="n1"
// ...><div name="n2" ...></div></div>.
std::wstring Nest(const NestingCase& nesting, int nLevels)
{
    std::wstring strXml;
    for (int i = 1; i <= nLevels; ++i) {
        std::wstring strOpen = nesting.pszOpen;
        strOpen.replace(strOpen.find(L"%d"), 2, std::to_wstring(i));
        strXml += strOpen;
    }
    for (int i = 0; i < nLevels; ++i)
        strXml += nesting.pszClose;
    return strXml;
}

} // namespace

TEST_F(SkinNestingTest, DialogNestedThousandsDeepIsBuiltToTheBoundAndShown)
{
    for (const NestingCase& nesting : kNestingCases) {
        SCOPED_TRACE(nesting.pszWhat);
        ::DeleteFileW(LogPath().c_str());
        CDlgBase* pDialog = Show(Nest(nesting, 3000));
        ASSERT_NE(pDialog, nullptr);
        // Deepest level that fits within the bound. With a bound of 256, panels reach n256 and tab
        // pages reach n128.
        const int nDeepest = DuiSystem::kMaxControlNesting / nesting.nControlsPerLevel;
        EXPECT_NE(DuiSystem::GetControl(pDialog, LevelName(nDeepest)), nullptr) << "built less deep than the bound";
        EXPECT_EQ(DuiSystem::GetControl(pDialog, LevelName(nDeepest + 1)), nullptr) << "built past the bound";
        // Exactly one message is expected, so the builder reports the first element that is too
        // deep and does not log each of the thousands below it.
        EXPECT_EQ(LogLinesWith(kNestedTooDeep), 1) << "the skipped element, and only it, is logged";
        Close(pDialog);
    }
}

TEST_F(SkinNestingTest, XmlFilesThatLoadThemselvesStopAtTheBound)
{
    struct FileCase {
        const char* pszWhat;
        std::vector<std::pair<std::wstring, std::string>> files;
        const wchar_t* pszBody;
    };
    const FileCase cases[] = {
        { "a panel file whose root loads the same file into the same panel",
            { { L"self_root.xml", "<div xml=\"dlgtest_pkg\\self_root.xml\"/>" } },
            L"<div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\self_root.xml\"/>" },
        { "a panel file that loads itself into a child panel",
            { { L"self_child.xml", "<div><div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\self_child.xml\"/></div>" } },
            L"<div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\self_child.xml\"/>" },
        { "two panel files that load each other",
            { { L"ring_a.xml", "<div><div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\ring_b.xml\"/></div>" },
                { L"ring_b.xml", "<div><div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\ring_a.xml\"/></div>" } },
            L"<div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\ring_a.xml\"/>" },
        { "a tab file whose tab names the same file",
            { { L"self_tabs.xml", "<tabctrl><tab tabxml=\"dlgtest_pkg\\self_tabs.xml\"/></tabctrl>" } },
            L"<tabctrl pos=\"0,0,-0,-0\"><tab tabxml=\"dlgtest_pkg\\self_tabs.xml\"/></tabctrl>" },
        { "a tab page file that holds a tab whose page is the same file",
            { { L"self_page.xml",
                "<div><tabctrl pos=\"0,0,-0,-0\"><tab name=\"p\" div=\"dlgtest_pkg\\self_page.xml\"/></tabctrl></div>" } },
            L"<div pos=\"0,0,-0,-0\" xml=\"dlgtest_pkg\\self_page.xml\"/>" },
    };
    for (const FileCase& file : cases) {
        SCOPED_TRACE(file.pszWhat);
        ::DeleteFileW(LogPath().c_str());
        // Files are rewritten for each case, so content left from an earlier run cannot change the
        // result.
        for (const auto& entry : file.files)
            TestFiles::WriteFile(DialogTestKit::PackageFolder() + entry.first, entry.second);
        CDlgBase* pDialog = Show(file.pszBody);
        ASSERT_NE(pDialog, nullptr);
        // One message per case, even for the two-file ring, where the bound is reached by loading
        // two files in turn.
        EXPECT_EQ(LogLinesWith(kFilesTooDeep), 1);
        // A file is read again once the one that loaded it is done.
        DuiXmlDoc doc;
        // After the build, loading the first file again must succeed. This shows the file depth is
        // counted back down as each load finishes, and no file is left blocked.
        EXPECT_TRUE(DuiSystem::Instance()->LoadXmlFile(doc, (L"dlgtest_pkg\\" + file.files[0].first).c_str()));
        Close(pDialog);
    }
}

TEST_F(SkinNestingTest, SubMenuIsFoundBelowAnyNesting)
{
    // A depth this large checks that the sub-menu is found through 200000 wrapping elements
    // without failing on the depth.
    const int kDepth = 200000;
    std::wstring strXml = L"<menu width=\"120\"><item title=\"top\"/>";
    for (int i = 0; i < kDepth; ++i)
        strXml += L"<g>";
    strXml += L"<menu name=\"deep\"><item title=\"found\"/></menu>";
    for (int i = 0; i < kDepth; ++i)
        strXml += L"</g>";
    strXml += L"</menu>";
    CDuiMenu* pMenu = new CDuiMenu;
    ASSERT_TRUE(pMenu->LoadXmlText(strXml.c_str(), nullptr, 100, 100, CDuiMenu::kMenuMessage, L"deep"));
    const HWND hMenu = pMenu->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hMenu));
    std::vector<CString> titles;
    for (CControlBase* pControl : pMenu->GetControls()) {
        if (pControl->IsClass(L"menuitem"))
            titles.push_back(static_cast<CMenuItem*>(pControl)->GetTitle());
    }
    // Only the named sub-menu's item is expected, so "top" from the outer menu must not be among
    // the shown items.
    EXPECT_EQ(titles, std::vector<CString>{ L"found" });
    ::DestroyWindow(hMenu);   // the menu deletes itself with its window
    DialogTestKit::Pump(20);
}
