#pragma once
// MFC's date and time picker: a CWnd over a window of the common control class
// "SysDateTimePick32". Each operation is the picker message of the same name.
#include "platform/CWnd.h"

class PLATFORM_API CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)

public:
    // construction
    CDateTimeCtrl() = default;
    // A picker window with the DTS_ styles in dwStyle; the date classes of the common
    // controls are registered first.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // attributes
    // GDT_VALID with the time, GDT_NONE when the picker shows no date.
    DWORD GetTime(SYSTEMTIME* pTime) const;
    BOOL SetTime(const SYSTEMTIME* pTime);
    BOOL SetFormat(LPCTSTR lpszFormat);
};
