#pragma once
// The one fixture of the tests on the skin packages as the program stages them: the staged
// packages copied into the program's folder layout, the framework on one of them with the
// application's own controls, a template built as its window, and a picture of a dialog over
// a plain desk saved into the one screenshots folder.
#include "framework/runtime/DuiSystem.h"
#include <gtest/gtest.h>
#include <functional>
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

// Builds the template as its window; fnBeforeWindow (a handler to register, values to set)
// runs on the dialog object before its window is made. Null on failure.
CDlgBase* Build(const wchar_t* pszTemplate, const std::function<void(CDlgBase*)>& fnBeforeWindow);
// Each value (control, attribute, value) is set before the window is made.
CDlgBase* Build(const wchar_t* pszTemplate, const std::vector<std::vector<const wchar_t*>>& values = {});
// The dialog painted over a plain desk with a margin, as tests-bin\screens\<file>.
void Screenshot(CDlgBase* pDialog, const std::wstring& strFile);
// A window as the screen shows it (layered popups such as menus), with a margin.
void ScreenshotWindow(HWND hWnd, const std::wstring& strFile);

// The staged packages copied once for the test suite and the dialog template registered; the
// framework released after each test. A test loads the package it needs (LoadPackage).
class SkinTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void TearDown() override;
};
}
