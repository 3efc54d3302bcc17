#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/DuiFontFace.h"
#include <gdiplus.h>
#include <memory>

// Horizontal and vertical alignment values of a control's text.
#define DUI_ALIGN_LEFT 0x0000
#define DUI_ALIGN_CENTER 0x4000
#define DUI_ALIGN_RIGHT 0x8000
#define DUI_VALIGN_TOP 0x0000
#define DUI_VALIGN_MIDDLE 0x1000
#define DUI_VALIGN_BOTTOM 0x2000

// Base of every control that shows a title or an image: the title, the font, the
// alignment and one owned image whose frames lie side by side.
class DUIKIT_API CControlBaseFont : public CControlBase
{
public:
    // construction
    CControlBaseFont(HWND hWnd, CDuiObject* pParent);
    CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle, BOOL bVisible = TRUE,
        BOOL bDisabled = FALSE, BOOL bResponse = TRUE, CString strFont = CString(), int nFontSize = 14,
        int nFontStyle = 0);
    ~CControlBaseFont() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // overridables, after those of CControlBase
    virtual void SetTitle(CString strTitle);
    virtual CString GetTitle();
    virtual CString GetSkin();
    virtual void SetAlign(UINT uAlignment, UINT uVAlignment);
    virtual void SetAlignment(UINT uAlignment);
    virtual void SetVAlignment(UINT uVAlignment);
    virtual void SetFont(CString strFont, int nFontWidth, int nFontStyle);
    virtual BOOL SetImage(CString strImage);
    virtual BOOL SetImage(UINT nResourceID, CString strType);

    // attributes
    CString GetFontName() const { return m_strFont; }
    int GetFontWidth() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_fontStyle; }
    UINT GetAlignment() const { return m_uAlignment; }
    UINT GetVAlignment() const { return m_uVAlignment; }
    Gdiplus::Image* GetImage() const { return m_pImage; }
    CSize GetImageSize() const { return m_sizeImage; }
    int GetImageCount() const { return m_nImagePicCount; }

    // operations
    void SetControlTitle(CString strTitle);
    void SetImageCount(int nCount);
    BOOL SetImageByText(CString strText);
    HRESULT OnAttributeSkin(const CString& strValue, BOOL bLoading);
    static UINT HAlignFromFlag(UINT uAlignment);
    static UINT VAlignFromFlag(UINT uVAlignment);

protected:
    // SetAttribute with the texts by reference (see CDuiObject::SetAttributeUncopied).
    HRESULT SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeImage(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeFont(const CString& strValue, BOOL bLoading);
    BOOL TakeImage(Gdiplus::Image* pImage);
    void DeleteImage();

    // state
    CString m_strTitle;
    DuiFontFace m_strFont;                  // shared with the other controls of the face
    int m_nFontWidth { 14 };
    int m_fontStyle { 0 };
    UINT m_uAlignment { DUI_ALIGN_LEFT };
    UINT m_uVAlignment { DUI_VALIGN_TOP };
    Gdiplus::Image* m_pImage { nullptr };
    std::shared_ptr<Gdiplus::Image> m_pSharedImage;   // holds m_pImage when it is a shared skin picture
    CSize m_sizeImage { 0, 0 };             // one frame: image width / image count, image height
    int m_nImagePicCount { 4 };
    CString m_strSkin;
};
