/*
 * Registers the push button under the class name "imgbtn", with "button" as its base name, and
 * starts it with the hover fade on and ten fade steps.
 */
#include "framework/controls/CImageButton.h"

namespace {

const int kImageButtonFadeSteps = 10;

} // namespace

// construction

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent)
{
    m_enButtonState = 0;
    m_bAnimate = TRUE;
    m_nIndex = 0;
    m_nMaxIndex = kImageButtonFadeSteps;
}

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bAnimate, CString strTitle,
    BOOL bIsVisible, BOOL bIsDisable)
    : CDuiButton(hWnd, pParent, uID, rc, strTitle, bIsVisible, bIsDisable, FALSE)
{
    m_bAnimate = bAnimate;
    m_nIndex = 0;
    m_nMaxIndex = kImageButtonFadeSteps;
}

// CDuiObject overrides

BOOL CImageButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"imgbtn") == 0)
        return TRUE;
    // Any other name goes up to the base button, so this control still answers to every name the
    // button answers to.
    return CDuiButton::IsClass(lpszName);
}

LPCTSTR CImageButton::GetClassName()
{
    return L"imgbtn";
}

LPCTSTR CImageButton::GetBaseClassName()
{
    return L"button";
}
