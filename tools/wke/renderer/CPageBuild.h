// One page read and laid out, or one page laid out again at another width: the work that may run
// on the library's worker. While it runs, the page (its container and document) belongs to the
// build alone, and the build is the container's host: nothing of the view is touched.
#pragma once

#include "CGdiContainer.h"
#include "CPageWork.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPageBuild final : public IPageHost {
public:
    // construction
    // A new page of html for the view's generation, read against pageUrl, within budget units of work.
    CPageBuild(uintptr_t view, unsigned generation, std::string html, std::unique_ptr<CGdiContainer> container,
        const std::wstring& pageUrl, const std::wstring& programFolder, long long budget = CPageWork::kDefaultBudget);
    // The view's page laid out again.
    CPageBuild(uintptr_t view, unsigned generation, litehtml::document::ptr document,
        std::unique_ptr<CGdiContainer> container, const std::wstring& pageUrl, const std::wstring& programFolder);
    ~CPageBuild();
    CPageBuild(const CPageBuild&) = delete;
    CPageBuild& operator=(const CPageBuild&) = delete;

    // attributes
    uintptr_t View() const { return m_nView; }
    unsigned Generation() const { return m_nGeneration; }
    bool IsNewPage() const { return m_bNewPage; }
    // Whether the page was cut to its bounds.
    bool WasCut() const { return m_bCut; }
    // Whether reading or laying out failed (litehtml out of memory, the work over its budget, or
    // abandoned): the page is gone.
    bool Failed() const { return m_bFailed; }
    // Whether it was abandoned (Work().Cancel()): nobody wants it any more.
    bool WasCancelled() const { return m_work.IsCancelled(); }
    // The work it may cause; cancelled from any thread.
    CPageWork& Work() { return m_work; }
    int PageHeight() const { return m_nPageHeight; }
    // The width it was laid out at.
    int Width() const { return m_nWidth; }
    // The images the page asked for while it was read, in its order.
    const std::vector<std::wstring>& Images() const { return m_images; }
    // The page's form fields, in its order.
    const std::vector<litehtml::element::ptr>& Inputs() const { return m_inputs; }

    // operations
    // The new page's bytes are as the host got them: of this Content-Type (with its charset), and
    // cut short by the host when cut. Without it they are HTML in UTF-8.
    void SetSource(std::string type, bool cut);
    // The page this one replaces, freed by Run once this one is built: on another worker, beside
    // the build, both threads would queue on the heap's lock at every allocation (a 200 KB page's
    // read took three times as long). Freed after the build rather than before, the new page is
    // made of the heap's fresh memory, not of the old page's scattered blocks.
    void Replaces(std::unique_ptr<CPageBuild> previous) { m_previous = std::move(previous); }
    // Reads (a new page) and lays out at width x height, within the budget of its work; never
    // throws.
    void Run(int width, int height);
    // The finished page handed to the view, whose host the container becomes.
    std::unique_ptr<CGdiContainer> TakeContainer(IPageHost* host);
    litehtml::document::ptr TakeDocument();

private:
    // Makes the document of the html.
    void ReadPage();

    // IPageHost
    void RequestImage(const std::wstring& url) override;
    void AnchorClicked(const std::wstring& href) override;
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring& base) const override;

    // state
    const uintptr_t m_nView;
    const unsigned m_nGeneration;
    const bool m_bNewPage;
    std::string m_html;
    std::string m_type;       // of m_html, as the answer gave it; empty: HTML in UTF-8
    bool m_bSourceCut { false };
    std::wstring m_pageUrl;
    std::wstring m_programFolder;
    // the container outlives the document, whose fonts it made
    CPageWork m_work;  // before the container, which is charged with it while the build runs
    std::unique_ptr<CGdiContainer> m_container;
    litehtml::document::ptr m_document;
    std::vector<std::wstring> m_images;
    std::vector<litehtml::element::ptr> m_inputs;
    bool m_bCut { false };
    bool m_bFailed { false };
    int m_nPageHeight { 0 };
    int m_nWidth { 0 };
    std::unique_ptr<CPageBuild> m_previous;
};
