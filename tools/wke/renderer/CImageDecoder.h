// Decodes the images a page's view fetched, on a thread of its own: the bytes come from outside,
// and the decoders (GDI+) are the renderer's to run. Each page may hold at most its budget of
// decoded pixels (CPageImages): an image whose header says it would pass it is not decoded. The
// results, and markers queued between them, are handed on from the decoder's thread in their
// order.
#pragma once

#include "CImageBitmap.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CDecodedImage {
    unsigned page { 0 };
    std::wstring url;         // as the page asked for it
    std::string bytes;        // the fetched file, gone once decoded
    bool marker { false };    // no image: the mark `id` queued after the images before it
    unsigned id { 0 };
    std::wstring error;       // empty on success
    int width { 0 };          // premultiplied BGRA, top-down
    int height { 0 };
    std::vector<uint32_t> pixels;  // a small image's
    CImageBitmap bitmap;           // a large image's (CPageImages::kBitmapPixels)
};

class CImageDecoder {
public:
    // Each result, on the decoder's thread; a throw drops it.
    using Hand = std::function<void(std::unique_ptr<CDecodedImage>)>;

    // construction
    explicit CImageDecoder(Hand hand);
    ~CImageDecoder();
    CImageDecoder(const CImageDecoder&) = delete;
    CImageDecoder& operator=(const CImageDecoder&) = delete;

    // operations
    // Images of older pages queued are dropped, and the new page's budget is whole.
    void NewPage(unsigned page);
    void Decode(unsigned page, const std::wstring& url, std::string bytes);
    void Mark(unsigned page, unsigned id);
    // The size of a PNG, JPEG, GIF or BMP from its header, without decoding it; false for any
    // other data.
    static bool ImageSize(const std::string& bytes, int& width, int& height);
    // Decodes result.bytes into its pixels or bitmap, or says why not in result.error.
    static void Decode(CDecodedImage& result);

private:
    void Run();
    void DecodeWithinBudget(CDecodedImage& image);

    // state
    Hand m_hand;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<CDecodedImage>> m_queue;
    unsigned m_nPage { 0 };
    long long m_nPagePixels { 0 };  // decoded for m_nPage
    bool m_bStopping { false };
    std::thread m_worker;
};
