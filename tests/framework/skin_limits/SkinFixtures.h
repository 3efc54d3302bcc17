#pragma once
#include <string>
#include <vector>

// Picture files made byte by byte for the skin-limit tests: PNG chunks and whole PNGs of any
// header, their image data deflated from the raw rows given.
namespace SkinFixtures {

typedef std::vector<unsigned char> Bytes;

void PutBigEndian(Bytes& out, unsigned int n);
void PutLittleEndian(Bytes& out, unsigned int n);
// A PNG chunk of the type and data, its length and check in place.
void PutChunk(Bytes& out, const char* pszType, const Bytes& data);
Bytes Zeros(size_t nLength);
Bytes Deflated(const Bytes& raw);
// The text and its terminating zero.
Bytes Text(const char* psz);

struct PngChunk
{
    const char* pszType;
    Bytes data;
};

// A PNG of the header's fields whose image data inflates to the raw bytes, with the chunks
// before its data.
Bytes PngOf(int nWidth, int nHeight, unsigned char colourType, unsigned char bitDepth, bool bInterlaced,
    const Bytes& raw, const std::vector<PngChunk>& before = {});
// The chunks a PNG holds, by type, in order.
std::vector<std::string> ChunksOf(const Bytes& png);

} // namespace SkinFixtures
