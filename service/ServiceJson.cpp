/*
 * Wraps RapidJSON for the service: the writer opens its wide-character object at construction and
 * Finish closes it, while answers go through the bounded parser.
 */
#include "service/ServiceJson.h"

#include "service/CTextCodec.h"

bool ParseServiceAnswer(rapidjson::Document& document, const CStringA& answer)
{
    return ParseBoundedJson(document, answer.GetString(), static_cast<size_t>(answer.GetLength()));
}

CServiceJsonWriter::CServiceJsonWriter()
{
    m_writer.StartObject();
}

void CServiceJsonWriter::String(const char* key, const CStringW& value)
{
    const CStringW wideKey = CTextCodec::FromUtf8(key, -1);
    m_writer.Key(wideKey.GetString(), static_cast<rapidjson::SizeType>(wideKey.GetLength()));
    m_writer.String(value.GetString(), static_cast<rapidjson::SizeType>(value.GetLength()));
}

CStringW CServiceJsonWriter::Finish(bool bBlankBeforePlatformColon)
{
    // EndObject runs only once, so a second Finish returns the same text.
    if (!m_writer.IsComplete())
        m_writer.EndObject();
    // GetSize counts bytes, hence the division by sizeof(wchar_t).
    CStringW text(m_buffer.GetString(), static_cast<int>(m_buffer.GetSize() / sizeof(wchar_t)));
    if (bBlankBeforePlatformColon)
    {
        const wchar_t* pszPlain = L",\"platform\":\"WINDOWS\"";
        // Only the first match changes, and the match needs the leading comma, so a "platform"
        // written as the first key gets no blank.
        const int nAt = text.Find(pszPlain);
        if (nAt >= 0)
            text = text.Left(nAt) + L",\"platform\" :\"WINDOWS\"" + text.Mid(nAt + static_cast<int>(wcslen(pszPlain)));
    }
    return text;
}
