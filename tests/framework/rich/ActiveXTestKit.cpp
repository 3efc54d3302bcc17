/*
 * Helpers for the ActiveX tests: starting and stopping OLE around the dialog test kit, building a
 * dialog from element XML, finding its controls and reading the test control's counters.
 * StartFramework must precede OpenDialog. OleInitialize runs before the kit starts and
 * OleUninitialize after it stops, so the order is mirrored. The fixture clears the counters in
 * SetUp. TearDown closes the dialog first and only then reads the counters, because each must have
 * returned to zero once the host is gone.
 */
#include "ActiveXTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"

namespace ActiveXTestKit
{

// Keeps only the message and its two parameters, in arrival order, and always answers 0.
LONG EventRecorder::OnDuiMessage(UINT /*uID*/, CString /*strName*/, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_events.push_back({ uMsg, wParam, lParam });
    return 0;
}

void StartFramework()
{
    // The hosted controls need OLE, not just COM, for in-place activation.
    ::OleInitialize(nullptr);
    DialogTestKit::StartFramework();
}

void StopFramework()
{
    DialogTestKit::StopFramework();
    ::OleUninitialize();
}

CDlgBase* OpenDialog(const std::wstring& strElements)
{
    // The caller's elements go inside a fixed 400 x 240 body.
    const std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                L"<dlg width=\"400\" height=\"240\" crbk=\"15191E\" wnd-drag=\"0\"><body>" +
        strElements + L"</body></dlg>";
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, L"activex", FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    pDialog->ShowWindow(SW_SHOW);
    DialogTestKit::BringToFront(pDialog->GetSafeHwnd());
    return pDialog;
}

void CloseDialog(CDlgBase*& pDialog)
{
    // Null is a no-op. Because the caller's pointer is cleared, a second close of the same dialog
    // does nothing.
    if (!pDialog)
        return;
    DialogTestKit::RemoveDialog(pDialog);
    pDialog = nullptr;
}

CDuiActiveX* FindActiveX(CDlgBase* pDialog, const wchar_t* pszName)
{
    // Null for a missing dialog, an unknown name or a control that is not an ActiveX host.
    return pDialog ? dynamic_cast<CDuiActiveX*>(pDialog->GetControl(CString(pszName))) : nullptr;
}

std::wstring TestElement(const wchar_t* pszTag, const wchar_t* pszName, const wchar_t* pszPos, const wchar_t* pszClsid,
    const std::wstring& strMore)
{
    // Every element loads kModule. Extra attributes go in verbatim before the closing "/>".
    return std::wstring(L"<") + pszTag + L" name=\"" + pszName + L"\" pos=\"" + pszPos + L"\" modulename=\"" + kModule +
        L"\" clsid=\"" + pszClsid + L"\" " + strMore + L"/>";
}

AxTestStats Stats()
{
    AxTestStats stats {};
    AxTestGetStats(&stats);
    return stats;
}

POINT Middle(const RECT& rc)
{
    return { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
}

std::wstring ProgramFolder()
{
    return DuiSystem::GetExePath().GetString();
}

void ActiveXFixture::SetUp()
{
    AxTestReset();
}

void ActiveXFixture::TearDown()
{
    // Closed before the counters are read, so that their references have been given back.
    CloseDialog(m_pDialog);
    const AxTestStats stats = Stats();
    EXPECT_EQ(stats.nLiveControls, 0) << "controls left alive";
    EXPECT_EQ(stats.nFactoryRefs, 0) << "class factory references kept";
    EXPECT_EQ(stats.nSiteRefs, 0) << "host objects still held by the control";
    EXPECT_EQ(stats.nAdvised, 0) << "event sinks left advised";
}

void ActiveXFixture::Open(const std::wstring& strElements)
{
    m_pDialog = OpenDialog(strElements);
    ASSERT_NE(m_pDialog, nullptr);
}

HWND ActiveXFixture::Dialog() const
{
    return m_pDialog->GetSafeHwnd();
}
}
