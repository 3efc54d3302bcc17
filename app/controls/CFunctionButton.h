#pragma once
#include "framework/controls/CTextButton.h"

// A text button that stands for one function page: it shows its title after a coloured bar,
// and a press hands its dialog a drag of the function (the page's dialog template with the
// title and page name filled in), which the dialog drops on a view or opens as a window.
class CFunctionButton : public CTextButton
{
public:
    // construction
    CFunctionButton(HWND hWnd, CDuiObject* pParent);
    ~CFunctionButton() override;

    // attributes
    CRect GetDragRect() const { return m_rcDrag; }
    Gdiplus::Color GetLineColour() const { return m_clrLine; }
    CString GetTemplate() const { return m_strTemplate; }
    CString GetDiv() const { return m_strDiv; }
    CString GetType() const { return m_strType; }

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    void SetControlRect(CRect rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    HRESULT OnAttributeXml(const CString& strValue, BOOL bLoading);
    static BOOL ReadSkinText(const CString& strFile, CString& strText);

    // state
    CRect m_rcDrag;                 // where the button is while it is dragged
    CPoint m_ptDragLast { 0, 0 };
    CString m_strTemplate;          // "xml": the dialog template handed over by a drag
    CString m_strDiv;               // "div": the page name
    CString m_strType;              // "type": the kind of the drag's payload
};
