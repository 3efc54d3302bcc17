#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

// A font attribute that names an entry of the skin's font table (a control's "font"; the
// grid's, list's and tree's "font-title", each kept in fields of their own): the entry gives
// the face, the size and the style. An empty or unknown name fails and leaves them as they
// were; else S_FALSE while the element loads, S_OK later.
HRESULT SetFontAttribute(const CString& strValue, BOOL bLoading, CString& strFont, int& nSize, int& nStyle);
