#pragma once
// What the panes of a split layout hold, as the quote module keeps it: for every split
// panel ("swap") of the layout, in document order, the function tabs of the pane with the
// selected tab, or null for a pane without tabs. Written as a JSON array; giving it back
// splits each pane into tabs where needed and rebuilds its tab set.
#include <rapidjson/document.h>
#include <string>
#include <vector>

class CControlBase;
class CDuiTabCtrl;
class IFunctionTabState;

class CSplitPanes
{
public:
    typedef rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator> JsonAllocator;

    // The tab control of a split into tabs and its one button.
    static const wchar_t kTabControlName[];
    static const wchar_t kAddButtonName[];

    // Every split panel below the panel (the panel itself when it is one); a pane's own
    // content is not searched further.
    static std::vector<CControlBase*> Panes(CControlBase* pPanel);
    // The function tabs of a pane split into tabs: the tab control in the pane's first
    // panel; null when the pane holds none.
    static CDuiTabCtrl* TabsOf(CControlBase* pPane);
    // The tab control among the direct children of a pane's tab panel.
    static CDuiTabCtrl* TabsIn(CControlBase* pTabPanel);
    static CControlBase* FirstPanel(CControlBase* pPane);
    static IFunctionTabState* StateOf(CDuiTabCtrl* pTabs);

    static void Save(CControlBase* pPanel, rapidjson::Value& panes, JsonAllocator& allocator);
    static std::string SaveText(CControlBase* pPanel);
    // FALSE when the value is not an array; entries that are not of the written form are
    // passed over, and panes beyond the entries keep what they hold.
    static bool Load(CControlBase* pPanel, const rapidjson::Value& panes);
    static bool LoadText(CControlBase* pPanel, const std::string& strPanes);

private:
    static void LoadPane(CControlBase* pPane, const rapidjson::Value& pane);
    static CDuiTabCtrl* SplitIntoTabs(CControlBase* pPane, const rapidjson::Value& tabs);
    static int RestoredIndex(CDuiTabCtrl* pTabs, const rapidjson::Value& tabs, int nSelected);
};
