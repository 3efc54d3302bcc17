/*
 * Writes PNG bytes by hand and reads them back. A file is the signature, IHDR, any extra chunks,
 * one IDAT deflated from the raw rows, and IEND. Each chunk carries a big-endian length and a zlib
 * CRC-32. ChunksOf lists a file's chunk types by hopping from one length field to the next.
 */
#include "SkinFixtures.h"
#include <zlib.h>
#include <cstddef>
#include <cstring>

namespace SkinFixtures {

void PutBigEndian(Bytes& out, unsigned int n)
{
    for (int nShift = 24; nShift >= 0; nShift -= 8)
        out.push_back(static_cast<unsigned char>(n >> nShift));
}

void PutLittleEndian(Bytes& out, unsigned int n)
{
    for (int nShift = 0; nShift <= 24; nShift += 8)
        out.push_back(static_cast<unsigned char>(n >> nShift));
}

void PutChunk(Bytes& out, const char* pszType, const Bytes& data)
{
    PutBigEndian(out, static_cast<unsigned int>(data.size()));
    // The CRC covers the four type bytes and the data but not the length, so both are gathered in
    // one buffer for crc32.
    Bytes typed(pszType, pszType + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, static_cast<unsigned int>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes Zeros(size_t nLength)
{
    return Bytes(nLength, 0);
}

Bytes Deflated(const Bytes& raw)
{
    uLongf nLength = compressBound(static_cast<uLong>(raw.size()));
    // compressBound sizes the buffer for the worst case; compress2 writes the real length back
    // into nLength, and the resize trims to it.
    Bytes out(nLength);
    compress2(out.data(), &nLength, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    out.resize(nLength);
    return out;
}

Bytes Text(const char* psz)
{
    return Bytes(psz, psz + std::strlen(psz) + 1);
}

Bytes PngOf(int nWidth, int nHeight, unsigned char colourType, unsigned char bitDepth, bool bInterlaced,
    const Bytes& raw, const std::vector<PngChunk>& before)
{
    Bytes out { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    Bytes header;
    PutBigEndian(header, static_cast<unsigned int>(nWidth));
    PutBigEndian(header, static_cast<unsigned int>(nHeight));
    // IHDR's closing fields: bit depth, colour type, compression and filter methods of 0, then the
    // interlace flag.
    header.insert(header.end(), { bitDepth, colourType, 0, 0, static_cast<unsigned char>(bInterlaced ? 1 : 0) });
    PutChunk(out, "IHDR", header);
    for (const PngChunk& chunk : before)
        PutChunk(out, chunk.pszType, chunk.data);
    PutChunk(out, "IDAT", Deflated(raw));
    PutChunk(out, "IEND", Bytes());
    return out;
}

std::vector<std::string> ChunksOf(const Bytes& png)
{
    std::vector<std::string> types;
    // Starts past the 8-byte signature and stops once fewer than 8 bytes remain for a length and a
    // type. Each step skips 4 + 4 + data + 4, so an empty IEND advances 12.
    for (size_t nAt = 8; nAt + 8 <= png.size();) {
        // The first byte is widened before its shift of 24 so that a byte of 128 or more cannot
        // overflow int.
        const size_t nData = (static_cast<size_t>(png[nAt]) << 24) | (png[nAt + 1] << 16) | (png[nAt + 2] << 8)
            | png[nAt + 3];
        types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(nAt + 4),
            png.begin() + static_cast<std::ptrdiff_t>(nAt + 8));
        nAt += 12 + nData;
    }
    return types;
}

} // namespace SkinFixtures
