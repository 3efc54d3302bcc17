#pragma once
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/CDuiHandler.h"
#include "platform/AfxMsgMap.h"
#include "DialogTestKit.h"
#include <memory>
#include <string>
#include <vector>

// What the popup tests share: a control that records what reaches it, a popup whose memory
// cannot be touched once it is deleted, an owner dialog that records the popups' close
// messages, and popup XML files written into the test package.
namespace PopupTestKit
{
// The close message that owners give the popups they open.
const UINT kCloseMessage = WM_USER + 77;

struct KeyRecord
{
    UINT nChar;
    UINT nThird;   // modifiers for a control, the key message's flags for a popup hook
};

struct MessageRecord
{
    UINT uID;
    UINT uMsg;
    WPARAM wParam;
};

// Element "probe": reports a click (code 2) on release inside, takes every key and wheel
// turn it is offered when it is told to, and counts animation ticks.
class ProbeControl : public CControlBase
{
public:
    ProbeControl(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlTimer() override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bTakeKeys { TRUE };
    std::vector<KeyRecord> m_keys;
    std::vector<std::pair<UINT, UINT>> m_scrolls;   // direction flag, line count
    std::vector<MessageRecord> m_messages;
    int m_nTicks { 0 };
};

// Element "probearea": a control of class "area".
class ProbeArea : public CControlBase
{
public:
    ProbeArea(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL IsClass(LPCTSTR lpszName) override;
};

// A popup that records its destruction and its key hook. Its memory is never given back:
// on deletion it becomes inaccessible, so that any later use of a stale pointer to it
// faults at once instead of reading what happens to lie there.
class TestPopup : public CDlgPopup
{
public:
    ~TestPopup() override;
    static void* operator new(size_t nSize);
    static void operator delete(void* pObject);
    BOOL OnPopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void DrawWindowEx(CDC& dc, CRect rcClient) override;

    std::vector<KeyRecord> m_hookKeys;
    // A copy of the picture that the last paint composed for the layered window, taken
    // before the controls were drawn on it.
    std::unique_ptr<DialogTestKit::Canvas> m_pBackground;
};

// The popups deleted so far (their addresses only; the memory is inaccessible).
std::vector<const void*>& DeletedPopups();
bool WasDeleted(const void* pPopup);

// The application's dialog class here: records the close messages of its popups.
class OwnerDialog : public CDlgBase
{
public:
    OwnerDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    struct CloseRecord
    {
        WPARAM wParam;
        LPARAM lParam;
        int nPopupWindows;   // popup windows of this thread still there when it arrived
    };
    std::vector<CloseRecord> m_closes;

protected:
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A handler that records what reaches it.
class RecordingHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    struct Record
    {
        UINT uID;
        CString strName;
        UINT uMsg;
    };
    std::vector<Record> m_records;
};

// Starts the framework on the test package with the probe factories and the owner dialog
// class; StopFramework is DialogTestKit's.
void StartFramework();
void StopFramework();
// A modeless owner dialog of 400 x 300 with a probe named "opener" at (20, 20, 120, 60) and
// a probe with id 4242 named "peer"; the dialog is shown and in front.
OwnerDialog* CreateOwnerDialog();
void DestroyOwnerDialog(OwnerDialog* pDialog);
// Writes a popup XML file into the package; returns the name to load it by.
CString WritePopupXml(const std::wstring& strName, const std::string& strXml);
// Creates a popup from XML text written under the given name.
TestPopup* LoadPopup(const std::wstring& strName, const std::string& strXml);
ProbeControl* ProbeOf(CDlgPopup* pPopup, LPCTSTR lpszName);
ProbeControl* ProbeOf(CDlgBase* pDialog, LPCTSTR lpszName);
// A pixel of the screen as it shows now.
COLORREF ScreenPixel(int x, int y);
// Number of popup windows (of the popup window class) this thread has.
int CountPopupWindows();
}
