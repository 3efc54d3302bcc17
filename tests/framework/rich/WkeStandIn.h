#pragma once
#include "framework/rich/CWkeLoader.h"
#include <string>
#include <vector>

// A web-view library that runs no pages: each call into it is written down with the thread
// it came on, a view paints itself in one colour when it is dirty, and the test raises the
// library's events by hand. Its texts are plain wide strings.
namespace WkeStandIn
{
struct View
{
    bool bDirty { true };
    bool bTransparent { false };
    COLORREF crFill { RGB(0x20, 0x80, 0xE0) };
    int nWidth { 0 };
    int nHeight { 0 };
    wkeTitleChangedCallback pfnTitle { nullptr };
    void* pTitle { nullptr };
    wkeURLChangedCallback pfnUrl { nullptr };
    void* pUrl { nullptr };
    wkeNavigationCallback pfnNavigation { nullptr };
    void* pNavigation { nullptr };
    wkePaintUpdatedCallback pfnPaint { nullptr };
    void* pPaint { nullptr };
    wkeDocumentReadyCallback pfnReady { nullptr };
    void* pReady { nullptr };
    wkeLoadingFinishCallback pfnFinish { nullptr };
    void* pFinish { nullptr };
};

struct Call
{
    std::wstring strText;   // "loadurl <text>", "keydown 74", "press 40", "mouse 201 10 12 1", ...
    DWORD dwThread;
};

// The functions of the stand-in.
Wke::Api MakeApi();
// On: loads, history steps, stops and input each raise a finished load from inside the call, as
// the library does for a page it has at hand. Off again at Reset.
void FinishLoadsInsideCalls(bool bOn);
// Forgets the calls written down so far and the counts of starts (the views stay).
void Reset();
const std::vector<Call>& Calls();
// The calls whose text begins with strPrefix, without their threads.
std::vector<std::wstring> CallsStartingWith(const std::wstring& strPrefix);
int InitializeCount();
int FinalizeCount();
// True when the last settings block was of the agreed size and all zero.
bool SettingsWereZero();
View* LastView();
int ViewCount();

// Events as the library raises them; the text pointers stay valid during the call only.
bool RaiseNavigation(View* pView, const std::wstring& strUrl);
void RaiseUrlChanged(View* pView, const std::wstring& strUrl);
void RaiseTitleChanged(View* pView, const std::wstring& strTitle);
void RaiseDocumentReady(View* pView, void* pValue);
void RaiseLoadingFinished(View* pView, const std::wstring& strUrl, int nResult, const std::wstring& strReason);
void RaisePaintUpdated(View* pView, int x, int y, int cx, int cy);
}
