#pragma once
#include "app/controls/FunctionTabRecord.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "modules/common/IFunctionTabState.h"
#include <rapidjson/document.h>
#include <vector>

class CDuiHandler;

// A tab control whose tabs each hold one function page of the client. Only the selected
// tab's page (and the two pages the order flow keeps) is built; every other tab lives as
// text: its tab element and its page handler's state. A tab can be turned into another
// page, and the whole tab set is written to, and rebuilt from, a JSON array.
class CFunctionTabCtrl : public CDuiTabCtrl, public IFunctionTabState
{
public:
    typedef rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator> JsonAllocator;

    // Posted to the main window when the order page becomes the selected page, and when it
    // stops being it: once each, so that the window's busy count gets back every mark.
    static const UINT kMsgOrderPageShown = 0x4D9;
    static const UINT kMsgOrderPageLeft = 0x4DA;

    // construction
    CFunctionTabCtrl(HWND hWnd, CDuiObject* pParent);
    ~CFunctionTabCtrl() override;

    // attributes
    const FunctionTabRecord* GetRecord(int nItem) const;
    // The handler of the page's first "div" child: the one whose state is kept.
    static CDuiHandler* GetPageHandler(CControlBase* pPage);

    // operations
    BOOL Load(DuiXmlRef pXmlElem, BOOL bBuildPages);
    void LoadTabPage(CControlBase* pPage, DuiXmlRef tab, CString strDivXml);
    // Selects a tab, building its page and emptying the one left; the index selected before.
    int SelectTab(int nItem);
    void SaveTabState(rapidjson::Value& out, JsonAllocator& allocator) override;
    void LoadTabState(const rapidjson::Value& state) override;
    using CDuiTabCtrl::LoadTabState;
    using CDuiTabCtrl::DeleteItem;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // CDuiTabCtrl overrides
    BOOL DeleteItem(int nItem) override;
    void SetSelectItem(int nItem) override;
    BOOL AddNewTab(CString strPageXml, int nItem) override;

private:
    // loading
    void ApplySizeDefaults();
    void LoadTabElement(DuiXmlRef tab, int& nPosition, BOOL& bAllVisible);
    void LoadTabSetFile(const CString& strFileName, int& nPosition, BOOL& bAllVisible);
    void InsertTabItem(DuiXmlRef tab, CControlBase* pPage);
    void BuildPagesAfterLoad();
    // pages
    CControlBase* NewEmptyPage(const CString& strName, BOOL bScroll);
    void BuildPage(int nItem);
    void RestoreHandlerState(int nItem);
    void UnloadPage(int nItem);
    void ReplacePage(int nItem, CControlBase* pNewPage);
    void RemoveAllTabs();
    BOOL IsPageBuilt(int nItem);
    static BOOL IsKeptPage(const CString& strPageXml);
    // The tab's page is the order page.
    BOOL IsOrderPageItem(int nItem) const;
    // The mark on the main window's busy count follows the selected tab; the order page
    // shows, or stops showing, only through the pair below it.
    void FollowOrderPage();
    void ShowOrderPage();
    void LeaveOrderPage();
    static void PostToMainWindow(UINT uMessage);

    // state
    std::vector<FunctionTabRecord> m_vecRecords;     // record i belongs to tab item i
    bool m_bOrderPageShown { false };                // this control's mark on the busy count
};
