/*
 * Helpers for the view tests: one WkeApi per process, addresses built from ports read out of a
 * file, file URLs, repeated text, and solid images written to disk. GIFs come from a hand-written
 * encoder; other formats go through a GDI+ encoder found by MIME type.
 */
#include "WkeViewFixture.h"

#include <algorithm>
#include <cstdlib>

namespace WkeTest {

namespace {

// A solid GIF written by hand (the GDI+ of Wine writes GIFs without their pixels): one colour,
// the LZW codes kept at three bits by a clear code before every second pixel.
std::string SolidGif(int width, int height, COLORREF colour)
{
    std::string gif = "GIF89a";
    // Writes v as two bytes, low byte first; 40 becomes 0x28 then 0x00.
    const auto word = [&](int v) { gif += static_cast<char>(v & 0xFF); gif += static_cast<char>((v >> 8) & 0xFF); };
    word(width);
    word(height);
    gif += std::string("\x80\x00\x00", 3);  // a global table of two colours
    gif += static_cast<char>(GetRValue(colour));
    gif += static_cast<char>(GetGValue(colour));
    gif += static_cast<char>(GetBValue(colour));
    gif += std::string(3, '\0');
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += std::string("\x00\x02", 2);  // no local table; LZW codes from 2 bits
    std::string data;
    unsigned bits = 0, count = 0;
    // Packs each 3-bit code from the low bit up, emitting bytes as they fill. Clear 4 then 0 fill
    // bits 0-5; the next clear, at bit 6, makes 260, so byte 0x04 goes out and one bit carries
    // over.
    const auto code = [&](unsigned c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0)
            code(4);  // clear
        code(0);
    }
    code(5);  // end of information
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    // Splits the data into sub-blocks of at most 255 bytes, each led by its length.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif += static_cast<char>(n);
        gif += data.substr(at, n);
    }
    gif += std::string("\x00;", 2);
    return gif;
}

} // namespace

// A function-local static: one WkeApi for the process, built on first call.
WkeApi& Api()
{
    static WkeApi api;
    return api;
}

// Finds the quoted key and reads the number after the next colon; e.g. "web": 8443 gives 8443. A
// missing key or colon gives 0.
int StandInPort(const char* key)
{
    const std::string ports = TestFiles::ReadFile(TestFiles::FromHostPath(ZELO_STANDIN_PORTS));
    const size_t at = ports.find(std::string("\"") + key + "\"");
    if (at == std::string::npos)
        return 0;
    const size_t colon = ports.find(':', at);
    return colon == std::string::npos ? 0 : std::atoi(ports.c_str() + colon + 1);
}

std::wstring StandInPage(const char* key, const std::wstring& path)
{
    return L"https://127.0.0.1:" + std::to_wstring(StandInPort(key)) + path;
}

std::wstring FileUrl(const std::wstring& path)
{
    std::wstring url = L"file:///" + path;
    for (wchar_t& c : url)
        if (c == L'\\')
            c = L'/';
    return url;
}

std::wstring Repeat(const std::wstring& text, int n)
{
    std::wstring out;
    out.reserve(text.size() * n);
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// GIFs come from SolidGif with argb's alpha dropped. Other types need a GDI+ encoder whose MIME
// type equals mimeType exactly; the result is false when none does or the encoder list can't be
// read.
bool WriteSolidImage(const std::wstring& path, const wchar_t* mimeType, Gdiplus::ARGB argb)
{
    if (std::wstring(mimeType) == L"image/gif") {
        TestFiles::WriteFile(path, SolidGif(40, 30, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)));
        return true;
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(encoders[i].MimeType) == mimeType) {
            const auto bitmap = TestImages::MakeBitmap(40, 30, [&](int, int) { return argb; });
            return bitmap->Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
        }
    return false;
}

} // namespace WkeTest
