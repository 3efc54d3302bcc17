/*
 * Implements the dialog's attribute set. LoadTemplate reads the XML into a caller-owned DuiXmlDoc
 * and configures the dialog from its "dlg" root. SetAttribute resolves a name through a static
 * table, then the shared window attributes, then the shadow style. ChooseBackground and
 * CreateFramePicture turn the stored fields into drawing choices. Values queued by SetControlValue
 * are replayed in the order they were given: dialog values by ApplyDialogValues at the end of
 * LoadTemplate, control values by ApplyControlValues once the controls exist.
 */
#include "framework/windows/CDlgAttributes.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CDuiPicture.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/windows/CDlgBase.h"

// operations: building the dialog

DuiXmlRef CDlgAttributes::LoadTemplate(CDlgBase& dialog, DuiXmlDoc& xmlDoc, const CString& strXmlFile,
    const CString& strXmlContent)
{
    DuiXmlRef root;
    // The file comes first; the inline text is parsed only when there is no file name or the file
    // fails to load, with default options, though DuiXmlDoc still keeps attribute whitespace.
    BOOL bLoaded = !strXmlFile.IsEmpty() && DuiSystem::Instance()->LoadXmlFile(xmlDoc, strXmlFile);
    if (!bLoaded && !strXmlContent.IsEmpty())
        bLoaded = static_cast<bool>(xmlDoc.load(strXmlContent.GetString(), pugi::parse_default));
    if (bLoaded) {
        // The root handle points into xmlDoc, so it is usable only while the caller keeps that
        // document.
        root = xmlDoc.child(L"dlg");
        if (root) {
            dialog.Load(root);
            dialog.SetRect(CRect(0, 0, m_nWidth, m_nHeight));
        }
    }
    // This runs even when nothing loaded, so the caller's dialog values still apply; the root
    // returned is then empty.
    ApplyDialogValues(dialog);
    return root;
}

void CDlgAttributes::SizeWindow()
{
    DuiDpiScaleSize(m_nWidth, m_nHeight);
    // SWP_NOMOVE keeps the position, and SWP_HIDEWINDOW leaves the window hidden while it is
    // sized.
    m_window.SetWindowPos(m_bTopMost ? &CWnd::wndTopMost : &CWnd::wndTop, 0, 0, m_nWidth, m_nHeight,
        SWP_NOMOVE | SWP_HIDEWINDOW);
}

// operations: attributes

// The dialog's own attributes, then those it shares with a popup, then the shadow's numbers.
HRESULT CDlgAttributes::SetAttribute(const CString& strName, CString strValue, BOOL bLoading)
{
    typedef DuiAttributeTable<CDlgAttributes> Table;
    static const Table table {
        Table::Number(L"appwin", &CDlgAttributes::m_bAppWin, S_FALSE, &ReadNumber),
        Table::Text(L"title", &CDlgAttributes::m_strTitle, S_FALSE),
        Table::Method(L"resize", &CDlgAttributes::OnAttributeResize),
        Table::Text(L"frame", &CDlgAttributes::m_strFramePicture, S_FALSE),
        Table::Text(L"bkimg", &CDlgAttributes::m_strBkImg, S_FALSE),
        Table::Colour(L"crbk", &CDlgAttributes::m_crlBack, S_FALSE),
        Table::Colour(L"crtransparent", &CDlgAttributes::m_clrTransparent, S_FALSE),
        Table::Number(L"translucent", &CDlgAttributes::m_nTranslucent, S_FALSE, &ReadOpacity),
        Table::Method(L"img-shadow", &CDlgAttributes::OnAttributeShadowImage),
        Table::Number(L"wnd-drag", &CDlgAttributes::m_bWndDrag, S_FALSE, &ReadNumber),
        Table::Number(L"gravity", &CDlgAttributes::m_nGravity, S_FALSE, &ReadNumber),
    };
    // table.Set answers E_FAIL for a name it does not hold. Only then are the window attributes
    // and then the shadow style's numbers tried, so a name in the table hides the same name
    // further down.
    HRESULT hr = table.Set(*this, strName, strValue, bLoading);
    if (hr == E_FAIL)
        hr = SetWindowAttribute(strName, strValue, bLoading);
    if (hr == E_FAIL && m_shadowStyle.SetValue(strName, ReadNumber(strValue)))
        hr = S_FALSE;
    return hr;
}

HRESULT CDlgAttributes::OnAttributeShadowImage(const CString& strValue, BOOL bLoading)
{
    // A shadow image that fails to load comes back as E_FAIL.
    return m_shadowStyle.LoadImage(strValue, m_nImageEcm, m_shadow) ? CDuiObject::LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDlgAttributes::OnAttributeResize(const CString& strValue, BOOL bLoading)
{
    // An empty value is refused and leaves m_bResize as it was. StrToIntW gives 0 for text that is
    // not numeric, which makes the window fixed-size.
    if (strValue.IsEmpty())
        return E_FAIL;
    m_bResize = ::StrToIntW(strValue);
    ApplyResizeStyle();
    return CDuiObject::LoadingResult(bLoading);
}

void CDlgAttributes::ApplyResizeStyle()
{
    HWND hWnd = m_window.GetSafeHwnd();
    // Without a window only m_bResize is stored; the style waits for a later call.
    if (!hWnd)
        return;
    DWORD dwStyle = m_window.GetStyle() & ~WS_CAPTION;
    dwStyle |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | 0x8;
    // For example, resize="0" keeps WS_SYSMENU and the box buttons but drops WS_THICKFRAME, while
    // resize="1" keeps it; WS_CAPTION is cleared in both cases.
    if (m_bResize == 0)
        dwStyle &= ~WS_THICKFRAME;
    ::SetWindowLongPtrW(hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle));
}

CDlgAttributes::Background CDlgAttributes::ChooseBackground() const
{
    Background background;
    if (!m_strBkImg.IsEmpty()) {
        CString strImage = m_strBkImg;
        if (strImage.Find(L"skin:") == 0)
            strImage = DuiSystem::Instance()->GetSkin(strImage);
        // Any dot marks a file, as in "bk.png". Otherwise the text is read as a number, so "102"
        // gives resource 102 and "abc" gives 0.
        if (strImage.Find(L'.') >= 0) {
            background.strFile = strImage;
            return background;
        }
        // A resource number 0 is none: the default picture is taken.
        background.uResource = static_cast<UINT>(_wtoi(strImage));
        if (background.uResource != 0) {
            background.kind = Background::Resource;
            return background;
        }
    } else if (m_crlBack != 0) {
        background.kind = Background::Colour;
        background.clr = m_crlBack;
        return background;
    } else {
        int nType = -1;
        // GetSkinWindow writes the resource, colour or file straight into background. Type 0 with
        // resource 0, or a type other than 0, 1 or 2, falls through to the default picture.
        if (DuiSystem::Instance()->GetSkinWindow(&nType, &background.uResource, &background.clr, &background.strFile)) {
            if (nType == 0 && background.uResource != 0) {
                background.kind = Background::Resource;
                return background;
            }
            if (nType == 1) {
                background.kind = Background::Colour;
                return background;
            }
            if (nType == 2)
                return background;
        }
    }
    // The reset keeps a partly filled resource, colour or file from the branches above out of the
    // default.
    background = Background();
    background.strFile = DuiSystem::Instance()->GetSkin(L"SKIN_PIC_0");
    return background;
}

CControlBase* CDlgAttributes::CreateFramePicture(HWND hWnd, CDuiObject* pDialog, CRect rcClient) const
{
    if (m_strFramePicture.IsEmpty())
        return nullptr;
    // Nothing here frees the picture; it goes to the caller.
    CDuiPicture* pPicture = new CDuiPicture(hWnd, pDialog, DuiKit::kIdFramePicture, rcClient, TRUE);
    pPicture->SetAttribute(L"image", m_strFramePicture, TRUE);
    // A nonzero left-top frame width selects drawing with four margins; otherwise mode 3 is used
    // with m_nFrameSize.
    if (m_nFrameWLT != 0)
        pPicture->SetShowModeMid(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
    else
        pPicture->SetShowMode(3, m_nFrameSize);
    pPicture->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    return pPicture;
}

// operations: values given before the window exists

void CDlgAttributes::SetControlValue(const CString& strControlName, const CString& strAttribute,
    const CString& strValue)
{
    // Values are appended, never replaced, so repeated settings are all kept and replayed in
    // order.
    m_vecControlValue.push_back(ControlValue { strControlName, strAttribute, strValue });
}

CString CDlgAttributes::GetControlValue(const CString& strControlName, const CString& strAttribute) const
{
    CString strValue;
    // The scan runs to the end, so the last match wins: width given as 300 and then 400 yields
    // "400".
    for (const ControlValue& value : m_vecControlValue) {
        if (value.strName == strControlName && value.strAttribute == strAttribute)
            strValue = value.strValue;
    }
    return strValue;
}

void CDlgAttributes::ApplyDialogValues(CDlgBase& dialog)
{
    for (const ControlValue& value : m_vecControlValue) {
        // Entries that name a control are left to ApplyControlValues.
        if (!value.strName.IsEmpty())
            continue;
        if (value.strAttribute == L"width") {
            // _wtoi gives 0 for text that is not numeric. Each branch resets the rectangle,
            // keeping the other dimension as it is stored.
            m_nWidth = _wtoi(value.strValue);
            dialog.SetRect(CRect(0, 0, m_nWidth, m_nHeight));
        } else if (value.strAttribute == L"height") {
            m_nHeight = _wtoi(value.strValue);
            dialog.SetRect(CRect(0, 0, m_nWidth, m_nHeight));
        } else {
            dialog.SetAttribute(value.strAttribute, value.strValue, TRUE);
        }
    }
}

void CDlgAttributes::ApplyControlValues(CDlgBase& dialog) const
{
    for (const ControlValue& value : m_vecControlValue) {
        if (value.strName.IsEmpty())
            continue;
        CControlBase* pControl = dialog.GetControl(value.strName);
        if (!pControl)
            pControl = dialog.GetBaseControl(value.strName);
        if (!pControl)
            continue;
        if (value.strAttribute == L"show") {
            // A value of 0 hides the control; any other number shows it.
            pControl->SetVisible(_wtoi(value.strValue));
        } else if (value.strAttribute == L"title") {
            // A "title" for a control that is not a controlfont is dropped rather than passed to
            // SetAttribute. A "value" reaches SetComboValue only for a combobox; for other
            // controls it goes to SetAttribute.
            if (pControl->IsClass(L"controlfont"))
                static_cast<CControlBaseFont*>(pControl)->SetControlTitle(value.strValue);
        } else if (value.strAttribute == L"value" && pControl->IsClass(L"combobox")) {
            static_cast<CDuiComboBox*>(pControl)->SetComboValue(value.strValue);
        } else {
            pControl->SetAttribute(value.strAttribute, value.strValue, TRUE);
        }
    }
}
