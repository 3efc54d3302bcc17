#pragma once
// The application's own controls, made by element name through the framework's control
// factories: "mfcdatetime", "myview", "funcbtn", "functabctrl", "datetimectrl", "wkeview",
// registered in that order. Each creator makes its control only for its own name (exact
// case) and gives null for any other.
#include "platform/Win32.h"

class CControlBase;
class CDuiObject;
class DuiSystem;

CControlBase* CreateMFCDateTimeControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
CControlBase* CreateMyViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
CControlBase* CreateFunctionButtonControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
CControlBase* CreateFunctionTabControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
CControlBase* CreateDateTimeControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
CControlBase* CreateWkeViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
// The "wkeview" factory's clean-up: finalises the web-view library when a view started it.
void CleanupWkeViewControl();

// Adds the six factories to the framework instance, in their order.
void RegisterAppControlFactories(DuiSystem* pSystem);
