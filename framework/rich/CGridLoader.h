#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include "platform/CStringT.h"

class CDuiGridCtrl;

// Reads the "column", "row" and "item" children of a "gridctrl" element into its grid,
// with the controls that items hold; the grid's own attributes and children of other
// names are the panel's to load.
class DUIKIT_API CGridLoader
{
public:
    // construction
    explicit CGridLoader(CDuiGridCtrl& grid) : m_grid(grid) {}

    // operations
    void Load(DuiXmlRef pXmlElem);
    // An image value of a row or cell: a "skin:" name stands for its file; a value with a
    // "." is a file, any other non-empty value a frame index of the control's strip.
    static void ResolveImage(const CString& strValue, CString& strFile, int& nIndex);

private:
    void LoadColumn(DuiXmlRef pColumn);
    void LoadRow(DuiXmlRef pRow);
    void LoadItem(int nRow, int nColumn, DuiXmlRef pItem);

    // state
    CDuiGridCtrl& m_grid;
};
