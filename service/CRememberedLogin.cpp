/*
 * Keeps a remembered account and password in the LOGIN section of an INI file. The account goes
 * through EncryptStringW and DecryptStringW. The password is sealed with the system's data
 * protection and an entropy of this program's own, and it is stored as a marker followed by
 * Base64. A password still in the older cipher form is turned into the protected form the first
 * time it is read. Writing an empty value, or failing to protect one, deletes the key.
 */
#include "service/CRememberedLogin.h"

#include <wincrypt.h>

#include <string>

#include "framework/runtime/DuiSystem.h"
#include "service/Base64.h"
#include "service/CTextCodec.h"
#include "service/CredentialCipher.h"

namespace {

const wchar_t kSection[] = L"LOGIN";
const wchar_t kKeyAccount[] = L"LOGIN_ID";
const wchar_t kKeyPassword[] = L"LOGIN_ID_PWD";
// ":" is outside the Base64 alphabet, so a cipher-form value can never start like this.
const wchar_t kProtectedMarker[] = L"dpapi:";
const wchar_t kDescription[] = L"Kestrava remembered password";
// Our own entropy: another program running as the same user cannot unprotect the value
// by handing the blob to the system without it.
const char kEntropy[] = "Kestrava.JXQLogin.LOGIN_ID_PWD.1";

DATA_BLOB EntropyBlob()
{
    DATA_BLOB entropy {};
    // The same entropy bytes must be given when unprotecting, or the system refuses the blob. The
    // count leaves out the terminating zero.
    entropy.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
    entropy.cbData = static_cast<DWORD>(sizeof(kEntropy) - 1);
    return entropy;
}

// A blob the system allocated: wiped and freed with LocalFree.
class CSystemBlob
{
public:
    CSystemBlob() = default;
    ~CSystemBlob()
    {
        // The blob may hold the plain password, so it is zeroed before it is freed.
        if (m_blob.pbData) {
            ::SecureZeroMemory(m_blob.pbData, m_blob.cbData);
            ::LocalFree(m_blob.pbData);
        }
    }
    CSystemBlob(const CSystemBlob&) = delete;
    CSystemBlob& operator=(const CSystemBlob&) = delete;
    DATA_BLOB* Out() { return &m_blob; }
    const DATA_BLOB& Get() const { return m_blob; }

private:
    DATA_BLOB m_blob {};
};

void Wipe(std::string& bytes)
{
    if (!bytes.empty())
        ::SecureZeroMemory(&bytes[0], bytes.size());
}

} // namespace

// construction

CRememberedLogin::CRememberedLogin(const CStringW& strFile)
    : m_strFile(strFile)
{
}

// operations

CStringW CRememberedLogin::ReadAccount() const
{
    const CStringW strStored = ReadValue(kKeyAccount);
    return strStored.IsEmpty() ? strStored : DecryptStringW(strStored);
}

CStringW CRememberedLogin::ReadPassword() const
{
    const CStringW strStored = ReadValue(kKeyPassword);
    if (strStored.IsEmpty())
        return CStringW();
    if (IsProtectedForm(strStored)) {
        CStringW strPassword;
        if (UnprotectPassword(strStored, strPassword))
            return strPassword;
        DuiSystem::LogEvent(LOG_LEVEL_ERROR,
            L"CRememberedLogin: the remembered password cannot be read by this user and is forgotten");
        // A null value deletes the key, so the next read finds nothing instead of failing again.
        WriteValue(kKeyPassword, nullptr);
        return CStringW();
    }
    // An earlier build's cipher form: read once, then kept protected from now on.
    const CStringW strPassword = DecryptStringW(strStored);
    // The value is re-stored in protected form. When protection fails, WritePassword deletes the
    // key, but the password read now is still returned.
    WritePassword(strPassword);
    return strPassword;
}

void CRememberedLogin::WriteAccount(const CStringW& strAccount) const
{
    WriteValue(kKeyAccount, strAccount.IsEmpty() ? nullptr : EncryptStringW(strAccount).GetString());
}

void CRememberedLogin::WritePassword(const CStringW& strPassword) const
{
    const CStringW strStored = strPassword.IsEmpty() ? CStringW() : ProtectPassword(strPassword);
    WriteValue(kKeyPassword, strStored.IsEmpty() ? nullptr : strStored.GetString());
}

CStringW CRememberedLogin::ProtectPassword(const CStringW& strPassword)
{
    DATA_BLOB plain {};
    plain.pbData = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(strPassword.GetString()));
    // Only the UTF-16 code units are sealed, without the terminator: "abc" gives 6 bytes.
    plain.cbData = static_cast<DWORD>(strPassword.GetLength()) * sizeof(wchar_t);
    DATA_BLOB entropy = EntropyBlob();
    CSystemBlob sealed;
    if (!::CryptProtectData(&plain, kDescription, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, sealed.Out())) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CRememberedLogin: the password cannot be protected (%lu); it is not remembered",
            ::GetLastError());
        return CStringW();
    }
    // The marker lets IsProtectedForm tell this form apart from the older cipher form.
    return CStringW(kProtectedMarker) + CTextCodec::FromUtf8(Base64Encode(sealed.Get().pbData, sealed.Get().cbData));
}

bool CRememberedLogin::UnprotectPassword(const CStringW& strStored, CStringW& strPassword)
{
    strPassword.Empty();
    if (!IsProtectedForm(strStored))
        return false;
    const int nMarker = static_cast<int>(wcslen(kProtectedMarker));
    std::string bytes = Base64Decode(CTextCodec::ToUtf8(strStored.Mid(nMarker)));
    // A value that decodes to nothing is rejected before the system is called.
    if (bytes.empty())
        return false;
    DATA_BLOB sealed {};
    sealed.pbData = reinterpret_cast<BYTE*>(&bytes[0]);
    sealed.cbData = static_cast<DWORD>(bytes.size());
    DATA_BLOB entropy = EntropyBlob();
    CSystemBlob plain;
    const BOOL bOpened = ::CryptUnprotectData(&sealed, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
        plain.Out());
    // The sealed bytes are wiped as soon as the call returns, whatever its outcome.
    Wipe(bytes);
    // An odd byte count cannot be whole wchar_t units, so it is treated as unreadable.
    if (!bOpened || plain.Get().cbData % sizeof(wchar_t) != 0)
        return false;
    strPassword = CStringW(reinterpret_cast<const wchar_t*>(plain.Get().pbData),
        static_cast<int>(plain.Get().cbData / sizeof(wchar_t)));
    return true;
}

bool CRememberedLogin::IsProtectedForm(const CStringW& strStored)
{
    const int nMarker = static_cast<int>(wcslen(kProtectedMarker));
    // The comparison is case-sensitive, so only the exact marker counts.
    return strStored.GetLength() >= nMarker && strStored.Left(nMarker) == kProtectedMarker;
}

// helpers

CStringW CRememberedLogin::ReadValue(LPCWSTR lpszKey) const
{
    // Values longer than the buffer come back cut short, and a missing key gives the empty
    // default.
    wchar_t szValue[2048] = {};
    ::GetPrivateProfileStringW(kSection, lpszKey, L"", szValue, 2048, m_strFile);
    return szValue;
}

void CRememberedLogin::WriteValue(LPCWSTR lpszKey, LPCWSTR lpszValue) const
{
    ::WritePrivateProfileStringW(kSection, lpszKey, lpszValue, m_strFile);
}
