// Reads a page's HTML into a litehtml document held to the page's bounds (PageLimits.h): gumbo
// parses it into a heap of its own, the tree it actually built is cut and clamped, and litehtml
// makes its elements of what is left. A page cut short ends with a grey line that says so. A
// page whose tree takes more memory than the parser may hold is read shorter, down to a point; a
// long page whose start alone passes the elements' bound is read no further. The work's stop
// (cancelled, or its budget spent) ends the read at once.
#pragma once

#include "PageLimits.h"

#include <litehtml.h>

#include <string>

class CPageWork;

class CPageReader {
public:
    // construction
    // parseBytes: the memory the parser may hold for the page.
    CPageReader(litehtml::document_container& container, CPageWork& work, size_t parseBytes = PageLimits::kMaxParseBytes);

    // attributes
    // Whether the page read was cut, or anything in it moved or clamped to the bounds.
    bool WasCut() const { return m_bCut; }
    // The line that ends a page cut short.
    static const std::string& CutNotice();

    // operations
    // The document of the page; null when not even its start could be parsed. cutBefore: the
    // html is already a page cut short (it ends with the notice too). Throws CPageWork::CStop
    // when the work stops, and what litehtml throws (std::bad_alloc).
    litehtml::document::ptr Read(const std::string& html, const char* masterCss, bool cutBefore = false);

private:
    // state
    litehtml::document_container& m_container;
    CPageWork& m_work;
    const size_t m_nParseBytes;
    bool m_bCut { false };
};
