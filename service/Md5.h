#pragma once
// MD5 of RFC 1321, used for the digest of dump files that reports and uploads carry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CStringT.h"

struct Md5Context
{
    uint8_t finished { 0 };
    uint8_t buffer[64] {};
    uint64_t bitCount { 0 };
    uint32_t a { 0x67452301 };
    uint32_t b { 0xEFCDAB89 };
    uint32_t c { 0x98BADCFE };
    uint32_t d { 0x10325476 };
    uint8_t digest[16] {};
};

void Md5Update(Md5Context& context, const void* bytes, size_t length);
void Md5Final(Md5Context& context);
// 32 lower-case hex digits; empty while the context is not finished.
std::string Md5HexDigest(const Md5Context& context);
void Md5HexOfBuffer(const void* bytes, size_t length, CStringW* text);
