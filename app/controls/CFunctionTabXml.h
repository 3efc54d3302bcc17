#pragma once
#include "framework/skin/DuiXmlBuilder.h"
#include "platform/CStringT.h"
#include <string>

// The XML texts of function tabs, always made through the XML library: a title or page name
// is an attribute value there and stays one, whatever quotes, "<", "&" or action text it holds.
class CFunctionTabXml
{
public:
    // The title of a new tab before its page template names one.
    static const wchar_t kNewTabTitle[];

    // A copy of the element (attributes and child elements) as a document of its own.
    static std::wstring PrintElement(DuiXmlRef element);
    // The element of a tab made for a page template: the standard tab image, the page area
    // below the strip, a frame and the page itself.
    static void AppendStandardTab(DuiXmlBuilder::Element tab, const CString& strTitle, const CString& strPageXml);
    static std::wstring StandardTabText(const CString& strTitle, const CString& strPageXml);
    // The "title" of the page template's root "div"; the new-tab title when it has none.
    static CString PageTitle(const CString& strPageXml);
    // True when the skin's resource table lists the name as one of its XML templates.
    static BOOL IsKnownPage(const CString& strPageXml);

private:
    static void CopyChildren(DuiXmlRef source, DuiXmlBuilder::Element target);
};
