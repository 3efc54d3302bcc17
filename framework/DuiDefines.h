#pragma once
// The framework's message numbers, reserved control ids and notification codes, named once.
// Skins, handlers and modules of the application rely on these values: they never change.
#include "platform/Win32.h"

namespace DuiKit {

// Private window messages of dialogs and popups.
const UINT kMsgSkinPicture = WM_USER + 1;   // the skin chooser's answer
const UINT kMsgUITask = WM_USER + 3;        // a task to run on the user-interface thread
const UINT kMsgTrayIcon = WM_USER + 4;      // the tray icon's callback
const UINT kMsgEndDialog = WM_USER + 5;     // ends a dialog; wParam is the end code
const UINT kMsgComboList = WM_USER + 6;     // a combo box's drop-down list: its message id

// End codes carried by kMsgEndDialog.
const WPARAM kEndOK = 1;
const WPARAM kEndCancel = 2;
const WPARAM kEndYes = 6;
const WPARAM kEndNo = 7;

// Reserved control ids; each is paired with its reserved name.
const UINT kIdButtonMin = 900;      // "button.min"
const UINT kIdButtonMax = 901;      // "button.max"
const UINT kIdButtonClose = 902;    // "button.close"
const UINT kIdFramePicture = 903;   // the dialog's frame picture
const UINT kIdButtonSkin = 904;     // "button.skin"
const UINT kIdSkinWindow = 905;     // "skin.wnd": the handler's stored window background
const UINT kIdCaption = 906;        // "win.caption"
const UINT kIdButtonOK = 910;       // "button.ok"
const UINT kIdButtonCancel = 911;   // "button.cancel"
const UINT kIdButtonYes = 912;      // "button.yes"
const UINT kIdButtonNo = 913;       // "button.no"

// Ids of the scroll bars a container owns.
const UINT kIdScrollVertical = 1;
const UINT kIdScrollHorizontal = 2;

// Notification codes a control sends to its parent.
const UINT kNotifyDown = 1;          // press or selection
const UINT kNotifyClick = 2;
const UINT kNotifyDblClick = 3;
const UINT kNotifyCheck = 4;
const UINT kNotifyPosition = 5;      // scroll bars, slider
const UINT kNotifyPart = 6;          // a part of a control was used
const UINT kNotifyMouseMove = 7;
const UINT kNotifyMouseLeave = 8;
const UINT kNotifyLButtonDown = 9;
const UINT kNotifyLButtonUp = 10;
const UINT kNotifyRButtonDown = 11;
const UINT kNotifyRButtonUp = 12;
const UINT kNotifyKeyDown = 13;
const UINT kNotifyWebView = 14;
const UINT kNotifyRDblClick = 15;
const UINT kNotifyListChoose = 16;   // drop-down list to its owner: item chosen (lParam)
const UINT kNotifyListDelete = 17;   // drop-down list to its owner: item deleted (lParam)
const UINT kNotifyDropFile = 18;
const UINT kNotifyFocus = 19;
const UINT kNotifyKeyUp = 20;
const UINT kNotifyPositionChange = 21;   // to the handler directly
const UINT kNotifyDrag = 24;
const UINT kNotifyEditMouse = 27;

} // namespace DuiKit
