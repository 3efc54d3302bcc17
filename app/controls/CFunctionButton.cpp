#include "app/controls/CFunctionButton.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CA2W.h"
#include <vector>

namespace {

const wchar_t kInlinePrefix[] = L"win:";
const int kInlinePrefixLength = 4;

} // namespace

// construction

CFunctionButton::CFunctionButton(HWND hWnd, CDuiObject* pParent) : CTextButton(hWnd, pParent)
{
    // The bar is what makes a function button: it is always drawn, in the line colour.
    m_bTextType = TRUE;
    m_clrLine = Gdiplus::Color(0xFF000000);
}

CFunctionButton::~CFunctionButton()
{
}

// CDuiObject overrides

BOOL CFunctionButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"funcbtn") == 0 || wcscmp(lpszName, L"textbtn") == 0))
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CFunctionButton::GetClassName()
{
    return L"funcbtn";
}

LPCTSTR CFunctionButton::GetBaseClassName()
{
    return L"textbtn";
}

HRESULT CFunctionButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CTextButton::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"crline") {
        if (strValue.Find(L',') >= 0)
            ParseColor(m_clrLine, strValue, m_clrLine);
        else
            HexStringToColor(m_clrLine, strValue);
        UpdateControl(TRUE);
        return S_FALSE;
    }
    if (strName == L"xml")
        return OnAttributeXml(strValue, bLoading);
    if (strName == L"div" || strName == L"type") {
        ParseDuiString(strValue);
        (strName == L"div" ? m_strDiv : m_strType) = strValue;
        return S_FALSE;
    }
    return E_FAIL;
}

HRESULT CFunctionButton::OnAttributeXml(const CString& strValue, BOOL bLoading)
{
    if (strValue.Left(kInlinePrefixLength) == kInlinePrefix) {
        m_strTemplate = strValue.Mid(kInlinePrefixLength);
    } else {
        CString strText;
        if (ReadSkinText(DuiSystem::Instance()->GetXmlFile(strValue), strText))
            m_strTemplate = strText;
    }
    return LoadingResult(bLoading);
}

// The whole file of the skin package (folder or archive), read as UTF-8.
BOOL CFunctionButton::ReadSkinText(const CString& strFile, CString& strText)
{
    std::vector<BYTE> buffer;
    if (strFile.IsEmpty() || !DuiSystem::Instance()->LoadFileToBuffer(strFile, buffer))
        return FALSE;
    buffer.push_back(0);
    const char* pszText = reinterpret_cast<const char*>(buffer.data());
    // A byte-order mark is no part of the text.
    if (buffer.size() > 3 && static_cast<BYTE>(pszText[0]) == 0xEF && static_cast<BYTE>(pszText[1]) == 0xBB
        && static_cast<BYTE>(pszText[2]) == 0xBF)
        pszText += 3;
    strText = CA2W(pszText, CP_UTF8).m_psz;
    return TRUE;
}

// CControlBase overrides

void CFunctionButton::SetControlRect(CRect rc)
{
    m_rc = rc;
    m_rcDrag = rc;
}

// The control router's move, with the drag rectangle following a held button inside the
// parent.
BOOL CFunctionButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    const BOOL bResult = CTextButton::OnMouseMove(nFlags, point);
    if (m_bMouseDown && m_pParentDuiObject && m_pParentDuiObject->GetRect().PtInRect(point)) {
        m_rcDrag.OffsetRect(point.x - m_ptDragLast.x, point.y - m_ptDragLast.y);
        m_ptDragLast = point;
        UpdateControl(FALSE);
    }
    return bResult;
}

// The first press fills the template for good; every drag hands over the same text.
BOOL CFunctionButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_strTemplate.Replace(L"${TITLE}", m_strTitle);
    m_strTemplate.Replace(L"${DIV}", m_strDiv);
    m_ptDragLast = point;
    if (CDlgBase* pDialog = GetParentDialog(FALSE)) {
        pDialog->SetDragStartPoint(point);
        pDialog->BeginControlDrag(this, m_strTemplate, m_strDiv, m_strType);
    }
    return CTextButton::OnLButtonDown(nFlags, point);
}
