/*
 * Caches fonts by size and four style flags, and measures text with them on one memory device
 * context. Find creates each font once and records its line height and ascent. Width adds up
 * character widths from per-font tables, each filled 256 characters at a time on first use. Fonts
 * are only ever appended, so an index returned by Find stays valid.
 */
#include "CPageFonts.h"

CPageFonts::CPageFonts()
    : m_hMeasureDC(::CreateCompatibleDC(nullptr))
{
}

CPageFonts::~CPageFonts()
{
    for (auto& font : m_fonts)
        ::DeleteObject(font->handle);
    if (m_hMeasureDC)
        ::DeleteDC(m_hMeasureDC);
}

int CPageFonts::Find(int size, bool bold, bool italic, bool underline, bool monospace)
{
    // Sizes are clamped to 1..400 before lookup, so 0 shares the entry of 1 and 1000 shares the
    // entry of 400.
    size = size < 1 ? 1 : (size > 400 ? 400 : size);
    const auto key = std::make_tuple(size, bold, italic, underline, monospace);
    const auto found = m_index.find(key);
    if (found != m_index.end())
        return found->second;
    auto font = std::make_unique<CFont>();
    // A negative height asks GDI for a character height of size pixels rather than a cell height.
    font->handle = ::CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE,
        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
        monospace ? L"Courier New" : L"Microsoft JhengHei");
    TEXTMETRICW metrics {};
    const HGDIOBJ old = ::SelectObject(m_hMeasureDC, font->handle);
    ::GetTextMetricsW(m_hMeasureDC, &metrics);
    ::SelectObject(m_hMeasureDC, old);
    font->height = metrics.tmHeight + metrics.tmExternalLeading;
    font->ascent = metrics.tmAscent;
    // Falls back to size plus a quarter when the metrics give no height: 16 gives 20.
    if (font->height <= 0)
        font->height = size + size / 4;
    m_fonts.push_back(std::move(font));
    const int index = static_cast<int>(m_fonts.size() - 1);
    m_index[key] = index;
    return index;
}

int CPageFonts::Width(int font, const wchar_t* text, size_t length)
{
    CFont& entry = *m_fonts[font];
    int width = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned ch = text[i];
        // Characters are grouped by their high byte. The first character of a block measures all
        // 256 of its characters: code 0x4E2D falls in block 0x4E at index 0x2D.
        const unsigned block = ch >> 8;
        auto found = entry.widths.find(block);
        if (found == entry.widths.end()) {
            std::unique_ptr<int[]> widths(new int[256]());
            const HGDIOBJ old = ::SelectObject(m_hMeasureDC, entry.handle);
            // If the range call fails, each character of the block is measured on its own by its
            // text extent.
            if (!::GetCharWidth32W(m_hMeasureDC, block << 8, (block << 8) + 255, widths.get())) {
                for (unsigned c = 0; c < 256; ++c) {
                    const wchar_t one = static_cast<wchar_t>((block << 8) + c);
                    SIZE size {};
                    ::GetTextExtentPoint32W(m_hMeasureDC, &one, 1, &size);
                    widths[c] = size.cx;
                }
            }
            ::SelectObject(m_hMeasureDC, old);
            found = entry.widths.emplace(block, std::move(widths)).first;
        }
        width += found->second[ch & 0xFF];
    }
    return width;
}
