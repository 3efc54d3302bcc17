#pragma once
#include <windows.h>
#include <ole2.h>

// The test control of the ActiveX tests: an in-process COM control of our own, served from
// its DLL's class factory and registered nowhere. It records what its host does to it.

// {4B7A1E20-5C3D-4E8F-9A11-3C5D7E9F0A01}: activates windowless and draws into the host's DC.
static const CLSID CLSID_KestravaAxWindowless = { 0x4B7A1E20, 0x5C3D, 0x4E8F,
    { 0x9A, 0x11, 0x3C, 0x5D, 0x7E, 0x9F, 0x0A, 0x01 } };
// {4B7A1E20-5C3D-4E8F-9A11-3C5D7E9F0A02}: activates with a child window of its own.
static const CLSID CLSID_KestravaAxWindowed = { 0x4B7A1E20, 0x5C3D, 0x4E8F,
    { 0x9A, 0x11, 0x3C, 0x5D, 0x7E, 0x9F, 0x0A, 0x02 } };

// What the windowless control draws and the windowed one paints.
const COLORREF kAxWindowlessColour = RGB(0x2E, 0x9E, 0x4F);
const COLORREF kAxWindowedColour = RGB(0x0C, 0x8B, 0xCF);

struct AxTestStats
{
    LONG nLiveControls;        // controls not yet freed
    LONG nHeldRefs;            // references to the live controls still held
    LONG nFactoryRefs;         // references to the class factory still held
    LONG nSiteRefs;            // references the controls hold on their host's objects
    LONG nAdvised;             // event sinks advised
    LONG nDraws;               // IViewObject::Draw calls
    LONG nInitNew;
    LONG nCloses;
    BOOL bInPlaceActive;
    BOOL bWindowless;          // activated windowless
    HWND hWndFromSite;         // what the in-place site's GetWindow gave
    HWND hWndOfSiteDC;         // the window of the DC the site's GetDC gave (windowless)
    HWND hWndControl;          // the windowed control's own window
    HACCEL hAccel;             // the accelerator table of the frame information
    RECT rcPos;                // the last position rectangle from the host
    RECT rcDrawBounds;         // the bounds of the last Draw
    HRESULT hrSiteFocus;       // what the site's GetFocus answered after the last focus change
    WCHAR szPlayerCalls[512];  // "Name=value;" for every call through the player's names
};

extern "C" {
void AxTestGetStats(AxTestStats* pStats);
void AxTestReset();
// Fires an event at every advised sink; the first sink's result.
HRESULT AxTestFireEvent(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult);
// Asks the windowless site for focus (or to drop it) as a control does on a click.
HRESULT AxTestSetSiteFocus(BOOL bFocus);
// Calls the in-place site's InvalidateRect, as a control does when its face changed.
HRESULT AxTestInvalidate();
// Once a verb has been carried out, the control calls this back (null: nobody), as a control
// that tells its container of its activation does; the container may delete it in the call.
typedef void (CALLBACK* AxTestVerbCallback)(LONG iVerb, void* pContext);
void AxTestOnVerb(AxTestVerbCallback pfnCallback, void* pContext);
}
