// A damaged or hostile file may only ever give its message: decode whatever
// the fuzzer makes and draw the result.
#include "picture/BmpDecoder.h"
#include "picture/IcoDecoder.h"
#include "picture/JpegDecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(FUZZ_jpeg)
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#endif

#if defined(FUZZ_jpeg)
namespace {

struct HeaderError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// True when the frame header claims more than a photograph's pixels. Such
// frames decode in seconds under the sanitizers: a broken scan is decoded to
// its last row like a whole one (a 656 x 63888 frame of 430 bytes took 5 s),
// and the claimed-size paths are tested on their own; the fuzzer spends its
// time better elsewhere.
bool claimsHugeFrame(const uint8_t* data, size_t size) {
    constexpr unsigned long long kMaxPixels = 16ULL * 1024 * 1024;
    jpeg_decompress_struct cinfo{};
    HeaderError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<HeaderError*>(c->err)->jump, 1);
    };
    err.pub.output_message = [](j_common_ptr) {};
    bool huge = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK)
            huge = 1ULL * cinfo.image_width * cinfo.image_height > kMaxPixels;
    }
    jpeg_destroy_decompress(&cinfo);
    return huge;
}

} // namespace
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    // Bitmaps that really hold tens of megapixels load, as they should, but
    // each takes seconds under the sanitizers; the fuzzer learns nothing more
    // from them than from one of a few megapixels.
    QImageReader::setAllocationLimit(32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
#if defined(FUZZ_jpeg)
        if (claimsHugeFrame(data, size))
            return 0;
        // A small cover side makes every picture but the tiniest take the
        // scaled-down decode and the resize after it, as large photographs do.
        const picture::Picture p =
            picture::decodeJpeg(bytes, size % 2 ? 24 : picture::kJpegCoverSide);
#elif defined(FUZZ_bmp)
        // Half the inputs are read as a file is, with a small cover side, so
        // that all but the tiniest pictures take the row-by-row decode.
        picture::Picture p;
        if (size % 2) {
            QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
            QBuffer file(&copy);
            file.open(QIODevice::ReadOnly);
            p = picture::decodeBmp(file, file.size(), 24);
        } else {
            p = picture::Picture::fromRaster(picture::decodeBmpFile(bytes));
        }
#else
        const picture::Picture p = picture::Picture::fromIcon(picture::decodeIcoFile(bytes));
#endif
        QImage canvas(64, 64, QImage::Format_RGB32);
        QPainter painter(&canvas);
        p.draw(painter, canvas.rect());
        (void)p.takeDeferredError();
    } catch (const picture::Error&) {
    } catch (const std::bad_alloc&) { // reported to the user as "Out of memory"
    }
    return 0;
}
