/*
 * Turns a read-only edit into a combo box whose items come from the element's "item" children. A
 * press on the side button or the text part, or the down key (which sends itself the same part
 * notification), makes OpenList build a popup list under the control. OpenList fills that list
 * from the items and an optional XML file and selects the current value. The list reports choices
 * and deletions back through OnControlMessage: a choice sets the title and the value, then closes
 * the list. m_strComboValue is the selected value, and the title shows the name of the item whose
 * value matches it.
 */
#include "framework/controls/CDuiComboBox.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/controls/CPopupList.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"

namespace {

// A value with this prefix is looked up in the skin through DuiSystem::GetSkin.
const WCHAR kSkinPrefix[] = L"skin:";
// Part codes travel in wParam of kNotifyPart, and the press code travels in lParam.
const WPARAM kPartSideButton = 1;
const WPARAM kPartText = 2;
const LPARAM kPartPressed = 1;
const int kStateNormal = 0;
const int kStateFocused = 2;
const int kListTopMargin = 4;
const Gdiplus::ARGB kDefaultItemText = 0xFF001423;
const Gdiplus::ARGB kDefaultItemDesc = 0xFFFFFFFF;

} // namespace

// construction

CDuiComboBox::CDuiComboBox(HWND hWnd, CDuiObject* pParent) : CDuiEdit(hWnd, pParent)
{
    // Read-only keeps ShowEditWnd from opening a native edit, so the text changes only through the
    // list.
    m_bReadOnly = TRUE;
}

CDuiComboBox::~CDuiComboBox() = default;

// CDuiObject overrides

BOOL CDuiComboBox::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"combobox") == 0)
        return TRUE;
    return CDuiEdit::IsClass(lpszName);
}

LPCTSTR CDuiComboBox::GetClassName()
{
    return L"combobox";
}

LPCTSTR CDuiComboBox::GetBaseClassName()
{
    return L"edit";
}

// A value with a comma is parsed by ParseColor, with the old color as the fallback; any other
// value is read as a hex string.
void CDuiComboBox::ParseColorValue(Gdiplus::Color& clr, const CString& strValue)
{
    if (strValue.Find(L',') >= 0)
        CDuiObject::ParseColor(clr, strValue, clr);
    else
        CDuiObject::HexStringToColor(clr, strValue);
}

// Attributes the edit takes are handled first; each combo key returns S_FALSE, and unknown names
// return E_FAIL so a derived class can try them.
HRESULT CDuiComboBox::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiEdit::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"head-image")
        return OnAttributeListImage(m_headImage, strValue, bLoading);
    if (strName == L"del-image")
        return OnAttributeListImage(m_deleteImage, strValue, bLoading);
    if (strName == L"img-scroll") {
        m_strImageScroll = strValue;
        CDuiObject::ParseDuiString(m_strImageScroll);
    } else if (strName == L"value") {
        m_strComboValue = strValue;
        CDuiObject::ParseDuiString(m_strComboValue);
    } else if (strName == L"xml") {
        m_strXmlFile = strValue;
        CDuiObject::ParseDuiString(m_strXmlFile);
    } else if (strName == L"list-height") {
        // This caps the popup list's height through SetHeightLimit, and with isReverse it also
        // lifts the list's top.
        m_nListHeight = _wtoi(strValue);
    } else if (strName == L"crdesc") {
        ParseColorValue(m_clrDesc, strValue);
    } else if (strName == L"crhover") {
        ParseColorValue(m_clrHover, strValue);
    } else if (strName == L"clrlist") {
        ParseColorValue(m_clrList, strValue);
    } else if (strName == L"object-height") {
        m_nObjectHeight = _wtoi(strValue);
    } else if (strName == L"isReverse") {
        m_bReverse = _wtoi(strValue) != 0;
    } else {
        return E_FAIL;
    }
    return S_FALSE;
}

// A value with a dot or a colon names a file, and any other value names a resource number; for
// example, "128" gives nResourceID 128. An empty value, or a skin lookup that yields nothing,
// fails and leaves the image untouched.
HRESULT CDuiComboBox::OnAttributeListImage(ListImage& image, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strValue.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strValue);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    // Reset first so that exactly one of the resource number and the file is set.
    image = ListImage();
    if (strImage.Find(L'.') >= 0 || strImage.Find(L':') >= 0)
        image.strFile = strImage;
    else
        image.nResourceID = static_cast<UINT>(_wtoi(strImage));
    return bLoading ? S_FALSE : S_OK;
}

BOOL CDuiComboBox::Load(DuiXmlRef pXmlElem)
{
    if (!CDuiEdit::Load(pXmlElem))
        return FALSE;
    // Attributes are applied before this loop, so a "value" attribute already set here picks the
    // title. With duplicate values, the last matching item's name wins.
    for (DuiXmlRef node = pXmlElem.child(L"item"); node; node = node.next_sibling(L"item")) {
        ComboItemInfo item;
        item.strName = node.attribute(L"name").value();
        item.strDesc = node.attribute(L"desc").value();
        item.strValue = node.attribute(L"value").value();
        DuiSystem::Instance()->ExpandString(item.strName);
        DuiSystem::Instance()->ExpandString(item.strDesc);
        DuiSystem::Instance()->ExpandString(item.strValue);
        CDuiObject::ParseColor(item.clrText, node.attribute(L"crtext").value(), Gdiplus::Color(kDefaultItemText));
        CDuiObject::ParseColor(item.clrDesc, node.attribute(L"crdesc").value(), Gdiplus::Color(kDefaultItemDesc));
        CString strImage = node.attribute(L"image").value();
        if (strImage.Find(kSkinPrefix) == 0)
            strImage = DuiSystem::Instance()->GetSkin(strImage);
        // Unlike the list images, only a dot marks a file here; a non-empty name without a dot is
        // a resource number.
        if (!strImage.IsEmpty() && strImage.Find(L'.') < 0)
            item.nResourceID = _wtoi(strImage);
        else
            item.strImageFile = strImage;
        m_vecItem.push_back(item);
        if (!m_strComboValue.IsEmpty() && m_strComboValue == item.strValue)
            SetControlTitle(item.strName);
    }
    return TRUE;
}

// attributes

const ComboItemInfo* CDuiComboBox::GetItemInfo(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return nullptr;
    return &m_vecItem[nItem];
}

CPopupList* CDuiComboBox::GetPopupList()
{
    return static_cast<CPopupList*>(GetDlgPopup());
}

// operations

void CDuiComboBox::SetComboValue(CString strValue)
{
    m_strComboValue = strValue;
    if (CPopupList* pList = GetPopupList())
        pList->SetSelectItem(strValue);
    CString strTitle;
    for (const ComboItemInfo& item : m_vecItem) {
        if (item.strValue == strValue) {
            strTitle = item.strName;
            break;
        }
    }
    SetTitle(strTitle);
    UpdateControl(TRUE);
}

void CDuiComboBox::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return;
    // The list deletes by the same index, which holds because OpenList adds the items in vector
    // order. If the current value's item goes, the title is cleared while m_strComboValue is kept.
    const CString strValue = m_vecItem[nItem].strValue;
    m_vecItem.erase(m_vecItem.begin() + nItem);
    if (CPopupList* pList = GetPopupList())
        pList->DeleteItem(nItem);
    if (!strValue.IsEmpty() && strValue == m_strComboValue)
        SetControlTitle(CString());
}

CRect CDuiComboBox::GetListRect()
{
    // Inside a scrolled panel the control shows where its scrolled place is.
    CRect rcControl = m_rc;
    CDuiObject* pParent = GetParent();
    if (pParent && pParent->IsClass(L"div")) {
        CDuiPanel* pPanel = static_cast<CDuiPanel*>(pParent);
        // A virtual size of at least 1 means the panel scrolls, so its scroll offset is taken off.
        if (pPanel->GetVirtualWidth() >= 1 || pPanel->GetVirtualHeight() >= 1)
            rcControl.OffsetRect(-pPanel->GetVirtualLeft(), -pPanel->GetVirtualTop());
    }
    // The rectangle has zero height at the control's bottom edge, and the list's height comes from
    // its height limit. With isReverse, the top is lifted: a bottom of 200, object-height 30 and
    // list-height 150 give a top of 20.
    CRect rc(rcControl.left, rcControl.bottom, rcControl.right, rcControl.bottom);
    if (m_bReverse)
        rc.top = rcControl.bottom - m_nObjectHeight - m_nListHeight;
    return rc;
}

// CControlBase overrides

BOOL CDuiComboBox::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    // Only a plain down key opens the list, and only while the control has the focus state and is
    // the focus control.
    if (nChar != VK_DOWN || nFlags != 0 || m_buttonState != kStateFocused || !IsFocusControl())
        return FALSE;
    // The key goes through the same message path as a side-button press, so OnControlMessage opens
    // the list.
    SendMessage(DuiKit::kNotifyPart, kPartSideButton, kPartPressed);
    return TRUE;
}

LRESULT CDuiComboBox::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == DuiKit::kNotifyPart && (wParam == kPartSideButton || wParam == kPartText) && lParam == kPartPressed) {
        // A press while the list is already open opens no second list.
        if (!GetPopupList())
            OpenList();
    } else if (uMsg == DuiKit::kNotifyListChoose && GetPopupList()) {
        // lParam carries the chosen item's index.
        TakeChoice(static_cast<int>(lParam));
    } else if (uMsg == DuiKit::kNotifyListDelete && GetPopupList()) {
        // Deletion is honoured only when a delete image is configured.
        if (m_deleteImage.IsSet())
            DeleteItem(static_cast<int>(lParam));
    }
    return CDuiEdit::OnControlMessage(uID, uMsg, wParam, lParam);
}

void CDuiComboBox::OpenList()
{
    CPopupList* pList = new CPopupList;
    pList->SetParentObject(this);
    pList->SetBackColor(RGB(m_clrList.GetR(), m_clrList.GetG(), m_clrList.GetB()));
    pList->SetWidth(m_rc.Width());
    pList->SetHeightLimit(m_nListHeight);
    if (!m_strImageScroll.IsEmpty())
        pList->OnAttributeImageScroll(m_strImageScroll, TRUE);
    if (m_headImage.nResourceID != 0)
        pList->SetHeadImage(m_headImage.nResourceID, L"PNG");
    else if (!m_headImage.strFile.IsEmpty())
        pList->SetHeadImage(m_headImage.strFile);
    if (m_deleteImage.nResourceID != 0)
        pList->SetDeleteImage(m_deleteImage.nResourceID, L"PNG");
    else if (!m_deleteImage.strFile.IsEmpty())
        pList->SetDeleteImage(m_deleteImage.strFile);

    // The list is kept by this control as well as by the dialog: either may outlive it,
    // and it never reports to this control once the control has gone.
    if (CDlgBase* pDialog = GetParentDialog()) {
        pDialog->OpenDlgPopup(pList, GetListRect(), DuiKit::kMsgComboList, FALSE);
        // The control keeps the list only if the dialog actually took it as its popup.
        RareState().popup.Keep(pDialog->GetDlgPopup() == pList ? pList : nullptr);
    } else {
        OpenDlgPopup(pList, GetListRect(), DuiKit::kMsgComboList, FALSE);
    }
    // The popup is re-read because opening may not have happened, and in that case nothing more is
    // set up.
    pList = GetPopupList();
    if (!pList)
        return;

    pList->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    pList->SetHoverColor(m_clrHover);
    for (const ComboItemInfo& item : m_vecItem)
        pList->AddItem(item.strName, item.strDesc, item.strValue, item.nResourceID, item.strImageFile, item.clrText,
            item.clrDesc);
    // Items from the XML file come after the control's own items, so the control's indexes stay
    // first.
    if (!m_strXmlFile.IsEmpty())
        pList->LoadXmlFile(m_strXmlFile);
    // This selects the current value in the new list and refreshes the title.
    SetComboValue(m_strComboValue);
    ScrollToValue(pList);
    pList->ShowWindow(SW_SHOW);
}

// The item of the current value is scrolled up to the list's bottom edge when it lies
// below it.
void CDuiComboBox::ScrollToValue(CPopupList* pList)
{
    CDuiScrollVertical* pScroll = pList->GetScrollBar();
    if (!pList->IsScrollShown() || !pScroll)
        return;
    // The sum runs over the top margin plus each item's height up to and including the match, or
    // over all items if none matches. For example, a margin of 4 and ten 30-pixel items up to the
    // match give 304; a client height of 150 gives d = 154; a range of 600 gives r = 450; the
    // position is then 154*600/450 = 205.
    int nSum = kListTopMargin;
    for (int i = 0; i < pList->GetItemCount(); ++i) {
        const CPopupList::ListItemInfo* pItem = pList->GetItemInfo(i);
        nSum += pItem->rcItem.Height();
        if (pItem->strValue == m_strComboValue)
            break;
    }
    CRect rcClient;
    pList->GetClientRect(&rcClient);
    const int nRange = pScroll->GetScrollMaxRange();
    const int d = nSum - rcClient.Height();
    const int r = nRange - rcClient.Height();
    if (d > 0 && r > 0)
        pScroll->SetScrollCurrentPos(static_cast<int>(static_cast<long long>(d) * nRange / r));
}

void CDuiComboBox::TakeChoice(int nItem)
{
    CPopupList* pList = GetPopupList();
    CString strName, strValue;
    pList->GetItemName(nItem, strName);
    // The value changes only when the list gives one, but the title takes the name regardless.
    if (pList->GetItemValue(nItem, strValue))
        m_strComboValue = strValue;
    SetTitle(strName);
    m_bIsActive = FALSE;
    // The control leaves the active state and shows normal, keeping its frame state, before the
    // list closes.
    SetStates(kStateNormal, m_buttonState);
    InvalidateRect(&m_rc, TRUE);
    CloseList();
}

void CDuiComboBox::CloseList()
{
    CloseDlgPopup();
}
