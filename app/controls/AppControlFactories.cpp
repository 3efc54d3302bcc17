/*
 * Creates the application's own controls by element name and registers one factory per control
 * with the framework. Each factory entry pairs a name function with a creator and an optional
 * clean-up, and only the "wkeview" entry has a clean-up. Creators compare the tag exactly and
 * allocate with nothrow new, so a failed allocation also gives null. RegisterAppControlFactories
 * copies its local table into heap entries handed to the framework.
 */
#include "app/controls/AppControlFactories.h"
#include "app/controls/CDuiDateTimeCtrl.h"
#include "app/controls/CFunctionButton.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "app/controls/CMFCDateTime.h"
#include "app/controls/CMyView.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/runtime/DuiSystem.h"
#include <new>

namespace {

bool IsTag(LPCTSTR lpszTag, LPCTSTR lpszName)
{
    // A null tag never matches, so creators return null for it without comparing.
    return lpszTag && lstrcmpW(lpszTag, lpszName) == 0;
}

// The names are functions because the factory entry takes its name as a callable.
LPCTSTR MFCDateTimeName() { return L"mfcdatetime"; }
LPCTSTR MyViewName() { return L"myview"; }
LPCTSTR FunctionButtonName() { return L"funcbtn"; }
LPCTSTR FunctionTabName() { return L"functabctrl"; }
LPCTSTR DateTimeName() { return L"datetimectrl"; }
LPCTSTR WkeViewName() { return L"wkeview"; }

} // namespace

CControlBase* CreateMFCDateTimeControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, MFCDateTimeName()))
        return nullptr;
    return new (std::nothrow) CMFCDateTime(hWnd, pParent);
}

CControlBase* CreateMyViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, MyViewName()))
        return nullptr;
    return new (std::nothrow) CMyView(hWnd, pParent);
}

CControlBase* CreateFunctionButtonControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, FunctionButtonName()))
        return nullptr;
    return new (std::nothrow) CFunctionButton(hWnd, pParent);
}

CControlBase* CreateFunctionTabControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, FunctionTabName()))
        return nullptr;
    return new (std::nothrow) CFunctionTabCtrl(hWnd, pParent);
}

CControlBase* CreateDateTimeControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, DateTimeName()))
        return nullptr;
    return new (std::nothrow) CDuiDateTimeCtrl(hWnd, pParent);
}

CControlBase* CreateWkeViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsTag(lpszTag, WkeViewName()))
        return nullptr;
    return new (std::nothrow) CDuiWkeView(hWnd, pParent);
}

// Run once when the framework releases its factories; a library that no view started (or
// that is absent) is left alone.
void CleanupWkeViewControl()
{
    CWkeLoader::Shared().Finalize();
}

void RegisterAppControlFactories(DuiSystem* pSystem)
{
    // Without a framework instance nothing is registered.
    if (!pSystem)
        return;
    // The table lives on the stack, so each entry is copied into a new heap object before it is
    // handed to AddControlFactory.
    const DuiControlFactory factories[] = {
        { MFCDateTimeName, CreateMFCDateTimeControl, nullptr },
        { MyViewName, CreateMyViewControl, nullptr },
        { FunctionButtonName, CreateFunctionButtonControl, nullptr },
        { FunctionTabName, CreateFunctionTabControl, nullptr },
        { DateTimeName, CreateDateTimeControl, nullptr },
        { WkeViewName, CreateWkeViewControl, CleanupWkeViewControl },
    };
    for (const DuiControlFactory& factory : factories)
        pSystem->AddControlFactory(new DuiControlFactory(factory));
}
