#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include <richedit.h>
#include <textserv.h>

class CDuiRichEdit;

// The text services' methods are called with the this pointer in ECX on 32-bit x86 (the
// rich-edit libraries were built that way, whatever the SDK's stdcall declaration says).
// The compiler's header declares them without a convention, which is thiscall for member
// functions; naming it here makes a header that ever says stdcall fail to compile instead
// of corrupting the stack at run time.
#if defined(__i386__) || defined(_M_IX86)
#define TXTHOST_CALL __thiscall
#else
#define TXTHOST_CALL
#endif

// The window-less host of one rich edit's text services: it answers their questions from
// its own fields, from its owner control and from the owner's dialog window. It has no
// window; a caret, a capture or an input context lives on the dialog window.
class DUIKIT_API CTxtWinHost : public ITextHost
{
public:
    // construction
    // A host for the owner with one reference, whose text services exist; null when the
    // text services could not be made (nothing is then left behind).
    static CTxtWinHost* Create(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs);
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // attributes
    ITextServices* GetTextServices() const { return m_pTextServices; }
    CRect GetClientRect() const { return m_rcClient; }
    SIZEL GetExtent() const { return m_sizelExtent; }
    DWORD GetEditStyle() const { return m_dwStyle; }
    const CHARFORMAT2W& GetCharFormat() const { return m_charFormat; }
    const PARAFORMAT2& GetParaFormat() const { return m_paraFormat; }
    ULONG GetRefCount() const { return m_cRefs; }
    BOOL IsInPlaceActive() const { return (m_dwFlags & kInPlaceActive) != 0; }
    void SetInPlaceActive(BOOL bActive) { SetFlag(kInPlaceActive, bActive); }
    void SetTransparent(BOOL bTransparent) { SetFlag(kTransparent, bTransparent); }
    void SetRichText(BOOL bRich) { SetFlag(kRichText, bRich); }
    void SetWordWrap(BOOL bWrap) { SetFlag(kWordWrap, bWrap); }
    void SetMaxLength(DWORD dwMax) { m_dwMaxLength = dwMax; }
    BOOL IsTimerRequested() const { return (m_dwFlags & kTimerRequested) != 0; }
    BOOL IsCaptured() const { return (m_dwFlags & kCaptured) != 0; }
    void SetTextColor(COLORREF cr) { m_charFormat.crTextColor = cr; }
    // A disabled text is drawn in the system's grey; enabling it again brings back the
    // field's own colour crEnabled.
    void SetTextDisabled(BOOL bDisabled, COLORREF crEnabled);

    // operations
    // The owner is going: what the text services still ask while they are let go reaches
    // no control.
    void DetachOwner() { m_pOwner = nullptr; }
    void SetClientRect(const CRect& rc);
    // The character format takes the font's height, weight, slant, underline and face.
    void SetFontFormat(const LOGFONTW& lf);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost, in the interface's order
    HDC TXTHOST_CALL TxGetDC() override;
    INT TXTHOST_CALL TxReleaseDC(HDC hdc) override;
    WINBOOL TXTHOST_CALL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
    WINBOOL TXTHOST_CALL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
    WINBOOL TXTHOST_CALL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
    WINBOOL TXTHOST_CALL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
    void TXTHOST_CALL TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
    void TXTHOST_CALL TxViewChange(WINBOOL fUpdate) override;
    WINBOOL TXTHOST_CALL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    WINBOOL TXTHOST_CALL TxShowCaret(WINBOOL fShow) override;
    WINBOOL TXTHOST_CALL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TXTHOST_CALL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TXTHOST_CALL TxKillTimer(UINT idTimer) override;
    void TXTHOST_CALL TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
        LPRECT lprcUpdate, UINT fuScroll) override;
    void TXTHOST_CALL TxSetCapture(WINBOOL fCapture) override;
    void TXTHOST_CALL TxSetFocus() override;
    void TXTHOST_CALL TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
    WINBOOL TXTHOST_CALL TxScreenToClient(LPPOINT lppt) override;
    WINBOOL TXTHOST_CALL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TXTHOST_CALL TxActivate(LONG* plOldState) override;
    HRESULT TXTHOST_CALL TxDeactivate(LONG lNewState) override;
    HRESULT TXTHOST_CALL TxGetClientRect(LPRECT prc) override;
    HRESULT TXTHOST_CALL TxGetViewInset(LPRECT prc) override;
    HRESULT TXTHOST_CALL TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TXTHOST_CALL TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TXTHOST_CALL TxGetSysColor(int nIndex) override;
    HRESULT TXTHOST_CALL TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TXTHOST_CALL TxGetMaxLength(DWORD* plength) override;
    HRESULT TXTHOST_CALL TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TXTHOST_CALL TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TXTHOST_CALL TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TXTHOST_CALL TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT TXTHOST_CALL OnTxCharFormatChange(const CHARFORMATW* pcf) override;
    HRESULT TXTHOST_CALL OnTxParaFormatChange(const PARAFORMAT* ppf) override;
    HRESULT TXTHOST_CALL TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TXTHOST_CALL TxNotify(DWORD iNotify, void* pv) override;
    HIMC TXTHOST_CALL TxImmGetContext() override;
    void TXTHOST_CALL TxImmReleaseContext(HIMC himc) override;
    HRESULT TXTHOST_CALL TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

protected:
    CTxtWinHost() = default;
    // Only Release deletes the host.
    virtual ~CTxtWinHost();

    BOOL Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs);
    void SetFlag(DWORD dwFlag, BOOL bOn) { m_dwFlags = bOn ? (m_dwFlags | dwFlag) : (m_dwFlags & ~dwFlag); }
    HWND OwnerWindow() const;

    // host flags
    static constexpr DWORD kAutoWordSelect = 0x1;
    static constexpr DWORD kWordWrap = 0x2;
    static constexpr DWORD kAllowBeep = 0x4;
    static constexpr DWORD kRichText = 0x8;
    static constexpr DWORD kSaveSelection = 0x10;
    static constexpr DWORD kInPlaceActive = 0x20;
    static constexpr DWORD kTransparent = 0x40;
    static constexpr DWORD kTimerRequested = 0x80;
    static constexpr DWORD kCaptured = 0x100;

    // state
    CDuiRichEdit* m_pOwner { nullptr };         // not owned
    ULONG m_cRefs { 0 };                        // user-interface thread only: not interlocked
    ITextServices* m_pTextServices { nullptr }; // owned reference
    DWORD m_dwStyle { ES_MULTILINE };
    DWORD m_dwFlags { 0 };
    LONG m_lSelBarWidth { 0 };
    DWORD m_dwMaxLength { 32767 };
    CRect m_rcClient;
    SIZEL m_sizelExtent { 0, 0 };
    CHARFORMAT2W m_charFormat {};
    PARAFORMAT2 m_paraFormat {};
    LONG m_lAccelPos { -1 };
    WCHAR m_chPasswordChar { 0 };
};
