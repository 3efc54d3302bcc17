#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CControlBase;

// The attributes every control accepts ("show", "pos", "action", "duimsg" ...), read
// through one table that is built on first use. CControlBase::SetAttribute asks
// CDuiObject first and then this parser; a derived class asks CControlBase first and then
// its own table.
class CControlAttributeParser
{
public:
    // The attribute's result (S_OK or S_FALSE as each attribute gives it); E_FAIL for a
    // name that is no control attribute, or a value that its attribute refuses.
    static HRESULT Set(CControlBase& control, const CString& strName, const CString& strValue, BOOL bLoading);

private:
    // handlers of the attributes that parse their value (each refuses an empty one)
    static HRESULT OnShow(CControlBase& control, const CString& strValue, BOOL bLoading);
    static HRESULT OnDisable(CControlBase& control, const CString& strValue, BOOL bLoading);
    // "width" (bWidth) and "height"
    static HRESULT OnSize(CControlBase& control, const CString& strValue, BOOL bLoading, BOOL bWidth);
    static HRESULT OnMenuPos(CControlBase& control, const CString& strValue, BOOL bLoading);
    static HRESULT OnShortcut(CControlBase& control, const CString& strValue, BOOL bLoading);
    static HRESULT OnCursor(CControlBase& control, const CString& strValue, BOOL bLoading);
    static HRESULT OnDuiMsg(CControlBase& control, const CString& strValue, BOOL bLoading);
};
