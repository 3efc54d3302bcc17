#pragma once
// What the skin package tests share: the staged packages copied into the program's folder
// layout, the framework on one of them with the application's own controls, a template
// built as its window, and a picture of a dialog over a plain desk.
#include "framework/runtime/DuiSystem.h"
#include <string>
#include <vector>

class CDlgBase;
class IDuiLoadCallback;

namespace SkinTestKit
{
const UINT kAppId = 1116;
const UINT kTemplateId = 102;

// Copies the staged packages under the test program's scratch folder "skin_pkg".
std::wstring CopyStagedPackages();

// The framework on "skin_pkg\SYS\SET\<package>" (the variant folder may be empty), with the
// application's control factories ("myview", "functabctrl" ...) registered.
DuiSystem* LoadPackage(const wchar_t* pszPackage, IDuiLoadCallback* pCallback = nullptr,
    const wchar_t* pszVariant = nullptr);

// Builds the template as its window; each value (control, attribute, value) is set before
// the window is made. Null on failure.
CDlgBase* Build(const wchar_t* pszTemplate, const std::vector<std::vector<const wchar_t*>>& values = {});
// The dialog painted over a plain desk with a margin, as tests-bin\screens\<file>.
void Screenshot(CDlgBase* pDialog, const std::wstring& strFile);
// A window as the screen shows it (layered popups such as menus), with a margin.
void ScreenshotWindow(HWND hWnd, const std::wstring& strFile);
}
