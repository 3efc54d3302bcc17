/*
 * Stores one custom view per slot as a JSON object holding the arrangement file name and the
 * panes' JSON array. ViewFile builds the path from the account's file name and the folder fixed up
 * in the constructor. Save and Load both go through CJsonFile, and Load fills the caller's View
 * only once every part has been read.
 */
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CJsonFile.h"
#include "modules/common/CAccountFileName.h"
#include "framework/runtime/BoundedJson.h"
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

CCustomViewStore::CCustomViewStore(const CStringW& strProgramFolder) : m_strFolder(strProgramFolder)
{
    // Adding the backslash once lets ViewFile append "USER\\SCR\\" directly. An empty folder stays
    // empty, so ViewFile refuses every slot.
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != L'\\')
        m_strFolder += L'\\';
}

CStringW CCustomViewStore::ViewFile(const CStringW& strUid, int nSlot) const
{
    const CStringW strFile = CAccountFileName::CustomViewFile(strUid, nSlot);
    if (strFile.IsEmpty() || m_strFolder.IsEmpty())
        return CStringW();
    return m_strFolder + L"USER\\SCR\\" + strFile;
}

bool CCustomViewStore::Save(const CStringW& strUid, int nSlot, const View& view) const
{
    const CStringW strFile = ViewFile(strUid, nSlot);
    if (strFile.IsEmpty() || view.strSplitXml.IsEmpty() || !CJsonFile::CreateUserFolders(m_strFolder))
        return false;
    rapidjson::Document doc;
    auto& allocator = doc.GetAllocator();
    rapidjson::Document panes;
    // The panes are parsed into their own document and deep-copied into doc with doc's allocator.
    // They are stored as a JSON array, not as an escaped string.
    if (!ParseBoundedJson(panes, view.strPanes.c_str(), view.strPanes.size()) || !panes.IsArray())
        return false;
    const std::string strSplitXml = CJsonFile::ToUtf8(view.strSplitXml);
    doc.SetObject();
    doc.AddMember("splitXml", rapidjson::Value(strSplitXml.c_str(), static_cast<rapidjson::SizeType>(strSplitXml.size()),
        allocator), allocator);
    doc.AddMember("panes", rapidjson::Value(panes, allocator), allocator);
    return CJsonFile::Write(strFile, doc);
}

bool CCustomViewStore::Load(const CStringW& strUid, int nSlot, View& view) const
{
    rapidjson::Document doc;
    if (!CJsonFile::Read(ViewFile(strUid, nSlot), doc) || !doc.IsObject())
        return false;
    View read;
    if (!CJsonFile::StringMember(doc, "splitXml", read.strSplitXml) || read.strSplitXml.IsEmpty())
        return false;
    // A view without panes is its arrangement alone.
    read.strPanes = "[]";
    const auto itPanes = doc.FindMember("panes");
    if (itPanes != doc.MemberEnd()) {
        if (!itPanes->value.IsArray())
            return false;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        itPanes->value.Accept(writer);
        read.strPanes.assign(buffer.GetString(), buffer.GetSize());
    }
    // The result is built in a local View, so any earlier return leaves the caller's view
    // unchanged.
    view = read;
    return true;
}
