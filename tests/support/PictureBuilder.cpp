/*
 * Builds test pictures in memory and on disk and measures how far two images differ. jpegSpec
 * describes a JPEG and makeJpeg encodes it through libjpeg, from testPattern or a given image;
 * when the spec carries EXIF fields, exifPayload lays out IFDs with appendIfd and put16/put32 and
 * the result goes in as an APP1 marker. The TIFF, fax and linear DNG writers go through libtiff,
 * PNG and BMP through QImageWriter. The difference measures, fileBytes and jpegScanData read
 * results back so tests can compare them.
 */
#include "support/PictureBuilder.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace vimbrel::test {

// For an odd edge the right and bottom quarters take the extra pixel: edge 5 gives half 2, so the
// left quarters are 2 wide and the right ones 3.
QImage quarters(int edge)
{
    QImage image(edge, edge, QImage::Format_RGB32);
    QPainter painter(&image);
    const int half = edge / 2;
    painter.fillRect(0, 0, half, half, Qt::red);
    painter.fillRect(half, 0, edge - half, half, Qt::green);
    painter.fillRect(0, half, half, edge - half, Qt::blue);
    painter.fillRect(half, half, edge - half, edge - half, Qt::yellow);
    return image;
}

// Red rises across the width and green down the height, each from 0 to 255, while blue alternates
// between 200 and 40 in 16-pixel squares. For width 8, x = 3 gives red 3 * 255 / 7 = 109. A width
// or height of 1 gives 0 for that channel instead of dividing by zero.
QImage testPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int r = width > 1 ? x * 255 / (width - 1) : 0;
            const int g = height > 1 ? y * 255 / (height - 1) : 0;
            const int b = ((x / 16) + (y / 16)) % 2 ? 200 : 40;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

namespace {

// `value` is read only for ASCII entries and `number` only for SHORT and LONG ones.
struct Entry {
    quint16 tag;
    quint16 type; // 2 ASCII, 3 SHORT, 4 LONG
    QByteArray value; // ASCII without the terminating zero, or the number in 4 bytes
    quint32 number = 0;
};

// Writes the low byte first into bytes that must already exist; appendIfd grows the array before
// writing.
void put16(QByteArray &out, int at, quint16 v)
{
    out[at] = char(v & 0xff);
    out[at + 1] = char(v >> 8);
}

// Same as put16 with four bytes, lowest first.
void put32(QByteArray &out, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = char((v >> (8 * i)) & 0xff);
    }
}

// Appends an IFD with its out-of-line values at the end of `tiff`; returns the offset of the IFD.
// A LONG entry with tag 0x8769 gets its value patched later by the caller.
int appendIfd(QByteArray &tiff, const std::vector<Entry> &entries)
{
    const int start = int(tiff.size());
    // An IFD is a 2-byte entry count, 12 bytes per entry and a 4-byte next-IFD offset that stays
    // zero here; three entries take 2 + 36 + 4 = 42 bytes.
    const int ifdSize = 2 + int(entries.size()) * 12 + 4;
    tiff.append(QByteArray(ifdSize, '\0'));
    put16(tiff, start, quint16(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const int at = start + 2 + int(i) * 12;
        put16(tiff, at, e.tag);
        put16(tiff, at + 2, e.type);
        if (e.type == 2) {
            QByteArray text = e.value + '\0';
            // The count includes the terminating zero, so "abc" counts 4 and fits in the value
            // field, while "abcd" counts 5 and is stored after the IFD.
            put32(tiff, at + 4, quint32(text.size()));
            if (text.size() <= 4) {
                for (int k = 0; k < text.size(); ++k) {
                    tiff[at + 8 + k] = text[k];
                }
            } else {
                // The offset is the position within `tiff`, whose byte 0 is the TIFF header, so
                // the "Exif" prefix added later does not shift it.
                put32(tiff, at + 8, quint32(tiff.size()));
                tiff.append(text);
                // Pads to an even length so the next appended text or IFD starts on an even
                // offset.
                if (tiff.size() % 2) {
                    tiff.append('\0');
                }
            }
        } else {
            // Numeric entries always hold one value; a SHORT fills the first two bytes of the
            // value field and the other two stay zero.
            put32(tiff, at + 4, 1);
            if (e.type == 3) {
                put16(tiff, at + 8, quint16(e.number));
            } else {
                put32(tiff, at + 8, e.number);
            }
        }
    }
    return start;
}

} // namespace

// An orientation of 0 or less leaves the spec without EXIF; a positive one attaches an ExifSpec
// holding only that orientation.
JpegSpec jpegSpec(int width, int height, int orientation)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    if (orientation > 0) {
        spec.exif = ExifSpec {};
        spec.exif->orientation = orientation;
    }
    return spec;
}

QByteArray exifPayload(const ExifSpec &spec)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    std::vector<Entry> ifd0;
    // Only non-empty text fields and a non-zero orientation get entries, pushed in ascending tag
    // order.
    if (!spec.make.isEmpty()) {
        ifd0.push_back({ 0x010f, 2, spec.make });
    }
    if (!spec.model.isEmpty()) {
        ifd0.push_back({ 0x0110, 2, spec.model });
    }
    if (spec.orientation) {
        ifd0.push_back({ 0x0112, 3, {}, quint32(spec.orientation) });
    }
    if (!spec.dateTime.isEmpty()) {
        ifd0.push_back({ 0x0132, 2, spec.dateTime });
    }
    if (!spec.artist.isEmpty()) {
        ifd0.push_back({ 0x013b, 2, spec.artist });
    }
    const bool hasExifIfd = !spec.dateTimeOriginal.isEmpty();
    if (hasExifIfd) {
        // Pushed last, so its entry sits at index ifd0.size() - 1 as the patch below assumes; it
        // starts at 0 because the second IFD's offset is known only after IFD0 and its out-of-line
        // text are appended.
        ifd0.push_back({ 0x8769, 4, {}, 0 });
    }
    const int ifd0At = appendIfd(tiff, ifd0);
    if (hasExifIfd) {
        const int exifAt = appendIfd(tiff, { { 0x9003, 2, spec.dateTimeOriginal } });
        // Points at the value field of that last entry: past the 2-byte count, n - 1 entries of 12
        // bytes, and that entry's tag, type and count, 8 bytes in all.
        put32(tiff, ifd0At + 2 + int(ifd0.size() - 1) * 12 + 8, quint32(exifAt));
    }
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray makeJpeg(const JpegSpec &spec)
{
    // Converting to 8-bit grey or RGB888 makes every scanline hold 1 or 3 bytes per pixel,
    // matching input_components, so rows go to libjpeg as they are.
    const QImage source = (spec.image.isNull() ? testPattern(spec.width, spec.height) : spec.image)
                              .convertToFormat(spec.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer and sets its size by the end of compression; the
    // bytes are copied out and the buffer freed below.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = spec.grey ? 1 : 3;
    info.in_color_space = spec.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (spec.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts markers only after jpeg_start_compress and before the first scanline, so the
    // EXIF block is written here.
    if (spec.exif) {
        const QByteArray payload = exifPayload(*spec.exif);
        jpeg_write_marker(
            &info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(payload.constData()), unsigned(payload.size()));
    }
    while (info.next_scanline < info.image_height) {
        // The source rows are only read; the cast fits libjpeg's non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened, was emptied and took every byte.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeJpeg(const QString &path, const JpegSpec &spec)
{
    return writeFile(path, makeJpeg(spec));
}

bool writePng(const QString &path, const QImage &image)
{
    QImageWriter writer(path, "png");
    return writer.write(image);
}

bool writeBmp(const QString &path, const QImage &image)
{
    QImageWriter writer(path, "bmp");
    // The RGB32 conversion drops any alpha before writing.
    return writer.write(image.convertToFormat(QImage::Format_RGB32));
}

bool writeTiff(const QString &path, const QImage &image)
{
    // RGB888 gives three 8-bit samples per pixel, matching the fields set below, so each scanline
    // goes to libtiff unchanged.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    bool ok = true;
    // Stops at the first scanline libtiff rejects; the file is still closed and false returned.
    for (int y = 0; y < rgb.height() && ok; ++y) {
        ok = TIFFWriteScanline(tif, const_cast<uchar *>(rgb.constScanLine(y)), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

int maxChannelDifference(const QImage &a, const QImage &b)
{
    // Otherwise the largest absolute difference in any channel, alpha included, over all pixels,
    // from 0 to 255.
    if (a.size() != b.size()) {
        return -1;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({ worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col])) });
        }
    }
    return worst;
}

double meanChannelDifference(const QImage &a, const QImage &b)
{
    // A null image also returns -1, which keeps the division below from running over zero pixels.
    if (a.size() != b.size() || a.isNull()) {
        return -1;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // Average per colour channel, alpha ignored: a 1 by 1 pair differing by 30 in red alone gives
    // 30 / 3 = 10.
    return sum / (3.0 * x.width() * x.height());
}

// A fax page through libtiff's G3 encoder; returns the TIFF file and, in `strip`, its raw G3 data.
QByteArray writeFaxTiff(const QString &path, const QImage &page, QByteArray *strip)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    // One strip spans every row, so strip 0 read back below holds the whole page's G3 data.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height()));
    std::vector<uint8_t> row(size_t(page.width() / 8));
    for (int y = 0; y < page.height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < page.width(); ++x) {
            // Pixels darker than grey 128 set a bit, most significant bit first: x = 10 sets 0x80
            // >> 2 in byte 1.
            if (qGray(page.pixel(x, y)) < 128) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    // Reopened for reading so strip 0 can be read back in its encoded form; `strip` must not be
    // null.
    tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    QByteArray raw(qsizetype(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, raw.data(), raw.size());
    TIFFClose(tif);
    *strip = raw;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A minimal linear DNG (demosaiced 16-bit RGB): red rises to the right, green downwards.
bool writeLinearDng(const QString &path, int width, int height)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        return false;
    }
    static const uint8_t version[4] = { 1, 4, 0, 0 };
    float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 34892); // linear raw
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_MAKE, "Kestrel");
    TIFFSetField(tif, TIFFTAG_MODEL, "K-1");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Kestrel K-1");
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, identity);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // Three contiguous 16-bit samples per pixel: red runs from 0 at the left to 65535 at the
    // right, green from 0 at the top to 65535 at the bottom, and blue stays at 20000.
    std::vector<uint16_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = uint16_t(x * 65535 / (width - 1));
            row[size_t(x) * 3 + 1] = uint16_t(y * 65535 / (height - 1));
            row[size_t(x) * 3 + 2] = 20000;
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jpegScanData(const QByteArray &jpeg)
{
    // Skips the first two bytes, then walks segments of 0xff, a marker byte and a big-endian
    // length that counts its own two bytes, so a length of 16 moves `at` by 18.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const uchar marker = uchar(jpeg[at + 1]);
        // Returns everything from this marker to the end; an empty result means the walk met a
        // byte other than 0xff or ran out of data first.
        if (marker == 0xda) {
            return jpeg.mid(at);
        }
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return {};
}

} // namespace vimbrel::test
