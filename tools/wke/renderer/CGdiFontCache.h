// The GDI fonts of every page of one library, shared and capped: a page asks for fonts by its own
// sizes and weights, and without a cap a page of a few thousand sizes would use up the GDI handles
// of the whole process. Past the cap a request gets the nearest font already made. The face of a
// CSS font-family list is picked here too, once per list. Pages are read and laid out on the
// library's worker as well as on the user-interface thread: every call locks.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

struct CGdiFace {
    HFONT handle { nullptr };
    int height { 0 };
    int ascent { 0 };
    std::map<unsigned, std::unique_ptr<int[]>> widths;  // advances, 256 characters a block
};

// A font litehtml asked for: its face, and the view's own face for Chinese text when the page's
// face is another.
struct CGdiFont {
    CGdiFace main;
    std::unique_ptr<CGdiFace> cjk;
    int users { 0 };
};

class CGdiFontCache {
public:
    static const size_t kMaxFonts = 96;  // at most two GDI fonts each
    // The families of a font-family list looked at: the system is asked about each one it has
    // not been asked about, and a page may list thousands.
    static constexpr size_t kMaxFamiliesTried = 12;

    // construction
    CGdiFontCache();
    ~CGdiFontCache();
    CGdiFontCache(const CGdiFontCache&) = delete;
    CGdiFontCache& operator=(const CGdiFontCache&) = delete;

    // attributes
    size_t Count() const;
    // The families of font-family lists looked at so far.
    long long FamiliesTried() const;

    // operations
    // A font of the face (already picked), used until Release; cjkFace is made beside it when
    // face is another.
    CGdiFont* Acquire(const std::wstring& face, const wchar_t* cjkFace, int size, int weight, bool italic,
        unsigned decoration);
    void Release(CGdiFont* font);
    // Whether the system has a face of that name (asked once per name).
    bool FaceExists(const std::wstring& face);
    // The face for a CSS font-family list: the first of its first kMaxFamiliesTried families that
    // the system has, monoFace for "monospace", else viewFace (which the system's font mapping
    // turns into a face with the Chinese glyphs). Remembered per list.
    std::wstring PickFace(const std::wstring& families, const std::wstring& viewFace, const std::wstring& monoFace);
    // The advance of text in one face of a font, measured with hMeasureDC (the caller's own).
    int TextWidth(CGdiFace& face, HDC hMeasureDC, const std::wstring& text);

private:
    using CKey = std::tuple<std::wstring, int, int, bool, unsigned>;  // face, size, weight, italic, decoration
    bool FaceExistsLocked(const std::wstring& face);
    std::wstring PickFaceLocked(const std::wstring& families, const std::wstring& viewFace,
        const std::wstring& monoFace);
    void MakeFace(CGdiFace& face, const wchar_t* name, int size, int weight, bool italic, unsigned decoration);
    bool MakeRoom();
    CGdiFont* Nearest(const CKey& key);

    // state
    mutable std::mutex m_lock;
    HDC m_hMeasureDC { nullptr };  // under the lock
    std::map<CKey, std::unique_ptr<CGdiFont>> m_fonts;
    std::map<std::wstring, bool> m_faces;
    std::map<std::wstring, std::wstring> m_picked;  // by font-family list
    long long m_nFamiliesTried { 0 };
};
