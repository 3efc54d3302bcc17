#pragma once
#include "DialogTestKit.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

namespace SkinDialogKit {

// Creates a 300 x 200 dialog of the given body XML and waits until its window shows.
inline CDlgBase* Show(const std::wstring& strBody)
{
    const std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\""
                                L" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
        + strBody + L"</body></dlg>";
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, CString(), FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    const HWND hWnd = pDialog->GetSafeHwnd();
    EXPECT_TRUE(DialogTestKit::PumpUntil([hWnd] { return ::IsWindowVisible(hWnd) != FALSE; }, 5000))
        << "the dialog never showed";
    return pDialog;
}

} // namespace SkinDialogKit
