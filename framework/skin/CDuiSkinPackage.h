#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiFontInfo.h"
#include "framework/skin/IDuiSkinHost.h"
#include "framework/skin/MemFileInfo.h"
#include "framework/skin/CGifFrameSet.h"
#include "framework/skin/CImageFaceCache.h"
#include "framework/skin/CSkinImageCache.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/skin/SkinZip.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CMap.h"
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CImageBounds;
class DuiXmlDoc;
class DuiXmlRef;
namespace pugi { class xml_node; }

// One skin package (a folder, a ".ui" archive, or an archive held as a resource) and the
// tables read from its "resource.xml": configuration, styles, XML templates, images,
// strings and fonts, with the archive members inflated so far. Entries that carry a style
// are taken only under the current style. User-interface thread only; the tables are
// read without a lock once loaded.
class DUIKIT_API CDuiSkinPackage
{
public:
    typedef CMap<CString, LPCTSTR, CString, LPCTSTR> CStringTable;
    typedef CMap<CString, LPCTSTR, DuiFontInfo, const DuiFontInfo&> CFontTable;
    typedef CMap<CString, LPCTSTR, MemFileInfo, const MemFileInfo&> CMemFileTable;

    // construction
    explicit CDuiSkinPackage(IDuiSkinHost& host);
    ~CDuiSkinPackage();
    CDuiSkinPackage(const CDuiSkinPackage&) = delete;
    CDuiSkinPackage& operator=(const CDuiSkinPackage&) = delete;
    // The package name ("xml\resource.xml" when empty), the module whose "UI" resources a
    // "res:" name reads, and the variant whose overlay is read after the base index.
    void SetSource(HINSTANCE hResourceModule, const CString& strResourceFile, const CString& strVariant);

    // attributes (a missing name gives an empty value or null)
    CString GetConfig(CString strName);
    // With its bracketed references expanded.
    CString GetString(CString strName);
    // "skin:" in front of the name is skipped.
    CString GetSkin(const CString& strName);
    CString GetXmlFile(CString strName);
    DuiFontInfo* GetFont(CString strName);
    CString GetCurrentStyle() const { return m_strCurStyle; }
    void SetCurrentStyle(const CString& strStyle) { m_strCurStyle = strStyle; }
    CString GetResourceFile() const { return m_strResourceFile; }
    BOOL IsArchiveOpen() const { return m_hResourceZip != nullptr; }

    // operations
    // Replaces every bracketed string name in the text by its value.
    void ExpandString(CString& strText);
    // Empties the tables, opens the package and reads its index (and the variant's).
    BOOL LoadResource();
    BOOL LoadResourceXml(CString strStyle, CString strResFile);
    // A template of the table or an XML file of the package, parsed into the document.
    // FALSE (logged) when it is not found or not parsed, and when the XML files being read
    // already load one another too deep (a file that loads itself).
    BOOL LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName);
    // The member's bytes, or null. They are kept (owned by the member cache) while the
    // package's ledger admits them; past it the member is read through, and its bytes last
    // until the next member is read. A member past the package's inflate work is refused by
    // its declared size, before it is inflated.
    BYTE* LoadZipFile(CString strFile, DWORD& dwSize);
    BOOL GetMemFile(CString strName, MemFileInfo& info);
    void SetMemFile(CString strName, const MemFileInfo& info);
    // A file of the package: on disk under the root first, then in the archive, read
    // through (nothing of it is kept).
    BOOL LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer);
    // The bytes of an image file of the package as they may be decoded: within the bounds
    // of one image and what is left of the package's (CImageBounds, CSkinImageBudget), an
    // animation cut to its first frames. FALSE, with a log line, when the file is refused;
    // a cut is logged too. A refusal stands for every later read: for good when it came from
    // the file itself, else until the ledger has more room.
    BOOL LoadImageBytes(const CString& strFile, std::vector<BYTE>& buffer);
    // The frames of an animation file, split and decoded once (and charged once) for every
    // animation that shows the file; they and their charge go with the last animation that
    // holds them. FALSE, with a log line, when the file is refused or
    // holds no frame; TRUE with pFrames null when it is a still picture (no GIF, or a GIF of
    // one frame), which the caller shows as its image.
    BOOL ShareGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames);
    // A copy that a control keeps of what the package's images decode to (the bands of an
    // animation), charged against the package's bound while charge holds it. FALSE, with a
    // log line naming strWhat, when it does not fit in what is left.
    BOOL ChargeImageCopy(const CString& strWhat, unsigned long long nPixels, CSkinImageBudget::CopyCharge& charge);
    // The log line of a control that keeps only the first nKept of its nFrames copies.
    void LogImageCut(const CString& strWhat, int nKept, int nFrames);
    // The log line of a control whose copy could not be allocated: it shows without it.
    void LogImageOutOfMemory(const CString& strWhat);
    // Gives back what ChargeImageCopy charged: the copy is gone, or could not be made.
    void ReleaseImageCopy(CSkinImageBudget::CopyCharge& charge) { CSkinImageBudget::ReleaseCopy(charge); }
    const CSkinImageBudget& GetImageBudget() const { return m_imageBudget; }
    CSkinImageBudget& GetImageBudget() { return m_imageBudget; }
    // An image file of the package, found as LoadFileToBuffer finds it. Like an archive
    // member, a picture is read and decoded once and served from then on from the kept
    // picture (CSkinImageCache), until the tables are emptied. ShareImageFile hands out the
    // picture to share (draw only, never change); LoadImageFile an image the caller owns (a
    // view of the kept picture's pixels, or a decode of its own when its pixels could not be
    // kept). Null or FALSE when the file cannot be found or decoded.
    std::shared_ptr<Gdiplus::Image> ShareImageFile(const CString& strFile, BOOL bUseIcm);
    BOOL LoadImageFile(CString strFile, BOOL bUseIcm, Gdiplus::Image*& pImage);
    // How many images this package has decoded so far.
    UINT GetImageDecodeCount() const { return m_nImageDecodes; }
    size_t GetKeptImageCount() const { return m_images.GetCount(); }
    CSkinImageCache& GetImageCache() { return m_images; }
    // The kept pictures' faces as controls draw them at their sizes, emptied with the tables.
    CImageFaceCache& GetImageFaces() { return m_faces; }
    void ClearTables();
    void CloseArchive();

private:
    BOOL OpenArchive(const void* pData, DWORD dwSize);
    BOOL OpenArchiveFile(const CString& strPath);
    BOOL OpenArchiveResource(UINT nResourceId);
    BOOL FindOnDisk(const CString& strName, CString& strPath);
    BOOL ParseArchiveMember(DuiXmlDoc& xmlDoc, const CString& strMember);
    BOOL ReadXmlFile(DuiXmlDoc& xmlDoc, const CString& strFileName);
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
    // LoadImageBytes, with the file's walk.
    BOOL ReadImageBytes(const CString& strFile, std::vector<BYTE>& buffer, std::shared_ptr<const CImageBounds>& pBounds);
    void LogImageVerdict(const CString& strFile, const CImageBounds& bounds);
    // Charges the decode of the file made the way lpszHow names; FALSE, logged, past the ledger.
    BOOL ChargeImageDecode(const CString& strFile, LPCTSTR lpszHow, const CImageBounds& bounds);
    // The work's result, or the result of nothing (FALSE, null) with a refusal logged for
    // the file when an allocation fails on the way.
    template <typename Work>
    auto RefuseOnNoMemory(const CString& strFile, Work work) -> decltype(work());
    // The member's place in the archive and its size, checked; FALSE with the log line.
    BOOL FindZipMember(const CString& strFile, int& nIndex, DWORD& dwMember);
    // Charges the member's inflating by its declared size; FALSE with the log line past it.
    BOOL ChargeMemberInflate(const CString& strFile, DWORD dwMember);
    BOOL ExtractZipMember(const CString& strFile, int nIndex, BYTE* pTarget, DWORD dwMember);
    // pbPastInflate, when given, is set when the member was refused for the inflate work.
    BOOL ReadZipMember(CString strFile, std::vector<BYTE>& buffer, BOOL* pbPastInflate = nullptr);
    BOOL ReadFileToBuffer(const CString& strFile, std::vector<BYTE>& buffer, BOOL* pbPastInflate = nullptr);
    BOOL ReadIndex(DuiXmlDoc& xmlDoc);
    class DefaultFaces;
    void ApplyResourceEntry(pugi::xml_node entry, DefaultFaces& faces);
    BOOL PassesStyle(const wchar_t* pszStyle) const;
    void MakeRoomFor(UINT nEntries);
    void LogError(LPCTSTR lpszFormat, ...);

    // state
    IDuiSkinHost& m_host;
    CString m_strResourceFile;
    HINSTANCE m_hResourceModule { nullptr };
    CString m_strVariant;
    HSKINZIP m_hResourceZip { nullptr };
    std::vector<BYTE> m_archiveFile;   // a ".ui" file read whole; the archive reads it in place
    CStringTable m_mapCfgPool { 10 };
    CStringTable m_mapStylePool { 10 };
    CStringTable m_mapXmlPool { 10 };
    CStringTable m_mapSkinPool { 10 };
    CStringTable m_mapStringPool { 10 };
    CFontTable m_mapFontPool { 10 };
    CMemFileTable m_mapMemFile { 10 };
    std::vector<CSkinImageBudget::CopyCharge> m_memberCharges;   // of the kept members
    std::vector<BYTE> m_readThrough;   // the last member read past what may be kept
    // The animations split so far, by file and colour management: the frames while an
    // animation holds them, or the mark of a still picture.
    struct SharedAnimation
    {
        bool bStill { false };
        std::weak_ptr<const CGifFrameSet> pFrames;
    };
    std::unordered_map<std::wstring, SharedAnimation> m_mapAnimations;
    CSkinImageCache m_images;
    CSkinImageBudget m_imageBudget;
    CImageFaceCache m_faces;
    UINT m_nImageDecodes { 0 };
    CString m_strCurStyle;
    int m_nIncludeDepth { 0 };
    std::shared_ptr<int> m_pOpenXmlFiles { std::make_shared<int>(0) };   // shared with the documents
};
