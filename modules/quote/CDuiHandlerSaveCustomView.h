#pragma once
// The handler of "dlg_saveCustomView": the user picks one of the five slots; saving writes
// the main window's layout with what its panes hold into that slot and closes the dialog.
#include "framework/runtime/CDuiHandler.h"

class CDuiHandlerSaveCustomView : public CDuiHandler
{
public:
    // The slot whose radio button is checked; 0 when none is.
    int GetCheckedSlot();

    // CDuiHandler overrides
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerSaveCustomView"; }

private:
    void OnSave();
};
