#pragma once
// Encryption of the remembered credentials ("JXQLogin.ini") and of the dump list. Text
// crosses as the thread's ANSI code page; the stored format is Base64 of AES-256-CBC.
// The keys are settings (file "SYS\SET\QRN.ini", section "CIPHER") whose defaults are
// the program's built-in values, so files written before still read.
#include <cstddef>
#include <string>

#include "platform/CStringT.h"

std::string EncryptString(const std::wstring& text);
std::wstring DecryptString(const std::string& base64);
CStringW EncryptStringW(const CStringW& text);
CStringW DecryptStringW(const CStringW& base64);

// Zero-pads to whole blocks; *output is allocated with new[] and freed by the caller.
size_t EncryptBufferAes(const unsigned char* bytes, unsigned char** output, size_t* length);
// Refuses a length that is not a multiple of 16; output holds *length bytes.
BOOL DecryptBufferAes(const unsigned char* bytes, unsigned char* output, size_t* length);
