/*
 * Fills a grid from the "column", "row" and "item" children of an XML element. Load walks the
 * children twice: all columns first, then all rows, so an item can be checked against the final
 * column count wherever its column elements sit in the document. Each row is appended with its
 * images resolved, and its "item" children go into columns 0, 1, 2… in order. Controls nested
 * inside an item are created by element name, loaded and hidden, then recorded in three places:
 * the grid's children, the grid's item-control list and the cell's own list, which the painter
 * later uses to place and show them.
 */
#include "framework/rich/CGridLoader.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/RichXmlAttributes.h"
#include "framework/runtime/DuiSystem.h"
#include <cwchar>

namespace {

using RichXml::Attribute;
using RichXml::ColourAttribute;
using RichXml::ExpandedAttribute;
using RichXml::IntegerAttribute;

// The comparison is exact, and the first of the three words that matches gives its paired value. A
// missing or unmatched attribute gives 0xFFFF, which the painter reads as "use the grid's own
// alignment".
UINT WordAttribute(DuiXmlRef node, const wchar_t* pszName, const wchar_t* const words[3], const UINT values[3])
{
    const CString strValue = Attribute(node, pszName);
    for (int i = 0; i < 3; ++i) {
        if (strValue == words[i])
            return values[i];
    }
    return 0xFFFF;
}

} // namespace

void CGridLoader::ResolveImage(const CString& strValue, CString& strFile, int& nIndex)
{
    // Both outputs are reset first, so an empty value leaves no file and index -1, which the
    // painter draws as no image.
    strFile.Empty();
    nIndex = -1;
    CString strImage = strValue;
    // Only a "skin:" prefix at the very start is looked up. The skin's answer then goes through
    // the same "." test, so a skin name that resolves to "a.png" yields a file.
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->GetSkin(strImage);
    if (strImage.Find(L'.') >= 0)
        strFile = strImage;
    else if (!strImage.IsEmpty())
        nIndex = _wtoi(strImage);
}

void CGridLoader::Load(DuiXmlRef pXmlElem)
{
    // The first pass over the children picks out only the columns, so an item finds its column
    // already present whatever the element order.
    for (DuiXmlRef child = pXmlElem.first_child(); child; child = child.next_sibling()) {
        if (wcscmp(child.name(), L"column") == 0)
            LoadColumn(child);
    }
    for (DuiXmlRef child = pXmlElem.first_child(); child; child = child.next_sibling()) {
        if (wcscmp(child.name(), L"row") == 0)
            LoadRow(child);
    }
}

void CGridLoader::LoadColumn(DuiXmlRef pColumn)
{
    static const wchar_t* const kAlign[3] = { L"left", L"center", L"right" };
    static const UINT kAlignValue[3] = { 0, 0x4000, 0x8000 };
    static const wchar_t* const kVAlign[3] = { L"top", L"middle", L"bottom" };
    static const UINT kVAlignValue[3] = { 0, 0x1000, 0x2000 };
    // Column 1 is appended at the end. A width of -1 when absent makes the painter size the column
    // from its header rectangle.
    m_grid.InsertColumn(-1, ExpandedAttribute(pColumn, L"title"), IntegerAttribute(pColumn, L"width", -1),
        ColourAttribute(pColumn, L"crtext"), WordAttribute(pColumn, L"align", kAlign, kAlignValue),
        WordAttribute(pColumn, L"valign", kVAlign, kVAlignValue));
}

void CGridLoader::LoadRow(DuiXmlRef pRow)
{
    CString strImage, strRightImage;
    int nImageIndex = -1, nRightImageIndex = -1;
    ResolveImage(Attribute(pRow, L"image"), strImage, nImageIndex);
    ResolveImage(Attribute(pRow, L"right-img"), strRightImage, nRightImageIndex);
    const int nRow = m_grid.InsertRow(-1, Attribute(pRow, L"id"), nImageIndex, ColourAttribute(pRow, L"crtext"),
        strImage, nRightImageIndex, strRightImage, IntegerAttribute(pRow, L"check", -1),
        ColourAttribute(pRow, L"crback"));
    // Only "item" children take a column slot. The counter still advances for an item that
    // LoadItem drops.
    int nColumn = 0;
    for (DuiXmlRef item = pRow.first_child(); item; item = item.next_sibling()) {
        if (wcscmp(item.name(), L"item") == 0)
            LoadItem(nRow, nColumn++, item);
    }
}

// An item beyond the last column has no cell to go into: neither it nor its controls are kept.
void CGridLoader::LoadItem(int nRow, int nColumn, DuiXmlRef pItem)
{
    if (nColumn >= m_grid.GetColumnCount())
        return;
    CString strImage;
    int nImageIndex = -1;
    ResolveImage(Attribute(pItem, L"image"), strImage, nImageIndex);
    const Gdiplus::Color clrText = ColourAttribute(pItem, L"crtext");
    const CString strLink = ExpandedAttribute(pItem, L"link");
    // A non-empty link makes the cell a link cell; otherwise it gets a title, an optional
    // second-line content and a title-font flag.
    if (!strLink.IsEmpty()) {
        m_grid.SetSubItemLink(nRow, nColumn, strLink, ExpandedAttribute(pItem, L"linkaction"), nImageIndex, clrText,
            strImage);
        // The skin's own action keeps its full meaning.
        if (GridItemInfo* pCell = m_grid.m_data.GetItem(nRow, nColumn))
            pCell->bSkinAction = TRUE;
    } else {
        m_grid.SetSubItem(nRow, nColumn, ExpandedAttribute(pItem, L"title"), ExpandedAttribute(pItem, L"content"),
            Attribute(pItem, L"font-title") == L"1", nImageIndex, clrText, strImage);
    }
    // The cell is looked up again. If the grid returns none, the item's nested controls are not
    // created at all.
    GridItemInfo* pCell = m_grid.m_data.GetItem(nRow, nColumn);
    if (!pCell)
        return;
    for (DuiXmlRef child = pItem.first_child(); child; child = child.next_sibling()) {
        CControlBase* pControl = m_grid.CreateControlByName(child.name());
        // Child names that the grid cannot turn into a control are skipped.
        if (!pControl)
            continue;
        pControl->Load(child);
        // The control starts hidden; the painter shows it only once it lies wholly inside the
        // grid's body.
        pControl->SetVisible(FALSE);
        m_grid.AddControl(pControl);
        // Listing the control here lets HideControlsOutOfView find it without walking the rows.
        m_grid.m_vecItemControls.push_back(pControl);
        pCell->vecControl.push_back(pControl);
    }
}
