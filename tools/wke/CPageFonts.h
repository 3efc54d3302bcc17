// The fonts of a view's pages and the widths of their characters. Faces go through the font
// mapping of the system, so Chinese text finds the face that has its glyphs.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class CPageFonts {
public:
    // construction
    CPageFonts();
    ~CPageFonts();
    CPageFonts(const CPageFonts&) = delete;
    CPageFonts& operator=(const CPageFonts&) = delete;

    // operations
    // The index of the font of these properties, made on first use.
    int Find(int size, bool bold, bool italic, bool underline, bool monospace);
    HFONT Handle(int font) const { return m_fonts[font]->handle; }
    int Width(int font, const wchar_t* text, size_t length);
    int Height(int font) const { return m_fonts[font]->height; }
    int Ascent(int font) const { return m_fonts[font]->ascent; }

private:
    struct CFont {
        HFONT handle { nullptr };
        int height { 0 };
        int ascent { 0 };
        std::map<unsigned, std::unique_ptr<int[]>> widths;  // 256 characters a block
    };

    // state
    HDC m_hMeasureDC { nullptr };
    std::vector<std::unique_ptr<CFont>> m_fonts;
    std::map<std::tuple<int, bool, bool, bool, bool>, int> m_index;
};
