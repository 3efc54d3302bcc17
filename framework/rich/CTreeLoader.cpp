/*
 * Turns a tree element of skin XML into the tree's columns, nodes, items and item controls. Load
 * inserts a column for each "column" child first, then LoadNodes walks the "node" elements depth
 * first with a stack of (parent id, next sibling) pairs, inserting each node before reading its
 * items so that they have an id to attach to. LoadItem chooses one of three setters by the item's
 * attributes, then creates the controls its children name, hides them and records them with the
 * tree and the item. Node and item images both go through CGridLoader::ResolveImage, which gives
 * either a file name or a strip index.
 */
#include "framework/rich/CTreeLoader.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/rich/CGridLoader.h"
#include "framework/rich/RichXmlAttributes.h"
#include "framework/runtime/DuiSystem.h"
#include <cwchar>
#include <utility>
#include <vector>

namespace {

using RichXml::Attribute;
using RichXml::ColourAttribute;
using RichXml::ExpandedAttribute;
using RichXml::IntegerAttribute;

// A node's left or right image: an own file, kept with its size, or a frame index.
void TakeNodeImage(const CString& strValue, int& nIndex, std::unique_ptr<Gdiplus::Image>& pImage, int& nWidth,
    int& nHeight)
{
    CString strFile;
    CGridLoader::ResolveImage(strValue, strFile, nIndex);
    // With no file name only the index that ResolveImage set is kept; the image pointer and the
    // sizes are left as they were.
    if (strFile.IsEmpty())
        return;
    Gdiplus::Image* pLoaded = nullptr;
    // The unique_ptr takes ownership and the size is recorded only on a successful load that
    // returned an image; a failed load changes nothing more.
    if (DuiSystem::Instance()->LoadImageFile(strFile, FALSE, pLoaded) && pLoaded) {
        pImage.reset(pLoaded);
        nWidth = static_cast<int>(pLoaded->GetWidth());
        nHeight = static_cast<int>(pLoaded->GetHeight());
    }
}

} // namespace

void CTreeLoader::Load(DuiXmlRef pXmlElem)
{
    for (DuiXmlRef child = pXmlElem.first_child(); child; child = child.next_sibling()) {
        if (wcscmp(child.name(), L"column") == 0) {
            // A missing width arrives as -1. Columns are inserted in document order, all before
            // any node.
            m_tree.InsertColumn(-1, ExpandedAttribute(child, L"title"), IntegerAttribute(child, L"width", -1),
                ColourAttribute(child, L"crtext"));
        }
    }
    // Top-level nodes go in under parent id 0.
    LoadNodes(0, pXmlElem);
}

// Depth first without recursion: the nesting of the XML sets no limit of its own.
void CTreeLoader::LoadNodes(UINT nParentId, DuiXmlRef pParent)
{
    std::vector<std::pair<UINT, DuiXmlRef>> pending;   // (parent id, next sibling to look at)
    pending.emplace_back(nParentId, pParent.first_child());
    while (!pending.empty()) {
        DuiXmlRef element = pending.back().second;
        const UINT nParent = pending.back().first;
        // A null cursor means the top entry has no siblings left, so that level is finished and
        // dropped.
        if (!element) {
            pending.pop_back();
            continue;
        }
        // The cursor moves on before the element is handled: once the element's children are
        // pushed below, back() would name the child level and the place among these siblings would
        // be lost.
        pending.back().second = element.next_sibling();
        // Other children, "item" among them, are skipped here; items are read by the node's own
        // loop below.
        if (wcscmp(element.name(), L"node") != 0)
            continue;

        TreeNode node;
        node.strId = Attribute(element, L"id");
        // -1 when the attribute is absent; the painter draws no check box for -1.
        node.nCheck = IntegerAttribute(element, L"check", -1);
        TakeNodeImage(Attribute(element, L"image"), node.nImageIndex, node.pImage, node.nImageWidth,
            node.nImageHeight);
        TakeNodeImage(Attribute(element, L"right-img"), node.nRightImageIndex, node.pRightImage,
            node.nRightImageWidth, node.nRightImageHeight);
        node.clrText = ColourAttribute(element, L"crtext");
        // An ARGB value of 0 counts as no colour, so the row keeps the tree's text and back
        // colours.
        node.bRowColor = node.clrText.GetValue() != 0;
        node.clrBack = ColourAttribute(element, L"crback");
        node.bRowBackColor = node.clrBack.GetValue() != 0;
        // Only the exact string "1" collapses the node.
        node.bCollapse = Attribute(element, L"collapse") == L"1";
        const UINT nId = m_tree.InsertNode(nParent, std::move(node));
        // On an id of 0 the node's items and its whole subtree are skipped, since nothing is
        // pushed for it.
        if (nId == 0)
            continue;
        // Items are numbered among the "item" children only, so other children leave no gaps in
        // the numbering.
        int nItem = 0;
        for (DuiXmlRef item = element.first_child(); item; item = item.next_sibling()) {
            if (wcscmp(item.name(), L"item") == 0)
                LoadItem(nId, nItem++, item);
        }
        // The pass that follows takes this node's first child, so its subtree is finished before
        // its next sibling is read.
        pending.emplace_back(nId, element.first_child());
    }
}

// An item beyond the last column has no place to go into: neither it nor its controls are kept.
void CTreeLoader::LoadItem(UINT nId, int nItem, DuiXmlRef pItem)
{
    CString strImage;
    int nImageIndex = -1;
    CGridLoader::ResolveImage(Attribute(pItem, L"image"), strImage, nImageIndex);
    const Gdiplus::Color clrText = ColourAttribute(pItem, L"crtext");
    const CString strLink = ExpandedAttribute(pItem, L"link");
    // A collapse item wins over a link, and a link over a plain title and content.
    if (Attribute(pItem, L"collapse") == L"1") {
        m_tree.SetSubItemCollapse(nId, nItem, strImage, IntegerAttribute(pItem, L"img-count", 0));
    } else if (!strLink.IsEmpty()) {
        m_tree.SetSubItemLink(nId, nItem, strLink, ExpandedAttribute(pItem, L"linkaction"), nImageIndex, clrText,
            strImage);
        // The skin's own action keeps its full meaning.
        if (TreeItem* pLinked = m_tree.m_data.GetItem(nId, nItem))
            pLinked->bSkinAction = TRUE;
    } else {
        m_tree.SetSubItem(nId, nItem, ExpandedAttribute(pItem, L"title"), ExpandedAttribute(pItem, L"content"),
            Attribute(pItem, L"font-title") == L"1", nImageIndex, clrText, strImage);
    }
    // GetItem gives null when no item exists at nItem; then none of the child controls are
    // created.
    TreeItem* pTarget = m_tree.m_data.GetItem(nId, nItem);
    if (!pTarget)
        return;
    for (DuiXmlRef child = pItem.first_child(); child; child = child.next_sibling()) {
        // Children whose names yield no control are skipped.
        CControlBase* pControl = m_tree.CreateControlByName(child.name());
        if (!pControl)
            continue;
        pControl->Load(child);
        // Each control starts hidden and is registered in three places: the tree's controls, the
        // list the painter scans to hide what is out of view, and the item's own list, which the
        // painter positions.
        pControl->SetVisible(FALSE);
        m_tree.AddControl(pControl);
        m_tree.m_vecItemControls.push_back(pControl);
        pTarget->MakeMore().vecControl.push_back(pControl);
    }
}
