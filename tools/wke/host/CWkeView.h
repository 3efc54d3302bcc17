// One web view: its page and the events it raises, answering the library's C interface. Where it
// goes (addresses, redirects, history), the page's form fields with their caret and its picture
// with the scrolling are kept by the three objects it owns. Lives on the user-interface thread; its
// fetches (OnFetched) and the pages read and laid out on the library's workers that took longer
// than the view waits for them (OnBuilt) come back through the library's message window.
#pragma once

#include "CFormFields.h"
#include "CGdiContainer.h"
#include "CPageLinks.h"
#include "CPageNavigator.h"
#include "CViewPicture.h"
#include "wke.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPageBuild;
class CPageBuilder;
class CWkeFetcher;
struct CFetchResult;

class CWkeView final : private IPageHost, private INavigationHost {
public:
    // construction
    // id: the view's number for its fetches, never used twice in a process.
    // fetcher, builder, fonts: the library's, which outlive the view.
    CWkeView(CWkeFetcher& fetcher, CPageBuilder& builder, CGdiFontCache& fonts, const std::wstring& programFolder,
        uintptr_t id);
    ~CWkeView();
    CWkeView(const CWkeView&) = delete;
    CWkeView& operator=(const CWkeView&) = delete;

    wkeWebView Handle() { return reinterpret_cast<wkeWebView>(this); }
    uintptr_t Id() const { return m_nId; }

    // attributes
    void SetHostWindow(HWND hWnd) { m_hHostWnd = hWnd; }
    bool IsDirty() const { return m_picture.IsDirty(); }
    void SetDirty(bool dirty) { m_picture.SetDirty(dirty); }
    // What the page does not paint is left see-through in the picture, for the host to blend.
    void SetTransparent(bool transparent);
    wkeRect CaretRect() const;

    // callbacks
    void OnTitleChanged(wkeTitleChangedCallback callback, void* param) { m_title = { callback, param }; }
    void OnURLChanged(wkeURLChangedCallback callback, void* param) { m_urlChanged = { callback, param }; }
    void OnNavigation(wkeNavigationCallback callback, void* param) { m_navigation = { callback, param }; }
    void OnPaintUpdated(wkePaintUpdatedCallback callback, void* param) { m_paintUpdated = { callback, param }; }
    void OnConsoleMessage(wkeConsoleMessageCallback callback, void* param) { m_console = { callback, param }; }
    void OnDocumentReady(wkeDocumentReadyCallback callback, void* param) { m_documentReady = { callback, param }; }
    void OnLoadingFinish(wkeLoadingFinishCallback callback, void* param) { m_loadingFinish = { callback, param }; }

    // operations
    void LoadUrl(const std::wstring& url) { m_navigator.LoadUrl(url); }
    void LoadHtml(const std::wstring& html) { m_navigator.LoadHtml(html); }
    // A path relative to the program's folder, a full path or a file:// address.
    void LoadFile(const std::wstring& path) { m_navigator.LoadFile(path); }
    bool Stop();
    bool Reload() { return m_navigator.Reload(); }
    bool CanGoBack() const { return m_navigator.CanGoBack(); }
    bool CanGoForward() const { return m_navigator.CanGoForward(); }
    bool GoBack() { return m_navigator.GoBack(); }
    bool GoForward() { return m_navigator.GoForward(); }
    void Resize(int width, int height);
    void Paint(void* bits, int pitch) { m_picture.CopyTo(bits, pitch); }
    bool FireMouse(unsigned message, int x, int y, unsigned flags);
    bool FireWheel(int delta);
    bool FireKeyDown(unsigned key);
    bool FireKeyPress(unsigned ch);
    void SetFocus(bool focused);
    // The view's handle is gone: it raises no more events and fetches nothing more.
    void Retire();
    bool IsRetired() const override { return m_bRetired; }
    // Runs a call of the view; a failure inside (litehtml out of memory) ends in the error page
    // instead of leaving through the caller's frames.
    template <typename F> void Guard(F&& body)
    {
        try {
            body();
        } catch (...) {
            Fault();
        }
    }
    // Lays out and repaints the page once for the images that arrived since the last time.
    void LayOutPending();
    // A page that could not be laid out or drawn: the error page replaces it, or nothing at all.
    void Fault();
    // A fetch of this view has finished (on the thread of the message window).
    void OnFetched(std::unique_ptr<CFetchResult> result);
    // A page of this view was read or laid out on the worker; one the view has moved on from is
    // let go of.
    void OnBuilt(std::unique_ptr<CPageBuild> build);
    // Texts that must outlive a callback.
    static wkeString String(const std::wstring& text) { return reinterpret_cast<wkeString>(const_cast<std::wstring*>(&text)); }

private:
    template <typename F> struct CSubscription {
        F callback { nullptr };
        void* param { nullptr };
    };

    // IPageHost
    void RequestImage(const std::wstring& url) override;
    void AnchorClicked(const std::wstring& href) override;
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring& base) const override;
    // INavigationHost
    bool AllowNavigation(wkeNavigationType type, const std::wstring& url) override;
    bool StopLoading() override { return Stop(); }
    void ShowPage(const std::wstring& url, std::string html, bool failed, const std::wstring& reason) override;
    void Warn(const std::wstring& message) override;

    void FetchImage(const std::wstring& url);
    void OnImageFetched(std::unique_ptr<CFetchResult> result);
    std::unique_ptr<CPageBuild> BuildOnWorker(std::unique_ptr<CPageBuild> build);
    void TakeNewPage(std::unique_ptr<CPageBuild> build);
    bool TakeLayout(std::unique_ptr<CPageBuild> build);
    std::unique_ptr<CPageBuild> DropPage();
    void SetImage(const std::wstring& url, CFetchResult& result);
    bool IsPageAway() const { return !m_container; }
    // Whether the load counted loads is still going on: the host began no other in an event,
    // did not stop it, and the view lives.
    bool IsLoadCurrent(unsigned loads) const
    {
        return !m_bRetired && m_navigator.IsLoading() && m_navigator.Loads() == loads;
    }
    void Finish(wkeLoadingResult result, const std::wstring& reason);
    void LayOut();
    void Repaint(const RECT& area);
    void RepaintQuietly(const RECT& area);
    void Painted(const RECT& area);
    void Scroll(int delta);
    void RepaintChanged(CGdiContainer::Restyle restyle);
    // The page is away being laid out again: the links it showed answer the pointer.
    bool FireMouseAway(unsigned message, int x, int y);
    void FollowClickedLink(const std::wstring& href, const std::wstring& base);
    void RepaintCaretField();

    // state
    CWkeFetcher& m_fetcher;
    CPageBuilder& m_builder;
    CGdiFontCache& m_fonts;
    const uintptr_t m_nId;
    std::wstring m_programFolder;  // with its trailing backslash
    bool m_bRetired { false };
    HWND m_hHostWnd { nullptr };
    CSubscription<wkeTitleChangedCallback> m_title;
    CSubscription<wkeURLChangedCallback> m_urlChanged;
    CSubscription<wkeNavigationCallback> m_navigation;
    CSubscription<wkePaintUpdatedCallback> m_paintUpdated;
    CSubscription<wkeConsoleMessageCallback> m_console;
    CSubscription<wkeDocumentReadyCallback> m_documentReady;
    CSubscription<wkeLoadingFinishCallback> m_loadingFinish;
    CPageNavigator m_navigator;
    CFormFields m_fields;
    CViewPicture m_picture;

    // the page; the container outlives the document, whose fonts it made. Both are away (null)
    // while the page is laid out again on a worker: the picture stays as it was meanwhile.
    std::unique_ptr<CGdiContainer> m_container;
    litehtml::document::ptr m_document;
    std::wstring m_url;         // of the page shown
    std::wstring m_pageTitle;
    int m_nPageHeight { 0 };
    std::map<std::wstring, std::wstring> m_imageFetches;  // address or path fetched -> image address
    std::wstring m_clickedLink;
    bool m_bLinkClicked { false };
    CPageLinks m_awayLinks;  // of the rows shown when the page went away

    // loading
    unsigned m_nGeneration { 0 };  // of the page: a build of an older one is let go of
    bool m_bBuilding { false };    // a build of this generation is on a worker
    bool m_bLayOutAgain { false };  // asked while the page was away
    bool m_bPageFailed { false };  // the page being read is an error page...
    std::wstring m_pageReason;     // ...for this reason
    std::vector<std::pair<std::wstring, std::unique_ptr<CFetchResult>>> m_arrivedImages;  // while away
    bool m_bLayOutPending { false };
    int m_nPendingImages { 0 };
};
