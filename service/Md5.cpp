/*
 * Computes MD5 digests incrementally on an Md5Context. Md5Update gathers input into the 64-byte
 * buffer and passes each full block to Transform. Md5Final feeds the padding and the bit length
 * back through Md5Update, then writes the digest, and Md5HexDigest renders it as text. The
 * context's finished flag fixes the call order: once it is set, further updates and finals are
 * ignored, and until it is set the hex text is empty.
 */
#include "service/Md5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };

// The row is the round (i / 16) and the column is i % 4, so each round cycles through its four
// rotation amounts.
const int kShift[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };

uint32_t RotateLeft(uint32_t x, int n)
{
    // n comes only from kShift, which holds 4 to 23, so neither shift reaches 32 bits.
    return (x << n) | (x >> (32 - n));
}

void Transform(Md5Context& context, const uint8_t block[64])
{
    uint32_t x[16];
    // Words are read little-endian. The top byte is widened to uint32_t before the 24-bit shift,
    // so a byte of 0x80 or more does not shift into the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        x[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) | (static_cast<uint32_t>(block[4 * i + 3]) << 24);

    uint32_t a = context.a, b = context.b, c = context.c, d = context.d;
    for (int i = 0; i < 64; ++i)
    {
        const int round = i / 16;
        uint32_t f;
        int k;
        switch (round)
        {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (d & b) | (~d & c); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        // The new value goes to b while the old b, c and d move to c, d and a. After all 64 steps
        // the registers are added to the chaining values, not stored over them.
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[k], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    context.a += a;
    context.b += b;
    context.c += c;
    context.d += d;
}

} // namespace

void Md5Update(Md5Context& context, const void* bytes, size_t length)
{
    if (context.finished)
        return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    // This counts the bytes already waiting in the buffer, taken before this call's length is
    // added. For example, after 70 bytes of input, 6 are waiting.
    size_t used = static_cast<size_t>((context.bitCount / 8) % 64);
    context.bitCount += static_cast<uint64_t>(length) * 8;
    while (length)
    {
        const size_t take = std::min(length, 64 - used);
        std::memcpy(context.buffer + used, input, take);
        used += take;
        input += take;
        length -= take;
        if (used == 64)
        {
            Transform(context, context.buffer);
            used = 0;
        }
    }
}

void Md5Final(Md5Context& context)
{
    if (context.finished)
        return;
    // The count is saved first because the padding passed through Md5Update below raises bitCount.
    const uint64_t bitCount = context.bitCount;
    const size_t used = static_cast<size_t>((bitCount / 8) % 64);
    // The padding makes the data end 8 bytes short of a block boundary, leaving room for the
    // length: used 0 gives 56 bytes, used 55 gives 1, used 56 gives 64 and used 63 gives 57.
    const size_t padLength = used < 56 ? 56 - used : 120 - used;
    uint8_t padding[64] = { 0x80 };
    Md5Update(context, padding, padLength);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<uint8_t>(bitCount >> (8 * i));
    Md5Update(context, lengthBytes, 8);
    const uint32_t words[4] = { context.a, context.b, context.c, context.d };
    for (int i = 0; i < 16; ++i)
        context.digest[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    context.finished = 1;
}

std::string Md5HexDigest(const Md5Context& context)
{
    if (!context.finished)
        return std::string();
    std::string hex;
    char pair[3];
    for (uint8_t byte : context.digest)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

void Md5HexOfBuffer(const void* bytes, size_t length, CStringW* text)
{
    Md5Context context;
    Md5Update(context, bytes, length);
    Md5Final(context);
    if (text)
        *text = CStringW(Md5HexDigest(context).c_str());
}
