// Reading the attributes of the rich controls' own XML elements (columns, rows, nodes,
// items): a missing attribute reads as empty, a colour or number falls back as given.
#pragma once
#include "framework/skin/DuiXmlRef.h"
#include "platform/CStringT.h"
#include <gdiplus.h>

namespace RichXml {

CString Attribute(DuiXmlRef node, const wchar_t* pszName);
// With the skin's string references ("[name]") replaced.
CString ExpandedAttribute(DuiXmlRef node, const wchar_t* pszName);
Gdiplus::Color ColourAttribute(DuiXmlRef node, const wchar_t* pszName);
int IntegerAttribute(DuiXmlRef node, const wchar_t* pszName, int nDefault);

} // namespace RichXml
