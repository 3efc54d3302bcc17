#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include "platform/CStringT.h"
#include <pugixml.hpp>

// Builds an XML document in memory, element by element, so that names and values are
// held as they are and written escaped, never pasted into XML text.
class DUIKIT_API DuiXmlBuilder
{
public:
    // An element of the document being built; valid while the builder lives.
    class DUIKIT_API Element
    {
    public:
        Element Append(const wchar_t* pszName);
        Element& Set(const wchar_t* pszName, const wchar_t* pszValue);

    private:
        friend class DuiXmlBuilder;
        explicit Element(pugi::xml_node node) : m_node(node) {}
        pugi::xml_node m_node;
    };

    // construction
    DuiXmlBuilder();
    DuiXmlBuilder(const DuiXmlBuilder&) = delete;
    DuiXmlBuilder& operator=(const DuiXmlBuilder&) = delete;

    // operations
    // The document element, made on the first call.
    Element Root(const wchar_t* pszName);
    // The document element as the loaders read it.
    DuiXmlRef GetRoot() const;
    // The document as text, with its declaration.
    CString ToText() const;

private:
    pugi::xml_document m_doc;
};
