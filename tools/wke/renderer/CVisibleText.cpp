#include "CVisibleText.h"

#include "WkeText.h"

#include <algorithm>
#include <climits>

std::wstring CVisibleText::Find(CGdiFontCache& fonts, CGdiFace& face, HDC hMeasureDC, const char* text,
    size_t length, int left, int right, int& x)
{
    std::wstring visible;
    long long next = x;  // where the next piece starts: a run may be wider than an int reaches
    long long start = x;
    for (size_t at = 0; at < length && next < right;) {
        size_t end = std::min(length, at + kPieceBytes);
        while (end < length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        const std::wstring piece = FromUtf8(text + at, end - at);
        const int width = fonts.TextWidth(face, hMeasureDC, piece);
        if (visible.empty() && next + width <= left)
            start = next + width;  // wholly before the clip
        else
            visible += piece;
        next += width;
        at = end;
    }
    x = static_cast<int>(std::max<long long>(INT_MIN / 2, std::min<long long>(start, INT_MAX / 2)));
    return visible;
}

// U+2E80 and above: three-byte sequences from E2 BA 80, and every four-byte one.
bool CVisibleText::NeedsCjkFace(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0xE2)
            continue;
        if (lead > 0xE2)
            return true;
        if (i + 1 < length && static_cast<unsigned char>(text[i + 1]) >= 0xBA)
            return true;
    }
    return false;
}
