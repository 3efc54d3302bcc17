/*
 * Packs either a pugixml element or attribute into one pointer plus a kind word. The pointer is
 * turned back into a pugixml object only through AsNode and AsAttribute, which return an empty
 * object when the kind does not match. Every navigation call goes through them, so asking an
 * attribute for children, or an element for next_attribute, yields an empty handle rather than a
 * misread pointer.
 */
#include "framework/skin/DuiXmlRef.h"
#include <cwchar>

DuiXmlRef::DuiXmlRef(pugi::xml_node node)
    : m_nKind(KIND_NODE), m_pHandle(node.internal_object())
{
}

DuiXmlRef::DuiXmlRef(pugi::xml_attribute attr)
    : m_nKind(attr ? KIND_ATTRIBUTE : KIND_NODE), m_pHandle(attr.internal_object())
{
}

pugi::xml_node DuiXmlRef::AsNode() const
{
    if (m_nKind != KIND_NODE)
        return pugi::xml_node();
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(m_pHandle));
}

pugi::xml_attribute DuiXmlRef::AsAttribute() const
{
    if (m_nKind != KIND_ATTRIBUTE)
        return pugi::xml_attribute();
    return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(m_pHandle));
}

const wchar_t* DuiXmlRef::name() const
{
    return m_nKind == KIND_ATTRIBUTE ? AsAttribute().name() : AsNode().name();
}

const wchar_t* DuiXmlRef::value() const
{
    // Applied to an element the value is the element's name: children are created by it.
    return m_nKind == KIND_ATTRIBUTE ? AsAttribute().value() : AsNode().name();
}

DuiXmlRef DuiXmlRef::attribute(const wchar_t* pszName) const
{
    return DuiXmlRef(AsNode().attribute(pszName));
}

DuiXmlRef DuiXmlRef::child(const wchar_t* pszName) const
{
    return DuiXmlRef(AsNode().child(pszName));
}

DuiXmlRef DuiXmlRef::first_attribute() const
{
    return DuiXmlRef(AsNode().first_attribute());
}

DuiXmlRef DuiXmlRef::next_attribute() const
{
    return DuiXmlRef(AsAttribute().next_attribute());
}

DuiXmlRef DuiXmlRef::first_child() const
{
    return DuiXmlRef(AsNode().first_child());
}

DuiXmlRef DuiXmlRef::next_sibling() const
{
    return DuiXmlRef(AsNode().next_sibling());
}

DuiXmlRef DuiXmlRef::next_sibling(const wchar_t* pszName) const
{
    return DuiXmlRef(AsNode().next_sibling(pszName));
}

DuiXmlRef DuiXmlRef::find_element(const wchar_t* pszName, const wchar_t* pszAttribute, const wchar_t* pszValue) const
{
    // A null name, attribute or value gives an empty handle before any string is compared.
    if (!pszName || !pszAttribute || !pszValue)
        return DuiXmlRef();
    // find_node searches the elements below this one. The type test passes over text and other
    // non-element nodes, and a missing attribute contributes pugixml's empty value text to the
    // comparison.
    return DuiXmlRef(AsNode().find_node([&](pugi::xml_node node) {
        return node.type() == pugi::node_element && wcscmp(node.name(), pszName) == 0
            && wcscmp(node.attribute(pszAttribute).value(), pszValue) == 0;
    }));
}
