// The remembered login file: the password kept protected for the Windows user, the
// upgrade of a password an earlier build stored with the cipher, and what becomes of a
// value this user cannot read.
#include <gtest/gtest.h>

#include <string>

#include "framework/runtime/CLogWriter.h"
#include "service/Base64.h"
#include "service/CRememberedLogin.h"
#include "service/CTextCodec.h"
#include "service/CredentialCipher.h"
#include "tests/service/ServiceTestSupport.h"

#include <wincrypt.h>

namespace {

// Each test gets its own program folder and a CRememberedLogin over the JXQLogin.ini inside it.
// The log writer is released before and after each test, so the log lands in this folder and no
// configured writer carries over between tests.
class RememberedLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing first drops any writer an earlier test configured, so GetInstance below builds
        // a fresh one that writes into this test's folder.
        CLogWriter::Release();
        CLogWriter* pLog = CLogWriter::GetInstance();
        pLog->SetOptions(folder.File(L"login.log"));
        pLog->SetLogLevel(1);
    }
    void TearDown() override { CLogWriter::Release(); }

    // Reads go through ReadIni with L"<missing>" as the default, so a deleted key reads as that
    // marker and not as an empty string.
    CStringW Stored(const wchar_t* key) const { return folder.ReadIni(L"JXQLogin.ini", L"LOGIN", key); }
    void Store(const wchar_t* key, const CStringW& value) const { folder.WriteIni(L"JXQLogin.ini", L"LOGIN", key, value); }
    // An absent log reads as empty text, so the log checks still run when nothing was logged.
    std::string Log() const { return FileExists(folder.File(L"login.log")) ? ReadWholeFile(folder.File(L"login.log")) : ""; }

    // folder is declared before remembered, and members initialize in declaration order, so the
    // folder exists when remembered is built from its path.
    TempProgramFolder folder { L"remembered" };
    CRememberedLogin remembered { folder.File(L"JXQLogin.ini") };
};

// A blob sealed by the system as this user with the given entropy, in the stored form.
CStringW SealedWith(const std::string& entropyText, const CStringW& password)
{
    // Only the password's UTF-16 bytes are sealed, without the terminator. The entropy is the raw
    // bytes of entropyText.
    DATA_BLOB plain { static_cast<DWORD>(password.GetLength() * sizeof(wchar_t)),
        reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.GetString())) };
    DATA_BLOB entropy { static_cast<DWORD>(entropyText.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropyText.data())) };
    DATA_BLOB sealed {};
    // CRYPTPROTECT_UI_FORBIDDEN stops the call from prompting. On failure an empty string comes
    // back, which the ASSERT_FALSE(IsEmpty) in the case loop catches.
    if (!::CryptProtectData(&plain, L"other", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return CStringW();
    const std::string text = Base64Encode(sealed.pbData, sealed.cbData);
    ::LocalFree(sealed.pbData);
    // The result takes the stored form: the "dpapi:" marker followed by the Base64 text of the
    // sealed blob.
    return L"dpapi:" + CTextCodec::FromUtf8(text);
}

} // namespace

TEST_F(RememberedLoginTest, PasswordIsStoredProtectedAndComesBack)
{
    const CStringW long300(std::wstring(300, L'x').c_str());
    // The cases cover plain ASCII, Chinese characters, characters that mean something in INI
    // syntax (=, ;, #, quotes) and a 300-character value.
    for (const CStringW& password : { CStringW(L"demo1234"), CStringW(L"密碼測試pw"), CStringW(L"a=b;c#d \"e\""), long300 })
    {
        remembered.WritePassword(password);
        const CStringW stored = Stored(L"LOGIN_ID_PWD");
        EXPECT_TRUE(CRememberedLogin::IsProtectedForm(stored)) << CTextCodec::ToUtf8(stored);
        EXPECT_EQ(-1, stored.Find(password)) << "the password is readable in the file";
        // DecryptStringW is the earlier build's cipher. Its result must differ from the password,
        // so the value is not simply cipher text.
        EXPECT_STRNE(password.GetString(), DecryptStringW(stored).GetString()) << "the built-in cipher still opens it";
        EXPECT_STREQ(password.GetString(), remembered.ReadPassword().GetString());
        // A second read must leave a value already in protected form byte for byte as it was.
        EXPECT_STREQ(stored.GetString(), Stored(L"LOGIN_ID_PWD").GetString()) << "a good value was rewritten on reading";
    }
    remembered.WritePassword(L"");
    // Writing an empty password removes the key, so it reads back as the ReadIni default.
    EXPECT_STREQ(L"<missing>", Stored(L"LOGIN_ID_PWD").GetString()) << "an empty password forgets the remembered one";
    EXPECT_STREQ(L"", remembered.ReadPassword().GetString());
}

TEST_F(RememberedLoginTest, EarlierBuildsPasswordIsReadOnceAndRewrittenProtected)
{
    // Both keys are written in the earlier build's cipher form, so the password is not in
    // protected form before the first read.
    Store(L"LOGIN_ID", EncryptStringW(L"demo"));
    Store(L"LOGIN_ID_PWD", EncryptStringW(L"demo1234"));
    EXPECT_FALSE(CRememberedLogin::IsProtectedForm(Stored(L"LOGIN_ID_PWD")));

    EXPECT_STREQ(L"demo1234", remembered.ReadPassword().GetString());
    const CStringW upgraded = Stored(L"LOGIN_ID_PWD");
    EXPECT_TRUE(CRememberedLogin::IsProtectedForm(upgraded)) << CTextCodec::ToUtf8(upgraded);
    CStringW opened;
    // Opening the rewritten value directly shows that it holds the same password, not just any
    // protected blob.
    EXPECT_TRUE(CRememberedLogin::UnprotectPassword(upgraded, opened));
    EXPECT_STREQ(L"demo1234", opened.GetString());
    EXPECT_STREQ(L"demo1234", remembered.ReadPassword().GetString()) << "the upgraded value reads back";
    // Only the password is upgraded. LOGIN_ID keeps its cipher form and still reads back as the
    // account.
    EXPECT_STREQ(EncryptStringW(L"demo").GetString(), Stored(L"LOGIN_ID").GetString()) << "the account's form changed";
    EXPECT_STREQ(L"demo", remembered.ReadAccount().GetString());
}

TEST_F(RememberedLoginTest, ValueThisUserCannotReadIsRefusedAndForgotten)
{
    const CStringW good = CRememberedLogin::ProtectPassword(L"secret-pw");
    ASSERT_TRUE(CRememberedLogin::IsProtectedForm(good));
    CStringW flipped = good;
    // The character 8 from the end is swapped between 'A' and 'B' (or set to 'A'), so the blob
    // always changes.
    const int nLast = flipped.GetLength() - 8;   // inside the blob's signature
    flipped.SetAt(nLast, flipped[nLast] == L'A' ? L'B' : L'A');
    // Every case must fail to open, leave opened empty and read as no password. Its key must be
    // removed while LOGIN_ID stays.
    const struct { const char* name; CStringW stored; } cases[] = {
        { "damaged", flipped },
        { "cut", good.Left(good.GetLength() / 2) },
        { "marker only", L"dpapi:" },
        { "not Base64", L"dpapi:!!!!" },
        // Sealed as this user by another program (another entropy): as unreadable as
        // another user's value, which this prefix cannot make.
        { "another entropy", SealedWith("another program", L"secret-pw") },
    };
    for (const auto& c : cases)
    {
        // Guards against SealedWith having failed, which would otherwise test an empty value.
        ASSERT_FALSE(c.stored.IsEmpty()) << c.name;
        // Both keys are written again each round, because a failed read removes LOGIN_ID_PWD.
        Store(L"LOGIN_ID", EncryptStringW(L"demo"));
        Store(L"LOGIN_ID_PWD", c.stored);
        CStringW opened;
        EXPECT_FALSE(CRememberedLogin::UnprotectPassword(c.stored, opened)) << c.name;
        EXPECT_STREQ(L"", opened.GetString()) << c.name;
        EXPECT_STREQ(L"", remembered.ReadPassword().GetString()) << c.name << ": an unreadable value was shown";
        EXPECT_STREQ(L"<missing>", Stored(L"LOGIN_ID_PWD").GetString()) << c.name << ": the unreadable value stays";
        EXPECT_STREQ(L"demo", remembered.ReadAccount().GetString()) << c.name << ": the account went with it";
    }
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("forgotten")) << log;
    EXPECT_EQ(std::string::npos, log.find("secret-pw")) << "the password reached the log";
    // Mid(6, 24) skips the 6-character "dpapi:" marker and takes a 24-character piece of the
    // protected value, which must not appear in the log.
    EXPECT_EQ(std::string::npos, log.find(CTextCodec::ToUtf8(good.Mid(6, 24)))) << "the protected value reached the log";
}
