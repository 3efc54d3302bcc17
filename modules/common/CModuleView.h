#pragma once
// The window a module gives a "myview" control: a dark panel that names the view's type
// and parameter. The control that takes it over destroys the window and deletes this
// object; the module keeps neither afterwards.
#include "platform/CWnd.h"
#include "platform/CFont.h"

class CModuleView : public CWnd
{
public:
    // construction
    CModuleView(const CStringW& strType, const CStringW& strParam);
    ~CModuleView() override;

    // A hidden child of pParent (the control shows it); null when the window fails.
    static CModuleView* CreateView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam);

    // attributes
    const CStringW& GetType() const { return m_strType; }
    const CStringW& GetParam() const { return m_strParam; }

protected:
    // message handlers
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void PaintPanel(CDC& dc, const CRect& rcClient);
    CFont& FontFor(CDC& dc, CFont& font, int nPixels, int nWeight);

    // state
    CStringW m_strType;
    CStringW m_strParam;
    CFont m_fontTitle;
    CFont m_fontText;
};
