// The staged skin packages, loaded as the program loads them: their index, every template
// built under the display (with a screenshot at 100% and 150%), the control names the
// dialog handlers look up, and every picture, font and string a template names.
#include "DialogTestKit.h"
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
#include "platform/CDialogTemplate.h"
#include "platform/CW2A.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace DialogTestKit;

namespace {

const UINT kAppId = 1116;
const UINT kTemplateId = 102;
const int kScreenMargin = 16;
const COLORREF kDesk = RGB(200, 206, 214);

std::wstring StageFolder()
{
    wchar_t szValue[MAX_PATH] {};
    if (::GetEnvironmentVariableW(L"ZELO_STAGE", szValue, MAX_PATH) == 0)
        return std::wstring();
    // The harness passes the Unix path; Wine maps the root as drive Z:.
    std::wstring strPath = std::wstring(L"Z:") + szValue;
    for (wchar_t& ch : strPath) {
        if (ch == L'/')
            ch = L'\\';
    }
    return strPath;
}

// The program's folder layout under a scratch folder of the test program: the staged
// packages at "SYS\SET\", named relative to the program folder as the program names them.
std::wstring CopyStagedPackages()
{
    const std::wstring strRoot = TestFiles::MakeScratchFolder(L"skin_pkg");
    ::CreateDirectoryW((strRoot + L"SYS").c_str(), nullptr);
    ::CreateDirectoryW((strRoot + L"SYS\\SET").c_str(), nullptr);
    for (const wchar_t* pszName : { L"Patch.ui", L"Zelo.ui" }) {
        const std::wstring strFrom = StageFolder() + L"\\SYS\\SET\\" + pszName;
        const std::wstring strTo = strRoot + L"SYS\\SET\\" + pszName;
        if (!::CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy " << CW2A(strFrom.c_str()).m_psz;
    }
    return strRoot;
}

// Records the "api" entries the package hands to the application.
class ApiRecorder : public IDuiLoadCallback
{
public:
    void OnLoadValue(CString strName, CString strFile) override { m_entries[strName] = strFile; }
    std::map<CString, CString> m_entries;
};

struct PackageCase
{
    const wchar_t* pszPackage;
    std::vector<const wchar_t*> templates;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> apis;
    std::vector<const wchar_t*> images;     // image names code asks for, not only templates
};

const PackageCase kPatch { L"Patch.ui", { L"dlg_patch", L"dlg_msgbox" }, {},
    { L"IDB_TRAY_ICON", L"IDB_ICON_ERROR", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN", L"IDB_ICON_INFO",
        L"IDB_ICON_CHECK" } };
const PackageCase kZelo { L"Zelo.ui",
    { L"dlg_msgbox", L"dlg_license", L"dlg_login", L"dlg_notifymsg", L"dlg_main", L"dlg_billborad" },
    { { L"zeloquote", L"ZeloQuote.dll" }, { L"harbex", L"Harbex.dll" }, { L"ntdll", L"ntdll.dll" } },
    { L"IDB_TRAY_ICON", L"IDB_ICON_ERROR", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN", L"IDB_ICON_INFO",
        L"IDB_ICON_CHECK", L"IDB_LOGIN_SHOW_PWD", L"IDB_LOGIN_HIDE_PWD" } };

// The controls each dialog's handler (or the framework's message box) looks up, with the
// kind of control it treats them as.
struct NamedControl
{
    const wchar_t* pszName;
    const wchar_t* pszClass;
};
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
    { L"dlg_main", { { L"layout_full", L"div" } } },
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
};

CControlBase* FindNamed(CDlgBase* pDialog, const wchar_t* pszName)
{
    CControlBase* pControl = pDialog->GetControl(CString(pszName));
    return pControl ? pControl : pDialog->GetBaseControl(CString(pszName));
}

class SkinPackageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_FALSE(StageFolder().empty()) << "ZELO_STAGE is not set";
        CopyStagedPackages();
        CDialogTemplate::Register(kTemplateId, CDialogTemplate());
    }

    void TearDown() override { DuiSystem::Release(); }

    DuiSystem* Load(const PackageCase& package, IDuiLoadCallback* pCallback = nullptr)
    {
        DuiSystem::Release();
        return new DuiSystem(nullptr, pCallback, 1028, CString(L"skin_pkg\\SYS\\SET\\") + package.pszPackage, kAppId,
            kTemplateId, CString());
    }

    // Builds the template as its window, fills the sample values first; null on failure.
    static CDlgBase* Build(const wchar_t* pszTemplate)
    {
        CDlgBase* pDialog = DuiSystem::CreateDuiDialog(pszTemplate, nullptr, CString(), TRUE, kTemplateId, TRUE);
        if (!pDialog)
            return nullptr;
        const auto it = kSampleValues.find(pszTemplate);
        if (it != kSampleValues.end()) {
            for (const auto& value : it->second)
                pDialog->SetControlValue(value[0], value[1], value[2]);
        }
        if (!pDialog->Create(kTemplateId, nullptr))
            return nullptr;
        Pump(150);
        return pDialog;
    }

    // The dialog painted over a plain desk with a margin, so that its edge shows.
    static void Screenshot(CDlgBase* pDialog, const std::wstring& strFile)
    {
        CRect rcClient;
        pDialog->GetClientRect(&rcClient);
        Canvas canvas(rcClient.Width() + 2 * kScreenMargin, rcClient.Height() + 2 * kScreenMargin, kDesk);
        POINT ptOld {};
        ::SetViewportOrgEx(canvas.GetDC(), kScreenMargin, kScreenMargin, &ptOld);
        pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
        ::SetViewportOrgEx(canvas.GetDC(), ptOld.x, ptOld.y, nullptr);
        const std::wstring strFolder = TestFiles::ProgramFolder() + L"screens";
        ::CreateDirectoryW(strFolder.c_str(), nullptr);
        EXPECT_TRUE(SaveBitmapPng(canvas.GetBitmap(), strFolder + L"\\" + strFile)) << CW2A(strFile.c_str()).m_psz;
    }

    void BuildEveryTemplate(const PackageCase& package, const std::wstring& strSuffix)
    {
        for (const wchar_t* pszTemplate : package.templates) {
            SCOPED_TRACE(CW2A(pszTemplate).m_psz);
            CDlgBase* pDialog = Build(pszTemplate);
            ASSERT_NE(pDialog, nullptr);
            for (const NamedControl& named : kLookedUp.at(pszTemplate)) {
                CControlBase* pControl = FindNamed(pDialog, named.pszName);
                EXPECT_NE(pControl, nullptr) << CW2A(named.pszName).m_psz << " is missing";
                if (pControl) {
                    EXPECT_TRUE(pControl->IsClass(named.pszClass))
                        << CW2A(named.pszName).m_psz << " is not a " << CW2A(named.pszClass).m_psz;
                }
            }
            Screenshot(pDialog, std::wstring(L"skin_") + pszTemplate + strSuffix + L".png");
            DuiSystem::Instance()->RemoveDuiDialog(pDialog);
        }
    }
};

} // namespace

TEST_F(SkinPackageTest, IndexesGiveTheModulesConfigurationStringsAndTemplatesTheProgramReads)
{
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        ApiRecorder recorder;
        DuiSystem* pSystem = Load(*pPackage, &recorder);
        ASSERT_TRUE(pSystem->IsArchiveOpen()) << "the package did not open as an archive";
        EXPECT_EQ(pSystem->GetConfig(L"appMutex"), CString(L"JXQ")) << "the single-instance key";
        EXPECT_FALSE(pSystem->GetConfig(L"logfile").IsEmpty());
        EXPECT_GT(_wtoi(pSystem->GetConfig(L"loglevel")), 0);
        EXPECT_EQ(pSystem->GetConfig(L"APP_NAME"), pSystem->GetString(L"APP_NAME"));
        EXPECT_EQ(pSystem->GetString(L"APP_NAME").Find(L"Kestrava"), 0);
        EXPECT_FALSE(pSystem->GetString(L"APP_VER").IsEmpty());
        EXPECT_EQ(recorder.m_entries.size(), pPackage->apis.size());
        for (const auto& api : pPackage->apis)
            EXPECT_EQ(recorder.m_entries[api.first], CString(api.second)) << CW2A(api.first).m_psz;
        for (const wchar_t* pszTemplate : pPackage->templates)
            EXPECT_FALSE(pSystem->GetXmlFile(pszTemplate).IsEmpty()) << CW2A(pszTemplate).m_psz;
        for (const wchar_t* pszImage : pPackage->images) {
            Gdiplus::Image* pImage = nullptr;
            const CString strFile = pSystem->GetSkin(pszImage);
            EXPECT_FALSE(strFile.IsEmpty()) << CW2A(pszImage).m_psz << " is not listed";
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
    EXPECT_EQ(DuiSystem::Instance()->GetXmlFile(L"win_crash_feedback"), CString(L"xml\\win_crash_feedback.xml"));
}

TEST_F(SkinPackageTest, EveryPictureFontAndStringATemplateNamesResolves)
{
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        DuiSystem* pSystem = Load(*pPackage);
        for (const wchar_t* pszTemplate : pPackage->templates) {
            DuiXmlDoc doc;
            ASSERT_TRUE(pSystem->LoadXmlFile(doc, pszTemplate)) << CW2A(pszTemplate).m_psz;
            std::vector<DuiXmlRef> pending { doc.child(L"dlg") };
            ASSERT_FALSE(pending.front().empty()) << CW2A(pszTemplate).m_psz << " has no dlg root";
            int nChecked = 0;
            while (!pending.empty()) {
                const DuiXmlRef element = pending.back();
                pending.pop_back();
                for (DuiXmlRef child = element.first_child(); child; child = child.next_sibling())
                    pending.push_back(child);
                for (DuiXmlRef attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                    const CString strName = attribute.name();
                    const CString strValue = attribute.value();
                    const std::string strWhere = std::string(CW2A(pszTemplate).m_psz) + " " +
                        CW2A(element.value()).m_psz + " " + CW2A(strName).m_psz + "=" + CW2A(strValue).m_psz;
                    if (strValue.Left(5) == L"skin:" || strName == L"skin" || strName == L"skin1" || strName == L"skin2") {
                        Gdiplus::Image* pImage = nullptr;
                        EXPECT_TRUE(pSystem->LoadImageFile(pSystem->GetSkin(strValue), FALSE, pImage)) << strWhere;
                        delete pImage;
                        ++nChecked;
                    }
                    if (strName == L"font") {
                        EXPECT_NE(pSystem->GetFont(strValue), nullptr) << strWhere;
                        ++nChecked;
                    }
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
            EXPECT_GT(nChecked, 0) << CW2A(pszTemplate).m_psz << " names nothing to resolve";
        }
    }
}

TEST_F(SkinPackageTest, EveryTemplateBuildsWithTheControlsItsHandlerLooksUpAndIsPhotographed)
{
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        Load(*pPackage);
        BuildEveryTemplate(*pPackage, std::wstring());
    }
}

TEST_F(SkinPackageTest, TemplatesHoldTheirStartingStates)
{
    Load(kZelo);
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
    const std::wstring strOverlay = TestFiles::MakeScratchFolder(L"xml_T150");
    TestFiles::WriteFile(strOverlay + L"resource.xml",
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                    "  <res type=\"cfg\" name=\"dpiAware\" value=\"2\" dpix=\"144\" dpiy=\"144\"/>\n"
                    "  <res type=\"res\" file=\"xml\\res_common.xml\"/>\n</root>\n"));
    for (const PackageCase* pPackage : { &kPatch, &kZelo }) {
        SCOPED_TRACE(CW2A(pPackage->pszPackage).m_psz);
        DuiSystem::Release();
        new DuiSystem(L"T150", nullptr, nullptr, 1028, CString(L"skin_pkg\\SYS\\SET\\") + pPackage->pszPackage,
            kAppId, kTemplateId, CString());
        int nDpiX = 0, nDpiY = 0;
        DuiGetDpi(nDpiX, nDpiY);
        ASSERT_EQ(nDpiX, 144);
        BuildEveryTemplate(*pPackage, L"_150");
    }
    DuiSystem::Release();
    DuiInitDpi(96, 96);
}

// A button face is a nine-grid stretched to the button; at no size may the background
// show through between its pieces.
TEST_F(SkinPackageTest, StretchedButtonFacesShowNoSeamAtAnySize)
{
    DuiSystem* pSystem = Load(kZelo);
    Gdiplus::Image* pImage = nullptr;
    ASSERT_TRUE(pSystem->LoadImageFile(pSystem->GetSkin(L"IDB_BT_PRIMARY"), FALSE, pImage));
    std::unique_ptr<Gdiplus::Image> image(pImage);
    const int nFrame = static_cast<int>(image->GetWidth()) / 4;
    const int nFrameHeight = static_cast<int>(image->GetHeight());
    const COLORREF crAccent = RGB(0x0C, 0x8B, 0xCF);
    const SIZE sizes[] = { { 88, 32 }, { 96, 32 }, { 340, 44 }, { 132, 48 }, { 144, 48 }, { 510, 66 }, { 41, 17 } };
    for (const SIZE& size : sizes) {
        Canvas canvas(size.cx, size.cy, RGB(255, 255, 255));
        {
            Gdiplus::Graphics graphics(canvas.GetDC());
            DrawImageFrame(graphics, image.get(), CRect(0, 0, size.cx, size.cy), 0, 0, nFrame, nFrameHeight, 4);
        }
        int nWrong = 0;
        std::string strFirst;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                const bool bCorner = (x < 4 || x >= size.cx - 4) && (y < 4 || y >= size.cy - 4);
                if (bCorner || Near(canvas.Pixel(x, y), crAccent, 16))
                    continue;
                if (nWrong++ == 0)
                    strFirst = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Describe(canvas.Pixel(x, y));
            }
        }
        EXPECT_EQ(nWrong, 0) << size.cx << " x " << size.cy << ": first at " << strFirst;
    }
}
