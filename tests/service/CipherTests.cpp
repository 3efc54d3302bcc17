/*
 * Checks the service layer's AES-256 CBC, Base64 and MD5 code against published test vectors, then
 * checks the credential cipher built on top of them. The AES vectors are run in both directions.
 * MD5 is fed both in one call and in uneven pieces. The credential tests run inside a temporary
 * program folder, so a key written to its settings file is seen by EncryptString and
 * DecryptString. They fix the stored format: padded 16-byte blocks in Base64, a deterministic
 * result per key, and zero padding for the dump list buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "service/AesCipher.h"
#include "service/Base64.h"
#include "service/CredentialCipher.h"
#include "service/Md5.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// Reads two hex digits per byte and stops at the end of the text, so a lone final digit is
// dropped.
std::vector<unsigned char> FromHex(const char* hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// Writes lowercase hex, like the vector strings, so the two can be compared directly.
std::string ToHex(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i)
    {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

struct AesVector
{
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C.3 (one block, zero IV makes CBC equal to ECB) and the AES-256 CBC
// example of NIST SP 800-38A F.2.5 (two chained blocks).
const AesVector kAesVectors[] = {
    { "FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
      "00000000000000000000000000000000", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" },
    { "SP800-38A F.2.5", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
      "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d" },
};

} // namespace

TEST(Aes256Cbc, MatchesStandardVectorsBothWays)
{
    for (const AesVector& v : kAesVectors)
    {
        const auto key = FromHex(v.key), iv = FromHex(v.iv), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        AesContext context;
        AesKeyExpansion(context, key.data());
        std::vector<unsigned char> out(plain.size());
        // The block count is the byte length divided by 16: 1 for the FIPS vector and 2 for the SP
        // 800-38A vector.
        AesCbcEncrypt(context, plain.data(), iv.data(), out.data(), plain.size() / 16);
        EXPECT_EQ(v.cipher, ToHex(out.data(), out.size())) << v.name;
        // Decryption reuses the same expanded context and the same output buffer, since both
        // directions have equal lengths.
        AesCbcDecrypt(context, cipher.data(), iv.data(), out.data(), cipher.size() / 16);
        EXPECT_EQ(v.plain, ToHex(out.data(), out.size())) << v.name;
        AesClear(context);
        const AesContext zero;
        // After AesClear, the context must match a default-constructed one byte for byte.
        EXPECT_EQ(0, std::memcmp(&context, &zero, sizeof(context))) << "context keeps key material";
    }
}

TEST(Base64, EncodesAndDecodesRfc4648Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
    for (const auto& v : vectors)
    {
        EXPECT_EQ(v.second, Base64Encode(reinterpret_cast<const unsigned char*>(v.first), std::strlen(v.first)));
        EXPECT_EQ(v.first, Base64Decode(v.second));
    }
    const unsigned char high[] = { 0xFB, 0xFF, 0xBF };
    // These three bytes give the 6-bit groups 62, 63, 62 and 63, the last two characters of the
    // alphabet.
    EXPECT_EQ("+/+/", Base64Encode(high, 3));
}

TEST(Base64, DecodingStopsAtFirstCharacterOutsideAlphabet)
{
    EXPECT_EQ("foo", Base64Decode("Zm9v*YmFy"));
    // A newline is outside the alphabet too, so decoding ends there instead of skipping it.
    EXPECT_EQ("foo", Base64Decode("Zm9v\nYmFy"));
    // Three characters carry 18 bits, enough for two whole bytes.
    EXPECT_EQ("fo", Base64Decode("Zm8"));     // incomplete final group
    EXPECT_EQ("f", Base64Decode("Zg=Zm9v"));  // stops at the first "="
}

TEST(Md5, MatchesRfc1321TestSuite)
{
    const std::pair<const char*, const char*> vectors[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" } };
    for (const auto& v : vectors)
    {
        CStringW text;
        Md5HexOfBuffer(v.first, std::strlen(v.first), &text);
        EXPECT_STREQ(CStringW(v.second).GetString(), text.GetString()) << v.first;
    }
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdateAndUnfinishedHasNoDigest)
{
    std::string data(1000, '\0');
    // Byte i is i * 7 mod 256, so the data is not uniform.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    Md5Context whole, pieces;
    Md5Update(whole, data.data(), data.size());
    // The digest stays empty until Md5Final has run.
    EXPECT_EQ("", Md5HexDigest(whole));
    Md5Final(whole);
    // Piece sizes are 1, 3, 7, 15 and so on, each twice the last plus one, with the last clipped
    // to 498. They end at 1, 4, 11, 26 and beyond, so the pieces straddle the 64-byte block edges.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 2 + 1)
        Md5Update(pieces, data.data() + at, std::min(step, data.size() - at));
    Md5Final(pieces);
    EXPECT_EQ(Md5HexDigest(whole), Md5HexDigest(pieces));
}

class CredentialCipherTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary program folder, so a key written to its settings file does
    // not reach other tests.
    TempProgramFolder folder { L"cipher" };
};

TEST_F(CredentialCipherTest, PaddingGivesTheStoredLengths)
{
    // For these ASCII texts, fewer than 16 bytes pad to one 16-byte block, which is 24 Base64
    // characters. 16 or 17 bytes give 32 bytes, which is 44 characters. A full 16 bytes still
    // grows, so padding always adds something.
    const struct { const wchar_t* text; size_t base64Length; } cases[] = {
        { L"", 24 }, { L"abc", 24 }, { L"0123456789abcde", 24 }, { L"0123456789abcdef", 44 }, { L"0123456789abcdef0", 44 } };
    for (const auto& c : cases)
    {
        const std::string stored = EncryptString(c.text);
        EXPECT_EQ(c.base64Length, stored.size()) << "for \"" << ToUtf8Bytes(c.text) << "\"";
        EXPECT_EQ(std::wstring(c.text), DecryptString(stored));
    }
}

TEST_F(CredentialCipherTest, EmptyTextIsOneBlockOfPadding)
{
    const std::string cipher = Base64Decode(EncryptString(L""));
    ASSERT_EQ(16u, cipher.size());
    // Decrypting with the same key and zero IV must give sixteen 0x10 bytes.
    const std::wstring back = DecryptString(EncryptString(L""));
    EXPECT_TRUE(back.empty());
}

TEST_F(CredentialCipherTest, ExistingStoredCredentialsStillRead)
{
    // Written by this program's built-in key; a change of key or format breaks every
    // remembered account and password.
    EXPECT_EQ(L"demo", std::wstring(DecryptStringW(L"dU3Aa+NRzNyagdXMontXjw==").GetString()));
    // Encryption is deterministic for a given key, so the same text always gives the same stored
    // string.
    EXPECT_STREQ(L"dU3Aa+NRzNyagdXMontXjw==", EncryptStringW(L"demo").GetString());
}

TEST_F(CredentialCipherTest, KeySettingReplacesBuiltInKeyOnlyWhenWellFormed)
{
    const CStringW stored = EncryptStringW(L"account-1");
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"CIPHER", L"CredentialKey", L"not a key");
    // A malformed key setting is ignored, and the output stays what the built-in key gives.
    EXPECT_STREQ(stored.GetString(), EncryptStringW(L"account-1").GetString());
    // Sixty-four hex digits in mixed case are taken as a 32-byte key: the output changes and still
    // decrypts.
    folder.WriteIni(L"SYS\\SET\\QRN.ini", L"CIPHER", L"CredentialKey",
                    L"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff");
    const CStringW other = EncryptStringW(L"account-1");
    EXPECT_STRNE(stored.GetString(), other.GetString());
    EXPECT_STREQ(L"account-1", DecryptStringW(other).GetString());
}

TEST_F(CredentialCipherTest, NonAsciiTextRoundTripsThroughAnsiCodePage)
{
    // Each text that the system's ANSI code page can hold must come back whole; a Western
    // and a Traditional Chinese code page each hold one of them.
    int nTried = 0;
    for (const wchar_t* text : { L"caf\u00e9-\u00fc", L"\u5e33\u865f\u6e2c\u8a66-\u5bc6\u78bc" })
    {
        BOOL bLossy = FALSE;
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &bLossy);
        if (bLossy)
            continue;
        ++nTried;
        EXPECT_STREQ(text, DecryptStringW(EncryptStringW(text)).GetString());
    }
    if (nTried == 0)
        GTEST_SKIP() << "the ANSI code page of this system holds none of the texts";
}

TEST_F(CredentialCipherTest, DumpListBufferPadsWithZerosAndRefusesPartialBlocks)
{
    unsigned char data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<unsigned char>(0xA0 + i);
    unsigned char* encrypted = nullptr;
    size_t length = sizeof(data);
    // 20 bytes pad up to two blocks, and the return value is the encrypted length, 32.
    ASSERT_EQ(32u, EncryptBufferAes(data, &encrypted, &length));
    std::vector<unsigned char> plain(32, 0xEE);
    size_t padded = 32;
    ASSERT_TRUE(DecryptBufferAes(encrypted, plain.data(), &padded));
    EXPECT_EQ(0, std::memcmp(plain.data(), data, 20));
    for (int i = 20; i < 32; ++i)
        EXPECT_EQ(0, plain[i]) << "pad byte " << i;
    size_t odd = 33;
    // A length that is not a multiple of 16 is refused.
    EXPECT_FALSE(DecryptBufferAes(encrypted, plain.data(), &odd));
    delete[] encrypted;

    unsigned char exact[16] = {};
    length = 16;
    // Exactly one block stays at 16 bytes, because zero padding adds nothing to a whole block,
    // unlike the credential padding.
    ASSERT_EQ(16u, EncryptBufferAes(exact, &encrypted, &length));
    delete[] encrypted;
}
