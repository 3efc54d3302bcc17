#pragma once
// The order record that asks for the order bar: made by the main window's handler, handed
// to the main window with 0x4CF and from there to the modules with 0x4D1. Its layout is
// shared with the modules, so it is laid out as their standard library lays out members:
// nineteen narrow texts, then a 32-bit, a 16-bit and a 32-bit integer.
//
// Contract with the modules. The shell owns a record it made until a message carrying it
// is offered to a module's window procedure. From that offer on the record is the
// modules': they may keep it, change it or free it, and the shell never reads it, posts it
// again or frees it. What the shell needs of it (the layout text) it reads before the offer.
// A record of the shell's that no module can have seen is freed by the main window.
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
