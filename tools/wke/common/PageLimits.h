// The bounds one page is held to wherever the library builds, lays out or draws it. litehtml
// builds, styles, lays out and draws its tree by recursion on the thread's stack, several frames
// a level, and so does the draw index: one depth serves them all.
#pragma once

#include <cstddef>

namespace PageLimits {

// Elements nested deeper than this are not made: the parser puts them beside each other at this
// depth, and what a tree still holds deeper is flattened into the deepest element kept.
constexpr int kMaxDepth = 256;
// The elements litehtml makes of a page (text fragments included): it takes about 1.6 KB for each
// (1.1 KB on the 32-bit build) with its style and box, some 300 MB, and a few seconds to lay out.
constexpr int kMaxNodes = 200000;
// The page's bytes read at most: the host cuts what it fetched here (from a file or the network),
// and the renderer what it makes of them (read in their charset, plain text made a page). Every
// megabyte costs a page's time wherever it goes: read from the file, piped to the renderer,
// converted, parsed and made elements of, some 150 ms in all on the 64-bit build for a page of few
// elements (one long word: 32 MB took 4.8 s, past the page's 4 s). Here such a page takes under
// 2 s, and a page at the elements' bound as well (a Big5 page of 28 MB, cut here, 2.4 s).
constexpr size_t kMaxPageBytes = 12u * 1024 * 1024;
// A page's Content-Type as the host hands it on (its charset with it); a longer one is not sent.
constexpr size_t kMaxTypeBytes = 256;
// The memory the HTML parser may hold for one page; a page whose tree takes more is read shorter.
constexpr size_t kMaxParseBytes = (sizeof(void*) >= 8 ? 512u : 256u) * 1024 * 1024;
// Table cells' spans, clamped as browsers clamp them.
constexpr int kMaxColspan = 1000;
constexpr int kMaxRowspan = 65534;
// One attribute's value: litehtml copies every value into each element, and the parser copies
// the attributes of the formatting elements it opens again in each block.
constexpr size_t kMaxAttributeBytes = 16 * 1024;
// Class names of one element: each is kept in litehtml's table of names.
constexpr int kMaxClasses = 64;

} // namespace PageLimits
