#pragma once
// The one way JSON text from outside the program's memory is read (a service answer, a
// server's reply, a file on disk): RapidJSON's own Document::Parse recurses once per level
// of nesting, so a text of a few hundred thousand "[" would overflow the reading thread's
// stack. This parser keeps its stack on the heap and refuses a text nested deeper than any
// of the program's documents are.
#include "framework/DuiKitApi.h"
#include <rapidjson/document.h>
#include <cstddef>

// Deeper nesting than this is no document of ours: refused before it costs stack or memory.
const unsigned kMaxJsonDepth = 64;

// Parses UTF-8 JSON without recursion and within kMaxJsonDepth. false for a parse error or
// a text nested too deeply; the document then holds nothing.
DUIKIT_API bool ParseBoundedJson(rapidjson::Document& document, const char* pszText, size_t nLength);
