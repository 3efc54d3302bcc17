#pragma once
// The handler of the split toolbar "toolbar.split": loads one of the ten arrangements into
// the full layout panel, remembers the selected split button per account
// ("<uid>_toolbar_split.json" in USER\SCR), resets the splitters and opens the quote
// module's custom-view dialogs.
#include "framework/runtime/CDuiHandler.h"
#include "platform/CStringT.h"

class CControlBase;

class CToolbarSplit : public CDuiHandler
{
public:
    // construction
    CToolbarSplit();
    ~CToolbarSplit() override;

    // operations
    BOOL LoadSplitPage(CString strButtonName, CString strSplitXml);
    // Saves the name of the toolbar's selected split button; false when none is selected
    // or the file cannot be written.
    static bool SaveSelectedSplit(CControlBase* pToolbar);
    static bool SaveSplitJson(const CStringA& strButtonName);
    static bool LoadSplitJson(CString& strButtonName);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CToolbarSplit"; }
};
