// One web view: its page, history, picture and input. Lives on the user-interface thread; its
// fetches (OnFetched) and the large pages read and laid out on the library's worker (OnBuilt)
// come back through the library's message window.
#pragma once

#include "CGdiContainer.h"
#include "CNavigationPolicy.h"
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

class CWkeView final : private IPageHost {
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
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }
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
    void LoadUrl(const std::wstring& url);
    void LoadHtml(const std::wstring& html);
    // A path relative to the program's folder, a full path or a file:// address.
    void LoadFile(const std::wstring& path);
    bool Stop();
    bool Reload();
    bool CanGoBack() const { return m_nHistory > 0; }
    bool CanGoForward() const { return m_nHistory + 1 < static_cast<int>(m_history.size()); }
    bool GoBack();
    bool GoForward();
    void Resize(int width, int height);
    void Paint(void* bits, int pitch);
    bool FireMouse(unsigned message, int x, int y, unsigned flags);
    bool FireWheel(int delta);
    bool FireKeyDown(unsigned key);
    bool FireKeyPress(unsigned ch);
    void SetFocus(bool focused);
    // The view's handle is gone: it raises no more events and fetches nothing more.
    void Retire();
    bool IsRetired() const { return m_bRetired; }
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
    struct CHistoryEntry {
        std::wstring url;   // empty for HTML text
        std::wstring html;
    };
    enum class EHistory { Push, Move, Keep };
    // A form field of the page; litehtml lays out its box, the view keeps and draws its text.
    struct CPageInput {
        litehtml::element::ptr element;
        std::wstring value;
        bool password { false };
        bool editable { false };
    };

    // IPageHost
    void RequestImage(const std::wstring& url) override;
    void AnchorClicked(const std::wstring& href) override;
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring& base) const override;

    void Navigate(const std::wstring& url, wkeNavigationType type, EHistory history, int target);
    void NavigateEntry(int index, wkeNavigationType type, EHistory history);
    bool ResolveAddress(const std::wstring& input, const std::wstring& pageUrl, std::wstring& url,
        std::wstring& path) const;
    void Commit(const std::wstring& url, std::string html, bool failed, const std::wstring& reason);
    void ShowError(const std::wstring& url, const std::wstring& reason);
    void FollowRedirect(const std::wstring& location);
    void FetchImage(const std::wstring& url);
    void CollectInputs(const std::vector<litehtml::element::ptr>& elements);
    void TakeNewPage(std::unique_ptr<CPageBuild> build);
    void TakeLayout(std::unique_ptr<CPageBuild> build);
    void DropPage();
    void SetImage(const std::wstring& url, const CFetchResult& result);
    bool IsPageAway() const { return !m_container; }
    RECT InputBox(int input) const;
    void DrawInputs(const RECT& clip);
    void Finish(wkeLoadingResult result, const std::wstring& reason);
    void Refused(const std::wstring& url);
    void Warn(const std::wstring& message);
    void LayOut();
    void ResizePicture(int width, int height);
    void Repaint(const RECT& area);
    void Scroll(int delta);
    void RepaintChanged(bool changed);

    // state
    CWkeFetcher& m_fetcher;
    CPageBuilder& m_builder;
    CGdiFontCache& m_fonts;
    const uintptr_t m_nId;
    std::wstring m_programFolder;  // with its trailing backslash
    CNavigationPolicy m_policy;
    bool m_bDirty { false };
    bool m_bFocused { false };
    bool m_bRetired { false };
    HWND m_hHostWnd { nullptr };
    CSubscription<wkeTitleChangedCallback> m_title;
    CSubscription<wkeURLChangedCallback> m_urlChanged;
    CSubscription<wkeNavigationCallback> m_navigation;
    CSubscription<wkePaintUpdatedCallback> m_paintUpdated;
    CSubscription<wkeConsoleMessageCallback> m_console;
    CSubscription<wkeDocumentReadyCallback> m_documentReady;
    CSubscription<wkeLoadingFinishCallback> m_loadingFinish;

    // the page; the container outlives the document, whose fonts it made. Both are away (null)
    // while a large page is laid out again on the worker: the picture stays as it was meanwhile.
    std::unique_ptr<CGdiContainer> m_container;
    litehtml::document::ptr m_document;
    std::wstring m_url;         // of the page shown
    std::wstring m_pageTitle;
    int m_nPageHeight { 0 };
    std::vector<CPageInput> m_inputs;
    std::map<std::wstring, std::wstring> m_imageFetches;  // address or path fetched -> image address
    bool m_bLargePage { false };  // read and laid out on the worker
    std::wstring m_clickedLink;
    bool m_bLinkClicked { false };
    int m_nScroll { 0 };
    int m_nFocusInput { -1 };

    // loading
    unsigned m_nRequest { 0 };
    unsigned m_nGeneration { 0 };  // of the page: a build of an older one is let go of
    bool m_bBuilding { false };    // a build of this generation is on the worker
    bool m_bLayOutAgain { false };  // asked while the page was away
    bool m_bPageFailed { false };  // the page being read is an error page...
    std::wstring m_pageReason;     // ...for this reason
    std::vector<std::pair<std::wstring, std::unique_ptr<CFetchResult>>> m_arrivedImages;  // while away
    bool m_bLoadingPage { false };
    int m_nRedirects { 0 };
    bool m_bLayOutPending { false };
    int m_nPendingImages { 0 };
    std::wstring m_pendingUrl;
    EHistory m_pendingHistory { EHistory::Push };
    int m_nPendingTarget { -1 };
    std::vector<CHistoryEntry> m_history;
    int m_nHistory { -1 };

    // the picture
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOldBitmap { nullptr };
    uint32_t* m_pBits { nullptr };
};
