#include "CPageReader.h"

#include "CGumboHeap.h"
#include "CPageTree.h"
#include "CPageWork.h"
#include "PageLimits.h"

#include <algorithm>

namespace {

// A page over the parser's memory is read again from its first half, then quarter...
const int kShorterReads = 4;
// A page longer than this is read from this start first (some 200,000 Chinese characters need
// 600 KB, as many words a megabyte or two).
const size_t kFirstReadBytes = 2u * 1024 * 1024;

// Where a text cut to at most limit bytes ends: at a character's start.
size_t CharacterStartBefore(const std::string& text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
        --limit;
    return limit;
}

// The notice's p element, from a tree of the notice alone.
GumboNode* NoticeElement(const GumboOutput& notice)
{
    const GumboVector& parts = notice.root->v.element.children;
    for (unsigned i = 0; i < parts.length; ++i) {
        const GumboNode* part = static_cast<const GumboNode*>(parts.data[i]);
        if (part->type == GUMBO_NODE_ELEMENT && part->v.element.tag == GUMBO_TAG_BODY
            && part->v.element.children.length > 0)
            return static_cast<GumboNode*>(part->v.element.children.data[0]);
    }
    return nullptr;
}

} // namespace

CPageReader::CPageReader(litehtml::document_container& container, CPageWork& work, size_t parseBytes)
    : m_container(container), m_work(work), m_nParseBytes(parseBytes)
{
}

const std::string& CPageReader::CutNotice()
{
    static const std::string notice = u8"<p style=\"color:#808080\">\u3014\u7DB2\u9801\u904E\u5927\uFF0C"
        u8"\u5176\u9918\u5167\u5BB9\u672A\u986F\u793A\u3002\u3015</p>";
    return notice;
}

litehtml::document::ptr CPageReader::Read(const std::string& html, const char* masterCss, bool cutBefore)
{
    m_bCut = false;
    CGumboHeap heap(m_work, m_nParseBytes);
    size_t length = CharacterStartBefore(html, PageLimits::kMaxPageBytes);
    // A long page is read from its start first: a start that alone passes the elements' bound is
    // the page cut there, and the rest (megabytes, seconds of parsing) is never parsed.
    bool firstRead = length > kFirstReadBytes;
    if (firstRead)
        length = CharacterStartBefore(html, kFirstReadBytes);
    for (;;) {
        GumboOutput* page = nullptr;
        GumboOutput* notice = nullptr;
        for (int read = 0; !page; ++read) {
            heap.Clear();
            // The notice first, so that the page cannot leave it no memory.
            notice = heap.Parse(CutNotice().data(), CutNotice().size());
            if (notice)
                page = heap.Parse(html.data(), length);
            if (page)
                break;
            if (heap.LastOutcome() == CGumboHeap::Outcome::Stopped)
                m_work.Stop();
            if (read == kShorterReads || length == 0)
                return nullptr;
            length = CharacterStartBefore(html, length / 2);
        }
        const bool shortened = cutBefore || length < html.size();
        GumboNode* noticeElement = NoticeElement(*notice);
        CPageTree tree(*page, heap, m_work);
        tree.Bound(PageLimits::kMaxNodes - (noticeElement ? CPageTree::ElementsOf(*noticeElement) : 0));
        if (firstRead && !tree.Cut()) {
            firstRead = false;
            length = CharacterStartBefore(html, PageLimits::kMaxPageBytes);
            continue;
        }
        if ((tree.Cut() || shortened) && noticeElement)
            tree.Append(*noticeElement);
        m_bCut = tree.Changed() || shortened;
        // what the page's style sheets generate counts with the elements of its tree
        m_container.on_generated_elements(tree.Nodes());
        return litehtml::document::createFromGumbo(page, &m_container, masterCss);
    }
}
