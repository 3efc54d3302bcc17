#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include <pugixml.hpp>

// Holds one parsed XML document; the handles taken from it live as long as it does.
class DUIKIT_API DuiXmlDoc
{
public:
    // construction
    DuiXmlDoc() = default;
    DuiXmlDoc(const DuiXmlDoc&) = delete;
    DuiXmlDoc& operator=(const DuiXmlDoc&) = delete;

    // operations
    pugi::xml_parse_result load(const wchar_t* pszText, unsigned int nOptions);
    pugi::xml_parse_result load_file(const wchar_t* pszPath, unsigned int nOptions,
        pugi::xml_encoding encoding = pugi::encoding_auto);

    // attributes
    DuiXmlRef child(const wchar_t* pszName) const;

private:
    // state
    pugi::xml_document m_doc;
};
