// The links of the rows a view shows and their boxes on the page, kept while the page is away
// being laid out again on the worker: a click on the picture the user still sees follows the
// link drawn there instead of being refused.
#pragma once

#include <litehtml.h>

#include <string>
#include <vector>

class CGdiContainer;

class CPageLinks {
public:
    struct CLink {
        litehtml::position box;
        std::wstring href;
    };

    // attributes
    // In the page's order: a later one lies over an earlier one.
    const std::vector<CLink>& Links() const { return m_links; }
    // The page's base address when the links were taken.
    const std::wstring& Base() const { return m_base; }
    // The address (as written) of the link at the page's point (x, y), or null.
    const std::wstring* At(int x, int y) const;

    // operations
    // Keeps the links meeting the page's rows [top, bottom) as last laid out, in place of those kept before.
    void Take(CGdiContainer& container, const litehtml::document::ptr& document, int top, int bottom);

private:
    // state
    std::vector<CLink> m_links;  // in the page's order: a later one lies over an earlier one
    std::wstring m_base;
};
