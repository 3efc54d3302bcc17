/*
 * Declares a COM interface that a caller reaches through QueryInterface with IID_IDuiHostWnd and
 * frees through Release, like any IUnknown. A caller compiled in another module calls by slot
 * position, so the order of the methods below fixes the layout that both sides must share. Several
 * methods pass CString by value or through pointers, so both modules must agree on that type's
 * layout.
 */
#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include <unknwn.h>

class CControlBase;
class IDuiLoadCallback;

// {6B1C5E0A-3D47-4F2B-9A61-0C8BCF0093D1}
const IID IID_IDuiHostWnd = { 0x6b1c5e0a, 0x3d47, 0x4f2b, { 0x9a, 0x61, 0x0c, 0x8b, 0xcf, 0x00, 0x93, 0xd1 } };

// What a panel offers the plug-in object of another module: application strings and
// settings, the window background service, coordinates and tooltips.
struct IDuiHostWnd : public IUnknown
{
    virtual CString STDMETHODCALLTYPE GetAppName() = 0;
    virtual CString STDMETHODCALLTYPE GetRootPath() = 0;
    virtual CString STDMETHODCALLTYPE GetAppVersion() = 0;
    virtual IDuiLoadCallback* STDMETHODCALLTYPE GetCallback() = 0;
    virtual CString STDMETHODCALLTYPE GetAppRegistry() = 0;
    virtual CString STDMETHODCALLTYPE GetAppCopyright() = 0;
    virtual CString STDMETHODCALLTYPE GetAppUrlHome() = 0;
    virtual CString STDMETHODCALLTYPE GetAppUrlDownload() = 0;
    // These four slots hold the places of every method after them, so removing one shifts every
    // later call to the wrong method.
    virtual int STDMETHODCALLTYPE Reserved1() = 0;
    virtual int STDMETHODCALLTYPE Reserved2() = 0;
    virtual int STDMETHODCALLTYPE Reserved3() = 0;
    virtual int STDMETHODCALLTYPE Reserved4() = 0;
    virtual UINT STDMETHODCALLTYPE GetDuiSystemParam() = 0;
    // The four values come back through the pointers, so the caller supplies storage for each of
    // them.
    virtual LRESULT STDMETHODCALLTYPE GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr,
        CString* pstrImgFile) = 0;
    virtual LRESULT STDMETHODCALLTYPE SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile) = 0;
    virtual void STDMETHODCALLTYPE ClientToScreen(CPoint* pPoint) = 0;
    virtual HWND STDMETHODCALLTYPE GetParentHWND() = 0;
    // The control, text, rectangle and width are passed together, and ClearTooltip and the ID pair
    // below work on the same tooltip.
    virtual void STDMETHODCALLTYPE SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, int nTipWidth) = 0;
    virtual void STDMETHODCALLTYPE ClearTooltip() = 0;
    virtual void STDMETHODCALLTYPE SetTooltipCtrlID(UINT uID) = 0;
    virtual UINT STDMETHODCALLTYPE GetTooltipCtrlID() = 0;
};
