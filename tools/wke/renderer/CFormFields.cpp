/*
 * Keeps the page's text and button inputs with their typed values, the field that holds the caret
 * and whether the window has focus, and draws their texts over the boxes litehtml laid out. Place
 * caches each field's box for one layout count of the document, sorted by top with a running
 * maximum of bottoms, so InRows can binary-search the fields that meet a band of page rows. Box,
 * InRows, ClickAt and Draw all reach Place first, so a new layout is picked up lazily. Clear drops
 * the fields and the focus and forces the next Place to rebuild.
 */
#include "CFormFields.h"

#include "WkeText.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace {

// Input types whose value is edited by typing; the match is on the lowercased type, so Collect
// lowers it first.
bool IsTextType(const std::wstring& type)
{
    return type == L"text" || type == L"password" || type == L"search" || type == L"email" || type == L"url"
        || type == L"tel" || type == L"number";
}

// Button types are kept only to draw their label centred; editable stays false for them, so they
// never take the caret.
bool IsButtonType(const std::wstring& type)
{
    return type == L"submit" || type == L"button" || type == L"reset";
}

const int kReach = 4;  // the field's padding and frame, which a click may meet

} // namespace

// Starts over with Clear, so values typed into an earlier page and its focus are dropped. An
// element with no type attribute counts as text, and a type in neither set (checkbox, radio,
// hidden and the like) is skipped, so field indexes count only the kept elements, in the order
// given.
void CFormFields::Collect(const std::vector<litehtml::element::ptr>& elements)
{
    Clear();
    for (const litehtml::element::ptr& element : elements) {
        std::wstring type = FromUtf8(element->get_attr("type", "text"));
        for (wchar_t& c : type)
            c = static_cast<wchar_t>(std::towlower(c));
        CField field;
        field.element = element;
        field.value = FromUtf8(element->get_attr("value", ""));
        field.password = type == L"password";
        field.editable = IsTextType(type);
        if (!field.editable && !IsButtonType(type))
            continue;
        // Only a submit with no value attribute at all gets this fixed label; reset and button
        // fields keep an empty one.
        if (type == L"submit" && !element->get_attr("value"))
            field.value = L"\x9001\x51FA";
        m_fields.push_back(std::move(field));
    }
}

// Clearing m_bPlaced makes the next Place rebuild even when the document's layout count happens to
// equal the one cached.
void CFormFields::Clear()
{
    m_fields.clear();
    m_nFocus = -1;
    m_bPlaced = false;
}

// Skips the rebuild when this layout count was placed before and the cache has one box per field.
// The sort is stable, so fields with equal tops stay in page order. m_bottomsSoFar never
// decreases, which lets InRows search it: bottoms 30, 20, 50 in top order give 30, 30, 50.
void CFormFields::Place() const
{
    if (m_fields.empty())
        return;
    const litehtml::document::ptr document = m_fields.front().element->get_document();
    // An element with no document gives 0, which is then treated as one layout that never changes.
    const unsigned layouts = document ? document->layouts() : 0;
    if (m_bPlaced && layouts == m_nPlacedAt && m_boxes.size() == m_fields.size())
        return;
    m_boxes.clear();
    m_byTop.clear();
    m_bottomsSoFar.clear();
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        const litehtml::position box = m_fields[i].element->get_placement();
        m_boxes.push_back(RECT { box.x, box.y, box.x + box.width, box.y + box.height });
        m_byTop.push_back(i);
    }
    std::stable_sort(m_byTop.begin(), m_byTop.end(), [&](int a, int b) { return m_boxes[a].top < m_boxes[b].top; });
    int lowest = INT_MIN;
    for (int field : m_byTop)
        m_bottomsSoFar.push_back(lowest = std::max<int>(lowest, m_boxes[field].bottom));
    m_nPlacedAt = layouts;
    m_bPlaced = true;
}

// Example: tops 0, 10, 40 with bottoms 30, 20, 50 (running 30, 30, 50) and rows [25, 35): last
// stops before the top of 40, the first running bottom past 25 is at index 0, and the field ending
// at 20 is then dropped by its own bottom. The result is put back in page order, which Draw's
// binary_search needs, and its size is kept for LastLooked.
std::vector<int> CFormFields::InRows(int top, int bottom) const
{
    Place();
    // m_byTop[first, last) start above the rows' bottom, and from first on some end below their top.
    const auto last = std::lower_bound(m_byTop.begin(), m_byTop.end(), bottom,
        [&](int field, int row) { return m_boxes[field].top < row; });
    const auto firstBottom = std::upper_bound(m_bottomsSoFar.begin(), m_bottomsSoFar.end(), top);
    std::vector<int> fields;
    for (auto field = m_byTop.begin() + (firstBottom - m_bottomsSoFar.begin()); field < last; ++field)
        if (m_boxes[*field].bottom > top)
            fields.push_back(*field);
    std::sort(fields.begin(), fields.end());
    m_nLooked = static_cast<int>(fields.size());
    return fields;
}

// The content box of a field in view coordinates.
RECT CFormFields::Box(int field, int top) const
{
    Place();
    RECT box = m_boxes[field];
    ::OffsetRect(&box, 0, -top);
    return box;
}

// A password field shows one asterisk per stored UTF-16 unit, so widths and the caret follow the
// masked text.
std::wstring CFormFields::Shown(const CField& field)
{
    return field.password ? std::wstring(field.value.size(), L'*') : field.value;
}

// Focus is cleared first, so a click outside every text field takes the caret away. Only fields
// whose rows come within kReach of the click are searched, each box grown by kReach on every side;
// where grown boxes overlap, the last field in page order wins. Example: a box from x 10 to 160
// takes clicks from x 6 through 163, since PtInRect leaves out the right edge.
bool CFormFields::ClickAt(int x, int y, int top)
{
    const int before = m_nFocus;
    m_nFocus = -1;
    for (int i : InRows(y + top - kReach, y + top + kReach + 1)) {
        RECT box = Box(i, top);
        ::InflateRect(&box, kReach, kReach);
        if (m_fields[i].editable && ::PtInRect(&box, POINT { x, y }))
            m_nFocus = i;
    }
    return before != m_nFocus;
}

// Returns false and changes nothing when the state is already the one asked for.
bool CFormFields::SetWindowFocus(bool focused)
{
    if (m_bWindowFocus == focused)
        return false;
    m_bWindowFocus = focused;
    return true;
}

// Backspace removes the last UTF-16 unit and does nothing more on an empty value; control
// characters below 0x20 and DEL are refused and leave the value as it was. Text is only appended,
// matching the caret drawn at the end of the text by CaretRect.
bool CFormFields::Type(unsigned ch)
{
    if (!HasCaretField())
        return false;
    std::wstring& value = m_fields[m_nFocus].value;
    if (ch == VK_BACK) {
        if (!value.empty())
            value.pop_back();
    } else if (ch >= 0x20 && ch != 0x7F) {
        value += static_cast<wchar_t>(ch);
    } else {
        return false;
    }
    return true;
}

// Grown by one pixel on each side so the region also covers the one-pixel caret bar, which
// CaretRect may place right at box.right.
bool CFormFields::CaretFieldBox(int top, RECT& box) const
{
    if (!HasCaretField())
        return false;
    box = Box(m_nFocus, top);
    ::InflateRect(&box, 1, 1);
    return true;
}

// litehtml draws the fields' boxes; their texts and the caret are drawn here.
void CFormFields::Draw(HDC hDC, const CGdiContainer& container, int top, const RECT& clip) const
{
    // The clip is in view rows, so top is added to ask for page rows.
    std::vector<int> seen = InRows(clip.top + top, clip.bottom + top);
    // seen comes sorted from InRows, so binary_search holds before the append; the loop after it
    // does not need the order.
    if (HasCaretField() && !std::binary_search(seen.begin(), seen.end(), m_nFocus))
        seen.push_back(m_nFocus);  // its caret may reach into the clip
    for (int i : seen) {
        const CField& field = m_fields[i];
        RECT box = Box(i, top);
        RECT visible {};
        if (!::IntersectRect(&visible, &box, &clip) && !ShowsCaret(i))
            continue;
        const litehtml::css_properties& css = field.element->css();
        const std::wstring shown = Shown(field);
        // Button labels are centred: left moves right by half the spare width, and never left when
        // the label is wider than the box. Example: a box 60 wide with a label 40 wide moves left
        // by 10.
        if (!field.editable) {
            const int width = container.TextWidth(css.get_font(), shown);
            box.left = std::max(box.left, box.left + (box.right - box.left - width) / 2);
        }
        container.DrawText(hDC, css.get_font(), css.get_color(), shown, box);
        if (ShowsCaret(i)) {
            const wkeRect caret = CaretRect(container, top);
            const RECT bar { caret.x, caret.y, caret.x + 1, caret.y + caret.h };
            ::FillRect(hDC, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
    }
}

// The caret stands after the shown text, clamped to the box's right edge, as tall as the main
// face's height but no taller than the box and at least 1 pixel.
wkeRect CFormFields::CaretRect(const CGdiContainer& container, int top) const
{
    wkeRect caret {};
    if (!HasCaretField())
        return caret;
    const CField& field = m_fields[m_nFocus];
    const RECT box = Box(m_nFocus, top);
    const litehtml::uint_ptr font = field.element->css().get_font();
    caret.x = std::min<int>(box.left + container.TextWidth(font, Shown(field)), box.right);
    caret.y = box.top;
    caret.w = 1;
    caret.h = std::max<int>(1, std::min<int>(container.FontHeight(font), box.bottom - box.top));
    return caret;
}
