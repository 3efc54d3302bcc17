/*
 * Small readers of XML attribute values, each going through Attribute so that a missing attribute
 * yields an empty string.
 */
#include "framework/rich/RichXmlAttributes.h"
#include "framework/objects/CDuiObject.h"
#include "framework/runtime/DuiSystem.h"
#include <cwchar>

namespace RichXml {

CString Attribute(DuiXmlRef node, const wchar_t* pszName)
{
    DuiXmlRef attr = node.attribute(pszName);
    return attr ? CString(attr.value()) : CString();
}

CString ExpandedAttribute(DuiXmlRef node, const wchar_t* pszName)
{
    CString strText = Attribute(node, pszName);
    DuiSystem::Instance()->ExpandString(strText);
    return strText;
}

Gdiplus::Color ColourAttribute(DuiXmlRef node, const wchar_t* pszName)
{
    Gdiplus::Color clr(0);
    CDuiObject::ParseColor(clr, Attribute(node, pszName), Gdiplus::Color(0));
    return clr;
}

int IntegerAttribute(DuiXmlRef node, const wchar_t* pszName, int nDefault)
{
    const CString strValue = Attribute(node, pszName);
    // Only an empty value gives nDefault; text that is not a number reads as 0 through _wtoi.
    return strValue.IsEmpty() ? nDefault : _wtoi(strValue);
}

} // namespace RichXml
