#pragma once
// The hash function CMap uses: HashKey<ARG_KEY>(key). Integers and pointers hash by value,
// text by its characters (FNV-1a over the code units). A key type of one's own gets an
// explicit specialisation, the way MFC code provides one.
#include <type_traits>
#include "platform/Win32.h"
#include "platform/CStringT.h"

namespace PlatformHash
{
template <typename TChar>
UINT HashText(const TChar* psz, int nLength)
{
    UINT nHash = 2166136261u;
    for (int i = 0; i < nLength; ++i)
    {
        nHash ^= static_cast<UINT>(static_cast<std::make_unsigned_t<TChar>>(psz[i]));
        nHash *= 16777619u;
    }
    return nHash;
}

template <typename TChar>
UINT HashText(const TChar* psz)
{
    return psz == nullptr ? 0 : HashText(psz, static_cast<int>(std::char_traits<TChar>::length(psz)));
}
} // namespace PlatformHash

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    typedef std::decay_t<ARG_KEY> Key;
    static_assert(std::is_integral<Key>::value || std::is_enum<Key>::value || std::is_pointer<Key>::value,
                  "HashKey: specialise HashKey for this key type");
    if constexpr (std::is_pointer<Key>::value)
        return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4);   // heap blocks are aligned
    else
        return static_cast<UINT>(static_cast<ULONGLONG>(key) ^ (static_cast<ULONGLONG>(key) >> 32));
}

template <> inline UINT HashKey<LPCWSTR>(LPCWSTR key) { return PlatformHash::HashText(key); }
template <> inline UINT HashKey<LPWSTR>(LPWSTR key) { return PlatformHash::HashText<wchar_t>(key); }
template <> inline UINT HashKey<LPCSTR>(LPCSTR key) { return PlatformHash::HashText(key); }
template <> inline UINT HashKey<LPSTR>(LPSTR key) { return PlatformHash::HashText<char>(key); }
template <> inline UINT HashKey<const CStringW&>(const CStringW& key) { return PlatformHash::HashText(key.GetString(), key.GetLength()); }
template <> inline UINT HashKey<const CStringA&>(const CStringA& key) { return PlatformHash::HashText(key.GetString(), key.GetLength()); }
template <> inline UINT HashKey<CStringW>(CStringW key) { return PlatformHash::HashText(key.GetString(), key.GetLength()); }
template <> inline UINT HashKey<CStringA>(CStringA key) { return PlatformHash::HashText(key.GetString(), key.GetLength()); }
