/*
 * A menu row control. Skin attributes make it a plain command, a check item, a grouped check item,
 * a separator or a sub-menu opener, and Load can splice another menu file into its menu instead.
 * DrawControl paints every look once into side-by-side bands of a memory image and then copies the
 * band that m_enButtonState names. The mouse handlers and Choose move between states, toggle
 * checks (unchecking group siblings), and send notifications. The sub-menu is created in
 * ShowPopupMenu and tracked by pointer and window handle, which GetSubMenu re-checks before each
 * use. CloseSubMenu and the destructor detach it and close it.
 */
#include "framework/controls/CMenuItem.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/objects/CControlHost.h"
#include "framework/objects/DuiObjectTree.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include <algorithm>

namespace {

const int kStateNormal = 0;
const int kStateHover = 1;
// For check items band 2 is the checked look; for plain items it is the pressed look.
const int kStatePressed = 2;   // or checked
const int kStateDisabled = 3;
const int kStateCheckedHover = 4;
const int kStateCheckedDisabled = 5;
// The gap in pixels between the arrow and the item's right edge.
const int kArrowMargin = 6;
const Gdiplus::ARGB kHoverText = 0xFEFFFFFF;
const Gdiplus::ARGB kSeparatorLine = 0xFEE3E5E6;

void ParseColorValue(Gdiplus::Color& clr, const CString& strValue)
{
    // A value with a comma goes to ParseColor; anything else is read as a hex string.
    if (strValue.Find(L',') >= 0)
        CDuiObject::ParseColor(clr, strValue, clr);
    else
        CDuiObject::HexStringToColor(clr, strValue);
}

} // namespace

// construction

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // Titles are centred vertically unless something sets the alignment later.
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle, int nLeft, BOOL bSelect,
    BOOL bIsVisible, BOOL bIsDisable, BOOL /*bIsPressDown*/)
    : CControlBaseFont(hWnd, pParent, uID, rc, strTitle, bIsVisible, bIsDisable, TRUE)
{
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    m_nLeft = nLeft;
    m_bSelect = bSelect;
}

CMenuItem::~CMenuItem()
{
    // An open sub-menu no longer belongs to anyone: it forgets this item and closes.
    if (CDuiMenu* pMenu = GetSubMenu()) {
        // The parent link is cleared before the close, so the closing menu no longer names this
        // item.
        pMenu->SetParentObject(nullptr);
        pMenu->CloseWindow();
    }
    m_pPopupMenu = nullptr;
}

// CDuiObject overrides

BOOL CMenuItem::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"menuitem") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CMenuItem::GetClassName()
{
    return L"menuitem";
}

LPCTSTR CMenuItem::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CMenuItem::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"check") {
        if (strValue.IsEmpty())
            return E_FAIL;
        // SetCheck does nothing unless "select" is already on, so "select" must be set before
        // "check" for the check to take effect. "true" checks the item; any other non-empty value
        // unchecks it.
        SetCheck(strValue == L"true");
        return LoadingResult(bLoading);
    }
    if (strName == L"select")
        m_bSelect = ::StrToIntW(strValue);
    else if (strName == L"separator")
        SetSeparator(::StrToIntW(strValue));
    else if (strName == L"menu" || strName == L"group" || strName == L"value") {
        // These three string attributes are parsed the same way; the attribute name picks which
        // member receives the value.
        ParseDuiString(strValue);
        (strName == L"menu" ? m_strMenuXml : (strName == L"group" ? m_strGroupName : m_strValue)) = strValue;
    } else if (strName == L"crhover")
        ParseColorValue(m_clrHover, strValue);
    else if (strName == L"crdisable")
        ParseColorValue(m_clrTextDisable, strValue);
    else if (strName == L"left")
        m_nTextLeft = ::StrToIntW(strValue);
    else
        return E_FAIL;
    // S_FALSE, which is still a success code, is returned for every name handled in this chain.
    return S_FALSE;
}

// An element with a child (its nested "menu") opens a sub-menu. An item that names another
// menu file inside a menu brings that file's items into the menu in its place.
BOOL CMenuItem::Load(DuiXmlRef pXmlElem)
{
    // The base load comes first so that attributes such as "menu" are already set before the
    // checks below.
    const BOOL bLoaded = CControlBaseFont::Load(pXmlElem);
    if (pXmlElem.first_child())
        m_bIsPopup = TRUE;
    CDuiMenu* pMenu = GetParentMenu();
    if (pMenu && !m_strMenuXml.IsEmpty()) {
        pMenu->LoadXmlFile(m_strMenuXml, CString());
        // The parent menu loads the named file, and this item returns FALSE whatever the base load
        // gave.
        return FALSE;
    }
    return bLoaded;
}

// attributes

void CMenuItem::SetItemState(int nState)
{
    // Separators and disabled items keep their current look.
    if (m_bIsSeparator || m_bIsDisable)
        return;
    ShowState(nState);
}

void CMenuItem::SetSeparator(BOOL bSeparator)
{
    m_bIsSeparator = bSeparator;
    // A separator has one look and takes no mouse.
    if (m_bIsSeparator) {
        // A separator stops taking the mouse and always shows band 0.
        m_bRresponse = FALSE;
        m_enButtonState = kStateNormal;
    }
}

void CMenuItem::SetLeft(int nLeft)
{
    // Clearing m_bUpdate makes the next DrawControl rebuild every band. An unchanged value skips
    // that rebuild.
    if (m_nLeft != nLeft) {
        m_nLeft = nLeft;
        m_bUpdate = FALSE;
    }
}

void CMenuItem::SetFrameWidth(int nFrameWidth)
{
    if (m_nFrameWidth != nFrameWidth) {
        m_nFrameWidth = nFrameWidth;
        m_bUpdate = FALSE;
    }
}

void CMenuItem::SetTextColor(Gdiplus::Color clrText)
{
    // Colours are compared by their ARGB value.
    if (m_clrText.GetValue() != clrText.GetValue()) {
        m_clrText = clrText;
        m_bUpdate = FALSE;
    }
}

void CMenuItem::SetHoverColor(Gdiplus::Color clrHover)
{
    if (m_clrHover.GetValue() != clrHover.GetValue()) {
        m_clrHover = clrHover;
        m_bUpdate = FALSE;
    }
}

void CMenuItem::SetHoverImage(Gdiplus::Image* pImage)
{
    m_pImageHover = pImage;
    // The image size is cached for the source rectangle in DrawBand. A null image clears the size.
    m_sizeHover = pImage ? CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight())) : CSize();
    m_bUpdate = FALSE;
}

void CMenuItem::SetArrowImage(Gdiplus::Image* pImage)
{
    m_pImagePopupArrow = pImage;
    m_sizePopupArrow = pImage ? CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()))
                              : CSize();
    m_bUpdate = FALSE;
}

CDuiMenu* CMenuItem::GetSubMenu()
{
    // The pointer is kept only while IsLivePopup accepts the pointer and handle pair. Once the
    // window is gone, both are cleared and null is returned.
    if (!CDlgPopup::IsLivePopup(m_pPopupMenu, m_hPopupMenu)) {
        m_pPopupMenu = nullptr;
        m_hPopupMenu = nullptr;
    }
    return m_pPopupMenu;
}

void CMenuItem::ForgetSubMenu(CDuiMenu* pMenu)
{
    // Only the menu this item opened is forgotten; a call from any other menu changes nothing.
    if (m_pPopupMenu == pMenu) {
        m_pPopupMenu = nullptr;
        m_hPopupMenu = nullptr;
    }
}

// operations

BOOL CMenuItem::SetCheck(BOOL bCheck)
{
    // A non-check item returns FALSE, and a disabled one keeps and returns its current check.
    if (!m_bSelect)
        return FALSE;
    if (m_bIsDisable)
        return m_bCheck;
    const BOOL bChanged = (m_bCheck != bCheck);
    m_bCheck = bCheck;
    // The state is set even when the check does not change, but the repaint and the group update
    // happen only on a change.
    m_enButtonState = bCheck ? kStatePressed : kStateNormal;
    if (bChanged) {
        if (bCheck && !m_strGroupName.IsEmpty())
            UncheckGroup();
        UpdateControl(FALSE);
    }
    return m_bCheck;
}

void CMenuItem::UncheckGroup()
{
    // Only visible, enabled "menuitem" siblings with the same group name are unchecked, so a
    // disabled checked sibling keeps its check.
    CControlHost* pSiblings = DuiObjectTree::GetSiblingHost(this);
    if (!pSiblings)
        return;
    for (CControlBase* pControl : pSiblings->GetControls()) {
        if (pControl == this || !pControl->IsClass(L"menuitem") || !pControl->GetVisible() || pControl->GetDisable())
            continue;
        // The cast relies on the IsClass test above.
        CMenuItem* pItem = static_cast<CMenuItem*>(pControl);
        if (pItem->m_strGroupName != m_strGroupName || !pItem->m_bCheck)
            continue;
        pItem->m_bCheck = FALSE;
        pItem->m_enButtonState = kStateNormal;
        pItem->UpdateControl(FALSE);
    }
}

CDuiMenu* CMenuItem::GetParentMenu()
{
    return CDuiMenu::FindMenuFrom(m_pParentDuiObject);
}

// A sub-menu that is this item's own menu or one of the menus it was opened from would
// open itself again and again.
BOOL CMenuItem::OpensItself(const CString& strXml, const CString& strText) const
{
    // Walks from this item's menu up through each menu that opened it. GetParentMenu is not const,
    // hence the const_cast.
    for (CDuiMenu* pMenu = const_cast<CMenuItem*>(this)->GetParentMenu(); pMenu; pMenu = pMenu->GetParentMenu()) {
        // The source is compared by file name when there is no text, and by text otherwise. For
        // example, an item "fonts" in a menu loaded from a file whose sub-menu name is also
        // "fonts" returns TRUE.
        const bool bSameSource = strText.IsEmpty() ? pMenu->GetXmlFile() == strXml : pMenu->GetXmlText() == strText;
        if (bSameSource && pMenu->GetSubMenuName() == m_strName)
            return TRUE;
    }
    return FALSE;
}

void CMenuItem::ShowPopupMenu()
{
    // An open sub-menu or a non-opener does nothing, so repeated mouse moves do not stack menus.
    if (GetSubMenu() || !m_bIsPopup)
        return;
    CDuiMenu* pParentMenu = GetParentMenu();
    CString strXml = m_strMenuXml;
    CString strText;
    if (pParentMenu) {
        // Without its own "menu" attribute, the sub-menu is loaded from the parent menu's source,
        // with m_strName selecting the part to load.
        if (strXml.IsEmpty())
            strXml = pParentMenu->GetXmlFile();
        strText = pParentMenu->GetXmlText();
    }
    if ((strXml.IsEmpty() && strText.IsEmpty()) || OpensItself(strXml, strText))
        return;

    CDuiMenu* pMenu = new CDuiMenu(DuiSystem::Instance()->GetDefaultFont(CString()), 14, 0);
    // Auto close is held off on both menus while the sub-menu is built and placed. It is turned
    // back on at the end or on failure.
    pMenu->SetAutoClose(FALSE);
    pMenu->SetParentObject(this);
    pMenu->SetRowHoverColor(m_clrHover);
    CPoint point(m_rc.right, m_rc.top);
    const int nItemWidth = m_rc.Width();
    const int nItemHeight = m_rc.Height();
    CDlgBase* pOwner = GetParentDialog(TRUE);
    if (pParentMenu) {
        pParentMenu->SetAutoClose(FALSE);
        ::ClientToScreen(pParentMenu->GetSafeHwnd(), &point);
        // The new menu receives every item value the parent holds.
        for (const CDuiMenu::MenuItemValue& value : pParentMenu->GetItemValues())
            pMenu->AddItemValue(value);
    }
    const BOOL bLoaded = !strXml.IsEmpty()
        ? pMenu->LoadXmlFileAt(strXml, pOwner, point.x, point.y, CDuiMenu::kMenuMessage, m_strName)
        : pMenu->LoadXmlText(strText, pOwner, point.x, point.y, CDuiMenu::kMenuMessage, m_strName);
    if (!bLoaded || !pMenu->GetSafeHwnd()) {
        // A failed load leaves no window owning the menu, so it is deleted here.
        delete pMenu;
        if (pParentMenu)
            pParentMenu->SetAutoClose(TRUE);
        return;
    }
    m_pPopupMenu = pMenu;
    // The pointer and handle are stored together for the check in GetSubMenu.
    m_hPopupMenu = pMenu->GetSafeHwnd();
    // Kept inside the screen: to the left of the item, or up to the item's bottom.
    CRect rc;
    pMenu->GetWindowRect(&rc);
    if (rc.right > ::GetSystemMetrics(SM_CXSCREEN))
        rc.OffsetRect(-(rc.Width() + nItemWidth), 0);
    if (rc.bottom > ::GetSystemMetrics(SM_CYSCREEN))
        rc.OffsetRect(0, -(rc.Height() - nItemHeight));
    pMenu->MoveWindow(&rc, TRUE);
    pMenu->ShowWindow(SW_SHOW);
    pMenu->SetAutoClose(TRUE);
}

void CMenuItem::CloseSubMenu()
{
    CDuiMenu* pMenu = GetSubMenu();
    if (!pMenu)
        return;
    pMenu->SetParentObject(nullptr);
    pMenu->SetAutoClose(TRUE);
    pMenu->CloseWindow();
    m_pPopupMenu = nullptr;
    m_hPopupMenu = nullptr;
    if (CDuiMenu* pParentMenu = GetParentMenu()) {
        pParentMenu->SetAutoClose(TRUE);
        // The parent menu gets its auto close back and becomes the foreground window again.
        pParentMenu->SetForegroundWindow();
    }
}

void CMenuItem::Choose()
{
    // Disabled items and separators ignore the choice. An opener opens its sub-menu, a check item
    // reports and toggles, and a plain item reports a click.
    if (m_bIsDisable || m_bIsSeparator)
        return;
    if (m_bIsPopup) {
        ShowPopupMenu();
        return;
    }
    if (m_bSelect) {
        // The notification carries the check as it was before the toggle.
        SendMessage(DuiKit::kNotifyCheck, m_bCheck, 1);
        ToggleCheck();
        ShowState(CheckedState(TRUE));
        return;
    }
    SendMessage(DuiKit::kNotifyClick, 0, 0);
}

// state and input

int CMenuItem::CheckedState(BOOL bHover) const
{
    // For example, a checked check item gives 4 when hovered and 2 otherwise, while a plain item
    // gives 1 or 0.
    if (m_bSelect && m_bCheck)
        return bHover ? kStateCheckedHover : kStatePressed;
    return bHover ? kStateHover : kStateNormal;
}

void CMenuItem::ShowState(int nState)
{
    if (m_enButtonState == nState)
        return;
    m_enButtonState = nState;
    UpdateControl(FALSE);
}

void CMenuItem::ToggleCheck()
{
    if (m_strGroupName.IsEmpty()) {
        // A grouped item always ends up checked, so choosing a checked group item again keeps it
        // checked.
        m_bCheck = !m_bCheck;
        return;
    }
    m_bCheck = TRUE;
    UncheckGroup();
}

void CMenuItem::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    if (bIsDisable)
        m_enButtonState = (m_bSelect && m_bCheck) ? kStateCheckedDisabled : kStateDisabled;
    else
        m_enButtonState = m_bCheck ? kStatePressed : kStateNormal;
    InvalidateRect(&m_rc, TRUE);
}

BOOL CMenuItem::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While pressed, moves are ignored until the release or OnControlPressEnd clears m_bDown.
    if (m_bIsDisable || m_bIsSeparator || m_bDown)
        return FALSE;
    const int nOld = m_enButtonState;
    if (m_rc.PtInRect(point)) {
        m_enButtonState = CheckedState(TRUE);
        if (m_bIsPopup)
            ShowPopupMenu();
    } else {
        CDuiMenu* pMenu = GetParentMenu();
        // Leaving the item closes its sub-menu only when the mouse is over another item of the
        // same menu, so moving into the sub-menu keeps it open.
        if (m_bIsPopup && GetSubMenu() && pMenu) {
            CMenuItem* pOther = pMenu->GetItemAtPoint(point);
            if (pOther && pOther != this)
                CloseSubMenu();
        }
        m_enButtonState = CheckedState(FALSE);
    }
    if (m_enButtonState == nOld)
        return FALSE;
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CMenuItem::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || m_bIsSeparator || !m_rc.PtInRect(point))
        return FALSE;
    // m_bDown records that the press started on this item; the release depends on it.
    m_bDown = TRUE;
    if (m_bSelect) {
        // A check item shows its hovered look and reports its current check before the release
        // toggles it.
        ShowState(CheckedState(TRUE));
        SendMessage(DuiKit::kNotifyCheck, m_bCheck, 1);
    } else {
        ShowState(kStatePressed);
        SendMessage(DuiKit::kNotifyDown, 0, 0);
    }
    return TRUE;
}

void CMenuItem::OnControlPressEnd()
{
    if (!m_bDown)
        return;
    m_bDown = FALSE;
    ShowState(CheckedState(FALSE));
}

BOOL CMenuItem::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || m_bIsSeparator)
        return FALSE;
    const BOOL bWasDown = m_bDown;
    m_bDown = FALSE;
    if (!m_rc.PtInRect(point)) {
        if (m_bIsPopup) {
            // A release outside an opener gives its parent menu auto close and the foreground
            // back.
            if (CDuiMenu* pMenu = GetParentMenu()) {
                pMenu->SetAutoClose(TRUE);
                pMenu->SetForegroundWindow();
            }
        }
        ShowState(CheckedState(FALSE));
        return FALSE;
    }
    if (m_bSelect) {
        // The look follows the check as it stands after the release.
        if (bWasDown)
            ToggleCheck();
        ShowState(CheckedState(TRUE));
        return TRUE;
    }
    const int nOld = m_enButtonState;
    ShowState(kStateHover);
    // A click is sent only when the press started here and the look was not already hover.
    if (nOld != kStateHover && bWasDown)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return TRUE;
}

// drawing

int CMenuItem::BandCount() const
{
    if (m_bIsSeparator)
        return 1;
    // For example, a 200x24 check item needs a 1200x24 image, and a plain one needs 800x24.
    return m_bSelect ? 6 : 4;
}

void CMenuItem::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const int nBands = BandCount();
    if (!m_bUpdate || m_sizeMemDC != CSize(nBands * nWidth, nHeight)) {
        PrepareMemDC(dc, nBands * nWidth, nHeight);
        for (int i = 0; i < nBands; ++i)
            m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        for (int i = 0; i < nBands; ++i) {
            // Every look stays inside its own band.
            graphics.SetClip(Gdiplus::Rect(i * nWidth, 0, nWidth, nHeight));
            DrawBand(graphics, i, nWidth, nHeight);
        }
    }
    // The state is clamped to the band range. For example, a separator left in state 3 still shows
    // band 0.
    const int nBand = std::max(0, std::min(m_enButtonState, nBands - 1));
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, nBand * nWidth, 0, SRCCOPY);
}

void CMenuItem::DrawBand(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight)
{
    const int x = nBand * nWidth;
    const int m = m_nFrameWidth;
    const bool bHoverLook = !m_bIsSeparator
        && (nBand == kStateHover || (nBand == kStatePressed && !m_bSelect) || nBand == kStateCheckedHover);
    // The hover background is inset by the frame width on each side and is skipped when the item
    // is no wider than two frames.
    if (bHoverLook && nWidth > 2 * m) {
        const Gdiplus::Rect rcHover(x + m, 0, nWidth - 2 * m, nHeight);
        if (m_pImageHover) {
            graphics.DrawImage(m_pImageHover, rcHover, 0, 0, m_sizeHover.cx, m_sizeHover.cy, Gdiplus::UnitPixel);
        } else {
            Gdiplus::SolidBrush brush(m_clrHover);
            graphics.FillRectangle(&brush, rcHover);
        }
    }
    if (m_pImage)
        DrawBandImage(graphics, nBand, nWidth, nHeight);
    else
        DrawPlainMark(graphics, nBand, nWidth, nHeight);
    if (m_pImagePopupArrow && m_bIsPopup && m_sizePopupArrow.cx >= 2) {
        const int nArrowWidth = m_sizePopupArrow.cx / 2;
        const Gdiplus::Rect rcArrow(x + nWidth - nArrowWidth - kArrowMargin, (nHeight - m_sizePopupArrow.cy) / 2,
            nArrowWidth, m_sizePopupArrow.cy);
        // The arrow image holds two cells side by side, and odd bands take the right one. For a
        // 16-wide image each cell is 8 wide, and band 1 reads from x = 8.
        graphics.DrawImage(m_pImagePopupArrow, rcArrow, (nBand % 2) * nArrowWidth, 0, nArrowWidth,
            m_sizePopupArrow.cy, Gdiplus::UnitPixel);
    }
    DrawBandText(graphics, nBand, nWidth, nHeight);
}

void CMenuItem::DrawBandImage(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight)
{
    const int x = nBand * nWidth;
    const int nImageWidth = static_cast<int>(m_pImage->GetWidth());
    const int nImageHeight = static_cast<int>(m_pImage->GetHeight());
    // Without a separate arrow image, an opener's own image is its two-cell arrow.
    const bool bImageIsArrow = m_bIsPopup && !m_pImagePopupArrow;
    int nCells = 1;
    if (bImageIsArrow)
        nCells = 2;
    else if (!m_bIsSeparator)
        nCells = m_bSelect ? 6 : std::max(m_nImagePicCount, 1);
    const int nCellWidth = nImageWidth / nCells;
    const int nCellHeight = nImageHeight;
    if (nCellWidth <= 0 || nCellHeight <= 0)
        return;
    if (m_bIsSeparator) {
        const int y = (nHeight - nCellHeight) / 2;
        // The separator image is tiled across the width minus both frames and centred vertically.
        DrawImageTiled(graphics, m_pImage, CRect(x, y, x + nWidth - 2 * m_nFrameWidth, y + nCellHeight), 0, 0,
            nImageWidth, nImageHeight);
        return;
    }
    if (bImageIsArrow) {
        const Gdiplus::Rect rcCell(x + nWidth - nCellWidth - kArrowMargin, (nHeight - nCellHeight) / 2, nCellWidth,
            nCellHeight);
        graphics.DrawImage(m_pImage, rcCell, (nBand % 2) * nCellWidth, 0, nCellWidth, nCellHeight, Gdiplus::UnitPixel);
        return;
    }
    // A plain item with fewer cells than the band number uses cell 0. The cell is centred in the
    // left column, so m_nLeft 30 and a 16-wide cell give x + 7.
    const int nCell = m_bSelect ? nBand : (nCells > nBand ? nBand : 0);
    const Gdiplus::Rect rcCell(x + (m_nLeft - nCellWidth) / 2, (nHeight - nCellHeight) / 2, nCellWidth, nCellHeight);
    graphics.DrawImage(m_pImage, rcCell, nCell * nCellWidth, 0, nCellWidth, nCellHeight, Gdiplus::UnitPixel);
}

// Without images a separator is a thin line, a checked item shows a tick (a dot in a
// group) in its left column, and a sub-menu opener an arrow.
void CMenuItem::DrawPlainMark(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight)
{
    const int x = nBand * nWidth;
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // This is the same hover test that DrawBand and DrawBandText use.
    const bool bHoverText = nBand == kStateHover || (nBand == kStatePressed && !m_bSelect) || nBand == kStateCheckedHover;
    const Gdiplus::Color clrMark = nBand == kStateDisabled || nBand == kStateCheckedDisabled
        ? m_clrTextDisable : (bHoverText ? Gdiplus::Color(kHoverText) : m_clrText);
    if (m_bIsSeparator) {
        Gdiplus::SolidBrush brush((Gdiplus::Color(kSeparatorLine)));
        // The line is one pixel high at mid-height across the whole band.
        graphics.FillRectangle(&brush, x, nHeight / 2, nWidth, 1);
        return;
    }
    const bool bChecked = m_bSelect && (nBand == kStatePressed || nBand == kStateCheckedHover
        || nBand == kStateCheckedDisabled);
    // The mark is centred in the left column, which is m_nLeft wide.
    const Gdiplus::REAL cx = static_cast<Gdiplus::REAL>(x + m_nLeft / 2);
    const Gdiplus::REAL cy = static_cast<Gdiplus::REAL>(nHeight / 2);
    // A lone check item gets a tick, and a grouped one gets a filled dot.
    if (bChecked && m_strGroupName.IsEmpty()) {
        Gdiplus::Pen pen(clrMark, 2.0f);
        const Gdiplus::PointF tick[] = { { cx - 5, cy }, { cx - 1, cy + 4 }, { cx + 6, cy - 4 } };
        graphics.DrawLines(&pen, tick, 3);
    } else if (bChecked) {
        Gdiplus::SolidBrush brush(clrMark);
        graphics.FillEllipse(&brush, cx - 3.5f, cy - 3.5f, 7.0f, 7.0f);
    }
    // The drawn triangle stands in for the arrow only when the menu lends no arrow image.
    if (m_bIsPopup && !m_pImagePopupArrow) {
        Gdiplus::SolidBrush brush(clrMark);
        const Gdiplus::REAL ax = static_cast<Gdiplus::REAL>(x + nWidth - 12);
        const Gdiplus::PointF arrow[] = { { ax, cy - 4 }, { ax + 4, cy }, { ax, cy + 4 } };
        graphics.FillPolygon(&brush, arrow, 3);
    }
}

void CMenuItem::DrawBandText(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight)
{
    if (m_strTitle.IsEmpty() || m_bIsSeparator)
        return;
    const std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    PrepareTitleFormat(format);
    format.SetAlignment(StringAlignmentOfHAlign(m_uAlignment));
    format.SetLineAlignment(StringAlignmentOfVAlign(m_uVAlignment));
    // m_nTextLeft stays -1 unless "left" sets it, and then the text starts at the left column's
    // width.
    const int nTextLeft = m_nTextLeft >= 0 ? m_nTextLeft : m_nLeft;
    Gdiplus::Color clrText = m_clrText;
    if (nBand == kStateDisabled || nBand == kStateCheckedDisabled)
        clrText = m_clrTextDisable;
    else if (nBand == kStateHover || (nBand == kStatePressed && !m_bSelect) || nBand == kStateCheckedHover)
        clrText = Gdiplus::Color(kHoverText);
    Gdiplus::SolidBrush brush(clrText);
    // The text runs from the text start to the right edge of its band, whatever the band's
    // position.
    const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(nBand * nWidth + nTextLeft), 0.0f,
        static_cast<Gdiplus::REAL>(nWidth - nTextLeft), static_cast<Gdiplus::REAL>(nHeight));
    graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), pFont.get(), rcText, &format, &brush);
}
