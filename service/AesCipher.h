#pragma once
// AES-256 (FIPS-197) in CBC mode over whole 16-byte blocks. Byte-oriented and table-free:
// the round keys are derived from the working key while the rounds run.
#include <cstddef>
#include <cstdint>

struct AesContext
{
    uint8_t key[32] {};     // working key, changed as the rounds proceed
    uint8_t enckey[32] {};  // first two round keys: where encryption starts
    uint8_t deckey[32] {};  // last expansion step: where decryption starts
};

void AesKeyExpansion(AesContext& context, const uint8_t key32[32]);
void AesCbcEncrypt(AesContext& context, const uint8_t* input, const uint8_t iv16[16], uint8_t* output, size_t blockCount);
void AesCbcDecrypt(AesContext& context, const uint8_t* input, const uint8_t iv16[16], uint8_t* output, size_t blockCount);
// Every user zeroes the context after use, so no key material stays on the stack.
void AesClear(AesContext& context);
