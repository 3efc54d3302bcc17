#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/controls/DuiSideImage.h"
#include "framework/controls/DuiSideStates.h"
#include "framework/rich/CRichScrollBar.h"
#include <gdiplus.h>
#include <memory>

class CTxtWinHost;

// The rich text field ("richedit"): window-less, its text, caret, selection and formats run
// by the system's text services through its host (CTxtWinHost). It adds a four-state
// background, an image at its left edge, a small image or image button at its right edge,
// scroll bars it draws itself, and the routing of the dialog's keys, characters, input
// method and mouse to the text services.
class DUIKIT_API CDuiRichEdit : public CDuiPanel
{
public:
    // construction
    CDuiRichEdit(HWND hWnd, CDuiObject* pParent);
    ~CDuiRichEdit() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL OnInit() override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL HitTestSmallImage(CPoint point) override;
    void SetControlRect(CRect rc) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlSetCursor(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    // A scroll bar's drag ends where it is, and the moves no longer extend the selection.
    void OnControlPressEnd() override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The characters and the input method's composition window, while this field has the focus.
    BOOL OnControlChar(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

    // CControlBaseFont overrides
    void SetTitle(CString strTitle) override;
    // The text as it stands now, typed or set.
    CString GetTitle() override;

    // overridables
    // A message for the text services; 1 without them.
    virtual HRESULT OnTxMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    virtual BOOL IsRichEdit() { return TRUE; }
    // A notification of the text services, reported to the dialog window when it is one of
    // the rich-edit codes.
    virtual void OnTxNotify(DWORD dwCode, void* pData);

    // attributes
    CTxtWinHost* GetTextHost() const { return m_pTxtWinHost; }
    BOOL IsHostCreated() const { return m_bHostCreated; }
    BOOL IsRich() const { return m_bRich; }
    BOOL IsPassword() const { return m_bPassword; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    BOOL IsWordWrap() const { return m_bWordWrap; }
    BOOL IsWantReturn() const { return m_bWantReturn; }
    BOOL IsWantCtrlReturn() const { return m_bWantCtrlReturn; }
    // The maximum number of characters, 32767 unless a positive number was given.
    int GetMaxChar() const { return m_nMaxChar > 0 ? m_nMaxChar : kDefaultMaxChar; }
    int GetStartChar() const { return m_nStartChar; }
    int GetEndChar() const { return m_nEndChar; }
    DWORD GetEditStyle() const { return m_dwEditStyle; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    COLORREF GetTextColorRef() const;
    CString GetFile() const { return m_strFile; }
    CRect GetTextRect() const { return m_rcText; }
    CRect GetSmallImageRect() const;
    const DuiSideImage& GetLeftImage() const { return m_imageLeft; }
    const DuiSideImage& GetSmallImage() const { return m_imageSmall; }
    // The small image is a four-frame button that takes clicks.
    BOOL IsSmallImageButton() const { return m_imageSmall.IsStrip(); }
    BOOL HasFocusFlag() const { return m_bFocus; }
    int GetImageState() const { return m_nImageState; }
    int GetBackState() const { return m_nBackState; }
    const CRichScrollBar& GetVScrollBar() const { return m_scrollV; }
    const CRichScrollBar& GetHScrollBar() const { return m_scrollH; }
    // The font the text starts in: the user interface's font with the control's face,
    // size and style.
    LOGFONTW GetTextLogFont() const;

    // operations
    // Selects characters nStart to nEnd (-1 to the end) and replaces them with the text.
    void ReplaceText(LONG nStart, LONG nEnd, const CString& strText);
    // The host asks for the dialog's focus on behalf of the text services.
    void TakeDialogFocus();
    // The text services changed a scroll bar: the bars follow at the next paint.
    void OnTxScrollBarChange();

    static constexpr int kDefaultMaxChar = 32767;

protected:
    void CreateHost();
    void ApplyTextColor();
    void LoadFileText();
    void LayoutScrollBars();
    void SyncScrollBars();
    BOOL InTextArea(CPoint point) const;
    BOOL PressScrollBar(CRichScrollBar& bar, CPoint point);
    LRESULT SendMouse(UINT uMsg, UINT nFlags, CPoint point);

    // Runs a call into the text services, whose notifications may make the parent delete this
    // control; true while the control still exists after it.
    template <typename F> bool StaysAlive(F&& call)
    {
        const std::shared_ptr<bool> pAlive = m_pAlive;
        call();
        return *pAlive;
    }

    // state
    DuiSideImage m_imageLeft;                    // "left-image"
    DuiSideImage m_imageSmall;                   // "small-image": a picture, or a button when a strip
    BOOL m_bFocus { FALSE };                     // the framework focus, or the small button latched
    int m_nImageState { 0 };                     // side images: 0 normal, 1 hover, 2 focused or pressed, 3 disabled
    int m_nBackState { 0 };                      // background frame, same values
    DuiSideStates m_sideStates { m_nImageState, m_nBackState };
    CRect m_rcText;
    CString m_strFile;
    CTxtWinHost* m_pTxtWinHost { nullptr };      // owned: one reference
    std::shared_ptr<bool> m_pAlive { std::make_shared<bool>(true) };  // false once destroyed
    BOOL m_bPassword { FALSE };
    BOOL m_bMultiLine { FALSE };
    BOOL m_bWantReturn { TRUE };
    BOOL m_bWantCtrlReturn { TRUE };
    BOOL m_bHScrollBar { FALSE };
    BOOL m_bVScrollBar { FALSE };
    BOOL m_bAutoHScroll { FALSE };
    BOOL m_bAutoVScroll { FALSE };
    BOOL m_bReadOnly { FALSE };
    BOOL m_bNumber { FALSE };
    BOOL m_bRich { TRUE };
    BOOL m_bWordWrap { FALSE };
    Gdiplus::Color m_clrText { 0xFF000000 };
    int m_nMaxChar { kDefaultMaxChar };
    int m_nStartChar { -1 };
    int m_nEndChar { -1 };
    DWORD m_dwEditStyle { ES_MULTILINE };
    BOOL m_bHostCreated { FALSE };
    CRichScrollBar m_scrollV { TRUE };
    CRichScrollBar m_scrollH { FALSE };
    CRichScrollBar* m_pDragBar { nullptr };      // the bar whose thumb is being dragged
    BOOL m_bTextPressed { FALSE };               // a left press began in the text
};
