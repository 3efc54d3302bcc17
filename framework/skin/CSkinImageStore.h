#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/CGifFrameSet.h"
#include "framework/skin/CImageFaceCache.h"
#include "framework/skin/CSkinImageCache.h"
#include "framework/skin/CSkinImageBudget.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

class CImageBounds;

// The images of one skin package: each file read and walked within the bounds of one image
// and of what is left of the package's (CImageBounds, CSkinImageBudget), decoded once,
// charged once and kept (CSkinImageCache); an animation's frames split once and shared by
// every animation that shows them. A refusal stands for every later read: for good when it
// came from the file itself, else until the ledger has more room. The store reads the
// package's files and writes its log lines through the package. User-interface thread only.
class DUIKIT_API CSkinImageStore
{
public:
    // Reads a file of the package whole, its inflating charged to charge while the bytes are
    // held; *pbPastInflate, when given, is set when the file was refused for what is left of
    // the package's inflate work.
    using FileReader = std::function<BOOL(const CString& strFile, std::vector<BYTE>& buffer,
        CSkinImageBudget::InflateCharge& charge, BOOL* pbPastInflate)>;
    using ErrorLog = std::function<void(const CString& strMessage)>;

    // construction
    CSkinImageStore(CSkinImageBudget& budget, FileReader readFile, ErrorLog logError);
    CSkinImageStore(const CSkinImageStore&) = delete;
    CSkinImageStore& operator=(const CSkinImageStore&) = delete;

    // attributes
    UINT GetDecodeCount() const { return m_nDecodes; }
    size_t GetKeptCount() const { return m_images.GetCount(); }
    CSkinImageCache& GetImageCache() { return m_images; }
    CImageFaceCache& GetImageFaces() { return m_faces; }

    // operations
    // The bytes of an image file as they may be decoded, an animation cut to its first
    // frames. FALSE, with a log line, when the file is refused; a cut is logged too.
    BOOL LoadImageBytes(const CString& strFile, std::vector<BYTE>& buffer);
    // The kept picture to share (draw only, never change); null when the file cannot be
    // found, is refused or does not decode.
    std::shared_ptr<Gdiplus::Image> ShareImageFile(const CString& strFile, BOOL bUseIcm);
    // An image the caller owns: a view of the kept picture's pixels, or a decode of its own
    // when its pixels could not be kept.
    BOOL LoadImageFile(const CString& strFile, BOOL bUseIcm, Gdiplus::Image*& pImage);
    // The frames of an animation file, split, decoded and charged once; they and their charge
    // go with the last animation that holds them. FALSE, logged, when the file is refused or
    // holds no frame; TRUE with pFrames null for a still picture (no GIF, or one frame).
    BOOL ShareGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames);
    // A copy a control keeps of what the images decode to, charged while charge holds it;
    // FALSE, with a log line naming strWhat, when it does not fit in what is left.
    BOOL ChargeImageCopy(const CString& strWhat, unsigned long long nPixels, CSkinImageBudget::CopyCharge& charge);
    void LogImageCut(const CString& strWhat, int nKept, int nFrames);
    void LogImageOutOfMemory(const CString& strWhat);
    // The work's result, or the result of nothing (FALSE, null) with a refusal logged for the
    // file when an allocation fails on the way.
    template <typename Work>
    auto RefuseOnNoMemory(const CString& strFile, Work work) -> decltype(work())
    {
        try {
            return work();
        } catch (const std::bad_alloc&) {
            LogImageOutOfMemory(strFile);
            return decltype(work()) {};
        }
    }
    // Forgets the kept pictures, faces and animations; holders keep theirs.
    void Clear();
    // For tests of a refusal for the room left: the decode after nDecodes more fails as if the
    // decoder ran out of memory, once; a negative count fails none.
    void FailDecodeAfter(int nDecodes) { m_nDecodesBeforeFailure = nDecodes; }

private:
    // LoadImageBytes, with the file's walk; charge holds the read's inflating while the
    // caller holds the bytes.
    BOOL ReadImageBytes(const CString& strFile, std::vector<BYTE>& buffer, std::shared_ptr<const CImageBounds>& pBounds,
        CSkinImageBudget::InflateCharge& charge);
    void LogImageVerdict(const CString& strFile, const CImageBounds& bounds);
    // Charges the decode of the file made the way lpszHow names; FALSE, logged, past the ledger.
    BOOL ChargeImageDecode(const CString& strFile, LPCTSTR lpszHow, const CImageBounds& bounds);
    // The kept picture of the file; else null, with a decode of its own in pUnkept (null
    // too when the file cannot be found or decoded).
    std::shared_ptr<Gdiplus::Image> FindOrDecodeImage(const CString& strFile, BOOL bUseIcm,
        std::unique_ptr<Gdiplus::Image>& pUnkept);
    std::shared_ptr<Gdiplus::Image> DecodeImage(const CString& strFile, BOOL bUseIcm,
        std::unique_ptr<Gdiplus::Image>& pUnkept);
    // Decodes and keeps the bytes a walk kept (the buffer is let go), charged as the bounds say.
    std::shared_ptr<Gdiplus::Image> DecodeWalked(const CString& strFile, BOOL bUseIcm, std::vector<BYTE>& buffer,
        const CImageBounds& bounds, std::unique_ptr<Gdiplus::Image>& pUnkept);
    class DecodeCharge;
    BOOL SplitGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames);
    template <typename... Args>
    void LogError(LPCTSTR lpszFormat, const Args&... args);

    // state
    CSkinImageBudget& m_budget;
    FileReader m_readFile;
    ErrorLog m_logError;
    // The animations split so far, by file and colour management: the frames while an
    // animation holds them, or the mark of a still picture.
    struct SharedAnimation
    {
        bool bStill { false };
        std::weak_ptr<const CGifFrameSet> pFrames;
    };
    std::unordered_map<std::wstring, SharedAnimation> m_mapAnimations;
    CSkinImageCache m_images;
    CImageFaceCache m_faces;
    UINT m_nDecodes { 0 };
    int m_nDecodesBeforeFailure { -1 };
};
