#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

// What the root element of a dialog and of a popup both say about their window: its size
// (as written, scaled once when the window is made), the border widths of its frame
// picture, how its images decode, and whether it stays on top and closes when it loses
// activation. Both hold these fields as a base, so that the classes built on them keep
// reading them by name, and both read these attributes through one table.
class DUIKIT_API CDuiWindowAttributes
{
public:
    // operations: the readings of values both have always used
    // A number as StrToInt reads it.
    static int ReadNumber(LPCWSTR lpszValue);
    // An opacity: the number, held within 0..255.
    static int ReadOpacity(LPCWSTR lpszValue);

protected:
    // construction: the defaults that differ between a dialog and a popup
    CDuiWindowAttributes(int nFrameSize, BOOL bTopMost, BOOL bAutoClose)
        : m_nFrameSize(nFrameSize), m_bTopMost(bTopMost), m_bAutoClose(bAutoClose)
    {
    }
    CDuiWindowAttributes(const CDuiWindowAttributes&) = delete;
    CDuiWindowAttributes& operator=(const CDuiWindowAttributes&) = delete;

    // operations
    // One of the shared attributes; E_FAIL for a name that is none of them.
    HRESULT SetWindowAttribute(const CString& strName, const CString& strValue, BOOL bLoading);

    // state
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    int m_nFrameSize { 0 };
    int m_nFrameWLT { 0 };
    int m_nFrameHLT { 0 };
    int m_nFrameWRB { 0 };
    int m_nFrameHRB { 0 };
    int m_nImageEcm { 0 };
    BOOL m_bTopMost { FALSE };
    BOOL m_bAutoClose { FALSE };
};
