// The title font of the grid, the list and the tree ("font-title"): each keeps its own
// face, size and style, and takes them the same way.
#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

namespace RichXml {

// A name of the skin's font table gives the face, size and style; an empty or unknown name
// fails and leaves them as they were. S_FALSE while the element loads, S_OK later.
HRESULT SetTitleFont(const CString& strValue, BOOL bLoading, CString& strFont, int& nSize, int& nStyle);

} // namespace RichXml
