#pragma once
#include "platform/Win32.h"

class CControlBase;
class CDuiObject;

typedef LPCTSTR (*DUI_FACTORY_CLASS_NAME)();
typedef CControlBase* (*DUI_FACTORY_CREATE)(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
typedef void (*DUI_FACTORY_CLEANUP)();

// One control factory: the element name it builds, its creator (null for another element
// name) and an optional clean-up run once when the factories are released. DuiSystem owns
// every record from its registration on.
struct DuiControlFactory
{
    DUI_FACTORY_CLASS_NAME pfnGetClassName { nullptr };
    DUI_FACTORY_CREATE pfnCreateControl { nullptr };
    DUI_FACTORY_CLEANUP pfnCleanup { nullptr };
};
