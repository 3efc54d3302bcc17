#pragma once
#include "platform/Win32.h"

// windows.h maps CreateDialog to a macro of four arguments; the builder's operation
// keeps the name.
#ifdef CreateDialog
#undef CreateDialog
#endif

class CDlgBase;

// The application's maker of dialog objects: DuiSystem asks it for the object of every
// dialog it creates, so that the application's own dialog class is used.
class IDuiDialogBuilder
{
public:
    virtual ~IDuiDialogBuilder() = default;
    virtual CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) = 0;
};
