#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CDlgBase;
class CDuiObject;

// The framework's message box: the skin's dialog "dlg_msgbox", filled through pending
// control values and run modally. The style follows the Windows convention: the low four
// bits choose the button group "msgbox.type.%u" (groups 0 to 9 exist), the next four the
// icon. The buttons end the box through their reserved names, so it returns 1, 2, 6 or 7;
// 0 when the dialog cannot be created. A null caption keeps the template's.

DUIKIT_API int DuiMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT uStyle = 0,
    int nWidth = 0, int nHeight = 0);

// The pending values that make a "dlg_msgbox" dialog show this text, caption, button group
// and icon at this size (0 keeps the template's width or height).
DUIKIT_API void SetMessageBoxValues(CDlgBase* pDialog, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uStyle,
    int nWidth, int nHeight);

// The "image" of "msgbox.icon" for the style.
DUIKIT_API CString GetMessageBoxIcon(UINT uStyle);
