/*
 * Sets up what the skin tests share. Once per suite, the staged packages are copied into a scratch
 * copy of the program's folder layout and a dialog template is registered under kTemplateId. Each
 * test then loads one package into a fresh framework that has the application's control factories
 * registered. It builds templates as windows, with values set before each window is made, and
 * saves pictures of them. After each test the framework is released.
 */
#include "SkinTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "app/controls/AppControlFactories.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "platform/CW2A.h"

using namespace DialogTestKit;

namespace SkinTestKit
{

namespace {

const int kScreenMargin = 16;
const COLORREF kDesk = RGB(200, 206, 214);

} // namespace

// The program's folder layout under a scratch folder of the test program: the staged
// packages at "SYS\SET\", named relative to the program folder as the program names them.
std::wstring CopyStagedPackages()
{
    // The folder is named "skin_pkg", the prefix that LoadPackage puts before each package path.
    const std::wstring strRoot = TestFiles::MakeScratchFolder(L"skin_pkg");
    ::CreateDirectoryW((strRoot + L"SYS").c_str(), nullptr);
    ::CreateDirectoryW((strRoot + L"SYS\\SET").c_str(), nullptr);
    for (const wchar_t* pszName : { L"Patch.ui", L"Zelo.ui" }) {
        const std::wstring strFrom = TestFiles::StageFolder() + L"\\SYS\\SET\\" + pszName;
        const std::wstring strTo = strRoot + L"SYS\\SET\\" + pszName;
        // FALSE lets a copy left by an earlier run be overwritten. A failed copy is reported, and
        // the other package is still copied.
        if (!::CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy " << CW2A(strFrom.c_str()).m_psz;
    }
    return strRoot;
}

DuiSystem* LoadPackage(const wchar_t* pszPackage, IDuiLoadCallback* pCallback, const wchar_t* pszVariant)
{
    // One framework at a time: the previous one is released before the new one is made.
    DuiSystem::Release();
    const CString strPackage = CString(L"skin_pkg\\SYS\\SET\\") + pszPackage;
    DuiSystem* pSystem = pszVariant
        ? new DuiSystem(pszVariant, nullptr, pCallback, 1028, strPackage, kAppId, kTemplateId, CString())
        : new DuiSystem(nullptr, pCallback, 1028, strPackage, kAppId, kTemplateId, CString());
    RegisterAppControlFactories(pSystem);
    return pSystem;
}

CDlgBase* Build(const wchar_t* pszTemplate, const std::function<void(CDlgBase*)>& fnBeforeWindow)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(pszTemplate, nullptr, CString(), TRUE, kTemplateId, TRUE);
    if (!pDialog)
        return nullptr;
    // Runs on the dialog object before Create, so values and handlers are in place when the window
    // is made.
    if (fnBeforeWindow)
        fnBeforeWindow(pDialog);
    // A failed Create returns null, just as a failed CreateDuiDialog does.
    if (!pDialog->Create(kTemplateId, nullptr))
        return nullptr;
    Pump(150);
    return pDialog;
}

CDlgBase* Build(const wchar_t* pszTemplate, const std::vector<std::vector<const wchar_t*>>& values)
{
    // Each inner vector must hold the control, attribute and value, in that order.
    return Build(pszTemplate, [&values](CDlgBase* pDialog) {
        for (const auto& value : values)
            pDialog->SetControlValue(value[0], value[1], value[2]);
    });
}

void Screenshot(CDlgBase* pDialog, const std::wstring& strFile)
{
    PaintDialog(pDialog, kDesk, kScreenMargin)->SaveScreenshot(strFile);
}

void ScreenshotWindow(HWND hWnd, const std::wstring& strFile)
{
    EXPECT_TRUE(TestImages::SaveScreenArea(hWnd, strFile, kScreenMargin)) << CW2A(strFile.c_str()).m_psz;
}

void SkinTest::SetUpTestSuite()
{
    ASSERT_FALSE(TestFiles::StageFolder().empty()) << "ZELO_STAGE is not set";
    CopyStagedPackages();
    // Registers an empty dialog template under kTemplateId, the id that every Build passes to
    // Create.
    CDialogTemplate::Register(kTemplateId, CDialogTemplate());
}

void SkinTest::TearDown()
{
    DuiSystem::Release();
}

} // namespace SkinTestKit
