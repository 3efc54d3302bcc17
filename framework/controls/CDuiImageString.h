#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// The title shown as a row of pictures: the image is a strip of equally wide cells and
// the "mask" names the character each cell stands for, so that a digit strip with the
// mask "0123456789" shows a number in the skin's own digits.
class DUIKIT_API CDuiImageString : public CControlBaseFont
{
public:
    // construction
    CDuiImageString(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    CString GetMask() const { return m_strMask; }
    CSize GetCellSize() const { return m_sizeImage; }
    // The cell of the title's character at nIndex; -1 when there is none.
    int GetMaskIndex(int nIndex) const;

    // operations
    HRESULT OnAttributeMask(const CString& strValue, BOOL bLoading);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;

protected:
    void DrawFace(CDC& dc, int nWidth, int nHeight);

    // state
    CString m_strMask;
};
