#pragma once
#include "platform/Win32.h"

class CDuiObject;

// The question the start-up dialogs ask before the user leaves the program: on OK the
// dialog ends with code 7, which ends the start-up. TRUE when the user chose to leave.
BOOL ShowExitConfirm(CDuiObject* pDialogObject);
