#pragma once
#include "framework/objects/DuiPosition.h"
#include "framework/windows/CDlgPopupRef.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "platform/CSize.h"
#include "platform/CStringT.h"
#include "platform/Win32.h"

// The part of a control that few controls use: a second memory face, the tooltip, the
// action, the menu placement, the shortcut, the cursor, the maximize button's two looks and
// the popup it opened. A control makes it the first time one of these is set, so that the
// many controls that have none of them (the pictures and texts of a long panel) stay small:
// under Wine every page of fresh memory costs a fault while such a panel loads.
struct DuiControlRareState
{
    // The second memory face that derived controls manage (a text's background, a scrolled
    // panel's view); released with the control like the first.
    CDC memDC2;
    CBitmap memBitmap2;
    HGDIOBJ hOldMemBitmap2 { nullptr };
    CSize sizeMemDC2 { 0, 0 };

    CString strTooltip;         // "tip"
    CString strAction;          // "action"
    CString strSkin1;           // "skin1"
    CString strSkin2;           // "skin2"
    CDlgPopupRef popup;         // the popup this control opened and has not closed
    HCURSOR hCursor { nullptr };// "cursor"
    DuiPosition posMenu;        // "menupos"
    int nTipWidth { 0 };        // "tip-width"
    int nTaskMsg { 0 };         // "taskmsg"
    UINT nShortcutKey { 0 };    // "shortcut"
    UINT nShortcutFlag { 0 };
    int nImgChange { 0 };       // "img-change"
};
