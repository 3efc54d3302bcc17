/*
 * Runs one page build: it reads HTML into a new litehtml document and lays it out, or it lays an
 * existing document out again at another width. The constructors make the build the container's
 * host, so image requests made while reading collect in m_images and URLs resolve against this
 * page. Run charges the container with m_work, and any exception marks the build failed and drops
 * the document. Afterwards, TakeContainer and TakeDocument hand the results to the view, and
 * TakeContainer moves the container to the new host.
 */
#include "CPageBuild.h"

#include "CPageAddress.h"
#include "CPageReader.h"
#include "CPageText.h"
#include "CPageWork.h"

#include <algorithm>

CPageBuild::CPageBuild(uintptr_t view, unsigned generation, std::string html, std::unique_ptr<CGdiContainer> container,
    const std::wstring& pageUrl, const std::wstring& programFolder, long long budget)
    : m_nView(view), m_nGeneration(generation), m_bNewPage(true), m_html(std::move(html)), m_pageUrl(pageUrl),
      m_programFolder(programFolder), m_work(budget), m_container(std::move(container))
{
    m_container->SetHost(this);
}

CPageBuild::CPageBuild(uintptr_t view, unsigned generation, litehtml::document::ptr document,
    std::unique_ptr<CGdiContainer> container, const std::wstring& pageUrl, const std::wstring& programFolder)
    : m_nView(view), m_nGeneration(generation), m_bNewPage(false), m_pageUrl(pageUrl), m_programFolder(programFolder),
      m_container(std::move(container)), m_document(std::move(document))
{
    m_container->SetHost(this);
}

CPageBuild::~CPageBuild()
{
    // The document first: it gives its fonts back through the container.
    m_inputs.clear();
    m_document.reset();
}

void CPageBuild::Run(int width, int height)
{
    m_nWidth = width;
    m_container->SetWork(&m_work);
    try {
        m_container->SetClientSize(width, height);
        // Only a new page is read and has its fields gathered; a build that lays a page out again
        // leaves m_inputs empty.
        if (m_bNewPage) {
            m_container->BeginPage();
            ReadPage();
            if (m_document && m_document->root()) {
                const litehtml::elements_list inputs = m_document->root()->select_all("input");
                m_inputs.assign(inputs.begin(), inputs.end());
            }
        }
        if (m_document) {
            // A width of zero or less is laid out at 1.
            m_document->render(std::max(width, 1));
            m_nPageHeight = m_document->height();
            m_container->IndexBoxes(m_document);
        }
    } catch (...) {
        // Out of memory, over the budget or cancelled: litehtml's frames were left half way, and
        // what they built goes with the document.
        m_bFailed = true;
        m_inputs.clear();
        m_document.reset();
    }
    // Once Run returns, the container no longer points at this build's work.
    m_container->SetWork(nullptr);
    m_previous.reset();
}

void CPageBuild::SetSource(std::string type, bool cut)
{
    m_type = std::move(type);
    m_bSourceCut = cut;
}

void CPageBuild::ReadPage()
{
    CPageText text(m_work);
    const std::string html = text.Html(std::move(m_html), m_type);
    // The text was moved into Html; the swap also gives back any capacity left in m_html.
    std::string().swap(m_html);
    CPageReader reader(*m_container, m_work);
    // The page counts as cut when the host cut its bytes or the text conversion cut it.
    m_document = reader.Read(html, CGdiContainer::MasterCss(), m_bSourceCut || text.WasCut());
    m_bCut = reader.WasCut();
    m_bFailed = !m_document;
}

std::unique_ptr<CGdiContainer> CPageBuild::TakeContainer(IPageHost* host)
{
    m_container->SetHost(host);
    return std::move(m_container);
}

litehtml::document::ptr CPageBuild::TakeDocument()
{
    return std::move(m_document);
}

void CPageBuild::RequestImage(const std::wstring& url)
{
    m_images.push_back(url);
}

void CPageBuild::AnchorClicked(const std::wstring& /*href*/)
{
    // Nothing is clicked while a page is read or laid out.
}

std::wstring CPageBuild::ResolveUrl(const std::wstring& href, const std::wstring& pageBase) const
{
    // The base used is the explicit one when it is given, then the container's BaseUrl, then the
    // page's own URL.
    const std::wstring& base = !pageBase.empty() ? pageBase : m_container->BaseUrl().empty() ? m_pageUrl : m_container->BaseUrl();
    return CPageAddress::Resolve(href, base, m_programFolder);
}
