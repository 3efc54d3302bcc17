#pragma once
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "DialogTestKit.h"
#include <string>
#include <vector>

// What the panel and scroll-bar tests share: the framework on the dialog test package with
// scroll-bar images, dialogs made from XML text, a handler that records what reaches it,
// and real presses, drags and releases of the left button.
namespace PanelTestKit
{
struct Record
{
    UINT uID;
    CString strName;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every message; optionally only those of one code.
class RecordingHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Record> Of(UINT uMsg) const;
    std::vector<Record> m_records;
};

// Element "probe": fills its rectangle with red (even id) or blue (odd id), counts its
// paints, and reports a click (code 2) on a release inside.
class PaintProbe : public CControlBase
{
public:
    PaintProbe(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    int m_nDraws { 0 };
};

// A plain control parent that records what its children report.
class RecordingParent : public CControlBase
{
public:
    RecordingParent() : CControlBase(nullptr, nullptr) {}
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Record> m_records;
};

// The application's dialog class here: it gives every panel that names a handler a
// recording handler, and remembers the names asked for.
class PanelDialog : public CDlgBase
{
public:
    PanelDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    void CreatePanelHandler(CControlBase* pPanel, CString strName) override;
    std::vector<CString> m_handlerNames;
};

// Starts the framework on the dialog test package (with the "probe" factory) and adds "scrollv.png" (thumb image of a
// vertical bar: 4 x 3 cells of 8 pixels), "scrollh.png" (3 x 4 cells) and the arrow strips
// "arrow_up.png" / "arrow_down.png" (4 frames of 8 x 20); dialogs are PanelDialogs.
void StartFramework();
void StopFramework();
// A modeless dialog from XML text, shown and in front; its handler records.
CDlgBase* CreateDialogFromXml(const wchar_t* lpszXml, RecordingHandler** ppHandler = nullptr);
void DestroyDialog(CDlgBase* pDialog);
// Writes a file into the package; returns the name to load it by ("dlgtest_pkg\\<name>").
CString WritePackageFile(const std::wstring& strName, const std::string& strText);

// Real left-button input at client points of the window.
void Press(HWND hWnd, CPoint ptClient);
void Release(HWND hWnd, CPoint ptClient);
void Drag(HWND hWnd, CPoint ptFrom, CPoint ptTo);
}
