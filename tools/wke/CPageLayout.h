// A page laid out for a width: the boxes of its elements turned into a list of things to draw
// (fills, texts, images, input fields) in page coordinates, with the links and inputs they carry.
#pragma once

#include "CPageStyle.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CHtmlDocument;
class CPageFonts;
struct CHtmlNode;

struct CDrawItem {
    enum EKind { Fill, Text, Image, Input, Button } kind { Fill };
    RECT rc {};
    COLORREF colour { 0 };
    int font { -1 };
    std::wstring text;
    int image { -1 };  // index into the page's image addresses
    int link { -1 };   // index into the page's link targets
    int input { -1 };  // index into the page's inputs
};

struct CPageInput {
    std::wstring value;
    bool password { false };
    int font { -1 };
};

class CPageLayout {
public:
    // The natural size of an image of the page, {0, 0} while it is unknown.
    using ImageSize = std::function<SIZE(const std::wstring& source)>;

    // construction
    CPageLayout(const CHtmlDocument& document, CPageFonts& fonts);

    // attributes
    int Height() const { return m_nHeight; }
    COLORREF Background() const { return m_background; }
    const std::vector<CDrawItem>& Items() const { return m_items; }
    const std::vector<std::wstring>& ImageSources() const { return m_imageSources; }
    const std::wstring& LinkTarget(int link) const { return m_links[link]; }
    std::vector<CPageInput>& Inputs() { return m_inputs; }
    const CDrawItem* InputItem(int input) const;

    // operations
    void Layout(int width, const ImageSize& imageSize);
    // The topmost item with a link or an input under the page point, or null.
    const CDrawItem* HitTest(int x, int y) const;

private:
    struct CLineBuilder;
    int LayoutBlock(const CHtmlNode& node, const CComputedStyle& style, int x, int y, int width, bool emit,
        int* pUsedWidth);
    void LayoutChildren(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit);
    void AddInline(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit, int link);
    void AddReplaced(const CHtmlNode& node, const CComputedStyle& style, CLineBuilder& line, bool emit, int link);
    int LayoutTable(const CHtmlNode& node, const CComputedStyle& style, int x, int y, int width, bool emit,
        int* pUsedWidth);
    void AddBorders(const CComputedStyle& style, const RECT& box);
    int LinkIndex(const CHtmlNode& anchor, bool emit);
    int ImageIndex(const std::wstring& source);
    int FontOf(const CComputedStyle& style);

    // state
    const CHtmlDocument& m_document;
    CPageFonts& m_fonts;
    CPageStyle m_styles;
    ImageSize m_imageSize;
    int m_nHeight { 0 };
    COLORREF m_background { RGB(255, 255, 255) };
    std::vector<CDrawItem> m_items;
    std::vector<std::wstring> m_imageSources;
    std::vector<std::wstring> m_links;
    std::vector<CPageInput> m_inputs;
    std::vector<std::wstring> m_inputValues;  // kept across layouts, by input order
};
