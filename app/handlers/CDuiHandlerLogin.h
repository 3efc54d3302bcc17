#pragma once
#include "framework/runtime/CDuiHandler.h"

// Placeholder dialog logic; replaced by the real handler.
class CDuiHandlerLogin : public CDuiHandler
{
public:
    CDuiHandlerLogin() = default;
    ~CDuiHandlerLogin() override = default;

    void OnInit() override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerLogin"; }
};
