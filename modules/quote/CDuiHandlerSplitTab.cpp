#include "modules/quote/CDuiHandlerSplitTab.h"
#include "modules/quote/CSplitPanes.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/skin/DuiXmlBuilder.h"

const wchar_t CDuiHandlerSplitTab::kClassName[] = L"class CDuiHandlerSplitTab";

namespace {

const wchar_t kNewTabTitle[] = L"新分頁";

} // namespace

// operations

void CDuiHandlerSplitTab::AddPage(const CString& strXmlName)
{
    CDuiTabCtrl* pTabs = Tabs();
    if (!pTabs || strXmlName.IsEmpty())
        return;
    int nItem = pTabs->GetSelectItem();
    if (!IsPlaceholder(pTabs, nItem)) {
        nItem = AppendPlaceholder(pTabs);
        if (nItem < 0)
            return;
        pTabs->SetSelectItem(nItem);
    }
    // The control's own operation gives the tab its page, its title and its text.
    pTabs->AddNewTab(strXmlName, nItem);
}

int CDuiHandlerSplitTab::AddPlaceholder()
{
    CDuiTabCtrl* pTabs = Tabs();
    if (!pTabs)
        return -1;
    const int nItem = AppendPlaceholder(pTabs);
    if (nItem >= 0)
        pTabs->SetSelectItem(nItem);
    return nItem;
}

// CDuiHandler overrides

void CDuiHandlerSplitTab::Reserved4(CString strXmlName)
{
    AddPage(strXmlName);
}

LONG CDuiHandlerSplitTab::OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/)
{
    if (strName == CSplitPanes::kAddButtonName && uMsg == DuiKit::kNotifyClick) {
        AddPlaceholder();
        return 1;
    }
    if (strName == CSplitPanes::kTabControlName && uMsg == DuiKit::kNotifyPart) {
        if (CDuiTabCtrl* pTabs = Tabs())
            pTabs->DeleteItem(static_cast<int>(wParam));
        return 1;
    }
    return 0;
}

LPCTSTR CDuiHandlerSplitTab::GetClassName()
{
    return kClassName;
}

// The tab control of the panel this handler serves (never one of another pane).
CDuiTabCtrl* CDuiHandlerSplitTab::Tabs()
{
    CDuiObject* pObject = GetDuiObject();
    if (!pObject || !pObject->IsClass(L"control"))
        return nullptr;
    for (CControlBase* pChild : static_cast<CControlBase*>(pObject)->GetControls()) {
        if (pChild->GetName() == CSplitPanes::kTabControlName && pChild->IsClass(L"functabctrl"))
            return dynamic_cast<CDuiTabCtrl*>(pChild);
    }
    return nullptr;
}

// A tab is added by loading one more tab element into the control: the standard tab face
// and frame, titled as a new tab, with no page yet.
int CDuiHandlerSplitTab::AppendPlaceholder(CDuiTabCtrl* pTabs)
{
    const int nBefore = pTabs->GetItemCount();
    DuiXmlBuilder builder;
    DuiXmlBuilder::Element tab = builder.Root(L"functabctrl").Append(L"tab");
    tab.Set(L"image", L"skin:IDB_TAB_EDIT").Set(L"title", kNewTabTitle).Set(L"pos", L"0, 25, -0, -0");
    tab.Append(L"rect").Set(L"pos", L"0,0,-0,-0").Set(L"color", L"5B6164");
    pTabs->Load(builder.GetRoot());
    return pTabs->GetItemCount() > nBefore ? pTabs->GetItemCount() - 1 : -1;
}

// A placeholder's page shows no template: its first panel, when it has one, loaded none.
bool CDuiHandlerSplitTab::IsPlaceholder(CDuiTabCtrl* pTabs, int nItem)
{
    TabItemInfo* pItem = pTabs->GetItem(nItem);
    if (!pItem || !pItem->pControl)
        return false;
    for (CControlBase* pChild : pItem->pControl->GetControls()) {
        if (wcscmp(pChild->GetClassName(), L"div") == 0)
            return static_cast<CDuiPanel*>(pChild)->GetXmlFile().IsEmpty();
    }
    return true;
}
