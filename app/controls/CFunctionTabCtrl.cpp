#include "app/controls/CFunctionTabCtrl.h"
#include "app/CMessageLedger.h"
#include "app/controls/CFunctionTabXml.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/CA2W.h"
#include "platform/CW2A.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include "service/ServiceJson.h"
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <algorithm>

namespace {

const wchar_t kOrderPage[] = L"view_main_order";
const wchar_t kTradeQueryPage[] = L"view_stock_trade_query";

std::string PrettyJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

// construction

CFunctionTabCtrl::CFunctionTabCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTabCtrl(hWnd, pParent)
{
}

CFunctionTabCtrl::~CFunctionTabCtrl()
{
    // A control destroyed with the order page showing (another split arrangement, the main
    // window rebuilt) takes its busy mark back, or the order bar would stay closed.
    LeaveOrderPage();
    m_vecRecords.clear();
}

// attributes

const FunctionTabRecord* CFunctionTabCtrl::GetRecord(int nItem) const
{
    if (nItem < 0 || nItem >= static_cast<int>(m_vecRecords.size()))
        return nullptr;
    return &m_vecRecords[nItem];
}

CDuiHandler* CFunctionTabCtrl::GetPageHandler(CControlBase* pPage)
{
    if (!pPage)
        return nullptr;
    for (CControlBase* pChild : pPage->GetControls()) {
        if (wcscmp(pChild->GetClassName(), L"div") == 0)
            return pChild->GetDuiHandler();
    }
    return nullptr;
}

// CDuiObject overrides

BOOL CFunctionTabCtrl::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"functabctrl") == 0 || wcscmp(lpszName, L"tabctrl") == 0))
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CFunctionTabCtrl::GetClassName()
{
    return L"functabctrl";
}

LPCTSTR CFunctionTabCtrl::GetBaseClassName()
{
    return L"tabctrl";
}

BOOL CFunctionTabCtrl::Load(DuiXmlRef pXmlElem)
{
    return Load(pXmlElem, TRUE);
}

// loading

BOOL CFunctionTabCtrl::Load(DuiXmlRef pXmlElem, BOOL bBuildPages)
{
    if (!CDuiObject::Load(pXmlElem))
        return FALSE;
    ApplySizeDefaults();
    int nPosition = GetItemCount();
    BOOL bAllVisible = TRUE;
    for (DuiXmlRef tab = pXmlElem.child(L"tab"); tab; tab = tab.next_sibling(L"tab"))
        LoadTabElement(tab, nPosition, bAllVisible);
    if (!bBuildPages)
        return TRUE;
    // The selection is settled first (a stored or hidden one may point past the tabs), so
    // that the page built is the one shown.
    if (m_nDownItem < 0 && GetItemCount() > 0)
        m_nDownItem = 0;
    LayoutTabs();
    BuildPagesAfterLoad();
    FollowOrderPage();
    m_bInit = TRUE;
    return TRUE;
}

void CFunctionTabCtrl::ApplySizeDefaults()
{
    if (m_nTabType == TAB_TYPE_HORIZONTAL) {
        if (m_pImageHover && m_nTabCtrlHeight == 0)
            m_nTabCtrlHeight = m_sizeHover.cy;
        m_nTabItemWidth = m_pImageHover && m_nTabItemMaxWidth == 0 ? m_sizeHover.cx : m_nTabItemMaxWidth;
        m_nTabItemHeight = m_nTabItemMaxHeight;
    } else {
        if (m_pImageHover && m_nTabCtrlWidth == 0)
            m_nTabCtrlWidth = m_sizeHover.cx;
        m_nTabItemWidth = m_nTabItemMaxWidth;
        m_nTabItemHeight = (m_pImageHover && m_nTabItemMaxHeight == 0) ? m_sizeHover.cy : m_nTabItemMaxHeight;
    }
}

void CFunctionTabCtrl::LoadTabElement(DuiXmlRef tab, int& nPosition, BOOL& bAllVisible)
{
    const CString strName = tab.attribute(L"name").value();
    if (GetItemIndex(strName) != -1)
        return;
    const CString strTabXml = tab.attribute(L"tabxml").value();
    if (!strTabXml.IsEmpty()) {
        LoadTabSetFile(strTabXml, nPosition, bAllVisible);
        return;
    }
    CControlBase* pPage = NewEmptyPage(strName, CString(tab.attribute(L"scroll").value()) == L"1");
    if (pPage)
        GetControls().push_back(pPage);
    InsertTabItem(tab, pPage);

    FunctionTabRecord record;
    record.tabXml = CFunctionTabXml::PrintElement(tab);
    record.pageXml = tab.child(L"div").attribute(L"xml").value();
    m_vecRecords.push_back(record);

    if (!ApplyItemStateFromXml(tab, GetItemCount() - 1))
        bAllVisible = FALSE;
    nPosition = GetItemCount();
}

// A further tab set adds its tabs here; its pages are built with the others, once.
void CFunctionTabCtrl::LoadTabSetFile(const CString& strFileName, int& nPosition, BOOL& bAllVisible)
{
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strFileName))
        return;
    DuiXmlRef root = xmlDoc.child(L"tabctrl");
    if (!root || !CDuiObject::Load(root))
        return;
    for (DuiXmlRef tab = root.child(L"tab"); tab; tab = tab.next_sibling(L"tab"))
        LoadTabElement(tab, nPosition, bAllVisible);
}

void CFunctionTabCtrl::InsertTabItem(DuiXmlRef tab, CControlBase* pPage)
{
    const CString strId = tab.attribute(L"id").value();
    const UINT nId = strId.IsEmpty() ? static_cast<UINT>(GetItemCount()) : static_cast<UINT>(_wtoi(strId));
    CString strTitle = tab.attribute(L"title").value();
    ParseDuiString(strTitle);
    InsertItemFromXml(tab, nId, tab.attribute(L"name").value(), strTitle, pPage);
}

void CFunctionTabCtrl::BuildPagesAfterLoad()
{
    for (int i = 0; i < GetItemCount(); ++i) {
        CControlBase* pPage = m_vecItemInfo[i].pControl;
        if (!pPage || i >= static_cast<int>(m_vecRecords.size()))
            continue;
        if (i == m_nDownItem) {
            BuildPage(i);
            pPage->SetVisible(TRUE);
        } else if (IsKeptPage(m_vecRecords[i].pageXml)) {
            BuildPage(i);
            pPage->SetVisible(FALSE);
        }
    }
}

void CFunctionTabCtrl::LoadTabPage(CControlBase* pPage, DuiXmlRef tab, CString strDivXml)
{
    if (!pPage)
        return;
    auto itPage = std::find(GetControls().begin(), GetControls().end(), pPage);
    TabItemInfo* pItem = nullptr;
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl == pPage)
            pItem = &item;
    }
    // While the page loads, a hidden stand-in holds its places in the children and the tab.
    CControlBase* pPlaceholder = NewEmptyPage(CString(), FALSE);
    if (pPlaceholder && itPage != GetControls().end())
        *itPage = pPlaceholder;
    if (pPlaceholder && pItem)
        pItem->pControl = pPlaceholder;

    pPage->Load(tab);
    if (!strDivXml.IsEmpty() && pPage->IsClass(L"div"))
        static_cast<CDuiPanel*>(pPage)->LoadXmlFile(strDivXml);

    itPage = std::find(GetControls().begin(), GetControls().end(), pPlaceholder);
    if (pPlaceholder && itPage != GetControls().end())
        *itPage = pPage;
    if (pPlaceholder && pItem)
        pItem->pControl = pPage;
    delete pPlaceholder;
}

// pages

CControlBase* CFunctionTabCtrl::NewEmptyPage(const CString& strName, BOOL bScroll)
{
    CControlBase* pPage = DuiSystem::CreateControlByName(L"div", m_hWnd, this);
    if (!pPage)
        return nullptr;
    pPage->SetName(strName);
    pPage->SetAttribute(L"scroll", bScroll ? L"1" : L"0", TRUE);
    pPage->SetControlVisible(FALSE);
    return pPage;
}

BOOL CFunctionTabCtrl::IsPageBuilt(int nItem)
{
    TabItemInfo* pItem = GetItem(nItem);
    if (!pItem || !pItem->pControl || !pItem->pControl->IsClass(L"div"))
        return FALSE;
    return static_cast<CDuiPanel*>(pItem->pControl)->IsChildrenLoaded();
}

// A page is built once: a built page is left as it is.
void CFunctionTabCtrl::BuildPage(int nItem)
{
    TabItemInfo* pItem = GetItem(nItem);
    const FunctionTabRecord* pRecord = GetRecord(nItem);
    if (!pItem || !pItem->pControl || !pRecord || IsPageBuilt(nItem))
        return;
    DuiXmlDoc xmlDoc;
    xmlDoc.load(pRecord->tabXml.c_str(), pugi::parse_default);
    DuiXmlRef tab = xmlDoc.child(L"tab");
    LoadTabPage(pItem->pControl, tab, tab.attribute(L"div").value());
}

void CFunctionTabCtrl::RestoreHandlerState(int nItem)
{
    TabItemInfo* pItem = GetItem(nItem);
    const FunctionTabRecord* pRecord = GetRecord(nItem);
    CDuiHandler* pHandler = pItem ? GetPageHandler(pItem->pControl) : nullptr;
    if (!pRecord || !pHandler)
        return;
    rapidjson::Document state;
    if (!ParseBoundedJson(state, pRecord->handlerState.c_str(), pRecord->handlerState.size()))
        state.SetNull();
    pHandler->LoadState(state);
}

// The page left keeps only its texts: its handler's state is written down and an empty
// page takes its place. The two pages of the order flow stay built.
void CFunctionTabCtrl::UnloadPage(int nItem)
{
    TabItemInfo* pItem = GetItem(nItem);
    FunctionTabRecord* pRecord = (nItem >= 0 && nItem < static_cast<int>(m_vecRecords.size()))
        ? &m_vecRecords[nItem] : nullptr;
    if (!pItem || !pRecord || IsKeptPage(pRecord->pageXml))
        return;
    if (CDuiHandler* pHandler = GetPageHandler(pItem->pControl)) {
        rapidjson::Document state;
        pHandler->SaveState(state, state.GetAllocator());
        pRecord->handlerState = PrettyJson(state);
    }
    DuiXmlDoc xmlDoc;
    xmlDoc.load(pRecord->tabXml.c_str(), pugi::parse_default);
    const BOOL bScroll = CString(xmlDoc.child(L"tab").attribute(L"scroll").value()) == L"1";
    ReplacePage(nItem, NewEmptyPage(pItem->strName, bScroll));
}

// The new page takes the old one's place in the children and in the tab; the old page goes
// with the handlers of its controls, which DuiSystem would otherwise keep pointing at it.
void CFunctionTabCtrl::ReplacePage(int nItem, CControlBase* pNewPage)
{
    TabItemInfo* pItem = GetItem(nItem);
    if (!pItem || !pNewPage) {
        delete pNewPage;
        return;
    }
    CControlBase* pOldPage = pItem->pControl;
    auto itOld = std::find(GetControls().begin(), GetControls().end(), pOldPage);
    if (pOldPage && itOld != GetControls().end())
        GetControls().insert(itOld + 1, pNewPage);
    else
        GetControls().push_back(pNewPage);
    pItem->pControl = pNewPage;
    if (pOldPage) {
        pOldPage->RemoveDuiHandlers();
        RemoveControl(pOldPage);
    }
}

void CFunctionTabCtrl::RemoveAllTabs()
{
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl) {
            item.pControl->SetVisible(FALSE);
            item.pControl->RemoveDuiHandlers();
            RemoveControl(item.pControl);
        }
        delete item.pImage;
    }
    m_vecItemInfo.clear();
    m_vecRcSeperator.clear();
    m_vecRecords.clear();
    // No tab is left to be selected: a tab set loaded next starts at its own first tab.
    m_nDownItem = -1;
    m_nOldItem = -1;
    m_nHoverItem = -1;
    m_nTipItem = -1;
    m_bRunTime = FALSE;
    FitItemSize();
    // A tab set restored over the selected order page leaves that page.
    FollowOrderPage();
}

BOOL CFunctionTabCtrl::IsOrderPageItem(int nItem) const
{
    return (nItem >= 0 && nItem < GetItemCount() && nItem < static_cast<int>(m_vecRecords.size())
        && m_vecRecords[nItem].pageXml == kOrderPage) ? TRUE : FALSE;
}

BOOL CFunctionTabCtrl::IsKeptPage(const CString& strPageXml)
{
    return (strPageXml == kOrderPage || strPageXml == kTradeQueryPage) ? TRUE : FALSE;
}

// The main window counts the order page as shown while it is this control's selected page:
// after any change of the selection or of the tabs the mark follows, through the one pair
// below.
void CFunctionTabCtrl::FollowOrderPage()
{
    if (IsOrderPageItem(m_nDownItem))
        ShowOrderPage();
    else
        LeaveOrderPage();
}

// Each control holds at most one mark on the main window's busy count, and takes it back
// once, however its order page stops showing.
void CFunctionTabCtrl::ShowOrderPage()
{
    if (m_bOrderPageShown)
        return;
    m_bOrderPageShown = true;
    PostToMainWindow(kMsgOrderPageShown);
}

void CFunctionTabCtrl::LeaveOrderPage()
{
    if (!m_bOrderPageShown)
        return;
    m_bOrderPageShown = false;
    PostToMainWindow(kMsgOrderPageLeft);
}

void CFunctionTabCtrl::PostToMainWindow(UINT uMessage)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd && ::IsWindow(pMainWnd->GetSafeHwnd()))
        CMessageLedger::Post(pMainWnd->GetSafeHwnd(), uMessage, 0, 0);
}

// selection

void CFunctionTabCtrl::SetSelectItem(int nItem)
{
    SelectTab(nItem);
}

int CFunctionTabCtrl::SelectTab(int nItem)
{
    const int nPrev = m_nDownItem;
    if (nItem == nPrev || nItem < 0 || nItem >= GetItemCount())
        return nPrev;
    TabItemInfo& item = m_vecItemInfo[nItem];
    const BOOL bOutLink = item.bOutLink;
    const CString strAction = item.strAction;
    // An outlink tab never shows its page, so it never builds one.
    if (!bOutLink && GetRecord(nItem)) {
        const CString strPageXml = m_vecRecords[nItem].pageXml;
        const BOOL bBuilt = IsPageBuilt(nItem);
        BuildPage(nItem);
        if (!IsKeptPage(strPageXml) && !bBuilt)
            RestoreHandlerState(nItem);
    }
    if (!strAction.IsEmpty())
        DuiSystem::Instance()->AddDuiActionTask(GetID(), DuiKit::kNotifyClick, nItem, 0, GetName(), strAction,
            GetParent());
    m_nHoverItem = -1;
    if (bOutLink) {
        SendMessage(DuiKit::kNotifyDown, nItem, 0);
        UpdateControl(FALSE);
        return nPrev;
    }
    m_nOldItem = nPrev;
    m_nDownItem = nItem;
    m_nTipItem = -1;
    ClearTooltip();
    SendMessage(DuiKit::kNotifyDown, nItem, 0);
    ShowSelectedPage(TRUE);
    if (m_nAnimate) {
        m_nAnimateX = 0;
        m_nAnimateY = 0;
        m_bRunTime = TRUE;
    }
    FollowOrderPage();
    UnloadPage(nPrev);
    UpdateControl(TRUE);
    return nPrev;
}

// editing the tab set

BOOL CFunctionTabCtrl::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    const BOOL bWasSelected = (nItem == m_nDownItem);
    TabItemInfo item = m_vecItemInfo[nItem];
    m_vecItemInfo.erase(m_vecItemInfo.begin() + nItem);
    m_vecRcSeperator.pop_back();
    if (nItem < static_cast<int>(m_vecRecords.size()))
        m_vecRecords.erase(m_vecRecords.begin() + nItem);
    if (item.pControl) {
        item.pControl->RemoveDuiHandlers();
        RemoveControl(item.pControl);
    }
    delete item.pImage;
    if (m_nOldItem >= nItem)
        m_nOldItem = -1;
    m_nHoverItem = -1;
    m_nTipItem = -1;
    m_bRunTime = FALSE;

    const int nCount = GetItemCount();
    if (bWasSelected && nCount > 0) {
        m_nDownItem = std::min(nItem, nCount - 1);
        const BOOL bBuilt = IsPageBuilt(m_nDownItem);
        BuildPage(m_nDownItem);
        if (!bBuilt && GetRecord(m_nDownItem) && !IsKeptPage(m_vecRecords[m_nDownItem].pageXml))
            RestoreHandlerState(m_nDownItem);
    } else if (m_nDownItem > nItem) {
        --m_nDownItem;
    }
    FitItemSize();
    LayoutTabs();
    // Closing the selected order tab leaves the page; a selection that falls on it shows it.
    FollowOrderPage();
    return TRUE;
}

BOOL CFunctionTabCtrl::AddNewTab(CString strPageXml, int nItem)
{
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl)
            item.pControl->SetVisible(FALSE);
    }
    if (nItem < 0 || nItem >= GetItemCount() || nItem >= static_cast<int>(m_vecRecords.size())) {
        LayoutTabs();
        return TRUE;
    }
    const CString strTitle = CFunctionTabXml::PageTitle(strPageXml);
    m_vecItemInfo[nItem].strText = strTitle;
    FunctionTabRecord& record = m_vecRecords[nItem];
    record.tabXml = CFunctionTabXml::StandardTabText(strTitle, strPageXml);
    record.pageXml = strPageXml;
    // The state of the page the tab showed before is no state of the new one.
    record.handlerState.clear();
    ReplacePage(nItem, NewEmptyPage(m_vecItemInfo[nItem].strName, FALSE));
    if (nItem == m_nDownItem)
        BuildPage(nItem);
    LayoutTabs();
    FollowOrderPage();
    UpdateControl(TRUE);
    return TRUE;
}

// state

void CFunctionTabCtrl::SaveTabState(rapidjson::Value& out, JsonAllocator& allocator)
{
    out.SetArray();
    for (int i = 0; i < static_cast<int>(m_vecRecords.size()); ++i) {
        // Page names travel in the state as text of the thread's ANSI code page.
        const CW2A strPage(m_vecRecords[i].pageXml.GetString());
        rapidjson::Value tab(rapidjson::kObjectType);
        rapidjson::Value page(strPage.m_psz, static_cast<rapidjson::SizeType>(strPage.GetLength()), allocator);
        rapidjson::Value handler;
        if (i == m_nDownItem) {
            TabItemInfo* pItem = GetItem(i);
            if (CDuiHandler* pHandler = pItem ? GetPageHandler(pItem->pControl) : nullptr)
                pHandler->SaveState(handler, allocator);
        } else {
            rapidjson::Document stored;
            if (ParseBoundedJson(stored, m_vecRecords[i].handlerState.c_str(), m_vecRecords[i].handlerState.size()))
                handler.CopyFrom(stored, allocator);
        }
        tab.AddMember("xml", page, allocator);
        tab.AddMember("handler", handler, allocator);
        out.PushBack(tab, allocator);
    }
}

// A stored state is data from a file: only page names the skin knows become tabs, and each
// title and name is a value of the XML built here, never part of its markup.
void CFunctionTabCtrl::LoadTabState(const rapidjson::Value& state)
{
    if (!state.IsArray())
        return;
    RemoveAllTabs();

    DuiXmlBuilder builder;
    DuiXmlBuilder::Element root = builder.Root(L"functabctrl");
    std::vector<int> tabOfElement(state.Size(), -1);
    int nTabs = 0;
    for (rapidjson::SizeType k = 0; k < state.Size(); ++k) {
        const rapidjson::Value& element = state[k];
        if (!element.IsObject())
            continue;
        auto itXml = element.FindMember("xml");
        if (itXml == element.MemberEnd() || !itXml->value.IsString())
            continue;
        const CString strPageXml(CA2W(itXml->value.GetString()).m_psz);
        if (!CFunctionTabXml::IsKnownPage(strPageXml)) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CFunctionTabCtrl::LoadTabState unknown page %s",
                strPageXml.GetString());
            continue;
        }
        CFunctionTabXml::AppendStandardTab(root.Append(L"tab"), CFunctionTabXml::PageTitle(strPageXml), strPageXml);
        tabOfElement[k] = nTabs++;
    }
    Load(builder.GetRoot(), TRUE);

    for (rapidjson::SizeType k = 0; k < state.Size(); ++k) {
        const int nItem = tabOfElement[k];
        if (nItem < 0 || nItem >= static_cast<int>(m_vecRecords.size()))
            continue;
        auto itHandler = state[k].FindMember("handler");
        if (itHandler == state[k].MemberEnd())
            continue;
        m_vecRecords[nItem].handlerState = PrettyJson(itHandler->value);
        TabItemInfo* pItem = GetItem(nItem);
        if (nItem == m_nDownItem && pItem) {
            if (CDuiHandler* pHandler = GetPageHandler(pItem->pControl))
                pHandler->LoadState(itHandler->value);
        }
    }
}
