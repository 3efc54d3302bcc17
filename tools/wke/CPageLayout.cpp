/*
 * Turns a parsed HTML document into a flat list of draw items (fills, text, images, buttons and
 * inputs), together with link targets, image sources and form inputs. Layout computes the body's
 * style and calls LayoutBlock. LayoutBlock stacks block children with collapsed margins and passes
 * inline content to a CLineBuilder, which wraps it into lines. Tables measure each cell twice
 * without emitting, then place the cells into the column widths they computed. Passes run with
 * emit false only measure: they add no items, links or inputs. HitTest searches the items from
 * last to first for a link or an input.
 */
#include "CPageLayout.h"

#include "CHtmlDocument.h"
#include "CPageFonts.h"

#include <algorithm>
#include <climits>

namespace {

// LayoutChildren and AddInline stack these display values as blocks; every other value except None
// is laid out inline.
bool IsBlockLevel(EDisplay display)
{
    return display == EDisplay::Block || display == EDisplay::ListItem || display == EDisplay::Table
        || display == EDisplay::TableRow || display == EDisplay::TableCell;
}

// Characters after which a line may break on their own: the scripts written without spaces.
bool IsIdeographic(wchar_t ch)
{
    // The ranges cover the CJK radicals through unified ideographs, Hangul syllables,
    // compatibility ideographs, and halfwidth and fullwidth forms.
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF)
        || (ch >= 0xFF00 && ch <= 0xFFEF) || (ch >= 0x3000 && ch <= 0x303F);
}

bool IsSpace(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\f';
}

} // namespace

// The line boxes of one block: pieces are placed left to right and the line is closed when
// the next piece does not fit; a closed line is aligned and its pieces become draw items.
struct CPageLayout::CLineBuilder {
    // One word, image or control waiting on the current line. Until Close runs, rc.left holds its
    // x within the line, not on the page.
    struct CPiece {
        CDrawItem item;
        int width { 0 };
        int height { 0 };
        int ascent { 0 };
        bool spaceBefore { false };
    };

    CPageLayout& layout;
    int left;
    int width;
    int y;
    int textAlign { 0 };
    // False for measuring passes: lines are still wrapped and their heights counted, but nothing
    // is pushed to the items.
    bool emit;
    // The widest line closed so far, also raised by nested blocks; the caller reports it as the
    // used width.
    int maxLineWidth { 0 };
    std::vector<CPiece> pieces;
    int x { 0 };
    // Set by whitespace in the text. It becomes one space's width before the next piece, but never
    // at the start of a line.
    bool pendingSpace { false };

    CLineBuilder(CPageLayout& owner, int l, int w, int top, bool e) : layout(owner), left(l), width(w), y(top), emit(e) {}

    void Add(CPiece piece)
    {
        // The space is measured in the incoming piece's font; a piece with a negative font index
        // is measured with font 0.
        const int space = (pendingSpace && !pieces.empty()) ? layout.m_fonts.Width(piece.item.font >= 0 ? piece.item.font : 0, L" ", 1) : 0;
        // A piece wider than the whole line still goes onto an empty line, so an overlong word
        // overflows instead of closing lines endlessly.
        if (!pieces.empty() && x + space + piece.width > width)
            Close(false);
        // A break swallows the pending space: Close has cleared it, so the word starts its new
        // line at x 0.
        piece.spaceBefore = pendingSpace && !pieces.empty();
        const int gap = piece.spaceBefore ? space : 0;
        pendingSpace = false;
        // A word that continues the last text piece of the same look joins it.
        if (!pieces.empty() && piece.item.kind == CDrawItem::Text && pieces.back().item.kind == CDrawItem::Text
            && pieces.back().item.font == piece.item.font && pieces.back().item.colour == piece.item.colour
            && pieces.back().item.link == piece.item.link) {
            CPiece& last = pieces.back();
            if (gap)
                last.item.text += L' ';
            last.item.text += piece.item.text;
            last.width += gap + piece.width;
            x += gap + piece.width;
            return;
        }
        // The position is relative to the line; Close adds the box's left edge and the alignment
        // shift.
        piece.item.rc.left = x + gap;
        x += gap + piece.width;
        pieces.push_back(std::move(piece));
    }

    // Closes the current line; a forced break closes an empty line as well, one text line high.
    void Close(bool forced, int emptyHeight = 0)
    {
        // An empty line takes height only when the break is forced: text followed by two br
        // elements gives one blank line of the font's height.
        if (pieces.empty()) {
            if (forced)
                y += emptyHeight;
            pendingSpace = false;
            return;
        }
        // The line's height is its tallest ascent plus its deepest descent, so pieces of mixed
        // sizes share one baseline. Ascents 12 and 20 with descents 4 and 5 give 20 + 5 = 25.
        int ascent = 0, descent = 0;
        for (const CPiece& piece : pieces) {
            ascent = std::max(ascent, piece.ascent);
            descent = std::max(descent, piece.height - piece.ascent);
        }
        maxLineWidth = std::max(maxLineWidth, x);
        // textAlign 1 centres and 2 aligns right: a line holding 200 in a 300 box shifts by 50 or
        // 100. A line wider than the box gets a negative shift, which is clamped to 0 below.
        const int shift = textAlign == 1 ? (width - x) / 2 : textAlign == 2 ? width - x : 0;
        if (emit) {
            for (CPiece& piece : pieces) {
                CDrawItem& item = piece.item;
                // Each piece's top is placed so that its baseline sits at y plus the line's
                // ascent.
                const int top = y + ascent - piece.ascent;
                item.rc.left += left + std::max(shift, 0);
                item.rc.right = item.rc.left + piece.width;
                item.rc.top = top;
                item.rc.bottom = top + piece.height;
                layout.m_items.push_back(std::move(item));
            }
        }
        y += ascent + descent;
        pieces.clear();
        x = 0;
        pendingSpace = false;
    }
};

CPageLayout::CPageLayout(const CHtmlDocument& document, CPageFonts& fonts)
    : m_document(document), m_fonts(fonts), m_styles(document.StyleSheets())
{
}

int CPageLayout::FontOf(const CComputedStyle& style)
{
    return m_fonts.Find(style.fontSize, style.bold, style.italic, style.underline, style.monospace);
}

int CPageLayout::ImageIndex(const std::wstring& source)
{
    // Each source is stored once; its index is its position in m_imageSources, found by a linear
    // search.
    const auto found = std::find(m_imageSources.begin(), m_imageSources.end(), source);
    if (found != m_imageSources.end())
        return static_cast<int>(found - m_imageSources.begin());
    m_imageSources.push_back(source);
    return static_cast<int>(m_imageSources.size() - 1);
}

int CPageLayout::LinkIndex(const CHtmlNode& anchor, bool emit)
{
    const std::wstring* href = anchor.Attribute(L"href");
    // Returns -1 when there is no href. Measuring passes get 0 and record no link, so m_links
    // holds only the emitted anchors.
    if (!href || !emit)
        return href ? 0 : -1;
    m_links.push_back(*href);
    return static_cast<int>(m_links.size() - 1);
}

const CDrawItem* CPageLayout::InputItem(int input) const
{
    // Linear search. Measuring passes give their inputs -1, so only inputs from the drawing pass
    // can match.
    for (const CDrawItem& item : m_items)
        if (item.input == input)
            return &item;
    return nullptr;
}

void CPageLayout::Layout(int width, const ImageSize& imageSize)
{
    m_imageSize = imageSize;
    m_items.clear();
    m_links.clear();
    // The values of the last layout's inputs are saved by position, and AddReplaced reads them
    // back by index. Typed text survives a relayout as long as the inputs keep their order.
    for (size_t i = 0; i < m_inputs.size(); ++i)
        if (i < m_inputValues.size())
            m_inputValues[i] = m_inputs[i].value;
        else
            m_inputValues.push_back(m_inputs[i].value);
    m_inputs.clear();
    CComputedStyle root;
    root.display = EDisplay::Block;
    const CComputedStyle body = m_styles.Compute(m_document.Body(), root, nullptr);
    m_background = body.background == CLR_INVALID ? RGB(255, 255, 255) : body.background;
    CComputedStyle bodyWithoutFill = body;
    bodyWithoutFill.background = CLR_INVALID;  // the view's background is the body's
    // The width is at least 1 pixel. The whole body is emitted, and its returned height becomes
    // the page height.
    m_nHeight = LayoutBlock(m_document.Body(), bodyWithoutFill, 0, 0, std::max(width, 1), true, nullptr);
}

// The borders of a box, top, right, bottom and left, those drawn, in this order.
void CPageLayout::AddBorders(const CComputedStyle& style, const RECT& box)
{
    // Each side is a strip of its border's thickness along that edge. The left and right strips
    // run the full height and overlap the top and bottom strips at the corners.
    const RECT sides[4] = {
        { box.left, box.top, box.right, box.top + style.border[0] },
        { box.right - style.border[1], box.top, box.right, box.bottom },
        { box.left, box.bottom - style.border[2], box.right, box.bottom },
        { box.left, box.top, box.left + style.border[3], box.bottom },
    };
    for (int i = 0; i < 4; ++i)
        if (style.border[i] > 0) {
            CDrawItem border;
            border.kind = CDrawItem::Fill;
            border.colour = style.borderColor;
            border.rc = sides[i];
            m_items.push_back(border);
        }
}

int CPageLayout::LayoutBlock(const CHtmlNode& node, const CComputedStyle& style, int x, int y, int width, bool emit,
    int* pUsedWidth)
{
    if (style.display == EDisplay::Table)
        return LayoutTable(node, style, x, y, width, emit, pUsedWidth);
    const int marginLeft = style.margin[3], marginRight = style.margin[1];
    const int frameLeft = style.border[3] + style.padding[3];
    const int frameRight = style.border[1] + style.padding[1];
    int boxWidth = width - marginLeft - marginRight;
    if (style.width.unit != CLength::Auto)
        boxWidth = std::min(boxWidth, style.width.Resolve(width, boxWidth) + frameLeft + frameRight);
    // At least one pixel of content remains, so the line builder always has a positive width.
    boxWidth = std::max(boxWidth, frameLeft + frameRight + 1);
    int boxLeft = x + marginLeft;
    // Auto side margins centre a box of set width within the given width.
    if (style.marginAutoSides && style.width.unit != CLength::Auto)
        boxLeft = x + (width - boxWidth) / 2;
    const int top = y + style.margin[0];
    // The fill is pushed before the content so it is drawn underneath it; its rectangle is filled
    // in once the height is known.
    const size_t background = m_items.size();
    if (emit && style.background != CLR_INVALID) {
        CDrawItem fill;
        fill.kind = CDrawItem::Fill;
        fill.colour = style.background;
        m_items.push_back(fill);
    }
    const int contentTop = top + style.border[0] + style.padding[0];
    const int contentWidth = boxWidth - frameLeft - frameRight;
    CLineBuilder line(*this, boxLeft + frameLeft, contentWidth, contentTop, emit);
    line.textAlign = style.textAlign;
    if (style.display == EDisplay::ListItem && emit) {
        // The marker stands left of the first line.
        std::wstring marker = L"\x2022";
        // Decimal markers count the li siblings up to and including this one, so the third li
        // gives "3."; siblings with other tags are not counted.
        if (style.listStyle.find(L"decimal") != std::wstring::npos && node.parent) {
            int number = 0;
            for (const auto& sibling : node.parent->children) {
                if (sibling->tag == L"li")
                    ++number;
                if (sibling.get() == &node)
                    break;
            }
            marker = std::to_wstring(number) + L".";
        }
        if (style.listStyle.find(L"none") == std::wstring::npos) {
            CDrawItem item;
            item.kind = CDrawItem::Text;
            item.font = FontOf(style);
            item.colour = style.color;
            item.text = marker;
            const int w = m_fonts.Width(item.font, marker.c_str(), marker.size());
            // The marker ends 6 pixels left of the content edge, so it sits in the padding or
            // margin beside the first line.
            item.rc = { boxLeft + frameLeft - w - 6, contentTop, boxLeft + frameLeft - 6, contentTop + m_fonts.Height(item.font) };
            m_items.push_back(item);
        }
    }
    LayoutChildren(node, style, line, emit);
    line.Close(false);
    // After the final Close, line.y is the bottom of the last line or nested block.
    int contentHeight = line.y - contentTop;
    // A px height is only a minimum: taller content still grows the box.
    if (style.height.unit == CLength::Px)
        contentHeight = std::max(contentHeight, style.height.value);
    const int bottom = contentTop + contentHeight + style.padding[2] + style.border[2];
    if (emit) {
        if (style.background != CLR_INVALID)
            m_items[background].rc = { boxLeft, top, boxLeft + boxWidth, bottom };
        AddBorders(style, { boxLeft, top, boxLeft + boxWidth, bottom });
    }
    if (pUsedWidth) {
        int used = line.maxLineWidth;
        // With a px width, the used width is that width rather than the widest line.
        if (style.width.unit == CLength::Px)
            used = style.width.value;
        *pUsedWidth = used + frameLeft + frameRight + marginLeft + marginRight;
    }
    // Returns the height consumed from y, including both vertical margins.
    return bottom + style.margin[2] - y;
}

void CPageLayout::LayoutChildren(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit)
{
    // The bottom margin of the last block sibling. Text resets it, and so does inline content that
    // left pieces on the line.
    int previousMargin = 0;
    for (const auto& child : node.children) {
        if (child->IsText()) {
            AddInline(*child, style, line, emit, -1);
            previousMargin = 0;
            continue;
        }
        const CComputedStyle childStyle = m_styles.Compute(*child, style, nullptr);
        if (childStyle.display == EDisplay::None)
            continue;
        if (!IsBlockLevel(childStyle.display)) {
            AddInline(*child, childStyle, line, emit, -1);
            if (!line.pieces.empty())
                previousMargin = 0;
            continue;
        }
        // Open inline content is closed into lines before the block starts.
        line.Close(false);
        // Adjoining vertical margins of siblings collapse to the larger.
        const int collapse = std::min(previousMargin, childStyle.margin[0]);
        int used = 0;
        // The block is laid out collapse pixels higher. After a bottom margin of 20, a child with
        // a top margin of 10 starts 10 higher, so the gap between the boxes is 20.
        const int height = LayoutBlock(*child, childStyle, line.left, line.y - collapse, line.width, emit,
            &used);
        line.maxLineWidth = std::max(line.maxLineWidth, used);
        // The returned height counts from the raised y, so the overlap is subtracted again.
        line.y += height - collapse;
        previousMargin = childStyle.margin[2];
    }
}

void CPageLayout::AddInline(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit, int link)
{
    if (!node.IsText()) {
        const std::wstring& tag = node.tag;
        if (tag == L"br") {
            line.Close(true, m_fonts.Height(FontOf(style)));
            return;
        }
        // The link index is passed down to every piece inside the anchor; a nested anchor with an
        // href replaces it.
        if (tag == L"a" && node.Attribute(L"href"))
            link = LinkIndex(node, emit);
        if (tag == L"img" || tag == L"input" || tag == L"textarea") {
            AddReplaced(node, style, line, emit, link);
            return;
        }
        for (const auto& child : node.children) {
            if (child->IsText()) {
                AddInline(*child, style, line, emit, link);
                continue;
            }
            const CComputedStyle childStyle = m_styles.Compute(*child, style, nullptr);
            if (childStyle.display == EDisplay::None)
                continue;
            // A block inside inline content breaks the line and is laid out at full width below
            // it. Inline content continues after it, with no margin collapsing.
            if (IsBlockLevel(childStyle.display)) {
                line.Close(false);
                int used = 0;
                line.y += LayoutBlock(*child, childStyle, line.left, line.y, line.width, emit, &used);
                line.maxLineWidth = std::max(line.maxLineWidth, used);
                continue;
            }
            AddInline(*child, childStyle, line, emit, link);
        }
        return;
    }
    const int font = FontOf(style);
    const int height = m_fonts.Height(font);
    const int ascent = m_fonts.Ascent(font);
    const std::wstring& text = node.text;
    auto addWord = [&](const wchar_t* begin, size_t length) {
        CLineBuilder::CPiece piece;
        piece.item.kind = CDrawItem::Text;
        piece.item.font = font;
        piece.item.colour = style.color;
        piece.item.link = link;
        // Measuring passes skip copying the text; the width is still measured.
        if (emit)
            piece.item.text.assign(begin, length);
        piece.width = m_fonts.Width(font, begin, length);
        piece.height = height;
        piece.ascent = ascent;
        line.Add(std::move(piece));
    };
    // In preformatted text each source line becomes one piece, so it keeps its spaces and never
    // wraps inside. Tabs become single spaces and carriage returns are removed.
    if (style.preformatted) {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == L'\n') {
                std::wstring segment = text.substr(start, i - start);
                std::replace(segment.begin(), segment.end(), L'\t', L' ');
                segment.erase(std::remove(segment.begin(), segment.end(), L'\r'), segment.end());
                if (!segment.empty())
                    addWord(segment.c_str(), segment.size());
                // A newline closes the line even when it is empty, so blank lines keep their
                // height. The text after the last newline stays open for whatever follows.
                if (i < text.size())
                    line.Close(true, height);
                start = i + 1;
            }
        }
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        // A run of whitespace collapses into one pending space.
        if (IsSpace(text[i])) {
            line.pendingSpace = true;
            ++i;
            continue;
        }
        if (IsIdeographic(text[i])) {
            // Each ideograph may start a line; joined with its neighbours when they fit.
            addWord(&text[i], 1);
            ++i;
            continue;
        }
        // Other text runs up to the next space or ideograph as one word: "abc" followed by an
        // ideograph gives the word "abc", then the ideograph as its own piece.
        size_t end = i;
        while (end < text.size() && !IsSpace(text[end]) && !IsIdeographic(text[end]))
            ++end;
        addWord(&text[i], end - i);
        i = end;
    }
}

void CPageLayout::AddReplaced(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit, int link)
{
    CLineBuilder::CPiece piece;
    piece.item.link = link;
    const int font = FontOf(style);
    if (node.tag == L"img") {
        const std::wstring* source = node.Attribute(L"src");
        if (!source || source->empty())
            return;
        // The natural size comes from the callback; it is 0 by 0 when no callback is set.
        const SIZE natural = m_imageSize ? m_imageSize(*source) : SIZE { 0, 0 };
        int w = style.width.unit == CLength::Px ? style.width.value : -1;
        int h = style.height.unit == CLength::Px ? style.height.value : -1;
        // When only one side is given, the other follows the natural aspect ratio: width 100 on a
        // 400 by 200 image gives height 50. With no natural size, the missing side copies the
        // given one.
        if (w < 0 && h < 0) {
            w = natural.cx;
            h = natural.cy;
        } else if (w < 0) {
            w = natural.cy > 0 ? ::MulDiv(h, natural.cx, natural.cy) : h;
        } else if (h < 0) {
            h = natural.cx > 0 ? ::MulDiv(w, natural.cy, natural.cx) : w;
        }
        piece.item.kind = CDrawItem::Image;
        piece.item.image = ImageIndex(*source);
        piece.width = std::max(w, 0);
        // The image's ascent is its full height, so its bottom sits on the text baseline.
        piece.height = piece.ascent = std::max(h, 0);
        line.Add(std::move(piece));
        return;
    }
    const std::wstring* typeAttribute = node.Attribute(L"type");
    const std::wstring type = typeAttribute ? ToLower(*typeAttribute) : std::wstring(L"text");
    if (type == L"hidden")
        return;
    const int textHeight = m_fonts.Height(font);
    piece.item.font = font;
    piece.item.colour = style.color;
    // A button is its label plus 8 pixels on each side and 4 above and below. Without a value
    // attribute, the label is Reset for reset buttons and Submit for all others.
    if (node.tag == L"input" && (type == L"submit" || type == L"button" || type == L"reset")) {
        const std::wstring* value = node.Attribute(L"value");
        piece.item.kind = CDrawItem::Button;
        piece.item.text = value ? *value : (type == L"reset" ? L"Reset" : L"Submit");
        piece.width = m_fonts.Width(font, piece.item.text.c_str(), piece.item.text.size()) + 16;
        piece.height = textHeight + 8;
        piece.ascent = m_fonts.Ascent(font) + 4;
        line.Add(std::move(piece));
        return;
    }
    const bool area = node.tag == L"textarea";
    CPageInput input;
    input.password = type == L"password";
    input.font = font;
    const size_t index = m_inputs.size();
    // A value saved from the last layout takes precedence over the markup. Otherwise a textarea
    // takes its text children and an input takes its value attribute.
    if (index < m_inputValues.size()) {
        input.value = m_inputValues[index];
    } else if (area) {
        for (const auto& child : node.children)
            if (child->IsText())
                input.value += child->text;
    } else if (const std::wstring* value = node.Attribute(L"value")) {
        input.value = *value;
    }
    // Only the layout that draws counts the inputs; the measuring ones of tables do not.
    if (emit)
        m_inputs.push_back(input);
    piece.item.kind = CDrawItem::Input;
    // Measuring pieces get input -1, so HitTest and InputItem never find them.
    piece.item.input = emit ? static_cast<int>(index) : -1;
    const bool box = type == L"checkbox" || type == L"radio";
    // Checkboxes and radios are 13 pixels square. Other inputs take a px width or height if set;
    // otherwise they are 150 wide (200 for a textarea) and one text line high (three for a
    // textarea) plus 6.
    piece.width = box ? 13 : (style.width.unit == CLength::Px ? style.width.value : (area ? 200 : 150));
    piece.height = box ? 13 : (style.height.unit == CLength::Px ? style.height.value : textHeight * (area ? 3 : 1) + 6);
    piece.ascent = box ? 13 : m_fonts.Ascent(font) + 3;
    line.Add(std::move(piece));
}

int CPageLayout::LayoutTable(const CHtmlNode& node, const CComputedStyle& style, int x, int y, int width, bool emit,
    int* pUsedWidth)
{
    // column is the first grid column the cell covers, counted along its row from colspan alone.
    struct CCell {
        const CHtmlNode* node;
        CComputedStyle style;
        int column;
        int span;
    };
    struct CRow {
        const CHtmlNode* node;
        CComputedStyle style;
        std::vector<CCell> cells;
    };
    std::vector<CRow> rows;
    std::function<void(const CHtmlNode&, const CComputedStyle&)> collect = [&](const CHtmlNode& parent, const CComputedStyle& parentStyle) {
        for (const auto& child : parent.children) {
            if (child->IsText())
                continue;
            const CComputedStyle childStyle = m_styles.Compute(*child, parentStyle, &style);
            if (childStyle.display == EDisplay::None)
                continue;
            // Rows are direct children that compute to table-row, or such children inside thead,
            // tbody and tfoot; other children are skipped.
            if (childStyle.display == EDisplay::TableRow) {
                CRow row { child.get(), childStyle, {} };
                int column = 0;
                for (const auto& cell : child->children) {
                    if (cell->IsText())
                        continue;
                    CComputedStyle cellStyle = m_styles.Compute(*cell, childStyle, &style);
                    if (cellStyle.display == EDisplay::None)
                        continue;
                    const std::wstring* colspan = cell->Attribute(L"colspan");
                    // colspan is clamped to 1..100; a missing, zero or non-numeric value gives 1.
                    const int span = std::max(1, std::min(100, colspan ? _wtoi(colspan->c_str()) : 1));
                    row.cells.push_back({ cell.get(), cellStyle, column, span });
                    column += span;
                }
                rows.push_back(std::move(row));
            } else if (child->tag == L"thead" || child->tag == L"tbody" || child->tag == L"tfoot") {
                collect(*child, childStyle);
            }
        }
    };
    collect(node, style);
    // The column count is where the longest row ends: a row with spans 2 and 3 makes 5 columns.
    int columns = 0;
    for (const CRow& row : rows)
        for (const CCell& cell : row.cells)
            columns = std::max(columns, cell.column + cell.span);

    const int spacing = style.cellSpacing;
    // frame is the horizontal space that no column gets: both side borders plus one spacing
    // before, between and after the columns. Three columns with spacing 2 and no borders take 8.
    const int frame = style.border[1] + style.border[3] + spacing * (columns + 1);
    const int available = width - style.margin[1] - style.margin[3];
    // Each column's narrowest and widest content: a layout that wraps at every chance and one that never does.
    std::vector<int> minWidth(columns, 0), maxWidth(columns, 0);
    for (const CRow& row : rows)
        for (const CCell& cell : row.cells) {
            // Only single-column cells set column widths; a spanning cell takes whatever its
            // columns add up to.
            if (cell.span != 1)
                continue;
            int narrow = 0, wide = 0;
            // At 1 pixel wide every word is on its own line, so the used width is the widest word.
            // At INT_MAX / 4 nothing wraps, so it is the widest line, and sums with it still fit
            // in an int.
            LayoutBlock(*cell.node, cell.style, 0, 0, 1, false, &narrow);
            LayoutBlock(*cell.node, cell.style, 0, 0, INT_MAX / 4, false, &wide);
            // A px width on the cell replaces its widest measure, but never goes below its
            // narrowest.
            if (cell.style.width.unit == CLength::Px)
                wide = std::max(narrow, cell.style.width.value);
            minWidth[cell.column] = std::max(minWidth[cell.column], narrow);
            maxWidth[cell.column] = std::max(maxWidth[cell.column], std::max(wide, narrow));
        }
    long long sumMin = 0, sumMax = 0;
    for (int c = 0; c < columns; ++c) {
        sumMin += minWidth[c];
        sumMax += maxWidth[c];
    }
    // A set width is used as it resolves. Otherwise the table takes its widest content plus the
    // frame, up to the available width. In either case it never goes below its narrowest content,
    // so a table can be wider than its container.
    int tableWidth = style.width.unit != CLength::Auto ? style.width.Resolve(available, available)
                                                       : static_cast<int>(std::min<long long>(available, sumMax + frame));
    tableWidth = std::max<long long>(tableWidth, sumMin + frame);
    const int inner = tableWidth - frame;
    std::vector<int> columnWidth(columns, 0);
    // When the widest contents fit, each column gets its widest plus a share of the leftover in
    // proportion to that widest. Widths 100 and 300 with 100 left over give 125 and 375; if all
    // widest widths are 0, the leftover is split evenly.
    if (sumMax <= inner) {
        const long long extra = inner - sumMax;
        for (int c = 0; c < columns; ++c)
            columnWidth[c] = maxWidth[c] + static_cast<int>(sumMax > 0 ? extra * maxWidth[c] / sumMax : extra / columns);
    } else {
        // Otherwise each column starts at its narrowest, and the room above the narrowest total is
        // shared by how much each column could grow. Minimums 50 and 50, maximums 150 and 350, and
        // 300 inside give 50 + 200 * 100 / 400 = 100 and 50 + 200 * 300 / 400 = 200.
        const long long room = inner - sumMin, spread = sumMax - sumMin;
        for (int c = 0; c < columns; ++c)
            columnWidth[c] = minWidth[c] + static_cast<int>(spread > 0 ? room * (maxWidth[c] - minWidth[c]) / spread : 0);
    }
    if (pUsedWidth)
        *pUsedWidth = tableWidth + style.margin[1] + style.margin[3];

    int left = x + style.margin[3];
    // Auto side margins centre the table; a table wider than the space starts at x.
    if (style.marginAutoSides)
        left = x + std::max(0, (width - tableWidth) / 2);
    const int top = y + style.margin[0];
    const size_t background = m_items.size();
    if (emit && style.background != CLR_INVALID) {
        CDrawItem fill;
        fill.colour = style.background;
        m_items.push_back(fill);
    }
    int rowTop = top + style.border[0] + spacing;
    for (const CRow& row : rows) {
        // The row's fill is pushed before its cells so it is drawn under them; its rectangle is
        // set once the row height is known.
        const size_t rowFill = m_items.size();
        if (emit && row.style.background != CLR_INVALID) {
            CDrawItem fill;
            fill.colour = row.style.background;
            m_items.push_back(fill);
        }
        struct CPlaced { size_t first; int height; };
        std::vector<CPlaced> placed;
        int rowHeight = 0;
        for (const CCell& cell : row.cells) {
            int cellLeft = left + style.border[3] + spacing;
            // A cell starts after the table's left border, one spacing, and each earlier column
            // followed by its spacing.
            for (int c = 0; c < cell.column && c < columns; ++c)
                cellLeft += columnWidth[c] + spacing;
            int cellWidth = 0;
            // A spanning cell also covers the spacing between its columns: two columns of 100 with
            // spacing 2 give 202.
            for (int c = cell.column; c < cell.column + cell.span && c < columns; ++c)
                cellWidth += columnWidth[c] + (c > cell.column ? spacing : 0);
            // The cell is laid out as a plain block that fills its cell: its margins and set width
            // are dropped so the column width decides.
            CComputedStyle content = cell.style;
            content.display = EDisplay::Block;
            content.margin[0] = content.margin[1] = content.margin[2] = content.margin[3] = 0;
            content.width = CLength();
            // Records where this cell's items start, so they can be found again once every cell of
            // the row is placed.
            const size_t first = m_items.size();
            const int height = LayoutBlock(*cell.node, content, cellLeft, rowTop, cellWidth, emit, nullptr);
            placed.push_back({ first, height });
            rowHeight = std::max(rowHeight, height);
        }
        if (row.style.height.unit == CLength::Px)
            rowHeight = std::max(rowHeight, row.style.height.value);
        if (emit) {
            // Cells are as high as their row, their content centred in them; their fills and
            // borders stretch to the row's height.
            for (size_t i = 0; i < placed.size(); ++i) {
                // A cell's items run up to the next cell's first item, or to the end of the list
                // for the last cell.
                const size_t end = i + 1 < placed.size() ? placed[i + 1].first : m_items.size();
                const int dy = (rowHeight - placed[i].height) / 2;
                const CComputedStyle& cellStyle = row.cells[i].style;
                // The cell's own fill comes first and its borders (top, right, bottom, left, those
                // drawn) last; everything between is its content.
                size_t contentEnd = end;
                int bordersDrawn = 0;
                for (int side = 0; side < 4; ++side)
                    bordersDrawn += cellStyle.border[side] > 0 ? 1 : 0;
                // The last bordersDrawn items are the borders that AddBorders pushed after the
                // content; the min keeps the count within the cell's own items.
                contentEnd = end - std::min<size_t>(bordersDrawn, end - placed[i].first);
                size_t k = placed[i].first;
                // The cell's fill keeps its top and is stretched down to the bottom of the row.
                if (cellStyle.background != CLR_INVALID && k < contentEnd)
                    m_items[k++].rc.bottom = rowTop + rowHeight;
                // Content moves down by half the spare height: content 40 high in a row of 60
                // moves by 10.
                for (; k < contentEnd; ++k)
                    ::OffsetRect(&m_items[k].rc, 0, dy);
                for (int side = 0; side < 4 && k < end; ++side) {
                    if (cellStyle.border[side] <= 0)
                        continue;
                    RECT& rc = m_items[k++].rc;
                    // The bottom border moves down by the whole spare height to the row's bottom,
                    // the left and right borders stretch down to it, and the top border stays
                    // where it is.
                    if (side == 2)
                        ::OffsetRect(&rc, 0, rowHeight - placed[i].height);
                    else if (side != 0)
                        rc.bottom = rowTop + rowHeight;
                }
            }
            // The row's fill spans the inside of the table's side borders, covering the spacing
            // between cells.
            if (row.style.background != CLR_INVALID)
                m_items[rowFill].rc = { left + style.border[3], rowTop, left + tableWidth - style.border[1], rowTop + rowHeight };
        }
        // Rows are stacked with one spacing between them; the first row starts one spacing below
        // the top border.
        rowTop += rowHeight + spacing;
    }
    const int bottom = rowTop + style.border[2];
    if (emit) {
        if (style.background != CLR_INVALID)
            m_items[background].rc = { left, top, left + tableWidth, bottom };
        AddBorders(style, { left, top, left + tableWidth, bottom });
    }
    return bottom + style.margin[2] - y;
}

const CDrawItem* CPageLayout::HitTest(int x, int y) const
{
    const POINT point { x, y };
    // The search runs from the last item, which is drawn on top, so it wins where items overlap;
    // only links and inputs can be hit.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((it->link >= 0 || it->input >= 0) && ::PtInRect(&it->rc, point))
            return &*it;
    return nullptr;
}
