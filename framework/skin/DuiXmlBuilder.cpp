/*
 * Builds a pugixml document that declares version 1.0 and UTF-8. Root gives its single document
 * element, Element wraps a node so that children and attributes can be chained, and ToText
 * serializes the document with tab indentation.
 */
#include "framework/skin/DuiXmlBuilder.h"
#include <sstream>

DuiXmlBuilder::Element DuiXmlBuilder::Element::Append(const wchar_t* pszName)
{
    return Element(m_node.append_child(pszName));
}

DuiXmlBuilder::Element& DuiXmlBuilder::Element::Set(const wchar_t* pszName, const wchar_t* pszValue)
{
    // A null value is written as an empty attribute.
    m_node.append_attribute(pszName).set_value(pszValue ? pszValue : L"");
    return *this;
}

DuiXmlBuilder::DuiXmlBuilder()
{
    pugi::xml_node declaration = m_doc.append_child(pugi::node_declaration);
    declaration.append_attribute(L"version").set_value(L"1.0");
    declaration.append_attribute(L"encoding").set_value(L"utf-8");
}

// Only the first call's name counts; later calls return that same element whatever name they pass.
DuiXmlBuilder::Element DuiXmlBuilder::Root(const wchar_t* pszName)
{
    pugi::xml_node root = m_doc.document_element();
    if (!root)
        root = m_doc.append_child(pszName);
    return Element(root);
}

DuiXmlRef DuiXmlBuilder::GetRoot() const
{
    return DuiXmlRef(m_doc.document_element());
}

CString DuiXmlBuilder::ToText() const
{
    std::wostringstream stream;
    m_doc.save(stream, L"\t", pugi::format_default);
    return CString(stream.str().c_str());
}
