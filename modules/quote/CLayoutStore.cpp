/*
 * Saves and loads an account's layout as one JSON object: the panel name and arrangement file as
 * strings, plus an "arrangements" object that maps each arrangement file to its panes array. Save
 * re-parses each stored pane text and copies it into the document. Load reads the two strings and
 * hands the arrangements to ReadArrangements, which turns each array back into compact text. Both
 * go through LayoutFile, which refuses account ids that are not their own file name, and Load
 * assigns the caller's layout only when every part has been read.
 */
#include "modules/quote/CLayoutStore.h"
#include "modules/common/CAccountFileName.h"
#include "framework/runtime/BoundedJson.h"
#include "modules/quote/CJsonFile.h"
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

rapidjson::Value Utf8Value(const CStringW& str, rapidjson::Document::AllocatorType& allocator)
{
    const std::string strUtf8 = CJsonFile::ToUtf8(str);
    return rapidjson::Value(strUtf8.c_str(), static_cast<rapidjson::SizeType>(strUtf8.size()), allocator);
}

// Written without indentation, so each arrangement's text is a single compact line.
std::string CompactText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The panes of every arrangement: an object of arrays. Anything else refuses the file.
bool ReadArrangements(const rapidjson::Value& root, std::map<std::wstring, std::string>& arrangements)
{
    const auto it = root.FindMember("arrangements");
    if (it == root.MemberEnd())
        return true;   // a layout saved before arrangements were kept
    if (!it->value.IsObject())
        return false;
    // One non-array member refuses the whole file rather than being skipped. If two names convert
    // to the same wide string, the later value replaces the earlier one in the map.
    for (auto member = it->value.MemberBegin(); member != it->value.MemberEnd(); ++member) {
        if (!member->value.IsArray())
            return false;
        const CStringW strName = CJsonFile::FromUtf8(member->name.GetString(), member->name.GetStringLength());
        arrangements[std::wstring(strName.GetString())] = CompactText(member->value);
    }
    return true;
}

} // namespace

// construction

CLayoutStore::CLayoutStore(const CStringW& strProgramFolder) : m_strFolder(strProgramFolder)
{
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != L'\\')
        m_strFolder += L'\\';
}

CStringW CLayoutStore::LayoutFile(const CStringW& strUid) const
{
    if (!CAccountFileName::IsOwnName(strUid) || m_strFolder.IsEmpty())
        return CStringW();
    return m_strFolder + L"USER\\SCR\\" + CAccountFileName::Part(strUid) + L"_layout.json";
}

// operations

bool CLayoutStore::Save(const CStringW& strUid, const Layout& layout) const
{
    const CStringW strFile = LayoutFile(strUid);
    if (strFile.IsEmpty() || !CJsonFile::CreateUserFolders(m_strFolder))
        return false;

    rapidjson::Document doc;
    auto& allocator = doc.GetAllocator();
    doc.SetObject();
    doc.AddMember("panel", Utf8Value(layout.strPanel, allocator), allocator);
    doc.AddMember("splitXml", Utf8Value(layout.strSplitXml, allocator), allocator);
    rapidjson::Value arrangements(rapidjson::kObjectType);
    for (const auto& entry : layout.arrangements) {
        rapidjson::Document panes;
        // A pane text that does not parse to an array is dropped rather than failing the save, so
        // one bad arrangement does not lose the others.
        if (!ParseBoundedJson(panes, entry.second.c_str(), entry.second.size()) || !panes.IsArray())
            continue;
        rapidjson::Value copy(panes, allocator);
        arrangements.AddMember(Utf8Value(entry.first.c_str(), allocator), copy, allocator);
    }
    doc.AddMember("arrangements", arrangements, allocator);
    return CJsonFile::Write(strFile, doc);
}

bool CLayoutStore::Load(const CStringW& strUid, Layout& layout) const
{
    rapidjson::Document doc;
    if (!CJsonFile::Read(LayoutFile(strUid), doc) || !doc.IsObject())
        return false;
    Layout read;
    // Both strings are required; an absent "arrangements" member is accepted by ReadArrangements.
    if (!CJsonFile::StringMember(doc, "panel", read.strPanel) || !CJsonFile::StringMember(doc, "splitXml", read.strSplitXml)
        || !ReadArrangements(doc, read.arrangements))
        return false;
    layout = read;
    return true;
}
