#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The text of a file's bytes, by the byte-order mark it starts with: UTF-16 little or big
// endian, UTF-8 with a mark, and without one UTF-8 when the bytes are valid UTF-8, else the
// system's ANSI code page. Never reads past the buffer; an odd last byte of UTF-16 is dropped.
DUIKIT_API CString DecodeTextFile(const std::vector<BYTE>& buffer);
