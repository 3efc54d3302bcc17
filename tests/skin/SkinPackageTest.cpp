// The staged skin packages, loaded as the program loads them: their index, every template
// built under the display (with a screenshot at 100% and 150%), the control names the
// dialog handlers look up, and every picture, font and string a template names.
#include "DialogTestKit.h"
#include "SkinTestKit.h"
#include "TestFiles.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IDuiLoadCallback.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CW2A.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace DialogTestKit;
using namespace SkinTestKit;

namespace {

// Records the "api" entries the package hands to the application.
class ApiRecorder : public IDuiLoadCallback
{
public:
    // Keeps one entry per name, so a name reported twice keeps its last file and counts once; the
    // size check against the expected list then shows the collapse.
    void OnLoadValue(CString strName, CString strFile) override { m_entries[strName] = strFile; }
    std::map<CString, CString> m_entries;
};

// One staged package and what the tests expect of it. Fields left out of an initializer are empty
// vectors: kPatch has no apis and no parts.
struct PackageCase
{
    // File name under "skin_pkg\SYS\SET\", where the suite copies the staged packages.
    const wchar_t* pszPackage;
    // Dialog templates that are built as windows. Each one needs an entry in kLookedUp, because
    // BuildEveryTemplate reads that map with at(), which throws for a missing key.
    std::vector<const wchar_t*> templates;
    // Name and file pairs the package must report through OnLoadValue, and no others, since the
    // index test compares the count as well as each value.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> apis;
    std::vector<const wchar_t*> images;     // image names code asks for, not only templates
    std::vector<const wchar_t*> parts;      // templates that are no dialogs: menus, layouts, pages
};

const PackageCase kPatch { L"Patch.ui", { L"dlg_patch", L"dlg_msgbox" }, {},
    { L"IDB_TRAY_ICON", L"IDB_ICON_ERROR", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN", L"IDB_ICON_INFO",
        L"IDB_ICON_CHECK" } };
const PackageCase kZelo { L"Zelo.ui",
    { L"dlg_msgbox", L"dlg_license", L"dlg_login", L"dlg_notifymsg", L"dlg_main", L"dlg_main_single_line",
        L"dlg_main_lite", L"dlg_billborad", L"dlg_quotesdetail", L"dlg_fo_quotesdetail", L"dlg_news",
        L"dlg_CloseWindow" },
    { { L"zeloquote", L"ZeloQuote.dll" }, { L"harbex", L"Harbex.dll" }, { L"ntdll", L"ntdll.dll" } },
    { L"IDB_TRAY_ICON", L"IDB_ICON_ERROR", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN", L"IDB_ICON_INFO",
        L"IDB_ICON_CHECK", L"IDB_LOGIN_SHOW_PWD", L"IDB_LOGIN_HIDE_PWD", L"IDB_BT_OPENORDER", L"IDB_BT_CLOSEORDER",
        L"IDB_PC_NAVI_ICON_STYLE01", L"IDB_PC_NAVI_ICON_STYLE02", L"IDB_PC_NAVI_ICON_STYLE03",
        L"IDB_PC_NAVI_ICON_STYLE04", L"IDB_PC_NAVI_ICON_STYLE05", L"IDB_PC_NAVI_ICON_STYLE06",
        L"IDB_PC_NAVI_ICON_STYLE07", L"IDB_PC_NAVI_ICON_STYLE08", L"IDB_PC_NAVI_ICON_STYLE09",
        L"IDB_PC_NAVI_ICON_STYLE10", L"IDB_SPLIT_CUSTOM", L"IDB_TAB_EDIT", L"IDB_TAB_ADD", L"IDB_TAB_ICON_CLOSE" },
    { L"menu_main", L"menu_split", L"layout_split_01", L"layout_split_02", L"layout_split_03", L"layout_split_04",
        L"layout_split_05", L"layout_split_06", L"layout_split_07", L"layout_split_08", L"layout_split_09",
        L"layout_split_10", L"view_stkgroup_vertical_lite_mode", L"view_quote_list", L"view_tick_chart",
        L"view_best_five", L"view_tick_detail", L"view_tech_chart", L"view_index_chart", L"view_stock_news" } };

// The controls each dialog's handler (or the framework's message box) looks up, with the
// kind of control it treats them as.
struct NamedControl
{
    // Tried with GetControl first, then with GetBaseControl.
    const wchar_t* pszName;
    // Class name handed to IsClass on the control that was found.
    const wchar_t* pszClass;
};
// Keyed by template name. An empty list, as for the notify dialog, means the template only has to
// build and be photographed.
const std::map<std::wstring, std::vector<NamedControl>> kLookedUp = {
    { L"dlg_patch", { { L"PatchNote.Line1", L"text" }, { L"PatchNote.Line2", L"text" }, { L"PatchNote.Line3", L"text" },
        { L"PatchNote.Line4", L"text" }, { L"PatchNote.Line5", L"text" }, { L"PatchNote.Line6", L"text" },
        { L"PatchNote.Line7", L"text" }, { L"Patch.btn.close", L"button" } } },
    { L"dlg_billborad", { { L"PatchNote.Line1", L"text" }, { L"PatchNote.Line2", L"text" },
        { L"PatchNote.Line3", L"text" }, { L"PatchNote.Line4", L"text" }, { L"PatchNote.Line5", L"text" },
        { L"PatchNote.Line6", L"text" }, { L"PatchNote.Line7", L"text" } } },
    { L"dlg_msgbox", { { L"msgbox.text", L"text" }, { L"msgbox.title", L"text" }, { L"msgbox.icon", L"img" },
        { L"msgbox.type.0", L"div" }, { L"msgbox.type.1", L"div" }, { L"msgbox.type.2", L"div" },
        { L"msgbox.type.3", L"div" }, { L"msgbox.type.4", L"div" }, { L"msgbox.type.5", L"div" },
        { L"msgbox.type.6", L"div" }, { L"msgbox.type.7", L"div" }, { L"msgbox.type.8", L"div" },
        { L"msgbox.type.9", L"div" } } },
    { L"dlg_license", { { L"license.note", L"text" }, { L"license.ok", L"button" }, { L"license.exit", L"button" } } },
    { L"dlg_login", { { L"Login.ID.EdiUsername", L"edit" }, { L"Login.ID.EdiPwds", L"edit" },
        { L"Login.chkRemAcc", L"chkbtn" }, { L"Login.chkRemPwds", L"chkbtn" }, { L"Login.btn.Login", L"button" },
        { L"Login.btn.close", L"button" }, { L"Login.btn.PwdsSeeSwitch", L"textbtn" },
        { L"Login.rect.PwdsSee", L"rect" } } },
    { L"dlg_main", { { L"layout_full", L"div" }, { L"toolbar.split", L"div" }, { L"toolbar.split.01", L"button" },
        { L"toolbar.split.02", L"button" }, { L"toolbar.split.03", L"button" }, { L"toolbar.split.04", L"button" },
        { L"toolbar.split.05", L"button" }, { L"toolbar.split.06", L"button" }, { L"toolbar.split.07", L"button" },
        { L"toolbar.split.08", L"button" }, { L"toolbar.split.09", L"button" }, { L"toolbar.split.10", L"button" },
        { L"toolbar.split.reset", L"button" }, { L"toolbar.split.save", L"button" },
        { L"toolbar.split.custom", L"button" }, { L"button.menu", L"button" }, { L"order_bar", L"div" },
        { L"order.main.close", L"button" }, { L"statusbar_btn_order", L"button" },
        { L"statusbar_btn_active", L"button" } } },
    { L"dlg_main_single_line", { { L"layout_full", L"div" }, { L"dlg.split.btn", L"button" },
        { L"button.menu", L"button" }, { L"order_bar", L"div" }, { L"order.main.close", L"button" },
        { L"statusbar_btn_order", L"button" }, { L"statusbar_btn_active", L"button" } } },
    { L"dlg_main_lite", { { L"layout_lite", L"div" }, { L"button.menu", L"button" } } },
    { L"dlg_quotesdetail", { { L"view_adstkref_stkID", L"controlfont" } } },
    { L"dlg_fo_quotesdetail", { { L"view_adstkref_stkID", L"controlfont" } } },
    { L"dlg_news", { { L"view_newsbody", L"myview" } } },
    { L"dlg_CloseWindow", { { L"button.ok", L"button" }, { L"button.cancel", L"button" } } },
    { L"dlg_notifymsg", {} },
};

// What the screenshots show in the controls the handlers fill at run time.
const std::map<std::wstring, std::vector<std::vector<const wchar_t*>>> kSampleValues = {
    { L"dlg_patch", {
        { L"PatchNote.Line1", L"title", L"2026/01/05 08:30:01 開始更新" },
        { L"PatchNote.Line2", L"title", L"2026/01/05 08:30:01 檔案更新伺服器 連線中....." },
        { L"PatchNote.Line3", L"title", L"2026/01/05 08:30:02 檔案更新伺服器 連線成功" },
        { L"PatchNote.Line4", L"title", L"2026/01/05 08:30:03 更新 ZeloQuote.dll" },
        { L"PatchNote.Line5", L"title", L"2026/01/05 08:30:03 更新 TSE.dat" } } },
    { L"dlg_billborad", {
        { L"PatchNote.Line1", L"title", L"2026/01/05 08:31:10 連線報價主機" },
        { L"PatchNote.Line2", L"title", L"2026/01/05 08:31:11 下載商品資料" } } },
    { L"dlg_msgbox", {
        { L"msgbox.text", L"title", L"確認是否要離開程式" }, { L"msgbox.type.0", L"show", L"0" },
        { L"msgbox.type.4", L"show", L"1" }, { L"msgbox.icon", L"image", L"skin:IDB_ICON_QUESTION" } } },
    { L"dlg_login", {
        { L"Login.ID.EdiUsername", L"title", L"A123456789" }, { L"Login.ID.EdiPwds", L"title", L"secret" },
        { L"Login.chkRemAcc", L"check", L"true" } } },
    { L"dlg_notifymsg", { { L"notify.text", L"title", L"委託已送出" } } },
    { L"dlg_quotesdetail", { { L"view_adstkref_stkID", L"title", L"2330 台積電" } } },
    { L"dlg_fo_quotesdetail", { { L"view_adstkref_stkID", L"title", L"TXFA6 台指期01" } } },
};

// Looks among the dialog's controls first and falls back to its base controls, so a name found in
// either set passes.
CControlBase* FindNamed(CDlgBase* pDialog, const wchar_t* pszName)
{
    CControlBase* pControl = pDialog->GetControl(CString(pszName));
    return pControl ? pControl : pDialog->GetBaseControl(CString(pszName));
}

class SkinPackageTest : public SkinTest
{
protected:
    // LoadPackage releases any framework already loaded, so each call leaves only this package's
    // system in place.
    DuiSystem* Load(const PackageCase& package, IDuiLoadCallback* pCallback = nullptr)
    {
        return LoadPackage(package.pszPackage, pCallback);
    }

    // Builds the template with the sample values its screenshot shows.
    static CDlgBase* BuildWithSamples(const wchar_t* pszTemplate)
    {
        // Templates with no entry in kSampleValues are built with an empty value list, so nothing
        // is set before their window is made.
        const auto it = kSampleValues.find(pszTemplate);
        return Build(pszTemplate, it != kSampleValues.end() ? it->second : std::vector<std::vector<const wchar_t*>>());
    }

    // strSuffix keeps the file names of different runs apart: "dlg_login" with "_150" is saved as
    // "skin_dlg_login_150.png".
    void BuildEveryTemplate(const PackageCase& package, const std::wstring& strSuffix)
    {
        for (const wchar_t* pszTemplate : package.templates) {
            // Ties every failure below to the template being built.
            SCOPED_TRACE(CW2A(pszTemplate).m_psz);
            CDlgBase* pDialog = BuildWithSamples(pszTemplate);
            // A failed ASSERT here returns from this helper only and skips the package's remaining
            // templates; the calling test goes on with its next package.
            ASSERT_NE(pDialog, nullptr);
            for (const NamedControl& named : kLookedUp.at(pszTemplate)) {
                CControlBase* pControl = FindNamed(pDialog, named.pszName);
                EXPECT_NE(pControl, nullptr) << CW2A(named.pszName).m_psz << " is missing";
                if (pControl) {
                    // Checks the kind of control as well as its presence, since the handler treats
                    // the control as that class.
                    EXPECT_TRUE(pControl->IsClass(named.pszClass))
                        << CW2A(named.pszName).m_psz << " is not a " << CW2A(named.pszClass).m_psz;
                }
            }
            // The picture is taken after the sample values were set and the window was made.
            Screenshot(pDialog, std::wstring(L"skin_") + pszTemplate + strSuffix + L".png");
            // Each dialog is removed before the next one is built, so only one template's window
            // is open at a time.
            DuiSystem::Instance()->RemoveDuiDialog(pDialog);
        }
    }
};

} // namespace

TEST_F(SkinPackageTest, IndexesGiveTheModulesConfigurationStringsAndTemplatesTheProgramReads)
{
    // Each pass loads its package afresh; the second Load releases the system of the first
    // package.
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        ApiRecorder recorder;
        // The recorder receives the "api" entries while the package index is read.
        DuiSystem* pSystem = Load(*pPackage, &recorder);
        // A failure here ends the whole test, since every later lookup depends on the archive
        // being open.
        ASSERT_TRUE(pSystem->IsArchiveOpen()) << "the package did not open as an archive";
        EXPECT_EQ(pSystem->GetConfig(L"appMutex"), CString(L"JXQ")) << "the single-instance key";
        EXPECT_FALSE(pSystem->GetConfig(L"logfile").IsEmpty());
        // _wtoi yields 0 for an empty or non-numeric value, so those fail here just as a zero or
        // negative level does.
        EXPECT_GT(_wtoi(pSystem->GetConfig(L"loglevel")), 0);
        // The configuration value and the string of the same name must agree.
        EXPECT_EQ(pSystem->GetConfig(L"APP_NAME"), pSystem->GetString(L"APP_NAME"));
        // Find returning 0 means the string starts with the expected text, not merely contains it.
        EXPECT_EQ(pSystem->GetString(L"APP_NAME").Find(L"Kestrava"), 0);
        EXPECT_FALSE(pSystem->GetString(L"APP_VER").IsEmpty());
        // Sizes are compared first because operator[] below would add an empty entry for a missing
        // name; only this check catches entries the expectation does not list.
        EXPECT_EQ(recorder.m_entries.size(), pPackage->apis.size());
        for (const auto& api : pPackage->apis)
            EXPECT_EQ(recorder.m_entries[api.first], CString(api.second)) << CW2A(api.first).m_psz;
        // Each dialog template must be listed in the index under its own name.
        for (const wchar_t* pszTemplate : pPackage->templates)
            EXPECT_FALSE(pSystem->GetXmlFile(pszTemplate).IsEmpty()) << CW2A(pszTemplate).m_psz;
        // Each image name must be listed and its file must load. A name that is not listed gives
        // an empty file and fails here.
        for (const wchar_t* pszImage : pPackage->images) {
            Gdiplus::Image* pImage = nullptr;
            const CString strFile = pSystem->GetSkin(pszImage);
            EXPECT_FALSE(strFile.IsEmpty()) << CW2A(pszImage).m_psz << " is not listed";
            // Files whose name holds ".ico" after its first character go through the icon loader.
            // The icon is destroyed and other images are deleted, so nothing outlives the check.
            if (strFile.Find(L".ico") > 0) {
                HICON hIcon = nullptr;
                EXPECT_TRUE(pSystem->LoadIconFile(strFile, hIcon)) << CW2A(pszImage).m_psz;
                if (hIcon)
                    ::DestroyIcon(hIcon);
            } else {
                EXPECT_TRUE(pSystem->LoadImageFile(strFile, FALSE, pImage)) << CW2A(pszImage).m_psz;
                delete pImage;
            }
        }
    }
    // The crash helper's template is listed under the name its handler opens.
    Load(kZelo);
    // The index must map this name to exactly this relative path.
    EXPECT_EQ(DuiSystem::Instance()->GetXmlFile(L"win_crash_feedback"), CString(L"xml\\win_crash_feedback.xml"));
}

TEST_F(SkinPackageTest, EveryPictureFontAndStringATemplateNamesResolves)
{
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        DuiSystem* pSystem = Load(*pPackage);
        // Parts (menus, layouts, pages) are checked too, though they are never built as dialogs.
        std::vector<const wchar_t*> all = pPackage->templates;
        all.insert(all.end(), pPackage->parts.begin(), pPackage->parts.end());
        for (const wchar_t* pszTemplate : all) {
            DuiXmlDoc doc;
            // A template that cannot be read ends the whole test, not only this package's pass.
            ASSERT_TRUE(pSystem->LoadXmlFile(doc, pszTemplate)) << CW2A(pszTemplate).m_psz;
            // The root is the first of dlg, div and menu that the document has; the loop keeps the
            // first one found.
            DuiXmlRef root = doc.child(L"dlg");
            for (const wchar_t* pszRoot : { L"div", L"menu" })
                root = root ? root : doc.child(pszRoot);
            ASSERT_FALSE(root.empty()) << CW2A(pszTemplate).m_psz << " has no dlg, div or menu root";
            // An explicit stack walks every element. The depth-first order does not matter,
            // because each attribute is checked on its own and only the count is kept.
            std::vector<DuiXmlRef> pending { root };
            int nChecked = 0;
            while (!pending.empty()) {
                const DuiXmlRef element = pending.back();
                pending.pop_back();
                for (DuiXmlRef child = element.first_child(); child; child = child.next_sibling())
                    pending.push_back(child);
                for (DuiXmlRef attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                    const CString strName = attribute.name();
                    const CString strValue = attribute.value();
                    // Built for every attribute so that any failure names the template, element,
                    // attribute and value.
                    const std::string strWhere = std::string(CW2A(pszTemplate).m_psz) + " " +
                        CW2A(element.value()).m_psz + " " + CW2A(strName).m_psz + "=" + CW2A(strValue).m_psz;
                    // A value starting with "skin:", or an attribute named skin, skin1 or skin2,
                    // must resolve through GetSkin to an image that loads.
                    if (strValue.Left(5) == L"skin:" || strName == L"skin" || strName == L"skin1" || strName == L"skin2") {
                        Gdiplus::Image* pImage = nullptr;
                        EXPECT_TRUE(pSystem->LoadImageFile(pSystem->GetSkin(strValue), FALSE, pImage)) << strWhere;
                        delete pImage;
                        ++nChecked;
                    }
                    // Panels load page templates by name, buttons open menus by name.
                    const bool bPage = strName == L"xml" && wcscmp(element.name(), L"div") == 0;
                    // For a page the whole value is the template name. For a menu action the five
                    // characters "menu:" are cut off, so "menu:menu_main" looks up "menu_main".
                    if (bPage || (strName == L"action" && strValue.Left(5) == L"menu:")) {
                        EXPECT_FALSE(pSystem->GetXmlFile(bPage ? strValue : strValue.Mid(5)).IsEmpty()) << strWhere;
                        ++nChecked;
                    }
                    // A font attribute must name a font the package defines.
                    if (strName == L"font") {
                        EXPECT_NE(pSystem->GetFont(strValue), nullptr) << strWhere;
                        ++nChecked;
                    }
                    // Every bracketed name in a value is a string key. In "[APP_NAME] x", '[' is
                    // at 0 and ']' is at 9, so Mid(1, 8) gives "APP_NAME". Empty brackets, and a
                    // '[' with no later ']', are skipped.
                    for (int nOpen = strValue.Find(L'['); nOpen >= 0; nOpen = strValue.Find(L'[', nOpen + 1)) {
                        const int nClose = strValue.Find(L']', nOpen);
                        if (nClose > nOpen + 1) {
                            EXPECT_FALSE(pSystem->GetString(strValue.Mid(nOpen + 1, nClose - nOpen - 1)).IsEmpty())
                                << strWhere;
                            ++nChecked;
                        }
                    }
                }
            }
            // Only dialogs must name something to resolve; a div or menu part may name nothing.
            if (wcscmp(root.name(), L"dlg") == 0) {
                EXPECT_GT(nChecked, 0) << CW2A(pszTemplate).m_psz << " names nothing to resolve";
            }
        }
    }
}

TEST_F(SkinPackageTest, EveryTemplateBuildsWithTheControlsItsHandlerLooksUpAndIsPhotographed)
{
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        // Build works on the instance that this call leaves in place.
        Load(*pPackage);
        BuildEveryTemplate(*pPackage, std::wstring());
    }
}

TEST_F(SkinPackageTest, TemplatesHoldTheirStartingStates)
{
    Load(kZelo);
    // The license template is built with no values set, so any state checked below comes from the
    // template itself.
    CDlgBase* pLicense = Build(L"dlg_license");
    ASSERT_NE(pLicense, nullptr);
    CControlBase* pAccept = pLicense->GetControl(CString(L"license.ok"));
    ASSERT_NE(pAccept, nullptr);
    EXPECT_TRUE(pAccept->GetDisable()) << "only the handler enables the accept button";
    DuiSystem::Instance()->RemoveDuiDialog(pLicense);

    // The message box shows group 0 alone until its caller picks another.
    CDlgBase* pBox = DuiSystem::CreateDuiDialog(L"dlg_msgbox", nullptr, CString(), TRUE, kTemplateId, TRUE);
    ASSERT_NE(pBox, nullptr);
    ASSERT_TRUE(pBox->Create(kTemplateId, nullptr));
    // All ten groups must exist, and only group 0 is visible on a freshly built box.
    for (int n = 0; n < 10; ++n) {
        CString strName;
        strName.Format(L"msgbox.type.%d", n);
        CControlBase* pGroup = pBox->GetControl(strName);
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->GetVisible(), n == 0 ? TRUE : FALSE) << n;
    }
    DuiSystem::Instance()->RemoveDuiDialog(pBox);
}

// The framework scales positions, sizes and fonts by the display's DPI. A variant overlay
// of the program folder forces 144 DPI (150%) and reads the shared index again, so that
// the fonts are sized as a 150% display would size them.
TEST_F(SkinPackageTest, TemplatesAreReadableAtOneHundredAndFiftyPercent)
{
    // The scratch folder "xml_T150" is the overlay that the "T150" variant below reads.
    const std::wstring strOverlay = TestFiles::MakeScratchFolder(L"xml_T150");
    // The overlay index sets the DPI configuration and pulls in the shared "xml\res_common.xml".
    TestFiles::WriteFile(strOverlay + L"resource.xml",
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                    "  <res type=\"cfg\" name=\"dpiAware\" value=\"2\" dpix=\"144\" dpiy=\"144\"/>\n"
                    "  <res type=\"res\" file=\"xml\\res_common.xml\"/>\n</root>\n"));
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        // The variant constructor is used here, so the framework reads the overlay written above.
        LoadPackage(pPackage->pszPackage, nullptr, L"T150");
        int nDpiX = 0, nDpiY = 0;
        // Confirms that the overlay took effect before anything is photographed at that scale.
        DuiGetDpi(nDpiX, nDpiY);
        ASSERT_EQ(nDpiX, 144);
        // These pictures carry "_150", which keeps them apart from the 100% pictures taken by the
        // other test.
        BuildEveryTemplate(*pPackage, L"_150");
    }
    // Releases the framework and puts the DPI back to 96, so the tests that follow do not run at
    // 150%.
    DuiSystem::Release();
    DuiInitDpi(96, 96);
}

// A button face is a nine-grid stretched to the button; at no size may the background
// show through between its pieces.
TEST_F(SkinPackageTest, StretchedButtonFacesShowNoSeamAtAnySize)
{
    DuiSystem* pSystem = Load(kZelo);
    Gdiplus::Image* pImage = nullptr;
    // LoadImageFile hands over a new image, which the unique_ptr below deletes when the test ends.
    ASSERT_TRUE(pSystem->LoadImageFile(pSystem->GetSkin(L"IDB_BT_PRIMARY"), FALSE, pImage));
    std::unique_ptr<Gdiplus::Image> image(pImage);
    // The image is treated as four frames side by side, and the first one is drawn; an image 200
    // pixels wide gives frames 50 pixels wide.
    const int nFrame = static_cast<int>(image->GetWidth()) / 4;
    const int nFrameHeight = static_cast<int>(image->GetHeight());
    const COLORREF crAccent = RGB(0x0C, 0x8B, 0xCF);
    // Wide, tall and small sizes such as 41 x 17, so the face is stretched at several ratios.
    const SIZE sizes[] = { { 88, 32 }, { 96, 32 }, { 340, 44 }, { 132, 48 }, { 144, 48 }, { 510, 66 }, { 41, 17 } };
    for (const SIZE& size : sizes) {
        // A white background makes any gap between the pieces show white, which is far from the
        // accent.
        Canvas canvas(size.cx, size.cy, RGB(255, 255, 255));
        {
            // The graphics object lives in its own block, so it is released before the canvas
            // pixels are read.
            Gdiplus::Graphics graphics(canvas.GetDC());
            DrawImageFrame(graphics, image.get(), CRect(0, 0, size.cx, size.cy), 0, 0, nFrame, nFrameHeight, 4);
        }
        int nWrong = 0;
        std::string strFirst;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                // The 4 x 4 square at each corner is skipped; every other pixel must be within 16
                // of the accent.
                const bool bCorner = (x < 4 || x >= size.cx - 4) && (y < 4 || y >= size.cy - 4);
                if (bCorner || Near(canvas.Pixel(x, y), crAccent, 16))
                    continue;
                // Only the first wrong pixel is described; later ones are only counted.
                if (nWrong++ == 0)
                    strFirst = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Describe(canvas.Pixel(x, y));
            }
        }
        EXPECT_EQ(nWrong, 0) << size.cx << " x " << size.cy << ": first at " << strFirst;
    }
}
