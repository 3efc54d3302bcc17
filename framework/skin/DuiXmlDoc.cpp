/*
 * Wraps a pugixml document so that each load drops attribute whitespace conversion from the
 * caller's options and reports a null text or path as a failed parse rather than passing it to
 * pugixml. Element handles go out as DuiXmlRef. An optional shared counter is raised when one is
 * attached and lowered when it is replaced or the document is destroyed.
 */
#include "framework/skin/DuiXmlDoc.h"

namespace {

// Attribute values keep their tabs and line breaks as written.
unsigned int WithoutAttributeWhitespaceConversion(unsigned int nOptions)
{
    // With parse_wconv_attribute cleared, a value such as "a<tab>b" keeps its tab instead of
    // pugixml turning it into a space.
    return nOptions & ~static_cast<unsigned int>(pugi::parse_wconv_attribute);
}

} // namespace

DuiXmlDoc::~DuiXmlDoc()
{
    if (m_pOpenCount)
        --*m_pOpenCount;
}

void DuiXmlDoc::CountAsOpen(const std::shared_ptr<int>& pOpenCount)
{
    if (!pOpenCount || m_pOpenCount == pOpenCount)
        return;
    if (m_pOpenCount)
        --*m_pOpenCount;
    m_pOpenCount = pOpenCount;
    ++*m_pOpenCount;
}

pugi::xml_parse_result DuiXmlDoc::load(const wchar_t* pszText, unsigned int nOptions)
{
    if (!pszText) {
        pugi::xml_parse_result result;
        result.status = pugi::status_io_error;
        return result;
    }
    return m_doc.load_string(pszText, WithoutAttributeWhitespaceConversion(nOptions));
}

pugi::xml_parse_result DuiXmlDoc::load_file(const wchar_t* pszPath, unsigned int nOptions, pugi::xml_encoding encoding)
{
    if (!pszPath) {
        pugi::xml_parse_result result;
        result.status = pugi::status_file_not_found;
        return result;
    }
    return m_doc.load_file(pszPath, WithoutAttributeWhitespaceConversion(nOptions), encoding);
}

pugi::xml_parse_result DuiXmlDoc::load_buffer_own(void* pContents, size_t nSize, unsigned int nOptions,
    pugi::xml_encoding encoding)
{
    return m_doc.load_buffer_inplace_own(pContents, nSize, WithoutAttributeWhitespaceConversion(nOptions), encoding);
}

DuiXmlRef DuiXmlDoc::child(const wchar_t* pszName) const
{
    return DuiXmlRef(m_doc.child(pszName));
}
