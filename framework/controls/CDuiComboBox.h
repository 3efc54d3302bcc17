#pragma once
#include "framework/DuiKitApi.h"
#include "framework/controls/CDuiEdit.h"
#include <vector>

class CPopupList;

// One item of a combo box, in load order.
struct ComboItemInfo
{
    int nResourceID { 0 };
    CString strImageFile;
    CString strName;
    CString strDesc;
    CString strValue;
    Gdiplus::Color clrText { 0xFF001423 };
    Gdiplus::Color clrDesc { 0xFFFFFFFF };
};

// The combo box ("combobox"): a read-only edit whose side button (or the down arrow key)
// opens a drop-down list of its items under it. The list reports the chosen or deleted
// item back; the combo box shows the chosen item's name and keeps its value.
class DUIKIT_API CDuiComboBox : public CDuiEdit
{
public:
    // construction
    CDuiComboBox(HWND hWnd, CDuiObject* pParent);
    ~CDuiComboBox() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // attributes
    CString GetComboValue() const { return m_strComboValue; }
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    const ComboItemInfo* GetItemInfo(int nItem) const;
    int GetListHeight() const { return m_nListHeight; }
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }
    Gdiplus::Color GetListColor() const { return m_clrList; }
    // The open drop-down list, or null once it is gone.
    CPopupList* GetPopupList();

    // operations
    void SetComboValue(CString strValue);
    void DeleteItem(int nItem);
    // Where the drop-down list opens, in the window's client coordinates.
    CRect GetListRect();

    // CControlBase overrides
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    // An image of the list (head or delete image): a resource number or a file.
    struct ListImage
    {
        UINT nResourceID { 0 };
        CString strFile;
        BOOL IsSet() const { return nResourceID != 0 || !strFile.IsEmpty(); }
    };

    HRESULT OnAttributeListImage(ListImage& image, const CString& strValue, BOOL bLoading);
    static void ParseColorValue(Gdiplus::Color& clr, const CString& strValue);
    void OpenList();
    void ScrollToValue(CPopupList* pList);
    void TakeChoice(int nItem);
    void CloseList();

    // state
    ListImage m_headImage;
    ListImage m_deleteImage;
    int m_nListHeight { 0 };
    CString m_strImageScroll;
    CString m_strXmlFile;
    std::vector<ComboItemInfo> m_vecItem;
    CString m_strComboValue;
    Gdiplus::Color m_clrDesc { 0xFFFFFFFF };
    Gdiplus::Color m_clrHover { 0xE10093D1 };
    Gdiplus::Color m_clrList { 0xFFFFFFFF };
    int m_nObjectHeight { 0 };
    BOOL m_bReverse { FALSE };
};
