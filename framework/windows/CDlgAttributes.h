#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/windows/CDlgShadowStyle.h"
#include "framework/windows/CDuiWindowAttributes.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CStringT.h"
#include <vector>

class CControlBase;
class DuiXmlDoc;
class CDlgBase;
class CDuiObject;
class CWnd;
class CWndShadow;

// What a dialog's XML root ("dlg") and its caller say about the dialog: the dialog attributes
// and the fields they set (size, caption, frame picture, background, translucency, shadow,
// placement, window behaviour), and the values that a caller gives before the window exists
// (SetControlValue), which override the XML once it is loaded.
class DUIKIT_API CDlgAttributes : private CDuiWindowAttributes
{
public:
    // One value given before the window exists; an empty control name means the dialog.
    struct ControlValue
    {
        CString strName;
        CString strAttribute;
        CString strValue;
    };

    // What the dialog's background is made of.
    struct Background
    {
        enum Kind { File, Resource, Colour };
        Kind kind { File };
        CString strFile;
        UINT uResource { 0 };          // a PNG resource of the program
        COLORREF clr { 0 };
    };

    // construction: the dialog's window (for the resize style) and its shadow window (for
    // the shadow image).
    CDlgAttributes(CWnd& window, CWndShadow& shadow)
        : CDuiWindowAttributes(kFrameSize, FALSE, FALSE), m_window(window), m_shadow(shadow)
    {
    }
    CDlgAttributes(const CDlgAttributes&) = delete;
    CDlgAttributes& operator=(const CDlgAttributes&) = delete;

    // attributes
    BOOL IsAppWindow() const { return m_bAppWin != 0; }
    CString GetTitle() const { return m_strTitle; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetSize() const { return CSize(m_nWidth, m_nHeight); }
    BOOL IsResizable() const { return m_bResize != 0; }
    // Whether the frame picture is drawn as a nine-grid (it then stays when maximized).
    BOOL IsNineGridFrame() const { return m_nFrameWLT != 0; }
    CString GetBkImage() const { return m_strBkImg; }
    COLORREF GetBkColour() const { return m_crlBack; }
    COLORREF GetTransparentColour() const { return m_clrTransparent; }
    int GetTranslucent() const { return m_nTranslucent; }
    const CDlgShadowStyle& GetShadowStyle() const { return m_shadowStyle; }
    BOOL IsTopMost() const { return m_bTopMost != 0; }
    BOOL IsWindowDrag() const { return m_bWndDrag != 0; }
    int GetGravity() const { return m_nGravity; }
    BOOL IsAutoClose() const { return m_bAutoClose != 0; }
    std::vector<ControlValue>& GetControlValues() { return m_vecControlValue; }

    // operations: building the dialog
    // Reads the dialog's XML: the template file, else the XML text. The root "dlg" configures
    // the dialog (its Load: attributes, "pos" last) and gives it the size; then the values
    // given for the dialog itself override it. The root, or null when there is none.
    DuiXmlRef LoadTemplate(CDlgBase& dialog, DuiXmlDoc& xmlDoc, const CString& strXmlFile,
        const CString& strXmlContent);
    // The size is scaled by the screen's DPI, and the hidden window sized to it, topmost when
    // "topmost" says so.
    void SizeWindow();

    // operations: attributes
    // One of the dialog's own attributes; E_FAIL for a name that is none of them.
    HRESULT SetAttribute(const CString& strName, CString strValue, BOOL bLoading);
    // "resize": the window loses its caption and gains a thick frame only when resizable.
    void ApplyResizeStyle();
    // "bkimg" (a "skin:" name, a file or a resource number), else "crbk", else the choice
    // kept for every dialog (DuiSystem::GetSkinWindow), else the skin "SKIN_PIC_0".
    Background ChooseBackground() const;
    // The frame picture ("frame") over the client area, or null when there is none.
    CControlBase* CreateFramePicture(HWND hWnd, CDuiObject* pDialog, CRect rcClient) const;

    // operations: values given before the window exists
    void SetControlValue(const CString& strControlName, const CString& strAttribute, const CString& strValue);
    // The last value given for the control's attribute; empty when none.
    CString GetControlValue(const CString& strControlName, const CString& strAttribute) const;
    // The values for the dialog itself: "width" and "height" set the size and the dialog's
    // rectangle, anything else goes through the dialog's SetAttribute.
    void ApplyDialogValues(CDlgBase& dialog);
    // The values for the controls, found by name in the body, else in "base"; values naming
    // no control are passed over. The values stay.
    void ApplyControlValues(CDlgBase& dialog) const;

private:
    // The frame picture's border without "framesize".
    static const int kFrameSize = 3;

    HRESULT OnAttributeResize(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeShadowImage(const CString& strValue, BOOL bLoading);

    CWnd& m_window;
    CWndShadow& m_shadow;

    int m_bAppWin { 0 };
    CString m_strTitle;
    int m_bResize { 0 };
    CString m_strFramePicture;
    CString m_strBkImg;
    COLORREF m_crlBack { 0 };
    COLORREF m_clrTransparent { 0xFFFFFF };
    int m_nTranslucent { 255 };
    CDlgShadowStyle m_shadowStyle;
    int m_bWndDrag { 1 };
    int m_nGravity { 0 };
    std::vector<ControlValue> m_vecControlValue;
};
