// The page's form fields: litehtml lays out their boxes, the view keeps their texts, which field
// has the caret, and draws both. Places are in view coordinates: top is the page's row at the top
// of the view.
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

    RECT Box(int field, int top) const;
    bool ShowsCaret(int field) const { return field == m_nFocus && m_bWindowFocus; }
    static std::wstring Shown(const CField& field);

    // state
    std::vector<CField> m_fields;
    int m_nFocus { -1 };
    bool m_bWindowFocus { false };
};
