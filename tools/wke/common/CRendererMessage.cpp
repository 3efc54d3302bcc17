/*
 * Builds and reads a message's fields as one byte string of little-endian 32- and 64-bit values.
 * Text is written as a count of UTF-16 units followed by the units, and bytes as a count followed
 * by the bytes. A large block moved in through PutBytes becomes a part of its own, and Size counts
 * every part. Reading advances m_nRead through Take, and any short or out-of-range field clears
 * m_bGood so every later Get fails too.
 */
#include "CRendererMessage.h"

#include <cstring>

// Both builds are little-endian: a field is its bytes as they stand in memory.
CRendererMessage& CRendererMessage::Put(uint32_t value)
{
    m_fields.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return *this;
}

CRendererMessage& CRendererMessage::Put64(uint64_t value)
{
    m_fields.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return *this;
}

CRendererMessage& CRendererMessage::PutText(const std::wstring& text)
{
    Put(static_cast<uint32_t>(text.size()));
    for (wchar_t ch : text) {
        const uint16_t unit = static_cast<uint16_t>(ch);
        m_fields.append(reinterpret_cast<const char*>(&unit), sizeof(unit));
    }
    return *this;
}

CRendererMessage& CRendererMessage::PutBytes(const std::string& bytes)
{
    Put(static_cast<uint32_t>(bytes.size()));
    m_fields.append(bytes);
    return *this;
}

CRendererMessage& CRendererMessage::PutBytes(std::string&& bytes)
{
    // Below this a copy costs less than a write of its own.
    const size_t kMoveFromBytes = 64 * 1024;
    // From 64 KB, the fields so far become one part and the block the next, which keeps the count
    // ahead of its bytes.
    if (bytes.size() < kMoveFromBytes)
        return PutBytes(static_cast<const std::string&>(bytes));
    Put(static_cast<uint32_t>(bytes.size()));
    m_parts.push_back(std::move(m_fields));
    m_parts.push_back(std::move(bytes));
    m_fields.clear();
    return *this;
}

size_t CRendererMessage::Size() const
{
    size_t size = m_fields.size();
    for (const std::string& part : m_parts)
        size += part.size();
    return size;
}

std::vector<std::string> CRendererMessage::TakeParts()
{
    std::vector<std::string> parts;
    parts.swap(m_parts);
    // The current fields always go last, after any moved blocks, and are pushed even when empty.
    parts.push_back(std::move(m_fields));
    m_fields.clear();
    return parts;
}

bool CRendererMessage::Take(void* out, size_t bytes)
{
    // Comparing against what is left keeps m_nRead from passing the size of the fields.
    if (!m_bGood || bytes > m_fields.size() - m_nRead) {
        m_bGood = false;
        return false;
    }
    std::memcpy(out, m_fields.data() + m_nRead, bytes);
    m_nRead += bytes;
    return true;
}

bool CRendererMessage::Get(uint32_t& value)
{
    return Take(&value, sizeof(value));
}

bool CRendererMessage::GetInt(int& value)
{
    uint32_t raw = 0;
    if (!Get(raw))
        return false;
    value = static_cast<int>(raw);
    return true;
}

bool CRendererMessage::GetInt(long& value)
{
    int raw = 0;
    if (!GetInt(raw))
        return false;
    value = raw;
    return true;
}

bool CRendererMessage::GetFlag(bool& value)
{
    uint32_t raw = 0;
    if (!Get(raw) || raw > 1) {
        m_bGood = false;
        return false;
    }
    value = raw != 0;
    return true;
}

bool CRendererMessage::Get64(uint64_t& value)
{
    return Take(&value, sizeof(value));
}

bool CRendererMessage::GetText(std::wstring& text, uint32_t maxChars)
{
    uint32_t count = 0;
    if (!Get(count))
        return false;
    // The count is checked against what is left before resizing, so a count of 1,000 with 100
    // bytes left fails without allocating.
    if (count > maxChars || static_cast<size_t>(count) * 2 > m_fields.size() - m_nRead) {
        m_bGood = false;
        return false;
    }
    text.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t unit = 0;
        Take(&unit, sizeof(unit));
        text[i] = static_cast<wchar_t>(unit);
    }
    return true;
}

bool CRendererMessage::GetBytes(std::string& bytes, uint32_t maxBytes)
{
    uint32_t count = 0;
    if (!Get(count))
        return false;
    if (count > maxBytes || count > m_fields.size() - m_nRead) {
        m_bGood = false;
        return false;
    }
    bytes.assign(m_fields.data() + m_nRead, count);
    m_nRead += count;
    return true;
}
