// The page's form fields: litehtml lays out their boxes, the view keeps their texts, which field
// has the caret, and draws both. Places are in view coordinates: top is the page's row at the top
// of the view. The fields' boxes are found once per layout and sorted by their top, so that a draw
// or a click looks only at the fields in its rows.
#pragma once

#include "CGdiContainer.h"
#include "wke.h"

#include <litehtml.h>

#include <string>
#include <vector>

class CFormFields {
public:
    // attributes
    bool HasCaretField() const { return m_nFocus >= 0 && m_nFocus < static_cast<int>(m_fields.size()); }
    // The caret of the focused field; all zero without one.
    wkeRect CaretRect(const CGdiContainer& container, int top) const;
    // The focused field's box and its caret, to be drawn again; false without one.
    bool CaretFieldBox(int top, RECT& box) const;
    // The fields the last draw or click looked at.
    int LastLooked() const { return m_nLooked; }

    // operations
    // The fields of a new page, none focused.
    void Collect(const std::vector<litehtml::element::ptr>& elements);
    void Clear();
    // A click at (x, y) gives the caret to the text field there, or takes it away; returns whether
    // it moved.
    bool ClickAt(int x, int y, int top);
    // The window's focus came or went; returns whether that changed.
    bool SetWindowFocus(bool focused);
    // A character typed into the field with the caret; false when it was not taken.
    bool Type(unsigned ch);
    void Draw(HDC hDC, const CGdiContainer& container, int top, const RECT& clip) const;

private:
    struct CField {
        litehtml::element::ptr element;
        std::wstring value;
        bool password { false };
        bool editable { false };
    };

    // The fields' boxes of the page as laid out last, found again after a layout.
    void Place() const;
    // The fields whose boxes may meet the page's rows [top, bottom), in the page's order.
    std::vector<int> InRows(int top, int bottom) const;
    RECT Box(int field, int top) const;
    bool ShowsCaret(int field) const { return field == m_nFocus && m_bWindowFocus; }
    static std::wstring Shown(const CField& field);

    // state
    std::vector<CField> m_fields;
    int m_nFocus { -1 };
    bool m_bWindowFocus { false };
    // Found from the boxes of one layout (Place).
    mutable std::vector<RECT> m_boxes;           // each field's, on the page
    mutable std::vector<int> m_byTop;            // the fields by their box's top
    mutable std::vector<int> m_bottomsSoFar;     // the lowest bottom of m_byTop[0..i]
    mutable unsigned m_nPlacedAt { 0 };
    mutable bool m_bPlaced { false };
    mutable int m_nLooked { 0 };
};
