#pragma once
// The order record that asks for the order bar: made by the main window's handler, handed
// to the main window with 0x4CF and from there to the modules with 0x4D1. Its layout is
// shared with the modules, so it is laid out as their standard library lays out members:
// nineteen narrow texts, then a 32-bit, a 16-bit and a 32-bit integer.
#include <cstdint>
#include <string>

struct ZeloOrderRecord
{
    enum { TextCount = 19 };
    // The text whose emptiness tells the main window to change the full layout.
    enum { LayoutTextIndex = 5 };

    std::string texts[TextCount];
    int32_t nValue1 { 0 };
    int16_t nValue2 { 0 };
    int32_t nValue3 { 0 };

    // The record of a fresh request: "I", nine empty texts, "C", "", "0", "0", "0", "R",
    // "1", "1000", "" and three zeros.
    ZeloOrderRecord()
        : texts { "I", "", "", "", "", "", "", "", "", "", "C", "", "0", "0", "0", "R", "1", "1000", "" }
    {
    }
};
