/*
 * Keeps one map of GDI fonts keyed by face, size, weight, italic and decoration, shared by every
 * caller under one mutex, together with remembered answers about which face names the system has
 * and which face each font-family list resolves to. PickFace turns a family list into one face
 * name, Acquire then hands out a font for that face built by MakeFace on the cache's own memory
 * DC, and Release lowers its use count while the font stays cached. When the map holds kMaxFonts
 * fonts, Acquire frees one unused font through MakeRoom or, if every font is in use, shares the
 * Nearest existing one. TextWidth measures strings against a face and fills that face's width
 * tables as characters are met.
 */
#include "CGdiFontCache.h"

#include <litehtml.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Enumeration callback: sets the flag passed through found and returns zero, which stops the
// enumeration at the first match.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

} // namespace

// A memory DC compatible with the screen, used for asking about faces and reading metrics; calls
// on it are made under m_lock.
CGdiFontCache::CGdiFontCache()
    : m_hMeasureDC(::CreateCompatibleDC(nullptr))
{
}

CGdiFontCache::~CGdiFontCache()
{
    // Every font is deleted, including ones whose users count is still above zero, so no pointer
    // from Acquire may be used once the cache is gone.
    for (auto& font : m_fonts) {
        ::DeleteObject(font.second->main.handle);
        if (font.second->cjk)
            ::DeleteObject(font.second->cjk->handle);
    }
    if (m_hMeasureDC)
        ::DeleteDC(m_hMeasureDC);
}

size_t CGdiFontCache::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fonts.size();
}

long long CGdiFontCache::FamiliesTried() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nFamiliesTried;
}

bool CGdiFontCache::FaceExists(const std::wstring& face)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return FaceExistsLocked(face);
}

bool CGdiFontCache::FaceExistsLocked(const std::wstring& face)
{
    // A remembered answer, true or false, saves an enumeration.
    const auto found = m_faces.find(face);
    if (found != m_faces.end())
        return found->second;
    // Zeroed, so the face name stays terminated when wcsncpy copies LF_FACESIZE - 1 characters;
    // DEFAULT_CHARSET asks for the face in any character set.
    LOGFONTW wanted {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool exists = false;
    ::EnumFontFamiliesExW(m_hMeasureDC, &wanted, FaceFound, reinterpret_cast<LPARAM>(&exists), 0);
    // The names a page may try are many: only so many are remembered.
    if (m_faces.size() < 1024)
        m_faces[face] = exists;
    return exists;
}

std::wstring CGdiFontCache::PickFace(const std::wstring& families, const std::wstring& viewFace,
    const std::wstring& monoFace)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Keyed by the whole list text, so lists that differ only in spacing or quotes are picked and
    // remembered separately.
    const auto found = m_picked.find(families);
    if (found != m_picked.end())
        return found->second;
    const std::wstring face = PickFaceLocked(families, viewFace, monoFace);
    // The lists a page may give are many: only so many are remembered at a time.
    if (m_picked.size() >= 256)
        m_picked.clear();
    // Emplaced after a possible clear, so the list just picked is always remembered.
    m_picked.emplace(families, face);
    return face;
}

std::wstring CGdiFontCache::PickFaceLocked(const std::wstring& families, const std::wstring& viewFace,
    const std::wstring& monoFace)
{
    size_t at = 0;
    // Looks at no more than kMaxFamiliesTried comma-separated entries, empty ones included; for
    // "Segoe UI", Arial the first entry, trimmed of spaces, tabs and quotes on both sides, is
    // Segoe UI.
    for (size_t tried = 0; at < families.size() && tried < kMaxFamiliesTried; ++tried) {
        size_t comma = families.find(L',', at);
        if (comma == std::wstring::npos)
            comma = families.size();
        const size_t first = families.find_first_not_of(L" \t\"'", at);
        const size_t last = families.find_last_not_of(L" \t\"'", comma - 1);
        at = comma + 1;
        // Counted before the empty check, so FamiliesTried includes skipped entries.
        ++m_nFamiliesTried;
        // An entry of only spaces, tabs or quotes has no first before comma and is skipped.
        if (first == std::wstring::npos || first >= comma || last < first)
            continue;
        const std::wstring family = families.substr(first, last - first + 1);
        // Generic names are answered without asking the system; any other name is looked up as a
        // face.
        if (_wcsicmp(family.c_str(), L"monospace") == 0)
            return monoFace;
        if (_wcsicmp(family.c_str(), L"serif") == 0 || _wcsicmp(family.c_str(), L"sans-serif") == 0)
            return viewFace;
        // Names of LF_FACESIZE characters or more could not fit a LOGFONTW and are never asked
        // about.
        if (family.size() < LF_FACESIZE && FaceExistsLocked(family))
            return family;
    }
    // No usable entry among those looked at: the view's face.
    return viewFace;
}

void CGdiFontCache::MakeFace(CGdiFace& face, const wchar_t* name, int size, int weight, bool italic,
    unsigned decoration)
{
    // A negative height asks GDI for the character height rather than the cell height, so size is
    // the pixel size the page asked for.
    face.handle = ::CreateFontW(-size, 0, 0, 0, weight, italic, (decoration & litehtml::font_decoration_underline) != 0,
        (decoration & litehtml::font_decoration_linethrough) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, name);
    TEXTMETRICW metrics {};
    // Selected into the measuring DC only long enough to read the metrics, then the previous font
    // is put back so the handle is not left selected.
    const HGDIOBJ old = ::SelectObject(m_hMeasureDC, face.handle);
    ::GetTextMetricsW(m_hMeasureDC, &metrics);
    ::SelectObject(m_hMeasureDC, old);
    // Zero metrics, as when GetTextMetricsW fails, fall back to estimates: size 16 gives height 20
    // and ascent 16.
    face.height = metrics.tmHeight > 0 ? metrics.tmHeight : size + size / 4;
    face.ascent = metrics.tmAscent > 0 ? metrics.tmAscent : size;
}

CGdiFont* CGdiFontCache::Acquire(const std::wstring& face, const wchar_t* cjkFace, int size, int weight, bool italic,
    unsigned decoration)
{
    // Clamped before the key is built, so requests past the range share one font: size 1000
    // becomes 400, and weight is rounded to the nearest hundred within 100..900, so 450 becomes
    // 500 and 449 becomes 400.
    size = std::max(1, std::min(size, 400));
    weight = std::max(100, std::min((weight + 50) / 100 * 100, 900));
    // Only underline and line-through change the GDI font; other decoration bits are dropped so
    // they do not make separate fonts.
    decoration &= litehtml::font_decoration_underline | litehtml::font_decoration_linethrough;
    const CKey key(face, size, weight, italic, decoration);
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_fonts.find(key);
    CGdiFont* font = nullptr;
    if (found != m_fonts.end()) {
        font = found->second.get();
    } else if (m_fonts.size() >= kMaxFonts && !MakeRoom()) {
        font = Nearest(key);
    } else {
        std::unique_ptr<CGdiFont> made(new CGdiFont);
        MakeFace(made->main, face.c_str(), size, weight, italic, decoration);
        // Compares contents: the CJK face is made only when it differs from the page's face,
        // otherwise cjk stays null.
        if (face != cjkFace) {
            made->cjk.reset(new CGdiFace);
            MakeFace(*made->cjk, cjkFace, size, weight, italic, decoration);
        }
        font = made.get();
        m_fonts.emplace(key, std::move(made));
    }
    // Counted whether the font was found, made or shared, so each Acquire needs one Release.
    ++font->users;
    return font;
}

void CGdiFontCache::Release(CGdiFont* font)
{
    // Kept for the next page until the room is needed.
    std::lock_guard<std::mutex> guard(m_lock);
    // A null pointer or a count already at zero is ignored, so an extra Release cannot make the
    // count negative.
    if (font && font->users > 0)
        --font->users;
}

// Frees a font no page uses.
bool CGdiFontCache::MakeRoom()
{
    // Takes the first unused font in key order, not the least recently used one; returning right
    // after the erase keeps the erased iterator from being advanced.
    for (auto font = m_fonts.begin(); font != m_fonts.end(); ++font)
        if (font->second->users == 0) {
            ::DeleteObject(font->second->main.handle);
            if (font->second->cjk)
                ::DeleteObject(font->second->cjk->handle);
            m_fonts.erase(font);
            return true;
        }
    return false;
}

// The font made of the same face and style nearest in size, else the nearest in size of any.
CGdiFont* CGdiFontCache::Nearest(const CKey& key)
{
    CGdiFont* best = nullptr;
    long long bestScore = LLONG_MAX;
    for (auto& font : m_fonts) {
        const CKey& made = font.first;
        // Size differences weigh ten times weight differences: asking 14px at 400 against a cached
        // 16px at 700 scores 2 + 30 = 32.
        long long score = std::abs(std::get<1>(made) - std::get<1>(key)) + std::abs(std::get<2>(made) - std::get<2>(key)) / 10;
        // Within the clamped ranges a score is at most 399 + 80, so adding 100000 puts every font
        // of another face or style behind every font of the same one.
        if (std::get<0>(made) != std::get<0>(key) || std::get<3>(made) != std::get<3>(key)
            || std::get<4>(made) != std::get<4>(key))
            score += 100000;
        if (score < bestScore) {
            bestScore = score;
            best = font.second.get();
        }
    }
    // Not null here: Acquire calls this only when the map holds kMaxFonts fonts.
    return best;
}

// The widths are measured a block of 256 characters at a time and kept with the face.
int CGdiFontCache::TextWidth(CGdiFace& face, HDC hMeasureDC, const std::wstring& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int width = 0;
    // A block no 16-bit character can have, so the first character always looks its block up.
    unsigned lastBlock = UINT_MAX;
    const int* widths = nullptr;
    for (wchar_t c : text) {
        const unsigned block = static_cast<unsigned>(c) >> 8;
        // Runs of characters in one block reuse the table without a map lookup.
        if (block == lastBlock) {
            width += widths[c & 0xFF];
            continue;
        }
        auto found = face.widths.find(block);
        if (found == face.widths.end()) {
            // Zero-filled, so a character GDI cannot measure adds nothing.
            std::unique_ptr<int[]> measured(new int[256]());
            // The face is selected into the caller's DC only while measuring, and the DC's
            // previous font is restored after.
            const HGDIOBJ old = ::SelectObject(hMeasureDC, face.handle);
            // One call measures the block's 256 characters, e.g. block 0x4E covers U+4E00 to
            // U+4EFF; if it fails, each character is measured alone by its extent.
            if (!::GetCharWidth32W(hMeasureDC, block << 8, (block << 8) + 255, measured.get())) {
                for (unsigned i = 0; i < 256; ++i) {
                    const wchar_t one = static_cast<wchar_t>((block << 8) + i);
                    SIZE size {};
                    ::GetTextExtentPoint32W(hMeasureDC, &one, 1, &size);
                    measured[i] = size.cx;
                }
            }
            ::SelectObject(hMeasureDC, old);
            found = face.widths.emplace(block, std::move(measured)).first;
        }
        lastBlock = block;
        widths = found->second.get();
        width += widths[c & 0xFF];
    }
    return width;
}
