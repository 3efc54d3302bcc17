#include "CPageText.h"

#include "CPageWork.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace {

// Where a page declares its charset in a <meta>, if anywhere.
const size_t kSniffBytes = 2048;
// Converted a part at a time, so that the work is charged and the bound seen as it goes.
const size_t kPartBytes = 1u << 20;
// A unit of the page's work for each this many bytes converted or copied.
const size_t kBytesPerUnit = 64;
// Plain text is parsed as text to its end (the parser's plaintext state): nothing in it is
// markup, so it needs no escaping, which would have made it up to six times its size.
const char kPlainTextStart[] = "<pre><plaintext>";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The type without its parameters, in lower case.
std::string MediaType(const std::string& type)
{
    const size_t end = std::min(type.find(';'), type.size());
    size_t last = end;
    while (last > 0 && std::isspace(static_cast<unsigned char>(type[last - 1])))
        --last;
    size_t first = 0;
    while (first < last && std::isspace(static_cast<unsigned char>(type[first])))
        ++first;
    return Lower(type.substr(first, last - first));
}

// The value of the first "charset=" in the text, in lower case; empty when none.
std::string CharsetOf(const std::string& text)
{
    const std::string lower = Lower(text);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return std::string();
    size_t begin = at + 8;
    while (begin < lower.size() && (lower[begin] == '"' || lower[begin] == '\''))
        ++begin;
    size_t end = begin;
    while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' || lower[end] == '_'))
        ++end;
    return lower.substr(begin, end - begin);
}

UINT CodePageOf(const std::string& charset)
{
    if (charset == "big5" || charset == "big5-hkscs" || charset == "cp950")
        return 950;
    if (charset == "gb2312" || charset == "gbk" || charset == "gb18030")
        return 936;
    if (charset == "iso-8859-1" || charset == "windows-1252")
        return 1252;
    return CP_UTF8;
}

} // namespace

CPageText::CPageText(CPageWork& work, size_t maxBytes)
    : m_work(work), m_nMaxBytes(maxBytes)
{
}

std::string CPageText::Html(std::string bytes, const std::string& type)
{
    m_bCut = false;
    const bool plain = MediaType(type) == "text/plain";
    size_t from = 0;
    UINT codePage = CP_UTF8;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        from = 3;
    } else if (!type.empty()) {
        std::string charset = CharsetOf(type);
        if (charset.empty() && !plain)
            charset = CharsetOf(bytes.substr(0, kSniffBytes));
        codePage = CodePageOf(charset);
    }
    if (codePage == CP_UTF8 && !plain && from == 0 && bytes.size() <= m_nMaxBytes)
        return bytes;  // read as it came
    std::string out = plain ? kPlainTextStart : "";
    if (codePage == CP_UTF8) {
        AppendCut(out, bytes.data() + from, bytes.size() - from);
    } else {
        out.reserve(std::min(m_nMaxBytes, out.size() + (bytes.size() - from) / 2 * 3));
        AppendConverted(out, bytes, from, codePage);
    }
    return out;
}

void CPageText::AppendConverted(std::string& out, const std::string& bytes, size_t from, unsigned codePage)
{
    // Parts end between characters: a lead byte takes the byte after it.
    bool lead[256] = {};
    CPINFO info {};
    if (::GetCPInfo(codePage, &info))
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
            for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b)
                lead[b] = true;
    std::wstring wide;
    std::string part;
    for (size_t at = from; at < bytes.size() && !m_bCut;) {
        const size_t limit = std::min(at + kPartBytes, bytes.size());
        size_t end = at;
        while (end < limit)
            end += lead[static_cast<unsigned char>(bytes[end])] ? 2 : 1;
        end = std::min(end, bytes.size());  // a lead byte last: its half is converted as it is
        const int n = static_cast<int>(end - at);
        wide.resize(n);  // a byte or two make one UTF-16 unit in these code pages
        const int units = ::MultiByteToWideChar(codePage, 0, bytes.data() + at, n, &wide[0], n);
        at = end;
        if (units <= 0)
            continue;
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
        part.resize(std::max(length, 0));
        if (length > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &part[0], length, nullptr, nullptr);
        AppendCut(out, part.data(), part.size());
    }
}

void CPageText::AppendCut(std::string& out, const char* text, size_t length)
{
    m_work.Charge(1 + length / kBytesPerUnit);
    const size_t room = out.size() < m_nMaxBytes ? m_nMaxBytes - out.size() : 0;
    if (length <= room) {
        out.append(text, length);
        return;
    }
    size_t fits = room;
    while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80)
        --fits;
    out.append(text, fits);
    m_bCut = true;
}
