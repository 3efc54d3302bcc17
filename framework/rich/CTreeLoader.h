#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include "platform/Win32.h"

class CDuiTreeCtrl;

// Reads the "column" children of a "treectrl" element and its "node" elements, nested to
// any depth, with their items and the controls that items hold; the tree's own attributes
// and children of other names are the panel's to load.
class DUIKIT_API CTreeLoader
{
public:
    // construction
    explicit CTreeLoader(CDuiTreeCtrl& tree) : m_tree(tree) {}

    // operations
    void Load(DuiXmlRef pXmlElem);

private:
    void LoadNodes(UINT nParentId, DuiXmlRef pParent);
    void LoadItem(UINT nId, int nItem, DuiXmlRef pItem);

    // state
    CDuiTreeCtrl& m_tree;
};
