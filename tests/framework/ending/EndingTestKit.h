#pragma once
#include "MessagePump.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include <functional>
#include <string>
#include <vector>

// What the ending and dialog-message tests share: a skin package of their own under the
// program folder, the framework on it, and a handler that keeps a copy of
// everything it is told (texts behind pointers are copied during the call).
namespace EndingTestKit
{
const UINT IDD_DUI = 102;

// The package folder under the program folder, named after the test program: the ending
// and dialog-message programs run side by side and each writes and empties its own.
std::wstring PackageName();
std::string PackageNameA();
// The application id of this test program: its own, so that a hand-over meant for another
// program running beside it (the client's 1116 among them) names another shared block and
// another broadcast id, and this program's never reaches the others.
UINT AppId();
// Writes the package with this "resource.xml" body (the <res> lines) and creates
// DuiSystem on it with the program's own application id.
DuiSystem* StartFramework(const std::string& strResources);
void StopFramework();

// The number of registered dialogs.
int DialogCount();
}

class RecordingHandler : public CDuiHandler
{
public:
    struct Call
    {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        CString strText;        // the text that lParam points to, where there is one
    };

    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    BOOL CanEndDialog() override;
    std::vector<Call> CallsFrom(const CString& strName) const;

    std::vector<Call> m_calls;
    int m_nTicks { 0 };
    int m_nEndAsked { 0 };
    BOOL m_bCanEnd { TRUE };
};
