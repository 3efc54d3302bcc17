/*
 * Sets up the program folder and a fixture skin beside the test program, starts the dialog
 * framework on that skin, and runs dialogs modally while a Script drives them. ResetProgramFolder
 * and ResetServiceState clear files and globals left by earlier runs. StartFramework copies the
 * skin templates and writes the image strips. Once started, a Script is reached from a thread
 * timer through g_pScript, so one script runs at a time. Each tick records any new message box and
 * acts on the current step once its condition holds.
 */
#include "StartupTestKit.h"
#include "ServiceTestSupport.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestInput.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "platform/CW2A.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <algorithm>

namespace StartupTestKit
{
namespace {

// The running script. The timer callback carries no object pointer, so OnTick finds the script
// here. Start sets it, and the destructor clears it only if it still points at that script.
Script* g_pScript = nullptr;

std::wstring SourceFolder()
{
    return TestFiles::FromHostPath(ZELO_TEST_SOURCE_DIR) + L"\\";
}

// A strip of nFrames square frames, each a shade of the colour.
void WriteStrip(const std::wstring& strName, int nFrame, int nFrames, Gdiplus::ARGB argb)
{
    // ASSERT_TRUE in a void helper returns only from this helper, so a failed write is recorded
    // but StartFramework goes on.
    ASSERT_TRUE(TestImages::WriteShadedStripPng(ProgramFolder() + L"startup_skin\\" + strName, nFrame, nFrame, nFrames,
        argb, 24));
}

// ptClient is taken by value, so only the local copy is converted to screen coordinates.
CPoint ScreenPoint(CDlgBase* pDialog, CPoint ptClient)
{
    ::ClientToScreen(pDialog->GetSafeHwnd(), &ptClient);
    return ptClient;
}

} // namespace

std::wstring ProgramFolder()
{
    return TestFiles::ProgramFolder();
}

void ResetProgramFolder(const std::string& strPrefix)
{
    const std::wstring strFolder = ProgramFolder();
    // Each run starts without the USER, SYS and DAT trees an earlier run left behind.
    for (const wchar_t* pszFolder : { L"USER", L"SYS", L"DAT" })
        TestFiles::RemoveTree(strFolder + pszFolder);
    for (const wchar_t* pszFile : { L"zelo-notes.txt", L"Kestrava.exe", L"Kestrava.exe.old", L"escaped.txt" })
        ::DeleteFileW((strFolder + pszFile).c_str());
    ::DeleteFileW((strFolder + L"..\\escaped.txt").c_str());
    ::DeleteFileW((strFolder + L"..\\..\\escaped.txt").c_str());
    // The service's certificates: only the stand-in's test CA is trusted here.
    ::CopyFileW((strFolder + L"..\\curl-ca-bundle.crt").c_str(), (strFolder + L"curl-ca-bundle.crt").c_str(), FALSE);
    ::CreateDirectoryW((strFolder + L"SYS").c_str(), nullptr);
    ::CreateDirectoryW((strFolder + L"SYS\\SET").c_str(), nullptr);
    ::WritePrivateProfileStringW(L"SYS", L"QRN", StandIn::Base(strPrefix), (strFolder + L"SYS\\SET\\QRN.ini").c_str());
    // Runs last, after the folder and QRN.ini are in place.
    InitClientGlobals();
}

void ResetServiceState()
{
    // Each global is replaced with a default-constructed value, dropping what an earlier test
    // stored.
    QRN::g_qrnInfo = QRN::_QRN();
    QRN::g_patchFileList = QRN::PatchFileList();
    QRN::g_treeList = QRN::AATreeList();
}

DuiSystem* StartFramework()
{
    // The earlier framework is released before the skin folder it was built on is deleted and
    // rebuilt.
    DuiSystem::Release();
    const std::wstring strSkin = ProgramFolder() + L"startup_skin\\";
    TestFiles::RemoveTree(ProgramFolder() + L"startup_skin");
    ::CreateDirectoryW(strSkin.c_str(), nullptr);
    ::CreateDirectoryW((strSkin + L"xml").c_str(), nullptr);
    const std::wstring strSource = SourceFolder() + L"skin\\";
    ::CopyFileW((strSource + L"resource.xml").c_str(), (strSkin + L"xml\\resource.xml").c_str(), FALSE);
    for (const wchar_t* pszFile : { L"dlg_patch.xml", L"dlg_license.xml", L"dlg_login.xml", L"dlg_msgbox.xml" })
        ::CopyFileW((strSource + pszFile).c_str(), (strSkin + pszFile).c_str(), FALSE);
    // The same id 102 is passed to the DuiSystem constructor below, so it is registered first.
    CDialogTemplate::Register(102, CDialogTemplate());
    DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"startup_skin\\xml\\resource.xml", 1116, 102, CString());
    WriteStrip(L"button4.png", 24, 4, 0xFF3C8DD8);
    WriteStrip(L"edit4.png", 24, 4, 0xFFFFFFFF);
    WriteStrip(L"check6.png", 16, 6, 0xFFE0E8F0);
    WriteStrip(L"showpwd4.png", 20, 4, 0xFF0C8BCF);
    WriteStrip(L"hidepwd4.png", 20, 4, 0xFFA3AEB2);
    WriteStrip(L"icon_error.png", 32, 1, 0xFFD83C3C);
    WriteStrip(L"icon_question.png", 32, 1, 0xFF3C8DD8);
    WriteStrip(L"icon_check.png", 32, 1, 0xFF3CD86A);
    return pSystem;
}

void StopFramework()
{
    DuiSystem::Release();
}

int RunDialog(LPCWSTR lpszTemplate, CDuiHandler* pHandler, const std::function<void(CDlgBase*, CDuiHandler*)>& fnEnded)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(lpszTemplate, nullptr, CString(), TRUE, 0, TRUE);
    if (!pDialog) {
        // The handler is owned here until registration, so it is deleted when no dialog exists to
        // take it.
        delete pHandler;
        return -1;
    }
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    const int nResult = static_cast<int>(pDialog->DoModal());
    // Runs before the removals below, so both the dialog and the handler still exist.
    if (fnEnded)
        fnEnded(pDialog, pHandler);
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
    return nResult;
}

CDlgBase* FindMessageBox()
{
    CDlgBase* pBox = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_msgbox");
    // A dialog that is found but whose window is destroyed or hidden counts as no box.
    return (pBox && ::IsWindow(pBox->GetSafeHwnd()) && ::IsWindowVisible(pBox->GetSafeHwnd())) ? pBox : nullptr;
}

CString MessageBoxText(CDlgBase* pBox)
{
    // dynamic_cast yields null for a missing or non-font control, and the text is then empty.
    auto* pText = pBox ? dynamic_cast<CControlBaseFont*>(pBox->GetControl(L"msgbox.text")) : nullptr;
    return pText ? pText->GetTitle() : CString();
}

CControlBase* MessageBoxButton(CDlgBase* pBox, LPCWSTR lpszButton)
{
    // The groups msgbox.type.0 to msgbox.type.9 are tried in order. The first visible group
    // holding the named button wins, and hidden groups are skipped even if they hold it.
    for (int nGroup = 0; pBox && nGroup < 10; ++nGroup) {
        CString strGroup;
        strGroup.Format(L"msgbox.type.%d", nGroup);
        CControlBase* pGroup = pBox->GetControl(strGroup);
        if (pGroup && pGroup->IsControlVisible()) {
            if (CControlBase* pButton = pGroup->GetControl(CString(lpszButton)))
                return pButton;
        }
    }
    return nullptr;
}

void PressAt(CDlgBase* pDialog, CPoint ptClient, bool bDown)
{
    TestInput::ButtonAtScreen(ScreenPoint(pDialog, ptClient), bDown);
}

void ClickControl(CDlgBase* pDialog, CControlBase* pControl)
{
    TestInput::ClickAtScreen(ScreenPoint(pDialog, pControl->GetRect().CenterPoint()));
}

void WheelAt(CDlgBase* pDialog, CControlBase* pControl, int nDelta)
{
    TestInput::WheelAtScreen(ScreenPoint(pDialog, pControl->GetRect().CenterPoint()), nDelta);
}

bool SaveScreenshot(CDlgBase* pDialog, const std::wstring& strName)
{
    if (!pDialog)
        return false;
    return TestImages::SaveScreenArea(pDialog->GetSafeHwnd(), strName + L".png");
}

// Script

Script::Script() = default;

Script::~Script()
{
    if (m_uTimer)
        ::KillTimer(nullptr, m_uTimer);
    if (g_pScript == this)
        g_pScript = nullptr;
}

Script& Script::Then(const std::string& strWhat, std::function<bool()> fnReady, std::function<void()> fnAct, DWORD dwTimeout)
{
    m_steps.push_back(Step { strWhat, std::move(fnReady), std::move(fnAct), dwTimeout });
    return *this;
}

Script& Script::AnswerBox(const std::wstring& strText, LPCWSTR lpszButton)
{
    // The lambdas outlive this call, so they capture their own copies.
    const CString strWanted(strText.c_str());
    const CString strButton(lpszButton);
    return Then("answer " + std::string(CW2A(lpszButton).m_psz) + " to a box",
        [strWanted] {
            CDlgBase* pBox = FindMessageBox();
            return pBox && MessageBoxText(pBox).Find(strWanted) >= 0;
        },
        [strButton] {
            CDlgBase* pBox = FindMessageBox();
            // If no button is found, the step still counts as done, because Tick advances after
            // fnAct either way.
            if (CControlBase* pButton = MessageBoxButton(pBox, strButton))
                ClickControl(pBox, pButton);
        });
}

void Script::Start()
{
    g_pScript = this;
    m_dwStepStart = ::GetTickCount();
    // A thread timer with no window fires OnTick every 50 ms while this thread pumps messages, for
    // example inside DoModal.
    m_uTimer = ::SetTimer(nullptr, 0, 50, &Script::OnTick);
}

void CALLBACK Script::OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_pScript)
        g_pScript->Tick();
}

void Script::Tick()
{
    // fnAct may start a nested modal loop whose timer messages would call Tick again. This guard
    // makes that inner call return at once.
    if (m_bInTick)
        return;
    m_bInTick = true;
    // A box is known by its window: a new box is a new window.
    CDlgBase* pBox = FindMessageBox();
    const HWND hBox = pBox ? pBox->GetSafeHwnd() : nullptr;
    // A box that stays up over many ticks is recorded once. A later box with a new window adds a
    // second entry.
    if (hBox && hBox != m_hLastBox) {
        m_boxes.push_back(MessageBoxText(pBox));
        m_hLastBox = hBox;
    }
    if (m_nNext < m_steps.size()) {
        Step& step = m_steps[m_nNext];
        if (step.fnReady()) {
            step.fnAct();
            ++m_nNext;
            // Each step's timeout counts from when the previous step acted.
            m_dwStepStart = ::GetTickCount();
        } else if (::GetTickCount() - m_dwStepStart > step.dwTimeout) {
            m_strFailure = "step never came: " + step.strWhat;
            // Moving past the last step ends the script, so Finished becomes true and Failure
            // names the step.
            m_nNext = m_steps.size();
            // End every open dialog so that the test goes on and reports.
            for (int i = 0; CDlgBase* pDialog = DuiSystem::Instance()->GetDuiDialog(i); ++i)
                pDialog->PostMessage(WM_USER + 5, 99, 0);
        }
    }
    m_bInTick = false;
}
}
