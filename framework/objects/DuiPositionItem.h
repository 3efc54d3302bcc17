#pragma once

// Kinds of a position item: a plain offset, an offset from the centre ("|"), a share of the
// reference extent ("%").
#define POS_KIND_ABSOLUTE 0
#define POS_KIND_CENTER 1
#define POS_KIND_PERCENT 2

// One item of a position string ("pos", "menupos"): how the number is read and the number.
struct DuiPositionItem
{
    int nKind { POS_KIND_ABSOLUTE };
    bool bFromFar { false };   // "-": measured from the right or bottom edge
    float fValue { 0.0f };
};
