#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CEdit.h"
#include "platform/CBrush.h"

// The native edit of a text field that has colours of its own: its parent reflects the
// colour request back to it, and it answers with its text colour and background brush.
class DUIKIT_API CColorEdit : public CEdit
{
public:
    // construction
    CColorEdit(COLORREF crBack, COLORREF crText, BOOL bTransparent);

    // attributes
    COLORREF GetBackColor() const { return m_crBack; }
    COLORREF GetTextColor() const { return m_crText; }
    BOOL IsTransparent() const { return m_bTransparent; }

protected:
    // message handlers
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

    // state
    COLORREF m_crBack { RGB(255, 255, 255) };
    COLORREF m_crText { RGB(0, 0, 0) };
    CBrush m_brushBack;
    BOOL m_bTransparent { FALSE };
};
