/*
 * Runs a tab strip whose items each carry a picture, text, an optional page control and a
 * close-button rectangle, and shows only the selected item's page. Load applies the attributes,
 * derives the item and strip sizes, and turns each tab child element into a panel page plus an
 * item. PlaceItems lays the items along the strip, and m_vecRcSeperator keeps one separator
 * rectangle per item beside m_vecItemInfo. The mouse handlers track the hover, selected and
 * close-button states, and selecting an item can start a slide that OnControlTimer steps and
 * CDuiTabPainter draws. All painting is done by CDuiTabPainter.
 */
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/controls/CDuiTabPainter.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include <algorithm>
#include <memory>

namespace {

// An item's extent along the strip: the requested maximum, or the strip's share per item
// (never below the minimum) when a minimum is set and the share is smaller.
int SharedItemExtent(int nAvailable, int nCount, int nMax, int nMin)
{
    // With no items or no minimum set, the maximum is used as it is, which also keeps the division
    // from seeing zero. Example: 300 available, 4 items, max 100, min 60 gives a share of 75 and
    // returns 75. With 10 items the share is 30 and the minimum 60 wins. With 2 items the share is
    // 150, so the max of 100 is kept.
    if (nCount <= 0 || nMin <= 0)
        return nMax;
    const int nShare = nAvailable / nCount;
    return nShare < nMax ? std::max(nShare, nMin) : nMax;
}

// kNotifySelect and kNotifyCloseButton go to the parent with the item index as wParam.
// kActionMessage tags the action task that is queued when an item with an action is selected.
const UINT kNotifySelect = DuiKit::kNotifyDown;     // an item selected, or an outlink clicked
const UINT kNotifyCloseButton = DuiKit::kNotifyPart;
const UINT kActionMessage = DuiKit::kNotifyClick;

// Frame width of an image whose frames lie side by side; a count below 1 is one frame.
int FrameWidth(Gdiplus::Image* pImage, int nCount)
{
    // A null picture has width 0, so callers fall back to other widths.
    if (!pImage)
        return 0;
    // Example: a 300-pixel picture with 3 frames gives 100 per frame, and a count of 0 is treated
    // as 1, giving 300.
    return static_cast<int>(pImage->GetWidth()) / std::max(nCount, 1);
}

// A length of the skin (an XML size, a picture's pixels) on the screen: the strip scales
// by the DPI as the positions around it do, so that its pictures, its items and the
// controls placed beside it stay together at every scale.
int Scaled(int nValue)
{
    // DuiDpiScale scales the local copy in place, and the scaled copy is returned.
    DuiDpiScale(nValue);
    return nValue;
}

// One frame of the picture as the strip shows it.
CSize ShownFrame(Gdiplus::Image* pImage, int nCount)
{
    if (!pImage)
        return CSize(0, 0);
    // Frames lie side by side, so the frame height is the whole picture's height; both lengths are
    // then DPI-scaled.
    int nWidth = FrameWidth(pImage, nCount), nHeight = static_cast<int>(pImage->GetHeight());
    DuiDpiScaleSize(nWidth, nHeight);
    return CSize(nWidth, nHeight);
}

// A missing attribute counts as visible. Only "1" and "true" also show the tab; any other text,
// such as "0" or "false", hides it.
BOOL IsVisibleValue(const CString& strValue)
{
    return (strValue.IsEmpty() || strValue == L"1" || strValue == L"true") ? TRUE : FALSE;
}

} // namespace

// construction

CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(3);
}

CDuiTabCtrl::~CDuiTabCtrl()
{
    // The destructor deletes each item's own picture and the three shared pictures. Page controls
    // are not deleted here; the ones made by LoadTabElement also sit in the child-control list.
    for (TabItemInfo& item : m_vecItemInfo)
        delete item.pImage;
    delete m_pImageSeperator;
    delete m_pImageHover;
    delete m_pImageTabBtn;
}

// CDuiObject overrides

BOOL CDuiTabCtrl::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"tabctrl") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiTabCtrl::GetClassName()
{
    return L"tabctrl";
}

HRESULT CDuiTabCtrl::OnAttributeTabImage(const CString& strValue, Gdiplus::Image*& pImage, CSize& sizeFrame,
    int nFrames)
{
    // The picture is loaded into a temporary, so a failed or empty value leaves the old picture
    // and its size untouched. Only on success is the old one deleted and the frame size recomputed
    // for nFrames frames.
    Gdiplus::Image* pNew = nullptr;
    if (strValue.IsEmpty() || !LoadControlImage(strValue, m_nImageEcm, pNew) || !pNew)
        return E_FAIL;
    delete pImage;
    pImage = pNew;
    sizeFrame = ShownFrame(pNew, nFrames);
    UpdateControl(TRUE);
    return LoadingResult(TRUE);
}

HRESULT CDuiTabCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The base class gets the first chance at every attribute, and only names it rejects are
    // parsed here. Names nobody knows end in E_FAIL.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // Lengths on the screen are scaled by the DPI; counts, flags and the nine-grid borders
    // (pixels of the picture itself) are not.
    struct IntAttribute
    {
        LPCTSTR lpszName;
        int CDuiTabCtrl::*pMember;
        bool bLength;
    };
    // Each entry binds an attribute name to an int member. bLength marks screen lengths that go
    // through Scaled, so "item-width" 80 is stored DPI-scaled while "animate-count" 80 stays 80.
    static const IntAttribute ints[] = {
        { L"item-width", &CDuiTabCtrl::m_nTabItemMaxWidth, true },
        { L"item-width-min", &CDuiTabCtrl::m_nTabItemMinWidth, true },
        { L"item-height", &CDuiTabCtrl::m_nTabItemMaxHeight, true },
        { L"item-height-min", &CDuiTabCtrl::m_nTabItemMinHeight, true },
        { L"tab-height", &CDuiTabCtrl::m_nTabCtrlHeight, true }, { L"tab-width", &CDuiTabCtrl::m_nTabCtrlWidth, true },
        { L"tab-left-pading", &CDuiTabCtrl::m_nTabLeftPading, true },
        { L"tab-right-pading", &CDuiTabCtrl::m_nTabRightPading, true },
        { L"tab-top-pading", &CDuiTabCtrl::m_nTabTopPading, true },
        { L"tab-bottom-pading", &CDuiTabCtrl::m_nTabBottomPading, true },
        { L"animate", &CDuiTabCtrl::m_nAnimate, false }, { L"animate-count", &CDuiTabCtrl::m_nAnimateCount, false },
        { L"width-lt", &CDuiTabCtrl::m_nWLT, false }, { L"height-lt", &CDuiTabCtrl::m_nHLT, false },
        { L"width-rb", &CDuiTabCtrl::m_nWRB, false }, { L"height-rb", &CDuiTabCtrl::m_nHRB, false },
        { L"tab-tip", &CDuiTabCtrl::m_nTabTip, false },
    };
    for (const IntAttribute& attribute : ints) {
        if (strName == attribute.lpszName) {
            const int nValue = _wtoi(strValue);
            // _wtoi yields 0 for text that is not a number. A length of 0 makes the layout fall
            // back, for example to a picture's frame size.
            this->*attribute.pMember = attribute.bLength ? Scaled(nValue) : nValue;
            return S_FALSE;
        }
    }
    // Any other tab-type value is rejected and the current type is kept.
    if (strName == L"tab-type") {
        if (strValue == L"horizontal")
            m_nTabType = TAB_TYPE_HORIZONTAL;
        else if (strValue == L"vertical")
            m_nTabType = TAB_TYPE_VERTICAL;
        else
            return E_FAIL;
        return S_OK;
    }
    if (strName == L"tabimg-mode") {
        // The stored index follows the order of the names: normal is 0, extrude is 1 and mid is 2.
        static const LPCTSTR modes[] = { L"normal", L"extrude", L"mid" };
        for (int i = 0; i < 3; ++i) {
            if (strValue == modes[i]) {
                m_nTabImgMode = i;
                return S_OK;
            }
        }
        return E_FAIL;
    }
    // The separator picture is taken as one frame, the hover picture as two side-by-side frames
    // and the close-button picture as four.
    if (strName == L"img-sep")
        return OnAttributeTabImage(strValue, m_pImageSeperator, m_sizeSeperator, 1);
    if (strName == L"img-hover")
        return OnAttributeTabImage(strValue, m_pImageHover, m_sizeHover, 2);
    if (strName == L"img-tabbtn")
        return OnAttributeTabImage(strValue, m_pImageTabBtn, m_sizeTabBtn, 4);
    // An empty position is refused. A parsed position is used by CloseButtonRect only when it
    // holds at least two items.
    if (strName == L"tabbtnpos") {
        if (strValue.IsEmpty())
            return E_FAIL;
        ParsePosition(strValue, m_posButton);
        return LoadingResult(bLoading);
    }
    if (strName == L"crtext") {
        ParseColor(m_clrText, strValue, m_clrText);
        return S_FALSE;
    }
    if (strName == L"crhover") {
        ParseColor(m_clrTextHover, strValue, m_clrTextHover);
        return S_FALSE;
    }
    if (strName == L"crpush") {
        ParseColor(m_clrTextDown, strValue, m_clrTextDown);
        return S_FALSE;
    }
    return E_FAIL;
}

BOOL CDuiTabCtrl::Load(DuiXmlRef pXmlElem)
{
    // The size defaults below read the hover picture and the max sizes, so they must follow the
    // base load.
    if (!CDuiObject::Load(pXmlElem))
        return FALSE;
    // Horizontal: a strip height of 0 takes the hover frame's height, and the item width is the
    // hover frame's width when there is a hover picture, else the configured max. Vertical: a
    // strip width of 0 takes the hover frame's width, and the item height takes the hover height
    // only when no max height is set.
    if (m_nTabType == TAB_TYPE_HORIZONTAL) {
        if (m_pImageHover && m_nTabCtrlHeight == 0)
            m_nTabCtrlHeight = m_sizeHover.cy;
        m_nTabItemWidth = m_pImageHover ? m_sizeHover.cx : m_nTabItemMaxWidth;
        m_nTabItemHeight = m_nTabItemMaxHeight;
    } else {
        if (m_pImageHover && m_nTabCtrlWidth == 0)
            m_nTabCtrlWidth = m_sizeHover.cx;
        m_nTabItemWidth = m_nTabItemMaxWidth;
        m_nTabItemHeight = (m_pImageHover && m_nTabItemMaxHeight == 0) ? m_sizeHover.cy : m_nTabItemMaxHeight;
    }
    // Every tab child becomes an item. Pages are shown without focus first; LayoutTabs then
    // corrects the selection and shows the selected page again, this time with focus.
    for (DuiXmlRef tab = pXmlElem.child(L"tab"); tab; tab = tab.next_sibling(L"tab"))
        LoadTabElement(tab);
    ShowSelectedPage(FALSE);
    LayoutTabs();
    m_bInit = TRUE;
    return TRUE;
}

void CDuiTabCtrl::LoadTabElement(DuiXmlRef tab)
{
    const CString strId = tab.attribute(L"id").value();
    // A tab without an id is numbered by its position. For example, the third tab loaded with no
    // id gets 2.
    const UINT nId = strId.IsEmpty() ? static_cast<UINT>(m_vecItemInfo.size()) : static_cast<UINT>(_wtoi(strId));
    const CString strName = tab.attribute(L"name").value();
    // A tab whose name already exists is skipped. Since an empty name always yields -1, unnamed
    // tabs are never skipped.
    if (GetItemIndex(strName) != -1)
        return;
    const CString strTabXml = tab.attribute(L"tabxml").value();
    // A tabxml tab creates no item itself: the named file's tabctrl root is loaded into this same
    // control instead.
    if (!strTabXml.IsEmpty()) {
        LoadXmlFile(strTabXml);
        return;
    }
    const CString strDiv = tab.attribute(L"div").value();
    const BOOL bScroll = CString(tab.attribute(L"scroll").value()) == L"1";

    // A panel is built as the page and added to the children. The scroll setting is applied before
    // the panel loads the tab element, a div file adds further content, and the panel's title
    // becomes the item text.
    CDuiPanel* pPanel = static_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", m_hWnd, this));
    if (pPanel) {
        GetControls().push_back(pPanel);
        pPanel->SetName(strName);
        pPanel->SetAttribute(L"scroll", bScroll ? L"1" : L"0", TRUE);
        pPanel->Load(tab);
        if (!strDiv.IsEmpty())
            pPanel->LoadXmlFile(strDiv);
    }
    const CString strTitle = pPanel ? pPanel->GetTitle() : CString();
    InsertItemFromXml(tab, nId, strName, strTitle, pPanel);
    // InsertItem with index -1 appends, so the new item is the last one.
    ApplyItemStateFromXml(tab, GetItemCount() - 1);
}

void CDuiTabCtrl::InsertItemFromXml(DuiXmlRef tab, UINT nId, const CString& strName, const CString& strTitle,
    CControlBase* pPage)
{
    const CString strAction = tab.attribute(L"action").value();
    const CString strOutLink = tab.attribute(L"outlink").value();
    // An outlink item notifies the parent when clicked but never becomes the selection.
    const BOOL bOutLink = (strOutLink == L"1" || strOutLink == L"true") ? TRUE : FALSE;
    CString strImage = tab.attribute(L"image").value();
    // A value starting with "skin:" is replaced by the skin's entry before the checks below.
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->GetSkin(strImage);
    const CString strIndex = tab.attribute(L"img-index").value();
    const int nImageIndex = strIndex.IsEmpty() ? -1 : _wtoi(strIndex);
    const CString strCount = tab.attribute(L"img-count").value();
    const int nImageCount = strCount.IsEmpty() ? -1 : _wtoi(strCount);

    // The picture source is chosen in this order. A dot means a file path ("tab.png"). Otherwise
    // img-index takes a frame of the control's own picture. Otherwise a non-empty value is a
    // resource ID ("130" gives 130). With none of these the item has no picture. The img-index
    // path ignores img-count.
    if (strImage.Find(L'.') >= 0)
        InsertItem(-1, nId, strName, strTitle, strAction, strImage, pPage, nImageCount, bOutLink);
    else if (nImageIndex != -1)
        InsertItem(-1, nId, strName, strTitle, strAction, nImageIndex, pPage, bOutLink);
    else if (!strImage.IsEmpty())
        InsertItem(-1, nId, strName, strTitle, strAction, static_cast<UINT>(_wtoi(strImage)), pPage, nImageCount,
            bOutLink);
    else
        InsertItem(-1, nId, strName, strTitle, strAction, CString(), pPage, nImageCount, bOutLink);
}

BOOL CDuiTabCtrl::ApplyItemStateFromXml(DuiXmlRef tab, int nItem)
{
    // "visible" wins, and "show" is read only when "visible" is absent.
    CString strVisible = tab.attribute(L"visible").value();
    if (strVisible.IsEmpty())
        strVisible = tab.attribute(L"show").value();
    m_vecItemInfo[nItem].bVisible = IsVisibleValue(strVisible);
    // active="true" makes this item both the selected and the hovered one.
    if (CString(tab.attribute(L"active").value()) == L"true") {
        m_nDownItem = nItem;
        m_nHoverItem = nItem;
    }
    // A hidden item cannot stay selected, so the selection moves to the next index. That index may
    // be hidden or not exist yet; CorrectSelection later pulls an index past the end back.
    if (!m_vecItemInfo[nItem].bVisible && m_nDownItem == nItem) {
        m_nDownItem = nItem + 1;
        m_nHoverItem = nItem + 1;
    }
    return m_vecItemInfo[nItem].bVisible;
}

// operations

int CDuiTabCtrl::GetItemIndex(CString strTabName)
{
    // An empty name never matches. Otherwise the first item with that name wins.
    if (strTabName.IsEmpty())
        return -1;
    for (size_t i = 0; i < m_vecItemInfo.size(); ++i) {
        if (m_vecItemInfo[i].strName == strTabName)
            return static_cast<int>(i);
    }
    return -1;
}

TabItemInfo* CDuiTabCtrl::GetItem(int nItem)
{
    // The result points into the vector, so any insert or erase may invalidate it.
    if (nItem < 0 || nItem >= GetItemCount())
        return nullptr;
    return &m_vecItemInfo[nItem];
}

BOOL CDuiTabCtrl::InsertItem(int nItem, TabItemInfo& itemInfo)
{
    // The separator vector grows by one for each item so that both vectors keep the same size; its
    // rectangles are filled in by PlaceItems.
    m_vecRcSeperator.push_back(CRect());
    // An index out of range, -1 included, appends the item.
    if (nItem < 0 || nItem >= GetItemCount())
        m_vecItemInfo.push_back(itemInfo);
    else
        m_vecItemInfo.insert(m_vecItemInfo.begin() + nItem, itemInfo);
    // PlaceItems(TRUE) resets every close-button state. The refit then lays the tabs out again
    // only if the effective item size changed, and the repaint always happens.
    PlaceItems(TRUE);
    if (m_nTabType == TAB_TYPE_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, TRUE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, TRUE);
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
    CString strImage, CControlBase* pControl, int nImageCount, BOOL bOutLink, int nItemWidth)
{
    TabItemInfo item;
    item.nItemID = nItemID;
    item.strName = strName;
    item.strText = strItemText;
    item.strAction = strAction;
    item.pControl = pControl;
    item.bOutLink = bOutLink;
    // -1 selects the default of three frames.
    item.nImageCount = nImageCount == -1 ? 3 : nImageCount;
    // The item owns the loaded picture, which DeleteItem or the destructor later deletes.
    if (!strImage.IsEmpty())
        DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, item.pImage);
    const CSize sizeFrame = ShownFrame(item.pImage, item.nImageCount);
    item.nImageWidth = sizeFrame.cx;
    item.nImageHeight = sizeFrame.cy;
    // The width is the explicit value, else the frame width, else the hover frame width. Example:
    // a 240-pixel picture with 3 frames gives 80 before scaling.
    int nWidth = nItemWidth != 0 ? nItemWidth : item.nImageWidth;
    if (nWidth == 0)
        nWidth = m_sizeHover.cx;
    // This first rectangle spans the control's height. PlaceItems replaces it, but keeps its width
    // when no max or min item width is set.
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertItem(nItem, item);
}

BOOL CDuiTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
    UINT nResourceID, CControlBase* pControl, int nImageCount, BOOL bOutLink, int nItemWidth, CString strType)
{
    TabItemInfo item;
    item.nItemID = nItemID;
    item.strName = strName;
    item.strText = strItemText;
    item.strAction = strAction;
    item.pControl = pControl;
    item.bOutLink = bOutLink;
    item.nImageCount = nImageCount == -1 ? 3 : nImageCount;
    // On a failed load any partial picture is freed and left null, so the width falls to 0. This
    // overload has no hover-width fallback.
    if (!LoadImageFromResource(nResourceID, strType, m_nImageEcm, item.pImage)) {
        delete item.pImage;
        item.pImage = nullptr;
    }
    const CSize sizeFrame = ShownFrame(item.pImage, item.nImageCount);
    item.nImageWidth = sizeFrame.cx;
    item.nImageHeight = sizeFrame.cy;
    const int nWidth = nItemWidth != 0 ? nItemWidth : item.nImageWidth;
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertItem(nItem, item);
}

BOOL CDuiTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
    int nImageIndex, CControlBase* pControl, BOOL bOutLink, int nItemWidth)
{
    TabItemInfo item;
    item.nItemID = nItemID;
    item.strName = strName;
    item.strText = strItemText;
    item.strAction = strAction;
    item.pControl = pControl;
    item.bOutLink = bOutLink;
    // The frame comes from the control's own picture, split into m_nImagePicCount frames; the
    // item's own picture stays null.
    item.nImageIndex = nImageIndex;
    item.nImageCount = 1;
    const CSize sizeFrame = ShownFrame(m_pImage, m_nImagePicCount);
    item.nImageWidth = sizeFrame.cx;
    item.nImageHeight = sizeFrame.cy;
    const int nWidth = nItemWidth != 0 ? nItemWidth : item.nImageWidth;
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertItem(nItem, item);
}

void CDuiTabCtrl::LayoutTabs()
{
    // Order matters: rectangles first, then the selection is checked against the item count, then
    // the page is shown with focus and the control repainted.
    PlaceItems(FALSE);
    CorrectSelection();
    ShowSelectedPage(TRUE);
    UpdateControl(TRUE);
}

// The effective item size shares the strip among the items (hidden ones too) when a
// minimum is set; every divisor is checked, an empty strip keeps the requested size.
void CDuiTabCtrl::SetItemWidth(int nTabItemMaxWidth, int nTabItemMinWidth, BOOL bRefresh)
{
    // Example: a control 420 wide with paddings of 10 each leaves 400; with 5 items, max 100 and
    // min 60, each item gets 80.
    m_nTabItemMaxWidth = nTabItemMaxWidth;
    m_nTabItemMinWidth = nTabItemMinWidth;
    const int nOld = m_nTabItemWidth;
    m_nTabItemWidth = SharedItemExtent(m_rc.Width() - m_nTabRightPading - m_nTabLeftPading, GetItemCount(),
        nTabItemMaxWidth, nTabItemMinWidth);
    if (m_nTabItemWidth != nOld && bRefresh)
        LayoutTabs();
}

void CDuiTabCtrl::SetItemHeight(int nTabItemMaxHeight, int nTabItemMinHeight, BOOL bRefresh)
{
    m_nTabItemMaxHeight = nTabItemMaxHeight;
    m_nTabItemMinHeight = nTabItemMinHeight;
    const int nOld = m_nTabItemHeight;
    m_nTabItemHeight = SharedItemExtent(m_rc.Height() - m_nTabBottomPading - m_nTabTopPading, GetItemCount(),
        nTabItemMaxHeight, nTabItemMinHeight);
    if (m_nTabItemHeight != nOld && bRefresh)
        LayoutTabs();
}

void CDuiTabCtrl::FitItemSize()
{
    // Only the effective item size is refit, without a relayout; callers lay the tabs out
    // themselves.
    if (m_nTabType == TAB_TYPE_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, FALSE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, FALSE);
}

// overridables

BOOL CDuiTabCtrl::DeleteItem(CString strTabName)
{
    // An unknown name deletes nothing but still refits and relays out the strip, and returns
    // FALSE.
    const int nItem = GetItemIndex(strTabName);
    if (nItem != -1)
        return DeleteItem(nItem);
    FitItemSize();
    LayoutTabs();
    return FALSE;
}

BOOL CDuiTabCtrl::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // A copy is kept so the page and picture can be released after the erase.
    TabItemInfo item = m_vecItemInfo[nItem];
    m_vecItemInfo.erase(m_vecItemInfo.begin() + nItem);
    // The separator vector only has to keep the same length; its rectangles are all recomputed by
    // the layout.
    m_vecRcSeperator.pop_back();
    if (item.pControl)
        RemoveControl(item.pControl);
    delete item.pImage;
    // An old-item index at or after the deleted one no longer names the same item, so it is
    // cleared and any running slide stops. m_nDownItem is not shifted, so deleting an item before
    // the selection selects the item that follows; only a selection past the end is corrected by
    // LayoutTabs.
    if (m_nOldItem >= nItem)
        m_nOldItem = -1;
    m_bRunTime = FALSE;
    m_nTipItem = -1;
    FitItemSize();
    LayoutTabs();
    return TRUE;
}

void CDuiTabCtrl::SetSelectItem(int nItem)
{
    // Clicking the current selection does nothing, not even the action.
    if (nItem == m_nDownItem || nItem < 0 || nItem >= GetItemCount())
        return;
    TabItemInfo& item = m_vecItemInfo[nItem];
    // The action is queued for every other selection, outlinks included.
    if (!item.strAction.IsEmpty())
        DuiSystem::Instance()->AddDuiActionTask(GetID(), kActionMessage, nItem, 0, GetName(), item.strAction,
            GetParent());
    m_nHoverItem = -1;
    // An outlink only notifies the parent, leaving the selection and its page unchanged.
    if (item.bOutLink) {
        SendMessage(kNotifySelect, nItem, 0);
        UpdateControl(FALSE);
        return;
    }
    // The previous item is remembered for the slide's direction and drawing.
    m_nOldItem = m_nDownItem;
    m_nDownItem = nItem;
    m_nTipItem = -1;
    ClearTooltip();
    SendMessage(kNotifySelect, nItem, 0);
    ShowSelectedPage(TRUE);
    // The slide starts at offset 0 and is advanced by OnControlTimer.
    if (m_nAnimate) {
        m_nAnimateX = 0;
        m_nAnimateY = 0;
        m_bRunTime = TRUE;
    }
    UpdateControl(TRUE);
}

BOOL CDuiTabCtrl::LoadXmlFile(CString strFileName)
{
    // All current pages are hidden before the file's tabctrl root is loaded, and its tabs are
    // added to the existing ones. TRUE is returned even when the file fails to load.
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl)
            item.pControl->SetVisible(FALSE);
    }
    DuiXmlDoc xmlDoc;
    if (DuiSystem::Instance()->LoadXmlFile(xmlDoc, strFileName)) {
        DuiXmlRef root = xmlDoc.child(L"tabctrl");
        if (root)
            Load(root);
    }
    ShowSelectedPage(FALSE);
    LayoutTabs();
    return TRUE;
}

BOOL CDuiTabCtrl::AddNewTab(CString /*strTabName*/, int /*nArg*/)
{
    return TRUE;
}

BOOL CDuiTabCtrl::LoadTabState(CString /*strFile*/, int /*nArg*/)
{
    return TRUE;
}

BOOL CDuiTabCtrl::SaveTabsXml(CString /*strFile*/)
{
    return TRUE;
}

// layout

// Every item (hidden ones included) gets its tab, separator and close-button rectangles.
void CDuiTabCtrl::PlaceItems(BOOL bResetButtons)
{
    // Placing starts at the control's corner plus the paddings. Horizontal placement advances x
    // and vertical advances y, and hidden items take no space.
    int x = m_rc.left + m_nTabLeftPading;
    int y = m_rc.top + m_nTabTopPading;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (bResetButtons)
            m_vecItemInfo[i].nButtonState = 0;
        if (m_nTabType == TAB_TYPE_VERTICAL)
            PlaceItemVertical(i, x, y);
        else
            PlaceItemHorizontal(i, x, y);
    }
}

void CDuiTabCtrl::PlaceItemHorizontal(int i, int& x, int y)
{
    TabItemInfo& item = m_vecItemInfo[i];
    if (!item.bVisible) {
        item.rc.SetRectEmpty();
        m_vecRcSeperator[i].SetRectEmpty();
        item.rcButton.SetRectEmpty();
        return;
    }
    // With no max or min width, each item keeps its own width: the width of its existing
    // rectangle, or its frame width when the rectangle is empty. The shared m_nTabItemWidth is
    // overwritten for each item.
    if (m_nTabItemMaxWidth == 0 && m_nTabItemMinWidth == 0)
        m_nTabItemWidth = item.rc.IsRectEmpty() ? item.nImageWidth : item.rc.Width();
    // A strip height of 0 takes the first visible item's frame height, and that height then
    // sticks.
    if (m_nTabCtrlHeight == 0)
        m_nTabCtrlHeight = item.nImageHeight;
    item.rc = CRect(x, y, x + m_nTabItemWidth, y + m_nTabCtrlHeight);
    item.rcButton = CloseButtonRect(i, item.rc);
    x += m_nTabItemWidth;
    // A separator follows every visible item except the one at the last index, even when that last
    // item is hidden.
    if (i < GetItemCount() - 1 && m_pImageSeperator) {
        m_vecRcSeperator[i] = CRect(x, y, x + m_sizeSeperator.cx, y + m_sizeSeperator.cy);
        x += m_sizeSeperator.cx;
    } else
        m_vecRcSeperator[i].SetRectEmpty();
}

void CDuiTabCtrl::PlaceItemVertical(int i, int x, int& y)
{
    TabItemInfo& item = m_vecItemInfo[i];
    if (!item.bVisible) {
        item.rc.SetRectEmpty();
        m_vecRcSeperator[i].SetRectEmpty();
        item.rcButton.SetRectEmpty();
        return;
    }
    // A 0 item height or strip width takes the first visible item's frame size, and that size then
    // sticks.
    if (m_nTabItemHeight == 0)
        m_nTabItemHeight = item.nImageHeight;
    if (m_nTabCtrlWidth == 0)
        m_nTabCtrlWidth = item.rc.IsRectEmpty() ? item.nImageWidth : item.rc.Width();
    item.rc = CRect(x, y, x + m_nTabCtrlWidth, y + m_nTabItemHeight);
    item.rcButton = CloseButtonRect(i, item.rc);
    y += m_nTabItemHeight;
    if (i < GetItemCount() - 1 && m_pImageSeperator) {
        m_vecRcSeperator[i] = CRect(x, y, x + m_sizeSeperator.cx, y + m_sizeSeperator.cy);
        y += m_sizeSeperator.cy;
    } else
        m_vecRcSeperator[i].SetRectEmpty();
}

// The close button sits in its item's own box (separators and paddings counted), so the
// button stays on its item whatever lies before it.
CRect CDuiTabCtrl::CloseButtonRect(int /*i*/, const CRect& rcItem) const
{
    // Without a close picture the rectangle is empty and never hit. Rectangles are relative to the
    // control's top-left, and the mouse handlers convert points to match.
    if (!m_pImageTabBtn)
        return CRect();
    const int nLeft = rcItem.left - m_rc.left, nTop = rcItem.top - m_rc.top;
    int x, y;
    if (m_posButton.nCount < 2) {
        // Default placement: the button sits against the item's right edge less 3 scaled pixels, 6
        // scaled pixels down. Example at scale 1: an item 100 from the control's left and 100
        // wide, with a 16-pixel button, gives x = 100 + 100 - 16 - 3 = 181.
        x = nLeft + rcItem.Width() - m_sizeTabBtn.cx - Scaled(3);
        y = nTop + Scaled(6);
    } else {
        // With a position, x and y are evaluated against the item's own width and height, with y
        // pushed 3 scaled pixels lower.
        x = nLeft + EvaluatePositionItem(m_posButton.items[0], 0, rcItem.Width());
        y = nTop + Scaled(3) + EvaluatePositionItem(m_posButton.items[1], 0, rcItem.Height());
    }
    return CRect(x, y, x + m_sizeTabBtn.cx, y + m_sizeTabBtn.cy);
}

// A selection past the end moves to the last item a user can stand on; none leaves no
// selection at all.
void CDuiTabCtrl::CorrectSelection()
{
    // Only a selection past the end is changed: the search runs backwards for the last visible
    // item that is not an outlink. Example: 4 items with the selection at 4, item 3 an outlink and
    // item 2 visible gives 2. A hover index past the end is cleared.
    const int nCount = GetItemCount();
    if (m_nDownItem >= nCount) {
        m_nDownItem = -1;
        for (int i = nCount - 1; i >= 0; --i) {
            if (m_vecItemInfo[i].bVisible && !m_vecItemInfo[i].bOutLink) {
                m_nDownItem = i;
                break;
            }
        }
    }
    if (m_nHoverItem >= nCount)
        m_nHoverItem = -1;
}

void CDuiTabCtrl::ShowSelectedPage(BOOL bFocus)
{
    // Every page is hidden except the selected one. Focus moves only when asked for and only when
    // the selected item has a page.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (CControlBase* pPage = m_vecItemInfo[i].pControl)
            pPage->SetVisible(i == m_nDownItem ? TRUE : FALSE);
    }
    if (bFocus && m_nDownItem >= 0 && m_nDownItem < GetItemCount() && m_vecItemInfo[m_nDownItem].pControl)
        m_vecItemInfo[m_nDownItem].pControl->SetWindowFocus();
}

// CControlBase overrides: geometry and visibility

void CDuiTabCtrl::SetControlRect(CRect rc)
{
    // A resize refits the item size and places the items without resetting the close buttons; the
    // selection is not rechecked.
    m_rc = rc;
    FitItemSize();
    PlaceItems(FALSE);
    UpdateControl(TRUE);
}

void CDuiTabCtrl::SetControlVisible(BOOL bIsVisible)
{
    // Pages follow the control's visibility, but only the selected page is ever shown.
    CControlBaseFont::SetControlVisible(bIsVisible);
    for (int i = 0; i < GetItemCount(); ++i) {
        if (CControlBase* pPage = m_vecItemInfo[i].pControl)
            pPage->SetControlVisible(bIsVisible && i == m_nDownItem);
    }
}

void CDuiTabCtrl::HideControlWnd()
{
    SetControlWndVisible(FALSE);
}

void CDuiTabCtrl::ShowControlWnd()
{
    SetControlWndVisible(TRUE);
}

// CControlBase overrides: input

CRect CDuiTabCtrl::StripRect() const
{
    // The strip is the part of the control holding the items: a vertical strip limits the width to
    // the left padding plus the strip width, and a horizontal one limits the height in the same
    // way.
    CRect rc = m_rc;
    if (m_nTabType == TAB_TYPE_VERTICAL)
        rc.right = std::min(rc.right, rc.left + m_nTabLeftPading + m_nTabCtrlWidth);
    else
        rc.bottom = std::min(rc.bottom, rc.top + m_nTabTopPading + m_nTabCtrlHeight);
    return rc;
}

BOOL CDuiTabCtrl::OnCheckMouseResponse(UINT /*nFlags*/, CPoint point)
{
    // Points outside the strip, in the page area, return TRUE. Inside the strip only a visible
    // item's rectangle returns TRUE.
    if (!StripRect().PtInRect(point))
        return TRUE;
    for (const TabItemInfo& item : m_vecItemInfo) {
        if (item.bVisible && item.rc.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

void CDuiTabCtrl::RefreshTooltip(int nItem)
{
    // Tips are off when tab-tip is 0, and the tip of the item already shown is not set again.
    if (!m_nTabTip || nItem < 0 || nItem >= GetItemCount() || m_nTipItem == nItem)
        return;
    const TabItemInfo& item = m_vecItemInfo[nItem];
    CString strTip;
    // An item marked bNeedTip shows its own text, otherwise its page's tooltip; an empty tip
    // clears the current one.
    if (item.bNeedTip)
        strTip = item.strText;
    else if (item.pControl)
        strTip = item.pControl->GetTooltip();
    if (strTip.IsEmpty()) {
        ClearTooltip();
        m_nTipItem = -1;
        return;
    }
    SetTooltip(this, strTip, item.rc, TRUE, 0);
    m_nTipItem = nItem;
}

BOOL CDuiTabCtrl::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // Hover rules: outside the control the hover is cleared. Over the same hovered item it is
    // kept. Over the selected item the hover is -1 and only the tip is refreshed. Anywhere else
    // the first visible item under the point is hovered.
    const int nOldHover = m_nHoverItem;
    BOOL bButtonChanged = FALSE;
    if (!m_rc.PtInRect(point)) {
        m_nHoverItem = -1;
        m_nTipItem = -1;
    } else if (m_nHoverItem >= 0 && m_nHoverItem < GetItemCount() && m_vecItemInfo[m_nHoverItem].rc.PtInRect(point)) {
        RefreshTooltip(m_nHoverItem);
    } else {
        m_nHoverItem = -1;
        if (m_nDownItem >= 0 && m_nDownItem < GetItemCount() && m_vecItemInfo[m_nDownItem].rc.PtInRect(point)) {
            RefreshTooltip(m_nDownItem);
        } else {
            for (int i = 0; i < GetItemCount(); ++i) {
                if (m_vecItemInfo[i].bVisible && m_vecItemInfo[i].rc.PtInRect(point)) {
                    m_nHoverItem = i;
                    RefreshTooltip(i);
                    break;
                }
            }
        }
    }
    // Close-button states are 1 under the point and 0 otherwise, tested in control-local
    // coordinates. The control repaints only when the hover or a button state changed.
    if (m_pImageTabBtn) {
        const CPoint ptLocal(point.x - m_rc.left, point.y - m_rc.top);
        for (TabItemInfo& item : m_vecItemInfo) {
            const int nState = (item.bVisible && item.rcButton.PtInRect(ptLocal)) ? 1 : 0;
            if (item.nButtonState != nState) {
                item.nButtonState = nState;
                bButtonChanged = TRUE;
            }
        }
    }
    if (nOldHover != m_nHoverItem || bButtonChanged)
        UpdateControl(FALSE);
    return FALSE;
}

BOOL CDuiTabCtrl::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // A close-button press is handled first: the button turns to state 2 and the parent is
    // notified with the item index, while the selection stays unchanged.
    if (m_pImageTabBtn) {
        const CPoint ptLocal(point.x - m_rc.left, point.y - m_rc.top);
        for (int i = 0; i < GetItemCount(); ++i) {
            TabItemInfo& item = m_vecItemInfo[i];
            if (item.bVisible && item.rcButton.PtInRect(ptLocal)) {
                item.nButtonState = 2;
                UpdateControl(FALSE);
                SendMessage(kNotifyCloseButton, i, 0);
                return TRUE;
            }
        }
    }
    // Only the hovered item can be selected. Because the hover is -1 over the selected item,
    // clicking it again falls through to FALSE.
    if (m_nHoverItem >= 0 && m_nHoverItem < GetItemCount() && m_vecItemInfo[m_nHoverItem].rc.PtInRect(point)) {
        SetSelectItem(m_nHoverItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiTabCtrl::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT /*nLines*/)
{
    // Scrolling reaches the selected page only while the point lies inside the selected item's tab
    // rectangle.
    TabItemInfo* pItem = GetItem(m_nDownItem);
    if (!pItem || !pItem->pControl || !pItem->rc.PtInRect(point))
        return FALSE;
    return pItem->pControl->OnMouseScroll(bVertical, nFlags, point);
}

BOOL CDuiTabCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    // Keys go to the selected item's page, if it has one.
    TabItemInfo* pItem = GetItem(m_nDownItem);
    if (!pItem || !pItem->pControl)
        return FALSE;
    return pItem->pControl->OnKeyDown(nChar, nRepCnt, nModifiers);
}

BOOL CDuiTabCtrl::OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    TabItemInfo* pItem = GetItem(m_nDownItem);
    if (!pItem || !pItem->pControl)
        return FALSE;
    return pItem->pControl->OnKeyUp(nChar, nRepCnt, nModifiers);
}

// painting (CDuiTabPainter)

void CDuiTabCtrl::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    CDuiTabPainter(*this).DrawStrip(dc);
}

BOOL CDuiTabCtrl::DrawSubControls(CDC& dc, CRect rcUpdate)
{
    // While a slide runs and both the old and new items have pages, the painter draws the slide
    // instead of the children.
    if (m_bRunTime && GetItem(m_nOldItem) && GetItem(m_nDownItem) && GetItem(m_nOldItem)->pControl
        && GetItem(m_nDownItem)->pControl) {
        CDuiTabPainter(*this).DrawSlide(dc, rcUpdate);
        return TRUE;
    }
    return CControlBaseFont::DrawSubControls(dc, rcUpdate);
}

// One step of the slide; a count of 0 or below slides in one step, and a step never
// shrinks to nothing, so every slide ends.
BOOL CDuiTabCtrl::OnControlTimer()
{
    if (!m_bRunTime || !GetItem(m_nOldItem)) {
        m_bRunTime = FALSE;
        return FALSE;
    }
    const bool bVertical = m_nTabType == TAB_TYPE_VERTICAL;
    const int nExtent = bVertical ? m_rc.Height() : m_rc.Width();
    // Example: a width of 400 with a count of 8 moves 50 per tick and ends after 8 ticks. A count
    // of 0 moves all 400 at once, and a width of 3 with a count of 10 still moves 1 per tick.
    const int nStep = std::max(m_nAnimateCount > 0 ? nExtent / m_nAnimateCount : nExtent, 1);
    int& nOffset = bVertical ? m_nAnimateY : m_nAnimateX;
    bool bGoing;
    // Moving to a later item, the offset grows until it reaches the extent. Moving to an earlier
    // one, it falls until extent plus offset reaches 0; for example, an offset of -400 with an
    // extent of 400 stops the slide.
    if (m_nDownItem > m_nOldItem) {
        nOffset += nStep;
        bGoing = nOffset < nExtent;
    } else {
        nOffset -= nStep;
        bGoing = nExtent + nOffset > 0;
    }
    if (!bGoing)
        m_bRunTime = FALSE;
    // The repaint also runs on the final tick, so the pages go back to normal drawing once
    // m_bRunTime is cleared.
    UpdateControl(FALSE);
    return TRUE;
}
