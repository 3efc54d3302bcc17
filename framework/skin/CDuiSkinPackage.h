#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiFontInfo.h"
#include "framework/skin/IDuiSkinHost.h"
#include "framework/skin/MemFileInfo.h"
#include "framework/skin/CSkinImageStore.h"
#include "framework/skin/SkinZip.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CMap.h"
#include <memory>
#include <string>
#include <vector>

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
    // until the next member is read through. Either is charged to the package's inflate work
    // while its bytes last; a member past what is left of it is refused by its declared size,
    // before it is inflated.
    BYTE* LoadZipFile(CString strFile, DWORD& dwSize);
    BOOL GetMemFile(CString strName, MemFileInfo& info);
    void SetMemFile(CString strName, const MemFileInfo& info);
    // A file of the package: on disk under the root first, then in the archive, read
    // through (nothing of it is kept, nor charged once it is handed over).
    BOOL LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer);
    // The package's images (CSkinImageStore), read from its files as LoadFileToBuffer finds
    // them and charged against its ledger, until the tables are emptied.
    BOOL LoadImageBytes(const CString& strFile, std::vector<BYTE>& buffer)
    {
        return m_imageStore.LoadImageBytes(strFile, buffer);
    }
    BOOL ShareGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames)
    {
        return m_imageStore.ShareGifFrames(strFile, bUseIcm, pFrames);
    }
    BOOL ChargeImageCopy(const CString& strWhat, unsigned long long nPixels, CSkinImageBudget::CopyCharge& charge)
    {
        return m_imageStore.ChargeImageCopy(strWhat, nPixels, charge);
    }
    void LogImageCut(const CString& strWhat, int nKept, int nFrames) { m_imageStore.LogImageCut(strWhat, nKept, nFrames); }
    void LogImageOutOfMemory(const CString& strWhat) { m_imageStore.LogImageOutOfMemory(strWhat); }
    // Gives back what ChargeImageCopy charged: the copy is gone, or could not be made.
    void ReleaseImageCopy(CSkinImageBudget::CopyCharge& charge) { CSkinImageBudget::ReleaseCopy(charge); }
    const CSkinImageBudget& GetImageBudget() const { return m_imageBudget; }
    CSkinImageBudget& GetImageBudget() { return m_imageBudget; }
    std::shared_ptr<Gdiplus::Image> ShareImageFile(const CString& strFile, BOOL bUseIcm)
    {
        return m_imageStore.ShareImageFile(strFile, bUseIcm);
    }
    BOOL LoadImageFile(const CString& strFile, BOOL bUseIcm, Gdiplus::Image*& pImage)
    {
        return m_imageStore.LoadImageFile(strFile, bUseIcm, pImage);
    }
    // How many images this package has decoded so far.
    UINT GetImageDecodeCount() const { return m_imageStore.GetDecodeCount(); }
    size_t GetKeptImageCount() const { return m_imageStore.GetKeptCount(); }
    CSkinImageCache& GetImageCache() { return m_imageStore.GetImageCache(); }
    CSkinImageStore& GetImageStore() { return m_imageStore; }
    // The kept pictures' faces as controls draw them at their sizes, emptied with the tables.
    CImageFaceCache& GetImageFaces() { return m_imageStore.GetImageFaces(); }
    void ClearTables();
    void CloseArchive();

private:
    BOOL OpenArchive(const void* pData, DWORD dwSize);
    BOOL OpenArchiveFile(const CString& strPath);
    BOOL OpenArchiveResource(UINT nResourceId);
    BOOL FindOnDisk(const CString& strName, CString& strPath);
    BOOL ParseArchiveMember(DuiXmlDoc& xmlDoc, const CString& strMember);
    BOOL ReadXmlFile(DuiXmlDoc& xmlDoc, const CString& strFileName);
    // The member's place in the archive and its size, checked; FALSE with the log line.
    BOOL FindZipMember(const CString& strFile, int& nIndex, DWORD& dwMember);
    // Charges the member's inflating by its declared size into charge; FALSE with the log
    // line past it.
    BOOL ChargeMemberInflate(const CString& strFile, DWORD dwMember, CSkinImageBudget::InflateCharge& charge);
    BOOL ExtractZipMember(const CString& strFile, int nIndex, BYTE* pTarget, DWORD dwMember);
    // pbPastInflate, when given, is set when the member was refused for the inflate work;
    // charge holds what the bytes read cost it, for as long as the caller holds them.
    BOOL ReadZipMember(CString strFile, std::vector<BYTE>& buffer, CSkinImageBudget::InflateCharge& charge,
        BOOL* pbPastInflate = nullptr);
    BOOL ReadFileToBuffer(const CString& strFile, std::vector<BYTE>& buffer, CSkinImageBudget::InflateCharge& charge,
        BOOL* pbPastInflate = nullptr);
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
    // What the kept members hold of the ledger: their bytes, and their inflating.
    struct MemberCharge
    {
        CSkinImageBudget::CopyCharge bytes;
        CSkinImageBudget::InflateCharge inflated;
    };
    std::vector<MemberCharge> m_memberCharges;
    std::vector<BYTE> m_readThrough;   // the last member read past what may be kept
    CSkinImageBudget::InflateCharge m_readThroughCharge;
    // Declared before the store, which charges it.
    CSkinImageBudget m_imageBudget;
    CSkinImageStore m_imageStore;
    CString m_strCurStyle;
    int m_nIncludeDepth { 0 };
    std::shared_ptr<int> m_pOpenXmlFiles { std::make_shared<int>(0) };   // shared with the documents
};
