#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/controls/DuiSideImage.h"
#include "framework/controls/DuiSideStates.h"
#include "platform/CFont.h"
#include <memory>

class CEdit;

// The text field: windowless while nobody types in it (a four-state frame image, an
// optional background colour, up to three side images and its text or placeholder), and
// a native edit window over its text area while it has the focus. Every path that hides
// or destroys the native edit first copies its text into the title, so the title holds
// what the user typed whenever the native edit is not being typed in; hiding it also has
// the text area drawn anew, since the window's picture under it predates the typing.
class DUIKIT_API CDuiEdit : public CControlBaseFont
{
public:
    // construction
    CDuiEdit(HWND hWnd, CDuiObject* pParent);
    ~CDuiEdit() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    // The text as typed: the native edit's text when one exists.
    CString GetEditText();
    CRect GetTextRect() const { return m_rcText; }
    // The side button (the small image) at the right edge; empty without a small image.
    CRect GetSmallImageRect() const;
    int GetSideState() const { return m_enButtonState; }
    int GetFrameState() const { return m_buttonState; }
    BOOL IsActive() const { return m_bIsActive; }
    BOOL IsPassword() const { return m_bPassWord; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    BOOL IsWantReturn() const { return m_bWantReturn; }
    BOOL IsNumber() const { return m_bNumber; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    int GetMaxChar() const { return m_nMaxChar; }
    BOOL IsSmallImageStrip() const { return m_bSmallImageStrip; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetTipColor() const { return m_clrTooltip; }
    CString GetEditAlign() const { return m_strEditAlign; }
    CString GetInputType() const { return m_strEditAuction; }
    // The native edit, or null while none exists.
    CEdit* GetEditWnd() const { return m_pEdit.get(); }
    HFONT GetEditFont() const { return static_cast<HFONT>(m_fontTemp.GetSafeHandle()); }

    // operations
    void ShowEditWnd();
    void CreateEditFont();

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL HitTestSmallImage(CPoint point) override;
    void SetControlRect(CRect rc) override;
    void SetControlVisible(BOOL bIsVisible) override;
    void SetControlWndVisible(BOOL bIsVisible) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void SetTitle(CString strTitle) override;
    void SetFont(CString strFont, int nFontWidth, int nFontStyle) override;

protected:
    void DrawText(Gdiplus::Graphics& graphics);
    CRect EditWndRect();
    CEdit* NewEditWnd();
    DWORD EditWndStyle() const;
    void CopyEditText();
    void HideEditWnd();
    void DestroyEditWnd();
    BOOL SetStates(int nSideState, int nFrameState);

    // state
    DuiSideImage m_imageLeft;               // "left-image"
    DuiSideImage m_imageRight;              // "right-image"
    DuiSideImage m_imageSmall;              // "small-image": the side button
    BOOL m_bSmallImageStrip { FALSE };      // the small image holds four frames
    BOOL m_bIsActive { FALSE };             // the edit has the focus; toggled by the side button
    BOOL m_bSmallDown { FALSE };            // a left press began on the side button
    int m_enButtonState { 0 };              // side images: 0 normal, 1 hover, 2 active, 3 disabled
    int m_buttonState { 0 };                // frame image: 0 normal, 1 hover, 2 focused, 3 disabled
    DuiSideStates m_sideStates { m_enButtonState, m_buttonState };
    BOOL m_bPassWord { FALSE };
    BOOL m_bMultiLine { FALSE };
    BOOL m_bWantReturn { TRUE };
    BOOL m_bAutoHScroll { FALSE };
    BOOL m_bAutoVScroll { FALSE };
    BOOL m_bHScroll { FALSE };
    BOOL m_bVScroll { FALSE };
    BOOL m_bNumber { FALSE };
    BOOL m_bReadOnly { FALSE };
    int m_nMaxChar { -1 };
    CRect m_rcText;
    BOOL m_bBack { FALSE };                 // "crback" was given
    Gdiplus::Color m_clrBack { 0xFFFFFFFF };
    Gdiplus::Color m_clrText { 0xFF000000 };
    Gdiplus::Color m_clrTooltip { 0xFF000000 };
    CFont m_fontTemp;                       // the native edit's font
    std::unique_ptr<CEdit> m_pEdit;
    CString m_strEditAlign;                 // "left", "center" or "right"
    CString m_strEditAuction;               // the number filter: "float" or "uint"
};
