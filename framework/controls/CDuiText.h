#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/controls/CDuiTextLayout.h"

class CDuiScrollVertical;

// The framework's static text: the title in the control's font, wrapped or on one line,
// with an optional small image before it, a drop shadow, a solid or (whitened) parent
// background, a hover colour, one highlighted substring (the mark) and a vertical scroll
// bar of its own that shows when the wrapped text is taller than the control. The text is
// laid out once per title, font and width; a repaint after scrolling draws only the lines
// in view.
class DUIKIT_API CDuiText : public CControlBaseFont
{
public:
    // construction
    CDuiText(HWND hWnd, CDuiObject* pParent);
    ~CDuiText() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    // The text's own scroll bar (child id 1): its range is the text's height, its page the
    // control's height, and its position the place the note has been scrolled to.
    CDuiScrollVertical* GetScrollBar() const { return m_pScroll; }
    BOOL IsScrollEnabled() const { return m_bEnableScroll; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    int GetMouseState() const { return m_enButtonState; }
    // The height of the laid-out text, at least the control's (0 before the first layout).
    int GetTextHeight() const { return m_nTextHeight; }
    // The rows of the text shown at the top of the control.
    int GetScrollOffset() const;
    // The width the text is laid out in: the control's, less the image and the scroll bar.
    int GetTextWidth() const;
    const CDuiTextLayout& GetLayout() const { return m_layout; }
    CString GetMarkText() const { return m_strMark; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetHoverColor() const { return m_clrTextHover; }
    Gdiplus::Color GetShadowColor() const { return m_clrTextShadow; }
    Gdiplus::Color GetBackColor() const { return m_clrBack; }
    Gdiplus::Color GetMarkColor() const { return m_clrMark; }
    BOOL HasBackColor() const { return m_bBack; }
    int GetBackTransparent() const { return m_nBkTransparent; }

    // operations
    // Lays the text out when the title, the font or the width changed since the last
    // time, shows the scroll bar exactly when the text is taller than the control and
    // gives it the text's height as its range. Returns the text height.
    int MeasureText();
    HRESULT OnAttributeImageScroll(const CString& strValue, BOOL bLoading);

    // CControlBaseFont overrides
    void SetTitle(CString strTitle) override;
    void SetFont(CString strFont, int nFontWidth, int nFontStyle) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    int ImageSpace() const;
    BOOL IsLayoutCurrent() const;
    BOOL IsHoverShown() const;
    void LayOut(HDC hDC);
    void ShowScrollBar(BOOL bShow);
    BOOL CanScrollFace(int nWidth, int nHeight, int nOffset) const;
    void DrawFace(CDC& dc, int nWidth, int nHeight, int nOffset);
    void ScrollFace(int nWidth, int nHeight, int nOffset);
    void DrawContent(int nOffset, int nBandTop, int nBandBottom);
    void PrepareBackground(CDC& dc, int nWidth, int nHeight);
    void DrawLines(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nOffset, int nBandTop, int nBandBottom);
    BOOL DrawMarked(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nOffset);
    BOOL ChangeMouseState(int nState);

    // state
    CDuiScrollVertical* m_pScroll { nullptr };     // owned through the children
    BOOL m_bEnableScroll { FALSE };
    int m_nScrollWidth { 8 };
    BOOL m_bSingleLine { FALSE };
    BOOL m_bAutoChangeLine { FALSE };
    BOOL m_bHover { FALSE };                        // a hover colour was given
    BOOL m_bShadow { FALSE };                       // a shadow colour was given
    BOOL m_bBack { FALSE };                         // a back colour was given
    Gdiplus::Color m_clrBack { 0xFF008000 };
    Gdiplus::Color m_clrText { 0xFE000000 };
    Gdiplus::Color m_clrTextHover { 0xFF805050 };
    Gdiplus::Color m_clrTextShadow { 0xFF505050 };
    Gdiplus::Color m_clrMark { 0xFFED801B };
    CString m_strMark;
    int m_nStart { 0 };                             // where the mark is searched from
    int m_enButtonState { 0 };                      // 0 normal, 1 hover, 2 pressed
    int m_nTextHeight { 0 };
    int m_nBkTransparent { 0 };                     // percent of white over the parent
    // the layout and what it was made for
    CDuiTextLayout m_layout;
    BOOL m_bLayoutStale { TRUE };
    CSize m_sizeLayout { -1, -1 };                  // text width and control height
    int m_nLayoutTitleLength { -1 };
    int m_nDrawnOffset { -1 };                      // the scroll offset of the face
    BOOL m_bDrawnHover { FALSE };                   // the face shows the hover colour
    BOOL m_bScrolled { FALSE };                     // the position moved since the last face
};
