#pragma once
#include "framework/runtime/CDuiHandler.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

class CDlgBase;
class CDuiGridCtrl;

// What the grid tests share: the dialog test package with the pictures a grid uses (a check
// box strip, a sort mark strip, separators, icons) and a font table, dialogs made from XML
// text, and a handler that records the grid's notifications.
namespace GridTestKit
{
// Every event that reached the handler.
class NotifyRecorder : public CDuiHandler
{
public:
    struct Notification
    {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Notification& other) const
        {
            return uMsg == other.uMsg && wParam == other.wParam && lParam == other.lParam;
        }
    };
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The notifications of the grid's own codes, in order (mouse reports left out).
    std::vector<Notification> GridCodes() const;
    void Clear() { m_notifications.clear(); }

    std::vector<Notification> m_notifications;
};

void StartFramework();
void StopFramework();
// A shown dialog from the XML text, in front, painted.
CDlgBase* OpenDialog(const wchar_t* pszXml);
void DestroyDialog(CDlgBase* pDialog);
CDuiGridCtrl* FindGrid(CDlgBase* pDialog, const wchar_t* pszName);
// The package file name of a picture the kit wrote.
CString PackageFile(const wchar_t* pszName);
// Shell calls that "link:" actions made (the shell is replaced while the framework runs).
int ShellCalls();
CString LastShellFile();
// Waits until every action task queued so far has come back to this thread.
bool DrainActionTasks();
}
