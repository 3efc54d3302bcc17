/*
 * Packs crash details and the account into one command-line word and back. The encoder writes
 * eight values as lower-case hex joined by "-". FindCrashContextSwitch takes the word after
 * "/crashcontext" and decodes it, returning an empty context unless all eight parts are valid hex.
 */
#include "service/CrashContext.h"

#include <string>
#include <vector>

#include "service/CTextCodec.h"

const wchar_t kCrashContextSwitch[] = L"/crashcontext";

namespace {

const wchar_t kHexDigits[] = L"0123456789abcdef";
const int kValueCount = 8;

void AppendHex(CStringW& text, const char* bytes, int length)
{
    for (int i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
}

bool DecodeHex(const CStringW& hex, std::string& bytes)
{
    // An odd number of digits cannot form whole bytes. An empty part is valid and gives no bytes.
    if (hex.GetLength() % 2 != 0)
        return false;
    bytes.clear();
    for (int i = 0; i < hex.GetLength(); i += 2)
    {
        const int nHigh = CTextCodec::HexDigitValue(hex[i]);
        const int nLow = CTextCodec::HexDigitValue(hex[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return false;
        // Example: "4a" gives 4 * 16 + 10 = 74.
        bytes.push_back(static_cast<char>(nHigh * 16 + nLow));
    }
    return true;
}

bool DecodeCrashContext(const CStringW& text, CrashContext& context)
{
    std::vector<std::string> values;
    int nStart = 0;
    for (;;)
    {
        const int nDash = text.Find(L'-', nStart);
        std::string bytes;
        if (!DecodeHex(text.Mid(nStart, nDash < 0 ? text.GetLength() - nStart : nDash - nStart), bytes))
            return false;
        values.push_back(bytes);
        if (nDash < 0)
            break;
        nStart = nDash + 1;
    }
    // An empty or missing argument gives one empty part and fails here, as does any count other
    // than eight.
    if (static_cast<int>(values.size()) != kValueCount)
        return false;
    auto value = [&values](int n) { return CStringA(values[n].data(), static_cast<int>(values[n].size())); };
    context.info.strOs = value(0);
    context.info.strCpu = value(1);
    context.info.strMemory = value(2);
    context.info.strScreen = value(3);
    context.info.strAppVersion = value(4);
    context.info.strQuoteVersion = value(5);
    context.info.strTradeVersion = value(6);
    // Only the account is UTF-8 text widened back. The seven info values stay as byte strings.
    context.account = CTextCodec::FromUtf8(values[7]);
    return true;
}

} // namespace

CStringW EncodeCrashContext(const CrashContext& context)
{
    const CrashInfo& info = context.info;
    const CStringA* texts[] = { &info.strOs, &info.strCpu, &info.strMemory, &info.strScreen, &info.strAppVersion,
                                &info.strQuoteVersion, &info.strTradeVersion };
    CStringW text;
    for (const CStringA* pText : texts)
    {
        AppendHex(text, pText->GetString(), pText->GetLength());
        // Each info value is followed by a dash and the account is not, so seven dashes separate
        // eight parts. For example, an account "ab" ends the text with "6162".
        text += L'-';
    }
    const std::string account = CTextCodec::ToUtf8(context.account);
    AppendHex(text, account.data(), static_cast<int>(account.size()));
    return text;
}

CrashContext FindCrashContextSwitch(const CStringW& commandLine)
{
    CrashContext context;
    if (!DecodeCrashContext(FindSwitchArgument(commandLine, kCrashContextSwitch), context))
        context = CrashContext();
    return context;
}

CStringW FindSwitchArgument(const CStringW& commandLine, const wchar_t* pszSwitch)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(commandLine, &nArgs);
    CStringW argument;
    // Requiring i + 1 < nArgs means a switch given as the last argument has no value, which yields
    // an empty string. The switch match ignores case.
    for (int i = 0; ppArgs && i + 1 < nArgs; ++i)
    {
        if (_wcsicmp(ppArgs[i], pszSwitch) == 0)
        {
            argument = ppArgs[i + 1];
            break;
        }
    }
    if (ppArgs)
        ::LocalFree(ppArgs);
    return argument;
}
