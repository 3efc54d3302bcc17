#pragma once
// The handler of the list in "dlg_loadCustomView": it shows a button for each custom view
// the account has saved; choosing one loads it into the main window and closes the dialog.
#include "framework/runtime/CDuiHandler.h"

class CDuiHandlerLoadCustomView : public CDuiHandler
{
public:
    // CDuiHandler overrides
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerLoadCustomView"; }

private:
    // The slot of a load button's name; 0 for any other name.
    static int SlotOf(const CString& strName);
    void EndDialog();
};
