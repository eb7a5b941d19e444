#include "picture/JpegDecoder.h"

#include "picture/RowResampler.h"

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <new>
#include <optional>
#include <vector>

namespace picture {

namespace {

// libjpeg's warnings that mean pixels were lost (inconsistent progression,
// premature end of data segment, bad Huffman code, premature end of file,
// must resync, invalid SOS for sequential, bad arithmetic code).
bool losesData(int code) {
    switch (code) {
    case 115:
    case 117:
    case 118:
    case 120:
    case 121:
    case 122:
    case 126:
        return true;
    default:
        return false;
    }
}

// A hostile file can raise millions of warnings; past this many we stop.
constexpr int kMaxDataWarnings = 100000;
// libjpeg's working memory for one picture (the coefficients of a multi-scan
// picture): at most this, and no more than a file of its size can fill, at
// one eighth of a bit per 8 x 8 block of 128 bytes.
constexpr long kMaxMemory = 512L * 1024 * 1024;
constexpr long kMinMemory = 48L * 1024 * 1024;
constexpr qint64 kMemoryPerFileByte = 8 * 128 * 8;
// How much of the file is read at a time.
constexpr size_t kReadChunk = 64 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int firstDataWarning = 0;
    int dataWarnings = 0;
    int fatalCode = 0;
    bool tooManyWarnings = false;
    // Set while reading the rows of a single-scan picture: its data ending
    // there means nothing more can be decoded, so decoding stops.
    bool stopAtEndOfData = false;
    bool reachedEndOfData = false;
};

void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->fatalCode = err->pub.msg_code;
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0)
        return; // trace messages
    const int code = err->pub.msg_code;
    if (!losesData(code))
        return;
    if (err->firstDataWarning == 0)
        err->firstDataWarning = code;
    if (err->stopAtEndOfData) {
        const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && d->unread_marker == JPEG_EOI)) {
            err->reachedEndOfData = true;
            std::longjmp(err->jump, 1);
        }
    }
    if (++err->dataWarnings > kMaxDataWarnings) {
        err->tooManyWarnings = true;
        std::longjmp(err->jump, 1);
    }
}

QString jpegError(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

// Reads the file through a QIODevice a chunk at a time; the end of the data
// is handled as libjpeg's own sources do (a warning and an inserted EOI).
struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice* device = nullptr;
    std::vector<JOCTET> buffer;
    bool startOfFile = true;
};

void initSource(j_decompress_ptr cinfo) {
    reinterpret_cast<DeviceSource*>(cinfo->src)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    qint64 n =
        src->device->read(reinterpret_cast<char*>(src->buffer.data()), qint64(src->buffer.size()));
    if (n <= 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = size_t(n);
    src->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

void useDeviceSource(jpeg_decompress_struct& cinfo, DeviceSource& source, QIODevice& device) {
    source.device = &device;
    source.buffer.resize(kReadChunk);
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInputBuffer;
    source.pub.skip_input_data = skipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    cinfo.src = &source.pub;
}

QRgb cmykToRgb(int c, int m, int y, int k, bool inverted) {
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Stored inverted (as Adobe writes it), each channel is 255 - ink.
    return qRgb(c * k / 255, m * k / 255, y * k / 255);
}

// libjpeg's output size at scale num/8.
unsigned scaled(unsigned side, unsigned num) {
    return unsigned((qint64(side) * num + 7) / 8);
}

// The smallest scale num/8 (libjpeg-turbo decodes at 1/8 to 16/8) whose
// output still covers `need` on both sides.
unsigned chooseScale(unsigned width, unsigned height, QSize need) {
    for (unsigned num = 1; num < 8; ++num) {
        if (scaled(width, num) >= unsigned(need.width()) &&
            scaled(height, num) >= unsigned(need.height()))
            return num;
    }
    return 8;
}

// Where one decoding run leaves its results. Kept outside the function that
// calls setjmp, so that nothing longjmp skips needs a destructor.
struct Decoded {
    std::optional<RowResampler> rows;
    std::vector<JSAMPLE> samples; // one row as libjpeg gives it
    std::vector<QRgb> pixels;     // the same row in 32-bit colour
    unsigned width = 0;
    unsigned height = 0;
};

constexpr int kTooManyWarnings = -1;
constexpr int kOutOfMemory = -2;

// Returns 0 when the whole picture was decoded (or its data ended early),
// else the fatal error code, kTooManyWarnings or kOutOfMemory. Throws
// nothing; `headerCode` is set when the headers could not be read.
int runDecoder(jpeg_decompress_struct& cinfo, ErrorManager& err, int cover, Decoded& out,
               int& headerCode) {
    headerCode = 0;
    volatile bool headerRead = false;
    if (setjmp(err.jump)) {
        if (!headerRead) {
            headerCode = err.fatalCode;
            return 0;
        }
        if (err.reachedEndOfData)
            return 0;
        return err.tooManyWarnings ? kTooManyWarnings : err.fatalCode;
    }
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        headerCode = JERR_NO_IMAGE;
        return 0;
    }
    headerRead = true;
    out.width = cinfo.image_width;
    out.height = cinfo.image_height;

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_EXT_BGRX; // the byte order of QImage's 32-bit rows
    const QSize keep(int(std::min<unsigned>(cinfo.image_width, unsigned(cover))),
                     int(std::min<unsigned>(cinfo.image_height, unsigned(cover))));
    cinfo.scale_num = chooseScale(cinfo.image_width, cinfo.image_height, keep);
    cinfo.scale_denom = 8;
    // A scaled-down picture loses the fast IDCT's error in the resampling.
    cinfo.dct_method = cinfo.scale_num < 8 ? JDCT_IFAST : JDCT_ISLOW;

    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width;
    const unsigned h = cinfo.output_height;
    out.rows.emplace(QSize(int(w), int(h)), keep);
    if (out.rows->image().isNull())
        return kOutOfMemory;
    const bool direct = cinfo.out_color_space == JCS_EXT_BGRX;
    out.samples.resize(direct ? 0 : size_t(w) * size_t(cinfo.output_components));
    out.pixels.resize(out.rows->needsSourceRow() ? size_t(w) : 0);
    const bool inverted = cinfo.saw_Adobe_marker;
    err.stopAtEndOfData = !jpeg_has_multiple_scans(&cinfo);
    while (cinfo.output_scanline < h) {
        QRgb* line = out.rows->needsSourceRow() ? out.pixels.data()
                                                : out.rows->targetRow(int(cinfo.output_scanline));
        JSAMPROW row[1] = {direct ? reinterpret_cast<JSAMPROW>(line) : out.samples.data()};
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        const JSAMPLE* s = out.samples.data();
        switch (cinfo.out_color_space) {
        case JCS_GRAYSCALE:
            for (unsigned x = 0; x < w; ++x)
                line[x] = qRgb(s[x], s[x], s[x]);
            break;
        case JCS_CMYK:
            for (unsigned x = 0; x < w; ++x, s += 4)
                line[x] = cmykToRgb(s[0], s[1], s[2], s[3], inverted);
            break;
        default:
            break;
        }
        out.rows->addRow(line);
    }
    err.stopAtEndOfData = false;
    jpeg_finish_decompress(&cinfo);
    return 0;
}

Picture decode(jpeg_decompress_struct& cinfo, ErrorManager& err, int coverSide) {
    Decoded decoded;
    int headerCode = 0;
    const int fatal = runDecoder(cinfo, err, coverSide, decoded, headerCode);
    jpeg_destroy_decompress(&cinfo);

    if (fatal == kOutOfMemory)
        throw std::bad_alloc();
    if (headerCode != 0 || decoded.width == 0)
        throw Error(jpegError(headerCode != 0 ? headerCode : err.fatalCode));

    QImage image;
    if (decoded.rows)
        image = decoded.rows->finish(); // rows never decoded stay white
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    Picture picture =
        Picture::fromRaster(std::move(image), QSize(int(decoded.width), int(decoded.height)));
    if (fatal > 0)
        picture.setDeferredError(jpegError(fatal));
    else if (err.firstDataWarning != 0)
        picture.setDeferredError(jpegError(err.firstDataWarning));
    return picture;
}

void prepare(jpeg_decompress_struct& cinfo, ErrorManager& err, qint64 fileSize) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    jpeg_create_decompress(&cinfo);
    const qint64 budget = std::clamp<qint64>(fileSize * kMemoryPerFileByte, kMinMemory, kMaxMemory);
    cinfo.mem->max_memory_to_use = long(budget);
}

} // namespace

Picture decodeJpeg(QByteArrayView data, int coverSide) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    prepare(cinfo, err, data.size());
    // jpeg_mem_src reports an empty buffer itself (JERR_INPUT_EMPTY).
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw Error(jpegError(err.fatalCode));
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    return decode(cinfo, err, coverSide);
}

Picture decodeJpeg(QIODevice& device, qint64 fileSize, int coverSide) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    DeviceSource source;
    prepare(cinfo, err, fileSize);
    useDeviceSource(cinfo, source, device);
    return decode(cinfo, err, coverSide);
}

} // namespace picture
