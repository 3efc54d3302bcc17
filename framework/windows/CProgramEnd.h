#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include <functional>

class CDlgBase;

// The program's end from its main loop. The application runs the main dialog's modal loop at
// the bottom of the user-interface thread's stack; every other loop of the thread runs above
// it, nested in some message: a box, a question, a module's dialog. When the main dialog ends
// for good, those loops end with it, so that the stack unwinds down to the main loop and the
// program ends, instead of staying with a box alone on the screen (and its single-instance
// name held) until someone answers it.
class DUIKIT_API CProgramEnd
{
public:
    // The dialog whose loop is the program's main loop, and the test of whether its end at
    // that moment is the program's end (a rebuild of the main window is not). Set while the
    // main loop runs; null forgets it.
    static void SetMainDialog(CDlgBase* pMain, std::function<bool()> fnEndsProgram);
    // A dialog's end was carried out: when it is the main dialog's end for good, every loop
    // above it ends.
    static void OnDialogEnded(CDlgBase& dialog);
    // Ends every modal loop of this thread but hMain's: each framework dialog ends with Cancel
    // (as its close button would end it), each system dialog (a message box, a file dialog)
    // through EndDialog, and every other visible top-level window of the thread is closed.
    // Shadows are left to the windows they follow.
    static void EndLoopsAbove(HWND hMain);
};
