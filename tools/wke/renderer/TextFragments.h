// How the container splits a page's text into the fragments litehtml makes an element of, each
// (about a kilobyte and a half with its style and box) laid out on its own: every space
// character is one, every character after which a line may break is one, and every run of other
// characters is one. The page's bounds count the fragments by the same rule.
#pragma once

inline bool IsFragmentSpace(unsigned c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Characters after which a line may break although no space follows: the Chinese, Japanese and
// Korean scripts and their punctuation and full-width forms.
inline bool BreaksAfter(unsigned c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}
