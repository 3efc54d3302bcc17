#pragma once
// "datetimectrl": a native date and time picker placed and shown like any control.
#include "framework/controls/CDuiNativeWnd.h"
#include "platform/CFont.h"

class CDuiDateTimeCtrl : public CDuiNativeWnd
{
public:
    // construction
    CDuiDateTimeCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiDateTimeCtrl() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    BOOL OnInit() override;

private:
    // state
    CFont m_font;
};
