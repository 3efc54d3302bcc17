#pragma once
#include "GridTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CDuiListCtrl.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

// What the list tests share: a dialog of 420 x 320 holding one list at (10, 10) of 400 x 300
// with a scroll bar 8 wide, in the dialog test package that the grid kit writes (a check box
// strip of 16 x 16 frames, a strip of three 16 x 16 icons, single icons).
namespace ListTestKit
{
const int kLeft = 10;
const int kTop = 10;
const int kWidth = 400;
const int kHeight = 300;
const int kScrollWidth = 8;

// The dialog's XML: the list's own attributes first, then strAttributes, then the rows.
inline std::wstring ListXml(const std::wstring& strAttributes, const std::wstring& strRows)
{
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           L"<dlg width=\"420\" height=\"320\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
           L"<listctrl name=\"list\" pos=\"10,10,410,310\" scroll-width=\"8\" font=\"\" fontwidth=\"12\""
           L" font-title=\"f.title\" crtext=\"A3AEB2\" crtitle=\"D8DEE4\" crhover=\"F2C94C\" crpush=\"FFFFFF\""
           L" crsep=\"2C343D\" crrowhover=\"40,12,139,207\" crrowcurrent=\"90,12,139,207\" bk-transparent=\"0\""
           L" img-count=\"3\" image=\"dlgtest_pkg\\strip3.png\" img-check=\"skin:IDB_CHECK\" "
        + strAttributes + L">" + strRows + L"</listctrl></body></dlg>";
}

// n plain rows "r0".. with a check box each.
inline std::wstring PlainRows(int nRows)
{
    std::wstring strRows;
    for (int r = 0; r < nRows; ++r) {
        const std::wstring strIndex = std::to_wstring(r);
        strRows += L"<row id=\"r" + strIndex + L"\" title=\"訊息 " + strIndex + L"\" check=\"0\" time=\"09:" + strIndex
            + L"\"/>";
    }
    return strRows;
}

inline CDuiListCtrl* FindList(CDlgBase* pDialog)
{
    return dynamic_cast<CDuiListCtrl*>(pDialog->GetControl(CString(L"list")));
}

// A shown dialog with one list whose notifications are recorded; closed after each test.
class ListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GridTestKit::StartFramework(); }
    static void TearDownTestSuite() { GridTestKit::StopFramework(); }

    void TearDown() override { Close(); }

    void Open(const std::wstring& strAttributes, const std::wstring& strRows)
    {
        Close();
        m_pDialog = GridTestKit::OpenDialog(ListXml(strAttributes, strRows).c_str());
        ASSERT_NE(m_pDialog, nullptr);
        m_pList = FindList(m_pDialog);
        ASSERT_NE(m_pList, nullptr) << "\"listctrl\" makes a list";
        m_pList->RegisterHandler(&m_recorder);
        WaitPainted();
    }

    void Close()
    {
        if (m_pDialog)
            GridTestKit::DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
        m_pList = nullptr;
        m_recorder.Clear();
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    void WaitPainted()
    {
        HWND hWnd = Dialog();
        DialogTestKit::PumpUntil([hWnd] { return !::GetUpdateRect(hWnd, nullptr, FALSE); }, 2000);
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiListCtrl* m_pList { nullptr };
    GridTestKit::NotifyRecorder m_recorder;
};
}
