/*
 * Runs one worker thread that takes queued images and markers in order, decodes each image with
 * GDI+ into premultiplied BGRA pixels, and hands every item on to the Hand callback. Callers queue
 * work with Decode and Mark from other threads; NewPage changes the current page, drops queued
 * items of other pages and restarts the pixel count. Before decoding, DecodeWithinBudget reads the
 * image's size from its header through ImageSize and reserves that many pixels of the page's
 * budget, refusing images that would pass it, then corrects the reservation to the size actually
 * decoded. Decode turns the file bytes into a vector for small images or a CImageBitmap for large
 * ones.
 */
#include "CImageDecoder.h"

#include "CPageImages.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// Reads size bytes from at as a big-endian number, e.g. bytes 01 02 give 258; callers check that
// the bytes exist.
unsigned BigEndian(const std::string& bytes, size_t at, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The same read with the lowest byte first: bytes 01 02 give 513.
unsigned LittleEndian(const std::string& bytes, size_t at, int size)
{
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The frame size of a JPEG: its first start-of-frame segment.
bool JpegSize(const std::string& bytes, int& width, int& height)
{
    // Starts past the two-byte start-of-image marker.
    size_t at = 2;
    // Runs only while ten bytes from at exist, enough to read a segment length or a frame's height
    // and width.
    while (at + 9 < bytes.size()) {
        // Every segment must start with 0xFF; data that does not gives no size.
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return false;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        // Fill bytes 0xFF before a marker are skipped one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Markers with no length field: start of image, the restart markers and TEM are two bytes
        // long.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // Start-of-frame markers C0 to CF, less C4, C8 and CC, which are Huffman tables, a
        // reserved code and arithmetic conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After marker (2), length (2) and precision (1), height and width follow as 16-bit
            // big-endian numbers.
            height = static_cast<int>(BigEndian(bytes, at + 5, 2));
            width = static_cast<int>(BigEndian(bytes, at + 7, 2));
            return true;
        }
        // Any other segment is skipped by its length, which counts its own two bytes but not the
        // marker.
        at += 2 + BigEndian(bytes, at + 2, 2);
    }
    return false;
}

} // namespace

CImageDecoder::CImageDecoder(Hand hand)
    : m_hand(std::move(hand))
{
    // Started in the body after every member is built, so Run never sees an unbuilt queue or
    // callback.
    m_worker = std::thread([this] { Run(); });
}

CImageDecoder::~CImageDecoder()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
        // Queued items are dropped, not handed on; an item already taken still finishes and is
        // handed before join returns.
        m_queue.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void CImageDecoder::NewPage(unsigned page)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nPage = page;
    m_nPagePixels = 0;
    // Keeps only the new page's items, markers included, in their order.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
        [page](const std::unique_ptr<CDecodedImage>& queued) { return queued->page != page; }), m_queue.end());
}

void CImageDecoder::Decode(unsigned page, const std::wstring& url, std::string bytes)
{
    std::unique_ptr<CDecodedImage> image(new CDecodedImage);
    image->page = page;
    image->url = url;
    image->bytes = std::move(bytes);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(image));
    }
    // Notified after the lock is released, so the woken worker need not wait for it.
    m_wake.notify_one();
}

void CImageDecoder::Mark(unsigned page, unsigned id)
{
    // A marker goes through the same queue, so the hand sees it only after every item queued
    // before it.
    std::unique_ptr<CDecodedImage> mark(new CDecodedImage);
    mark->page = page;
    mark->marker = true;
    mark->id = id;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(mark));
    }
    m_wake.notify_one();
}

void CImageDecoder::Run()
{
    for (;;) {
        std::unique_ptr<CDecodedImage> image;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // Stopping wins over a nonempty queue: the worker returns without handing the rest.
            m_wake.wait(guard, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_bStopping)
                return;
            image = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!image->marker) {
            try {
                DecodeWithinBudget(*image);
            } catch (const std::bad_alloc&) {
                std::string().swap(image->bytes);
                std::vector<uint32_t>().swap(image->pixels);
                image->bitmap.Reset();
                image->width = image->height = 0;
                image->error = L"the image does not fit in memory";
            }
        }
        try {
            m_hand(std::move(image));
        } catch (...) {
            // Out of memory: the image is dropped, and its page waits for it in vain until the
            // host's watchdog gives up on the page.
        }
    }
}

// The page keeps no more decoded pixels than its budget: an image past it is not decoded at all,
// which on a page of many large images is most of the work.
void CImageDecoder::DecodeWithinBudget(CDecodedImage& image)
{
    int width = 0, height = 0;
    // Zero when the header gives no size; such an image still goes to Decode, whose own ImageSize
    // check refuses it.
    const long long asked = ImageSize(image.bytes, width, height) && width > 0 && height > 0
        ? static_cast<long long>(width) * height : 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // An image of a page other than the current one is refused, as is one that would pass the
        // budget: with 3,000,000 pixels counted, a header of 2000 × 1000 brings the total compared
        // to 5,000,000.
        if (image.page != m_nPage || m_nPagePixels + asked > CPageImages::kMaxPixels) {
            image.error = L"the page holds as many image pixels as it may";
            std::string().swap(image.bytes);
            return;
        }
        // Reserved under the lock before decoding, since NewPage may run on another thread
        // meanwhile.
        m_nPagePixels += asked;
    }
    Decode(image);
    // A failed decode counts zero pixels, so its whole reservation is given back.
    const long long decoded = image.error.empty() ? static_cast<long long>(image.width) * image.height : 0;
    std::lock_guard<std::mutex> guard(m_lock);
    // Corrected only while the page is still current, since NewPage has otherwise restarted the
    // count at zero; a header of 800 × 600 decoded at that size reserves 480,000 and changes
    // nothing here.
    if (image.page == m_nPage)
        m_nPagePixels += decoded - asked;
}

bool CImageDecoder::ImageSize(const std::string& bytes, int& width, int& height)
{
    width = height = 0;
    // PNG: after the eight-byte signature and the IHDR chunk's length and type, width and height
    // are 32-bit big-endian at 16 and 20, capped at INT_MAX so a value with the top bit set does
    // not turn negative.
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) {
        width = static_cast<int>(std::min<unsigned>(BigEndian(bytes, 16, 4), INT_MAX));
        height = static_cast<int>(std::min<unsigned>(BigEndian(bytes, 20, 4), INT_MAX));
        return true;
    }
    if (bytes.size() >= 10 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)) {
        // GIF: the logical screen width and height are 16-bit little-endian at 6 and 8.
        width = static_cast<int>(LittleEndian(bytes, 6, 2));
        height = static_cast<int>(LittleEndian(bytes, 8, 2));
        return true;
    }
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        // BMP: width and height are signed 32-bit at 18 and 22; a negative height marks a top-down
        // file, and INT_MIN, whose absolute value does not fit an int, becomes INT_MAX.
        const int w = static_cast<int>(LittleEndian(bytes, 18, 4));
        const int h = static_cast<int>(LittleEndian(bytes, 22, 4));
        width = w == INT_MIN ? INT_MAX : std::abs(w);
        height = h == INT_MIN ? INT_MAX : std::abs(h);
        return true;
    }
    // A JPEG's segments are walked to reach its frame header.
    if (bytes.size() >= 4 && bytes.compare(0, 2, "\xFF\xD8") == 0)
        return JpegSize(bytes, width, height);
    return false;
}

void CImageDecoder::Decode(CDecodedImage& result)
{
    // The size is read before anything is decoded: a small file may ask for billions of pixels.
    int width = 0, height = 0;
    // The product is taken in long long: 65535 × 65535 would overflow an int.
    if (!ImageSize(result.bytes, width, height) || width <= 0 || height <= 0
        || static_cast<long long>(width) * height > CPageImages::kMaxImagePixels) {
        result.error = L"the image is too large or of an unknown kind";
        result.bytes.clear();
        return;
    }
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(result.bytes.data()),
        static_cast<UINT>(result.bytes.size()));
    // Swapping with an empty string gives the capacity back, which clear would keep.
    std::string().swap(result.bytes);  // the stream has its own copy
    if (!stream) {
        result.error = L"the image cannot be read";
        return;
    }
    // Declared before the bitmap, so the bitmap, which reads from the stream, is destroyed before
    // the stream is released.
    const std::unique_ptr<IStream, void (*)(IStream*)> owned(stream, [](IStream* s) { s->Release(); });
    Gdiplus::Bitmap bitmap(stream);
    const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    const long long count = static_cast<long long>(all.Width) * all.Height;
    // Checked again on what GDI+ reports, since the decoded image need not match the header read
    // above.
    if (bitmap.GetLastStatus() != Gdiplus::Ok || all.Width <= 0 || all.Height <= 0
        || count > CPageImages::kMaxImagePixels) {
        result.error = L"the image cannot be decoded";
        return;
    }
    // Converted straight into the result's pixels or bitmap: a large image is held twice while it
    // is decoded, not three times.
    void* pixels = nullptr;
    // Images of kBitmapPixels or more go into a CImageBitmap, smaller ones into the vector.
    if (count >= CPageImages::kBitmapPixels) {
        if (!result.bitmap.Create(all.Width, all.Height)) {
            result.error = L"the image cannot be decoded";
            return;
        }
        pixels = result.bitmap.Bits();
    } else {
        result.pixels.resize(static_cast<size_t>(count));
        pixels = result.pixels.data();
    }
    Gdiplus::BitmapData data {};
    data.Width = all.Width;
    data.Height = all.Height;
    // Four bytes a pixel and a positive stride: rows are written top-down with no padding.
    data.Stride = all.Width * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = pixels;
    // With ImageLockModeUserInputBuf GDI+ converts the image into the buffer given in data rather
    // than one of its own.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
            &data) != Gdiplus::Ok) {
        // Both buffers are emptied so a failed image holds no pixel memory.
        std::vector<uint32_t>().swap(result.pixels);
        result.bitmap.Reset();
        result.error = L"the image cannot be decoded";
        return;
    }
    // Ends the lock; the converted pixels stay in the result's buffer.
    bitmap.UnlockBits(&data);
    result.width = all.Width;
    result.height = all.Height;
}
