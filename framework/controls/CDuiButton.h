#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// The push button: one state image of a strip of four (normal, hover, down, disabled),
// an optional icon and a title, with an optional hover fade. A strip of five ("img-count"
// 5) adds a checked face, which the button shows while it is selected and neither pressed
// nor disabled. Every state and every fade step is drawn once into the memory strip; a
// state change only copies another frame.
class DUIKIT_API CDuiButton : public CControlBaseFont
{
public:
    // construction
    CDuiButton(HWND hWnd, CDuiObject* pParent);
    CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle = CString(),
        BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bIsPressDown = FALSE);
    ~CDuiButton() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetButtonState() const { return m_enButtonState; }
    int GetFadeIndex() const { return m_nIndex; }
    int GetFadeSteps() const { return FadeSteps(); }
    BOOL IsFadeRunning() const { return m_bTimer; }
    BOOL IsAnimate() const { return m_bAnimate; }
    BOOL HasFocusMark() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    CSize GetIconSize() const { return m_sizeBtn; }
    // The frame of the strip that the window shows now.
    int GetShownFrame() const;
    // The number of frames of the strip: four states, the fade steps and the checked face.
    int GetFrameCount() const { return 4 + FadeSteps() + (HasCheckedFace() ? 1 : 0); }
    // Marks the chosen button of a group (the split toolbar's arrangement); with a checked
    // face in its strip the button shows it.
    BOOL IsSelected() const { return m_bSelected; }
    void SetSelected(BOOL bSelected);
    BOOL HasCheckedFace() const { return m_pImage && m_nImagePicCount > 4; }

    // operations
    HRESULT SetBitmap(CString strValue, BOOL bLoading);

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlTimer() override;

protected:
    // A count of 0 or below means no fade frames.
    int FadeSteps() const { return m_nMaxIndex > 0 ? m_nMaxIndex : 0; }
    // The checked face's place in the memory strip: after the states and the fade steps.
    int CheckedFrame() const { return 4 + FadeSteps(); }
    void DrawStrip(CDC& dc, int nWidth, int nHeight);
    BOOL BlendSharedImages(int nWidth, int nHeight);
    void DrawImages(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    int StateFaceCount() const;
    int StateFaceLeft(int nFace, int nWidth) const;
    void DrawStateFrames(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void DrawFocusMarks(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void DrawFadeFrames(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void DrawIcon(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void DrawTitle(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void CopyBackground(CDC& dc, int nFrame, int nWidth, int nHeight);
    void DeleteIcon();

    // state
    int m_enButtonState { 0 };              // 0 normal, 1 hover, 2 down, 3 disabled
    Gdiplus::Color m_clrText { 0xFF000000 };
    int m_nIndex { 0 };                     // fade step shown, 0 .. fade steps
    int m_nMaxIndex { 0 };                  // "maxindex": the fade steps
    BOOL m_bAnimate { FALSE };
    BOOL m_bIsFocus { FALSE };
    BOOL m_bShowFocus { TRUE };
    BOOL m_bTimer { FALSE };                // the fade is under way
    BOOL m_bSelected { FALSE };
    Gdiplus::Image* m_pImageBtn { nullptr };
    CSize m_sizeBtn { 0, 0 };
};
