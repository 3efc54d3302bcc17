#pragma once
#include "platform/Win32.h"
#include "TestControlApi.h"
#include "framework/runtime/CDuiHandler.h"
#include "platform/CStringT.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class CDlgBase;
class CDuiActiveX;

// What the ActiveX tests share: the framework on the dialog test package, dialogs made from
// XML text that host the tests' own control, and the control's record of its host.
namespace ActiveXTestKit
{
const wchar_t kModule[] = L"KestravaAxTest.dll";
const wchar_t kWindowlessClsid[] = L"{4B7A1E20-5C3D-4E8F-9A11-3C5D7E9F0A01}";
const wchar_t kWindowedClsid[] = L"{4B7A1E20-5C3D-4E8F-9A11-3C5D7E9F0A02}";

// Every event a control reported to its handler.
class EventRecorder : public CDuiHandler
{
public:
    struct Event
    {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Event> m_events;
};

void StartFramework();
void StopFramework();
// A shown dialog, in front and painted, of the given elements in a 400 x 240 body.
CDlgBase* OpenDialog(const std::wstring& strElements);
void CloseDialog(CDlgBase*& pDialog);
CDuiActiveX* FindActiveX(CDlgBase* pDialog, const wchar_t* pszName);
// An element hosting the test control from its DLL.
std::wstring TestElement(const wchar_t* pszTag, const wchar_t* pszName, const wchar_t* pszPos, const wchar_t* pszClsid,
    const std::wstring& strMore = std::wstring());
AxTestStats Stats();
// The client point of the dialog at the middle of a rectangle.
POINT Middle(const RECT& rc);
// The program's folder, with a trailing backslash.
std::wstring ProgramFolder();

// Each test starts with the control's record cleared and ends with the dialog closed and
// every reference the control handed out given back.
class ActiveXFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }
    void SetUp() override;
    void TearDown() override;
    void Open(const std::wstring& strElements);
    HWND Dialog() const;

    CDlgBase* m_pDialog { nullptr };
};
}
