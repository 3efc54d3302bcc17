#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include <memory>
#include <pugixml.hpp>

// Holds one parsed XML document; the handles taken from it live as long as it does.
class DUIKIT_API DuiXmlDoc
{
public:
    // construction
    DuiXmlDoc() = default;
    ~DuiXmlDoc();
    DuiXmlDoc(const DuiXmlDoc&) = delete;
    DuiXmlDoc& operator=(const DuiXmlDoc&) = delete;

    // operations
    pugi::xml_parse_result load(const wchar_t* pszText, unsigned int nOptions);
    pugi::xml_parse_result load_file(const wchar_t* pszPath, unsigned int nOptions,
        pugi::xml_encoding encoding = pugi::encoding_auto);
    // Parses text held in memory from pugixml's own allocation function: the document takes
    // the block over (and frees it, also when the parse fails) and parses it in place when
    // it needs no conversion, so the text is not copied once more.
    pugi::xml_parse_result load_buffer_own(void* pContents, size_t nSize, unsigned int nOptions,
        pugi::xml_encoding encoding);

    // Counts this document among the open ones of a counter until it is destroyed (once,
    // however often it is loaded): the skin package bounds with it how deep XML files may
    // load one another while they are being read.
    void CountAsOpen(const std::shared_ptr<int>& pOpenCount);

    // attributes
    DuiXmlRef child(const wchar_t* pszName) const;

private:
    // state
    pugi::xml_document m_doc;
    std::shared_ptr<int> m_pOpenCount;
};
