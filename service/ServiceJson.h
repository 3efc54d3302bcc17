#pragma once
// JSON of the service. Request bodies: one flat JSON object of text members in a fixed key
// order, written by RapidJSON so that quotes and backslashes in values stay values.
// Answers: parsed by ParseServiceAnswer, the one way the service layer reads them.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "framework/runtime/BoundedJson.h"
#include "platform/CStringT.h"

class CServiceJsonWriter
{
public:
    // construction
    CServiceJsonWriter();

    // operations
    void String(const char* key, const CStringW& value);
    // The finished text. The service's getInfo and getFileList bodies carry one blank
    // before the colon of "platform"; the blank is put in after writing, where no value
    // can be mistaken for it (an unescaped quote never occurs inside a written string).
    CStringW Finish(bool bBlankBeforePlatformColon = false);

private:
    typedef rapidjson::UTF16<wchar_t> Wide;
    rapidjson::GenericStringBuffer<Wide> m_buffer;
    rapidjson::Writer<rapidjson::GenericStringBuffer<Wide>, Wide, Wide> m_writer { m_buffer };
};

// The service's answers are shallow (an object of lists of small objects); an answer nested
// deeper than this is a bad answer, refused before it can cost stack or memory.
const unsigned kMaxServiceAnswerDepth = kMaxJsonDepth;

// Parses an answer (UTF-8 JSON) without recursion and within kMaxServiceAnswerDepth
// (ParseBoundedJson). false for a parse error or an answer nested too deeply; the document
// then holds nothing.
bool ParseServiceAnswer(rapidjson::Document& document, const CStringA& answer);
