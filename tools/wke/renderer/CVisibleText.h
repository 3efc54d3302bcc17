// The part of one run of text that can reach a clip's columns. A run is a word or a line of
// litehtml's and can be megabytes long; GDI lays out every glyph handed to it, at each paint,
// so only the characters near the clip are handed over, placed where the whole run would put
// them.
#pragma once

#include "CGdiFontCache.h"

#include <windows.h>

#include <string>

class CVisibleText {
public:
    // Runs up to this many bytes are drawn whole.
    static const size_t kWholeBytes = 4096;
    // A long run is measured in pieces of about this many bytes, cut between characters.
    static const size_t kPieceBytes = 1024;

    // text (UTF-8, length bytes) drawn from x in face, measured with hMeasureDC: the characters of
    // the pieces that reach the columns [left, right), and the x they start at.
    static std::wstring Find(CGdiFontCache& fonts, CGdiFace& face, HDC hMeasureDC, const char* text, size_t length,
        int left, int right, int& x);
    // Whether the text has characters the view's Chinese face draws (as FaceFor decides for text
    // already wide), read in UTF-8.
    static bool NeedsCjkFace(const char* text, size_t length);
};
