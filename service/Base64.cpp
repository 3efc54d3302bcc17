/*
 * Base64 encoding and decoding. The encoder turns each 3-byte group into four alphabet characters
 * and pads a short final group with "=". The decoder shifts 6-bit values into an accumulator and
 * emits a byte whenever eight bits are ready.
 */
#include "service/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string Base64Encode(const unsigned char* bytes, size_t length)
{
    std::string text;
    // Four characters per started 3-byte group. For example, 4 bytes reserve 8.
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += kAlphabet[(v >> 6) & 63];
        text += kAlphabet[v & 63];
    }
    const size_t rest = length - i;
    if (rest)
    {
        // One leftover byte gives two characters and "==", and two give three characters and "=".
        // For example, "M" (0x4D) encodes to "TQ==".
        const unsigned v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    unsigned accumulator = 0;
    int bits = 0;
    for (char c : text)
    {
        const int sextet = SextetOf(c);
        if (sextet < 0)
            break;
        // Old high bits wrap away harmlessly in the unsigned accumulator, and only the low bits
        // are read. For example, "TQ" gives 1232 after 12 bits; 4 bits remain, and 1232 >> 4 =
        // 0x4D.
        accumulator = (accumulator << 6) | static_cast<unsigned>(sextet);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return bytes;
}
