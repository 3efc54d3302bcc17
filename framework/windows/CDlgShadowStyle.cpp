/*
 * Holds the drop-shadow settings read from a dialog's attributes and applies them to a CWndShadow.
 * LoadImage resolves the value to an image and takes ownership of it. SetValue stores the margins
 * and the size. Apply creates the shadow window, using the image and its margins when there is one
 * and otherwise the computed size. Before an owned image is deleted, the shadow is detached from
 * it.
 */
#include "framework/windows/CDlgShadowStyle.h"
#include "framework/windows/CWndShadow.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "platform/CWinApp.h"

CDlgShadowStyle::~CDlgShadowStyle()
{
    delete m_pImage;
}

BOOL CDlgShadowStyle::LoadImage(const CString& strValue, int nImageEcm, CWndShadow& shadow)
{
    if (strValue.IsEmpty())
        return FALSE;
    // A "skin:" name is looked up through DuiSystem. An unknown name fails before the current
    // image is released, so the old image stays.
    CString strImage = strValue;
    if (strImage.Find(L"skin:") == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.IsEmpty())
            return FALSE;
    }
    // From here on, the old image is gone even if the new one fails to load.
    ReleaseImage(shadow);
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    // A dot marks a file path. Otherwise the text is read as a resource number, and for text that
    // is not a number _wtoi gives 0.
    if (strImage.Find(L'.') >= 0) {
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, nImageEcm, pImage);
    } else {
        const UINT nID = static_cast<UINT>(_wtoi(strImage));
        bLoaded = LoadImageFromResource(nID, L"PNG", nImageEcm, pImage)
            || LoadImageFromResource(nID, L"BMP", nImageEcm, pImage);
    }
    if (!bLoaded || !pImage)
        return FALSE;
    m_pImage = pImage;
    m_nImageWidth = static_cast<int>(pImage->GetWidth());
    m_nImageHeight = static_cast<int>(pImage->GetHeight());
    return TRUE;
}

BOOL CDlgShadowStyle::SetValue(const CString& strName, int nValue)
{
    if (strName == L"shadow-wlt")
        m_nWLT = nValue;
    else if (strName == L"shadow-hlt")
        m_nHLT = nValue;
    else if (strName == L"shadow-wrb")
        m_nWRB = nValue;
    else if (strName == L"shadow-hrb")
        m_nHRB = nValue;
    else if (strName == L"shadow-size")
        m_nSize = nValue;
    else
        return FALSE;
    return TRUE;
}

void CDlgShadowStyle::Apply(CWndShadow& shadow, HWND hWnd) const
{
    // With no image and a size of zero or less, no shadow window is made.
    if (!IsWanted())
        return;
    CWndShadow::Initialize(AfxGetInstanceHandle());
    shadow.Create(hWnd);
    // An image takes precedence over m_nSize, which is used only without one.
    if (m_pImage)
        shadow.SetShadowImage(m_pImage, m_nWLT, m_nHLT, m_nWRB, m_nHRB);
    else
        shadow.SetSize(m_nSize);
    shadow.SetPosition(0, 0);
}

// The shadow draws the image without owning it: it must not keep the one deleted here.
void CDlgShadowStyle::ReleaseImage(CWndShadow& shadow)
{
    if (m_pImage && shadow.GetShadowImage() == m_pImage)
        shadow.SetShadowImage(nullptr, 0, 0, 0, 0);
    delete m_pImage;
    m_pImage = nullptr;
    m_nImageWidth = m_nImageHeight = 0;
}
