// One message of the renderer protocol (RendererProtocol.h): its kind and its fields, written in
// order by the sender and read back in the same order by the receiver. Reading checks every field
// against what is left of the message and against the bound its caller names; a read that fails
// leaves the message unusable (every later read fails too), so a handler reads all its fields and
// checks once at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRendererMessage {
public:
    // construction
    // A message to send.
    explicit CRendererMessage(uint32_t kind) : m_nKind(kind) {}
    // A message received: its header's kind and number, and its fields.
    CRendererMessage(uint32_t kind, uint32_t seq, std::string fields)
        : m_nKind(kind), m_nSeq(seq), m_fields(std::move(fields)) {}

    // attributes
    uint32_t Kind() const { return m_nKind; }
    uint32_t Seq() const { return m_nSeq; }
    // The bytes of the fields written.
    size_t Size() const;
    // Every read so far found its field whole and within its bound.
    bool IsGood() const { return m_bGood; }
    // The fields were read to their end, and well.
    bool IsReadWhole() const { return m_bGood && m_nRead == m_fields.size(); }

    // operations: writing
    CRendererMessage& Put(uint32_t value);
    CRendererMessage& PutInt(int value) { return Put(static_cast<uint32_t>(value)); }
    CRendererMessage& PutFlag(bool value) { return Put(value ? 1u : 0u); }
    CRendererMessage& Put64(uint64_t value);
    CRendererMessage& PutText(const std::wstring& text);
    CRendererMessage& PutBytes(const std::string& bytes);
    // A large byte string is moved in whole, never copied: the fields are then written in parts.
    CRendererMessage& PutBytes(std::string&& bytes);
    // The fields written, in parts to be sent one after another; the message is left empty.
    std::vector<std::string> TakeParts();

    // operations: reading (false, and the message spoilt, when the field is not there whole)
    bool Get(uint32_t& value);
    bool GetInt(int& value);
    bool GetInt(long& value);  // a Windows LONG
    bool GetFlag(bool& value);
    bool Get64(uint64_t& value);
    // A text of at most maxChars UTF-16 units.
    bool GetText(std::wstring& text, uint32_t maxChars);
    bool GetBytes(std::string& bytes, uint32_t maxBytes);

private:
    bool Take(void* out, size_t bytes);

    // state
    uint32_t m_nKind { 0 };
    uint32_t m_nSeq { 0 };
    std::vector<std::string> m_parts;  // a message to send: the fields before the last part
    std::string m_fields;              // the last part; a received message's fields whole
    size_t m_nRead { 0 };
    bool m_bGood { true };
};
