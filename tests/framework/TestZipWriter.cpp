/*
 * Assembles a zip archive in memory from a list of members. Build writes each member's local
 * header and data in order and collects its central directory record as it goes. It then appends
 * the central directory and the end record. A member is stored or deflated when built, or is given
 * already deflated. Per-member overrides let a test write checksums, sizes, a method or attributes
 * that disagree with the data.
 */
#include "TestZipWriter.h"
#include <zlib.h>
#include <stdexcept>

namespace {

// Little-endian. Only the low 16 bits of v are written, so a length above 65535 wraps.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

// The returned reference points into m_members. It stays usable only until the next Add or
// AddPacked, which may reallocate the vector.
TestZipWriter::Member& TestZipWriter::Add(const std::string& strName, const std::string& strData, bool bDeflate)
{
    Member member;
    member.strName = strName;
    member.strData = strData;
    member.bDeflate = bDeflate;
    m_members.push_back(member);
    return m_members.back();
}

TestZipWriter::Member& TestZipWriter::AddPacked(const std::string& strName,
    const std::shared_ptr<const std::string>& pDeflated, uint32_t nCrc, uint32_t nSize)
{
    // The data is empty and bDeflate keeps its default true, so method 8 is written while the
    // packed bytes go out unchanged.
    Member& member = Add(strName, std::string());
    member.pPacked = pDeflated;
    member.nPackedCrc = nCrc;
    member.nPackedSize = nSize;
    return member;
}

std::string TestZipWriter::Deflate(const std::string& strData)
{
    z_stream stream {};
    // Negative window bits give raw deflate with no zlib header or trailer, which is the form a
    // zip member holds. Level 6, memory level 8.
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound plus slack holds the whole output, so a single Z_FINISH call completes the
    // stream. The string is then cut to total_out.
    std::string strOut(deflateBound(&stream, static_cast<uLong>(strData.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strData.data()));
    stream.avail_in = static_cast<uInt>(strData.size());
    stream.next_out = reinterpret_cast<Bytef*>(&strOut[0]);
    stream.avail_out = static_cast<uInt>(strOut.size());
    deflate(&stream, Z_FINISH);
    strOut.resize(stream.total_out);
    deflateEnd(&stream);
    return strOut;
}

std::vector<uint8_t> TestZipWriter::Build() const
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> central;
    // One fixed DOS date and time serves every member, so building the same members twice gives
    // the same bytes.
    const uint32_t nDosTime = (static_cast<uint32_t>(2024 - 1980) << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5) | 1u;
    for (const Member& m : m_members) {
        // Non-packed members are deflated again on every Build.
        const std::string strPacked = m.pPacked ? *m.pPacked : m.bDeflate ? Deflate(m.strData) : m.strData;
        // The checksum covers the uncompressed data. bBadCrc flips bits so that it no longer
        // matches.
        uint32_t nCrc = m.pPacked ? m.nPackedCrc
                                  : crc32(0, reinterpret_cast<const Bytef*>(m.strData.data()), static_cast<uInt>(m.strData.size()));
        if (m.bBadCrc)
            nCrc ^= 0x5A5A5A5A;
        // 0xFFFF means no override. Otherwise the method is 8 for deflated and 0 for stored.
        const uint16_t nMethod = m.nMethodOverride != 0xFFFF ? m.nMethodOverride : (m.bDeflate ? 8 : 0);
        const uint16_t nFlags = m.bDataDescriptor ? 8 : 0;
        const uint32_t nSize = m.pPacked ? m.nPackedSize : static_cast<uint32_t>(m.strData.size());
        const uint32_t nCentralSize = m.nCentralUncompressedOverride >= 0 ? static_cast<uint32_t>(m.nCentralUncompressedOverride) : nSize;
        // The local size falls back to the central one. Setting only nCentralUncompressedOverride
        // to 5 writes 5 in both headers. Adding a local override of 7 writes 7 locally and 5
        // centrally.
        const uint32_t nLocalSize = m.nLocalUncompressedOverride >= 0 ? static_cast<uint32_t>(m.nLocalUncompressedOverride) : nCentralSize;
        // Offset of this member's local header, which its central record points back to.
        const uint32_t nOffset = static_cast<uint32_t>(out.size());

        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, nFlags);
        Put16(out, nMethod);
        Put32(out, nDosTime);
        Put32(out, nCrc);
        Put32(out, static_cast<uint32_t>(strPacked.size()));
        Put32(out, nLocalSize);
        Put16(out, static_cast<uint32_t>(m.strName.size()));
        Put16(out, static_cast<uint32_t>(m.localExtra.size()));
        out.insert(out.end(), m.strName.begin(), m.strName.end());
        // The extra field goes only into the local header; the central record gets extra length 0.
        out.insert(out.end(), m.localExtra.begin(), m.localExtra.end());
        out.insert(out.end(), strPacked.begin(), strPacked.end());

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, nFlags);
        Put16(central, nMethod);
        Put32(central, nDosTime);
        Put32(central, nCrc);
        Put32(central, static_cast<uint32_t>(strPacked.size()));
        Put32(central, nCentralSize);
        Put16(central, static_cast<uint32_t>(m.strName.size()));
        // Extra length, comment length, start disk and internal attributes are all zero.
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, m.nExternalAttributes);
        Put32(central, nOffset);
        central.insert(central.end(), m.strName.begin(), m.strName.end());
    }
    // The central directory starts right after the last member's data.
    const uint32_t nCentralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and entries in total are the same count, since the archive is a single
    // disk.
    Put16(out, static_cast<uint32_t>(m_members.size()));
    Put16(out, static_cast<uint32_t>(m_members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, nCentralOffset);
    Put16(out, static_cast<uint32_t>(m_strComment.size()));
    out.insert(out.end(), m_strComment.begin(), m_strComment.end());
    return out;
}
