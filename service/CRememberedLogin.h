#pragma once
// The remembered login of the login dialog: the profile file "USER\SET\JXQLogin.ini",
// section "LOGIN". The account (LOGIN_ID) is kept with the credential cipher. The password
// (LOGIN_ID_PWD) is protected for the Windows user who saved it (CryptProtectData), so a
// copy of the file tells nobody else anything; its stored text starts with a marker that
// Base64 never produces. A password that an earlier build stored with the cipher is read
// once that way and rewritten protected.
#include "platform/CStringT.h"

class CRememberedLogin
{
public:
    // construction
    explicit CRememberedLogin(const CStringW& strFile);

    // operations
    // Empty when nothing is stored.
    CStringW ReadAccount() const;
    // Empty when nothing is stored. A value this user cannot unprotect (another user's,
    // a damaged one) is removed from the file and logged without its content.
    CStringW ReadPassword() const;
    // An empty value removes the key: what an earlier run remembered is forgotten.
    void WriteAccount(const CStringW& strAccount) const;
    // A password that cannot be protected is not stored (and an older one is removed).
    void WritePassword(const CStringW& strPassword) const;

    // The stored form: the marker, then the Base64 text of the protected blob. Empty when
    // the system refuses to protect.
    static CStringW ProtectPassword(const CStringW& strPassword);
    // FALSE for a text without the marker and for a blob this user cannot unprotect.
    static bool UnprotectPassword(const CStringW& strStored, CStringW& strPassword);
    static bool IsProtectedForm(const CStringW& strStored);

private:
    CStringW ReadValue(LPCWSTR lpszKey) const;
    void WriteValue(LPCWSTR lpszKey, LPCWSTR lpszValue) const;

    // state
    CStringW m_strFile;
};
