#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include <unknwn.h>

class CDC;

// An object of another module that draws into a panel and takes its input. The panel
// releases it when the panel goes; the two operations after the IUnknown ones are the
// module's own and never called by the panel.
struct IDuiPanelPlugin : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE ModuleReserved1() = 0;
    virtual HRESULT STDMETHODCALLTYPE ModuleReserved2() = 0;
    virtual void STDMETHODCALLTYPE SetRect(CRect rc) = 0;
    virtual BOOL STDMETHODCALLTYPE SetVisible(BOOL bVisible) = 0;
    virtual BOOL STDMETHODCALLTYPE SetDisable(BOOL bDisable) = 0;
    virtual BOOL STDMETHODCALLTYPE OnFocus(BOOL bFocus) = 0;
    virtual void STDMETHODCALLTYPE DrawControl(CDC* pDC, CRect rcUpdate) = 0;
    virtual BOOL STDMETHODCALLTYPE OnTimer(UINT uTimerID, LPCWSTR lpszTimerName) = 0;
    virtual LRESULT STDMETHODCALLTYPE OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL STDMETHODCALLTYPE AdjustPointForScroll(CPoint* pPoint) = 0;
    virtual BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnMouseMove(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDown(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonUp(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT zDelta) = 0;
    virtual BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE SetUpdate(BOOL bUpdate, COLORREF clr) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDown(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonUp(UINT nFlags, CPoint point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT nFlags, CPoint point) = 0;
};
