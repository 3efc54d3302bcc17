#pragma once
// MFC's iteration cookie: an opaque pointer that a collection hands out and takes back.
// The pointed-to type is never defined, so a POSITION can only be compared and passed on.
struct PlatformPosition;
typedef PlatformPosition* POSITION;
