#pragma once
#include <cstdint>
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
    };

    Member& Add(const std::string& strName, const std::string& strData, bool bDeflate = true);
    void SetComment(const std::string& strComment) { m_strComment = strComment; }
    std::vector<uint8_t> Build() const;

    static std::string Deflate(const std::string& strData);

private:
    std::vector<Member> m_members;
    std::string m_strComment;
};
