#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiFontInfo.h"
#include "framework/skin/IDuiSkinHost.h"
#include "framework/skin/MemFileInfo.h"
#include "framework/skin/SkinZip.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CMap.h"
#include <vector>

class DuiXmlDoc;
class DuiXmlRef;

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
    CString GetSkin(CString strName);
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
    BOOL LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName);
    // The member's bytes (owned by the member cache), or null.
    BYTE* LoadZipFile(CString strFile, DWORD& dwSize);
    BOOL GetMemFile(CString strName, MemFileInfo& info);
    void SetMemFile(CString strName, const MemFileInfo& info);
    // A file of the package: on disk under the root first, then in the archive.
    BOOL LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer);
    void ClearTables();
    void CloseArchive();

private:
    BOOL OpenArchive(const void* pData, DWORD dwSize);
    BOOL OpenArchiveFile(const CString& strPath);
    BOOL OpenArchiveResource(UINT nResourceId);
    BOOL FindOnDisk(const CString& strName, CString& strPath);
    BOOL ParseArchiveMember(DuiXmlDoc& xmlDoc, const CString& strMember);
    BOOL ReadIndex(DuiXmlDoc& xmlDoc);
    void ApplyResourceEntry(const DuiXmlRef& entry);
    void ApplyFontEntry(const DuiXmlRef& entry);
    BOOL PassesStyle(const CString& strStyle) const;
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
    CString m_strCurStyle;
    int m_nIncludeDepth { 0 };
};
