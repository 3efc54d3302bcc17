/*
 * A popup menu window built from menu XML. Children are either short-form "item" elements
 * (numbered from 100), controls of their own, or separators. Nested "menu" elements are left for
 * sub-menus, and included files are limited to a fixed depth. LayoutItems stacks the visible items
 * under the top padding, widens the menu to its widest item, and shows the vertical scroll bar
 * (always the first control) when the content is taller than "max-height"; drawing shifts the rows
 * by the scroll offset. Menus link upward through their parent object, and closing clears that
 * link before the window closes. Clicks either queue an action or go to handlers and then close
 * the chain; arrow keys move a hover choice.
 */
#include "framework/controls/CDuiMenu.h"
#include "framework/controls/CMenuItem.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/objects/DuiObjectTree.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include "platform/AfxMsgMap.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CDuiMenu, CDlgPopup)

BEGIN_MESSAGE_MAP(CDuiMenu, CDlgPopup)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// Short-form items are numbered from 100 upward, in document order, on each load.
const UINT kFirstShortItemID = 100;
// Every separator shares this ID; LayoutItems uses it to leave separators out of the final
// repositioning pass.
const UINT kSeparatorID = static_cast<UINT>(-1);
const int kTextMargin = 4;
const int kSubMenuArrowRoom = 20;
const int kDefaultPadding = 2;
const int kMaxIncludeDepth = 8;

void ParseColorValue(Gdiplus::Color& clr, const CString& strValue)
{
    // A value with a comma is parsed as a list of components; anything else is read as a hex
    // string.
    if (strValue.Find(L',') >= 0)
        CDuiObject::ParseColor(clr, strValue, clr);
    else
        CDuiObject::HexStringToColor(clr, strValue);
}

bool IsMenuItem(CControlBase* pControl)
{
    return pControl && pControl->IsClass(L"menuitem");
}

int TextWidth(const CString& strFont, int nSize, int nStyle, const CString& strText)
{
    if (strText.IsEmpty())
        return 0;
    // A font is created for every measurement. An empty title, or a font that cannot be created,
    // measures 0.
    const std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(strFont, nSize, nStyle);
    if (!pFont)
        return 0;
    Gdiplus::StringFormat format;
    PrepareTitleFormat(format);
    return MeasureTextSize(*pFont, &format, strText).cx;
}

} // namespace

// construction

CDuiMenu::CDuiMenu(CString strFont, int nFontSize, int nFontStyle)
{
    m_strFont = DuiSystem::Instance()->GetDefaultFont(strFont);
    m_nFontWidth = nFontSize;
    m_nFontStyle = nFontStyle;
    // The scroll bar is created first and stays at index 0, which is why InsertControl adds one to
    // every position. Its rectangle is replaced in LayoutItems.
    m_pScrollV = new CDuiScrollVertical(nullptr, this, DuiKit::kIdScrollVertical, CRect(-8, 0, 0, 0), TRUE);
    m_vecControl.push_back(m_pScrollV);
}

CDuiMenu::~CDuiMenu()
{
    // Unhooks the menu from the item that opened it, so the item no longer refers to it.
    ReleaseOwnerItem();
    delete m_pImageRowHover;
    delete m_pImagePopupArrow;
    m_pImageRowHover = nullptr;
    m_pImagePopupArrow = nullptr;
    // The items lent these images: they forget them before the base deletes the items.
    for (CControlBase* pControl : m_vecControl) {
        if (IsMenuItem(pControl)) {
            static_cast<CMenuItem*>(pControl)->SetHoverImage(nullptr);
            static_cast<CMenuItem*>(pControl)->SetArrowImage(nullptr);
        }
    }
}

// opening

CDuiMenu* CDuiMenu::OpenForControl(CControlBase* pControl, CString strMenu, const DuiPosition& posMenu)
{
    if (!pControl || strMenu.IsEmpty())
        return nullptr;
    const CRect rc = pControl->GetRect();
    CPoint point(rc.CenterPoint().x, rc.bottom);
    // With at least two position items, the point is evaluated inside the control's rectangle.
    // Otherwise it is the middle of the control's bottom edge.
    if (posMenu.nCount >= 2)
        point = CPoint(EvaluatePositionItem(posMenu.items[0], rc.left, rc.right),
            EvaluatePositionItem(posMenu.items[1], rc.top, rc.bottom));
    // The point is in the coordinates of the window that shows the control.
    HWND hWnd = pControl->GetHWND() ? pControl->GetHWND() : pControl->GetParentHWND();
    if (hWnd)
        ::ClientToScreen(hWnd, &point);
    CDuiMenu* pMenu = new CDuiMenu(CString(), 14, 0);
    pMenu->SetParentObject(pControl);
    if (!pMenu->LoadXmlFileAt(strMenu, pControl->GetParentDialog(TRUE), point.x, point.y, kActionMenuMessage, CString())
        || !pMenu->GetSafeHwnd()) {
        // On failure the new menu is deleted here and null is returned.
        delete pMenu;
        return nullptr;
    }
    // Items three and four use only their far-edge flag, which puts the menu's right or bottom
    // edge at the point instead of its left or top edge.
    if (posMenu.nCount >= 4) {
        CRect rcMenu;
        pMenu->GetWindowRect(&rcMenu);
        if (posMenu.items[2].bFromFar)
            rcMenu.OffsetRect(-rcMenu.Width(), 0);
        if (posMenu.items[3].bFromFar)
            rcMenu.OffsetRect(0, -rcMenu.Height());
        pMenu->MoveWindow(&rcMenu, TRUE);
    }
    pMenu->ShowWindow(SW_SHOW);
    pMenu->SetForegroundWindow();
    return pMenu;
}

CDuiMenu* CDuiMenu::OpenTrayMenu(CDlgBase* pDialog, CDuiHandler* pHandler, CString strMenu)
{
    if (!pDialog || strMenu.IsEmpty())
        return nullptr;
    pDialog->SetForegroundWindow();
    CDuiMenu* pMenu = new CDuiMenu(DuiSystem::Instance()->GetDefaultFont(CString()), 14, 0);
    pMenu->SetParentObject(pDialog);
    if (pHandler)
        pMenu->RegisterHandler(pHandler);
    CPoint point;
    ::GetCursorPos(&point);
    if (!pMenu->LoadXmlFileAt(strMenu, pDialog, point.x, point.y, kMenuMessage, CString()) || !pMenu->GetSafeHwnd()) {
        delete pMenu;
        return nullptr;
    }
    CRect rcMenu;
    pMenu->GetWindowRect(&rcMenu);
    // The menu opens at the cursor and is then moved by PlaceTrayMenu against the screen width.
    rcMenu = CDlgBase::PlaceTrayMenu(rcMenu, ::GetSystemMetrics(SM_CXSCREEN));
    pMenu->MoveWindow(&rcMenu, TRUE);
    pMenu->ShowWindow(SW_SHOW);
    pMenu->SetForegroundWindow();
    return pMenu;
}

// loading

BOOL CDuiMenu::LoadXmlFileAt(CString strXmlFile, CWnd* pOwner, int x, int y, UINT uMessageID, CString strSubItem)
{
    // Owner, point and message are stored before loading, because Load creates the window from
    // them.
    m_pOwnerWnd = pOwner;
    m_point = CPoint(x, y);
    m_uMessageID = uMessageID;
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strXmlFile))
        return FALSE;
    m_strXmlFile = strXmlFile;
    m_strXmlText.Empty();
    return LoadRoot(xmlDoc.child(L"menu"), strSubItem);
}

BOOL CDuiMenu::LoadXmlText(CString strXmlText, CWnd* pOwner, int x, int y, UINT uMessageID, CString strSubItem)
{
    m_pOwnerWnd = pOwner;
    m_point = CPoint(x, y);
    m_uMessageID = uMessageID;
    DuiXmlDoc xmlDoc;
    if (!xmlDoc.load(strXmlText.GetString(), pugi::parse_default))
        return FALSE;
    m_strXmlText = strXmlText;
    return LoadRoot(xmlDoc.child(L"menu"), strSubItem);
}

BOOL CDuiMenu::LoadRoot(DuiXmlRef root, CString strSubItem)
{
    if (!root)
        return FALSE;
    // With a sub-item name, the root's attributes are loaded without items or window, then the
    // named nested menu is loaded in full on top of them.
    if (strSubItem.IsEmpty())
        return Load(root, TRUE);
    Load(root, FALSE);
    return LoadSubMenu(root, strSubItem);
}

// An item that names a menu file brings that file's items in; a file that brings itself
// in (or a ring of files) stops at a bounded depth instead of recursing without end.
BOOL CDuiMenu::LoadXmlFile(CString strXmlFile, CString strSubItem)
{
    // The depth is raised around each nested load. A file that includes itself stops at the ninth
    // nesting level: that call returns FALSE and brings in nothing.
    if (m_nIncludeDepth >= kMaxIncludeDepth)
        return FALSE;
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strXmlFile))
        return FALSE;
    DuiXmlRef root = xmlDoc.child(L"menu");
    if (!root)
        return FALSE;
    ++m_nIncludeDepth;
    BOOL bLoaded = TRUE;
    if (!strSubItem.IsEmpty()) {
        Load(root, FALSE);
        bLoaded = LoadSubMenu(root, strSubItem);
    } else {
        // Included items are appended and laid out. This path never creates the window.
        LoadMenuItems(root, strXmlFile);
        LayoutItems();
    }
    --m_nIncludeDepth;
    return bLoaded;
}

BOOL CDuiMenu::LoadSubMenu(DuiXmlRef pNode, CString strName)
{
    // Fails when no "menu" element carries the given name.
    DuiXmlRef found = pNode.find_element(L"menu", L"name", strName);
    if (!found)
        return FALSE;
    m_strSubMenuName = strName;
    return Load(found, TRUE);
}

void CDuiMenu::LoadMenuItems(DuiXmlRef pNode, CString strXmlFile)
{
    const size_t nBefore = m_vecControl.size();
    m_controls.LoadChildren(pNode, [this](LPCTSTR lpszName) { return CreateControlByName(lpszName); }, TRUE);
    // Only the controls added by this call are tagged with the file they came from.
    for (size_t i = nBefore; i < m_vecControl.size(); ++i) {
        if (IsMenuItem(m_vecControl[i]))
            static_cast<CMenuItem*>(m_vecControl[i])->SetMenuXml(strXmlFile);
    }
}

BOOL CDuiMenu::Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls)
{
    // The window rectangle is seeded with the current width and item height before the base reads
    // the attributes.
    m_rc = CRect(0, 0, m_nMenuWidth, m_nItemHeight);
    CDlgPopup::Load(pXmlElem, FALSE);
    if (!pXmlElem)
        return FALSE;
    if (!bLoadSubControls)
        return TRUE;
    // The width comes from the element; without a window, one is created square, at least 1 by 1,
    // and LayoutItems resizes it afterwards.
    m_nMenuWidth = CDlgPopup::m_nWidth;
    if (!m_hWnd) {
        const CRect rcWindow(m_point.x, m_point.y, m_point.x + std::max(m_nMenuWidth, 1),
            m_point.y + std::max(m_nMenuWidth, 1));
        if (!Create(m_pOwnerWnd, rcWindow, m_uMessageID))
            return FALSE;
    }
    LoadItemElements(pXmlElem);
    // The handler is initialised before the layout, so anything it changes is measured.
    if (m_pDuiHandler)
        m_pDuiHandler->OnInit();
    LayoutItems();
    return TRUE;
}

// The children in document order: "item" elements are the short form, nested "menu"
// elements wait until they are opened, anything else is a control of its own.
void CDuiMenu::LoadItemElements(DuiXmlRef pNode)
{
    UINT uNextID = kFirstShortItemID;
    // The lambda returns a control only for tags other than "item" and "menu". Items and
    // separators add themselves, and nested menus are skipped.
    m_controls.LoadElements(pNode, [this, &uNextID](DuiXmlRef child) -> CControlBase* {
        const CString strTag = child.name();
        if (strTag == L"menu")
            return nullptr;
        if (strTag != L"item")
            return CreateControlByName(strTag);
        if (CString(child.attribute(L"type").value()) == L"separator") {
            AddSeparator(-1);
            return nullptr;
        }
        CString strTitle = child.attribute(L"title").value();
        ParseDuiString(strTitle);
        const CString strImage = child.attribute(L"image").value();
        // An image naming a file (it holds a '.') or an empty one takes the string overload;
        // anything else is read as a resource number.
        if (strImage.IsEmpty() || strImage.Find(L'.') >= 0)
            AddMenuItem(strTitle, uNextID++, strImage, 0, -1);
        else
            AddMenuItem(strTitle, uNextID++, static_cast<UINT>(_wtoi(strImage)), 0, -1);
        return nullptr;
    }, TRUE);
}

// items

CMenuItem* CDuiMenu::NewItem(CString strTitle, UINT uID, int nCheck)
{
    const int nNeeded = TextWidth(m_strFont, m_nFontWidth, m_nFontStyle, strTitle);
    // Example: left 30 with a 100-pixel title makes the menu at least 134 wide (30 + 100 + 4).
    if (nNeeded > m_nMenuWidth - m_nLeft - kTextMargin)
        m_nMenuWidth = m_nLeft + nNeeded + kTextMargin;
    // The rectangle stays empty until LayoutItems places the item.
    CMenuItem* pItem = new CMenuItem(m_hWnd, this, uID, CRect(), strTitle, m_nLeft, nCheck, TRUE, FALSE, FALSE);
    pItem->SetFont(m_strFont, m_nFontWidth, m_nFontStyle);
    return pItem;
}

int CDuiMenu::InsertControl(CControlBase* pControl, int nIndex)
{
    // Position 0 is the scroll bar: items go after it.
    const long long nAt = static_cast<long long>(nIndex) + 1;
    if (nIndex < 0 || nAt >= static_cast<long long>(m_vecControl.size()))
        m_vecControl.push_back(pControl);
    else
        m_vecControl.insert(m_vecControl.begin() + static_cast<ptrdiff_t>(nAt), pControl);
    LayoutItems();
    // The count returned includes the scroll bar.
    return static_cast<int>(m_vecControl.size());
}

int CDuiMenu::AddMenuItem(CString strTitle, UINT uID, CString strImage, int nCheck, int nIndex)
{
    CMenuItem* pItem = NewItem(strTitle, uID, nCheck);
    if (!strImage.IsEmpty())
        pItem->SetImage(strImage);
    return InsertControl(pItem, nIndex);
}

int CDuiMenu::AddMenuItem(CString strTitle, UINT uID, UINT nResourceID, int nCheck, int nIndex)
{
    CMenuItem* pItem = NewItem(strTitle, uID, nCheck);
    // -1 means the item has no image.
    if (nResourceID != static_cast<UINT>(-1))
        pItem->SetImage(nResourceID, L"PNG");
    return InsertControl(pItem, nIndex);
}

// A separator is a separator item: a one-pixel line that takes no mouse.
int CDuiMenu::AddSeparator(int nIndex)
{
    CMenuItem* pLine = new CMenuItem(m_hWnd, this, kSeparatorID, CRect(), CString(), m_nLeft, FALSE, TRUE, FALSE, FALSE);
    pLine->SetSeparator(TRUE);
    return InsertControl(pLine, nIndex);
}

CMenuItem* CDuiMenu::GetItemAtPoint(CPoint point)
{
    for (CControlBase* pControl : m_vecControl) {
        if (IsMenuItem(pControl) && pControl->GetRect().PtInRect(point))
            return static_cast<CMenuItem*>(pControl);
    }
    return nullptr;
}

CMenuItem* CDuiMenu::GetHoverMenuItem()
{
    for (CControlBase* pControl : m_vecControl) {
        // State 1 is the hover state; the first hovered item is returned.
        if (IsMenuItem(pControl) && static_cast<CMenuItem*>(pControl)->GetItemState() == 1)
            return static_cast<CMenuItem*>(pControl);
    }
    return nullptr;
}

CDuiMenu* CDuiMenu::GetParentMenu()
{
    return FindMenuFrom(GetParentObject());
}

CDuiMenu* CDuiMenu::FindMenuFrom(CDuiObject* pObject)
{
    // Walks up from the given object, so a sub-menu whose parent is an item still finds the menu
    // that holds that item.
    return static_cast<CDuiMenu*>(
        DuiObjectTree::FindUp(pObject, [](CDuiObject* pHolder) { return pHolder->IsClass(L"menu") != FALSE; }));
}

// Titles set on items by XML are measured too, so that a menu without "width" is as wide
// as its widest item.
int CDuiMenu::WidestItemWidth()
{
    int nWidest = 0;
    for (CControlBase* pControl : m_vecControl) {
        if (!IsMenuItem(pControl) || !pControl->GetVisible())
            continue;
        CMenuItem* pItem = static_cast<CMenuItem*>(pControl);
        if (pItem->IsSeparator())
            continue;
        int nWidth = m_nLeft + TextWidth(pItem->GetFontName(), pItem->GetFontWidth(), pItem->GetFontStyle(),
            pItem->GetTitle()) + kTextMargin;
        if (pItem->HasSubMenu())
            nWidth += kSubMenuArrowRoom;
        nWidest = std::max(nWidest, nWidth);
    }
    return nWidest;
}

void CDuiMenu::LayoutItems()
{
    // The width only ever grows. Shrinking titles never narrow the menu.
    m_nMenuWidth = std::max(m_nMenuWidth, WidestItemWidth());
    const int nWidth = m_nMenuWidth;
    // A top or bottom height of 0 falls back to 2 pixels of padding.
    int y = m_nTopHeight != 0 ? m_nTopHeight : kDefaultPadding;
    m_layout.clear();
    for (CControlBase* pControl : m_vecControl) {
        if (!IsMenuItem(pControl))
            continue;
        CMenuItem* pItem = static_cast<CMenuItem*>(pControl);
        pItem->SetFrameWidth(m_nFrameWidth);
        pItem->SetTextColor(m_clrText);
        CRect rcItem;
        // Hidden items get an empty rectangle and take no room.
        if (!pItem->GetVisible()) {
            rcItem = CRect();
        } else if (pItem->IsSeparator()) {
            // A separator is drawn as a one-pixel line indented to the text column, but advances
            // the row position by "sep-height".
            rcItem = CRect(m_nLeft + 1, y + 1, nWidth - 1, y + 2);
            y += m_nSepHeight;
        } else {
            // Example: item height 24 with top padding 2 places the first row at 2 to 26 and the
            // second at 26 to 50.
            rcItem = CRect(2, y, nWidth - 2, y + m_nItemHeight);
            y += m_nItemHeight;
            pItem->SetLeft(m_nLeft);
            if (m_pImageRowHover)
                pItem->SetHoverImage(m_pImageRowHover);
            else
                pItem->SetHoverColor(m_clrRowHover);
            if (m_pImagePopupArrow)
                pItem->SetArrowImage(m_pImagePopupArrow);
        }
        m_layout.emplace_back(pItem, rcItem);
    }
    m_nContentHeight = y + (m_nBottomHeight != 0 ? m_nBottomHeight : kDefaultPadding);
    // A "max-height" of 0 means no limit, so the scroll bar stays hidden.
    const BOOL bScroll = m_nMaxHeight > 0 && m_nMaxHeight < m_nContentHeight;
    const int nHeight = bScroll ? m_nMaxHeight : m_nContentHeight;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CDlgPopup::m_nWidth = nWidth;
    CDlgPopup::m_nHeight = nHeight;
    m_rc = CRect(0, 0, nWidth, nHeight);
    for (auto& entry : m_layout) {
        // With the scroll bar showing, rows are narrowed to leave room for it; empty rectangles
        // stay empty.
        if (bScroll && !entry.second.IsRectEmpty())
            entry.second.right = nWidth - m_nScrollWidth - 2;
        entry.first->SetRect(entry.second);
    }
    if (bScroll)
        m_pScrollV->SetRect(CRect(nWidth - 1 - m_nScrollWidth, 1, nWidth - 1, m_nMaxHeight - 1));
    m_pScrollV->SetControlVisible(bScroll);
    // The range is the full content height in pixels; ScrollOffset maps the position onto the
    // hidden part.
    m_pScrollV->SetScrollMaxRange(m_nContentHeight);
    for (CControlBase* pControl : m_vecControl) {
        // Controls other than items, separators and the scroll bar re-read their own positions
        // against the new size.
        if (pControl != m_pScrollV && !IsMenuItem(pControl) && pControl->GetID() != kSeparatorID)
            pControl->OnPositionChange();
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDuiMenu::CloseLevel()
{
    // Closing a single level gives the parent menu back its auto-close and the foreground.
    if (CDuiMenu* pParent = GetParentMenu()) {
        pParent->SetAutoClose(TRUE);
        if (pParent->GetSafeHwnd())
            pParent->SetForegroundWindow();
    }
    ReleaseOwnerItem();
    SetParentObject(nullptr);
    CloseWindow();
}

void CDuiMenu::CloseChain()
{
    // The parent is fetched before the link is cleared, then closed in turn, up to the root menu.
    CDuiMenu* pParent = GetParentMenu();
    ReleaseOwnerItem();
    SetParentObject(nullptr);
    CloseWindow();
    if (pParent)
        pParent->CloseChain();
}

void CDuiMenu::ReleaseOwnerItem()
{
    CDuiObject* pOwner = GetParentObject();
    if (pOwner && pOwner->IsClass(L"menuitem"))
        static_cast<CMenuItem*>(pOwner)->ForgetSubMenu(this);
}

// CDuiObject overrides

BOOL CDuiMenu::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"menu") == 0)
        return TRUE;
    return CDlgPopup::IsClass(lpszName);
}

LPCTSTR CDuiMenu::GetClassName()
{
    return L"menu";
}

HRESULT CDuiMenu::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"title" || strName == L"font") {
        ParseDuiString(strValue);
        (strName == L"title" ? m_strTitle : m_strFont) = strValue;
        return 1;
    }
    // Numeric attributes map to members through pointers to members. _wtoi gives 0 for text that
    // is not a number.
    struct { LPCTSTR lpszName; int CDuiMenu::*pField; } numbers[] = {
        { L"fontwidth", &CDuiMenu::m_nFontWidth }, { L"item-height", &CDuiMenu::m_nItemHeight },
        { L"frame-width", &CDuiMenu::m_nFrameWidth }, { L"top-height", &CDuiMenu::m_nTopHeight },
        { L"bottom-height", &CDuiMenu::m_nBottomHeight }, { L"left", &CDuiMenu::m_nLeft },
        { L"sep-height", &CDuiMenu::m_nSepHeight }, { L"max-height", &CDuiMenu::m_nMaxHeight },
    };
    for (const auto& number : numbers) {
        if (strName == number.lpszName) {
            this->*number.pField = _wtoi(strValue);
            return 1;
        }
    }
    if (strName == L"crrowhover") {
        ParseColorValue(m_clrRowHover, strValue);
        return 1;
    }
    if (strName == L"crtext") {
        ParseColorValue(m_clrText, strValue);
        return 1;
    }
    if (strName == L"crback") {
        ParseColorValue(m_clrBack, strValue);
        // Turns on the background fill in DrawWindowContent.
        m_bSetBackColor = 1;
        return bLoading ? 1 : 0;
    }
    if (strName == L"img-rowhover")
        return OnAttributeImage(m_pImageRowHover, m_sizeRowHover, strValue, bLoading);
    if (strName == L"img-popuparrow")
        return OnAttributeImage(m_pImagePopupArrow, m_sizePopupArrow, strValue, bLoading);
    if (strName == L"img-scroll")
        return m_pScrollV->SetAttribute(L"image", strValue, bLoading);
    return E_FAIL;
}

HRESULT CDuiMenu::OnAttributeImage(Gdiplus::Image*& pImage, CSize& size, const CString& strValue, BOOL bLoading)
{
    // The items hold the old image only through the menu: they are given the new one at
    // the next layout.
    for (CControlBase* pControl : m_vecControl) {
        if (!IsMenuItem(pControl))
            continue;
        // The image being replaced is identified by the address of the reference, so each item
        // drops only that image.
        if (&pImage == &m_pImageRowHover)
            static_cast<CMenuItem*>(pControl)->SetHoverImage(nullptr);
        else
            static_cast<CMenuItem*>(pControl)->SetArrowImage(nullptr);
    }
    // The old image is deleted only after every item has let go of it. A failed load leaves no
    // image and a zero size.
    delete pImage;
    pImage = nullptr;
    size = CSize();
    if (strValue.IsEmpty() || !LoadControlImage(strValue, m_nImageEcm, pImage) || !pImage)
        return E_FAIL;
    size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return LoadingResult(bLoading);
}

// CDlgPopup overrides

void CDuiMenu::InitUI(CRect rcClient)
{
    CDlgPopup::InitUI(rcClient);
    // Item values are applied only when there are any, and only after the base has built the UI.
    if (m_vecMenuItemValue.empty())
        return;
    ApplyItemValues();
    LayoutItems();
}

void CDuiMenu::ApplyItemValues()
{
    for (const MenuItemValue& value : m_vecMenuItemValue) {
        CControlBase* pControl = GetControlByName(value.strName);
        if (!pControl)
            continue;
        if (!value.strTitle.IsEmpty() && pControl->IsClass(L"controlfont"))
            static_cast<CControlBaseFont*>(pControl)->SetControlTitle(value.strTitle);
        // nVisible 0 hides the control, any non-zero nDisable disables it, and an nCheck of -1
        // leaves the check mark unchanged.
        if (value.nVisible == 0)
            pControl->SetVisible(FALSE);
        if (value.nDisable != 0)
            pControl->SetDisable(TRUE);
        if (value.nCheck != -1 && IsMenuItem(pControl))
            static_cast<CMenuItem*>(pControl)->SetCheck(value.nCheck != 0);
    }
}

int CDuiMenu::ScrollOffset()
{
    const int nRange = m_pScrollV->GetScrollMaxRange();
    if (nRange <= 0 || !m_pScrollV->GetVisible())
        return 0;
    // Example: content 500 in a 300-pixel window hides 200; with a range of 500 at position 250
    // the offset is 100. The 64-bit product cannot overflow.
    const long long nHidden = std::max(0, m_nContentHeight - m_rc.Height());
    return static_cast<int>(nHidden * m_pScrollV->GetScrollCurrentPos() / nRange);
}

void CDuiMenu::DrawWindowContent(CDC& dc, CRect rcClient)
{
    // The rows stand at their laid-out places less the scroll offset.
    const int nOffset = ScrollOffset();
    for (const auto& entry : m_layout) {
        CRect rc = entry.second;
        if (!rc.IsRectEmpty())
            rc.OffsetRect(0, -nOffset);
        // Only rows whose place changed are moved.
        if (entry.first->GetRect() != rc)
            entry.first->SetControlRect(rc);
    }
    if (m_bSetBackColor) {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::SolidBrush brush(m_clrBack);
        graphics.FillRectangle(&brush, static_cast<INT>(rcClient.left), static_cast<INT>(rcClient.top),
            rcClient.Width(), rcClient.Height());
    }
}

// A click closes the menu and all its parents, unless it opens a sub-menu; an item with an
// action queues it, any other choice goes to the item and on to its handlers.
LRESULT CDuiMenu::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != DuiKit::kNotifyClick && uMsg != DuiKit::kNotifyCheck)
        return 0;
    CControlBase* pControl = GetControl(uID);
    if (!pControl)
        return 0;
    // Read before the message is forwarded, because a handler may delete the menu.
    const bool bOpensSubMenu = IsMenuItem(pControl) && static_cast<CMenuItem*>(pControl)->HasSubMenu();
    // The shared flag outlives the menu: if a handler destroyed it, the flag reads false and no
    // member is touched afterwards.
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!pControl->GetAction().IsEmpty()) {
        DuiSystem::Instance()->AddDuiActionTask(uID, uMsg, wParam, lParam, pControl->GetName(),
            pControl->GetAction(), pControl->GetParentDialog(TRUE));
    } else {
        CDlgPopup::OnControlMessage(uID, uMsg, wParam, lParam);
        if (!*alive)
            return 0;
    }
    // A check notification, or a click that opens a sub-menu, leaves the menus open.
    if (uMsg == DuiKit::kNotifyClick && !bOpensSubMenu)
        CloseChain();
    return 0;
}

// Closing by losing activation: when the mouse is not over the parent menu either, the
// user went elsewhere and the whole chain closes; otherwise the parent menu takes over.
BOOL CDuiMenu::OnCloseWindow()
{
    CDuiMenu* pParent = GetParentMenu();
    if (pParent && pParent->GetSafeHwnd() && !pParent->IsAutoClose()) {
        CPoint point;
        ::GetCursorPos(&point);
        CRect rcParent;
        pParent->GetWindowRect(&rcParent);
        // With the pointer over the parent, only this level closes and the parent stays open.
        if (rcParent.PtInRect(point)) {
            CloseLevel();
            return TRUE;
        }
        pParent->SetAutoClose(TRUE);
        CloseChain();
        return TRUE;
    }
    ReleaseOwnerItem();
    SetParentObject(nullptr);
    CloseWindow();
    return TRUE;
}

// keyboard: arrows move the choice, Enter or Space choose, Right opens a sub-menu, Left
// and Esc close this level.
std::vector<CMenuItem*> CDuiMenu::KeyboardItems()
{
    std::vector<CMenuItem*> items;
    for (CControlBase* pControl : m_vecControl) {
        if (!IsMenuItem(pControl))
            continue;
        CMenuItem* pItem = static_cast<CMenuItem*>(pControl);
        if (pItem->GetVisible() && !pItem->GetDisable() && !pItem->IsSeparator())
            items.push_back(pItem);
    }
    return items;
}

void CDuiMenu::MoveKeyboardChoice(int nStep)
{
    const std::vector<CMenuItem*> items = KeyboardItems();
    if (items.empty())
        return;
    CMenuItem* pCurrent = GetHoverMenuItem();
    int nIndex = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        // The current choice is the hovered item, or, with no hover, the last item in state 4.
        if (items[i] == pCurrent || (!pCurrent && items[i]->GetItemState() == 4))
            nIndex = static_cast<int>(i);
    }
    const int nCount = static_cast<int>(items.size());
    // Wraps around: with 5 items, stepping down from index 4 gives 0, and stepping up from 0 gives
    // (0 - 1 + 5) % 5 = 4. With no current choice, down starts at the first item and up at the
    // last.
    const int nNext = nIndex < 0 ? (nStep > 0 ? 0 : nCount - 1) : (nIndex + nStep + nCount) % nCount;
    for (CMenuItem* pItem : items)
        pItem->SetItemState(pItem->GetCheck() && pItem->IsSelect() ? 2 : 0);
    items[nNext]->SetItemState(items[nNext]->GetCheck() && items[nNext]->IsSelect() ? 4 : 1);
    ScrollIntoView(items[nNext]);
}

void CDuiMenu::ScrollIntoView(CMenuItem* pItem)
{
    if (!m_pScrollV->GetVisible())
        return;
    for (const auto& entry : m_layout) {
        if (entry.first != pItem)
            continue;
        const int nHidden = m_nContentHeight - m_rc.Height();
        const int nRange = m_pScrollV->GetScrollMaxRange();
        if (nHidden <= 0 || nRange <= 0)
            return;
        int nOffset = ScrollOffset();
        // The offset moves only as far as needed to show the row. The conversion back to a scroll
        // position rounds up: hidden 200, range 500, offset 100 gives (50000 + 199) / 200 = 250.
        if (entry.second.top < nOffset)
            nOffset = entry.second.top;
        else if (entry.second.bottom > nOffset + m_rc.Height())
            nOffset = entry.second.bottom - m_rc.Height();
        m_pScrollV->SetScrollCurrentPos(static_cast<int>((static_cast<long long>(nOffset) * nRange + nHidden - 1) / nHidden));
        m_pScrollV->UpdateControl(TRUE);
        return;
    }
}

BOOL CDuiMenu::OnPopupKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    CMenuItem* pItem = GetHoverMenuItem();
    if (!pItem) {
        // With no hovered item, the last item in state 4 is the one acted on.
        for (CMenuItem* pCandidate : KeyboardItems()) {
            if (pCandidate->GetItemState() == 4)
                pItem = pCandidate;
        }
    }
    switch (nChar) {
    case VK_DOWN:
        MoveKeyboardChoice(1);
        return TRUE;
    case VK_UP:
        MoveKeyboardChoice(-1);
        return TRUE;
    case VK_RETURN:
    case VK_SPACE:
        if (pItem)
            pItem->Choose();
        return TRUE;
    case VK_RIGHT:
        if (pItem && pItem->HasSubMenu())
            pItem->ShowPopupMenu();
        return TRUE;
    case VK_LEFT:
        // Left closes only sub-menus; the root menu stays open.
        if (GetParentMenu())
            CloseLevel();
        return TRUE;
    case VK_ESCAPE:
        if (GetParentMenu())
            CloseLevel();
        else
            OnCloseWindow();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDuiMenu::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pScrollV->GetVisible()) {
        const int nRange = m_pScrollV->GetScrollMaxRange();
        // The wheel delta is subtracted straight from the position and clamped to 0 through the
        // range. Resetting the control state keeps a stale hover from sticking to a row that
        // moved.
        const int nPos = std::max(0, std::min(m_pScrollV->GetScrollCurrentPos() - zDelta, nRange));
        m_pScrollV->SetScrollCurrentPos(nPos);
        m_pScrollV->UpdateControl(TRUE);
        ResetControlState();
    }
    return CDlgPopup::OnMouseWheel(nFlags, zDelta, pt);
}
