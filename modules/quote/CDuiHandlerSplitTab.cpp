#include "modules/quote/CDuiHandlerSplitTab.h"
#include "modules/quote/CSplitPanes.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/skin/DuiXmlBuilder.h"
#include <algorithm>

const wchar_t CDuiHandlerSplitTab::kClassName[] = L"class CDuiHandlerSplitTab";

namespace {

const wchar_t kNewTabTitle[] = L"新分頁";
// Where the split puts the add button: 3 pixels after the first tab, 2 down, 19 square.
const int kAddButtonGap = 3;
const int kAddButtonTop = 2;
const int kAddButtonSize = 19;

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
    PlaceAddButton(TabPanel());
}

int CDuiHandlerSplitTab::AddPlaceholder()
{
    CDuiTabCtrl* pTabs = Tabs();
    if (!pTabs)
        return -1;
    const int nItem = AppendPlaceholder(pTabs);
    if (nItem >= 0)
        pTabs->SetSelectItem(nItem);
    PlaceAddButton(TabPanel());
    return nItem;
}

void CDuiHandlerSplitTab::PlaceAddButton(CControlBase* pTabPanel)
{
    CDuiTabCtrl* pTabs = CSplitPanes::TabsIn(pTabPanel);
    CControlBase* pButton = pTabPanel ? pTabPanel->GetControl(CString(CSplitPanes::kAddButtonName)) : nullptr;
    if (!pTabs || !pButton)
        return;
    int nRight = 0;
    for (int i = 0; i < pTabs->GetItemCount(); ++i) {
        const TabItemInfo* pItem = pTabs->GetItem(i);
        if (pItem->bVisible)
            nRight = std::max(nRight, static_cast<int>(pItem->rc.right - pTabPanel->GetRect().left));
    }
    // The tabs' places are in screen pixels, while "pos" is written unscaled and scaled when
    // it is applied: the edge goes back to unscaled units, so that it is scaled only once.
    int nDpiX = 96;
    int nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    if (nDpiX > 0)
        nRight = ::MulDiv(nRight, 96, nDpiX);
    const int nLeft = nRight + kAddButtonGap;
    CString strPos;
    strPos.Format(L"%d,%d,%d,%d", nLeft, kAddButtonTop, nLeft + kAddButtonSize, kAddButtonTop + kAddButtonSize);
    pButton->SetAttribute(L"pos", strPos, FALSE);
    pTabPanel->UpdateControl(TRUE);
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
        PlaceAddButton(TabPanel());
        return 1;
    }
    return 0;
}

LPCTSTR CDuiHandlerSplitTab::GetClassName()
{
    return kClassName;
}

// The panel this handler serves, and its tab control (never one of another pane).
CControlBase* CDuiHandlerSplitTab::TabPanel()
{
    CDuiObject* pObject = GetDuiObject();
    return (pObject && pObject->IsClass(L"control")) ? static_cast<CControlBase*>(pObject) : nullptr;
}

CDuiTabCtrl* CDuiHandlerSplitTab::Tabs()
{
    return CSplitPanes::TabsIn(TabPanel());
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
