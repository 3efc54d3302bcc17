#pragma once
#include "framework/DuiKitApi.h"
#include <cstdint>
#include <pugixml.hpp>

// A value handle on an element or an attribute of a parsed document; valid while the
// DuiXmlDoc that holds the document lives. An empty handle answers every question with
// an empty handle or an empty text.
class DUIKIT_API DuiXmlRef
{
public:
    // construction
    DuiXmlRef() = default;
    explicit DuiXmlRef(pugi::xml_node node);
    explicit DuiXmlRef(pugi::xml_attribute attr);

    // attributes
    explicit operator bool() const { return m_pHandle != nullptr; }
    bool empty() const { return m_pHandle == nullptr; }
    const wchar_t* name() const;
    const wchar_t* value() const;
    // The element as pugixml holds it (empty for an attribute), for a reader that walks
    // many attributes in one pass without a handle made for each.
    pugi::xml_node AsXmlNode() const { return AsNode(); }

    // navigation
    DuiXmlRef attribute(const wchar_t* pszName) const;
    DuiXmlRef child(const wchar_t* pszName) const;
    DuiXmlRef first_attribute() const;
    DuiXmlRef next_attribute() const;
    DuiXmlRef first_child() const;
    DuiXmlRef next_sibling() const;
    DuiXmlRef next_sibling(const wchar_t* pszName) const;
    // The first element below this one, in document order (each element before its
    // following siblings), named pszName whose attribute pszAttribute is pszValue. The
    // walk is a loop, so that no nesting depth can exhaust the stack.
    DuiXmlRef find_element(const wchar_t* pszName, const wchar_t* pszAttribute, const wchar_t* pszValue) const;

private:
    enum : uintptr_t { KIND_NODE = 0, KIND_ATTRIBUTE = 1 };

    pugi::xml_node AsNode() const;
    pugi::xml_attribute AsAttribute() const;

    // state: an element handle keeps the first word 0; it only marks attributes
    uintptr_t m_nKind { KIND_NODE };
    void* m_pHandle { nullptr };
};
