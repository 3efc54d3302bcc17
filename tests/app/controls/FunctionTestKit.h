#pragma once
#include "framework/runtime/CDuiHandler.h"
#include "framework/windows/CDlgBase.h"
#include "DialogTestKit.h"
#include <string>
#include <vector>

// What the tests of the function controls share: the framework on the dialog test package
// with a resource table that knows a few page templates, the three controls registered as
// the application registers them, a dialog class that hands page panels a handler with a
// state and records each drag it ends, and real mouse input.
namespace FunctionTestKit
{
// A page's handler ("PageState"): its state is one text, written as {"text": ...}.
class PageStateHandler : public CDuiHandler
{
public:
    explicit PageStateHandler(CString strPage);
    ~PageStateHandler() override;
    void LoadState(const rapidjson::Value& state) override;
    void SaveState(rapidjson::Value& state, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) override;
    CString m_strPage;
    std::string m_strText;
};

// What the page handlers went through, in order.
struct PageLog
{
    std::vector<CString> built;             // the page of each handler made
    std::vector<CString> deleted;           // the page of each handler deleted
    std::vector<std::string> loaded;        // each state handed to LoadState, as compact JSON
    void Clear();
};
PageLog& Log();
// The live handler of a page, or null.
PageStateHandler* LiveHandler(const CString& strPage);

// One drag the dialog ended: what the button handed over, and whether a view took it.
struct DragEnd
{
    CString strTemplate;
    CString strDiv;
    CString strType;
    BOOL bActive;
};

class FunctionDialog : public CDlgBase
{
public:
    FunctionDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    void CreatePanelHandler(CControlBase* pPanel, CString strName) override;
    void EndControlDrag() override;
    std::vector<DragEnd> m_drags;
};

// Starts the framework; the page templates below are known to its resource table:
// "view_quote" (title "報價列表"), "view_chart" (title "技術分析"), "view_plain" (no title),
// "view_hostile" (a title holding quotes, "<", "&" and an action string) and
// "view_main_order"; "view_missing" is listed but has no file.
void StartFramework();
void StopFramework();
extern const wchar_t kHostileTitle[];

CDlgBase* CreateDialogFromXml(const wchar_t* lpszXml);
void DestroyDialog(CDlgBase* pDialog);

// Real left-button input at client points of the window.
using DialogTestKit::ClickAt;
using DialogTestKit::Drag;
// Saves the window as it shows on the screen (native child windows included).
bool SaveScreenshot(HWND hWnd, const std::wstring& strName);
}
