// JPEG on libjpeg-turbo: header-only parameters, DCT-scaled decoding for thumbnails, encoding with a quality.
#include "platform/imaging/Codecs.h"
#include "platform/imaging/DecodeBudget.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace vimbrel::imaging::detail {

namespace {

// Progressive files with thousands of scans take minutes to decode; no real encoder writes more than a few dozen.
constexpr int kMaxScans = 500;

// libjpeg is handed &base as its error manager; because base is the first member, onError can cast
// that pointer back to the whole ErrorManager to reach jump and message.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this on any fatal error. The text is formatted into message before the longjmp,
// because the jump goes back to the caller's setjmp and leaves libjpeg's call stack, so nothing
// after this call runs.
void onError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// A file cut short is an error, not a picture padded with grey; other warnings are tolerated.
void onMessage(j_common_ptr info, int level)
{
    // A negative level is a warning; trace messages and other warnings are dropped without
    // printing. A premature end of data goes to error_exit, which is onError, so it jumps like a
    // fatal error.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        (*info->err->error_exit)(info);
    }
}

struct ScanLimit {
    jpeg_progress_mgr base;
    j_decompress_ptr info;
};

// libjpeg calls this periodically while decoding. input_scan_number counts the scans read so far,
// so the 501st scan aborts through ERREXIT, which ends in onError and the caller's setjmp. The
// is_decompressor test keeps a compressor's struct from being read as a decompressor's.
void onProgress(j_common_ptr info)
{
    auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->is_decompressor && decompress->input_scan_number > kMaxScans) {
        ERREXIT(info, JERR_NOTIMPL);
    }
}

// Reads a TIFF field in the file's byte order: bytes 01 02 give 0x0201 when little and 0x0102
// otherwise. Callers check the bounds first.
std::uint16_t read16(const std::uint8_t *p, bool little)
{
    return little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t *p, bool little)
{
    return little ? std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24))
                  : std::uint32_t((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

// The Orientation tag of IFD0 in an APP1 "Exif" payload; 0 when absent or malformed.
int orientationInExif(const std::uint8_t *data, size_t size)
{
    // Fourteen bytes are the six of the Exif header plus the eight of the TIFF header: byte order,
    // a magic number, and the offset of IFD0 in bytes 4 to 7.
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return 0;
    }
    const std::uint8_t *tiff = data + 6;
    const size_t length = size - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        little = false;
    } else {
        return 0;
    }
    // Offsets count from the start of the TIFF header, not from the APP1 payload. IFD0 needs at
    // least its two-byte entry count inside the payload.
    const std::uint32_t ifd = read32(tiff + 4, little);
    if (ifd > length || length - ifd < 2) {
        return 0;
    }
    const unsigned count = read16(tiff + ifd, little);
    for (unsigned i = 0; i < count; ++i) {
        // Each entry takes 12 bytes after the count, with the tag at 0 and the value at 8. Entry i
        // of an IFD at offset 8 starts at 8 + 2 + 12·i.
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        if (entry + 12 > length) {
            return 0;
        }
        if (read16(tiff + entry, little) == 0x0112) {
            // A short value sits in the first two bytes of the value field, in the file's byte
            // order. Anything outside 1 to 8 gives 0.
            const int value = read16(tiff + entry + 8, little);
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

// The JPEG thumbnail that an APP1 "Exif" payload carries in IFD1, or an empty view.
Bytes exifThumbnailIn(const std::uint8_t *data, size_t size)
{
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return {};
    }
    const std::uint8_t *tiff = data + 6;
    const size_t length = size - 6;
    const bool little = tiff[0] == 'I';
    if ((tiff[0] != 'I' && tiff[0] != 'M') || tiff[1] != tiff[0]) {
        return {};
    }
    // Returns where an IFD's entries end, which is also where the four-byte offset of the next IFD
    // is stored. 0 marks a count that lies outside the payload. An IFD at 8 with 10 entries ends
    // at 8 + 2 + 120 = 130. The 64-bit sum cannot overflow.
    auto ifdEnd = [&](std::uint32_t ifd) -> std::uint64_t {
        if (ifd > length || length - ifd < 2) {
            return 0;
        }
        return std::uint64_t(ifd) + 2 + std::uint64_t(read16(tiff + ifd, little)) * 12;
    };
    const std::uint32_t ifd0 = read32(tiff + 4, little);
    const std::uint64_t next = ifdEnd(ifd0);
    if (next == 0 || next + 4 > length) {
        return {};
    }
    // The link after IFD0 gives IFD1, the directory from which the thumbnail's offset and length
    // are read below.
    const std::uint32_t ifd1 = read32(tiff + next, little);
    const std::uint64_t end = ifdEnd(ifd1);
    if (end == 0 || end > length) {
        return {};
    }
    std::uint32_t offset = 0, bytes = 0;
    // Every entry is scanned and a repeated tag keeps its last value. end was checked against
    // length, so no entry outside the payload is read.
    for (std::uint64_t entry = ifd1 + 2; entry + 12 <= end; entry += 12) {
        const std::uint16_t tag = read16(tiff + entry, little);
        if (tag == 0x0201) {
            offset = read32(tiff + entry + 8, little);
        } else if (tag == 0x0202) {
            bytes = read32(tiff + entry + 8, little);
        }
    }
    // The thumbnail must lie wholly inside the payload; a zero offset or fewer than 4 bytes means
    // there is none. The view points into the saved marker data, so it is valid only while the
    // decompressor that saved it lives.
    if (offset == 0 || bytes < 4 || offset > length || length - offset < bytes) {
        return {};
    }
    return { tiff + offset, bytes };
}

// One decompressor with our error handling; the caller runs libjpeg calls only after setjmp.
struct Decompressor {
    jpeg_decompress_struct info {};
    ErrorManager error {};
    ScanLimit progress {};

    // err is set before jpeg_create_decompress, which uses it. progress is set after, because
    // creation clears the rest of the struct. jpeg_mem_src reads from in.data in place, so the
    // input must outlive this object.
    Decompressor(Bytes in)
    {
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = onError;
        error.base.emit_message = onMessage;
        jpeg_create_decompress(&info);
        progress.base.progress_monitor = onProgress;
        info.progress = &progress.base;
        jpeg_mem_src(&info, in.data, static_cast<unsigned long>(in.size));
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    QString message() const { return QStringLiteral("JPEG: %1").arg(QString::fromLatin1(error.message)); }
};

// Uses only what jpeg_read_header has filled in. Density unit 0 gives just an aspect ratio and
// leaves dpiX and dpiY as they were. Unit 2 counts per centimetre, so 118 becomes 299.72.
void fillParams(const jpeg_decompress_struct &info, ImageParams &params)
{
    params.width = int(info.image_width);
    params.height = int(info.image_height);
    params.bitsPerSample = info.data_precision;
    params.samplesPerPixel = info.num_components;
    if (info.density_unit == 1) {
        params.dpiX = info.X_density;
        params.dpiY = info.Y_density;
    } else if (info.density_unit == 2) {
        params.dpiX = info.X_density * 2.54;
        params.dpiY = info.Y_density * 2.54;
    }
    // APP1 segments appear here only if the caller asked libjpeg to save them. The first one with
    // an Exif header decides, even when its orientation comes out as 0.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6
            && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            params.hasExif = true;
            params.orientation = orientationInExif(marker->data, marker->data_length);
            break;
        }
    }
}

} // namespace

// Parses the header only, with no error text. If the header fails, *hasExif is false and the
// result is 0.
int jpegExifOrientation(Bytes in, bool *hasExif)
{
    ImageParams params;
    const bool ok = jpegParams(in, params, nullptr);
    if (hasExif) {
        *hasExif = ok && params.hasExif;
    }
    return ok ? params.orientation : 0;
}

bool jpegParams(Bytes in, ImageParams &params, QString *error)
{
    Decompressor d(in);
    if (setjmp(d.error.jump)) {
        return fail(error, d.message());
    }
    // This must come before jpeg_read_header, which is when markers are saved. 0xffff keeps a
    // whole segment, the largest a marker length allows.
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xffff);
    // With TRUE, a stream of tables without an image is an error and jumps back to the setjmp
    // above.
    jpeg_read_header(&d.info, TRUE);
    fillParams(d.info, params);
    return checkSize(params.width, params.height, error);
}

namespace {

// Declared ahead because embeddedThumbnail decodes the thumbnail it finds with it.
QImage decode(Bytes in, int minEdge, bool tryEmbedded, QString *error);

// A JPEG's EXIF thumbnail when it is at least `minEdge` on its longer side and has the picture's proportions
// (some cameras pad thumbnails to 4:3 with black bars).
QImage embeddedThumbnail(const jpeg_decompress_struct &info, int minEdge)
{
    // Only the first APP1 segment is examined: the loop returns on it whatever it holds.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) {
            continue;
        }
        const Bytes thumb = exifThumbnailIn(marker->data, marker->data_length);
        ImageParams params;
        if (!thumb.data || !jpegParams(thumb, params, nullptr) || std::max(params.width, params.height) < minEdge) {
            return {};
        }
        // A 4000×3000 picture has ratio 1.333. A 160×120 thumbnail matches, while 160×106 (1.509)
        // is off by more than 2% of 1.333 (0.027) and is refused.
        const double ratio = double(info.image_width) / info.image_height;
        const double thumbRatio = double(params.width) / params.height;
        if (std::abs(ratio - thumbRatio) > 0.02 * ratio) {
            return {};
        }
        // tryEmbedded false stops the thumbnail's own decode from searching for a thumbnail inside
        // it, while minEdge still lets it be DCT-scaled.
        return decode(thumb, minEdge, false, nullptr);
    }
    return {};
}

} // namespace

// A minEdge of 0 or less decodes at full size and never looks for the EXIF thumbnail.
QImage jpegDecode(Bytes in, int minEdge, QString *error)
{
    return decode(in, minEdge, minEdge > 0, error);
}

namespace {

QImage decode(Bytes in, int minEdge, bool tryEmbedded, QString *error)
{
    Decompressor d(in);
    // Declared before setjmp so that a longjmp leaves no half-built object behind.
    QImage image;
    bool cmyk = false;
    DecodeBudget::Ticket ticket;
    // Every libjpeg failure after this point, including the scan limit and a file cut short, lands
    // here with the formatted message.
    if (setjmp(d.error.jump)) {
        fail(error, d.message());
        return {};
    }
    if (tryEmbedded) {
        jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xffff);
    }
    jpeg_read_header(&d.info, TRUE);
    // The size is checked before any memory is reserved or allocated for the picture.
    if (!checkSize(d.info.image_width, d.info.image_height, error)) {
        return {};
    }
    if (tryEmbedded) {
        // An embedded thumbnail of the needed size avoids decoding the whole picture.
        image = embeddedThumbnail(d.info, minEdge);
        if (!image.isNull()) {
            return image;
        }
    }
    if (minEdge > 0 && jpeg_has_multiple_scans(&d.info)) {
        // A progressive picture keeps every coefficient of the whole picture, however small the output.
        std::int64_t coefficients = 0;
        for (int c = 0; c < d.info.num_components; ++c) {
            const jpeg_component_info &component = d.info.comp_info[c];
            // A 4000×3000 picture with 4:2:0 chroma has 500×375 luma blocks and two chroma planes
            // of 250×188 blocks. That is 281500 blocks, or 18016000 coefficients of sizeof(JCOEF)
            // bytes each.
            coefficients += std::int64_t(component.width_in_blocks) * component.height_in_blocks * DCTSIZE2;
        }
        ticket = DecodeBudget::instance().acquire(coefficients * std::int64_t(sizeof(JCOEF)));
    }
    if (minEdge > 0) {
        const unsigned longEdge = std::max(d.info.image_width, d.info.image_height);
        unsigned denom = 8;
        // Picks the largest of 8, 4, 2 and 1 whose long edge, rounded up, still reaches minEdge.
        // For a 4000-pixel edge, minEdge 256 keeps 8 (500), while minEdge 800 drops to 4 (1000).
        while (denom > 1 && (longEdge + denom - 1) / denom < unsigned(minEdge)) {
            denom /= 2;
        }
        d.info.scale_num = 1;
        d.info.scale_denom = denom;
        // For reduced output, speed is chosen over quality: the fast integer DCT and plain
        // upsampling.
        d.info.dct_method = JDCT_IFAST;
        d.info.do_fancy_upsampling = FALSE;
    }
    cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    // BGRX is four bytes per pixel, the memory layout of Format_RGB32 on a little-endian machine.
    // CMYK output is also four bytes per pixel and is turned into BGRX in place below.
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    // The output size depends on scale_denom, so this must run after the scaling is set and before
    // the image is allocated.
    jpeg_calc_output_dimensions(&d.info);
    image = allocate(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        // Each row is decoded straight into the image's own buffer.
        JSAMPROW row = image.scanLine(int(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted; the result is an approximation without a colour profile.
            std::uint8_t *p = row;
            for (unsigned x = 0; x < d.info.output_width; ++x, p += 4) {
                const unsigned k = p[3];
                // With inverted values, each channel times K over 255 gives the colour. A stored C
                // of 255 with K 255 gives red 255, and K 0 gives black whatever the other channels
                // hold.
                const std::uint8_t r = std::uint8_t(p[0] * k / 255);
                const std::uint8_t g = std::uint8_t(p[1] * k / 255);
                const std::uint8_t b = std::uint8_t(p[2] * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xff;
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    // Only a density in dots per inch is carried over: 300 becomes 300 / 0.0254, about 11811 dots
    // per metre.
    if (d.info.density_unit == 1) {
        image.setDotsPerMeterX(qRound(d.info.X_density / 0.0254));
        image.setDotsPerMeterY(qRound(d.info.Y_density / 0.0254));
    }
    return image;
}

} // namespace

bool jpegEncode(const QImage &source, int quality, QByteArray &out, QString *error)
{
    // Greyscale stays at one byte per sample. Any other format becomes RGB32, whose bytes libjpeg
    // reads as BGRX.
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const QImage image = grey ? source : source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info {};
    ErrorManager manager {};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer and grows it during compression, so the error path
    // frees it after destroying the compressor.
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return fail(error, QStringLiteral("JPEG: %1").arg(QString::fromLatin1(manager.message)));
    }
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = grey ? 1 : 4;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    // Quality is clamped to 1 to 100, so 0 gives 1 and 150 gives 100. TRUE keeps the quantisation
    // tables within baseline values.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        info.density_unit = 1;
        // Dots per metre become dots per inch, capped to the 16-bit field, so 11811 becomes 300.
        info.X_density = UINT16(std::min(65535, qRound(image.dotsPerMeterX() * 0.0254)));
        info.Y_density = UINT16(std::min(65535, qRound(image.dotsPerMeterY() * 0.0254)));
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is non-const, but compression only reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before libjpeg's buffer is freed.
    out = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

} // namespace vimbrel::imaging::detail
