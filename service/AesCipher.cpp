/*
 * AES-256 in CBC mode. The S-box is computed from the field inverse and an affine map each time it
 * is needed, so there are no tables. The key schedule runs inside each block: encryption expands
 * forward from the first 32-byte window (enckey), and decryption steps backward from the window
 * left after the seventh expansion step (deckey). Call AesKeyExpansion before either CBC function.
 * Every block overwrites context.key, so concurrent calls on one context would corrupt each other.
 */
#include "service/AesCipher.h"

#include <cstring>

namespace {

// ---- GF(2^8) arithmetic (reduction polynomial x^8 + x^4 + x^3 + x + 1) ----

uint8_t XTime(uint8_t x)
{
    // Multiplies by x. When the top bit shifts out as x^8, it is reduced by XOR with 0x1B. For
    // example, 0x80 becomes 0x00 ^ 0x1B = 0x1B.
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Shift-and-add multiplication. For example, 0x57 * 0x13: b has bits 0, 1 and 4, so the product is
// 0x57 ^ 0xAE ^ 0x07 = 0xFE.
uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b)
    {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// a^254 is the multiplicative inverse of a (and 0 stays 0).
uint8_t GfInverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t base = a;
    // Square-and-multiply over the bits of 254 (binary 11111110). The nonzero elements form a
    // group of order 255, so a^254 * a = 1.
    for (int exponent = 254; exponent; exponent >>= 1)
    {
        if (exponent & 1)
            result = GfMultiply(result, base);
        base = GfMultiply(base, base);
    }
    return a ? result : 0;
}

uint8_t RotateLeft(uint8_t x, int n)
{
    // Called with n from 1 to 6 here.
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

uint8_t SBox(uint8_t x)
{
    // The affine map is applied to the inverse. Since 0 maps to 0, SBox(0x00) = 0x63.
    const uint8_t b = GfInverse(x);
    return static_cast<uint8_t>(b ^ RotateLeft(b, 1) ^ RotateLeft(b, 2) ^ RotateLeft(b, 3) ^ RotateLeft(b, 4) ^ 0x63);
}

uint8_t InverseSBox(uint8_t y)
{
    // The inverse affine map runs first, then the field inverse. For 0x63 the rotations 0xC6 ^
    // 0x1B ^ 0xD8 cancel 0x05 to 0, and the inverse of 0 is 0.
    return GfInverse(static_cast<uint8_t>(RotateLeft(y, 1) ^ RotateLeft(y, 3) ^ RotateLeft(y, 6) ^ 0x05));
}

// ---- key schedule: one step turns the 32-byte window of words 8i..8i+7 into 8i+8..8i+15 ----

void ExpandStep(uint8_t k[32], uint8_t& rcon)
{
    // New word 0 is word 7 (bytes 28..31), rotated by one byte, substituted and XORed with rcon.
    k[0] ^= static_cast<uint8_t>(SBox(k[29]) ^ rcon);
    k[1] ^= SBox(k[30]);
    k[2] ^= SBox(k[31]);
    k[3] ^= SBox(k[28]);
    // Seven steps use rcon 0x01 up to 0x40 and leave 0x80, which is why decryption starts at 0x80.
    rcon = XTime(rcon);
    // Updated in place and upward, so each byte XORs the already-new byte one word below.
    for (int i = 4; i < 16; ++i)
        k[i] ^= k[i - 4];
    // New word 4 takes SubWord of new word 3 without rotation, as AES-256 requires.
    for (int i = 16; i < 20; ++i)
        k[i] ^= SBox(k[i - 4]);
    for (int i = 20; i < 32; ++i)
        k[i] ^= k[i - 4];
}

// Undoes ExpandStep; rcon runs downwards (0x80 before the first call).
void InverseExpandStep(uint8_t k[32], uint8_t& rcon)
{
    // Runs top-down, the reverse of ExpandStep. The word below is still the new one when each byte
    // is restored.
    for (int i = 31; i >= 20; --i)
        k[i] ^= k[i - 4];
    for (int i = 19; i >= 16; --i)
        k[i] ^= SBox(k[i - 4]);
    for (int i = 15; i >= 4; --i)
        k[i] ^= k[i - 4];
    // Halved before use, so each undone step sees the rcon its forward step used. For example,
    // 0x80 becomes 0x40 to undo step 7.
    rcon = static_cast<uint8_t>(rcon >> 1);
    // Bytes 28..31 were restored above, so the same SubWord value can be XORed out.
    k[0] ^= static_cast<uint8_t>(SBox(k[29]) ^ rcon);
    k[1] ^= SBox(k[30]);
    k[2] ^= SBox(k[31]);
    k[3] ^= SBox(k[28]);
}

// ---- round transformations on the 16-byte state (column-major, as FIPS-197) ----

void AddRoundKey(uint8_t s[16], const uint8_t* roundKey)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= roundKey[i];
}

void SubBytes(uint8_t s[16])
{
    for (int i = 0; i < 16; ++i)
        s[i] = SBox(s[i]);
}

void InverseSubBytes(uint8_t s[16])
{
    for (int i = 0; i < 16; ++i)
        s[i] = InverseSBox(s[i]);
}

// Row r rotates left by r. The byte at column c comes from column (c + r) % 4, with index 4 *
// column + row.
void ShiftRows(uint8_t s[16])
{
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * c + r] = s[4 * ((c + r) % 4) + r];
    std::memcpy(s, t, 16);
}

void InverseShiftRows(uint8_t s[16])
{
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * ((c + r) % 4) + r] = s[4 * c + r];
    std::memcpy(s, t, 16);
}

// Multiplies each column by the circulant {02,03,01,01}. The factor 3 is computed as XTime(a) ^ a.
void MixColumns(uint8_t s[16])
{
    for (int c = 0; c < 4; ++c)
    {
        uint8_t* col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<uint8_t>(XTime(a0) ^ XTime(a1) ^ a1 ^ a2 ^ a3);
        col[1] = static_cast<uint8_t>(a0 ^ XTime(a1) ^ XTime(a2) ^ a2 ^ a3);
        col[2] = static_cast<uint8_t>(a0 ^ a1 ^ XTime(a2) ^ XTime(a3) ^ a3);
        col[3] = static_cast<uint8_t>(XTime(a0) ^ a0 ^ a1 ^ a2 ^ XTime(a3));
    }
}

// The inverse circulant {0E,0B,0D,09}, multiplied in general with GfMultiply.
void InverseMixColumns(uint8_t s[16])
{
    for (int c = 0; c < 4; ++c)
    {
        uint8_t* col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<uint8_t>(GfMultiply(a0, 14) ^ GfMultiply(a1, 11) ^ GfMultiply(a2, 13) ^ GfMultiply(a3, 9));
        col[1] = static_cast<uint8_t>(GfMultiply(a0, 9) ^ GfMultiply(a1, 14) ^ GfMultiply(a2, 11) ^ GfMultiply(a3, 13));
        col[2] = static_cast<uint8_t>(GfMultiply(a0, 13) ^ GfMultiply(a1, 9) ^ GfMultiply(a2, 14) ^ GfMultiply(a3, 11));
        col[3] = static_cast<uint8_t>(GfMultiply(a0, 11) ^ GfMultiply(a1, 13) ^ GfMultiply(a2, 9) ^ GfMultiply(a3, 14));
    }
}

// Round r uses round key r: the first half of the window after r/2 steps when r is even,
// the second half after (r-1)/2 steps when r is odd.
void EncryptBlock(AesContext& context, uint8_t s[16])
{
    uint8_t rcon = 1;
    // Each block restarts from the first window, because the previous block advanced context.key
    // to the last one.
    std::memcpy(context.key, context.enckey, 32);
    AddRoundKey(s, context.key);
    for (int round = 1; round < 14; ++round)
    {
        SubBytes(s);
        ShiftRows(s);
        MixColumns(s);
        if (round & 1)
            AddRoundKey(s, context.key + 16);
        else
        {
            ExpandStep(context.key, rcon);
            AddRoundKey(s, context.key);
        }
    }
    // The final round has no MixColumns. Round key 14 is the first half after the seventh step.
    SubBytes(s);
    ShiftRows(s);
    ExpandStep(context.key, rcon);
    AddRoundKey(s, context.key);
}

void DecryptBlock(AesContext& context, uint8_t s[16])
{
    // The loop starts from round key 14, the first half of the window after seven steps.
    uint8_t rcon = 0x80;
    std::memcpy(context.key, context.deckey, 32);
    AddRoundKey(s, context.key);
    for (int round = 13; round >= 1; --round)
    {
        InverseShiftRows(s);
        InverseSubBytes(s);
        if (round & 1)
        {
            // Stepping back on odd rounds gives round key r as the second half. For example, round
            // 13 steps back to the window after six steps.
            InverseExpandStep(context.key, rcon);
            AddRoundKey(s, context.key + 16);
        }
        else
            AddRoundKey(s, context.key);
        InverseMixColumns(s);
    }
    InverseShiftRows(s);
    InverseSubBytes(s);
    // After the loop, the window has been stepped back to the cipher key itself, so this is round
    // key 0.
    AddRoundKey(s, context.key);
}

} // namespace

void AesKeyExpansion(AesContext& context, const uint8_t key32[32])
{
    std::memcpy(context.key, key32, 32);
    std::memcpy(context.enckey, key32, 32);
    std::memcpy(context.deckey, key32, 32);
    uint8_t rcon = 1;
    // Seven steps cover round keys 0..14. Doing them here means decryption starts at the last
    // window without expanding forward first.
    for (int step = 0; step < 7; ++step)
        ExpandStep(context.deckey, rcon);
}

void AesCbcEncrypt(AesContext& context, const uint8_t* input, const uint8_t iv16[16], uint8_t* output, size_t blockCount)
{
    uint8_t chain[16];
    std::memcpy(chain, iv16, 16);
    // No padding. Only whole blocks are processed, and a blockCount of 0 writes nothing. The chain
    // starts as the IV and then carries each ciphertext block.
    for (size_t b = 0; b < blockCount; ++b)
    {
        uint8_t s[16];
        for (int i = 0; i < 16; ++i)
            s[i] = static_cast<uint8_t>(input[16 * b + i] ^ chain[i]);
        EncryptBlock(context, s);
        std::memcpy(output + 16 * b, s, 16);
        std::memcpy(chain, s, 16);
    }
}

void AesCbcDecrypt(AesContext& context, const uint8_t* input, const uint8_t iv16[16], uint8_t* output, size_t blockCount)
{
    uint8_t chain[16];
    std::memcpy(chain, iv16, 16);
    for (size_t b = 0; b < blockCount; ++b)
    {
        uint8_t cipher[16];
        std::memcpy(cipher, input + 16 * b, 16);  // input and output may be the same buffer
        uint8_t s[16];
        std::memcpy(s, cipher, 16);
        DecryptBlock(context, s);
        for (int i = 0; i < 16; ++i)
            output[16 * b + i] = static_cast<uint8_t>(s[i] ^ chain[i]);
        // The next block chains on the saved ciphertext, not on the output just written over it.
        std::memcpy(chain, cipher, 16);
    }
}

void AesClear(AesContext& context)
{
    // The writes go through volatile, so they cannot be dropped as dead stores. All three key
    // windows are cleared.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&context);
    for (size_t i = 0; i < sizeof(context); ++i)
        p[i] = 0;
}
