// The messages between the library (the host, in the program's process) and a view's renderer
// process, over two anonymous pipes: commands go down one, the renderer's messages come up the
// other. Each is a frame: CFrameHeader, then `size` bytes of fields written by CRendererMessage
// (little-endian 32-bit integers, texts and byte strings with their length first). Nothing in a
// frame is trusted by its reader: a frame of an unknown kind, over its side's size bound, or with
// a field that runs past its end or past the field's bound, ends the connection.
//
// The picture travels apart from the pipe, in a section the host makes for each size of the view
// and hands to the renderer (Resize). The renderer writes into it only while it holds the
// picture: it has it at first and after each PaintTaken, and hands it over with each Painted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RendererProtocol {

// Both sides check it first (Hello): a host and a renderer of other versions do not talk.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMagic = 0x52454B57;  // "WKER"

#pragma pack(push, 4)
struct CFrameHeader {
    uint32_t magic;
    uint32_t kind;  // ToRenderer or ToHost
    // Down: the command's number, counted from 1. Up: the last command the renderer has finished
    // with, so that any message answers the commands before it.
    uint32_t seq;
    uint32_t size;  // bytes of fields after the header
};
#pragma pack(pop)
static_assert(sizeof(CFrameHeader) == 16, "the frame header has one layout on both builds");

// ---- bounds ----
// A page's text (PageLimits::kMaxPageBytes) with its address, or an image's bytes.
constexpr uint32_t kMaxToRenderer = 40u * 1024 * 1024;
// The renderer's messages are small: each kind's worst case is checked against it below.
constexpr uint32_t kMaxToHost = 4u * 1024 * 1024;
// An address in any message. A longer one is never cut (a cut address names another): an image
// or link of a longer address is left out, and a page of one is handed kUnresolvableBase.
constexpr uint32_t kMaxUrlChars = 8192;
constexpr uint32_t kMaxTitleChars = 1024;
constexpr uint32_t kMaxReasonChars = 1024;
// Distinct images one page asks for, in all its ImagesAsked (the renderer's page budget too);
// the host ends a renderer that asks more.
constexpr uint32_t kMaxImages = 1000;
// ...of which one ImagesAsked carries at most this many; a longer list goes in several.
constexpr uint32_t kMaxImagesAsked = 240;
// Links of the rows shown in one Painted, and the bytes of their hrefs' characters (2 each): the
// renderer keeps the topmost that fit both.
constexpr uint32_t kMaxLinks = 4096;
constexpr uint32_t kMaxLinkBytes = 2u * 1024 * 1024;
constexpr uint32_t kMaxImageBytes = 32u * 1024 * 1024;
// The image bytes the host hands one page in all: past them an image fails.
constexpr uint64_t kMaxPageImageBytes = 96ull * 1024 * 1024;
// The view's picture: a section of width * height * 4 bytes. A view past either bound has no
// picture at all: the host makes none and shows no page in it (ViewFits).
constexpr int kMaxViewSide = 16384;
constexpr uint64_t kMaxSectionBytes = 256ull * 1024 * 1024;
constexpr bool ViewFits(int width, int height)
{
    return width >= 0 && height >= 0 && width <= kMaxViewSide && height <= kMaxViewSide
        && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= kMaxSectionBytes;
}

// The base a page of an address past kMaxUrlChars is handed: nothing relative resolves against it
// to an address the host fetches (never against the program's folder, as an empty one would).
constexpr wchar_t kUnresolvableBase[] = L"about:invalid";

// Field sizes as CRendererMessage writes them.
constexpr uint64_t kIntBytes = 4;
constexpr uint64_t TextBytes(uint32_t maxChars) { return kIntBytes + 2ull * maxChars; }

// ---- commands (host to renderer) ----
enum class ToRenderer : uint32_t {
    // version, programFolder (text): the folder local addresses resolve against.
    Hello = 1,
    // generation, url (text), failed (0/1), page (bytes), width, height, type (bytes), cut (0/1). A
    // new page; it replaces the one shown. failed: an error page made by the host (its images are
    // not asked). The page's bytes are as they came, of the answer's Content-Type (type, with its
    // charset; empty: HTML in UTF-8), at most PageLimits::kMaxPageBytes: cut: the host cut them.
    Page = 2,
    // generation, url (text: as the page asked for it, ImagesAsked), ok (0/1), bytes: a fetched
    // image, decoded by the renderer. Images of an older generation are dropped.
    Image = 3,
    // generation, marker: every image asked so far has been sent; answered by ImagesShown(marker)
    // once they are decoded, laid out and drawn.
    ImagesDone = 4,
    // width, height, resize (its number, counted from 1 for each renderer), section (the
    // renderer's handle value, 64 bits), sectionBytes: the view's new size and the section its
    // picture goes into from now on.
    Resize = 5,
    // transparent (0/1)
    Transparent = 6,
    // message (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP), x, y in view pixels.
    Mouse = 7,
    // delta (WHEEL_DELTA units)
    Wheel = 8,
    // virtual key
    KeyDown = 9,
    // character
    KeyPress = 10,
    // focused (0/1): the window's focus came or went.
    Focus = 11,
    // no fields: the loads of the page being read stop; it is dropped when done.
    Stop = 12,
    // no fields: the host has copied the last Painted; the picture is the renderer's again.
    PaintTaken = 13,
};

// ---- messages (renderer to host) ----
enum class ToHost : uint32_t {
    // version, process id.
    Hello = 1,
    // no fields: the commands up to the header's seq are done.
    Answered = 2,
    // generation, resize (the number of the Resize whose section it was drawn into), width, height
    // (the picture's), left, top, right, bottom (the part that changed), scrollTop, pageHeight,
    // caret (x, y, w, h; all zero without a caret field), hasCaretField, hasLinks (0/1) and when 1:
    // base (text), count, count x (left, top, right, bottom, href text) in page coordinates, later
    // over earlier. The picture is in the section; it is the host's until it answers PaintTaken,
    // and a Painted sent before the renderer has that answer breaks the protocol.
    Painted = 3,
    // generation, title (text), cut (0/1), recycle (0/1): the page is read, laid out and drawn
    // (a Painted came first). recycle: the renderer has grown tables a later page would lack room
    // in; the host starts a fresh renderer for the view's next page.
    PageShown = 4,
    // generation, reason (text): the page could not be read, laid out or drawn.
    PageFailed = 5,
    // generation, count (up to kMaxImagesAsked), count x url (text, as the page names it, made
    // absolute against its base): images a reading or layout of the page asked for.
    ImagesAsked = 6,
    // generation, marker
    ImagesShown = 7,
    // message (text): a warning for the host's console event.
    Warning = 8,
};

// Each message's worst case fits its frame.
// generation to hasLinks, the base, the links' count
constexpr uint64_t kPaintedFixedBytes = 16 * kIntBytes + TextBytes(kMaxUrlChars) + kIntBytes;
constexpr uint64_t kLinkFixedBytes = 4 * kIntBytes + kIntBytes;  // a link's box and its href's length
static_assert(kPaintedFixedBytes + kMaxLinks * kLinkFixedBytes + kMaxLinkBytes <= kMaxToHost,
    "a Painted of every link it may carry fits a frame");
static_assert(2 * kIntBytes + kMaxImagesAsked * TextBytes(kMaxUrlChars) <= kMaxToHost,
    "an ImagesAsked of the longest addresses fits a frame");
static_assert(kIntBytes + TextBytes(kMaxTitleChars) + 2 * kIntBytes <= kMaxToHost, "a PageShown fits a frame");
static_assert(kIntBytes + TextBytes(kMaxReasonChars) <= kMaxToHost, "a PageFailed fits a frame");
static_assert(TextBytes(kMaxReasonChars) <= kMaxToHost, "a Warning fits a frame");
static_assert(4 * kIntBytes + TextBytes(kMaxUrlChars) + kMaxImageBytes <= kMaxToRenderer,
    "an Image of the largest bytes fits a frame");

// The reason given for a page that could not be read, laid out or drawn, on both sides: "the page
// cannot be shown".
constexpr wchar_t kPageCannotBeShown[] = L"\x7DB2\x9801\x7121\x6CD5\x986F\x793A";

// The renderer's command line: wkerender.exe <version> <commands pipe> <messages pipe> <host process>,
// handle values in decimal, inherited from the host.
constexpr int kCommandLineFields = 4;

} // namespace RendererProtocol
