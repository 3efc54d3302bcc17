/*
 * Keeps a control's title, font, alignment and one image, and turns skin attributes into them.
 * SetAttributeUncopied offers each attribute to CControlBase first and only then looks it up in a
 * static table of fields and handlers. The image attributes go through SetImageByText to one of
 * the SetImage overloads and end in TakeImage, which stores the pointer, works out the frame size
 * and repaints. DeleteImage frees the old image before every load: a shared skin picture by
 * releasing m_pSharedImage, one loaded from a resource by delete. The setters do nothing when the
 * value is unchanged and otherwise repaint with UpdateControl(TRUE).
 */
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/objects/DuiFontAttribute.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/DuiSystem.h"
#include <cwchar>
#include <iterator>
#include <utility>

namespace {

const WCHAR kSkinPrefix[] = L"skin:";

// An alignment word: the flag it names, or E_FAIL (and the flag kept) for a word outside the list.
HRESULT SetFlagOfWord(UINT& uFlag, const CString& strWord,
    std::initializer_list<std::pair<LPCWSTR, UINT>> words)
{
    for (const auto& word : words) {
        // Only an exact match counts: for valign, "middle" gives DUI_VALIGN_MIDDLE (0x1000), while
        // "centre" returns E_FAIL and leaves m_uVAlignment as it was.
        if (strWord == word.first) {
            uFlag = word.second;
            return S_OK;
        }
    }
    return E_FAIL;
}

} // namespace

// construction

CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
    m_strFont = DuiFontFace::Default();
}

CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle,
    BOOL bVisible, BOOL bDisabled, BOOL bResponse, CString strFont, int nFontSize, int nFontStyle)
    : CControlBase(hWnd, pParent, uID, rc, bVisible, bDisabled, bResponse)
{
    m_strTitle = strTitle;
    // An empty name gives the default face; any other name is resolved through DuiSystem's
    // GetDefaultFont. nFontSize is stored as the font width.
    m_strFont = strFont.IsEmpty() ? DuiFontFace::Default() : DuiFontFace(DuiSystem::Instance()->GetDefaultFont(strFont));
    m_nFontWidth = nFontSize;
    m_fontStyle = nFontStyle;
}

CControlBaseFont::~CControlBaseFont()
{
    // Frees the image by whichever of the two ownerships holds it (see DeleteImage).
    DeleteImage();
}

// CDuiObject overrides

BOOL CControlBaseFont::IsClass(LPCTSTR lpszName)
{
    // A null name is never passed to wcscmp; any name other than "controlfont" is left to the base
    // class.
    if (lpszName && wcscmp(lpszName, L"controlfont") == 0)
        return TRUE;
    return CControlBase::IsClass(lpszName);
}

LPCTSTR CControlBaseFont::GetClassName()
{
    return L"controlfont";
}

LPCTSTR CControlBaseFont::GetBaseClassName()
{
    return L"control";
}

HRESULT CControlBaseFont::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    return SetAttributeUncopied(strName, strValue, bLoading);
}

HRESULT CControlBaseFont::SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // Any success code from the base ends the call, so the base wins for an attribute name both
    // classes know. Only a failure falls through to this class's table.
    const HRESULT hr = CControlBase::SetAttributeUncopied(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    typedef DuiAttributeTable<CControlBaseFont> Table;
    // Built once, on the first call, and shared by every instance.
    static const Table table {
        Table::Text(L"title", &CControlBaseFont::m_strTitle, S_FALSE),
        Table::Method(L"font", &CControlBaseFont::OnAttributeFont),
        { L"fontname", [](CControlBaseFont& control, const CString& strValue, BOOL) {
             CString strFace = strValue;
             // The face name is passed through ParseDuiString before it is stored.
             ParseDuiString(strFace);
             control.m_strFont = strFace;
             return S_FALSE;
         } },
        Table::Number(L"fontwidth", &CControlBaseFont::m_nFontWidth, S_FALSE),
        { L"valign", [](CControlBaseFont& control, const CString& strValue, BOOL) {
             return SetFlagOfWord(control.m_uVAlignment, strValue,
                 { { L"top", DUI_VALIGN_TOP }, { L"middle", DUI_VALIGN_MIDDLE }, { L"bottom", DUI_VALIGN_BOTTOM } });
         } },
        { L"align", [](CControlBaseFont& control, const CString& strValue, BOOL) {
             return SetFlagOfWord(control.m_uAlignment, strValue,
                 { { L"left", DUI_ALIGN_LEFT }, { L"center", DUI_ALIGN_CENTER }, { L"right", DUI_ALIGN_RIGHT } });
         } },
        Table::Method(L"image", &CControlBaseFont::OnAttributeImage),
        Table::Method(L"skin", &CControlBaseFont::OnAttributeSkin),
        { L"img-count", [](CControlBaseFont& control, const CString& strValue, BOOL) {
             // Text that is not a number gives 0, which TakeImage treats as one frame. The count
             // only affects images loaded later, so "img-count" must come before "image" or "skin"
             // to change the frame size.
             control.SetImageCount(_wtoi(strValue));
             return S_FALSE;
         } },
    };
    return table.Set(*this, strName, strValue, bLoading);
}

// attribute handlers

HRESULT CControlBaseFont::OnAttributeFont(const CString& strValue, BOOL bLoading)
{
    CString strFace = m_strFont;
    // Works on a CString copy of the face and assigns the result back, so width and style can
    // change in the same call.
    const HRESULT hr = SetFontAttribute(strValue, bLoading, strFace, m_nFontWidth, m_fontStyle);
    m_strFont = strFace;
    return hr;
}

HRESULT CControlBaseFont::OnAttributeImage(const CString& strValue, BOOL bLoading)
{
    // An empty value fails and leaves the current image untouched.
    if (strValue.IsEmpty())
        return E_FAIL;
    // size - 1 drops the terminating null, so exactly the five prefix characters are compared. A
    // value without the prefix, such as "bg.png" or "132", is loaded directly.
    if (std::wcsncmp(strValue.GetString(), kSkinPrefix, std::size(kSkinPrefix) - 1) != 0)
        return SetImageByText(strValue) ? LoadingResult(bLoading) : E_FAIL;
    // The whole value, prefix included, is looked up in the skin package.
    CString strImage = DuiSystem::Instance()->GetSkinPackage().GetSkin(strValue);
    // An empty lookup fails with the old image kept. A failed load fails after SetImage has
    // already freed the old image, so the control then has none.
    if (strImage.IsEmpty() || !SetImageByText(std::move(strImage)))
        return E_FAIL;
    return LoadingResult(bLoading);
}

HRESULT CControlBaseFont::OnAttributeSkin(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // Stored before the lookup, so GetSkin reports the name even when the lookup fails.
    m_strSkin = strValue;
    CString strImage = DuiSystem::Instance()->GetSkinPackage().GetSkin(strValue);
    if (strImage.IsEmpty())
        return E_FAIL;
    if (!SetImageByText(std::move(strImage)))
        return E_FAIL;
    return LoadingResult(bLoading);
}

// overridables

void CControlBaseFont::SetTitle(CString strTitle)
{
    // Stores only; SetControlTitle adds the change test and the repaint.
    m_strTitle = strTitle;
}

CString CControlBaseFont::GetTitle()
{
    return m_strTitle;
}

CString CControlBaseFont::GetSkin()
{
    return m_strSkin;
}

void CControlBaseFont::SetAlign(UINT uAlignment, UINT uVAlignment)
{
    // Repaints only when at least one of the two flags differs.
    if (m_uAlignment == uAlignment && m_uVAlignment == uVAlignment)
        return;
    m_uAlignment = uAlignment;
    m_uVAlignment = uVAlignment;
    UpdateControl(TRUE);
}

void CControlBaseFont::SetAlignment(UINT uAlignment)
{
    if (m_uAlignment == uAlignment)
        return;
    m_uAlignment = uAlignment;
    UpdateControl(TRUE);
}

void CControlBaseFont::SetVAlignment(UINT uVAlignment)
{
    if (m_uVAlignment == uVAlignment)
        return;
    m_uVAlignment = uVAlignment;
    UpdateControl(TRUE);
}

void CControlBaseFont::SetFont(CString strFont, int nFontWidth, int nFontStyle)
{
    if (m_strFont == strFont && m_nFontWidth == nFontWidth && m_fontStyle == nFontStyle)
        return;
    m_strFont = DuiSystem::Instance()->GetDefaultFont(strFont);
    m_nFontWidth = nFontWidth;
    m_fontStyle = nFontStyle;
    UpdateControl(TRUE);
}

BOOL CControlBaseFont::SetImage(CString strImage)
{
    // The old image is freed first, so a failed load leaves m_pImage null.
    DeleteImage();
    // A skin picture is decoded once and shared by every control that shows it.
    m_pSharedImage = DuiSystem::Instance()->GetSkinPackage().ShareImageFile(strImage, m_nImageEcm);
    return TakeImage(m_pSharedImage.get());
}

BOOL CControlBaseFont::SetImage(UINT nResourceID, CString strType)
{
    DeleteImage();
    // Starts null, so TakeImage returns FALSE unless the loader stored an image. An image loaded
    // here is owned outright, because DeleteImage has just emptied m_pSharedImage.
    Gdiplus::Image* pImage = nullptr;
    LoadImageFromResource(nResourceID, strType, m_nImageEcm, pImage);
    return TakeImage(pImage);
}

// operations

void CControlBaseFont::SetControlTitle(CString strTitle)
{
    if (strTitle == m_strTitle)
        return;
    SetTitle(strTitle);
    UpdateControl(TRUE);
}

void CControlBaseFont::SetImageCount(int nCount)
{
    // Does not recompute m_sizeImage; the new count takes effect at the next TakeImage.
    m_nImagePicCount = nCount;
}

BOOL CControlBaseFont::SetImageByText(CString strText)
{
    // A dot marks a file name. Otherwise the text is a resource id, tried as "PNG" and then as
    // "BMP": for example, "132" becomes resource 132. Text with no dot and no digits becomes id 0.
    if (strText.Find(L'.') >= 0)
        return SetImage(std::move(strText));
    const UINT nResourceID = static_cast<UINT>(_wtoi(strText));
    if (SetImage(nResourceID, L"PNG"))
        return TRUE;
    return SetImage(nResourceID, L"BMP");
}

UINT CControlBaseFont::HAlignFromFlag(UINT uAlignment)
{
    // Converts the DUI flags to DrawText flags. Any value other than center or right, including
    // unknown ones, gives DT_LEFT; VAlignFromFlag likewise falls back to DT_TOP.
    if (uAlignment == DUI_ALIGN_CENTER)
        return DT_CENTER;
    if (uAlignment == DUI_ALIGN_RIGHT)
        return DT_RIGHT;
    return DT_LEFT;
}

UINT CControlBaseFont::VAlignFromFlag(UINT uVAlignment)
{
    if (uVAlignment == DUI_VALIGN_MIDDLE)
        return DT_VCENTER;
    if (uVAlignment == DUI_VALIGN_BOTTOM)
        return DT_BOTTOM;
    return DT_TOP;
}

BOOL CControlBaseFont::TakeImage(Gdiplus::Image* pImage)
{
    // A null image changes nothing and reports FALSE.
    if (!pImage)
        return FALSE;
    m_pImage = pImage;
    // A count of 0 or below would divide by zero; such an image is one frame.
    const int nCount = m_nImagePicCount > 0 ? m_nImagePicCount : 1;
    // Frames lie side by side, so a 400x30 image with a count of 4 gives 100x30 frames.
    m_sizeImage = CSize(static_cast<int>(m_pImage->GetWidth()) / nCount, static_cast<int>(m_pImage->GetHeight()));
    UpdateControl(TRUE);
    return TRUE;
}

void CControlBaseFont::DeleteImage()
{
    // When m_pSharedImage is set, m_pImage points into it and must not be deleted. Otherwise
    // m_pImage is either owned or null, and deleting null does nothing.
    if (m_pSharedImage)
        m_pSharedImage.reset();
    else
        delete m_pImage;
    m_pImage = nullptr;
}
