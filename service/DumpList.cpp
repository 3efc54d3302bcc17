/*
 * Keeps the dump list as one process-wide JSON document and moves it to and from the encrypted
 * file "dmp.list". A read takes the file's bytes, decrypts them with the AES helpers, parses the
 * text with a size bound and swaps the result into the document. LastRead records how that read
 * ended, and SaveDumpList checks it before it writes. A save serializes the document, adds a
 * trailing NUL, encrypts it and replaces the file through a temporary file. Callers hold a
 * CDumpListLock (the in-process recursive mutex, then a named mutex derived from the dump folder's
 * path) across the whole read, edit and save sequence.
 */
#include "service/DumpList.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/CredentialCipher.h"
#include "service/Md5.h"
#include "service/QRN.h"
#include "service/ServiceJson.h"

namespace {

// A list is a few hundred bytes per dump and the folder keeps at most a few dozen dumps.
const DWORD kMaxDumpListBytes = 4u * 1024 * 1024;
// Longer than one dump upload may take (its transfer ends after 30 s without progress).
const DWORD kFolderMutexWaitMs = 5 * 60 * 1000;

// Recursive, so a thread that already holds a CDumpListLock can construct another one without
// deadlocking.
std::recursive_mutex& DumpListMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// A function-local static, built on first use; every accessor below edits this one document, so
// callers must hold the lock.
rapidjson::Document& Document()
{
    static rapidjson::Document document(rapidjson::kObjectType);
    return document;
}

// Checks only ASCII digits; the callers test the length first, so the loop never runs past the
// string's end.
bool IsDigits(const char* text, int count)
{
    for (int i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The outcome of the last read: what SaveDumpList may replace. Nothing before a first read.
DumpListRead& LastRead()
{
    // Starts as Unreadable so that SaveDumpList refuses to write until a read in this process has
    // run.
    static DumpListRead read = DumpListRead::Unreadable;
    return read;
}

// The list file's bytes: Read, None when there is no file, Damaged for a size no list has,
// Unreadable when the file cannot be opened or read.
DumpListRead ReadFileBytes(const CStringW& path, std::string& bytes)
{
    // FILE_SHARE_READ without write sharing: if another handle has the file open for writing, the
    // open fails with a sharing violation, which is reported as Unreadable rather than None.
    const HANDLE hFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const DWORD nError = ::GetLastError();
        return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND ? DumpListRead::None
                                                                                 : DumpListRead::Unreadable;
    }
    LARGE_INTEGER size {};
    DumpListRead read = DumpListRead::Unreadable;
    if (::GetFileSizeEx(hFile, &size))
    {
        read = DumpListRead::Damaged;
        // AES-CBC output is whole 16-byte blocks, so any other size, zero, or more than 4 MiB is
        // Damaged without being read: 4,194,304 bytes passes and 4,194,305 bytes does not.
        if (size.QuadPart > 0 && size.QuadPart <= kMaxDumpListBytes && size.QuadPart % 16 == 0)
        {
            bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
            DWORD nRead = 0;
            // A short read counts as Unreadable, not Damaged, because the file may only be
            // changing under the reader.
            const bool bRead =
                ::ReadFile(hFile, &bytes[0], static_cast<DWORD>(bytes.size()), &nRead, nullptr) && nRead == bytes.size();
            read = bRead ? DumpListRead::Read : DumpListRead::Unreadable;
        }
    }
    ::CloseHandle(hFile);
    return read;
}

DumpListRead ParseDumpList(const std::string& cipher)
{
    // One byte larger than the cipher text, and that last byte is never written, so strlen below
    // always stops inside the buffer even when the plain text has no NUL; a 32-byte cipher text
    // gets a 33-byte buffer.
    std::string plain(cipher.size() + 1, '\0');
    size_t length = cipher.size();
    if (!DecryptBufferAes(reinterpret_cast<const unsigned char*>(cipher.data()),
                          reinterpret_cast<unsigned char*>(&plain[0]), &length))
        return DumpListRead::Damaged;
    rapidjson::Document parsed;
    // Up to the first NUL; the file is outside input like any other, so bounded.
    if (!ParseBoundedJson(parsed, plain.c_str(), std::strlen(plain.c_str())) || !parsed.IsObject())
        return DumpListRead::Damaged;
    // The document is replaced only on success, so a damaged file leaves it as the empty object
    // that ReadDumpList set.
    Document().Swap(parsed);
    return DumpListRead::Read;
}

// Writes a temporary file beside the target and moves it over the target, so that a
// crash or a second process never finds a half-written list.
bool ReplaceFileBytes(const CStringW& path, const unsigned char* bytes, size_t length)
{
    CStringW temp;
    // The process id keeps two processes from sharing one temporary name, for example
    // "dmp.list.1234.tmp".
    temp.Format(L"%s.%lu.tmp", path.GetString(), ::GetCurrentProcessId());
    const HANDLE hFile = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    bool bOk = ::WriteFile(hFile, bytes, static_cast<DWORD>(length), &nWritten, nullptr) && nWritten == length;
    // The flush runs even when the write failed, and its result is combined with the write's, so
    // the data is on disk before the move makes it visible.
    bOk = ::FlushFileBuffers(hFile) && bOk;
    ::CloseHandle(hFile);
    if (bOk)
        bOk = ::MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!bOk)
        ::DeleteFileW(temp);
    return bOk;
}

// Only ever clears bAll, never sets it, so several calls can share one flag that stays true only
// if every key was a string; the explicit length keeps the whole JSON string.
CStringA StringMember(const rapidjson::Value& value, const char* key, bool& bAll)
{
    const auto it = value.FindMember(key);
    if (it == value.MemberEnd() || !it->value.IsString())
    {
        bAll = false;
        return CStringA();
    }
    return CStringA(it->value.GetString(), static_cast<int>(it->value.GetStringLength()));
}

// The crash filter is installed before the program folder is known: until then the
// program file's own folder, so that a dump never lands relative to the current folder.
CStringW ProgramFolder()
{
    // Once the global program folder is set it takes precedence over the module path.
    if (!g_strProgramFolder.IsEmpty())
        return g_strProgramFolder;
    wchar_t szPath[MAX_PATH] = {};
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // On truncation (nLength equal to MAX_PATH) the path is empty; ReverseFind returns -1 when
    // there is no backslash, and std::max turns that into Left(0), so "C:\App\x.exe" gives
    // "C:\App".
    CStringW path(szPath, nLength < MAX_PATH ? static_cast<int>(nLength) : 0);
    return path.Left(std::max(path.ReverseFind(L'\\'), 0));
}

} // namespace

CDumpListLock::CDumpListLock()
{
    // The in-process lock is taken first and released last in the destructor, so threads of this
    // process queue here before they reach the named mutex.
    DumpListMutex().lock();
    m_hFolderMutex = ::CreateMutexW(nullptr, FALSE, GetDumpListMutexName());
    // If the mutex cannot be created, only the in-process lock is held.
    if (m_hFolderMutex == nullptr)
        return;
    // An abandoned mutex (a peer ended while holding it) is owned all the same: the list
    // file is replaced whole, so the peer left no half-written list.
    const DWORD nWait = ::WaitForSingleObject(m_hFolderMutex, kFolderMutexWaitMs);
    // After WAIT_TIMEOUT or WAIT_FAILED m_bOwned stays false and the lock goes on unowned; the
    // destructor then does not release the mutex.
    m_bOwned = nWait == WAIT_OBJECT_0 || nWait == WAIT_ABANDONED;
}

CDumpListLock::~CDumpListLock()
{
    // The mutex is released only if it was acquired, but the handle is closed whenever one was
    // created.
    if (m_bOwned)
        ::ReleaseMutex(m_hFolderMutex);
    if (m_hFolderMutex != nullptr)
        ::CloseHandle(m_hFolderMutex);
    DumpListMutex().unlock();
}

CStringW GetDumpListMutexName()
{
    CStringW folder = ProgramFolder() + L"\\SYS\\DMP";
    // Windows paths are case-insensitive, so upper-casing gives every spelling of one folder the
    // same MD5 and the same mutex.
    folder.MakeUpper();
    const std::string bytes = CTextCodec::ToUtf8(folder);
    CStringW md5;
    Md5HexOfBuffer(bytes.data(), bytes.size(), &md5);
    // The "Local\" prefix places the mutex in the session namespace.
    return L"Local\\ZeloDumpList-" + md5;
}

bool IsDumpFileName(const CStringA& name)
{
    // 8 digits, "_", 6 digits, ".dmp": 19 characters.
    if (name.GetLength() != 19)
        return false;
    const char* p = name.GetString();
    // The comparison on p + 15 also requires ".dmp" to end the name, since the length is fixed at
    // 19.
    return IsDigits(p, 8) && p[8] == '_' && IsDigits(p + 9, 6) && strcmp(p + 15, ".dmp") == 0;
}

bool IsDumpFileName(const CStringW& name)
{
    // Rejecting non-ASCII characters first makes the UTF-8 form exactly as long as the wide form,
    // so the 19-character test means the same for both overloads.
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] > 0x7F)
            return false;
    return IsDumpFileName(CStringA(CTextCodec::ToUtf8(name).c_str()));
}

CStringW GetDumpFolder()
{
    const CStringW program = ProgramFolder();
    const CStringW folder = program + L"\\SYS\\DMP";
    ::CreateDirectoryW(program + L"\\SYS", nullptr);
    ::CreateDirectoryW(folder, nullptr);
    return folder;
}

CStringW GetDumpListPath()
{
    return ProgramFolder() + L"\\SYS\\DMP\\dmp.list";
}

DumpListRead ReadDumpList()
{
    // Emptied first so that every outcome other than Read leaves the empty list in memory.
    Document().SetObject();
    std::string cipher;
    DumpListRead read = ReadFileBytes(GetDumpListPath(), cipher);
    if (read == DumpListRead::Read)
        read = ParseDumpList(cipher);
    LastRead() = read;
    return read;
}

BOOL LoadDumpList()
{
    const DumpListRead read = ReadDumpList();
    // Damaged and Unreadable both give FALSE, but only Unreadable later blocks SaveDumpList.
    return read == DumpListRead::Read || read == DumpListRead::None ? TRUE : FALSE;
}

BOOL SaveDumpList()
{
    // Only Unreadable is refused: a list read as Damaged or None may be overwritten by the
    // document.
    if (LastRead() == DumpListRead::Unreadable)
        return FALSE;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    Document().Accept(writer);
    std::string plain(buffer.GetString(), buffer.GetSize());
    // This NUL is encrypted with the text, and ParseDumpList uses it to find where the JSON ends.
    plain.push_back('\0');
    unsigned char* cipher = nullptr;
    size_t length = plain.size();
    const size_t padded = EncryptBufferAes(reinterpret_cast<const unsigned char*>(plain.data()), &cipher, &length);
    // A null output means encryption allocated nothing.
    if (cipher == nullptr)
        return FALSE;
    // Called to create the folder before the temporary file is written into it.
    GetDumpFolder();
    const bool bOk = padded > 0 && ReplaceFileBytes(GetDumpListPath(), cipher, padded);
    // The buffer is allocated with new[] by EncryptBufferAes, so it is freed with delete[].
    delete[] cipher;
    return bOk ? TRUE : FALSE;
}

void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date)
{
    CStringW account;
    {
        // The info lock is held only while the account is copied, not for the list work that
        // follows.
        QRN::CInfoLock lock;
        account = QRN::g_qrnInfo.account;
    }
    AddDumpListEntry(record, fileName, date, account);
}

void AddDumpListEntry(const DumpRecord& record, const CStringA& fileName, const CStringA& date,
                      const CStringW& account)
{
    rapidjson::Document& document = Document();
    if (!document.IsObject())
        document.SetObject();
    auto& allocator = document.GetAllocator();
    // Copies each string into the document's allocator, so the values outlive the CStringA
    // arguments.
    auto text = [&allocator](const CStringA& value) {
        return rapidjson::Value(value.GetString(), static_cast<rapidjson::SizeType>(value.GetLength()), allocator);
    };
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("state", false, allocator);
    entry.AddMember("date", text(date), allocator);
    entry.AddMember("code", text(record.md5), allocator);
    entry.AddMember("loginid", text(CStringA(CTextCodec::ToAnsi(account).c_str())), allocator);
    entry.AddMember("os", text(record.info.strOs), allocator);
    entry.AddMember("mac", text(record.mac), allocator);
    entry.AddMember("zelo", text(record.info.strAppVersion), allocator);
    entry.AddMember("quote", text(record.info.strQuoteVersion), allocator);
    entry.AddMember("harbex", text(record.info.strTradeVersion), allocator);
    // rapidjson's AddMember does not check for duplicates; without this removal a second member of
    // the same name would be added and FindMember would still return the old one.
    RemoveDumpListEntry(fileName);
    document.AddMember(text(fileName), entry, allocator);
}

void MarkDumpStray(const CStringA& fileName)
{
    rapidjson::Document& document = Document();
    const auto it = document.FindMember(fileName.GetString());
    if (it == document.MemberEnd() || !it->value.IsObject())
        return;
    // Overwrites an existing "stray" value or adds the key, so it stays single.
    if (it->value.HasMember("stray"))
        it->value["stray"].SetBool(true);
    else
        it->value.AddMember("stray", true, document.GetAllocator());
}

void MarkDumpSent(const CStringA& fileName)
{
    rapidjson::Document& document = Document();
    const auto it = document.FindMember(fileName.GetString());
    if (it == document.MemberEnd() || !it->value.IsObject())
        return;
    // Only an existing "state" is set; an entry without one stays without it and is later removed
    // as incomplete.
    const auto state = it->value.FindMember("state");
    if (state != it->value.MemberEnd())
        state->value.SetBool(true);
}

void RemoveDumpListEntry(const CStringA& fileName)
{
    rapidjson::Document& document = Document();
    if (document.IsObject() && document.HasMember(fileName.GetString()))
        document.EraseMember(fileName.GetString());
}

void DeleteDumpFile(const CStringW& fileName)
{
    // The entry is removed by its ANSI name, but the file is deleted only if the name has the
    // dump-file form.
    RemoveDumpListEntry(CStringA(CTextCodec::ToAnsi(fileName).c_str()));
    if (IsDumpFileName(fileName))
        ::DeleteFileW(GetDumpFolder() + L"\\" + fileName);
}

std::vector<DumpListEntry> GetDumpListEntries()
{
    std::vector<DumpListEntry> entries;
    const rapidjson::Document& document = Document();
    if (!document.IsObject())
        return entries;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
    {
        DumpListEntry entry;
        entry.name = CStringA(it->name.GetString(), static_cast<int>(it->name.GetStringLength()));
        // A member whose value is not an object yields a name with every flag false, which the
        // sender treats as an entry to remove.
        if (it->value.IsObject())
        {
            const rapidjson::Value& value = it->value;
            const auto state = value.FindMember("state");
            entry.hasState = state != value.MemberEnd() && state->value.IsBool();
            entry.state = entry.hasState && state->value.GetBool();
            // The date uses its own flag, so a missing date is told apart from a missing
            // descriptive text.
            bool bDate = true;
            entry.date = StringMember(value, "date", bDate);
            entry.hasDate = bDate;
            bool bAll = true;
            entry.code = StringMember(value, "code", bAll);
            entry.loginid = StringMember(value, "loginid", bAll);
            entry.os = StringMember(value, "os", bAll);
            entry.mac = StringMember(value, "mac", bAll);
            entry.zelo = StringMember(value, "zelo", bAll);
            entry.quote = StringMember(value, "quote", bAll);
            entry.harbex = StringMember(value, "harbex", bAll);
            entry.hasAllTexts = bAll;
            const auto stray = value.FindMember("stray");
            entry.stray = stray != value.MemberEnd() && stray->value.IsBool() && stray->value.GetBool();
        }
        entries.push_back(entry);
    }
    return entries;
}
