#include "CPageTree.h"

#include "CGumboHeap.h"
#include "CPageWork.h"
#include "PageLimits.h"
#include "TextFragments.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The byte after the UTF-8 character starting at text[at], and the character.
size_t NextCharacter(const char* text, size_t at, unsigned& c)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    c = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return at + i;  // gumbo hands out valid UTF-8; a stray byte is a character of its own
        c = (c << 6) | (next & 0x3Fu);
    }
    return at + length;
}

// Counts the fragments the container splits text into (TextFragments.h), up to fits of them:
// where the text must end to keep no more, and the fragments kept.
size_t FragmentsFitting(const char* text, int fits, int& fragments)
{
    fragments = 0;
    bool inWord = false;
    size_t at = 0;
    while (text[at]) {
        unsigned c = 0;
        const size_t after = NextCharacter(text, at, c);
        const bool alone = IsFragmentSpace(c) || BreaksAfter(c);
        if (alone || !inWord) {
            if (fragments == fits)
                return at;
            ++fragments;
        }
        inWord = !alone;
        at = after;
    }
    return at;
}

const int kEveryFragment = 0x7FFFFFFF;

int Fragments(const char* text)
{
    int fragments = 0;
    FragmentsFitting(text, kEveryFragment, fragments);
    return fragments;
}

// Where a text of length bytes is cut to at most limit bytes: at a character's start.
size_t CharacterStartBefore(const char* text, size_t limit)
{
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
        --limit;
    return limit;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return *a == *b;
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// litehtml reads a span with atoi: a value above the limit is written as the limit. A value
// above it has at least as many digits as the limit, so the limit fits where it was.
bool ClampSpan(char* value, int limit)
{
    const char* at = value;
    while (IsCSpace(*at))
        ++at;
    if (*at == '+')
        ++at;
    else if (*at == '-')
        return false;
    long long number = 0;
    for (; *at >= '0' && *at <= '9' && number <= limit; ++at)
        number = number * 10 + (*at - '0');
    if (number <= limit)
        return false;
    const std::string text = std::to_string(limit);
    std::memcpy(value, text.c_str(), text.size() + 1);
    return true;
}

// litehtml splits the class attribute at spaces and keeps each name in its table: the names after
// the last one allowed are dropped.
bool LimitClasses(char* value)
{
    int names = 0;
    for (size_t at = 0; value[at];) {
        if (value[at] == ' ') {
            ++at;
            continue;
        }
        if (names == PageLimits::kMaxClasses) {
            value[at] = '\0';
            return true;
        }
        ++names;
        while (value[at] && value[at] != ' ')
            ++at;
    }
    return false;
}

// Elements whose text is not the page's content: kept nowhere else when their parent is flattened.
bool HoldsNoContent(const GumboNode& element)
{
    switch (element.v.element.tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
        return true;
    default:
        return false;
    }
}

GumboNode* Child(const GumboNode& element, unsigned i)
{
    return static_cast<GumboNode*>(element.v.element.children.data[i]);
}

} // namespace

CPageTree::CPageTree(GumboOutput& output, CGumboHeap& heap, CPageWork& work)
    : m_output(output), m_heap(heap), m_work(work)
{
}

// As litehtml's document::create_node: an element of a tag gumbo knows, or of one it kept the
// text of; a template's content is not made.
bool CPageTree::IsMade(const GumboNode& node)
{
    if (node.type != GUMBO_NODE_ELEMENT)
        return false;
    const GumboElement& element = node.v.element;
    return gumbo_normalized_tagname(element.tag)[0] || (element.original_tag.data && element.original_tag.length);
}

bool CPageTree::SplitsTextIn(const GumboNode& element, bool parentSplits)
{
    return parentSplits && std::strcmp(gumbo_normalized_tagname(element.v.element.tag), "script") != 0;
}

int CPageTree::LeafCost(const GumboNode& node, bool splitsText)
{
    switch (node.type) {
    case GUMBO_NODE_TEXT:
        return splitsText ? Fragments(node.v.text.text) : 1;
    case GUMBO_NODE_WHITESPACE:
        // one element for each character, script or not
        return static_cast<int>(std::min<size_t>(std::strlen(node.v.text.text), kEveryFragment));
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_COMMENT:
        return 1;
    default:
        return 0;
    }
}

bool CPageTree::Shorten(GumboNode& node, bool splitsText, int fits)
{
    if (fits <= 0)
        return false;
    char* text = const_cast<char*>(node.v.text.text);  // gumbo's own copy, in the heap
    if (node.type == GUMBO_NODE_WHITESPACE) {
        text[fits] = '\0';
        return true;
    }
    if (node.type != GUMBO_NODE_TEXT || !splitsText)
        return false;
    int kept = 0;
    text[FragmentsFitting(text, fits, kept)] = '\0';
    return true;
}

int CPageTree::ElementsOf(const GumboNode& element)
{
    if (!IsMade(element))
        return 0;
    int elements = 1;
    struct CStep {
        const GumboNode* element;
        unsigned next;
        bool splitsText;
    };
    std::vector<CStep> stack { { &element, 0, SplitsTextIn(element, true) } };
    while (!stack.empty()) {
        CStep& step = stack.back();
        if (step.next >= step.element->v.element.children.length) {
            stack.pop_back();
            continue;
        }
        const GumboNode& child = *Child(*step.element, step.next++);
        if (IsMade(child)) {
            ++elements;
            stack.push_back({ &child, 0, SplitsTextIn(child, step.splitsText) });
        } else {
            elements += LeafCost(child, step.splitsText);
        }
    }
    return elements;
}

void CPageTree::Bound(int maxNodes)
{
    GumboNode* root = m_output.root;
    if (!root || !IsMade(*root) || maxNodes < 1)
        return;
    m_work.Charge();
    m_nNodes = 1;
    BoundAttributes(root->v.element);
    m_stack.push_back({ root, 0, 1, SplitsTextIn(*root, true) });
    while (!m_stack.empty()) {
        CFrame& frame = m_stack.back();
        if (frame.next >= frame.element->v.element.children.length) {
            m_stack.pop_back();
            continue;
        }
        GumboNode& child = *Child(*frame.element, frame.next);
        m_work.Charge();
        if (child.type == GUMBO_NODE_ELEMENT) {
            ++frame.next;
            if (!IsMade(child))
                continue;
            if (m_nNodes >= maxNodes) {
                --frame.next;
                CutHere(false);
                return;
            }
            ++m_nNodes;
            BoundAttributes(child.v.element);
            const CFrame inner { &child, 0, frame.depth + 1, SplitsTextIn(child, frame.splitsText) };
            if (inner.depth >= PageLimits::kMaxDepth) {
                // as deep as pages go: the parser put what came deeper beside it
                Flatten(child);
                m_bChanged = true;
            }
            m_stack.push_back(inner);
            continue;
        }
        const int cost = LeafCost(child, frame.splitsText);
        if (cost > maxNodes - m_nNodes) {
            const bool kept = Shorten(child, frame.splitsText, maxNodes - m_nNodes);
            if (kept)
                m_nNodes += LeafCost(child, frame.splitsText);
            CutHere(kept);
            return;
        }
        m_nNodes += cost;
        ++frame.next;
    }
}

void CPageTree::BoundAttributes(GumboElement& element)
{
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        GumboAttribute& attribute = *static_cast<GumboAttribute*>(element.attributes.data[i]);
        char* value = const_cast<char*>(attribute.value);  // gumbo's own copy, in the heap
        const size_t length = std::strlen(value);
        if (length > PageLimits::kMaxAttributeBytes) {
            value[CharacterStartBefore(value, PageLimits::kMaxAttributeBytes)] = '\0';
            m_bChanged = true;
        }
        // litehtml reads a span of any element shown as a table cell
        if (EqualsNoCase(attribute.name, "colspan"))
            m_bChanged |= ClampSpan(value, PageLimits::kMaxColspan);
        else if (EqualsNoCase(attribute.name, "rowspan"))
            m_bChanged |= ClampSpan(value, PageLimits::kMaxRowspan);
        else if (EqualsNoCase(attribute.name, "class"))
            m_bChanged |= LimitClasses(value);
    }
}

void CPageTree::Flatten(GumboNode& element)
{
    std::vector<GumboNode*> texts;
    bool dropped = false;
    struct CStep {
        GumboNode* element;
        unsigned next;
    };
    std::vector<CStep> stack { { &element, 0 } };
    while (!stack.empty()) {
        CStep& step = stack.back();
        if (step.next >= step.element->v.element.children.length) {
            stack.pop_back();
            continue;
        }
        GumboNode* child = Child(*step.element, step.next++);
        m_work.Charge();
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) {
            texts.push_back(child);
            continue;
        }
        dropped = true;
        if (IsMade(*child) && !HoldsNoContent(*child))
            stack.push_back({ child, 0 });
    }
    if (!dropped)
        return;
    SetChildren(element, texts);
    m_bChanged = true;
}

void CPageTree::CutHere(bool keepCurrent)
{
    for (size_t i = 0; i < m_stack.size(); ++i) {
        const CFrame& frame = m_stack[i];
        const bool last = i + 1 == m_stack.size();
        frame.element->v.element.children.length = frame.next + (last && keepCurrent ? 1 : 0);
    }
    m_stack.clear();
    m_bCut = true;
    m_bChanged = true;
}

void CPageTree::SetChildren(GumboNode& parent, const std::vector<GumboNode*>& children)
{
    void** data = static_cast<void**>(m_heap.Allocate(sizeof(void*) * (children.size() ? children.size() : 1)));
    for (size_t i = 0; i < children.size(); ++i) {
        data[i] = children[i];
        children[i]->parent = &parent;
        children[i]->index_within_parent = i;
    }
    GumboVector& vector = parent.v.element.children;
    vector.data = data;
    vector.length = static_cast<unsigned>(children.size());
    vector.capacity = vector.length;
}

void CPageTree::Append(GumboNode& element)
{
    GumboNode* root = m_output.root;
    if (!root)
        return;
    GumboNode* body = root;
    for (unsigned i = 0; i < root->v.element.children.length; ++i) {
        GumboNode* child = Child(*root, i);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
            body = child;
    }
    const GumboVector& old = body->v.element.children;
    std::vector<GumboNode*> children(reinterpret_cast<GumboNode**>(old.data),
        reinterpret_cast<GumboNode**>(old.data) + old.length);
    children.push_back(&element);
    SetChildren(*body, children);
    m_nNodes += ElementsOf(element);
    m_bChanged = true;
}
