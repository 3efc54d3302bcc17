#pragma once
#include "framework/runtime/CDuiHandler.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <richedit.h>
#include <string>
#include <vector>

class CDlgBase;
class CDuiRichEdit;

// What the rich edit tests share: the dialog test package with a four-state field frame and
// side images, the framework started on it (with the "api" entries of the text-services
// libraries the test names), dialogs made from XML text, and a handler that records the
// notifications of the fields and can read a field's text when one arrives.
namespace RichEditTestKit
{
class NotifyRecorder : public CDuiHandler
{
public:
    struct Notification
    {
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The codes 6 of the named control, as (wParam, lParam) pairs.
    std::vector<std::pair<WPARAM, LPARAM>> PartCodes(const CString& strName) const;

    std::vector<Notification> m_notifications;
    // When set, each notification of code 6 reads this field's text into m_strRead.
    CDuiRichEdit* m_pReadField { nullptr };
    CString m_strRead;
};

// The "api" entries naming the text-services libraries; the framework's defaults when empty.
void StartFramework(const std::string& strApiEntries = std::string());
void StopFramework();
// A shown dialog in front, painted, from the body's XML (the dialog is 420 x 300).
CDlgBase* OpenDialog(const std::wstring& strBody);
void DestroyDialog(CDlgBase* pDialog);
CDuiRichEdit* FindField(CDlgBase* pDialog, const wchar_t* pszName);
// A package file name ("dlgtest_pkg\\<name>") and its full path.
std::wstring PackageFile(const std::wstring& strName);
std::wstring PackagePath(const std::wstring& strName);
// Pumps until the dialog has no part waiting to be painted.
void WaitPainted(CDlgBase* pDialog);
// The field's selection as the text services hold it.
CHARRANGE Selection(CDuiRichEdit* pField);
// Clicks in the field's text area at the given offset from its top left, after a pause
// long enough to be a click of its own; the field then has the focus.
void ClickText(CDlgBase* pDialog, CDuiRichEdit* pField, int nX = 4, int nY = -1);
// The text on the clipboard, or empty.
std::wstring ClipboardText();
}
