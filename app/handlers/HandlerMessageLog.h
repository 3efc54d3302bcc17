#pragma once
// The debug line every dialog handler of the program writes for the control messages it
// hears, mouse moves left out (they come by the hundred and say nothing).
#include "platform/Win32.h"
#include "platform/CStringT.h"

void LogHandlerMessage(LPCTSTR lpszHandler, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
    LPARAM lParam);
