#pragma once
// What the billboard and quote-detail tests share: the framework on a fixture skin written
// beside the test program, and a dialog run the way the application runs its modal
// dialogs, with a step played inside the modal loop once the window shows.
#include "framework/runtime/DuiSystem.h"
#include <functional>

class CDlgBase;
class CDuiHandler;

namespace BillboardTestKit
{
DuiSystem* StartFramework();
void StopFramework();

// Creates the dialog, registers the handler without an immediate OnInit, runs it modally
// (fnShown runs once inside the loop when the window is visible), calls fnEnded while both
// still live, then removes both. Returns the end code; -1 when it could not be created.
// A dialog still open after 20 s is ended with code 99 so that the test can report it.
int RunDialog(LPCWSTR lpszTemplate, CDuiHandler* pHandler, const std::function<void(CDlgBase*)>& fnShown,
    const std::function<void(CDlgBase*)>& fnEnded = nullptr);
}
