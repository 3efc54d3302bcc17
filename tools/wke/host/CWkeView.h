// One web view as the library's C interface sees it: where it goes (the navigator: addresses,
// redirects, history), its fetches, the events it raises and the picture the caller copies. Its
// pages are read, laid out and drawn by a renderer process of its own (CRendererProcess), which
// the view commands without waiting on it; what the view answers at once (a link under the
// pointer, the caret, whether a wheel turn scrolls) comes from what the renderer last told it. A
// renderer that fails in any way is ended: the view shows the error page and its next page gets a
// fresh renderer. Lives on the user-interface thread.
#pragma once

#include "CPageNavigator.h"
#include "CViewPicture.h"
#include "RendererProtocol.h"
#include "wke.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CRendererMessage;
class CRendererProcess;
class CWkeFetcher;
struct CFetchResult;

class CWkeView final : private INavigationHost {
public:
    // construction
    // id: the view's number for its fetches, never used twice in a process.
    // fetcher: the library's, which outlives the view.
    CWkeView(CWkeFetcher& fetcher, const std::wstring& programFolder, uintptr_t id);
    ~CWkeView();
    CWkeView(const CWkeView&) = delete;
    CWkeView& operator=(const CWkeView&) = delete;

    wkeWebView Handle() { return reinterpret_cast<wkeWebView>(this); }
    uintptr_t Id() const { return m_nId; }
    // The key of the view's renderer, 0 without one.
    uintptr_t RendererKey() const;

    // attributes
    void SetHostWindow(HWND hWnd) { m_hHostWnd = hWnd; }
    bool IsDirty() const { return m_picture.IsDirty(); }
    void SetDirty(bool dirty) { m_picture.SetDirty(dirty); }
    // What the page does not paint is left see-through in the picture, for the host to blend.
    void SetTransparent(bool transparent);
    // Within the view as it is now: a caret told for a larger one is cut to this.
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
    // The view's renderer, let go of for the library's end, which ends every view's at once.
    std::unique_ptr<CRendererProcess> TakeRenderer() noexcept;
    // The view's handle is gone: it raises no more events, fetches nothing more, and its renderer
    // is ended.
    void Retire();
    bool IsRetired() const override { return m_bRetired; }
    // Runs a call of the view; a failure inside (out of memory) ends in the error page instead of
    // leaving through the caller's frames.
    template <typename F> void Guard(F&& body)
    {
        bool failed = false;
        try {
            body();
        } catch (...) {
            failed = true;
        }
        // Out of the handler: the error page may start a renderer, which may fail in its turn.
        if (failed)
            CallFailed();
    }
    // A fetch of this view has finished, or a reminder it asked for is due (on the thread of the
    // message window).
    void OnFetched(CFetchResult& result);
    // A message of the view's renderer, or null: its pipe has ended.
    void OnRendererMessage(std::unique_ptr<CRendererMessage> message);
    // The watchdog ended the view's renderer for fault (CRendererWatchdog::Fault).
    void OnRendererFault(int fault);
    // Texts that must outlive a callback.
    static wkeString String(const std::wstring& text) { return reinterpret_cast<wkeString>(const_cast<std::wstring*>(&text)); }

private:
    template <typename F> struct CSubscription {
        F callback { nullptr };
        void* param { nullptr };
    };
    struct CLink {
        RECT box;
        std::wstring href;
    };

    // INavigationHost
    bool AllowNavigation(wkeNavigationType type, const std::wstring& url) override;
    bool StopLoading() override { return Stop(); }
    void ShowPage(const std::wstring& url, CPageBytes html, bool failed, const std::wstring& reason) override;
    void Warn(const std::wstring& message) override;

    // the renderer
    bool HaveRenderer(bool fresh);
    // Allocates nothing: it runs in the destructor.
    void EndRenderer() noexcept;
    // False when the picture's section could not be made.
    bool SendSize();
    void RendererFailed(const std::wstring& reason, bool drawnHere = false);
    // A call of the view failed: the error page, by a fresh renderer or, failing that, drawn here;
    // a load going on ends in any case.
    void CallFailed() noexcept;
    // The error page in place of the page; drawnHere: by the view, without a renderer.
    void ShowErrorPage(const std::wstring& shown, bool drawnHere);
    void ShowPlainError(const std::wstring& reason);
    bool TakeMessage(CRendererMessage& message);
    bool TakePainted(CRendererMessage& message);
    bool TakeLinks(CRendererMessage& message, std::vector<CLink>& links, std::wstring& base);
    bool TakePageShown(CRendererMessage& message);
    bool TakePageFailed(CRendererMessage& message);
    bool TakeImagesAsked(CRendererMessage& message);
    bool TakeImagesShown(CRendererMessage& message);

    // loading
    // Every fetch of the view's dropped; throws nothing: it runs in the destructor.
    void CancelFetches() noexcept;
    void ForgetImages();
    void FetchImage(const std::wstring& url);
    void OnImageFetched(CFetchResult& result);
    void SendImage(const std::wstring& url, bool ok, std::string bytes);
    // The load's time for its images is up: the renderer draws those that came, and the load
    // finishes when it has; the others are drawn as they come.
    void ImagesTimeUp();
    // Asks the renderer to lay out and draw the images it was sent; one ask at a time, the next
    // when it answers.
    void MarkImages();
    // Whether the load counted loads is still going on: the host began no other in an event,
    // did not stop it, and the view lives.
    bool IsLoadCurrent(unsigned loads) const
    {
        return !m_bRetired && m_navigator.IsLoading() && m_navigator.Loads() == loads;
    }
    void Finish(wkeLoadingResult result, const std::wstring& reason);
    void Painted(const RECT& area);
    // The picture of a page being shown is reported after its title, as a browser raises them.
    void PaintedDeferred();
    const std::wstring* LinkAt(int x, int y) const;
    void FollowClickedLink(const std::wstring& href);

    // state
    CWkeFetcher& m_fetcher;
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
    CViewPicture m_picture;     // none (0 x 0) for a view past its bounds
    int m_nWidth { 0 };         // the view's size, as the caller set it
    int m_nHeight { 0 };
    bool m_bTransparent { false };
    bool m_bFocused { false };

    // the renderer, and what it last told of the page it shows
    std::unique_ptr<CRendererProcess> m_renderer;
    uint32_t m_nResize { 0 };      // the number of the last resize it was sent
    uint32_t m_nPaintTaken { 0 };  // the number of the last PaintTaken it was sent
    bool m_bRecycle { false };     // its tables are full: the next page gets a fresh one
    int m_nFailures { 0 };         // renderers failed since a page was last shown
    bool m_bHasPage { false };
    int m_nTop { 0 };
    int m_nPageHeight { 0 };
    wkeRect m_caret {};
    bool m_bCaretField { false };
    std::vector<CLink> m_links;    // of the rows shown, later over earlier
    std::wstring m_linkBase;
    RECT m_deferredPaint {};

    // loading
    unsigned m_nPage { 0 };        // the page last handed to the renderer
    bool m_bPageAwaited { false };  // ...not yet shown, cut or failed
    unsigned m_nPageLoads { 0 };   // the navigator's load it belongs to
    std::wstring m_url;            // of the page shown
    std::wstring m_pageTitle;
    bool m_bPageFailed { false };  // the page is an error page...
    std::wstring m_pageReason;     // ...for this reason
    std::vector<std::wstring> m_askedEarly;  // images asked before the page was shown
    std::map<std::wstring, std::wstring> m_imageFetches;  // address or path fetched -> image address
    std::set<std::wstring> m_fetchedImages;  // the page's, in one spelling (CPageAddress::OneSpelling)
    uint32_t m_nImagesAsked { 0 };           // the page's, in all its ImagesAsked
    uint64_t m_nImageBytes { 0 };            // the page's, handed to the renderer
    bool m_bPastImageBytesSaid { false };    // the fetcher stopped at the page's bytes for images
    int m_nPendingImages { 0 };
    bool m_bImagesTimed { false };  // the load's time for its images is counted (Remind)
    unsigned m_nMark { 0 };        // the last images-done mark sent...
    bool m_bMarkAwaited { false };  // ...and not yet answered
    bool m_bImagesUnmarked { false };  // images sent since
};
