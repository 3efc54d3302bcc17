/*
 * Creates the background brush once and hands it back for every reflected colour request. In
 * transparent mode the text's background is left unpainted, but the brush is returned just the
 * same.
 */
#include "framework/controls/CColorEdit.h"
#include "platform/CDC.h"

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// construction

CColorEdit::CColorEdit(COLORREF crBack, COLORREF crText, BOOL bTransparent)
    : m_crBack(crBack), m_crText(crText), m_bTransparent(bTransparent)
{
    m_brushBack.CreateSolidBrush(crBack);
}

// message handlers

HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT /*nCtlColor*/)
{
    if (m_bTransparent)
        pDC->SetBkMode(TRANSPARENT);
    else
        pDC->SetBkColor(m_crBack);
    pDC->SetTextColor(m_crText);
    return m_brushBack;
}
