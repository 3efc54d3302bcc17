#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Writes small zip archives in memory for the tests: stored and deflated members, and
// members damaged on purpose (wrong checksum, sizes, method, names).
class TestZipWriter
{
public:
    struct Member
    {
        std::string strName;
        std::string strData;
        bool bDeflate { true };
        bool bBadCrc { false };
        bool bDataDescriptor { false };
        uint16_t nMethodOverride { 0xFFFF };
        int64_t nCentralUncompressedOverride { -1 };
        int64_t nLocalUncompressedOverride { -1 };
        uint32_t nExternalAttributes { 0 };
        std::vector<uint8_t> localExtra;
        // Given deflated already, with the checksum and size of what it inflates to (then
        // strData stays empty): many large members of one content are packed once.
        std::shared_ptr<const std::string> pPacked;
        uint32_t nPackedCrc { 0 };
        uint32_t nPackedSize { 0 };
    };

    Member& Add(const std::string& strName, const std::string& strData, bool bDeflate = true);
    Member& AddPacked(const std::string& strName, const std::shared_ptr<const std::string>& pDeflated, uint32_t nCrc,
        uint32_t nSize);
    void SetComment(const std::string& strComment) { m_strComment = strComment; }
    std::vector<uint8_t> Build() const;

    static std::string Deflate(const std::string& strData);

private:
    std::vector<Member> m_members;
    std::string m_strComment;
};
