#pragma once
// The handler of a pane split into tabs: it drives the pane's function tabs. A view dropped
// on the pane becomes a page (the framework asks through the one-string operation), the add
// button adds a new-tab placeholder, a tab's close button closes that tab. A placeholder
// that is selected when a view is dropped turns into that view's page.
#include "framework/runtime/CDuiHandler.h"

class CControlBase;
class CDuiTabCtrl;

class CDuiHandlerSplitTab : public CDuiHandler
{
public:
    // The class name the framework recognises a split-tab handler by.
    static const wchar_t kClassName[];

    // construction
    CDuiHandlerSplitTab() = default;

    // operations
    // Adds a page of the template: into the selected placeholder, else as a new tab.
    void AddPage(const CString& strXmlName);
    // Appends a new-tab placeholder and selects it; its index, or -1.
    int AddPlaceholder();
    // The add button of a pane's tab panel stands just after the last tab, where the next
    // tab will go (with one tab, where the split put it).
    static void PlaceAddButton(CControlBase* pTabPanel);

    // CDuiHandler overrides
    void Reserved4(CString strXmlName) override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override;

private:
    CControlBase* TabPanel();
    CDuiTabCtrl* Tabs();
    int AppendPlaceholder(CDuiTabCtrl* pTabs);
    static bool IsPlaceholder(CDuiTabCtrl* pTabs, int nItem);
};
