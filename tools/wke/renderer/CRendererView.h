// The page side of one web view, in its renderer process: it reads, lays out and draws the pages
// the host hands it, decodes their images, answers the pointer and the keyboard with restyles,
// scrolling and the form fields' caret, and tells the host what changed (IRendererOutbox). The
// page is read and laid out on the builder's workers; what took longer than a short wait comes
// back through the renderer's window (OnBuilt), as do the decoded images (OnDecoded).
#pragma once

#include "CFormFields.h"
#include "CGdiContainer.h"
#include "CPageLinks.h"
#include "CViewPicture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CImageDecoder;
class CPageBuild;
class CPageBuilder;
class CRendererMessage;
struct CDecodedImage;

// Where the view's messages to the host go.
class IRendererOutbox {
public:
    virtual void Send(const CRendererMessage& message) = 0;

protected:
    ~IRendererOutbox() = default;
};

class CRendererView final : private IPageHost {
public:
    // construction
    // builder, decoder, fonts: the renderer's, which outlive the view.
    CRendererView(IRendererOutbox& outbox, CPageBuilder& builder, CImageDecoder& decoder, CGdiFontCache& fonts,
        const std::wstring& programFolder);
    ~CRendererView();
    CRendererView(const CRendererView&) = delete;
    CRendererView& operator=(const CRendererView&) = delete;

    // operations: the host's commands
    // bytes: the page as the host got it, of that Content-Type (type), cut short by the host (cut).
    void ShowPage(unsigned page, const std::wstring& url, std::string bytes, const std::string& type, bool cut,
        bool failed);
    void TakeImage(unsigned page, const std::wstring& url, bool fetched, std::string bytes);
    void MarkImages(unsigned page, unsigned marker);
    // The picture goes into pixels (the section of the host's resize numbered resize, of width x
    // height) from now on.
    void Resize(int width, int height, uint32_t resize, uint32_t* pixels);
    void SetTransparent(bool transparent);
    void FireMouse(unsigned message, int x, int y);
    void FireWheel(int delta);
    void FireKeyDown(unsigned key);
    void FireKeyPress(unsigned ch);
    void SetFocus(bool focused);
    void Stop();
    void PaintTaken();

    // operations: the renderer's own work coming back
    void OnBuilt(std::unique_ptr<CPageBuild> build);
    void OnDecoded(std::unique_ptr<CDecodedImage> image);
    // After each command or return of work: what was drawn meanwhile goes to the host.
    void Flush();

private:
    // IPageHost
    void RequestImage(const std::wstring& url) override;
    void AnchorClicked(const std::wstring& /*href*/) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring& base) const override;

    bool IsPageAway() const { return !m_container; }
    void Fault();
    std::unique_ptr<CPageBuild> BuildOnWorker(std::unique_ptr<CPageBuild> build);
    void TakeNewPage(std::unique_ptr<CPageBuild> build);
    bool TakeLayout(std::unique_ptr<CPageBuild> build);
    std::unique_ptr<CPageBuild> DropPage();
    void SetImage(const std::wstring& url, CDecodedImage& image);
    void AskImages(const std::vector<std::wstring>& images);
    void LayOut();
    void LayOutPending();
    void AnswerMarks();
    void Repaint(const RECT& area);
    void Painted(const RECT& area);
    void Scroll(int delta);
    void RepaintChanged(CGdiContainer::Restyle restyle);
    void RepaintCaretField();
    void SendPainted();
    void PutLinks(CRendererMessage& painted) const;
    // Sends a message that speaks of what the picture shows once the picture has gone with it.
    void SendAfterPicture(const CRendererMessage& message);
    void Warn(const std::wstring& message);
    // Whether litehtml's table of names, shared by every page of the process, has filled enough
    // that a later page's names would find no room.
    static bool NamesNearlyFull();

    // state
    IRendererOutbox& m_outbox;
    CPageBuilder& m_builder;
    CImageDecoder& m_decoder;
    CGdiFontCache& m_fonts;
    std::wstring m_programFolder;  // with its trailing backslash
    CFormFields m_fields;
    CViewPicture m_picture;
    uint32_t* m_pSection { nullptr };  // the host's copy of the picture, while it is ours
    uint32_t m_nResize { 0 };          // the host's number of the section's resize
    bool m_bPictureOurs { true };
    RECT m_dirty {};                   // drawn since the host last took the picture
    bool m_bLinksStale { true };
    std::vector<std::unique_ptr<CRendererMessage>> m_afterPicture;

    // the page; the container outlives the document, whose fonts it made. Both are away (null)
    // while the page is laid out again on a worker: the picture stays as it was meanwhile.
    std::unique_ptr<CGdiContainer> m_container;
    litehtml::document::ptr m_document;
    unsigned m_nPage { 0 };     // the host's number of the page shown or being read
    std::wstring m_url;
    int m_nPageHeight { 0 };
    bool m_bPageFailed { false };  // an error page: its images are not asked for
    bool m_bPaintCutSaid { false };  // a paint over its budget was reported
    bool m_bImagesLeftOutSaid { false };  // images past the page's count were reported
    CPageLinks m_links;            // of the rows shown

    // loading
    unsigned m_nGeneration { 0 };  // of the page: a build of an older one is let go of
    bool m_bBuilding { false };    // a build of this generation is on a worker
    bool m_bLayOutAgain { false };  // asked while the page was away
    std::vector<std::unique_ptr<CDecodedImage>> m_arrivedImages;  // while away
    bool m_bLayOutPending { false };
    std::vector<unsigned> m_marks;  // images done, to be answered once laid out and drawn
};
