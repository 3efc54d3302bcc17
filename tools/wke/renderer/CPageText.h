// The text of a page made of its bytes as the host hands them on (as they came, with the answer's
// Content-Type): read in their charset (the answer's, else the one the page declares in a <meta>,
// else UTF-8) and, for plain text, made a page of its own. Conversion grows a page (Big5 to UTF-8
// by half again), so what it makes is held to the page bound: a page cut there says so. It runs
// where the page is read, and charges the page's work as it goes.
#pragma once

#include "PageLimits.h"

#include <cstddef>
#include <string>

class CPageWork;

class CPageText {
public:
    // construction
    // maxBytes: the most UTF-8 it makes of a page.
    explicit CPageText(CPageWork& work, size_t maxBytes = PageLimits::kMaxPageBytes);

    // attributes
    // Whether the text made was cut at the bound.
    bool WasCut() const { return m_bCut; }

    // operations
    // The page's UTF-8 HTML. type: the answer's Content-Type; empty for HTML already in UTF-8.
    // Throws CPageWork::CStop when the work stops, and std::bad_alloc.
    std::string Html(std::string bytes, const std::string& type);

private:
    // Appends bytes of code page codePage as UTF-8, up to the bound.
    void AppendConverted(std::string& out, const std::string& bytes, size_t from, unsigned codePage);
    // Appends UTF-8 text, up to the bound, ending at a character's start.
    void AppendCut(std::string& out, const char* text, size_t length);

    // state
    CPageWork& m_work;
    const size_t m_nMaxBytes;
    bool m_bCut { false };
};
