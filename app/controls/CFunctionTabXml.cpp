/*
 * Copies, builds and reads the XML texts of function tabs, always through DuiXmlBuilder, so that
 * each title and page name is only ever set as an attribute value. PrintElement and
 * StandardTabText both end in a builder's ToText, and the tab control stores that text per tab and
 * parses it back when a page is built. PageTitle and IsKnownPage only look a page name up through
 * DuiSystem.
 */
#include "app/controls/CFunctionTabXml.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"

const wchar_t CFunctionTabXml::kNewTabTitle[] = L"新分頁";

namespace {

// Every attribute is set on the copy under its own name, in source order, through the builder.
void CopyAttributes(DuiXmlRef source, DuiXmlBuilder::Element target)
{
    for (DuiXmlRef attribute = source.first_attribute(); attribute; attribute = attribute.next_attribute())
        target.Set(attribute.name(), attribute.value());
}

} // namespace

// Recurses depth first, so the copy keeps the whole tree of child elements, with each element's
// attributes set before its own children are appended.
void CFunctionTabXml::CopyChildren(DuiXmlRef source, DuiXmlBuilder::Element target)
{
    for (DuiXmlRef child = source.first_child(); child; child = child.next_sibling()) {
        // Only elements describe controls; text and comments are left behind.
        if (!child.name() || child.name()[0] == L'\0')
            continue;
        DuiXmlBuilder::Element copy = target.Append(child.name());
        CopyAttributes(child, copy);
        CopyChildren(child, copy);
    }
}

std::wstring CFunctionTabXml::PrintElement(DuiXmlRef element)
{
    // A null element yields an empty string, which BuildPage later parses as a document with no
    // "tab" element.
    if (!element)
        return std::wstring();
    DuiXmlBuilder builder;
    DuiXmlBuilder::Element root = builder.Root(element.name());
    CopyAttributes(element, root);
    CopyChildren(element, root);
    return std::wstring(builder.ToText().GetString());
}

void CFunctionTabXml::AppendStandardTab(DuiXmlBuilder::Element tab, const CString& strTitle,
    const CString& strPageXml)
{
    // The positions are fixed strings, so every standard tab gets the same layout whatever page it
    // holds; only the title and the div's "xml" vary.
    tab.Set(L"image", L"skin:IDB_TAB_EDIT").Set(L"title", strTitle).Set(L"pos", L"0, 25, -0, -0");
    tab.Append(L"rect").Set(L"pos", L"0,0,-0,-0").Set(L"color", L"5B6164");
    tab.Append(L"div").Set(L"pos", L"1,1,-1,-1").Set(L"xml", strPageXml);
}

std::wstring CFunctionTabXml::StandardTabText(const CString& strTitle, const CString& strPageXml)
{
    DuiXmlBuilder builder;
    AppendStandardTab(builder.Root(L"tab"), strTitle, strPageXml);
    return std::wstring(builder.ToText().GetString());
}

CString CFunctionTabXml::PageTitle(const CString& strPageXml)
{
    DuiXmlDoc page;
    // An empty name, a template that fails to load, or a root div with an empty or missing "title"
    // each fall through to kNewTabTitle.
    if (!strPageXml.IsEmpty() && DuiSystem::Instance()->LoadXmlFile(page, strPageXml)) {
        const CString strTitle = page.child(L"div").attribute(L"title").value();
        if (!strTitle.IsEmpty())
            return strTitle;
    }
    return CString(kNewTabTitle);
}

BOOL CFunctionTabXml::IsKnownPage(const CString& strPageXml)
{
    if (strPageXml.IsEmpty())
        return FALSE;
    // The name only has to map to a non-empty entry in DuiSystem's XML table; the template itself
    // is not loaded or checked here.
    return DuiSystem::Instance()->GetXmlFile(strPageXml).IsEmpty() ? FALSE : TRUE;
}
