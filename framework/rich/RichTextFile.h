#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The text of a file's bytes, by the byte-order mark it starts with: UTF-16 little or big
// endian or UTF-8; without a mark the bytes are UTF-16 little endian, the form a field's file
// is written in. Never reads past the buffer; an odd last byte of UTF-16 is dropped.
DUIKIT_API CString DecodeTextFile(const std::vector<BYTE>& buffer);
