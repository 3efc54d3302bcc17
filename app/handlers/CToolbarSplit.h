#pragma once
// The handler of the split toolbar "toolbar.split": loads one of the ten arrangements into
// the full layout panel, remembers the selected split button per account
// ("<uid>_toolbar_split.json" in USER\SCR), resets the splitters and opens the quote
// module's custom-view dialogs.
#include "framework/runtime/CDuiHandler.h"
#include "platform/CStringT.h"

class CControlBase;
class CDuiPanel;

class CToolbarSplit : public CDuiHandler
{
public:
    // construction
    CToolbarSplit();
    ~CToolbarSplit() override;

    // attributes
    // The arrangement of a split button ("toolbar.split.03" -> "layout_split_03"); empty
    // for every other name, which is never loaded, written or taken from a file.
    static CString SplitXmlOf(const CString& strButtonName);
    // "<program>\USER\SCR\<uid>_toolbar_split.json" of the signed-in account.
    static CString SplitStateFile();
    // "<program>\USER\SCR\<uid>_custom_<n>.json", written by the quote module; empty for
    // an account the module keeps no custom views for, or n outside 1-5.
    static CString CustomViewFile(int n);

    // operations
    BOOL LoadSplitPage(CString strButtonName, CString strSplitXml);
    // Saves the name of the toolbar's selected split button; false when none is selected
    // or the file cannot be written.
    static bool SaveSelectedSplit(CControlBase* pToolbar);
    // An empty or unknown name writes nothing and keeps the file there is; the file is
    // replaced whole, never left half written.
    static bool SaveSplitJson(const CStringA& strButtonName);
    // True only for a file holding {"button_name": <a split button's name>}.
    static bool LoadSplitJson(CString& strButtonName);
    // Runs a split command on the panel through a short-lived handler of its own, which
    // is detached from the panel and deleted afterwards whatever the command did; the
    // handler it displaced gets the panel back unless the new content brought its own.
    static LONG RunOnPanel(CDuiPanel* pPanel, UINT uID, const CString& strButtonName);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CToolbarSplit"; }

private:
    CControlBase* GetOwnerControl() const;
    void SelectButton(const CString& strButtonName);
    void ResetLayout();
    void SaveCustomView();
    void LoadCustomView();
    static bool HasCustomView();
};
