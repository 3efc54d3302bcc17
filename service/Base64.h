#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks).
#include <cstddef>
#include <string>

std::string Base64Encode(const unsigned char* bytes, size_t length);
// Never fails: decoding stops at the first "=" or at the first character outside the
// alphabet; a final incomplete group yields the bytes its characters carry.
std::string Base64Decode(const std::string& text);
