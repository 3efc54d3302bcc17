/*
 * Parses UTF-8 JSON into a rapidjson document through a SAX reader whose handler forwards each
 * event to the document and refuses nesting deeper than kMaxJsonDepth. The reader runs
 * iteratively, so deep text costs heap rather than call stack, and the handler's bound ends the
 * parse with an error.
 */
#include "framework/runtime/BoundedJson.h"
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

// Hands every parse event on to the document and stops the reader once the nesting of
// objects and arrays passes the bound.
class CDepthBoundHandler
{
public:
    // The reader's handler interface requires this character type.
    typedef char Ch;

    CDepthBoundHandler(rapidjson::Document& document, unsigned nMaxDepth)
        : m_document(document), m_nMaxDepth(nMaxDepth)
    {
    }

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool RawNumber(const Ch* str, rapidjson::SizeType length, bool copy) { return m_document.RawNumber(str, length, copy); }
    bool String(const Ch* str, rapidjson::SizeType length, bool copy) { return m_document.String(str, length, copy); }
    bool Key(const Ch* str, rapidjson::SizeType length, bool copy) { return m_document.Key(str, length, copy); }
    bool StartObject() { return Enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType nMembers) { return Leave() && m_document.EndObject(nMembers); }
    bool StartArray() { return Enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType nElements) { return Leave() && m_document.EndArray(nElements); }

private:
    // The depth is raised before the test: with a bound of 2, [[1]] parses, but the third [ of
    // [[[1]]] fails and stops the reader.
    bool Enter() { return ++m_nDepth <= m_nMaxDepth; }
    // Closing never fails; the reader calls it only for a matching opening.
    bool Leave() { --m_nDepth; return true; }

    rapidjson::Document& m_document;
    unsigned m_nMaxDepth;
    unsigned m_nDepth { 0 };
};

} // namespace

bool ParseBoundedJson(rapidjson::Document& document, const char* pszText, size_t nLength)
{
    bool bParsed = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream memory(pszText, nLength);
        // Reads the bytes as UTF-8, first taking off a leading byte-order mark.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        CDepthBoundHandler handler(target, kMaxJsonDepth);
        rapidjson::Reader reader;
        // Iterative: the parser's own stack is on the heap, whatever the text holds.
        bParsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError();
        return bParsed;
    };
    // Populate replaces the document only when the generator succeeds, so on failure the document
    // keeps this null rather than its earlier content.
    document.SetNull();
    document.Populate(generate);
    return bParsed;
}
