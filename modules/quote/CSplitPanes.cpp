/*
 * Saves and restores what the panes of a split layout hold. Panes finds the split panels
 * depth-first, and TabsOf goes from a pane to its first "div" child and then to the tab control
 * named kTabControlName. Save writes one array element per pane: an object with "tabs" and
 * "selected", or null for a pane without function tabs. Load pairs the elements with the panes by
 * position. A pane that has no tabs yet is split on a stored page, its tab state is loaded, and
 * then the stored selection is mapped onto the tabs that were built.
 */
#include "modules/quote/CSplitPanes.h"
#include "modules/common/IFunctionTabState.h"
#include "modules/quote/CDuiHandlerSplitTab.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/runtime/BoundedJson.h"
#include "framework/objects/CControlBase.h"
#include "platform/CA2W.h"
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <algorithm>

const wchar_t CSplitPanes::kTabControlName[] = L"split.tab.controls";
const wchar_t CSplitPanes::kAddButtonName[] = L"split.tab.add.btn";

namespace {

// Recursion stops at a split panel, so a pane's own content is never searched, and the panes come
// out in document order.
void CollectPanes(CControlBase* pControl, std::vector<CControlBase*>& panes)
{
    if (pControl->IsSplitToTabs()) {
        panes.push_back(pControl);
        return;
    }
    for (CControlBase* pChild : pControl->GetControls())
        CollectPanes(pChild, panes);
}

// The page names of the tab elements, in order; an element without a string page has none.
std::vector<std::string> PageNames(const rapidjson::Value& tabs)
{
    std::vector<std::string> names;
    for (const rapidjson::Value& tab : tabs.GetArray()) {
        // An element that is not an object, or has no string "xml" member, gives an empty name, so
        // the names keep the same indices as the stored elements.
        const auto it = tab.IsObject() ? tab.FindMember("xml") : tab.MemberEnd();
        const bool bPage = tab.IsObject() && it != tab.MemberEnd() && it->value.IsString();
        names.push_back(bPage ? std::string(it->value.GetString(), it->value.GetStringLength()) : std::string());
    }
    return names;
}

} // namespace

std::vector<CControlBase*> CSplitPanes::Panes(CControlBase* pPanel)
{
    std::vector<CControlBase*> panes;
    if (pPanel)
        CollectPanes(pPanel, panes);
    return panes;
}

CControlBase* CSplitPanes::FirstPanel(CControlBase* pPane)
{
    if (!pPane)
        return nullptr;
    for (CControlBase* pChild : pPane->GetControls()) {
        // Only the first child of class "div" counts as the tab panel; any later div is ignored.
        if (wcscmp(pChild->GetClassName(), L"div") == 0)
            return pChild;
    }
    return nullptr;
}

CDuiTabCtrl* CSplitPanes::TabsOf(CControlBase* pPane)
{
    return TabsIn(FirstPanel(pPane));
}

CDuiTabCtrl* CSplitPanes::TabsIn(CControlBase* pTabPanel)
{
    if (!pTabPanel)
        return nullptr;
    for (CControlBase* pChild : pTabPanel->GetControls()) {
        // Both the name and the class must match, and dynamic_cast still yields null if the
        // control is not a CDuiTabCtrl.
        if (pChild->GetName() == kTabControlName && pChild->IsClass(L"functabctrl"))
            return dynamic_cast<CDuiTabCtrl*>(pChild);
    }
    return nullptr;
}

IFunctionTabState* CSplitPanes::StateOf(CDuiTabCtrl* pTabs)
{
    return dynamic_cast<IFunctionTabState*>(pTabs);
}

// saving

void CSplitPanes::Save(CControlBase* pPanel, rapidjson::Value& panes, JsonAllocator& allocator)
{
    // SetArray drops whatever the value held, so a panel with no split panels saves as an empty
    // array.
    panes.SetArray();
    for (CControlBase* pPane : Panes(pPanel)) {
        // Left as null when the pane has no tab state, so every pane still takes one position in
        // the array.
        rapidjson::Value pane;
        CDuiTabCtrl* pTabs = TabsOf(pPane);
        if (IFunctionTabState* pState = StateOf(pTabs)) {
            rapidjson::Value tabs;
            pState->SaveTabState(tabs, allocator);
            pane.SetObject();
            pane.AddMember("tabs", tabs, allocator);
            pane.AddMember("selected", pTabs->GetSelectItem(), allocator);
        }
        panes.PushBack(pane, allocator);
    }
}

std::string CSplitPanes::SaveText(CControlBase* pPanel)
{
    rapidjson::Document panes;
    Save(pPanel, panes, panes.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    panes.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// giving the tabs back

bool CSplitPanes::Load(CControlBase* pPanel, const rapidjson::Value& panes)
{
    if (!pPanel || !panes.IsArray())
        return false;
    const std::vector<CControlBase*> vecPanes = Panes(pPanel);
    // Pairing is only by position: extra elements are ignored, and panes past the last element
    // keep their tabs.
    const size_t nCount = std::min<size_t>(vecPanes.size(), panes.Size());
    for (size_t i = 0; i < nCount; ++i)
        LoadPane(vecPanes[i], panes[static_cast<rapidjson::SizeType>(i)]);
    return true;
}

bool CSplitPanes::LoadText(CControlBase* pPanel, const std::string& strPanes)
{
    rapidjson::Document panes;
    // A parse failure returns false before Load runs, so the panel is left untouched.
    return ParseBoundedJson(panes, strPanes.c_str(), strPanes.size()) && Load(pPanel, panes);
}

void CSplitPanes::LoadPane(CControlBase* pPane, const rapidjson::Value& pane)
{
    if (!pane.IsObject())
        return;
    const auto itTabs = pane.FindMember("tabs");
    if (itTabs == pane.MemberEnd() || !itTabs->value.IsArray())
        return;
    const rapidjson::Value& tabs = itTabs->value;
    CDuiTabCtrl* pTabs = TabsOf(pPane);
    if (!pTabs)
        pTabs = SplitIntoTabs(pPane, tabs);
    IFunctionTabState* pState = StateOf(pTabs);
    if (!pState)
        return;
    pState->LoadTabState(tabs);

    const auto itSelected = pane.FindMember("selected");
    // If "selected" is missing or not an int, the first tab is chosen.
    const int nSelected = (itSelected != pane.MemberEnd() && itSelected->value.IsInt()) ? itSelected->value.GetInt() : 0;
    const int nItem = RestoredIndex(pTabs, tabs, nSelected);
    if (nItem >= 0)
        pTabs->SetSelectItem(nItem);
    CDuiHandlerSplitTab::PlaceAddButton(FirstPanel(pPane));
}

// A pane that holds no tabs yet is split into tabs on the first stored page it can show;
// the stored tab set then replaces that one page.
CDuiTabCtrl* CSplitPanes::SplitIntoTabs(CControlBase* pPane, const rapidjson::Value& tabs)
{
    for (const std::string& strPage : PageNames(tabs)) {
        if (strPage.empty())
            continue;
        // The stored page name is narrow text and is converted to wide text for SplitToTabs.
        const CString strXml(CA2W(strPage.c_str()).m_psz);
        if (pPane->SplitToTabs(strXml, L"tab"))
            return TabsOf(pPane);
    }
    return nullptr;
}

// The control builds tabs only for the pages it knows, in order; the stored selection is
// the index among all stored elements, so it is matched to the tabs that were built, and
// clamped to them.
int CSplitPanes::RestoredIndex(CDuiTabCtrl* pTabs, const rapidjson::Value& tabs, int nSelected)
{
    const int nCount = pTabs->GetItemCount();
    // With no tabs built, -1 tells LoadPane to set no selection.
    if (nCount <= 0)
        return -1;
    rapidjson::Document restored;
    // Saving the control's state again shows which stored pages were actually built.
    StateOf(pTabs)->SaveTabState(restored, restored.GetAllocator());
    const std::vector<std::string> built = PageNames(restored);
    const std::vector<std::string> stored = PageNames(tabs);
    size_t nBuilt = 0;
    // Example: stored ["a","","b","c"], built ["a","c"], nSelected 3. At k=0 "a" matches, so
    // nBuilt becomes 1; k=1 is empty and skipped; at k=2 "b" does not match "c". The result is 1,
    // which is the tab "c".
    for (size_t k = 0; k < stored.size() && static_cast<int>(k) < nSelected; ++k) {
        if (nBuilt < built.size() && !stored[k].empty() && stored[k] == built[nBuilt])
            ++nBuilt;
    }
    // The clamp keeps the index inside the built tabs when nSelected runs past them.
    return std::min(static_cast<int>(nBuilt), nCount - 1);
}
