#pragma once
#include <string>

class CDlgBase;
class CDuiTreeCtrl;

// What the tree tests add to the grid's kit: the tree's own pictures (a toggle strip of six
// 16 x 16 frames, a collapse strip of eight 12 x 12 frames) and dialogs around one tree.
namespace TreeTestKit
{
const int kLeft = 10;
const int kTop = 10;
const int kToggle = 16;    // a toggle frame's width
const int kCheck = 16;     // a check frame's width and height

// Writes the pictures into the dialog test package (after GridTestKit::StartFramework).
void WriteTreeImages();
// A dialog holding one tree named "tree" at (10, 10), 400 x 300, with the given attributes
// and the XML of its columns and nodes.
std::wstring TreeDialogXml(const std::wstring& strAttributes, const std::wstring& strBody);
CDuiTreeCtrl* FindTree(CDlgBase* pDialog);
}
