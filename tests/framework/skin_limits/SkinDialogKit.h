#pragma once
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

namespace SkinDialogKit {

// Creates a dialog of the size and body XML and waits until its window shows.
inline CDlgBase* Show(const std::wstring& strBody, int nWidth = 300, int nHeight = 200)
{
    const std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"" + std::to_wstring(nWidth)
        + L"\" height=\"" + std::to_wstring(nHeight) + L"\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>" + strBody
        + L"</body></dlg>";
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, CString(), FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    const HWND hWnd = pDialog->GetSafeHwnd();
    EXPECT_TRUE(DialogTestKit::PumpUntil([hWnd] { return ::IsWindowVisible(hWnd) != FALSE; }, 5000))
        << "the dialog never showed";
    return pDialog;
}

// The dialog shown and painted now, whatever its animations ask for.
inline CDlgBase* ShowPainted(int nWidth, int nHeight, const std::wstring& strBody)
{
    CDlgBase* pDialog = Show(strBody, nWidth, nHeight);
    if (pDialog)
        ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return pDialog;
}

// The controls of the element, numbered from 0 in each "%d" of it.
inline std::wstring Repeat(int nCount, const std::wstring& strElement)
{
    std::wstring strBody;
    for (int i = 0; i < nCount; ++i) {
        std::wstring strOne = strElement;
        for (size_t nAt = strOne.find(L"%d"); nAt != std::wstring::npos; nAt = strOne.find(L"%d", nAt))
            strOne.replace(nAt, 2, std::to_wstring(i));
        strBody += strOne;
    }
    return strBody;
}

// The framework's log of the dialog test package, emptied by each test that reads it.
inline std::wstring LogPath()
{
    return DialogTestKit::PackageFolder() + L"dlg.log";
}

inline bool Logged(const std::string& strText)
{
    return TestFiles::ReadFile(LogPath()).find(strText) != std::string::npos;
}

} // namespace SkinDialogKit
