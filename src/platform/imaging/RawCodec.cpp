// Camera RAW on LibRaw (thread-safe build): the embedded preview when the file has one, otherwise a
// half-size decode of the sensor data.
#include "platform/imaging/Codecs.h"

#include <QFile>

#include <libraw/libraw.h>

#include <memory>

namespace vimbrel::imaging::detail {

namespace {

// A LibRaw object is large (hundreds of kilobytes of tables): each thread keeps one and recycles it between files
// instead of allocating a fresh one for every call.
LibRaw &threadRaw()
{
    // Each thread gets its own object, so no locking is needed. Whatever one call on this thread
    // opened is replaced by the next call on the same thread.
    thread_local std::unique_ptr<LibRaw> raw;
    if (!raw) {
        raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    } else {
        // recycle() clears the previous file's state before the caller opens another file, so a
        // pointer returned by an earlier openRaw on this thread then refers to the new file.
        raw->recycle();
    }
    return *raw;
}

// Returns the object, or nullptr on failure: a failing LibRaw code becomes a "RAW: ..." message,
// and a successful open is still refused when either the stored sensor size or the output size
// fails checkSize.
LibRaw *checked(LibRaw &raw, int rc, QString *error)
{
    if (rc != LIBRAW_SUCCESS) {
        fail(error, QStringLiteral("RAW: %1").arg(QString::fromLatin1(libraw_strerror(rc))));
        return nullptr;
    }
    const auto &sizes = raw.imgdata.sizes;
    if (!checkSize(sizes.raw_width, sizes.raw_height, error) || !checkSize(sizes.width, sizes.height, error)) {
        return nullptr;
    }
    return &raw;
}

LibRaw *openRaw(Bytes in, QString *error)
{
    LibRaw &raw = threadRaw();
    return checked(raw, raw.open_buffer(const_cast<std::uint8_t *>(in.data), in.size), error);
}

int orientationOf(int flip);

void fillParams(const LibRaw &raw, ImageParams &params)
{
    const auto &sizes = raw.imgdata.sizes;
    params.width = sizes.width;
    params.height = sizes.height;
    params.bitsPerSample = 16;
    params.samplesPerPixel = 3;
    params.orientation = orientationOf(sizes.flip);
}

// Maps LibRaw's flip value to the 1 to 8 orientation numbering: flip 3 gives 3, 5 gives 8, 6 gives
// 6, and every other value, 0 included, gives 1.
int orientationOf(int flip)
{
    switch (flip) {
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        return 1;
    }
}

QImage fromRgb(const std::uint8_t *data, int width, int height, QString *error)
{
    QImage image = allocate(width, height, QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Rows are packed with no padding at 3 bytes per pixel; the size_t products keep the
        // offsets of large pictures from overflowing int.
        const std::uint8_t *p = data + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            line[x] = qRgb(p[0], p[1], p[2]);
        }
    }
    return image;
}

// Returns the embedded preview, or a null image when there is none or it is neither JPEG nor a
// 3-colour bitmap. Its errors are discarded because rawDecode then falls back to the sensor data.
QImage preview(LibRaw &raw, int minEdge)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS) {
        return {};
    }
    const libraw_thumbnail_t &thumb = raw.imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0) {
        return {};
    }
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        return jpegDecode({ reinterpret_cast<const std::uint8_t *>(thumb.thumb), thumb.tlength }, minEdge, nullptr);
    }
    // The bitmap is used only when its buffer holds all twidth * theight * 3 bytes; the 64-bit
    // product keeps this check from overflowing.
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3
        && std::uint64_t(thumb.twidth) * thumb.theight * 3 <= thumb.tlength) {
        return fromRgb(reinterpret_cast<const std::uint8_t *>(thumb.thumb), thumb.twidth, thumb.theight, nullptr);
    }
    return {};
}

} // namespace

bool rawParams(Bytes in, ImageParams &params, QString *error)
{
    LibRaw *raw = openRaw(in, error);
    if (!raw) {
        return false;
    }
    fillParams(*raw, params);
    return true;
}

bool rawFileParams(const QString &path, ImageParams &params, QString *error)
{
    // Same as rawParams, but LibRaw reads the path itself; the path is given in the local 8-bit
    // file name encoding.
    LibRaw &opened = threadRaw();
    LibRaw *raw = checked(opened, opened.open_file(QFile::encodeName(path).constData()), error);
    if (!raw) {
        return false;
    }
    fillParams(*raw, params);
    return true;
}

QImage rawDecode(Bytes in, int minEdge, QString *error)
{
    LibRaw *raw = openRaw(in, error);
    if (!raw) {
        return {};
    }
    // minEdge reaches only the JPEG preview decoder; the sensor decode below ignores it.
    QImage image = preview(*raw, minEdge);
    if (!image.isNull()) {
        return image;
    }
    // half_size gives an output of about half the sensor's width and height, for example about
    // 3000 x 2000 from 6000 x 4000. use_camera_wb applies the white balance the camera recorded.
    raw->imgdata.params.half_size = 1;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.user_flip = 0; // pixels as stored, like every other format
    int rc = raw->unpack();
    if (rc == LIBRAW_SUCCESS) {
        rc = raw->dcraw_process();
    }
    if (rc != LIBRAW_SUCCESS) {
        fail(error, QStringLiteral("RAW: %1").arg(QString::fromLatin1(libraw_strerror(rc))));
        return {};
    }
    // Only an 8-bit, 3-colour bitmap can go through fromRgb; anything else is released and
    // reported with the code dcraw_make_mem_image left in rc.
    libraw_processed_image_t *processed = raw->dcraw_make_mem_image(&rc);
    if (!processed || processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 || processed->bits != 8) {
        LibRaw::dcraw_clear_mem(processed);
        fail(error, QStringLiteral("RAW: %1").arg(QString::fromLatin1(libraw_strerror(rc))));
        return {};
    }
    image = fromRgb(processed->data, processed->width, processed->height, error);
    LibRaw::dcraw_clear_mem(processed);
    return image;
}

} // namespace vimbrel::imaging::detail
