/*
 * Encrypts texts and byte buffers with AES in CBC mode under keys that the [CIPHER] section of
 * "SYS\SET\QRN.ini" in the program folder may override. The string functions turn text into ANSI,
 * fill it out to whole 16-byte blocks, encrypt it under CredentialKey with a zero IV and carry the
 * result as Base64. The W forms only convert between CStringW and the ANSI Base64 text. The buffer
 * functions encrypt and decrypt raw bytes with DumpListKeyAndIv. Each call reads the settings
 * again, expands the key, and afterwards clears both the key schedule and its copy of the key.
 */
#include "service/CredentialCipher.h"

#include <cstring>
#include <vector>

#include "framework/runtime/DuiSystem.h"
#include "service/AesCipher.h"
#include "service/Base64.h"
#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"

namespace {

// Built-in defaults of the three settings. Changing one makes existing files unreadable.
const unsigned char kDefaultCredentialKey[32] = {
    0x5A, 0x31, 0xC7, 0x09, 0x8E, 0x44, 0xB2, 0x6D, 0x13, 0xF0, 0x7A, 0x25, 0x99, 0xE1, 0x3C, 0x58,
    0xA6, 0x0B, 0x72, 0xDF, 0x4E, 0x85, 0x1F, 0xC3, 0x67, 0x2A, 0xBD, 0x90, 0x06, 0xEB, 0x38, 0x74 };
const char kDefaultDumpListKey[] = "Zq8mR2vKx7PfW3nL5tYc9HbJ4sGd6AeU";
const char kDefaultDumpListIv[] = "4829173650918273";

CStringW ReadCipherSetting(const wchar_t* key)
{
    // Before the program folder is known, every setting reads as empty, so the built-in values
    // apply.
    if (g_strProgramFolder.IsEmpty())
        return CStringW();
    // Longer values are cut to 255 characters, which then fail the callers' length checks and
    // leave the built-in values in place.
    wchar_t szValue[256] = {};
    ::GetPrivateProfileStringW(L"CIPHER", key, L"", szValue, 256, g_strProgramFolder + L"\\SYS\\SET\\QRN.ini");
    return szValue;
}

// "CredentialKey": 64 hex digits; anything else keeps the built-in key.
void CredentialKey(unsigned char key[32])
{
    // The built-in key is copied first, so every early return leaves a complete key in place.
    std::memcpy(key, kDefaultCredentialKey, 32);
    const CStringW value = ReadCipherSetting(L"CredentialKey");
    if (value.IsEmpty())
        return;
    unsigned char parsed[32];
    // Each pair of hex digits becomes one byte, high digit first; for example, "1f" gives 0x1F.
    bool bValid = value.GetLength() == 64;
    for (int i = 0; bValid && i < 32; ++i)
    {
        const int high = CTextCodec::HexDigitValue(value[2 * i]);
        const int low = CTextCodec::HexDigitValue(value[2 * i + 1]);
        bValid = high >= 0 && low >= 0;
        // The byte is stored even when a pair is invalid, but parsed is copied out only when every
        // pair was valid.
        parsed[i] = static_cast<unsigned char>((high << 4) | (low & 0x0F));
    }
    if (!bValid)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CIPHER/CredentialKey is not 64 hex digits; the built-in key is used");
        return;
    }
    std::memcpy(key, parsed, 32);
}

// "DumpListKey": 32 printable characters; "DumpListIV": 16 decimal digits.
void DumpListKeyAndIv(unsigned char key[32], unsigned char iv[16])
{
    std::memcpy(key, kDefaultDumpListKey, 32);
    std::memcpy(iv, kDefaultDumpListIv, 16);
    // Values of any other length after ANSI conversion are ignored without a log entry, and their
    // characters are not checked.
    const std::string keyText = CTextCodec::ToAnsi(ReadCipherSetting(L"DumpListKey"));
    if (keyText.size() == 32)
        std::memcpy(key, keyText.data(), 32);
    const std::string ivText = CTextCodec::ToAnsi(ReadCipherSetting(L"DumpListIV"));
    if (ivText.size() == 16)
        std::memcpy(iv, ivText.data(), 16);
}

// Writing through a volatile pointer keeps the compiler from dropping these stores to buffers that
// are not read again.
void SecureZero(void* p, size_t n)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    while (n--)
        *bytes++ = 0;
}

} // namespace

std::string EncryptString(const std::wstring& text)
{
    const std::string plain = CTextCodec::ToAnsi(text.c_str(), static_cast<int>(text.size()));
    const size_t n = plain.size();
    // The size always exceeds n: 0 to 15 bytes give 16, 16 bytes give 32, and 20 bytes give 32.
    const size_t size = n >= 16 ? (n / 16 + 1) * 16 : 16;
    // Every byte past the text holds 0x10.
    std::vector<unsigned char> buffer(size, 0x10);
    std::memcpy(buffer.data(), plain.data(), n);

    unsigned char key[32];
    const unsigned char iv[16] = {};
    CredentialKey(key);
    AesContext context;
    AesKeyExpansion(context, key);
    std::vector<unsigned char> cipher(size);
    AesCbcEncrypt(context, buffer.data(), iv, cipher.data(), size / 16);
    AesClear(context);
    SecureZero(key, sizeof(key));
    SecureZero(buffer.data(), buffer.size());
    return Base64Encode(cipher.data(), cipher.size());
}

std::wstring DecryptString(const std::string& base64)
{
    // Bytes that do not fill a last block are dropped, and plain gets one byte more than the
    // blocks so that strlen below always finds a terminator.
    std::string cipher = Base64Decode(base64);
    const size_t m = cipher.size();
    const size_t blocks = m / 16;
    std::vector<unsigned char> plain(blocks * 16 + 1, 0);
    unsigned char key[32];
    const unsigned char iv[16] = {};
    CredentialKey(key);
    AesContext context;
    AesKeyExpansion(context, key);
    AesCbcDecrypt(context, reinterpret_cast<const unsigned char*>(cipher.data()), iv, plain.data(), blocks);
    AesClear(context);
    SecureZero(key, sizeof(key));
    // Only whole blocks are decrypted; bytes of a cut last block stay zero.
    for (size_t i = 0; i < blocks * 16; ++i)
    {
        // Every 0x10 byte in the decrypted blocks becomes a terminator, so the text ends at the
        // first such byte.
        if (plain[i] == 0x10)
            plain[i] = 0;
    }
    const char* text = reinterpret_cast<const char*>(plain.data());
    const CStringW wide = CTextCodec::FromAnsi(text, static_cast<int>(std::strlen(text)));
    SecureZero(plain.data(), plain.size());
    return std::wstring(wide.GetString(), static_cast<size_t>(wide.GetLength()));
}

CStringW EncryptStringW(const CStringW& text)
{
    const std::string base64 = EncryptString(std::wstring(text.GetString(), static_cast<size_t>(text.GetLength())));
    return CTextCodec::FromAnsi(base64);
}

CStringW DecryptStringW(const CStringW& base64)
{
    const std::wstring text = DecryptString(CTextCodec::ToAnsi(base64));
    return CStringW(text.c_str(), static_cast<int>(text.size()));
}

size_t EncryptBufferAes(const unsigned char* bytes, unsigned char** output, size_t* length)
{
    // A null bytes pointer is accepted only with a zero length; the encrypted size is returned,
    // and *length is not changed.
    if (output == nullptr || length == nullptr || (bytes == nullptr && *length > 0))
        return 0;
    // Zero padding up to the next multiple of 16: 20 bytes give 32, 32 give 32, and 0 give 0.
    const size_t padded = (*length + 15) / 16 * 16;
    std::vector<unsigned char> plain(padded, 0);
    if (*length > 0)
        std::memcpy(plain.data(), bytes, *length);
    unsigned char key[32], iv[16];
    DumpListKeyAndIv(key, iv);
    AesContext context;
    AesKeyExpansion(context, key);
    *output = new unsigned char[padded ? padded : 1];
    AesCbcEncrypt(context, plain.data(), iv, *output, padded / 16);
    AesClear(context);
    SecureZero(key, sizeof(key));
    return padded;
}

BOOL DecryptBufferAes(const unsigned char* bytes, unsigned char* output, size_t* length)
{
    // Only whole blocks are accepted, output must hold *length bytes, and zero padding added by
    // EncryptBufferAes stays in the output.
    if (bytes == nullptr || output == nullptr || length == nullptr || *length % 16 != 0)
        return FALSE;
    unsigned char key[32], iv[16];
    DumpListKeyAndIv(key, iv);
    AesContext context;
    AesKeyExpansion(context, key);
    AesCbcDecrypt(context, bytes, iv, output, *length / 16);
    AesClear(context);
    SecureZero(key, sizeof(key));
    return TRUE;
}
